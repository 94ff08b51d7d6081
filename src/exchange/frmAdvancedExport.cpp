/*
 * Asks how the persons of an export are to be chosen and hands over to the matching selection
 * screen. load() picks the title by export mode, and a button click runs cmdPerSel_Click, which
 * warns before an earlier selection is replaced, opens the screen and then closes this one.
 * Nothing is passed back directly: the mode flags and gsExport_SelectionKind are globals shared
 * with the selection screens.
 */
#include "exchange/frmAdvancedExport.h"

#include "exchange/ExchangeButtons.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ExchangeState.h"
#include "foundation/AppDatabase.h"
#include "foundation/ExchangeModes.h"
#include "foundation/FormHelpers.h"
#include "foundation/ScreenFactories.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Prompts.h"

#include <QLabel>
#include <QPushButton>

namespace zefra {

namespace ui = platform::ui;

// The ROSS export comes under the Preferences permission, the other exports under Import/Export.
frmAdvancedExport::frmAdvancedExport(QWidget* parent)
    : ShellDialog(ScreenGuard::object(gbROSS_Mode ? QStringLiteral("frmPreferences") : QStringLiteral("frmImpExp")), parent)
{
    setObjectName(QStringLiteral("frmAdvancedExport"));
    setWindowTitle(QStringLiteral("Zefra  Advanced Export Properties"));
    setClientTwips(6120, 2520);
    lblpersonsInfo = new QLabel(QStringLiteral("Persons Selection - by Individuals or Organizations"), this);
    lblpersonsInfo->setObjectName(QStringLiteral("lblpersonsInfo"));
    QFont bold = lblpersonsInfo->font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    lblpersonsInfo->setFont(bold);
    lblpersonsInfo->setAlignment(Qt::AlignCenter);
    placeTwips(lblpersonsInfo, 120, 240, 5880, 315);
    const char* captions[2] = {"Individual Selections", "Organization Selections"};
    for (int i = 0; i < 2; ++i) {
        cmdPerSel[i] = gExchange_ArrayButton(this, QStringLiteral("cmdPerSel"), i, QLatin1String(captions[i]), 420 + i * 2760,
                                             840, 2520, 495);
        connect(cmdPerSel[i], &QPushButton::clicked, this, [this, i] { cmdPerSel_Click(i); });
    }
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setAutoDefault(false);
    placeTwips(cmdExit, 2100, 1680, 1920, 495);
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
    gCenterForm(this);
}

bool frmAdvancedExport::load()
{
    // ROSS mode is tested first and so wins when both flags are set; with neither, the title from
    // the constructor stays.
    if (gbROSS_Mode)
        setWindowTitle(QStringLiteral("Export Zefra for ROSS"));
    else if (gbExport_IndividualMode)
        setWindowTitle(QStringLiteral("Individual Selections"));
    return true;
}

void frmAdvancedExport::cmdPerSel_Click(int index)
{
    // frmExpOrgSel reads this flag to tell an import from an export, so a value left over from an
    // import would make it skip its export step. It is cleared before the question, so even a
    // refusal leaves it false.
    gbImport_IndividualExport = false;
    if (!gsExport_SelectionKind.isEmpty() &&
        ui::msgBox(QStringLiteral("You have previously selected data by '") + gsExport_SelectionKind + QStringLiteral("'") +
                       QStringLiteral("  If you continue on you will erase your previous selections.") +
                       QStringLiteral("\n\n              Do You wish to continue?"),
                   ui::YesNo, QStringLiteral("Zefra Export")) != ui::Yes)
        return;
    QString screen;
    if (gbROSS_Mode)
        screen = index == 0 ? QStringLiteral("frmIndividualRossSel") : QStringLiteral("frmGroupRossExport");
    else if (index == 0)
        screen = QStringLiteral("frmIndividualSel");
    else {
        // An earlier choice by individuals has left a temporary persons table, which is dropped
        // before units are chosen instead.
        if (gsExport_SelectionKind == u"Individuals") {
            try {
                exchange::gExport_DropTmpPersons(gdbApplication);
            } catch (const platform::engine::RaisedError&) {
                // The organisation screen makes its own; a table that will not go is harmless.
            }
        }
        screen = QStringLiteral("frmExpOrgSel");
    }
    // The road was checked by whoever opened this screen.
    openScreen({screen, {}, QString(), windowTitle(), this, true, false});
    // The screen opened leaves its result in the globals, so this one closes alike after an
    // accepted and a cancelled selection.
    unload();
}

} // namespace zefra
