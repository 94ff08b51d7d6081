/*
 * Builds the lookup table from a screen's name to a function that makes the screen. Building it
 * creates no widget; each call of an entry makes a new one, so two calls give two independent
 * screens.
 */
#include "exchange/ExchangeScreens.h"

#include "exchange/frmAdvancedExport.h"
#include "exchange/frmExpOrgSel.h"
#include "exchange/frmExport.h"
#include "exchange/frmImport.h"
#include "exchange/frmIndividualSel.h"

namespace zefra {

ScreenTable exchangeScreens()
{
    // The lambdas ignore their arguments and pass no parent to the widget.
    return {
        {QStringLiteral("frmExport"), [](const ScreenArgs&) -> QWidget* { return new frmExport; }},
        {QStringLiteral("frmImport"), [](const ScreenArgs&) -> QWidget* { return new frmImport; }},
        {QStringLiteral("frmExpOrgSel"), [](const ScreenArgs&) -> QWidget* { return new frmExpOrgSel; }},
        {QStringLiteral("frmAdvancedExport"), [](const ScreenArgs&) -> QWidget* { return new frmAdvancedExport; }},
        {QStringLiteral("frmIndividualSel"), [](const ScreenArgs&) -> QWidget* { return new frmIndividualSel; }},
    };
}

} // namespace zefra
