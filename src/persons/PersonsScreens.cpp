/*
 * Pairs two screen names with factories that make a new widget at each call; only the station
 * screen receives the opening arguments.
 */
#include "persons/PersonsScreens.h"

#include "persons/frmPersonOrgInfo.h"
#include "persons/frmStation_info.h"

namespace zefra {

ScreenTable personsScreens()
{
    return {
        {QStringLiteral("frmPersonOrgInfo"), [](const ScreenArgs&) -> QWidget* { return new frmPersonOrgInfo; }},
        {QStringLiteral("frmStation_info"), [](const ScreenArgs& args) -> QWidget* { return new frmStation_info(args); }},
    };
}

} // namespace zefra
