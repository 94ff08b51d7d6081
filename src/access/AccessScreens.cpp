#include "access/AccessScreens.h"

#include "access/frmLogonAndPassword.h"
#include "access/frmOLA_User_Org.h"
#include "access/frmUsersAndGroups.h"

namespace zefra {

ScreenTable accessScreens()
{
    return {
        {QStringLiteral("frmLogonAndPassword"), [](const ScreenArgs&) -> QWidget* { return new frmLogonAndPassword; }},
        {QStringLiteral("frmOLA_User_Org"), [](const ScreenArgs&) -> QWidget* { return new frmOLA_User_Org; }},
        // A screen whose lists cannot be read is not shown: its load has said why.
        {QStringLiteral("frmUsersAndGroups"), [](const ScreenArgs&) -> QWidget* { return new frmUsersAndGroups; }},
    };
}

} // namespace zefra
