/*
 * Pairs each roster window name with a factory that builds a new screen per call, ignoring the
 * arguments and passing no parent to the screen.
 */
#include "rosters/RostersScreens.h"

#include "rosters/frmTraining_PostCourseResults.h"
#include "rosters/frmTraining_StudentSelections.h"

namespace zefra {

ScreenTable rostersScreens()
{
    return {
        {QStringLiteral("frmTraining_StudentSelections"),
         [](const ScreenArgs&) -> QWidget* { return new frmTraining_StudentSelections; }},
        {QStringLiteral("frmTraining_PostCourseResults"),
         [](const ScreenArgs&) -> QWidget* { return new frmTraining_PostCourseResults; }},
    };
}

} // namespace zefra
