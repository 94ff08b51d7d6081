/*
 * Builds and runs a screen that pairs a list of scheduled courses with the roster of the current
 * course in one organisation unit, and fills that roster from a tick list of candidates. A move in
 * the course list or an applied filter leads to mObtain_Persons_training, which reads the roster
 * for mUnit and the current course. Roster changes go through the row edit, or through one call
 * for ticked candidates; the cached counts per course are then dropped and the course list fetched
 * again. While the tick list is up, roster, toolbar and menus are locked, so leaving it has to
 * unlock them.
 */
#include "rosters/frmTraining_StudentSelections.h"

#include "foundation/AppDatabase.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordValidation.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StatementTurns.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"
#include "platform/ui/Timer.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <array>
#include <memory>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

namespace {

// Also prefixes the procedure names handed to gError_Handler, so a change here shows in error
// reports too.
const QString kCaption = QStringLiteral("Zefra     Training - Student Selections");
const QString kNoFilter = QStringLiteral("Must select filter before modifying data.");
// The roster row's course key, the course's details and the audit stamps: carried with the row and
// written by the program, never shown, so no key, Tab or click reaches them.
constexpr std::array kCarried = {"ptra_course_code", "ptra_course_risk_type", "ptra_instructor", "ptra_host_agency", "ptra_hours",
                                 "ptra_created_date", "ptra_created_by", "ptra_modified_date", "ptra_modified_by"};

using forms::control;
using S = frmTraining_StudentSelections;
using R = RosterScreen;

// Describes the screen as data for forms::build: an entry ties a member pointer to a name, and
// other entries refer to it by that name through data, dropDown or parent. Positions share the
// scale of the window size in the constructor: a list at 240 that is 10530 wide ends at 10770,
// inside the 11010 of the window.
QList<forms::Control> controls(S* s)
{
    const QString date = QStringLiteral("mm/dd/yyyy");
    const QString mask = QStringLiteral("##/##/####");
    // One string serves as the frame's name and as the parent of its children, so the two cannot
    // drift apart.
    const QString reqFrame = QStringLiteral("fraReqClass");
    QList<forms::Column> roster = {
        {.caption = "Selected", .width = 900, .locked = true, .checkBox = true},
        {.caption = "*Name", .width = 2025, .dropDown = "ddtPersons", .autoDropDown = true},
        {.caption = "*Person ID", .field = "ptra_person_id", .width = 1000},
        // As wide as the longest unit a pick puts here: a state of six letters and three placeholders.
        {.caption = "State Org Levels", .width = 4400, .locked = true, .growsToData = true,
         .filledByPick = {"ddtPersons", "xStateOrgLevels"}},
        {.caption = "*Planned Date", .field = "ptra_planned_date", .width = 1100, .mask = mask, .format = date, .copy = true},
        {.caption = "Course Priority", .field = "ptra_priority", .width = 950, .copy = true},
        {.caption = "Location", .field = "ptra_course_location", .width = 2550, .button = true},
        {.caption = "Comments", .field = "ptra_comments", .width = 1500, .button = true, .copy = true},
    };
    // These have to be real columns although the constructor hides them: mToggleStudent reads the
    // row's course code and risk type through col().
    for (const char* field : kCarried)
        roster.append({.caption = field, .field = field, .width = 2400});
    QList<forms::Control> out = gOrgFilterPanel_Controls(s->panel, 240, 330);
    // datPersons starts on a query whose WHERE 0 = 1 yields its columns but no row, and
    // datPersons_training starts without a source, which is the state mbRosterOpen tests for. In
    // the course list, Students Selected names no field: counted from 0 it is column 9, the number
    // connectEvents supplies a value for.
    out += QList<forms::Control>{
        control(&R::datScheduled_training,
                {.name = "datScheduled_training", .table = "tbl_zefra_training_scheduled",
                 .source = gsRoster_CoursesSql(false)}),
        control(&R::grdtScheduled_training,
                {.name = "grdtScheduled_training", .at = {240, 1410, 10530, 2145}, .caption = "Scheduled Courses",
                 .data = "datScheduled_training",
                 .columns = {{.caption = "Course\rCode", .field = "ts_course_code", .width = 900},
                             {.caption = "Risk\rType", .field = "ts_risk_type", .width = 600},
                             {.caption = "Start Date", .field = "ts_start_date", .width = 1100, .format = date},
                             {.caption = "End Date", .field = "ts_end_date", .width = 1100, .format = date},
                             {.caption = "Instructor", .field = "p_name_last_first_mi", .width = 2025},
                             {.caption = "Location", .field = "ts_facility_name", .width = 1800, .growsToData = true},
                             {.caption = "Hours", .field = "ts_hours", .width = 700},
                             {.caption = "Host\rAgency", .field = "ts_sponsor_agency", .width = 1200, .growsToData = true},
                             {.caption = "Max\rSize", .field = "ts_size", .width = 700},
                             {.caption = "Students\rSelected", .width = 950, .locked = true}}}),
        control(&R::datPersons, {.name = "datPersons", .table = "tbl_zefra_persons",
                                 .source = eng::SqlFragment(" SELECT p_person_id, p_name_last_first_mi, '' AS xStateOrgLevels "
                                                            "FROM tbl_zefra_persons WHERE 0 = 1")}),
        control(&R::ddtPersons, {.name = "ddtPersons", .data = "datPersons",
                                 .columns = {{.caption = "Name", .field = "p_name_last_first_mi", .width = 2400},
                                             {.caption = "Person ID", .field = "p_person_id", .width = 1100, .format = "000-00-0000"},
                                             {.caption = "State Org Levels", .field = "xStateOrgLevels", .width = 2200}},
                                 .listField = "p_name_last_first_mi"}),
        control(&R::datPersons_training, {.name = "datPersons_training", .table = "tbl_zefra_persons_training"}),
        control(&R::grdtPersons_training, {.name = "grdtPersons_training", .at = {240, 4170, 10530, 2895},
                                           .caption = "List Candidates and Make Selections", .data = "datPersons_training",
                                           .columns = roster}),
        control(&R::txtSearch, {.name = "txtSearch", .at = {0, 0, 600, 300}}),
        control(&R::cbosSearch, {.name = "cbosSearch", .at = {0, 0, 2355, 315}, .data = "datScheduled_training",
                                 .columns = {{.caption = "Course", .field = "ts_course_code", .width = 1000},
                                             {.caption = "Risk", .field = "ts_risk_type", .width = 600},
                                             {.caption = "Start Date", .field = "ts_start_date", .width = 1100, .format = date},
                                             {.caption = "Facility Name", .field = "ts_facility_name", .width = 2000}},
                                 .listField = "ts_course_code"}),
        control(&S::cmdAddPersons, {.name = "cmdAddPersons", .at = {240, 3630, 4200, 400},
                                    .caption = "Add Persons whose Target Requires Course"}),
        control(&S::fraReqClass, {.name = reqFrame, .at = {240, 370, 10530, 3775},
                                  .caption = "Persons Whose Target Position Requires Course"}),
        // The frame's title stands above its border: the two buttons stand level between the border
        // and the list, which starts a little lower for them.
        control(&S::grdReqCourse, {.name = "grdReqCourse", .at = {1080, 720, 8415, 2415}, .parent = reqFrame}),
        control(&S::lblNumSelMsg, {.name = "lblNumSelMsg", .at = {1080, 3240, 1800, 255}, .caption = "Persons selected =",
                                   .parent = reqFrame}),
        control(&S::lblNumSel, {.name = "lblNumSel", .at = {2940, 3240, 600, 255}, .parent = reqFrame}),
        control(&S::lblTotSelMsg, {.name = "lblTotSelMsg", .at = {3720, 3240, 3600, 255},
                                   .caption = "Total Persons Selected for Course =", .parent = reqFrame}),
        control(&S::lblTotSel, {.name = "lblTotSel", .at = {7380, 3240, 600, 255}, .parent = reqFrame}),
        control(&S::cmdAddStudents, {.name = "cmdAddStudents", .at = {5760, 300, 3600, 375},
                                     .caption = "Add Selections to Candidate List", .parent = reqFrame}),
        control(&S::cmdCancelStudents, {.name = "cmdCancelStudents", .at = {9600, 300, 800, 375}, .caption = "Cancel",
                                        .parent = reqFrame}),
    };
    return out;
}

} // namespace

// The order counts. forms::build comes first, because the later steps reach into the widgets it
// makes; connectEvents comes last, because it uses the timer, the panel's lists and the menus.
frmTraining_StudentSelections::frmTraining_StudentSelections(QWidget* parent)
    : RosterScreen(ScreenGuard::object(QStringLiteral("frmTraining_StudentSelections")), Kind::Selections, kCaption, parent)
{
    setObjectName(QStringLiteral("frmTraining_StudentSelections"));
    forms::build(this, controls(this));
    resize(platform::twipsToPixels(11010), platform::twipsToPixels(7770)); // ends with the toolbar
    mInit(11010, 7140);
    for (const char* hidden : kCarried)
        col(hidden)->setVisible(false);
    roster().mDelete.afterDelete = [this](DeleteBy) {
        // A user limited to their own persons has nothing left here.
        if (msDataFilter == gsAGO_FilterSelf) {
            unloadWindow();
            return;
        }
        // The counts go before the fetch: the fetch asks miCourseCount for the shown rows, and a
        // number still held in mNumStudents would come back as it stood before the delete.
        mCounts_Discard();
        grdtScheduled_training->refetch();
    };
    // The frame spans 370 to 4145 from the top and so lies over the course list (1410 to 3555) and
    // cmdAddPersons (3630 to 4030). It must be on top when shown, which also keeps the mouse off
    // the course list while candidates are being ticked.
    fraReqClass->setVisible(false);
    fraReqClass->raise();
    cmdAddPersons->setEnabled(false);
    // The numbers 0 to 6 follow the order of the cells filled in cmdAddPersons_Click. Changing one
    // side alone would put values under the wrong heading.
    grdReqCourse->addColumn(QStringLiteral("Selected"), 0, 800, true);
    grdReqCourse->addColumn(QStringLiteral("Name"), 1, 2400);
    grdReqCourse->addColumn(QStringLiteral("Person ID"), 2, 1100);
    grdReqCourse->addColumn(QStringLiteral("Risk Type"), 3, 800);
    grdReqCourse->addColumn(QStringLiteral("Target"), 4, 1200);
    grdReqCourse->addColumn(QStringLiteral("Priority"), 5, 700);
    grdReqCourse->addColumn(QStringLiteral("Suggested"), 6, 1000);
    TimerStudentSel = new ui::Timer(this);
    TimerStudentSel->setObjectName(QStringLiteral("TimerStudentSel"));
    TimerStudentSel->setInterval(5);


    OrgFilterOptions options;
    options.objectName = QStringLiteral("frmTraining_StudentSelections");
    options.caption = kCaption;
    options.title = QStringLiteral("Apply Filter Edit");
    options.rule = {.testState = false, .focusOnLevelFailure = false, .testOla = true};
    options.stateFirstMessage = QStringLiteral("Please enter a State-NWCG.");
    mPanel = new OrgFilterPanel(this, panel, options);
    mPanel->mnu_refdata = menus.mnu_refdata;
    // mUnit is set before the read because mRosterSql takes the unit from the member. When the
    // read fails the earlier unit is put back, so mUnit does not name a unit whose roster was
    // never read. A missing course counts as success, and the new unit is then kept.
    mPanel->reload = [this](const OrgUnitChoice& unit) {
        const OrgUnitChoice before = mUnit;
        mUnit = unit;
        if (mObtain_Persons_training())
            return true;
        mUnit = before;
        return false;
    };
    mPanel->attach();
    connectEvents();
}

// mLoading is set before the base class loads, so the hourglass covers the whole load. After a
// success it stays on until activated(); mCourseChanged meanwhile takes it as the sign that the
// screen is still opening. After a failure no activation can be counted on to end it, so it ends
// here.
bool frmTraining_StudentSelections::load()
{
    mLoading.emplace();
    const bool loaded = RosterScreen::load();
    if (!loaded)
        mLoading.reset();
    return loaded;
}

// Covers a window that closes before activated() has run, where the hourglass would otherwise last
// as long as the object.
void frmTraining_StudentSelections::unloading()
{
    mLoading.reset();
    RosterScreen::unloading();
}

// The data filter is applied first because the next call passes msAGO_DataFilter on to the list of
// persons. The roster is left empty and disabled; mObtain_Persons_training enables it when it
// reads one.
void frmTraining_StudentSelections::mLoad()
{
    gCenterForm(this);
    mPanel->mAGO_Apply_DataFilter();
    mObtain_Persons(mPanel->msAGO_DataFilter);
    if (msDataFilter == gsAGO_FilterSelf)
        if (QAction* dup = toolbar()->button(QStringLiteral("Duplicate")))
            dup->setEnabled(false);
    mObtain_Persons_training_Clear();
    grdtPersons_training->setEnabled(false);
    mbReady = true;
}

void frmTraining_StudentSelections::firstActivation()
{
    RosterScreen::firstActivation();
    // Without a scheduled course there is nothing to filter for, so the panel's button and lists
    // are disabled together with cmdAddPersons, and neither the prefill nor the widening runs.
    if (!mCurrentCourse()) {
        panel.cmdApplyFilter->setEnabled(false);
        panel.cbosState_nwcg->setEnabled(false);
        for (ui::DataCombo* level : panel.cbosOrg_Level)
            level->setEnabled(false);
        cmdAddPersons->setEnabled(false);
        return;
    }
    // A user with a default unit sees the roster of the first course at once.
    mPanel->mPrefillFromDefault();
    // Measured after the prefill, when a roster may already be in place, since columns marked
    // growsToData depend on the rows they hold.
    mShowEveryColumn();
}

// The course list shows each of its columns, Students Selected too, and the roster its columns
// through Comments, its last, without scrolling sideways: where they are wider than the lists, the
// window widens to them.
void frmTraining_StudentSelections::mShowEveryColumn()
{
    // Adds up the row header, both frame edges, the columns that are not hidden up to lastColumn
    // and, if asked for, a vertical scroll bar. Stopping at lastColumn lets the roster leave out
    // whatever follows Comments.
    const auto need = [](const ui::RecordGrid* grid, int lastColumn, bool scrollBar) {
        int width = grid->verticalHeader()->width() + 2 * grid->frameWidth();
        for (int i = 0; i <= lastColumn; ++i)
            if (!grid->isColumnHidden(i))
                width += grid->columnWidth(i);
        return scrollBar ? width + grid->verticalScrollBar()->sizeHint().width() : width;
    };
    ui::RecordGrid* courses = grdtScheduled_training;
    // The scroll bar is counted when it already has a range, or when the rows at their default
    // height exceed the viewport: 30 rows of 20 pixels need 600 and overflow a viewport of 300.
    // The second test does not depend on the range being up to date.
    const bool coursesScroll = courses->verticalScrollBar()->maximum() > 0 ||
                               courses->model()->rowCount() * courses->verticalHeader()->defaultSectionSize() > courses->viewport()->height();
    // The roster grows as students are added: its scroll bar is counted in.
    const int comments = grdtPersons_training->columns().column(QStringLiteral("Comments"))->index();
    // The larger shortfall decides: with the course list 40 pixels too narrow and the roster 90,
    // the window widens by 90. When both lists fit, neither difference is above zero and nothing
    // moves.
    const int extra = std::max(need(courses, courses->model()->columnCount() - 1, coursesScroll) - courses->width(),
                               need(grdtPersons_training, comments, true) - grdtPersons_training->width());
    if (extra <= 0)
        return;
    resize(width() + extra, height());
    // All of these grow by the same amount and so stay aligned. fraReqClass is among them though
    // hidden, because it has to cover the course list at its new width.
    for (QWidget* w : std::initializer_list<QWidget*>{menus.menuBar, toolbar(), grdtScheduled_training, grdtPersons_training, fraReqClass})
        w->resize(w->width() + extra, w->height());
    gCenterForm(this);
}

// The toolbar button and the menu entry get the same answer, set after the base class has run so
// that this setting is the last one made here.
void frmTraining_StudentSelections::activated()
{
    RosterScreen::activated();
    // Deleting is for managers and data entry; a read-only user deletes nothing.
    const bool del = gbAGO_DataEntry && !mbAGO_ReadOnly() && mCurrentCourse().has_value();
    if (QAction* a = toolbar()->button(QStringLiteral("Delete")))
        a->setEnabled(del);
    menus.mnuTB->remove->setEnabled(del);
    // Marks the end of opening: from here on mCourseChanged may ask for a unit when the course
    // moves.
    mLoading.reset();
}

void frmTraining_StudentSelections::connectEvents()
{
    connect(cmdAddPersons, &QPushButton::clicked, this, [this] { cmdAddPersons_Click(); });
    connect(cmdAddStudents, &QPushButton::clicked, this, [this] { cmdAddStudents_Click(); });
    connect(cmdCancelStudents, &QPushButton::clicked, this, [this] { cmdCancelStudents_Click(); });
    connect(grdReqCourse, &ui::ArrayGrid::dblClick, this, [this] { grdReqCourse_DblClick(); });
    // A release only starts the timer, when rows are selected or shift is 2. The selected rows are
    // read at the timeout, not here.
    connect(grdReqCourse, &ui::ArrayGrid::mouseUp, this, [this](int, int shift) {
        if (!grdReqCourse->selectedRows().isEmpty() || shift == 2)
            TimerStudentSel->setEnabled(true);
    });
    connect(TimerStudentSel, &ui::Timer::timeout, this, [this] {
        // Switched off first, so that one release of the mouse gives one run.
        TimerStudentSel->setEnabled(false);
        // A person listed under several targets is toggled once per run.
        QSet<QString> done;
        // Toggling works on the person, not the row: with the same person selected on rows 3 and
        // 7, row 3 sets the tick and row 7 would take it away again. The IDs are compared in upper
        // case, so spellings that differ only in case count as one person, and row numbers outside
        // the list are passed over before at() is called.
        for (int row : grdReqCourse->selectedRows()) {
            if (row < 0 || row >= mCandidates.rows().size())
                continue;
            const QString person = mCandidates.rows().at(row).personId.toUpper();
            if (done.contains(person))
                continue;
            done.insert(person);
            // grdReqCourse_DblClick takes no argument and works on the grid's current row, so the
            // row has to be set before the call.
            grdReqCourse->setRow(row);
            grdReqCourse_DblClick();
        }
        grdReqCourse->clearSelectedRows();
    });
    connect(grdtPersons_training, &ui::RecordGrid::dblClick, this, [this] { mToggleStudent(); });
    connect(grdtPersons_training, &ui::RecordGrid::mouseDown, this,
            [this](int button, int, int x, int y) { mRoster_MouseDown(button, x, y, {"ptra_planned_date"}); });
    // Saved rows change the counts of the scheduled courses.
    connect(grdtPersons_training, &ui::RecordGrid::afterUpdate, this, [this] {
        mCounts_Discard();
        grdtScheduled_training->refetch();
    });
    grdtScheduled_training->fetches().setUnboundColumnFetch([this](int, const eng::Bookmark& bm, int column, QVariant& value) {
        if (column == 9) {
            // The count is asked for before mbCountsFailed is read, because miCourseCount sets
            // that flag. A failed count thus shows as an empty cell and not as 0.
            const int count = miCourseCount(bm);
            value = mbCountsFailed ? QVariant() : QVariant(count);
        }
    });
    // Editing the unit needs Apply Filter again before candidates are listed.
    QList<ui::DataCombo*> combos{panel.cbosState_nwcg};
    for (ui::DataCombo* level : panel.cbosOrg_Level)
        combos << level;
    for (ui::DataCombo* combo : combos) {
        connect(combo, &ui::DataCombo::change, this, [this] { cmdAddPersons->setEnabled(false); });
        connect(combo, &ui::DataCombo::click, this, [this] { cmdAddPersons->setEnabled(false); });
    }
    // Drops the connections this action already has to this window, so that one click does not run
    // a second handler beside mnu_refdata_Click.
    menus.mnu_refdata->disconnect(this);
    connect(menus.mnu_refdata, &QAction::triggered, this, [this] { mnu_refdata_Click(); });
}

// ---- the roster of the current course in the chosen unit ----

bool frmTraining_StudentSelections::mObtain_Persons_training()
{
    // Returns false only for a database error, which makes the panel's reload go back to the
    // earlier unit; no course gives a message and true. The hourglass lives inside the try block
    // and is gone before the error is reported.
    const auto course = mCurrentCourse();
    if (!course) {
        cmdAddPersons->setEnabled(false);
        mObtain_Persons_training_Clear();
        ui::msgBox(QStringLiteral("No Scheduled Courses Records."), ui::OKOnly, QStringLiteral("Zefra"));
        grdtPersons_training->setEnabled(false);
        return true;
    }
    try {
        ui::Hourglass busy;
        grdtPersons_training->setEnabled(true);
        datPersons_training->setRecordSource(mRosterSql(*course));
        datPersons_training->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".mObtain_Persons_training_Error"));
        return false;
    }
    // The one place that enables cmdAddPersons: candidates can be listed only after a roster was
    // read for the course and unit, and not by a read-only user.
    cmdAddPersons->setEnabled(!mbAGO_ReadOnly());
    return true;
}

eng::SqlFragment frmTraining_StudentSelections::mRosterSql(const ScheduledCourse& course) const
{
    return gsRoster_SelectionsSql(course, mUnit, mDataFilterClause());
}

// The base class is asked first even when its answer is then replaced, so its own work is done for
// both grids. Only the roster is held back; the course list keeps the base class's answer.
ui::Answer frmTraining_StudentSelections::selChange(ui::RecordGrid& grid)
{
    const ui::Answer answer = RosterScreen::selChange(grid);
    if (&grid == grdtPersons_training && datPersons_training->rowEdit()->holdsPending())
        return ui::Answer::Cancel;
    return answer;
}

void frmTraining_StudentSelections::mCourseChanged()
{
    cmdAddPersons->setEnabled(false);
    const bool course = mCurrentCourse().has_value();
    // Without a course an empty bookmark is remembered, so the next real course counts as a move.
    const eng::Bookmark at = course ? datScheduled_training->recordset().bookmark() : eng::Bookmark();
    const bool moved = at != mvCourseShown;
    mvCourseShown = at;
    // A unit already applied or accepted is applied again for the new course, which reads its
    // roster. Otherwise the roster is cleared, because its rows belong to the course that was
    // left.
    if (course && (mPanel->mApplied() || mPanel->mbState_nwcg_Accepted)) {
        mPanel->cmdApplyFilter_Click();
        return;
    }
    mObtain_Persons_training_Clear();
    panel.cmdApplyFilter->setEnabled(course);
    // Once the screen is open, a move to another course without a unit asks for one.
    if (course && moved && !mLoading)
        mPanel->cmdApplyFilter_Click();
}

bool frmTraining_StudentSelections::mbRosterOpen()
{
    // The record source stays empty until mObtain_Persons_training sets one, so it doubles as the
    // sign that a filter was applied. This check also shows the message, so it should be asked
    // once per action.
    if (!datPersons_training->recordSource().isEmpty())
        return true;
    ui::msgBox(kNoFilter, ui::OKOnly | ui::Information, QStringLiteral("Zefra"));
    return false;
}

// ---- the students selected per course ----

void frmTraining_StudentSelections::mCounts_Discard()
{
    // Callers fetch the course list again afterwards, which refills the numbers for the rows it
    // shows. Clearing mbCountsFailed as well lets a new failure be reported.
    mNumStudents.reset();
    mbCountsFailed = false;
}

// Gives the students selected for the course at bm, from mNumStudents when it was counted before
// and otherwise from the database. The result 0 has three sources: no students, a course without
// start date or facility (no query is run), and a failed count, which sets mbCountsFailed.
int frmTraining_StudentSelections::miCourseCount(const eng::Bookmark& bm)
{
    auto cell = [&](const char* field) { return grdtScheduled_training->columns().byField(QLatin1String(field))->cellValue(bm); };
    const QVariant start = cell("ts_start_date");
    const QVariant facility = cell("ts_facility_name");
    if (start.isNull() || facility.isNull())
        return 0;
    const QVariant code = cell("ts_course_code");
    const QVariant risk = cell("ts_risk_type");
    // The separator keeps the parts apart: without it, code "A1" with risk "2" and code "A" with
    // risk "12" would both begin "A12". The date goes in without its time, to match the query's
    // comparison by day.
    const QString key = code.toString() + QLatin1Char('\x1f') + risk.toString() + QLatin1Char('\x1f') +
                        start.toDate().toString(Qt::ISODate) + QLatin1Char('\x1f') + facility.toString();
    if (!mNumStudents)
        mNumStudents.emplace();
    if (const auto found = mNumStudents->constFind(key); found != mNumStudents->constEnd())
        return *found;
    // Counted for the courses the list shows, as they show: an agency's thousands of courses are
    // not all counted before the first rows paint.
    int count = 0;
    try {
        // The values are bound in the order of the question marks, and date() on both sides
        // compares days, so a time stored with the start date does not matter.
        eng::SqlFragment sql(" SELECT xNumStudents FROM (");
        sql += gsRoster_NumStudentsSql();
        sql += eng::SqlFragment(") WHERE ts_course_code = ? AND ts_risk_type = ? AND date(ts_start_date) = date(?) AND ts_facility_name = ?",
                                {code, risk, start, facility});
        eng::Recordset rs = gdbApplication.openRecordset(sql, eng::dbOpenForwardOnly);
        // Adds up however many rows come back; with no row the count stays 0, which is then stored
        // like any other number.
        for (; !rs.eof(); rs.moveNext())
            count += rs.value(0).toInt();
    } catch (const eng::RaisedError& e) {
        // Told once, not for every course row; the screen then closes (the close guard still
        // keeps a pending roster row), and the next save tries the counts again.
        if (!mbCountsFailed) {
            // Set before the message opens: the list can repaint behind the box and ask for counts
            // again, and those calls must not open a second box.
            mbCountsFailed = true;
            ui::msgBox(e.description(), ui::OKOnly, QStringLiteral("Zefra - GetNumStudents"));
            // The close is put off until control is back in the event loop, because this method
            // runs while the grid is still fetching a cell and the window must not go away under
            // it.
            QTimer::singleShot(0, this, [this] { unloadWindow(); });
        }
        // Nothing is stored for a failed count, so the next request for this course goes to the
        // database again.
        return 0;
    }
    mbCountsFailed = false;
    mNumStudents->insert(key, count);
    return count;
}

// ---- selecting a student ----

void frmTraining_StudentSelections::mToggleStudent()
{
    // A read-only user changes nothing, not even a pending cell.
    if (mbAGO_ReadOnly() || !grdtPersons_training->isEnabled())
        return;
    const auto course = mCurrentCourse();
    // Without a course there is no date or place to write, and a person ID that mLookup turns down
    // leaves the row as it is.
    if (!course || !mLookup(col("ptra_person_id")->value().toString()))
        return;
    ui::Hourglass busy;
    // On the add row the current course's code and risk type are passed instead of the row's
    // carried ones, so that planned date and location are left to decide. A stored row is judged
    // by its own values.
    const bool selected =
        gbRoster_IsSelected(col("ptra_planned_date")->value(), col("ptra_course_location")->value(),
                            grdtPersons_training->onAddNewRow() ? course->code : col("ptra_course_code")->value().toString(),
                            grdtPersons_training->onAddNewRow() ? course->riskType : col("ptra_course_risk_type")->value().toString(),
                            *course);
    ui::RowEdit* edit = datPersons_training->rowEdit();
    // Selecting writes the course's start and facility into the row. Unselecting empties only the
    // location: the row stays, with its planned date.
    if (!selected) {
        edit->setCell(col("ptra_planned_date")->index(), course->start);
        edit->setCell(col("ptra_course_location")->index(), course->facility);
    } else {
        edit->setCell(col("ptra_course_location")->index(), QVariant());
    }
    // Calls the base class's save directly, past the roster check in this class's mTB_Update. The
    // row is then fetched again so that cells without a field, such as Selected, are worked out
    // from the saved values.
    RecordScreen::mTB_Update();
    grdtPersons_training->refetchRow(grdtPersons_training->row());
}

// ---- the record verbs ----

void frmTraining_StudentSelections::mTB_Add()
{
    if (!mbRosterOpen())
        return;
    RecordScreen::mTB_Add();
    const auto course = mCurrentCourse();
    ui::RowEdit* edit = datPersons_training->rowEdit();
    // The base class may not have reached the add row, and a row with pending input must keep what
    // was typed; in both cases no defaults are set.
    if (!course || !grdtPersons_training->onAddNewRow() || edit->holdsPending())
        return;
    // The course's date and place are the program's, no change of the user's: the untouched row
    // shows no edit mark, holds no close, is not written when the grid is left and is deleted
    // without a word.
    edit->setDefault(col("ptra_planned_date")->index(), course->start);
    edit->setDefault(col("ptra_course_location")->index(), course->facility);
    // Date and place are already there, so entry starts at the person ID.
    grdtPersons_training->setCol(col("ptra_person_id")->index());
}

// Like Duplicate and Undo below, this ends after mbRosterOpen's message when no roster is open, so
// the base class does not work on an empty record source.
void frmTraining_StudentSelections::mTB_Update()
{
    if (mbRosterOpen())
        RecordScreen::mTB_Update();
}

void frmTraining_StudentSelections::mTB_Duplicate()
{
    if (mbRosterOpen())
        RecordScreen::mTB_Duplicate();
}

void frmTraining_StudentSelections::mTB_Undo()
{
    if (mbRosterOpen())
        RecordScreen::mTB_Undo();
}

// Delete, from the toolbar and the menu alike, first needs a roster to act on.
bool frmTraining_StudentSelections::mbBeforeVerb(Verb verb)
{
    // The verbs overridden above ask mbRosterOpen themselves; asking for them here as well would
    // show its message twice. Delete has no override in this class, so it is checked here and in
    // mbBeforeMenuVerb.
    return verb != Verb::Delete || mbRosterOpen();
}

bool frmTraining_StudentSelections::mbBeforeMenuVerb(Verb verb)
{
    return verb != Verb::Delete || mbRosterOpen();
}

// ---- the candidates whose target position requires the course ----

void frmTraining_StudentSelections::mCandidates_Lock(bool locked)
{
    // Unlocking enables the roster without asking whether it was enabled before. That holds
    // because cmdAddPersons, which starts the lock, is enabled only after mObtain_Persons_training
    // has enabled the roster. A path that locks and does not leave the frame showing must unlock
    // again, or the screen stays dead.
    grdtPersons_training->setEnabled(!locked);
    toolbar()->setEnabled(!locked);
    menus.mnuTB->menu->menuAction()->setEnabled(!locked);
    menus.mnuReports->setEnabled(!locked);
    menus.mnu_refdata->setEnabled(!locked);
}

void frmTraining_StudentSelections::cmdAddPersons_Click()
{
    const auto course = mCurrentCourse();
    if (!course || mbAGO_ReadOnly())
        return;
    // Locked before the read and not after it, since the window keeps handling events while the
    // candidates load.
    mCandidates_Lock(true);
    try {
        // The window answers and shows the candidates read so far along its bottom edge; no click
        // starts anything meanwhile.
        const auto line = std::make_unique<ui::ProgressLine>(QStringLiteral("candidates"), this);
        line->setGeometry(0, height() - line->sizeHint().height(), width(), line->sizeHint().height());
        ui::LongJob job(line->shower());
        job.step(0, -1);
        // The order of these three locals counts: the job uses the line and this callback uses the
        // job. C++ destroys them in reverse, so the callback is gone before the job it refers to.
        const eng::StatementTurns turns(gdbApplication, [&job](qint64) { job.turn(); });
        mCandidates.load(gdbApplication, gsRoster_CandidatesSql(*course, mUnit, mDataFilterClause()),
                         [&job](qint64 rows) { job.step(rows, -1); });
    } catch (const eng::RaisedError& e) {
        // The list is not shown; the screen is usable again.
        gError_Handler(e, kCaption + QStringLiteral(".cmdAddPersons_Click_Error"));
        mCandidates_Lock(false);
        return;
    }
    if (mCandidates.isEmpty()) {
        ui::msgBox(QStringLiteral("No candidates require this class."), ui::OKOnly, QStringLiteral("Zefra"));
        mCandidates_Lock(false);
        return;
    }
    const int n = static_cast<int>(mCandidates.rows().size());
    // The bounds are inclusive: 12 candidates give rows 0 to 11 and columns 0 to 6. The empty list
    // has returned above, so the upper bound is not -1.
    mxaCandidates.redim(0, n - 1, 0, 6);
    for (int r = 0; r < n; ++r) {
        const Candidate& c = mCandidates.rows().at(r);
        // The first cell is the tick: 0 here for unticked, and -1 once grdReqCourse_DblClick marks
        // the person. The other cells follow the column order set in the constructor.
        const QVariant cells[] = {0, c.name, c.personId, c.riskType, c.target, c.priority, c.type};
        for (int k = 0; k < 7; ++k)
            mxaCandidates.setValue(r, k, cells[k]);
    }
    // The grid gets the address of the member, so the array has to outlive this call; later ticks
    // are written into the same array and shown by refreshRow.
    grdReqCourse->setArray(&mxaCandidates);
    grdReqCourse->setHeadLines(2);
    grdReqCourse->setColumnCaption(6, QStringLiteral("Suggested\rRequired"));
    grdReqCourse->setCol(0);
    fraReqClass->setVisible(true);
    fraReqClass->raise();
    // Taken once when the frame opens. The totals then follow the ticks by adding to this number,
    // without a query per click.
    miCourseSelected = miCourseCount(grdtScheduled_training->bookmark());
    mCandidates_ShowCounts();
}

void frmTraining_StudentSelections::mCandidates_ShowCounts()
{
    // With 12 students already selected for the course and 3 persons ticked, the labels read 3 and
    // 15.
    const int ticked = mCandidates.tickedPersons();
    lblNumSel->setText(QString::number(ticked));
    lblTotSel->setText(QString::number(miCourseSelected + ticked));
}

void frmTraining_StudentSelections::grdReqCourse_DblClick()
{
    const int row = grdReqCourse->row();
    if (!mCandidates.toggle(row))
        return;
    // Every row of the person shows the tick.
    for (int r = 0; r < mCandidates.rows().size(); ++r) {
        const QVariant tick = mCandidates.rows().at(r).ticked ? -1 : 0;
        // Comparing first limits the redraw to rows that changed: a person on rows 2 and 5 of a
        // long list costs two refreshes.
        if (mxaCandidates.value(r, 0) != tick) {
            mxaCandidates.setValue(r, 0, tick);
            grdReqCourse->refreshRow(r);
        }
    }
    mCandidates_ShowCounts();
}

void frmTraining_StudentSelections::cmdAddStudents_Click()
{
    const QStringList ids = mCandidates.tickedPersonIds();
    // The frame stays open and the screen locked, so the user can tick someone or cancel.
    if (ids.isEmpty()) {
        ui::msgBox(QStringLiteral("There were no records selected to add to the training table."), ui::OKOnly,
                   QStringLiteral("Zefra"));
        return;
    }
    const auto course = mCurrentCourse();
    if (!course || mbAGO_ReadOnly())
        return;
    AddResult result;
    try {
        ui::Hourglass busy;
        result = gRoster_AddStudents(gdbApplication, *course, ids, gsUser_Id, rt::Clock::now());
    } catch (const eng::RaisedError& e) {
        // Nothing was added; the list stays for another try or Cancel.
        ui::msgBox(e.description(), ui::OKOnly);
        return;
    }
    fraReqClass->setVisible(false);
    mCandidates_Lock(false);
    // The counts are dropped before the course list is fetched, or it would show the numbers from
    // before the insert. The message about persons left out comes last, when the lists behind it
    // already show the result.
    mCounts_Discard();
    mRoster_Refresh();
    grdtScheduled_training->refetch();
    if (!result.skipped.isEmpty())
        ui::msgBox(QStringLiteral("These persons meanwhile have a row for the course and were left out: ") +
                       result.skipped.join(QStringLiteral(", ")),
                   ui::OKOnly | ui::Information, QStringLiteral("Zefra"));
}

void frmTraining_StudentSelections::cmdCancelStudents_Click()
{
    // Only ticks in memory are given up: nothing is written before cmdAddStudents_Click, and the
    // next cmdAddPersons_Click loads the candidates again.
    fraReqClass->setVisible(false);
    mCandidates_Lock(false);
}

// ---- reference data ----

void frmTraining_StudentSelections::mnu_refdata_Click()
{
    // Org Levels typed but not in their lists are named first (and nothing else happens).
    bool levelTyped = false;
    for (ui::DataCombo* level : panel.cbosOrg_Level)
        levelTyped = levelTyped || !level->text().isEmpty();
    // With no text in any level, both the list check and the carry-down are skipped. Otherwise the
    // first level that fails isItemInList gets the beep, the message with its label and the focus,
    // and the return keeps the save and the popup from running.
    if (levelTyped) {
        for (int n = 0; n < 4; ++n) {
            ui::DataCombo* level = panel.cbosOrg_Level[static_cast<size_t>(n)];
            if (level->isItemInList())
                continue;
            gSound_Beep(1);
            ui::msgBox(gsMsg_MustSelectExisting(panel.lblOrg_Level[static_cast<size_t>(n)]->text()),
                       ui::OKOnly | ui::Exclamation);
            level->setFocus();
            return;
        }
        mPanel->lists().miCarryDown();
    }
    // A pending roster row is settled before the popup opens. Both validity checks must pass, and
    // the row is looked at again after the save, because a save that did not go through leaves it
    // pending; the popup then stays closed.
    if (mbPairPending(roster())) {
        if (!mbPersons_training_IsValid(1) || !mbPersons_training_IsValid(2))
            return;
        RecordScreen::mTB_Update();
        if (mbPairPending(roster()))
            return;
    }
    gRefDataMenu_Popup(this, QPoint(2000, 50));
    // The panel's lists are read again once the popup call returns, as the reference data may have
    // changed, and before mRefData_Returned does the rest.
    mPanel->mRefreshLists();
    mRefData_Returned();
}

} // namespace zefra
