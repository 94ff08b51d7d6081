/*
 * Maps the name of each scheduling screen to a function that creates it, so a screen is built only
 * when its function is called.
 */
#include "scheduling/SchedulingScreens.h"

#include "scheduling/frmInstrCoord.h"
#include "scheduling/frmTraining_InstructorQuals.h"
#include "scheduling/frmTraining_scheduled.h"


namespace zefra {

ScreenTable schedulingScreens()
{
    return {
        {QStringLiteral("frmTraining_scheduled"), [](const ScreenArgs&) -> QWidget* { return new frmTraining_scheduled; }},
        {QStringLiteral("frmInstrCoord"), [](const ScreenArgs&) -> QWidget* { return new frmInstrCoord; }},
        {QStringLiteral("frmTraining_InstructorQuals"),
         [](const ScreenArgs& args) -> QWidget* {
             auto* screen = new frmTraining_InstructorQuals;
             // Set before the screen is handed back, so the caller already receives it with the
             // tab chosen; without the argument it is 0.
             screen->InitialTab = args.value(QStringLiteral("InitialTab"), 0).toInt();
             return screen;
         }},
    };
}

} // namespace zefra
