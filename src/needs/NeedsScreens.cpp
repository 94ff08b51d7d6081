/*
 * Pairs each window name with a small function that builds a new screen without a parent, so no
 * screen is constructed until its entry is called.
 */
#include "needs/NeedsScreens.h"

#include "needs/frmTraining_NeedsAnalysis.h"
#include "needs/frmTraining_WorkforceRequirements.h"

namespace zefra {

ScreenTable needsScreens()
{
    return {
        {QStringLiteral("frmTraining_WorkforceRequirements"),
         [](const ScreenArgs&) -> QWidget* { return new frmTraining_WorkforceRequirements; }},
        {QStringLiteral("frmTraining_NeedsAnalysis"), [](const ScreenArgs&) -> QWidget* { return new frmTraining_NeedsAnalysis; }},
    };
}

} // namespace zefra
