#include "scheduling/SchedulingScreens.h"

#include "scheduling/frmTraining_scheduled.h"

namespace zefra {

ScreenTable schedulingScreens()
{
    return {
        {QStringLiteral("frmTraining_scheduled"), [](const ScreenArgs&) -> QWidget* { return new frmTraining_scheduled; }},
    };
}

} // namespace zefra
