#include "exchange/ExchangeScreens.h"

#include "exchange/frmAdvancedExport.h"
#include "exchange/frmExpOrgSel.h"
#include "exchange/frmExport.h"
#include "exchange/frmImport.h"
#include "exchange/frmGroupRossDelete.h"
#include "exchange/frmGroupRossExport.h"
#include "exchange/frmIndividualRossDelete.h"
#include "exchange/frmIndividualRossSel.h"
#include "exchange/frmIndividualSel.h"

namespace zefra {

ScreenTable exchangeScreens()
{
    return {
        {QStringLiteral("frmExport"), [](const ScreenArgs&) -> QWidget* { return new frmExport; }},
        {QStringLiteral("frmImport"), [](const ScreenArgs&) -> QWidget* { return new frmImport; }},
        {QStringLiteral("frmExpOrgSel"), [](const ScreenArgs&) -> QWidget* { return new frmExpOrgSel; }},
        {QStringLiteral("frmAdvancedExport"), [](const ScreenArgs&) -> QWidget* { return new frmAdvancedExport; }},
        {QStringLiteral("frmIndividualSel"), [](const ScreenArgs&) -> QWidget* { return new frmIndividualSel; }},
        // The ROSS export screens (opened by the routing screen) and the deletion screens.
        {QStringLiteral("frmIndividualRossSel"), [](const ScreenArgs&) -> QWidget* { return new frmIndividualRossSel; }},
        {QStringLiteral("frmGroupRossExport"), [](const ScreenArgs&) -> QWidget* { return new frmGroupRossExport; }},
        {QStringLiteral("frmIndividualRossDelete"), [](const ScreenArgs&) -> QWidget* { return new frmIndividualRossDelete; }},
        {QStringLiteral("frmGroupRossDelete"), [](const ScreenArgs&) -> QWidget* { return new frmGroupRossDelete; }},
    };
}

} // namespace zefra
