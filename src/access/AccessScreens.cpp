#include "access/AccessScreens.h"

#include "access/frmOLA_User_Org.h"
#include "access/frmUsersAndGroups.h"

namespace zefra {

ScreenTable accessScreens()
{
    return {
        {QStringLiteral("frmOLA_User_Org"), [](const ScreenArgs&) -> QWidget* { return new frmOLA_User_Org; }},
        // A screen whose lists cannot be read is not shown: its load has said why.
        {QStringLiteral("frmUsersAndGroups"), [](const ScreenArgs&) -> QWidget* { return new frmUsersAndGroups; }},
    };
}

} // namespace zefra
