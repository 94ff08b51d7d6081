/*
 * Shows the students of the current scheduled course with their results and lets one completed
 * date be given to several of them at once. The constructor builds the controls, then has the base
 * screen set up its pairs and menus; the load fills the person list before the first roster. The
 * roster is read from a statement made of the current course and the data filter clause. A right
 * click notes its row in miPropagateSource, which the menu's handler reads later. The propagation
 * and the reference data menu both save a pending roster row first and stop if it stays pending.
 */
#include "rosters/frmTraining_PostCourseResults.h"

#include "foundation/DateValidation.h"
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
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

namespace {

// Also the prefix of the procedure names handed to the error handler.
const QString kCaption = QStringLiteral("Zefra     Training - Post Course Results");

using forms::control;
using R = RosterScreen;

// Describes the controls for forms::build, each tied to a member of the base class. Grids,
// drop-down and search combo find their data control by its name string, so a renamed control must
// be renamed in each .data too.
QList<forms::Control> controls()
{
    const QString date = QStringLiteral("mm/dd/yyyy");
    const QString mask = QStringLiteral("##/##/####");
    // Student and State Org Levels name no field, so they are not bound to a column of the
    // roster's data; the person id is what a row stores of its student.
    QList<forms::Column> roster = {
        {.caption = "*Student", .width = 2400, .dropDown = "ddtPersonLookUp", .autoDropDown = true},
        {.caption = "*Person ID", .field = "ptra_person_id", .width = 1100},
        {.caption = "State Org Levels", .width = 2200, .locked = true, .growsToData = true},
        {.caption = "*Planned Date", .field = "ptra_planned_date", .width = 1100, .mask = mask, .format = date, .copy = true},
        {.caption = "Completed Date", .field = "ptra_completed_date", .width = 1100, .mask = mask, .format = date, .copy = true},
        {.caption = "Score", .field = "ptra_score", .width = 800, .copy = true},
        {.caption = "Comments", .field = "ptra_comments", .width = 2400, .button = true, .copy = true},
    };
    // The course values and audit stamps ride along as columns captioned with their own field
    // names. The constructor hides them, but the propagation reads the course code and risk type
    // of a row through them, so they cannot be dropped from the list.
    for (const char* field : {"ptra_course_code", "ptra_course_risk_type", "ptra_course_location", "ptra_instructor",
                              "ptra_host_agency", "ptra_hours", "ptra_created_date", "ptra_created_by", "ptra_modified_date",
                              "ptra_modified_by"})
        roster.append({.caption = field, .field = field, .width = 2400});
    // The persons' source is held to no rows by its 0 = 1 condition, which still gives the look-up
    // its columns until the load asks for the real list. The roster's control has no source here
    // at all: mObtain_Persons_training sets it for each course.
    return {
        control(&R::datScheduled_training,
                {.name = "datScheduled_training", .table = "tbl_zefra_training_scheduled",
                 .source = gsRoster_CoursesSql(true)}),
        control(&R::grdtScheduled_training,
                {.name = "grdtScheduled_training", .at = {10, 330, 11040, 2505}, .caption = "Scheduled Courses",
                 .data = "datScheduled_training",
                 .columns = {{.caption = "Course\rCode", .field = "ts_course_code", .width = 1000},
                             {.caption = "Risk\rType", .field = "ts_risk_type", .width = 600},
                             {.caption = "Start Date", .field = "ts_start_date", .width = 1100, .format = date},
                             {.caption = "End Date", .field = "ts_end_date", .width = 1100, .format = date},
                             {.caption = "Instructor", .field = "ts_instructor", .width = 2100},
                             {.caption = "Location", .field = "ts_facility_name", .width = 3100},
                             {.caption = "Hours", .field = "ts_hours", .width = 700},
                             {.caption = "Host Agency", .field = "ts_sponsor_agency", .width = 2100}}}),
        control(&R::datPersons, {.name = "datPersons", .table = "tbl_zefra_persons",
                                 .source = eng::SqlFragment(" SELECT p_person_id, p_name_last_first_mi AS xName_LFM, '' AS "
                                                            "xStateOrgLevels FROM tbl_zefra_persons WHERE 0 = 1")}),
        control(&R::ddtPersons, {.name = "ddtPersonLookUp", .data = "datPersons",
                                 .columns = {{.caption = "Student", .field = "xName_LFM", .width = 2400},
                                             {.caption = "Person ID", .field = "p_person_id", .width = 1100, .format = "000-00-0000"}},
                                 .listField = "xName_LFM"}),
        control(&R::datPersons_training, {.name = "datPersons_training", .table = "tbl_zefra_persons_training"}),
        control(&R::grdtPersons_training, {.name = "grdtPersons_training", .at = {10, 2970, 11040, 3915},
                                           .caption = "Persons Course Results", .data = "datPersons_training",
                                           .columns = roster}),
        control(&R::txtSearch, {.name = "txtSearch_Persons", .at = {0, 0, 600, 300}}),
        control(&R::cbosSearch, {.name = "cbosSearch_Scheduled_Training", .at = {0, 0, 2355, 315}, .data = "datScheduled_training",
                                 .columns = {{.caption = "Course", .field = "ts_course_code", .width = 1000},
                                             {.caption = "Risk", .field = "ts_risk_type", .width = 600},
                                             {.caption = "Start Date", .field = "ts_start_date", .width = 1100, .format = date},
                                             {.caption = "Facility Name", .field = "ts_facility_name", .width = 2000}},
                                 .listField = "ts_course_code"}),
    };
}

} // namespace

// The guard object carries the screen's name, the same name the load uses to ask for its data
// filter.
frmTraining_PostCourseResults::frmTraining_PostCourseResults(QWidget* parent)
    : RosterScreen(ScreenGuard::object(QStringLiteral("frmTraining_PostCourseResults")), Kind::Results, kCaption, parent)
{
    setObjectName(QStringLiteral("frmTraining_PostCourseResults"));
    // Must come before mInit, which works on the controls built here; until then the control
    // members are null.
    forms::build(this, controls());
    // The courses start right under the menu bar; the toolbar ends the window.
    resize(platform::twipsToPixels(11085), platform::twipsToPixels(7590));
    // The roster grid ends at 2970 + 3915 = 6885, so a toolbar top of 6960 leaves 75 twips between
    // them, and 630 down to the window's height of 7590. The call also has to precede roster(),
    // which dereferences a pointer that is null at first.
    mInit(11085, 6960);
    // Several students are selected at once for the propagation.
    mKeepsSeveralSelected(roster());
    // Hidden, not removed: col() must still find them, and a field missing from the roster's
    // column list would break this loop.
    for (const char* hidden : {"ptra_course_location", "ptra_instructor", "ptra_host_agency", "ptra_hours", "ptra_created_date",
                               "ptra_created_by", "ptra_modified_date", "ptra_modified_by", "ptra_course_code",
                               "ptra_course_risk_type"})
        col(hidden)->setVisible(false);
    // Cancel gets no handler in this class; choosing it just closes the menu.
    mnuPropagate = gMenu_Make(this, "mnuPropagate", QStringLiteral("Propagate Change"));
    mnuPropagate->addAction(gAction_Make(this, "mnuPropagateCancel", QStringLiteral("&Cancel")));
    mnuPropagate->addSeparator();
    mnuPropagateCompDate = gAction_Make(this, "mnuPropagateCompDate", QStringLiteral("&Propagate Completed Date"));
    mnuPropagate->addAction(mnuPropagateCompDate);
    // Comes last because it connects mnuPropagateCompDate, which is null until the lines above
    // have made it.
    connectEvents();
}

void frmTraining_PostCourseResults::mLoad()
{
    gCenterForm(this);
    // The students and the persons that can be entered are those the data filter allows.
    mObtain_Persons(gsAGO_ObtainDataFilter(QStringLiteral("frmTraining_PostCourseResults")));
    // Set before the call below, since repositions load the roster from this point on and the
    // course already current needs its first one.
    mbReady = true;
    mCourseChanged();
}

void frmTraining_PostCourseResults::connectEvents()
{
    // A double-click on any cell arrives here; the toggle itself checks that the current column is
    // the completed date.
    connect(grdtPersons_training, &ui::RecordGrid::dblClick, this, [this] { mCompletedDate_Toggle(); });
    connect(mnuPropagateCompDate, &QAction::triggered, this, [this] { mnuPropagateCompDate_Click(); });
    connect(grdtPersons_training, &ui::RecordGrid::mouseDown, this, [this](int button, int, int x, int y) {
        grdtPersons_training->setFocus();
        // The propagate menu needs the right button, a screen that can be written, at least one
        // selected row and no pending roster row. When one of these fails, the click goes on to
        // the common roster handler below.
        if (button == 2 && !mbAGO_ReadOnly() && !grdtPersons_training->selection().bookmarks().isEmpty() && !mbPairPending(roster())) {
            const QModelIndex at =
                grdtPersons_training->indexAt(QPoint(platform::twipsToPixels(x), platform::twipsToPixels(y)));
            // A click beneath the data rows, the add-new row included, ends here: it opens neither
            // this menu nor the common one.
            if (!at.isValid() || at.row() >= grdtPersons_training->dataRowCount())
                return;
            // Stored before the popup, as the menu's action reads it. The row clicked is the
            // source of the date and need not be among the selected ones.
            miPropagateSource = at.row();
            gGrid_PopupMenu(this, grdtPersons_training, mnuPropagate);
            return;
        }
        mRoster_MouseDown(button, x, y, {"ptra_planned_date", "ptra_completed_date"});
    });
    // Drops whatever connections this action already has to the screen, so that one click does not
    // run a second handler beside the one connected next.
    menus.mnu_refdata->disconnect(this);
    connect(menus.mnu_refdata, &QAction::triggered, this, [this] {
        // Remembered before the save, because afterwards the row is no longer pending and the
        // menu's position still depends on it.
        const bool pendingBefore = mbPairPending(roster());
        if (pendingBefore) {
            // Person id, planned date and completed date are checked in that order; the first one
            // refused ends the click with the row still pending.
            if (!mbPersons_training_IsValid(1) || !mbPersons_training_IsValid(2) || !mbPersons_training_IsValid(3))
                return;
            RecordScreen::mTB_Update();
            // Still pending after the update means the row was not saved, so the menu is not
            // opened over it.
            if (mbPairPending(roster()))
                return;
        }
        // Without a row to write first the menu stands at the top of the window.
        gRefDataMenu_Popup(this, QPoint(2000, pendingBefore ? 50 : 0));
        mRefData_Returned();
    });
}

// No current course counts as success with an emptied roster; false is returned when the engine
// raises an error, which is reported here.
bool frmTraining_PostCourseResults::mObtain_Persons_training()
{
    const auto course = mCurrentCourse();
    if (!course) {
        mObtain_Persons_training_Clear();
        return true;
    }
    try {
        // Lives inside the try block, so it is destroyed before the catch runs and the error is
        // not reported under a busy pointer.
        ui::Hourglass busy;
        datPersons_training->setRecordSource(mRosterSql(*course));
        datPersons_training->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".mObtain_Persons_training_Error"));
        return false;
    }
    return true;
}

eng::SqlFragment frmTraining_PostCourseResults::mRosterSql(const ScheduledCourse& course) const
{
    // The filter clause keeps the roster to the persons the data filter allows, as the look-up
    // list is.
    return gsRoster_ResultsSql(course, mDataFilterClause());
}

// A row not yet completed takes the course's place, instructor, host agency and hours.
void frmTraining_PostCourseResults::mCopyFromCourse()
{
    // Stays null for a row being added, which therefore takes the course's values like an existing
    // row with no completed date.
    QVariant stored;
    if (!gbRecord_IsAdding(datPersons_training, grdtPersons_training)) {
        // Reads through a clone set to the grid's bookmark, so the data control itself is not
        // repositioned while its row is being handled.
        eng::ReadRecordset rs = datPersons_training->cloneRecordset();
        rs.setBookmark(grdtPersons_training->bookmark());
        stored = rs.value(QStringLiteral("ptra_completed_date"));
    }
    // A row that already has a completed date keeps the place, instructor, agency and hours it was
    // completed with, even if the course has changed since.
    const auto course = mCurrentCourse();
    if (!stored.isNull() || !course)
        return;
    // An empty instructor or agency is written as null rather than as an empty string; place and
    // hours are passed on as they are.
    auto orNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    gRecord_SetField(datPersons_training, grdtPersons_training, QStringLiteral("ptra_course_location"), course->facility);
    gRecord_SetField(datPersons_training, grdtPersons_training, QStringLiteral("ptra_instructor"), orNull(course->instructor));
    gRecord_SetField(datPersons_training, grdtPersons_training, QStringLiteral("ptra_host_agency"), orNull(course->sponsor));
    gRecord_SetField(datPersons_training, grdtPersons_training, QStringLiteral("ptra_hours"), course->hours);
}

void frmTraining_PostCourseResults::mCompletedDate_Toggle()
{
    ui::GridColumn* completed = col("ptra_completed_date");
    // The add-new row is left out, as are other columns and a read-only screen.
    if (mbAGO_ReadOnly() || grdtPersons_training->col() != completed->index() || grdtPersons_training->onAddNewRow())
        return;
    const auto course = mCurrentCourse();
    if (!course)
        return;
    const QString text = completed->text();
    ui::RowEdit* edit = datPersons_training->rowEdit();
    // An empty masked cell reads as blanks around two slashes, which trimming does not reduce to
    // nothing, hence the second test. Such a cell takes the course's end date; one holding a date
    // is emptied.
    if (text.trimmed().isEmpty() || text == u"  /  /    ")
        edit->setCell(completed->index(), course->end);
    else
        edit->setCell(completed->index(), QString());
}

void frmTraining_PostCourseResults::mnuPropagateCompDate_Click()
{
    // The menu text without its ampersand, "Propagate Completed Date", serves as the title and
    // wording of the messages below.
    const QString n = gsStr_RemoveEach(mnuPropagateCompDate->text(), {QStringLiteral("&")});
    if (mbAGO_ReadOnly())
        return;
    // A pending row is saved first, so the date and the keys read below are not those of a
    // half-edited row; if it stays pending, nothing is propagated.
    if (mbPairPending(roster())) {
        RecordScreen::mTB_Update();
        if (mbPairPending(roster()))
            return;
    }
    ui::GridColumn* completed = col("ptra_completed_date");
    // The index is -1 until a source is set, and it may be past the end if the roster has been
    // reloaded with fewer rows since.
    if (miPropagateSource < 0 || miPropagateSource >= grdtPersons_training->dataRowCount())
        return;
    const QString v = grdtPersons_training->cellText(miPropagateSource, completed->caption()).trimmed();
    // Trimming the blank mask leaves a slash, two spaces and a slash, so both forms of empty are
    // caught before the date check.
    if (v.isEmpty() || v == u"/  /") {
        ui::msgBox(QStringLiteral("You cannot propagate an empty date field."), ui::OKOnly | ui::Information, QStringLiteral("Zefra"));
        return;
    }
    // The value goes through the row check of a completed date before anything is asked or written.
    const QString refusal = gsDate_Validate(v, false);
    // The text returned is the reason for refusal; empty means the date passed.
    if (!refusal.isEmpty()) {
        gSound_Beep(1);
        ui::msgBox(refusal, ui::OKOnly | ui::Exclamation, QStringLiteral("Completed Date -- Edit Warning"));
        return;
    }
    // A roster row is identified by person, course code, risk type and planned date, so the same
    // person planned on two dates gives two different keys.
    auto keyOf = [this](const eng::Bookmark& bm) {
        return RosterKey{col("ptra_person_id")->cellValue(bm).toString(), col("ptra_course_code")->cellValue(bm).toString(),
                         col("ptra_course_risk_type")->cellValue(bm).toString(), col("ptra_planned_date")->cellValue(bm).toDate()};
    };
    const QList<eng::Bookmark> selected = grdtPersons_training->selection().bookmarks();
    QList<RosterKey> rows;
    for (const eng::Bookmark& bm : selected)
        rows << keyOf(bm);
    // Turns the source's grid row into a bookmark by stepping a clone from the first record: row 2
    // takes two moves. This relies on the grid showing its records in the recordset's order.
    eng::ReadRecordset rs = datPersons_training->cloneRecordset();
    rs.moveFirst();
    for (int i = 0; i < miPropagateSource && !rs.eof(); ++i)
        rs.moveNext();
    const RosterKey source = keyOf(rs.bookmark());
    gSound_Beep(1);
    // The number shown is that of the selected rows, counting the source too when it is selected.
    const QString question = QStringLiteral("Are you sure you want to Propagate: ") + gsCrLf(2) + QStringLiteral("\t") +
                             QString(completed->caption()).replace(u'\r', u' ') +
                             QStringLiteral(": ") + v + gsCrLf(2) + QStringLiteral("To all (") + QString::number(selected.size()) +
                             QStringLiteral(") of the selected Persons?") + gsCrLf(2) +
                             QStringLiteral("Beware that this action cannot be 'Undone'.");
    if (ui::msgBox(question, ui::YesNo | ui::Question, n + QStringLiteral(" -- Confirmation")) != ui::Yes)
        return;
    // Every row it writes (the source row is not) still as shown, in sight or not, or none is written.
    QList<eng::Bookmark> written;
    // A row differing from the source in person, planned date or course code is kept, letter case
    // ignored. With five rows selected and the source among them, four remain to be checked.
    for (const eng::Bookmark& bm : selected) {
        const RosterKey row = keyOf(bm);
        if (row.personId.compare(source.personId, Qt::CaseInsensitive) != 0 || row.planned != source.planned
            || row.code.compare(source.code, Qt::CaseInsensitive) != 0)
            written << bm;
    }
    QString m;
    try {
        // The rows are checked before the write and step is handed through to the propagation. A
        // false return ends the method without a further message here.
        if (!mbSelectedRows_Write(roster(), written, QStringLiteral("students"), [&](const auto& step) {
                m = gsRoster_PropagateCompleted(gdbApplication, rt::parseDate(v).value_or(QDate()), source, rows, gsUser_Id,
                                                rt::Clock::now(), nullptr, step);
            }))
            return;
    } catch (const eng::RaisedError& e) {
        // The error is reported first; the second message then warns that some of the rows may
        // have been left without the date.
        gError_Handler(e, kCaption + QStringLiteral(".mnuPropagateCompDate_Click_Error"));
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("The '") + n + QStringLiteral("' process was interrupted by an Error and the '") +
                       QStringLiteral("Completed Date' value may not have been Propagated to all the Selected Persons.") +
                       gsCrLf(2) + QStringLiteral("To be sure, visually check the corresponding values and repeat the process if necessary.") +
                       gsCrLf(2) + QStringLiteral("If this problem persists, contact the Zefra Technical Support Staff."),
                   ui::OKOnly | ui::Exclamation, n + QStringLiteral(" -- Error"));
        return;
    }
    // The propagation's own result text, shown when it has something to say.
    if (!m.isEmpty())
        ui::msgBox(m, ui::OKOnly | ui::Information, QStringLiteral("Zefra"));
}

} // namespace zefra
