/*
 * Lets the user choose persons for an export, with the choice kept in the working table
 * temp.tmp_persons and not in the grid. Loading makes that table and copies it into the grid; a
 * double-click changes the table first and then shows what it holds. Accept counts the chosen rows
 * there, records the selection kind and, in individual mode, starts the export itself. Cancelling,
 * by button or otherwise, clears the kind and drops the table.
 */
#include "exchange/frmIndividualSel.h"

#include "exchange/ExchangeButtons.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ExchangeState.h"
#include "exchange/ExportDialog.h"
#include "exchange/RossScreens.h"
#include "foundation/AppDatabase.h"
#include "foundation/ExchangeModes.h"
#include "foundation/FormHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/CaptionBar.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Prompts.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

// The order has to match the query in load, which selects rowid ahead of these eleven: grid column
// c is filled from field c + 1.
const QStringList kPeopleColumns{
    QStringLiteral("Selected"),   QStringLiteral("Last Name"),  QStringLiteral("First Name"), QStringLiteral("MI"),
    QStringLiteral("Job Title"),  QStringLiteral("State nwcg"), QStringLiteral("ORG Level1"), QStringLiteral("ORG Level2"),
    QStringLiteral("ORG Level3"), QStringLiteral("ORG Level4"), QStringLiteral("PID")};

// Only Y shows as ticked; N, an empty text or a null from the table all show as unticked.
void showTick(QTableWidgetItem* item, const QString& selected) { exchange::gRoss_SetTicked(item, selected == u"Y"); }

} // namespace

frmIndividualSel::frmIndividualSel(QWidget* parent) : ShellDialog(ScreenGuard::unguarded(), parent)
{
    setObjectName(QStringLiteral("frmIndividualSel"));
    setWindowTitle(QStringLiteral("Zefra  Select People Individually"));
    setClientTwips(11520, 6600);
    auto* people = new platform::ui::CaptionedTable(0, static_cast<int>(kPeopleColumns.size()), this);
    people->setObjectName(QStringLiteral("grdPeople"));
    // The caption is the only hint that a double-click chooses a person.
    people->setCaption(QStringLiteral("Double Click on Persons Data You Want to Export"));
    grdPeople = people;
    grdPeople->setHorizontalHeaderLabels(kPeopleColumns);
    grdPeople->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPeople->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPeople->verticalHeader()->hide();
    placeTwips(grdPeople, 120, 120, 11280, 5520);
    const char* captions[2] = {"Accept Selections and Return", "Cancel Selections and Return"};
    // Index 0 accepts and index 1 cancels, as the connections below rely on. The buttons start at
    // 2880 and 6000 and are 2880 wide, which leaves a gap of 240 between them.
    for (int i = 0; i < 2; ++i)
        cmdSelPeople[i] = gExchange_ArrayButton(this, QStringLiteral("cmdSelPeople"), i, QLatin1String(captions[i]),
                                                2880 + i * 3120, 5880, 2880, 495);
    prgJob = new platform::ui::ProgressLine(QStringLiteral("rows"), this);
    placeTwips(prgJob, 120, 5650, 11280, 225);
    connect(grdPeople, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { grdPeople_DblClick(row); });
    connect(cmdSelPeople[0], &QPushButton::clicked, this, &frmIndividualSel::mAccept);
    connect(cmdSelPeople[1], &QPushButton::clicked, this, &frmIndividualSel::mCancel);
    gCenterForm(this);
}

// An engine error is shown and answered with false. Rows are added after those already in the
// grid, and mRowIds is not emptied here, so both grow together.
bool frmIndividualSel::load()
{
    mbClosedByButton = false;
    try {
        ui::Hourglass hourglass;
        // Every person the user's data filter lets through, none ticked; an earlier table goes.
        exchange::gExport_MakeTmpPersons(gdbApplication, {}, gExport_UserDataFilter());
        eng::Recordset rs = gdbApplication.openRecordset(
            eng::SqlFragment("SELECT rowid, Selected, p_last_name, p_first_name, p_middle_initial, p_job_title, p_state_nwcg, "
                             "p_org_level1, p_org_level2, p_org_level3, p_org_level4, p_person_id FROM temp.tmp_persons "
                             "ORDER BY p_last_name, p_first_name, p_middle_initial"),
            eng::dbOpenSnapshot);
        for (; !rs.eof(); rs.moveNext()) {
            const int r = grdPeople->rowCount();
            grdPeople->insertRow(r);
            // Entry r of mRowIds belongs to grid row r, and a double-click finds its person only
            // through that match. Sorting or removing grid rows without the list would make it
            // change someone else.
            mRowIds.append(rs.field(0).value().toLongLong());
            auto* tick = new QTableWidgetItem;
            showTick(tick, rs.field(1).value().toString());
            grdPeople->setItem(r, 0, tick);
            // Column 1 takes field 2, the last name, and column 10 takes field 11, the person ID.
            // Column 0 was set above from field 1 as a tick instead of a text.
            for (int c = 1; c < kPeopleColumns.size(); ++c)
                grdPeople->setItem(r, c, new QTableWidgetItem(rs.field(c + 1).value().toString()));
        }
    } catch (const eng::RaisedError& e) {
        ui::msgBox(QString::number(e.number()) + QStringLiteral(" : ") + e.description(), ui::OKOnly);
        return false;
    }
    // Headings whole, and the values under them.
    grdPeople->resizeColumnsToContents();
    return true;
}

void frmIndividualSel::grdPeople_DblClick(int row)
{
    // A row without an entry in mRowIds has no person behind it and is ignored.
    if (row < 0 || row >= mRowIds.size())
        return;
    try {
        const qint64 id = mRowIds[row];
        // The switch is made in SQL from the stored value, so it does not depend on what the grid
        // shows. A null becomes Y, because the comparison with Y is then not true and the ELSE
        // branch applies.
        gdbApplication.execute(eng::SqlFragment(
            "UPDATE temp.tmp_persons SET Selected = CASE WHEN Selected = 'Y' THEN 'N' ELSE 'Y' END WHERE rowid = ?", {id}));
        // The tick is drawn from the value read back. If the update raises an error, this line is
        // not reached and the tick keeps its state.
        showTick(grdPeople->item(row, 0),
                 gdbApplication.lookup(eng::SqlFragment("SELECT Selected FROM temp.tmp_persons WHERE rowid = ?", {id}))
                     .toString());
    } catch (const eng::RaisedError& e) {
        ui::msgBox(e.description(), ui::OKOnly);
    }
}

void frmIndividualSel::mAccept()
{
    qint64 chosen = 0;
    try {
        // Counted in the table, since that is where each double-click is stored. An error here
        // leaves the window open and the choice as it was.
        chosen = gdbApplication.lookup(eng::SqlFragment("SELECT count(*) FROM temp.tmp_persons WHERE Selected = 'Y'"))
                     .toLongLong();
    } catch (const eng::RaisedError& e) {
        ui::msgBox(e.description(), ui::OKOnly);
        return;
    }
    if (chosen == 0) {
        // The screen stays as it is; its close box still cancels.
        ui::msgBox(QStringLiteral("You have not selected any individuals for Export."), ui::OKOnly | ui::Information,
                   QStringLiteral("Zefra"));
        return;
    }
    // Set before unload, or unloading would take this for a cancel, clear the kind set on the next
    // line and drop the table with the chosen persons.
    mbClosedByButton = true;
    gsExport_SelectionKind = QStringLiteral("Individuals");
    // Outside individual mode no export starts here: the window only leaves the selection kind and
    // the marked rows behind.
    if (gbExport_IndividualMode)
        exchange::gExport_ToMdb(prgJob);
    unload();
}

void frmIndividualSel::mCancel()
{
    // The cleaning up is done here, and the flag keeps unloading from doing it a second time.
    mbClosedByButton = true;
    mCleanUp();
    unload();
}

void frmIndividualSel::mCleanUp()
{
    // Cleared before the table is dropped, so the kind is gone even when the drop raises an error.
    gsExport_SelectionKind.clear();
    try {
        exchange::gExport_DropTmpPersons(gdbApplication);
    } catch (const eng::RaisedError&) {
        // The working table belongs to this connection and goes with it.
    }
}

void frmIndividualSel::unloading()
{
    // Reached with the flag still false when the window is closed without its buttons, which
    // counts as a cancel.
    if (!mbClosedByButton)
        mCleanUp();
}

} // namespace zefra
