/*
 * Exports persons picked one by one to a ROSS file. The picker gets its list from a callback that
 * applies the user's data filter, and the option controls supply the organisations and the run's
 * settings. mExport checks the choice, asks for confirmation, runs the export and on success
 * leaves through mClose, the same way as the second button. A run that fails or gives no count
 * keeps the window open with the choice intact.
 */
#include "exchange/frmIndividualRossSel.h"

#include "exchange/ExchangeState.h"
#include "foundation/AppDatabase.h"
#include "foundation/ExchangeModes.h"
#include "foundation/FormHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/Prompts.h"

#include <QLineEdit>
#include <QPushButton>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {
const QString kTitle = QStringLiteral("Zefra");
}

frmIndividualRossSel::frmIndividualRossSel(QWidget* parent) : ShellDialog(ScreenGuard::unguarded(), parent)
{
    setObjectName(QStringLiteral("frmIndividualRossSel"));
    setWindowTitle(QStringLiteral("Zefra  Select People Individually"));
    setClientTwips(11760, 6900);
    picker = new exchange::RossPicker(this, 120, 120, 6600);
    options = exchange::gRoss_OptionControls(this, 9000, 120, QStringLiteral("cmdHelp"));
    connect(options.cmdSelPeople[0], &QPushButton::clicked, this, &frmIndividualRossSel::mExport);
    connect(options.cmdSelPeople[1], &QPushButton::clicked, this, &frmIndividualRossSel::mClose);
    gCenterForm(this);
}

bool frmIndividualRossSel::load()
{
    mbClosedByButton = false;
    picker->load([] {
        // Only the list is filtered: only persons chosen from it are written.
        const eng::SqlFragment filter = gExchange_UserDataFilter(QStringLiteral("frmIndividualRossSel"));
        // The filter is handed over as a further condition, AND (filter), and an empty filter as
        // no fragment at all, since AND () would not be valid SQL.
        return exchange::gRoss_PersonList(
            gdbApplication, filter.isEmpty() ? eng::SqlFragment() : eng::SqlFragment(" AND (") + filter + eng::SqlFragment(")"),
            platform::runtime::Clock::now());
    });
    return true;
}

// Covers leaving without a button, where the flag is still false. mClose sets the flag and does
// its own clearing.
void frmIndividualRossSel::unloading()
{
    if (!mbClosedByButton)
        gsExport_SelectionKind.clear();
}

// Goes further than unloading does: it also switches the global ROSS mode off.
void frmIndividualRossSel::mClose()
{
    mbClosedByButton = true;
    gsExport_SelectionKind.clear();
    gbROSS_Mode = false;
    unload();
}

void frmIndividualRossSel::mExport()
{
    // A refusal over the organisations takes precedence over an empty choice: it skips the message
    // below and leaves the matter to gbRoss_ExportAllowed.
    const QString refusal = exchange::gsRoss_OrgRefusal(options.txtDO->text(), options.txtPO->text());
    if (refusal.isEmpty() && picker->chosen().isEmpty()) {
        ui::msgBox(QStringLiteral("You have not selected any individuals for Export."), ui::OKOnly | ui::Information, kTitle);
        return;
    }
    if (!exchange::gbRoss_ExportAllowed(
            options, QStringLiteral("You have selected to delete all your data in the ROSS database and replace it with the "
                                    "current selections. Are you sure this is what you really wanted?")))
        return;
    std::optional<qint64> written;
    try {
        // The callback holds this list by reference, so it has to live until gRoss_ExportRun
        // returns.
        const QStringList ids = picker->chosenIds();
        // The picked persons serve as both the checked and the exported list, since none are
        // unticked afterwards. No scope is passed, unlike in the group export, which names its
        // whole unit.
        written = exchange::gRoss_ExportRun(exchange::gRoss_Options(options), QStringLiteral("No data matches your selection criteria."),
                                            [&ids] { return exchange::RossRunPersons{ids, ids, std::nullopt}; });
    } catch (const eng::RaisedError& e) {
        ui::msgBox(e.description(), ui::OKOnly);
    }
    if (!written)
        return;
    ui::msgBox(QStringLiteral("ROSS Export file successfully created."), ui::OKOnly, QStringLiteral("Zefra:"));
    mClose();
}

} // namespace zefra
