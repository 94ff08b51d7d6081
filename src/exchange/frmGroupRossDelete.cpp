/*
 * Deletes the persons of one organisation unit after a chain of checks. The constructor builds the
 * unit panel and its buttons, load() fills the lists, and mDelete() reads the unit, requires all
 * four levels, counts the persons, asks for confirmation and then deletes with the same condition
 * it counted by. The event filter and the panel share mbClosing, so that leaving through Cancel
 * closes the screen without checking the combo left.
 */
#include "exchange/frmGroupRossDelete.h"

#include "exchange/ExchangeState.h"
#include "exchange/RossDelete.h"
#include "exchange/RossScreens.h"
#include "foundation/AppDatabase.h"
#include "foundation/DatabaseFiles.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {
const QString kTitle = QStringLiteral("Zefra");
// Serves as guard name, object name, panel name and data filter key, which therefore stay
// identical.
const QString kObject = QStringLiteral("frmGroupRossDelete");
} // namespace

frmGroupRossDelete::frmGroupRossDelete(QWidget* parent) : ShellDialog(ScreenGuard::object(kObject), parent)
{
    setObjectName(kObject);
    setWindowTitle(QStringLiteral("Delete Individuals by Organization"));
    setClientTwips(10800, 4200);
    forms::build(this, gOrgFilterPanel_Controls(panel, 120, 600));
    lblMsg = new QLabel(QStringLiteral("Select the organization whose personnel are to be deleted"), this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    placeTwips(lblMsg, 120, 120, 7500, 315);
    cmdSelPeople = exchange::gRoss_cmdSelPeople(this, QStringLiteral("Delete"), QStringLiteral("Cancel"),
                                                {QRect(7560, 3480, 1440, 495), QRect(9120, 3480, 1440, 495)});
    connect(cmdSelPeople[0], &QPushButton::clicked, this, &frmGroupRossDelete::mDelete);
    connect(cmdSelPeople[1], &QPushButton::clicked, this, [this] { unload(); });
    // Reaching Cancel, by the mouse or the Tab key, closes the screen at once; the combo it left
    // is not checked then.
    cmdSelPeople[1]->installEventFilter(this);

    // The unit is taken as the combos hold it when Delete is pressed.
    mPanel = exchange::gRoss_UnitPanel(this, panel, kObject);
    // The focus test covers the moment when Cancel already has the focus but the event filter has
    // not yet set mbClosing.
    mPanel->closing = [this] { return mbClosing || QApplication::focusWidget() == cmdSelPeople[1]; };
    mPanel->attach();
    prgJob = new platform::ui::ProgressLine(QStringLiteral("persons"), this);
    placeTwips(prgJob, 120, 3540, 7200, 375);
    gCenterForm(this);
}

bool frmGroupRossDelete::load()
{
    // A flag left true would make eventFilter() ignore Cancel's focus when the screen is loaded
    // again.
    mbClosing = false;
    gApplyDatabase(this);
    mPanel->mRefreshLists();
    mPanel->mAGO_Apply_DataFilter();
    return true;
}

void frmGroupRossDelete::activated()
{
    mPanel->mActivate();
    if (mPanel->lists().mbOLA())
        panel.cbosState_nwcg->setFocus();
}

bool frmGroupRossDelete::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cmdSelPeople[1] && event->type() == QEvent::FocusIn && !mbClosing) {
        // Set before unload(), so a further focus event during closing cannot start a second one
        // from here. Returning false lets the button handle the event too.
        mbClosing = true;
        unload();
        return false;
    }
    return ShellDialog::eventFilter(watched, event);
}

void frmGroupRossDelete::mDelete()
{
    if (exchange::gbRoss_DeleteRefusedReadOnly(mbAGO_ReadOnly()))
        return;
    const OrgUnitChoice unit = mPanel->mChoice();
    if (!exchange::gbRoss_UnitComplete(unit, QStringLiteral("You must select all 4 organizational levels for Delete.")))
        return;
    try {
        // The user's data filter bounds what a unit can reach.
        const eng::SqlFragment where = exchange::gsDelete_UnitWhere(unit, gExchange_UserDataFilter(kObject));
        // A unit without persons is reported here, before the question, and the screen stays open
        // for another choice.
        if (gdbApplication.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_zefra_persons WHERE ") + where).toLongLong() == 0) {
            ui::msgBox(QStringLiteral("There are no individuals that match your selection criteria."), ui::OKOnly, kTitle);
            return;
        }
        if (ui::msgBox(QStringLiteral("Are you sure that you want to delete all the selected individuals from your database?"),
                       ui::YesNo, kTitle) == ui::Yes) {
            exchange::gDelete_PersonsAndReport(where, prgJob);
        }
        // Reached after either answer, so No also ends the recorded export selection.
        gsExport_SelectionKind.clear();
    } catch (const eng::RaisedError& e) {
        ui::msgBox(e.description(), ui::OKOnly, kTitle);
    }
    // Closes after an error too; the early returns above keep the screen open.
    unload();
}

} // namespace zefra
