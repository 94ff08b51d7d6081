/*
 * Lists the catalogue's tables in three grids, lets the user tick them by double-click and writes
 * the ticked ones to an export file. The state is held in mRows, mSelected and mbPersonsWide;
 * mToggle() and mSetAll() change it and call mFill(), which redraws the grids from it. mExport()
 * joins the ticks with the person selection that the Advanced Options screens leave in
 * gsExport_SelectionKind and gExport_OrgWhere. load() clears that kind, so each opening starts
 * without one.
 */
#include "exchange/frmExport.h"

#include "exchange/ExchangeState.h"
#include "exchange/ExportDialog.h"
#include "foundation/AppDatabase.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "platform/engine/Engine.h"
#include "platform/ui/CaptionBar.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Prompts.h"
#include "foundation/ScreenFactories.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

const QString kExportTitle = QStringLiteral("Zefra");

QTableWidget* makeGrid(QWidget* parent, const QString& name, const QString& caption, bool persons)
{
    auto* grid = new platform::ui::CaptionedTable(0, 4, parent);
    grid->setObjectName(name);
    // The caption is the only hint that a double-click chooses a table.
    grid->setCaption(caption);
    // mFill() writes the cells in this column order and mToggle() reads columns 1 and 2 by number,
    // so the order must stay the same in all three places.
    grid->setHorizontalHeaderLabels({persons ? QStringLiteral("Selected ") : QStringLiteral("Selected"),
                                     QStringLiteral("Table to Export"), QStringLiteral("Table_name"),
                                     QStringLiteral("import_priority")});
    // Without this a double-click could open a cell editor as well as toggling the row.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return grid;
}

} // namespace

frmExport::frmExport(QWidget* parent) : ShellDialog(ScreenGuard::object(QStringLiteral("frmImpExp")), parent)
{
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Zefra Export "));
    // Each list is as wide as its four columns (the longest table name) and never scrolls sideways.
    // A line under the buttons shows an export's rows as they are written.
    setClientTwips(17160, 7620);
    grdPersonsInfo = makeGrid(this, QStringLiteral("grdPersonsInfo"),
                              QStringLiteral("Persons Info - Double Click on Table to Export/Cancel"), true);
    placeTwips(grdPersonsInfo, 120, 120, 8400, 3000);
    grdTrainingInfo = makeGrid(this, QStringLiteral("grdTrainingInfo"),
                               QStringLiteral("Training Info - Double Click on Table to Export/Cancel"), false);
    placeTwips(grdTrainingInfo, 120, 3240, 8400, 3000);
    grdRefInfo = makeGrid(this, QStringLiteral("grdRefInfo"), QStringLiteral("Ref Info - Double Click on Table to Export/Cancel"),
                          false);
    placeTwips(grdRefInfo, 8640, 120, 8400, 6120);
    const auto button = [this](const char* name, const char* caption, int left) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        QFont bold = b->font();
        bold.setBold(true);
        b->setFont(bold);
        b->setAutoDefault(false);
        placeTwips(b, left, 6480, 2640, 495);
        return b;
    };
    cmdSelAll = button("cmdSelAll", "Select All", 1320);
    cmdDeSelAll = button("cmdDeSelAll", "Deselect All", 5280);
    Command4 = button("Command4", "Advanced Options", 9240);
    cmdExportSel = button("cmdExportSel", "Export Selected Data", 13200);
    // The column is ignored, so a double-click anywhere in a row counts.
    for (QTableWidget* grid : {grdPersonsInfo, grdTrainingInfo, grdRefInfo})
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this, grid](int row, int) { mToggle(grid, row); });
    connect(cmdSelAll, &QPushButton::clicked, this, [this] { mSetAll(true); });
    connect(cmdDeSelAll, &QPushButton::clicked, this, [this] { mSetAll(false); });
    connect(Command4, &QPushButton::clicked, this, [this] {
        openScreen({QStringLiteral("frmAdvancedExport"), {}, QStringLiteral("frmImpExp"), QStringLiteral("Advanced Options"),
                    this, true, true});
    });
    connect(cmdExportSel, &QPushButton::clicked, this, &frmExport::mExport);
    prgJob = new platform::ui::ProgressLine(QStringLiteral("rows"), this);
    placeTwips(prgJob, 120, 7080, 16920, 375);
    gCenterForm(this);
}

bool frmExport::load()
{
    gsExport_SelectionKind.clear();
    try {
        mRows = exchange::gExport_Catalogue(gdbApplication);
    } catch (const eng::RaisedError& e) {
        ui::msgBox(e.description(), ui::OKOnly);
        return false;
    }
    mFill();
    return true;
}

void frmExport::mFill()
{
    // Clearing the rows also deletes their items, so no tick may live in the grids alone.
    for (QTableWidget* grid : {grdPersonsInfo, grdTrainingInfo, grdRefInfo})
        grid->setRowCount(0);
    for (const exchange::CatalogueRow& row : mRows) {
        // A type other than PERS or TRAIN lands in the reference list, so an unfamiliar type still
        // shows up.
        QTableWidget* grid = row.tableType == u"PERS" ? grdPersonsInfo : row.tableType == u"TRAIN" ? grdTrainingInfo : grdRefInfo;
        // The persons list shows its detail tables only once "Persons Info" is chosen.
        if (grid == grdPersonsInfo && !mbPersonsWide && row.screenName != u"Persons Info")
            continue;
        const int r = grid->rowCount();
        grid->insertRow(r);
        // Names are lowered on every insert and lookup in mSelected, so case differences cannot
        // split one table into two entries.
        const QStringList cells{mSelected.contains(row.tableName.toLower()) ? QStringLiteral("Y") : QStringLiteral("N"),
                                row.screenName, row.tableName, QString::number(row.importPriority)};
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

void frmExport::mToggle(QTableWidget* grid, int row)
{
    if (row < 0 || row >= grid->rowCount())
        return;
    // The cell texts are read before mFill(), which destroys the items they come from.
    const QString table = grid->item(row, 2)->text().toLower();
    const bool nowSelected = !mSelected.contains(table);
    if (nowSelected)
        mSelected.insert(table);
    else
        mSelected.remove(table);
    // Ticking "Persons Info" brings its detail tables into view, and unticking hides them again.
    if (grid == grdPersonsInfo && grid->item(row, 1)->text() == u"Persons Info")
        mbPersonsWide = nowSelected;
    mFill();
}

void frmExport::mSetAll(bool selected)
{
    mSelected.clear();
    if (selected)
        for (const exchange::CatalogueRow& row : mRows)
            mSelected.insert(row.tableName.toLower());
    // Kept in step with the ticks as in mToggle(): selecting all shows the persons' detail tables,
    // clearing hides them.
    mbPersonsWide = selected;
    mFill();
}

QStringList frmExport::mChosen() const
{
    QStringList chosen;
    // Going through mRows gives catalogue order and the names' own spelling, which the set has
    // lost. Rows whose exported() is false are dropped here even when ticked, for instance by
    // Select All.
    for (const exchange::CatalogueRow& row : mRows)
        if (row.exported() && mSelected.contains(row.tableName.toLower()))
            chosen << row.tableName;
    return chosen;
}

void frmExport::mExport()
{
    const QStringList chosen = mChosen();
    if (chosen.isEmpty()) {
        ui::msgBox(QStringLiteral("Please select data to Export."), ui::OKOnly | ui::Information, kExportTitle);
        return;
    }
    // An empty name ends the attempt quietly, with ticks and person selection kept.
    const QString file = exchange::gsExport_AskFile(true);
    if (file.isEmpty())
        return;
    // With no kind recorded, both branches are passed over and the default kind stands.
    // Organizations need the stored condition as well; Individuals rely on the temporary table
    // that is dropped after writing.
    exchange::PersonSelection selection;
    if (gsExport_SelectionKind == u"Individuals")
        selection.kind = exchange::SelectionKind::Individuals;
    else if (gsExport_SelectionKind == u"Organizations") {
        selection.kind = exchange::SelectionKind::Organizations;
        selection.orgWhere = gExport_OrgWhere;
    }
    selection.dataFilter = gExport_UserDataFilter();
    try {
        ui::LongJob job(prgJob->shower());
        // Declared after job, so finish() runs before job is destroyed, on success and when an
        // error is raised alike.
        const auto finish = qScopeGuard([this] { prgJob->finish(); });
        exchange::gExport_WriteRegular(gdbApplication, file, chosen, selection,
                                       [&job](qint64 rows, qint64 total) { job.step(rows, total); });
        // Dropped after a successful write: if writing fails, the table and the recorded kind
        // remain and the export can be started again.
        if (selection.kind == exchange::SelectionKind::Individuals)
            exchange::gExport_DropTmpPersons(gdbApplication);
    } catch (const eng::RaisedError& e) {
        ui::msgBox(e.description(), ui::OKOnly);
        return;
    }
    // The temporary table may be gone by now, so a kind left at Individuals would send the next
    // export to a missing table.
    gsExport_SelectionKind.clear();
    ui::msgBox(QStringLiteral("The Export Database ") + file + QStringLiteral(" is now complete."),
               ui::OKOnly | ui::Exclamation, kExportTitle);
    unload();
}

} // namespace zefra
