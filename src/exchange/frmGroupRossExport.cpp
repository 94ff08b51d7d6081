/*
 * Lets the user pick one organisation unit, lists its persons as ticked rows, and writes the
 * persons left ticked to a ROSS export file. A whole unit chosen in the panel fills the grid, and
 * a double-click turns a row's tick on or off. Export does not send the grid itself: it reads the
 * unit's persons again through the same query that filled the grid and takes away the ones
 * unticked there. The unit, the organisation codes and the user's answer to the warning are all
 * settled before the run starts. Closing by button or after a successful export resets the shared
 * ROSS state.
 */
#include "exchange/frmGroupRossExport.h"

#include "exchange/ExchangeState.h"
#include "foundation/AppDatabase.h"
#include "foundation/DatabaseFiles.h"
#include "foundation/ExchangeModes.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Prompts.h"

#include <QHeaderView>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {
const QString kTitle = QStringLiteral("Zefra");
const QString kObject = QStringLiteral("frmGroupRossExport");
} // namespace

frmGroupRossExport::frmGroupRossExport(QWidget* parent) : ShellDialog(ScreenGuard::unguarded(), parent)
{
    setObjectName(kObject);
    setWindowTitle(QStringLiteral("Export Zefra for ROSS"));
    setClientTwips(11760, 7200);
    lblMsg = new QLabel(QStringLiteral("Select the organization to be exported"), this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    placeTwips(lblMsg, 120, 60, 7000, 315);
    // The call fills panel with the controls it lays out, so it has to come before gRoss_UnitPanel
    // below, which is handed the same panel.
    forms::build(this, gOrgFilterPanel_Controls(panel, 120, 390));
    lblDeselect = new QLabel(QStringLiteral("Unselect any individuals that you do not want to include in the export"), this);
    lblDeselect->setObjectName(QStringLiteral("lblDeselect"));
    placeTwips(lblDeselect, 120, 2520, 8400, 315);
    grdPeople = new QTableWidget(0, 3, this);
    grdPeople->setObjectName(QStringLiteral("grdPeople"));
    grdPeople->setHorizontalHeaderLabels({QStringLiteral("Selected"), QStringLiteral("Name (Last, First, Mid)"),
                                          QStringLiteral("Person ID")});
    grdPeople->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPeople->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPeople->verticalHeader()->hide();
    exchange::gRoss_FitPeopleColumns(grdPeople);
    placeTwips(grdPeople, 120, 2880, 8400, 4200);
    // The options stand right of the persons, under the unit choice that spans the window.
    options = exchange::gRoss_OptionControls(this, 9000, 1470, QStringLiteral("Command1"));
    // The window grows when the options reach further down than the first height allows: a bottom
    // of 7300 gives 7420, while a bottom of 7000 leaves 7200.
    setClientTwips(11760, std::max(7200, options.bottom + 120));
    // A double-click in whichever column toggles the tick of its row, since only the row number is
    // used. The test covers a row whose first cell has no item yet.
    connect(grdPeople, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (QTableWidgetItem* tick = grdPeople->item(row, 0))
            exchange::gRoss_SetTicked(tick, !exchange::gbRoss_Ticked(tick));
    });
    connect(options.cmdSelPeople[0], &QPushButton::clicked, this, &frmGroupRossExport::mExport);
    connect(options.cmdSelPeople[1], &QPushButton::clicked, this, &frmGroupRossExport::mClose);

    mPanel = exchange::gRoss_UnitPanel(this, panel, kObject);
    // A choice from a list, once the unit is whole, lists its persons; typing alone leaves the list.
    mPanel->chosen = [this](const OrgUnitChoice& unit) {
        if (exchange::gbRoss_UnitFilled(unit))
            mPeople_Refresh(unit);
    };
    // The handler above is set before attach is called, so a choice that comes in from then on
    // finds it in place.
    mPanel->attach();
    gCenterForm(this);
}

bool frmGroupRossExport::load()
{
    gApplyDatabase(this);
    mPanel->mRefreshLists();
    mPanel->mAGO_Apply_DataFilter();
    return true;
}

void frmGroupRossExport::activated() { mPanel->mActivate(); }

// The unit's persons that the data filter allows: the grid and the file hold no one else.
QList<exchange::RossPerson> frmGroupRossExport::mUnitPersons(const OrgUnitChoice& unit) const
{
    // The condition starts with AND because it continues one that gRoss_PersonList already has.
    // The filter goes in parentheses for the sake of an OR inside it: without them, unit AND a OR
    // b would let in persons of other units that meet b.
    eng::SqlFragment where = eng::SqlFragment(" AND ") + gsOrgUnit_ChoiceCondition(unit);
    if (const eng::SqlFragment filter = gExchange_UserDataFilter(kObject); !filter.isEmpty())
        where += eng::SqlFragment(" AND (") + filter + eng::SqlFragment(")");
    return exchange::gRoss_PersonList(gdbApplication, where, platform::runtime::Clock::now());
}

// Gives true for an empty unit as well, and false only after an engine error. The persons are read
// before a row is touched, so a failed query leaves the earlier rows and their ticks as they were.
bool frmGroupRossExport::mPeople_Refresh(const OrgUnitChoice& unit)
{
    try {
        ui::Hourglass hourglass;
        const QList<exchange::RossPerson> persons = mUnitPersons(unit);
        // Every refill starts with all persons ticked, so ticks removed before are forgotten. The
        // table owns its items and deletes an old one when a new one takes its cell.
        grdPeople->setRowCount(static_cast<int>(persons.size()));
        for (int r = 0; r < persons.size(); ++r) {
            grdPeople->setItem(r, 0, exchange::gRoss_TickItem(true));
            grdPeople->setItem(r, 1, new QTableWidgetItem(persons[r].name));
            grdPeople->setItem(r, 2, new QTableWidgetItem(persons[r].personId));
        }
        if (persons.isEmpty())
            ui::msgBox(QStringLiteral("No data matches your selection criteria."), ui::OKOnly, kTitle);
        return true;
    } catch (const eng::RaisedError& e) {
        ui::msgBox(u' ' + QString::number(e.number()) + QStringLiteral(" : ") + e.description(), ui::OKOnly);
        return false;
    }
}

// Serves both the second button and the end of a successful export. The selection kind and the
// ROSS mode are globals that outlive this window, so they are reset before it unloads.
void frmGroupRossExport::mClose()
{
    gsExport_SelectionKind.clear();
    gbROSS_Mode = false;
    unload();
}

void frmGroupRossExport::mExport()
{
    // An organisation refusal is not reported here. It only skips the unit check, so that control
    // goes on to gbRoss_ExportAllowed and the user does not get the message about the four levels
    // first.
    const QString refusal = exchange::gsRoss_OrgRefusal(options.txtDO->text(), options.txtPO->text());
    const OrgUnitChoice unit = mPanel->mChoice();
    if (refusal.isEmpty() &&
        !exchange::gbRoss_UnitComplete(unit, QStringLiteral("You must select all 4 organizational levels to Export.")))
        return;
    // Once the file is named: the row check, then the unit as the combos hold it now (chosen from the
    // lists or typed since the grid was filled). Its persons go out unless unticked in the grid.
    const auto unitPersons = [this, &unit]() -> std::optional<exchange::RossRunPersons> {
        if (!mPanel->mbStateOrgFilter_IsValid())
            return std::nullopt;
        // Unticked persons are remembered by ID and not by row, because the query below may return
        // other persons or another order than the grid shows. If it returns A, B and C with B
        // unticked, checkedIds holds A, B and C and exportIds A and C. A person who joined the
        // unit after the grid was filled is exported, being in no unticked row.
        QStringList unticked;
        for (int r = 0; r < grdPeople->rowCount(); ++r)
            if (!exchange::gbRoss_Ticked(grdPeople->item(r, 0)))
                unticked << grdPeople->item(r, 2)->text();
        exchange::RossRunPersons run;
        for (const exchange::RossPerson& person : mUnitPersons(unit)) {
            run.checkedIds << person.personId;
            if (!unticked.contains(person.personId))
                run.exportIds << person.personId;
        }
        // The scope is the whole unit, with the unticked persons still in it; only exportIds
        // leaves them out.
        run.scopeIds = run.checkedIds;
        return run;
    };
    const QString question =
        QStringLiteral("You have selected to delete all your data in the ROSS database associated with the following: "
                       "\n\n        Dispatch Organization : ") +
        options.txtDO->text() + QStringLiteral("\n        Providing Organization: ") + options.txtPO->text() +
        QStringLiteral("\n\nThis data will be replaced with the current selections.\nAre you sure this is what you really "
                       "wanted?");
    if (!exchange::gbRoss_ExportAllowed(options, question))
        return;
    // Stays empty when the run raises an error or gives back no count. The test below asks whether
    // there is a count, not whether it is above zero. In either empty case the window stays open
    // with its ticks, so the user can try again.
    std::optional<qint64> written;
    try {
        written = exchange::gRoss_ExportRun(exchange::gRoss_Options(options),
                                            QStringLiteral("There are no data that match this combination of organizations."),
                                            unitPersons);
    } catch (const eng::RaisedError& e) {
        ui::msgBox(e.description(), ui::OKOnly);
    }
    if (!written)
        return;
    // The noun follows the count: 1 gives "1 person matching" and 2 gives "2 people matching",
    // while 0 would take the singular.
    ui::msgBox(QStringLiteral("ROSS Export file (Group selection) successfully created.\n\nData for ") +
                   QString::number(*written) +
                   (*written <= 1 ? QStringLiteral(" person matching ") : QStringLiteral(" people matching ")) +
                   QStringLiteral("selection criteria were added to file."),
               ui::OKOnly, QStringLiteral("Zefra:"));
    mClose();
}

} // namespace zefra
