// What the users and groups scenarios read of the workgroup and of the logged-on user.
#include "scenario_runner/Procedures.h"

#include "access/UserAdministration.h"
#include "foundation/Globals.h"
#include "foundation/modAccessSecurity.h"

namespace {

using zefra::scenario::arg;

ZEFRA_SCENARIO_PROCEDURE(gbUser_Validate, "USER PASSWORD", [](const QVariantList& a) {
    return QVariant(zefra::gbUser_Validate(arg(a, 0).toString(), arg(a, 1).toString()));
}, 2, 2);

ZEFRA_SCENARIO_PROCEDURE(gbUser_IsInGroup, "GROUP USER", [](const QVariantList& a) {
    return QVariant(zefra::gbUser_IsInGroup(arg(a, 0).toString(), arg(a, 1).toString()));
}, 2, 2);

ZEFRA_SCENARIO_PROCEDURE(gbUsersAndGroups_FullPermission, "USER", [](const QVariantList& a) {
    return QVariant(zefra::gbUsersAndGroups_FullPermission(arg(a, 0).toString()));
}, 1, 1);

// Whether the password held for the logged-on user is the given one (the password is not shown).
ZEFRA_SCENARIO_PROCEDURE(test_HeldPasswordIs, "PASSWORD", [](const QVariantList& a) {
    return QVariant(zefra::gvUser_Password.toString() == arg(a, 0).toString());
}, 1, 1);

} // namespace
