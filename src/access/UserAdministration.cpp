/*
 * Answers who may administer the workgroup by joining two sources: group membership from the
 * workgroup and the groups' permission rows in the application database. One check on a list of
 * groups carries the rule; the user check, the search for a remaining administrator and the
 * installed authorizer all end in it. The permission checks turn a failure into a refusal, while
 * the functions that write or delete rows let engine errors through to their caller. Results are
 * not cached, so a later call sees later memberships.
 */
#include "access/UserAdministration.h"

#include "foundation/AppDatabase.h"
#include "foundation/ErrorReporting.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/modRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Format.h"
#include "platform/security/Workgroup.h"
#include "platform/ui/Prompts.h"

#include <algorithm>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

bool gbUsersAndGroups_FullPermission(const QString& sUser_Id)
{
    try {
        QStringList groups;
        gUser_ObtainGroups(sUser_Id, groups);
        return gbUsersAndGroups_FullPermission_OfGroups(groups);
    } catch (const std::exception&) {
        return false;
    }
}

bool gbUsersAndGroups_FullPermission_OfGroups(const QStringList& groups)
{
    // Without groups the query would end in an empty IN (), which is not valid SQL; no groups
    // means no permission.
    if (groups.isEmpty())
        return false;
    try {
        // The group with the lowest membership priority that lists the object decides, as at log-on.
        eng::SqlFragment sql(" SELECT agog_Permission "
                             " FROM tbl_zefra_uac_ago_groups "
                             "    INNER JOIN tbl_zefra_uac_ago_groups_objects "
                             "       ON tbl_zefra_uac_ago_groups.agog_Group_Id = "
                             "tbl_zefra_uac_ago_groups_objects.agogo_group_id "
                             " WHERE agogo_obj_name = ");
        sql.bind(gsUsersAndGroups_Object);
        sql.append(QStringLiteral(" AND agog_Group_Id IN ("));
        for (qsizetype i = 0; i < groups.size(); ++i) {
            if (i > 0)
                sql.append(QStringLiteral(", "));
            sql.bind(groups.at(i));
        }
        sql.append(QStringLiteral(") ORDER BY agog_MemberShip_Priority"));
        // One row decides, not the best of them. With group A at priority 1 holding "RO" and group
        // B at priority 5 holding full permission the answer is false, although B alone would
        // pass.
        const QVariant permission = gdbApplication.lookup(sql);
        if (permission.isNull())
            return false;
        return !gbAGO_IsNone(permission.toString()) && !gbAGO_IsReadOnly(permission.toString());
    } catch (const std::exception&) {
        return false;
    }
}

// Tries the change on lists in memory and writes nothing, so it must run before the real change.
// The search stops at the first account that still qualifies, which may be the changed user
// through another group.
bool gbUsersAndGroups_AdministratorRemains(const QString& sUser_Id, const QString& sGroup)
{
    try {
        const platform::security::Workgroup wg;
        for (const QString& user : wg.users()) {
            const bool changed = eng::sameFolded(user, sUser_Id);
            if (changed && sGroup.isEmpty())
                continue;
            QStringList groups = wg.groupsOfUser(user);
            // Taking "Users" away here makes the log-on test below fail for this user, so losing
            // that membership counts like losing the administrator group itself.
            if (changed)
                groups.removeIf([&sGroup](const QString& g) { return eng::sameFolded(g, sGroup); });
            // Only an account that can still log on can administer.
            if (gbName_IsListed(groups, QStringLiteral("Users")) && gbUsersAndGroups_FullPermission_OfGroups(groups))
                return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

// Judges each group by its own entry, without the priority contest a user's combined groups go
// through. A failure is swallowed and leaves the groups gathered so far, possibly none.
QStringList gaUsersAndGroups_AdministratorGroups()
{
    QStringList groups;
    try {
        const platform::security::Workgroup wg;
        eng::SqlFragment sql(" SELECT agog_Group_Id, agog_Permission "
                             " FROM tbl_zefra_uac_ago_groups "
                             "    INNER JOIN tbl_zefra_uac_ago_groups_objects "
                             "       ON tbl_zefra_uac_ago_groups.agog_Group_Id = "
                             "tbl_zefra_uac_ago_groups_objects.agogo_group_id "
                             " WHERE agogo_obj_name = ");
        sql.bind(gsUsersAndGroups_Object);
        sql.append(QStringLiteral(" ORDER BY agog_MemberShip_Priority, agog_Group_Id"));
        eng::Recordset rs = gdbApplication.openRecordset(sql, eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext()) {
            const QString group = rs.value(0).toString();
            const QString permission = rs.value(1).toString();
            // A group may have permission rows and yet be absent from the workgroup; nobody could
            // be made a member of it, so it is left out.
            if (!gbAGO_IsNone(permission) && !gbAGO_IsReadOnly(permission) && wg.hasGroup(group))
                groups << group;
        }
        rs.close();
    } catch (const std::exception&) {
    }
    return groups;
}

// The callback reads gsUser_Id when it is called, not when it is installed, so a later log-on
// counts without installing it again. Its argument is ignored: one permission covers all
// operations.
void gUsersAndGroups_InstallAuthorizer()
{
    // Nobody administers before a log-on has succeeded.
    platform::security::setAuthorizer(
        [](const QString&) { return !gsUser_Id.isEmpty() && gbUsersAndGroups_FullPermission(gsUser_Id); });
}

bool gbName_IsListed(const QStringList& list, const QString& name)
{
    // Account names are one name when they fold alike, as the workgroup compares them.
    return std::any_of(list.cbegin(), list.cend(), [&name](const QString& n) { return eng::sameFolded(n, name); });
}

QString gsAUG_Comment(const QString& sUser_Id, const QVariant& vWorkStation_Id, const QDateTime& when)
{
    // An invalid or null workstation leaves its line with the label alone; the comment still has
    // three lines.
    return QStringLiteral("Association made by User: ") + sUser_Id + gsCrLf(1) + QStringLiteral("At Workstation: ") +
           vWorkStation_Id.toString() + gsCrLf(1) + QStringLiteral("On this Date: ") +
           platform::runtime::format(when, QStringLiteral("General Date"));
}

int glAUG_DeleteUserPersons(eng::Database& db, const QString& sUser_Id)
{
    return db.execute(eng::SqlFragment("DELETE FROM tbl_zefra_uac_aug_user_persons WHERE augup_user_id = ?", {sUser_Id}));
}

int glOLA_DeleteUserOrgs(eng::Database& db, const QString& sUser_Id)
{
    return db.execute(eng::SqlFragment("DELETE FROM tbl_zefra_uac_ola_user_org WHERE olauo_user_id = ?", {sUser_Id}));
}

// The values bind by position, so their order must follow the column list.
int glAUG_InsertUserPerson(eng::Database& db, const QString& sUser_Id, const QString& sPerson_Id, const QString& sComment)
{
    return db.execute(eng::SqlFragment("INSERT INTO tbl_zefra_uac_aug_user_persons "
                                       "(augup_user_id, augup_person_id, augup_comment) VALUES (?, ?, ?)",
                                       {sUser_Id, sPerson_Id, sComment}));
}

// The result is true on failure, so callers must test it the other way round from the checks
// above. Rows read before a failure stay in the list, and exceptions other than RaisedError pass
// through.
bool gbObtain_ColumnList(const QString& sql, QStringList& list)
{
    list.clear();
    try {
        eng::Recordset rs = gdbApplication.openRecordset(eng::SqlFragment(sql), eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            list << rs.value(0).toString();
        rs.close();
        return false;
    } catch (const eng::RaisedError& e) {
        gError_ApplicationDatabase(e.number(), e.description());
        return true;
    }
}

} // namespace zefra
