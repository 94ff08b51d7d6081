/*
 * Maps two window names to factories that build a new, parentless dialog on each call and ignore
 * the arguments passed.
 */
#include "shell/ShellScreens.h"

#include "shell/frmAbout.h"
#include "shell/frmPreferences.h"

namespace zefra {

ScreenTable shellScreens()
{
    return {
        {QStringLiteral("frmAbout"), [](const ScreenArgs&) -> QWidget* { return new frmAbout; }},
        {QStringLiteral("frmPreferences"), [](const ScreenArgs&) -> QWidget* { return new frmPreferences; }},
    };
}

} // namespace zefra
