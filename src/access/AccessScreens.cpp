#include "access/AccessScreens.h"

#include "access/frmOLA_User_Org.h"
#include "access/frmUsersAndGroups.h"

namespace zefra {

ScreenTable accessScreens()
{
    return {
        {QStringLiteral("frmOLA_User_Org"), [](const ScreenArgs&) -> QWidget* { return new frmOLA_User_Org; }},
        // A screen whose lists cannot be read is not offered: its load has said why.
        {QStringLiteral("frmUsersAndGroups"),
         [](const ScreenArgs&) -> QWidget* {
             auto* screen = new frmUsersAndGroups;
             if (!screen->loadFailed())
                 return screen;
             delete screen;
             return nullptr;
         }},
    };
}

} // namespace zefra
