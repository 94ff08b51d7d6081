// The Target Positions tab of the certifications workspace, with the current position's
// prerequisites and the Plan Training button.
#include "certifications/frmCertifications_Targets.h"

#include "certifications/PrereqRules.h"
#include "certifications/QualRules.h"
#include "certifications/TabRules.h"
#include "certifications/frmPlanTraining.h"
#include "foundation/ErrorReporting.h"
#include "foundation/RecordScreen.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/CellTips.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

namespace {

// Runs the grid of a person's target positions and keeps three display-only check-lists in step
// with its current row. A row change, a move of the data control, a saved row, an undo or a return
// to the tab can each lead to mObtain_Prereqs, which reads person and position through
// currentTarget and gives the lists' data controls a query or an empty source. That empty source
// is also shared state: mPrereq_FollowTargetGrid and entered take it to mean that the lists show
// nothing. Cell checks go through isValid to gTarget_Check, and the Plan Training button hands the
// current row to its dialog and then reads the results again.
const QString kCaption = gsCertifications_Caption;

using T = TargetPositionsTab;

// Stands first in the three check-lists, where build sets the ticked values on column 0; placed
// elsewhere in a list it would lose its ticks.
forms::Column checkColumn() { return {.caption = "Met", .field = "xCheckValue", .width = 420, .checkBox = true}; }

// The person and position of the current target row; none while the list has no current row or
// is adding one.
std::optional<PrereqTarget> currentTarget(ui::DataControl* dat)
{
    // The recordset is tested first because the tests after it and the read below depend on there
    // being one. A row being added counts as no target even when the list holds others.
    if (!dat->hasRecordset() || dat->recordCount() == 0 || dat->bof() || dat->eof() || dat->editMode() == eng::dbEditAdd)
        return std::nullopt;
    // The values come from the data control's recordset and not from the grid's cell texts, which
    // may hold an edit in progress.
    const eng::ReadRecordset& rs = dat->recordset();
    return PrereqTarget{rs.value(QStringLiteral("ptar_person_id")), rs.value(QStringLiteral("ptar_job_code")).toString(),
                        rs.value(QStringLiteral("ptar_job_risk_type")).toString()};
}

// A check-list's query run anew; an empty source empties it.
void obtainPrereq(ui::DataControl* dat, const eng::SqlFragment& source, bool vbProcessError, const char* procedure)
{
    // The source has to be set before the refresh, which runs whatever source is set at that
    // moment. With vbProcessError false a failure goes on to the caller as it was raised.
    try {
        dat->setRecordSource(source);
        dat->refresh();
    } catch (const eng::RaisedError& e) {
        if (!vbProcessError)
            throw;
        // The reported name is built from the caption, the calling method and a suffix:
        // mObtain_Prereq_Fitness is reported with the ending ".mObtain_Prereq_Fitness_Error".
        gError_Handler(e.number(), kCaption + QLatin1Char('.') + QLatin1String(procedure) + QStringLiteral("_Error"));
    }
}

} // namespace

// The last argument pairs grid columns with the key fields they edit. mTab_KeepKey walks such
// pairs and holds the first non-empty text of a key column, so a key column added to the table has
// to be listed here too.
TargetPositionsTab::TargetPositionsTab(CertificationsWorkspace& workspace)
    : CertificationsTab(workspace, kTabTargets, QStringLiteral("Target Positions"), QStringLiteral("tbl_zefra_persons_targets"),
                        QStringLiteral("ptar_person_id"),
                        {{kTarColTarget, QStringLiteral("ptar_job_code")}, {kTarColRisk, QStringLiteral("ptar_job_risk_type")}})
{
}

// The order of the target grid's columns is a contract: build and the handlers address them by
// position, through the kTarCol constants and, for the last four, as plain 7 to 10. A column put
// in or moved here has to be followed there.
QList<forms::Control> TargetPositionsTab::controls()
{
    const QString date = QStringLiteral("##/##/####");
    const char* p = "fraTab_Targets";
    // The check-lists are declared with a query before there is a current row; this empty target
    // fills the place of person and position until mObtain_Prereqs sets a source for the real row.
    const PrereqTarget none;
    return {
        control(&T::cmdTargetPositions_PlanTraining, {.name = "cmdTargetPositions_PlanTraining", .at = {60, 3900, 1800, 360},
                                                      .caption = "Pl&an Training", .parent = p}),
        control(&T::datPersons_Targets, {.name = "datPersons_Targets", .table = "tbl_zefra_persons_targets"}),
        control(&T::grdtPersons_targets,
                {.name = "grdtPersons_targets", .at = {60, 60, kCertificationsPageWidth, 1800}, .parent = p, .data = "datPersons_Targets",
                 .columns = {{.caption = "ptar_person_id", .field = "ptar_person_id", .width = 2725},
                             {.caption = "*Target", .field = "ptar_job_code", .width = 1667, .dropDown = "ddtJobs_skills"},
                             {.caption = "*Risk", .field = "ptar_job_risk_type", .width = 767},
                             // Across what the page has beside the other columns.
                             {.caption = "Description", .width = 6248, .locked = true},
                             {.caption = "*Created", .field = "ptar_target_created_date", .width = 1799, .mask = date, .format = "mm/dd/yyyy", .copy = true},
                             {.caption = "Prior", .field = "ptar_priority", .width = 1005, .copy = true},
                             {.caption = "Comments", .field = "ptar_comments", .width = 2381, .button = true, .copy = true},
                             {.caption = "ptar_created_by", .field = "ptar_created_by", .width = 2090},
                             {.caption = "ptar_modified_date", .field = "ptar_modified_date", .width = 2408},
                             {.caption = "ptar_modified_by", .field = "ptar_modified_by", .width = 2249},
                             {.caption = "ptar_created_date", .field = "ptar_created_date", .width = 2725}}}),
        control(&T::lblPrerequisites, {.name = "lblPrerequisites", .at = {60, 1920, 2000, 255}, .caption = "Prerequisites", .parent = p}),
        control(&T::datPrereq_Training, {.name = "datPrereq_Training", .source = gsPrereq_TrainingSql(none)}),
        control(&T::grdtPrereq_training,
                {.name = "grdtPrereq_training", .at = {60, 2200, 6400, 1640}, .caption = "Training", .parent = p, .data = "datPrereq_Training",
                 // The course titles of the list whole, beside a vertical scroll bar too; a longer one
                 // shows whole in its tip.
                 .columns = {checkColumn(),
                             {.caption = "Eq", .field = "xEquivalencies", .width = 330},
                             {.caption = "Course", .field = "xCourse_code", .width = 900},
                             {.caption = "Risk", .field = "xRisk_type", .width = 500},
                             {.caption = "Title", .field = "xDescription", .width = 3400},
                             {.caption = "Type", .field = "xPrereq_type", .width = 560}}}),
        control(&T::datPrereq_Fitness, {.name = "datPrereq_Fitness", .source = gsPrereq_FitnessSql(none, QDate())}),
        // One level at most: narrow, leaving the room to the experience.
        control(&T::grdtPrereq_Fitness, {.name = "grdtPrereq_Fitness", .at = {6520, 2200, 1600, 1640}, .caption = "Fitness", .parent = p,
                                         .data = "datPrereq_Fitness",
                                         .columns = {checkColumn(), {.caption = "Level", .field = "xDescription", .width = 900}}}),
        control(&T::datPrereq_Experience, {.name = "datPrereq_Experience", .source = gsPrereq_ExperienceSql(none)}),
        control(&T::grdtPrereq_Experience, {.name = "grdtPrereq_Experience", .at = {8180, 2200, kCertificationsPageWidth - 8120, 1640},
                                            .caption = "Experience", .parent = p, .data = "datPrereq_Experience",
                                            // Each requirement whole beside its tick, beside a vertical scroll
                                            // bar too; a longer one grows the column and the list scrolls sideways.
                                            .columns = {checkColumn(),
                                                        {.caption = "Experience", .field = "xDescription", .width = 2300, .growsToData = true}}}),
    };
}

// Needs the controls to exist already, since it uses their pointers at once. makePair comes ahead
// of the handlers because they reach the grid and its data control through pair().
void TargetPositionsTab::build()
{
    ui::RecordGrid* g = grdtPersons_targets;
    makePair(datPersons_Targets, g, QStringLiteral("ptar"), kTarColTarget);
    // Counted from 0 in the order of controls(), 7 to 10 are the created and modified stamps. They
    // and the person id are hidden, not left out: the Plan Training button still reads the person
    // from its hidden column.
    for (int c : {int(kTarColPersonId), 7, 8, 9, 10})
        g->column(c)->setVisible(false);
    g->columns().column(kTarColPriority)->setDataWidth(1);
    g->columns().column(kTarColTarget)->setAutoDropDown(true);
    // The Description column has no data field, so its text has to be fetched for the row from the
    // position code and the risk type.
    fetchPositionTitle("grdtPersons_targets_UnboundColumnFetch_Error", kTarColTarget, kTarColRisk);

    // A move between two columns of one saved row comes through here as well. It costs no query
    // then, because mPrereq_FollowTargetGrid finds the lists already filled and leaves them.
    connect(g, &ui::RecordGrid::rowColChange, this, [this](const eng::Bookmark&, int) {
        mPrereq_FollowTargetGrid();
        rowColChange();
    });
    connect(g, &ui::RecordGrid::mouseDown, this, [this](int button, int, int x, int y) { mouseDown(button, x, y); });
    connect(g, &ui::RecordGrid::buttonClick, this, [this](int col) { editComments(col, kTarColComments); });
    connect(g, &ui::RecordGrid::afterDelete, this, [this] { mWorkspace.rowsDeleted(*pair()); });

    // The check-lists, display only.
    const std::pair<ui::RecordGrid*, QList<int>> grids[] = {
        {grdtPrereq_training, {-1, -2}}, {grdtPrereq_Fitness, {-1}}, {grdtPrereq_Experience, {-1}}};
    for (const auto& [list, ticked] : grids) {
        list->dataControl()->setReadOnly(true);
        list->dataControl()->setVisible(false);
        list->permissions().setAllowAddNew(false);
        list->permissions().setAllowUpdate(false);
        list->permissions().setAllowDelete(false);
        list->horizontalHeader()->hide();
        list->verticalHeader()->hide();
        // Without focus the lists take no part in the Tab order and a click on them leaves the
        // focus where it was, so the target grid keeps its current cell.
        list->setFocusPolicy(Qt::NoFocus);
        // A row is ticked when its check value is among these: -1 in the three lists, and in the
        // training list -2 as well. A 0 therefore shows an empty box.
        list->column(0)->setTickedValues(ticked);
    }
    // A row below 0 is no data row, and the tip is then left as it came. The bookmark names the
    // row the tip is for, so the cell is read through it and not through the list's current row.
    grdtPrereq_training->fetches().setCellTipFetch([this](int row, const eng::Bookmark& bm, int col, QString& tip) {
        if (row < 0)
            return;
        const ui::GridColumn* column = grdtPrereq_training->column(col);
        const QVariant value = column->cellValue(bm);
        // The coded columns explain their codes; the others show what their column cuts off.
        static const QStringList coded{QStringLiteral("xCheckValue"), QStringLiteral("xEquivalencies"), QStringLiteral("xPrereq_type")};
        // The raw value goes to the code explanation, the display text to the cut-off test. For
        // xPrereq_type the tip explains the code; for xDescription it depends on how much of the
        // title the column can show.
        tip = coded.contains(column->dataField()) ? gsPrereq_TrainingTip(column->dataField(), value)
                                                  : ui::gridCutOffTip(grdtPrereq_training, col, column->displayText(value));
    });
    grdtPrereq_Experience->fetches().setCellTipFetch([this](int row, const eng::Bookmark& bm, int col, QString& tip) {
        if (row < 0)
            return;
        const ui::GridColumn* column = grdtPrereq_Experience->column(col);
        // The tick column gets an empty tip here, unlike in the training list, where its value has
        // an explanation of its own.
        tip = column->checkBox() ? QString() : ui::gridCutOffTip(grdtPrereq_Experience, col, column->displayText(column->cellValue(bm)));
    });
    // The negation turns "no current target" into vbClear: with the list empty or a row being
    // added the argument is true and the check-lists are emptied instead of queried.
    connect(datPersons_Targets, &ui::DataControl::reposition, this, [this] { mObtain_Prereqs(!currentTarget(datPersons_Targets)); });
    // A saved row may name another position than the lists show: they follow the row as written.
    connect(grdtPersons_targets, &ui::RecordGrid::afterUpdate, this, [this] { mObtain_Prereqs(!currentTarget(datPersons_Targets)); });
    connect(cmdTargetPositions_PlanTraining, &QPushButton::clicked, this, [this] { cmdTargetPositions_PlanTraining_Click(); });
}

bool TargetPositionsTab::prereqError(const ui::RecordGrid& grid, int dataErr)
{
    // The grids are compared by address, so the check-lists have to be the very objects held in
    // the members. False leaves the error to the caller to report.
    if (&grid != grdtPrereq_training && &grid != grdtPrereq_Fitness && &grid != grdtPrereq_Experience)
        return false;
    gError_Handler(dataErr, kCaption + QStringLiteral(".") + grid.objectName() + QStringLiteral("_Error"));
    return true;
}

// With vbClear the current row is not even looked at. No target, for either reason, becomes an
// empty fragment, which obtainPrereq turns into an empty list; the fitness and experience methods
// follow the same path.
void TargetPositionsTab::mObtain_Prereq_Training(bool vbProcessError, bool vbClear)
{
    const std::optional<PrereqTarget> t = vbClear ? std::nullopt : currentTarget(datPersons_Targets);
    obtainPrereq(datPrereq_Training, t ? gsPrereq_TrainingSql(*t) : eng::SqlFragment(), vbProcessError, "mObtain_Prereq_Training");
}

// Unlike the other two, this query also takes the current day. The day is fixed when the source is
// built, so the plain refresh in mPrereq_Refresh runs with the earlier day, and a call of this
// method brings in the new one.
void TargetPositionsTab::mObtain_Prereq_Fitness(bool vbProcessError, bool vbClear)
{
    const std::optional<PrereqTarget> t = vbClear ? std::nullopt : currentTarget(datPersons_Targets);
    obtainPrereq(datPrereq_Fitness, t ? gsPrereq_FitnessSql(*t, rt::Clock::today()) : eng::SqlFragment(), vbProcessError,
                 "mObtain_Prereq_Fitness");
}

void TargetPositionsTab::mObtain_Prereq_Experience(bool vbProcessError, bool vbClear)
{
    const std::optional<PrereqTarget> t = vbClear ? std::nullopt : currentTarget(datPersons_Targets);
    obtainPrereq(datPrereq_Experience, t ? gsPrereq_ExperienceSql(*t) : eng::SqlFragment(), vbProcessError,
                 "mObtain_Prereq_Experience");
}

// The three check-lists, always together and in this order; a failing one is reported and the
// next still runs.
void TargetPositionsTab::mObtain_Prereqs(bool vbClear)
{
    // Passing true is what lets the next list run: obtainPrereq then reports the raised error and
    // returns, whereas with false the error would leave this method before the remaining lists
    // were reached.
    mObtain_Prereq_Training(true, vbClear);
    mObtain_Prereq_Fitness(true, vbClear);
    mObtain_Prereq_Experience(true, vbClear);
}

// The add-new line of the target grid describes no position: the check-lists are emptied there, and
// filled again when the grid is back on a saved row, also where its data control did not move (an
// undone new row).
void TargetPositionsTab::mPrereq_FollowTargetGrid()
{
    // The training list's source speaks for the three, since mObtain_Prereqs sets or empties them
    // together. Code that changed one list's source alone would break this test and the one in
    // entered.
    const bool shown = !datPrereq_Training->recordSource().isEmpty();
    // Clearing is skipped when the lists are already empty, so moving from cell to cell on the
    // add-new line does not repeat it.
    if (grdtPersons_targets->onAddNewRow()) {
        if (shown)
            mObtain_Prereqs(true);
    } else if (!shown) {
        mObtain_Prereqs(!currentTarget(datPersons_Targets));
    }
}

// Runs the queries already set once more without building them anew. That is enough when training
// or lookups changed but the target row did not; a different row needs mObtain_Prereqs.
void TargetPositionsTab::mPrereq_Refresh()
{
    forms::refreshEach({datPrereq_Training, datPrereq_Fitness, datPrereq_Experience}, kCaption);
}

void TargetPositionsTab::cmdTargetPositions_PlanTraining_Click()
{
    ui::RecordGrid* g = grdtPersons_targets;
    try {
        // An unsaved row may name another position than the stored one, so planning does not start
        // from it. The focus goes back to the grid, where the edit can be saved or undone.
        if (g->rowEdit()->holdsPending()) {
            g->setFocus();
            return;
        }
        if (g->onAddNewRow()) {
            const QString tab = caption();
            // The ampersand marks the shortcut key in the caption; taken out, "Pl&an Training"
            // reads "Plan Training" in the message and its title.
            const QString button = gsStr_RemoveEach(cmdTargetPositions_PlanTraining->text(), {QStringLiteral("&")});
            gSound_Beep(1);
            ui::msgBox(QStringLiteral("You must indicate which '") + tab + QStringLiteral("' you would like to '") + button +
                           QStringLiteral("' for by making sure the cursor is positioned ") +
                           QStringLiteral("on the corresponding row on the '") + tab + QStringLiteral("' Grid."),
                       ui::OKOnly | ui::Exclamation, button);
            g->setFocus();
            return;
        }
        // Person, position and risk are read through one bookmark, so they belong to the same row.
        // The person is passed on as a value, the two codes as texts.
        const eng::Bookmark bm = g->bookmark();
        const QVariant person = g->columns().column(kTarColPersonId)->cellValue(bm);
        const QString job = g->columns().column(kTarColTarget)->cellText(bm);
        const QString risk = g->columns().column(kTarColRisk)->cellText(bm);
        // A false answer from the dialog ends the click with nothing read again. After a true one
        // the Training tab comes first and the check-lists follow, so that their ticks are taken
        // from the training just planned.
        if (!gbPlanTraining_Open(window(), person, job, risk))
            return;
        mWorkspace.requery(kTabTraining, false);
        mPrereq_Refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".cmdTargetPositions_PlanTraining_Click_Error"));
    }
}


ui::Answer TargetPositionsTab::beforeColUpdate(int col)
{
    // The field names are in lower case because mTab_ColumnCheck lowers a column's field before
    // looking it up. A column missing here, such as ptar_priority, finds no selector, and that
    // check lets it pass.
    static const QHash<QString, int> selectors{{QStringLiteral("ptar_job_code"), kTarCheckTarget},
                                               {QStringLiteral("ptar_job_risk_type"), kTarCheckRisk},
                                               {QStringLiteral("ptar_target_created_date"), kTarCheckCreated}};
    return columnCheck(col, selectors);
}

// Enter in a position column shows its description.
void TargetPositionsTab::keyDown(int keyCode)
{
    if (mWorkspace.readOnly() || (keyCode != Qt::Key_Return && keyCode != Qt::Key_Enter))
        return;
    const int col = grdtPersons_targets->col();
    if (col == kTarColTarget || col == kTarColRisk)
        refreshDescription();
}

// Works on the texts now in the cells, saved or not, so one method serves the check of a single
// column and that of the whole row; Sel tells gTarget_Check which is wanted.
bool TargetPositionsTab::isValid(int Sel)
{
    ui::RecordGrid* g = grdtPersons_targets;
    return check("mbPersons_targets_IsValid", [&] {
        TargetEntry row;
        row.target = g->columns().column(kTarColTarget)->text();
        row.risk = g->columns().column(kTarColRisk)->text();
        row.created = g->columns().column(kTarColCreated)->text();
        PositionLists lists;
        CertificationLists& shared = mWorkspace.lists();
        // The lookups are handed over as functions, which leaves the rule free of grids and data
        // controls. They hold a reference to the workspace's lists and are used up before this
        // check returns.
        lists.qualExists = [&shared](const QString& q) { return shared.qualExists(q); };
        lists.positionExists = [&shared](const QString& q, const QString& r) { return shared.positionExists(q, r); };
        return gTarget_Check(row, Sel, lists);
    });
}

// A list of one target position is read again before the verbs and menus that save.
void TargetPositionsTab::mRefreshSingleTarget()
{
    try {
        // A row with pending changes is left alone, since reading it again could lose what was
        // typed. With two or more rows, or none, nothing is read either.
        if (datPersons_Targets->hasRecordset() && datPersons_Targets->recordCount() == 1 && !grdtPersons_targets->rowEdit()->holdsPending())
            datPersons_Targets->refresh();
    } catch (const eng::RaisedError& e) {
        mWorkspace.reportError(datPersons_Targets, e.number());
    }
}

void TargetPositionsTab::mouseDown(int button, int x, int y)
{
    int col = -1;
    bool current = false;
    if (!mouseCell(button, x, y, col, current))
        return;
    // Description answers on a row that is not current too. The code columns and the created date
    // answer on the current row alone, as editCellDate is given a column but no row to work on.
    if (col == kTarColDescription || (current && (col == kTarColTarget || col == kTarColRisk)))
        gGrid_PopupMenu(window(), grdtPersons_targets, mWorkspace.descriptionMenu());
    else if (current && col == kTarColCreated)
        mWorkspace.editCellDate(*pair(), grdtPersons_targets->columns().column(kTarColCreated));
}

CertificationsTab::PositionColumns TargetPositionsTab::positionColumns() const { return {kTarColTarget, kTarColRisk, kTarColDescription}; }

// The descriptions are fetched and not stored in the rows, so after a change of the lookups the
// grid has to fetch them again to show the new titles.
void TargetPositionsTab::lookupsRefreshed()
{
    mPrereq_Refresh();
    grdtPersons_targets->refetch();
}

void TargetPositionsTab::entered()
{
    // An empty source means the lists were cleared, as on the add-new line, and they stay so; the
    // next row change onto a saved row fills them.
    if (!datPrereq_Training->recordSource().isEmpty())
        mObtain_Prereqs(!currentTarget(datPersons_Targets));
}

void TargetPositionsTab::applyReadOnly() { cmdTargetPositions_PlanTraining->setEnabled(false); }

} // namespace zefra
