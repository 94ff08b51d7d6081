/*
 * Gives frmRptReq_Generic a factory under its name, creating a new parentless window each call.
 */
#include "reports/ReportsScreens.h"

#include "reports/frmRptReq_Generic.h"

namespace zefra {

ScreenTable reportsScreens()
{
    return {
        {QStringLiteral("frmRptReq_Generic"), [](const ScreenArgs&) -> QWidget* { return new frmRptReq_Generic; }},
    };
}

} // namespace zefra
