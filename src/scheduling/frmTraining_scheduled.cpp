/*
 * Keeps the training schedule: a grid of scheduled courses, boxes under it that edit the same row,
 * and two frames that pick an instructor and a coordinator from the roster. The constructor builds
 * the controls from declared lists, sets the delete rules and then wires the events; moving to
 * another course refills both person frames. Grid cells, bound boxes and person combos share one
 * pending row edit, so a save checks and writes them together. When a stored course gets a new
 * start date or facility, the user is asked about its planned trainees, and their move runs inside
 * the course's own write. Toolbar verbs pass through mbBeforeVerb and mAfterVerb, which save, drop
 * or reread the row around them.
 */
#include "scheduling/frmTraining_scheduled.h"

#include "foundation/AppDatabase.h"
#include "foundation/DateValidation.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordValidation.h"
#include "foundation/SearchCombo.h"
#include "foundation/ScreenFactories.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"
#include "platform/ui/RowEdit.h"
#include "platform/ui/Timer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include <tuple>
#include <utility>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

namespace {

const QString kCaption = QStringLiteral("Zefra     Training - Schedule Training");
const QString kEditTitle = QStringLiteral("Training Scheduled Edit");
// The text an untouched date cell shows. isBlankDate compares with it, since a masked date cell
// can be blank to the user without being an empty string.
const QString kEmptyDate = QString::fromLatin1(kGrid_EmptyDate);
const QString kPhoneMask = QStringLiteral("###-###-#### ############");
const QString kAllTip = QStringLiteral("When checked everybody entered in Instructor/Coordinator Table for Course and Risk Type will be "
                                       "displayed otherwise only certified will display.");

using forms::Column;
using forms::control;
using forms::item;
using S = frmTraining_scheduled;

// Declares the grid's columns in the order that the column constants (kCourse, kRisk and so on)
// index them, so a column added or moved here must be matched there. Description and Address have
// no field: a pick or the unbound fetch in connectEvents fills them. The widths through
// "*Facility" add up to 900 + 600 + 3850 + 1100 + 1100 + 2700 = 10250 of the grid's 10965, which
// leaves 715 for the scroll bar and the grid's own edge.
QList<Column> scheduleColumns()
{
    const QString date = QStringLiteral("##/##/####");
    const QString dateFormat = QStringLiteral("mm/dd/yyyy");
    // Duplicate copies all but the dates and the comment (the descriptions follow the codes).
    QList<Column> columns = {
        {.caption = "*Course", .field = "ts_course_code", .width = 900, .dropDown = "ddtCourses", .autoDropDown = true, .copy = true},
        {.caption = "*Risk", .field = "ts_risk_type", .width = 600, .copy = true},
        {.caption = "Description", .width = 3850, .locked = true, .copy = true, .filledByPick = {"ddtCourses", "course_title"}},
        {.caption = "*Start Date", .field = "ts_start_date", .width = 1100, .mask = date, .format = dateFormat},
        {.caption = "*End Date", .field = "ts_end_date", .width = 1100, .mask = date, .format = dateFormat},
        // Through "*Facility" the columns fit beside the vertical scroll bar of a long schedule: a
        // save makes the facility current, and must scroll the grid nowhere.
        {.caption = "*Facility", .field = "ts_facility_name", .width = 2700, .dropDown = "ddtFacility", .autoDropDown = true, .copy = true},
        {.caption = "Address", .width = 3555, .locked = true, .copy = true, .filledByPick = {"ddtFacility", "tl_facility_address"}},
        {.caption = "Sponsor", .field = "ts_sponsor_agency", .width = 2150, .format = "General Number", .copy = true},
        {.caption = "Size", .field = "ts_size", .width = 600, .format = "General Number", .copy = true},
        {.caption = "Hours", .field = "ts_hours", .width = 700, .format = "General Number", .copy = true},
        {.caption = "Tuition", .field = "ts_tuition", .width = 1000, .format = "Currency", .copy = true},
        {.caption = "Priority", .field = "ts_priority", .width = 800, .format = "General Number", .copy = true},
        {.caption = "Comment", .field = "ts_comment", .width = 2500, .button = true},
    };
    // These four fields have columns although the constructor hides them. The person frames read
    // and write the ids through the row's cells, and Duplicate copies ids and class times as it
    // copies visible cells.
    for (const char* field : {"ts_instructor_id", "ts_coordinator_id", "ts_start_time", "ts_end_time"})
        columns.append({.caption = field, .field = field, .width = 1800, .copy = true});
    return columns;
}

// Declares the data controls, the drop-down lists, the grid and the two person combos. There are
// two course sources on purpose: the unfiltered one finds the title of a stored row even when its
// course is no longer offered, while the filtered one feeds the pick list and the row checks.
QList<forms::Control> lists()
{
    const QList<Column> roster = {{.caption = "Name", .field = "Name", .width = 2400},
                                  {.caption = "ID", .field = "ID", .width = 1100},
                                  {.caption = "Agency", .field = "Agency", .width = 1500}};
    // The roster's Yes/No flags show as ticks.
    const Column instructorFlag{.caption = "Instructor", .field = "Instructor", .width = 1100, .checkBox = true};
    const Column coordinatorFlag{.caption = "Coordinator", .field = "Coordinator", .width = 1300, .checkBox = true};
    const QList<Column> instructorCols = roster + QList<Column>{instructorFlag, coordinatorFlag};
    // Both frames read the same roster fields; the coordinator's list just puts its own flag
    // before the instructor's.
    const QList<Column> coordinatorCols = roster + QList<Column>{coordinatorFlag, instructorFlag};
    // The opening roster sources use this day with no course or risk, so they start with the full
    // list. mObtain replaces those sources with the current row's course, risk and a freshly read
    // date.
    const QDate today = rt::Clock::today();
    return {
        control(&S::datTrainingScheduled,
                {.name = "datTrainingScheduled", .table = "tbl_zefra_training_scheduled",
                 .source = eng::SqlFragment(" SELECT *  FROM tbl_zefra_Training_Scheduled ")}),
        control(&S::datGridCourse, {.name = "datGridCourse", .table = "tbl_zefra_courses", .source = "tbl_zefra_courses"}),
        // The courses still offered on the day the screen opens.
        control(&S::datGridCourse_Filtered,
                {.name = "datGridCourse_Filtered", .table = "tbl_zefra_courses",
                 .source = eng::SqlFragment("Select * from tbl_zefra_courses where course_inactive_date is NULL or course_inactive_date >= ?"
                                            " ORDER BY course_code, risk_type",
                                            {today})}),
        control(&S::datTraining_Locations, {.name = "datTraining_Locations", .table = "tbl_zefra_training_locations",
                                            .source = "SELECT * FROM tbl_zefra_training_locations ORDER BY tl_facility_name"}),
        control(&S::datInstructor, {.name = "datInstructor", .table = "tbl_zefra_persons_instructors",
                                    .source = gsInstructors_ListSql(true, {}, {}, today)}),
        control(&S::datCoordinator, {.name = "datCoordinator", .table = "tbl_zefra_persons_instructors",
                                     .source = gsInstructors_ListSql(true, {}, {}, today)}),
        control(&S::ddtCourses, {.name = "ddtCourses", .data = "datGridCourse_Filtered",
                                 .columns = {{.caption = "Course", .field = "course_code", .width = 900},
                                             {.caption = "Risk", .field = "risk_type", .width = 600},
                                             {.caption = "Course Title", .field = "course_title", .width = 3000},
                                             {.caption = "Hours", .field = "course_hours", .width = 800}},
                                 .listField = "course_code"}),
        control(&S::ddtFacility, {.name = "ddtFacility", .data = "datTraining_Locations",
                                  .columns = {{.caption = "Facility", .field = "tl_facility_name", .width = 2200},
                                              {.caption = "Facility Address", .field = "tl_facility_address", .width = 2500},
                                              {.caption = "Sponsoring Agency", .field = "tl_sponsoring_agency", .width = 1600},
                                              {.caption = "Facility Info", .field = "tl_facility_information", .width = 2000}},
                                  .listField = "tl_facility_name"}),
        control(&S::grdtScheduledTraining, {.name = "grdtScheduledTraining", .at = {60, 360, 10965, 3000},
                                            .caption = "Scheduled Training", .data = "datTrainingScheduled", .columns = scheduleColumns()}),
        control(&S::cboInstructors, {.name = "cboInstructors", .at = {1260, 270, 2460, 315}, .parent = "fraInstructor",
                                     .data = "datInstructor", .columns = instructorCols, .listField = "Name"}),
        control(&S::cboCoord, {.name = "cboCoord", .at = {1260, 270, 2460, 315}, .parent = "fraCoordinator",
                               .data = "datCoordinator", .columns = coordinatorCols, .listField = "Name"}),
    };
}

// Declares the boxes under the grid. A control with a parent is placed relative to that frame, the
// others relative to the window. The two txtClassTimes items differ by index: 0 is the start and 1
// the end, which the field binding, the checks and Duplicate rely on.
QList<forms::Control> dataFrames()
{
    const QString data = QStringLiteral("fraScheduledData");
    const QString times = QStringLiteral("fraClassTimes");
    return {
        control(&S::fraScheduledData, {.name = data, .at = {60, 3420, 3300, 1680}, .caption = "Scheduled Training Data"}),
        control(&S::lblSponsor, {.name = "lblSponsor", .at = {120, 330, 840, 255}, .caption = "Sponsor:", .parent = data,
                                 .buddy = "txtSponsorAgency"}),
        control(&S::txtSponsorAgency, {.name = "txtSponsorAgency", .at = {990, 300, 2220, 285}, .parent = data}),
        control(&S::lblTuition, {.name = "lblTuition", .at = {120, 660, 840, 255}, .caption = "Tuition:", .parent = data,
                                 .buddy = "medTuition"}),
        control(&S::medTuition, {.name = "medTuition", .at = {990, 630, 2220, 285}, .parent = data}),
        control(&S::lblHours, {.name = "lblHours", .at = {120, 990, 840, 255}, .caption = "Hours:", .parent = data, .buddy = "medHours"}),
        control(&S::medHours, {.name = "medHours", .at = {990, 960, 2220, 285}, .parent = data}),
        control(&S::lblPriority, {.name = "lblPriority", .at = {120, 1320, 840, 255}, .caption = "Priority:", .parent = data,
                                  .buddy = "medPriority"}),
        control(&S::medPriority, {.name = "medPriority", .at = {990, 1290, 2220, 285}, .parent = data}),
        control(&S::fraClassTimes, {.name = times, .at = {60, 5160, 3300, 720}, .caption = "Class Times"}),
        control(&S::lblStart, {.name = "lblStart", .at = {120, 330, 600, 255}, .caption = "Start:", .parent = times}),
        item(&S::txtClassTimes, 0, 0, {.name = "txtClassTimes", .at = {720, 300, 700, 285}, .parent = times, .tip = "0000 - 2400"}),
        control(&S::lblEnd, {.name = "lblEnd", .at = {1560, 330, 600, 255}, .caption = "End:", .parent = times}),
        item(&S::txtClassTimes, 1, 0, {.name = "txtClassTimes", .at = {2160, 300, 700, 285}, .parent = times, .tip = "0000 - 2400"}),
        control(&S::lblComments, {.name = "lblComments", .at = {60, 6150, 1200, 255}, .caption = "Comments:", .buddy = "txtComments"}),
        control(&S::txtComments, {.name = "txtComments", .at = {60, 6390, 11025, 690}}),
    };
}

// One person frame: label, combo, "All", five contact boxes; the boxes' names end in the suffixes.
QList<forms::Control> personFrame(bool instructor)
{
    // The three name prefixes and the left edge are what tells the two frames apart. The
    // instructor frame runs from 3420 to 3420 + 3780 = 7200, and the coordinator frame starts 60
    // further right at 7260.
    const QString frame = instructor ? QStringLiteral("fraInstructor") : QStringLiteral("fraCoordinator");
    const QString box = instructor ? QStringLiteral("txtInstructors_") : QStringLiteral("txtCoordinators_");
    const QString lbl = instructor ? QStringLiteral("lblInstructors_") : QStringLiteral("lblCoordinators_");
    const int left = instructor ? 3420 : 7260;
    QList<forms::Control> out = {
        instructor ? control(&S::fraInstructor, {.name = frame, .at = {left, 3420, 3780, 2700}, .caption = "Instructor Data"})
                   : control(&S::fraCoordinator, {.name = frame, .at = {left, 3420, 3780, 2700}, .caption = "Coordinator Data"}),
        instructor ? control(&S::lblInstructor, {.name = "lblInstructor", .at = {90, 300, 1150, 255}, .caption = "Instructor:",
                                                 .parent = frame, .buddy = "cboInstructors"})
                   : control(&S::lblCoordinator, {.name = "lblCoordinator", .at = {60, 300, 1200, 255}, .caption = "Coordinator:",
                                                  .parent = frame, .buddy = "cboCoord"}),
        instructor ? control(&S::chkInstr, {.name = "chkInstr", .at = {3120, 750, 600, 255}, .caption = "All", .parent = frame, .tip = kAllTip})
                   : control(&S::chkCoord, {.name = "chkCoord", .at = {3120, 750, 600, 255}, .caption = "All", .parent = frame, .tip = kAllTip}),
    };
    // One contact row. Exactly one of text and masked is set: plain boxes for agency and e-mail,
    // masked boxes for the three numbers. The loop below tests text to decide which member gets
    // the control.
    struct Contact {
        const char* suffix;
        const char* caption;
        QLineEdit* S::*text;
        ui::MaskedEdit* S::*masked;
        QLabel* S::*label;
    };
    const QList<Contact> contacts = instructor
        ? QList<Contact>{{"agency", "Agency:", &S::txtInstructors_agency, nullptr, &S::lblInstructors_agency},
                         {"phone", "Phone:", nullptr, &S::txtInstructors_phone, &S::lblInstructors_phone},
                         {"fax", "Fax:", nullptr, &S::txtInstructors_fax, &S::lblInstructors_fax},
                         {"pager", "Pager:", nullptr, &S::txtInstructors_pager, &S::lblInstructors_pager},
                         {"email", "E-Mail:", &S::txtInstructors_email, nullptr, &S::lblInstructors_email}}
        : QList<Contact>{{"agency", "Agency:", &S::txtCoordinators_agency, nullptr, &S::lblCoordinators_agency},
                         {"phone", "Phone:", nullptr, &S::txtCoordinators_phone, &S::lblCoordinators_phone},
                         {"fax", "Fax:", nullptr, &S::txtCoordinators_fax, &S::lblCoordinators_fax},
                         {"pager", "Pager:", nullptr, &S::txtCoordinators_pager, &S::lblCoordinators_pager},
                         {"email", "E-Mail:", &S::txtCoordinators_email, nullptr, &S::lblCoordinators_email}};
    // The agency leaves room for "All" beside it; an address takes the frame's width under its label.
    int top = 720;
    for (const Contact& c : contacts) {
        const QString name = box + QLatin1String(c.suffix);
        const bool agency = c.text && QLatin1String(c.suffix) == QLatin1String("agency");
        const bool email = c.text && !agency;
        out << control(c.label, {.name = lbl + QLatin1String(c.suffix), .at = {90, top + 30, 780, 255}, .caption = c.caption,
                                 .parent = frame, .buddy = name});
        // The agency box ends at 900 + 2160 = 3060, just short of "All" at 3120. The number boxes
        // end at 900 + 2820 = 3720 inside the 3780 wide frame. The e-mail box starts at the left
        // edge, 270 lower than its row.
        const forms::Twips at = email ? forms::Twips{90, top + 270, 3600, 285} : forms::Twips{900, top, agency ? 2160 : 2820, 285};
        if (c.text)
            out << control(c.text, {.name = name, .at = at, .parent = frame});
        else
            out << control(c.masked, {.name = name, .at = at, .parent = frame});
        // Rows fall at 720, 1050, 1380, 1710 and 2040. The e-mail box, the last one, therefore
        // sits at 2040 + 270 = 2310 and ends at 2595, inside the frame's height of 2700.
        top += 330;
    }
    return out;
}

// Declares the toolbar's search. These controls get no position here because the constructor hands
// the label and the combo to the toolbar, which lays them out.
QList<forms::Control> searchControls()
{
    return {
        control(&S::lblSearch, {.name = "lblSearch", .caption = "Search:"}),
        // The search lists the courses from a recordset of its own: moving in its list must not move
        // (and so write) the schedule's current row.
        control(&S::datSearch_TrainingScheduled, {.name = "datSearch_TrainingScheduled", .table = "tbl_zefra_training_scheduled",
                                                  .source = eng::SqlFragment(" SELECT *  FROM tbl_zefra_Training_Scheduled ")}),
        control(&S::cbosSearch_TrainingScheduled,
                {.name = "cbosSearch_TrainingScheduled", .data = "datSearch_TrainingScheduled",
                 .columns = {{.caption = "Course", .field = "ts_course_code", .width = 900},
                             {.caption = "Risk", .field = "ts_risk_type", .width = 600},
                             {.caption = "Start Date", .field = "ts_start_date", .width = 1100, .format = "mm/dd/yyyy"},
                             {.caption = "Facility Name", .field = "ts_facility_name", .width = 2400}},
                 .listField = "ts_course_code"}),
    };
}

QAction* action(QObject* parent, const char* name, const QString& caption)
{
    auto* a = new QAction(caption, parent);
    a->setObjectName(QLatin1String(name));
    return a;
}

// Reads the cell of the current row as text. The row checks work on this text, so they see what
// the user has typed and not yet saved.
QString cellText(ui::RecordGrid* grid, int col) { return grid->column(col)->text(); }

// True for whitespace as well as for the grid's empty date text. Both must count as no date, or an
// untouched cell would go on to the date check and get the wrong message.
bool isBlankDate(const QString& text) { return text.trimmed().isEmpty() || text == kEmptyDate; }

} // namespace

// Builds the screen in an order the later steps depend on: the controls come first, then the
// menus, the toolbar and the grid pair, then the two person frames, and the event wiring last,
// since it uses all of these at once.
frmTraining_scheduled::frmTraining_scheduled(QWidget* parent) : RecordScreen(ScreenGuard::object(QStringLiteral("frmTraining_scheduled")), parent)
{
    setObjectName(QStringLiteral("frmTraining_scheduled"));
    setWindowTitle(kCaption);
    // From here on the control members hold real objects. The lines below use them without a null
    // check, so nothing that touches a control may move above this call.
    forms::build(this, dataFrames() + personFrame(true) + personFrame(false) + lists() + searchControls());
    resize(platform::twipsToPixels(11145), platform::twipsToPixels(8025));

    // Hides the id and time columns. The loop relies on kInstructorId to kEndTime being
    // consecutive and matching the four columns that scheduleColumns appends.
    for (int col = kInstructorId; col <= kEndTime; ++col)
        grdtScheduledTraining->column(col)->setVisible(false);
    // Three characters are enough for the highest class size the row check accepts, 255. The typed
    // value is still checked, since 999 fits as well.
    grdtScheduledTraining->columns().column(kSize)->setDataWidth(3);
    // Same limit as the medPriority box below: both edit ts_priority, so a value accepted in one
    // must also fit the other.
    grdtScheduledTraining->columns().column(kPriority)->setDataWidth(2);
    medTuition->setFormat(QStringLiteral("$#,##0.00;($#,##0.00)"));
    medHours->setFormat(QStringLiteral("#,##0"));
    medPriority->setFormat(QStringLiteral("0"));
    medTuition->setMaxLength(64);
    medHours->setMaxLength(7);
    medPriority->setMaxLength(2);
    for (QLineEdit* t : txtClassTimes)
        t->setMaxLength(4);
    for (ui::MaskedEdit* m : {txtInstructors_phone, txtInstructors_fax, txtInstructors_pager, txtCoordinators_phone,
                              txtCoordinators_fax, txtCoordinators_pager})
        m->setMask(kPhoneMask);
    // Contact data is shown, never typed: it belongs to the roster.
    for (QLineEdit* t : {txtInstructors_agency, txtInstructors_email, txtCoordinators_agency, txtCoordinators_email}) {
        t->setEnabled(false);
        t->setReadOnly(true);
    }
    // Both boxes start ticked to agree with the lists, which are first loaded with everybody.
    // firstActivation also asks for the full lists, so the tick and the list match until the user
    // clicks.
    chkInstr->setChecked(true);
    chkCoord->setChecked(true);

    mMakeMenus();
    ui::KeyedToolbar* tb = mMakeToolbar(ui::RecordTooltips::C, Flavour::tbDB, QStringLiteral("tbDB"));
    placeTwips(tb, 0, 7395, 11145, 630);
    tb->addSeparator();
    // The schedule's data control is shown as the navigator in the toolbar, so its arrows move the
    // same current row that the grid and the boxes show.
    datTrainingScheduled->setVisible(true);
    datTrainingScheduled->setCaption(QStringLiteral("Scheduled Training"));
    tb->addWidget(datTrainingScheduled);
    tb->addWidget(lblSearch);
    tb->addWidget(cbosSearch_TrainingScheduled);
    cbosSearch_TrainingScheduled->setMinimumWidth(platform::twipsToPixels(1800));

    // Ties the data control to the grid for the base screen's verbs and checks. The delete rules
    // below and the event handlers go through mPair, so it has to be set before them.
    mPair = &addPair(datTrainingScheduled, grdtScheduledTraining);
    // A moved course and its planned trainees are written together or not at all.
    datTrainingScheduled->setWriteInTransaction(true);
    // A press on the navigator (an arrow or its caption) drops the grid's selected rows.
    connect(datTrainingScheduled, &ui::DataControl::mouseDown, this, [this] { gGrid_SelBookmarks_Clear(grdtScheduledTraining); });
    mPair->miFirstEditableCol = kCourse;
    // An empty schedule has no close guard: its first course typed is written on closing.
    mPair->mbCloseWritesFirstRow = true;
    // The grid's Del key: the course goes after its question, and with it, when wanted, the location
    // of the trainees planned for it. The toolbar's and the menu's Delete take the course at once,
    // in a person's words, and leave its trainees as they are.
    GridDelete& words = mPair->mDelete;
    words.namesGrid = true;
    words.tryAgain = true;
    words.pending = QStringLiteral("Record cannot be Deleted while there are pending changes.  ");
    words.pendingTitle = QStringLiteral("Delete Training Scheduled Record -- Warning");
    words.question = [] { return QStringLiteral("Are you sure you want to Delete the selected record? "); };
    words.questionTitle = QStringLiteral("Delete Training Scheduled Record -- Confirmation");
    // The question about trainees wraps the delete itself: mbDelete_WithTrainees gets the delete
    // as a function and runs it inside its own transaction.
    words.around = [this](const std::function<bool()>& remove) { return mbDelete_WithTrainees(remove); };
    words.byVerb = GridDelete::ByVerb::AtOnce;
    words.person = {mPair};
    words.boxesGoWithRow = true;
    words.afterDelete = [this](DeleteBy by) {
        // After a delete by toolbar or menu, a user whose data filter is the "self" one has the
        // screen closed. In other cases the screen stays and the grid is read again. mAfterVerb
        // therefore looks at isVisible() before it starts a new row.
        if (by == DeleteBy::Verb && msDataFilter.compare(gsAGO_FilterSelf, Qt::CaseInsensitive) == 0) {
            unload();
            return;
        }
        mAfterDelete_Reposition();
    };

    // These boxes edit fields of the same row as the grid. The two person combos are not in this
    // list: they show a name, while the row stores an id, so their changes go through setCell and
    // mPersonId_Normalise.
    datTrainingScheduled->bindField(txtSponsorAgency, QStringLiteral("ts_sponsor_agency"));
    datTrainingScheduled->bindField(medTuition, QStringLiteral("ts_tuition"));
    datTrainingScheduled->bindField(medHours, QStringLiteral("ts_hours"));
    datTrainingScheduled->bindField(medPriority, QStringLiteral("ts_priority"));
    datTrainingScheduled->bindField(txtClassTimes[0], QStringLiteral("ts_start_time"));
    datTrainingScheduled->bindField(txtClassTimes[1], QStringLiteral("ts_end_time"));
    datTrainingScheduled->bindField(txtComments, QStringLiteral("ts_comment"));

    tmrPopUpMenu = new ui::Timer(this);
    tmrPopUpMenu->setObjectName(QStringLiteral("tmrPopUpMenu"));
    // A one-millisecond delay, just enough to open Student Selections from the timer's event and
    // not from within the menu click. The timeout handler switches the timer off again, so one
    // click opens one screen.
    tmrPopUpMenu->setInterval(1);

    // The values follow the member order of PersonFrame: list, combo, "All" box, id column, then
    // agency, phone, fax, pager and e-mail, then the two messages. Phone, fax and pager have the
    // same type, so swapping them would compile and show numbers in the wrong boxes.
    mInstr = {datInstructor, cboInstructors, chkInstr, kInstructorId, txtInstructors_agency, txtInstructors_phone,
              txtInstructors_fax, txtInstructors_pager, txtInstructors_email,
              QStringLiteral("Please Save or Cancel operation before changing Instructor list."),
              QStringLiteral("Please enter a valid Instructor or leave blank.")};
    mCoord = {datCoordinator, cboCoord, chkCoord, kCoordinatorId, txtCoordinators_agency, txtCoordinators_phone,
              txtCoordinators_fax, txtCoordinators_pager, txtCoordinators_email,
              QStringLiteral("Please Save or Cancel operation before changing Coordinator list."),
              QStringLiteral("Please enter a valid Coordinator or leave blank.")};
    // Must stay after mInstr and mCoord are filled and the timer is made: the wiring dereferences
    // the frames' combos and connects to the timer right away.
    connectEvents();
}

// Creates the menu bar and the separate date menu with their object names. What the entries do is
// connected later in connectEvents, except for the toolbar menu, which comes from
// mMakeToolbarMenu.
void frmTraining_scheduled::mMakeMenus()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    mnuFile = new QMenu(QStringLiteral("&File"), this);
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile_Exit = action(this, "mnuFile_Exit", QStringLiteral("&Exit"));
    mnuFile->addAction(mnuFile_Exit);
    menuBar->addMenu(mnuFile);
    mnuReports = action(this, "mnuReports", QStringLiteral("&Reports"));
    menuBar->addAction(mnuReports);
    menuBar->addMenu(mMakeToolbarMenu(true)->menu);
    mnuStudentSelections = action(this, "mnuStudentSelections", QStringLiteral("&Student Selections"));
    menuBar->addAction(mnuStudentSelections);
    mnu_refdata = action(this, "mnu_refdata", QStringLiteral("Reference &Data"));
    menuBar->addAction(mnu_refdata);
    menuBar->setGeometry(0, 0, platform::twipsToPixels(11145), platform::twipsToPixels(300));

    // This menu is not added to the menu bar. grdtScheduledTraining_MouseDown pops it up on a
    // right click when a date column is current.
    mnuCourseDates = new QMenu(QStringLiteral("Course Dates"), this);
    mnuCourseDates->setObjectName(QStringLiteral("mnuCourseDates"));
    mnuStartDate = action(this, "mnuStartDate", QStringLiteral("*Start Date"));
    mnuEndDate = action(this, "mnuEndDate", QStringLiteral("*End Date"));
    mnuCourseDates->addAction(mnuStartDate);
    mnuCourseDates->addSeparator();
    mnuCourseDates->addAction(mnuEndDate);
}

// Checks a cell as it is left. The base runs first for both kinds of column, but for the six
// columns with a check of their own its answer gives way to that check; for the rest, and for
// other grids, the base's answer stands.
ui::Answer frmTraining_scheduled::beforeColUpdate(ui::RecordGrid& grid, int col, const QVariant& oldValue)
{
    const ui::Answer answer = RecordScreen::beforeColUpdate(grid, col, oldValue);
    if (&grid != grdtScheduledTraining)
        return answer;
    // The order of this list is the numbering used by mbTrainingScheduled_IsValid. kEndDate sits
    // at index 3 and so becomes check 4; kSize at index 5 becomes check 6. A column outside the
    // list gives -1 + 1 = 0, which here means no check for one cell.
    static const QList<int> selectors = {kCourse, kRisk, kStartDate, kEndDate, kFacility, kSize};
    const int sel = static_cast<int>(selectors.indexOf(col)) + 1;
    if (sel > 0)
        return mbValidate(*mPair, sel) ? ui::Answer::GoOn : ui::Answer::Cancel;
    return answer;
}

// Del on a stored row that holds changes, none selected (a row with changes cannot be selected):
// the refusal a delete of a selected row gets, rather than nothing at all.
int frmTraining_scheduled::keyDown(ui::RecordGrid& grid, int keyCode, int shift)
{
    keyCode = RecordScreen::keyDown(grid, keyCode, shift);
    // Leaves the key as it is in a cell editor, where Del removes characters, when rows are
    // selected, so that the normal delete runs, and on the new-row line, where there is no stored
    // row to refuse.
    if (&grid != grdtScheduledTraining || keyCode != Qt::Key_Delete || grid.cellEdit().active() || !grid.selection().bookmarks().isEmpty() ||
        grid.onAddNewRow())
        return keyCode;
    // Returning 0 in place of the key code ends the key here once the refusal has been shown;
    // otherwise the key goes on unchanged.
    return mbDelete_RefusedPending(*mPair) ? 0 : keyCode;
}

// Connects the controls to the handlers. It runs once, from the constructor, and the handlers read
// the members at the time of the event, so later changes such as the data filter set in mLoad are
// seen.
void frmTraining_scheduled::connectEvents()
{
    ui::RecordGrid* grid = grdtScheduledTraining;
    connect(datTrainingScheduled, &ui::DataControl::reposition, this, [this] { datTrainingScheduled_Reposition(); });
    connect(datTrainingScheduled, &ui::DataControl::recordsetReplaced, this, [this] { grdtScheduledTraining->refetch(); });
    // The course's edit taken back (Esc on the row, Undo, a new row dropped): the instructor and
    // coordinator shown, with their contact data, are the course's again, not an abandoned pick.
    connect(datTrainingScheduled->rowEdit(), &ui::RowEdit::takenBack, this, [this] {
        mPersonInfo_SearchAndFmt(mInstr);
        mPersonInfo_SearchAndFmt(mCoord);
    });
    // Supplies Description and Address for the row at the given bookmark, which need not be the
    // current one; that is why the cells are read by bookmark. A row with no course, risk or
    // facility, or one without a match, leaves the value empty.
    grid->fetches().setUnboundColumnFetch([this](int, const eng::Bookmark& bookmark, int col, QVariant& value) {
        value = QVariant();
        if (col == kDescription) {
            const QString course = grdtScheduledTraining->columns().column(kCourse)->cellText(bookmark);
            const QString risk = grdtScheduledTraining->columns().column(kRisk)->cellText(bookmark);
            if (course.isEmpty() || risk.isEmpty() || !datGridCourse->hasRecordset())
                return;
            // The lookup runs on a clone, so that finding a title does not move the course list's
            // own current record. The title needs course and risk together, as one course code can
            // occur with several risk types.
            eng::ReadRecordset rs = datGridCourse->cloneRecordset();
            if (rs.findFirst(eng::Criteria::equal(QStringLiteral("course_code"), course) &&
                             eng::Criteria::equal(QStringLiteral("risk_type"), risk)))
                value = rs.value(QStringLiteral("course_title"));
        } else if (col == kAddress) {
            // Stored rows show their facility's address too.
            const QString facility = grdtScheduledTraining->columns().column(kFacility)->cellText(bookmark);
            if (facility.isEmpty() || !datTraining_Locations->hasRecordset())
                return;
            eng::ReadRecordset rs = datTraining_Locations->cloneRecordset();
            if (rs.findFirst(eng::Criteria::equal(QStringLiteral("tl_facility_name"), facility)))
                value = rs.value(QStringLiteral("tl_facility_address"));
        }
    }, gGridFetch_Failure(kCaption + QStringLiteral(".grdtScheduledTraining_UnboundColumnFetch_Error")));
    connect(ddtCourses, &ui::DropDownGrid::picked, this, [this](const ui::ListRow& course) { m_grdtScheduledTraining_DescriptionAndCode_Fmt(course); });
    connect(ddtFacility, &ui::DropDownGrid::picked, this, [this](const ui::ListRow& facility) { m_grdtScheduledTraining_DescriptionAndCode_Fmt2(facility); });
    // Sends this list's errors to listError below, which reports them under the list's name.
    ddtCourses->setEvents(this);
    connect(grid, &ui::RecordGrid::mouseDown, this, [this](int button, int, int, int) { grdtScheduledTraining_MouseDown(button); });
    connect(grid, &ui::RecordGrid::buttonClick, this, [this](int col) {
        mEditCell_InGEWA(*mPair, col, grdtScheduledTraining->columns().column(kComment));
    });
    connect(mnuStartDate, &QAction::triggered, this, [this] { mEditDate_InPanel(kStartDate); });
    connect(mnuEndDate, &QAction::triggered, this, [this] { mEditDate_InPanel(kEndDate); });

    // The masked number boxes refuse what is not a number as they are left.
    for (ui::MaskedEdit* box : {medHours, medPriority, medTuition}) {
        // Checked when the focus leaves, so a half-typed number is not refused. A blank box
        // passes, because these values may be left out. A refused box gets the focus back, and the
        // same rule is applied again by the row check.
        ui::onFocusLeave(box, [box] {
            const QString text = box->maskedText();
            if (text.trimmed().isEmpty() || gdSchedule_Number(text))
                return;
            ui::msgBox(QStringLiteral("Please enter numbers only."), ui::OKOnly, ui::applicationTitle());
            box->setFocus();
        });
    }

    for (PersonFrame* frame : {&mInstr, &mCoord}) {
        // A pick is an edit of the course: Esc in the combo takes it back with the rest of the row,
        // and the row edit knows the combo changed (a pick or a typed name), as a bound box's. A
        // viewer's pick changes nothing.
        datTrainingScheduled->takeBackOnEscIn(frame->combo);
        connect(frame->combo, &ui::DataCombo::click, this, [this, frame] { mPerson_Chosen(*frame); });
        connect(frame->combo, &ui::DataCombo::keyPress, this, [frame](int keyAscii) {
            // Typing opens the list, so the matches are seen while the name is entered. Enter (13)
            // is left out, since it ends the entry and must not open the list again.
            if (keyAscii != 13 && !frame->combo->droppedDown())
                frame->combo->setDroppedDown(true);
        });
        connect(frame->all, &QCheckBox::clicked, this, [this, frame] { mAllBox_Click(*frame); });
        // Typing in the combo changes the row: the name is checked and its id written at the save.
        connect(frame->combo, &ui::DataCombo::change, this, [this, frame] {
            ui::RowEdit* edit = datTrainingScheduled->rowEdit();
            // An emptied combo clears the id at once. For other text the id already in the cell is
            // written back: the row then counts as changed, while the right id is settled at the
            // save by mPersonId_Normalise.
            edit->setCell(frame->idCol, frame->combo->text().trimmed().isEmpty() ? QVariant() : edit->cell(frame->idCol));
        });
    }

    // Every choice and Enter move, unless a row is pending: the list then closes and the row stays.
    mSearch = new SearchCombo(cbosSearch_TrainingScheduled,
                              {.move = [this] { cbosSearch_Click(); },
                               .pending = [this] { return datTrainingScheduled->rowEdit()->holdsPending(); },
                               .typingDisarms = false,
                               .escape = {},
                               .refused = {}});
    // The search's list follows the schedule's saved rows.
    for (auto changed : {&ui::DataControl::rowInserted, &ui::DataControl::rowRemoved, &ui::DataControl::rowUpdated}) {
        // An added, removed or changed course must show up in the search, which reads the table
        // through its own data control and would otherwise keep its old rows.
        connect(datTrainingScheduled, changed, this, [this](int) { mSearch_Refresh(); });
    }
    connect(datTrainingScheduled, &ui::DataControl::recordsetReplaced, this, [this] { mSearch_Refresh(); });

    connect(mnuFile_Exit, &QAction::triggered, this, [this] { unload(); });
    connect(mnuReports, &QAction::triggered, this, [this] {
        ui::setWindowHourglass(this, true);
        mOpenScreen(QStringLiteral("frmRptReq_Generic"), QStringLiteral("Reports"));
        ui::setWindowHourglass(this, false);
    });
    connect(mnu_refdata, &QAction::triggered, this, [this] { mRefData_Click(); });
    connect(mnuStudentSelections, &QAction::triggered, this, [this] { mStudentSelections_Click(); });
    connect(tmrPopUpMenu, &ui::Timer::timeout, this, [this] {
        // Switched off before the screen is opened, so that the timer cannot fire again while the
        // new screen is starting. The hourglass taken down below was put up by
        // mStudentSelections_Click.
        tmrPopUpMenu->setEnabled(false);
        mOpenScreen(QStringLiteral("frmTraining_StudentSelections"), QStringLiteral("Student Selections"));
        ui::setWindowHourglass(this, false);
    });
}

void frmTraining_scheduled::mOpenScreen(const QString& name, const QString& title)
{
    ScreenOpen request;
    request.name = name;
    request.title = title;
    request.owner = this;
    openScreen(request);
}

// ---- load and activation ----

void frmTraining_scheduled::mLoad()
{
    gCenterForm(this);
    // The boxes' lists answer through this window's error routing, not the lists' shared one.
    for (ui::DataControl* d : {datTraining_Locations, datInstructor, datCoordinator})
        d->setEvents(this);
    // Kept for the delete rule set in the constructor, which compares it with the "self" filter
    // after a delete by verb.
    msDataFilter = gsAGO_ObtainDataFilter(QStringLiteral("frmTraining_scheduled"));
    if (mbAGO_ReadOnly()) {
        // A viewer reads the boxes; nothing typed there could be saved.
        for (QLineEdit* t : {txtSponsorAgency, txtClassTimes[0], txtClassTimes[1]})
            t->setReadOnly(true);
        for (ui::MaskedEdit* m : {medTuition, medHours, medPriority})
            m->setReadOnly(true);
        txtComments->setReadOnly(true);
        cboInstructors->lineEdit()->setReadOnly(true);
        cboCoord->lineEdit()->setReadOnly(true);
    }
}

void frmTraining_scheduled::firstActivation()
{
    try {
        // An empty schedule opens ready for its first course. It goes through the Add verb and not
        // straight to mTB_Add, so that the add is marked open in mbBeforeVerb as it is for the
        // user's own Add.
        if (!mbHasRows())
            mbRunOwnVerb(Verb::Add);
        gCentury_Refresh();
        mPrep_grdt_RequiredColumns(grdtScheduledTraining, QStringLiteral("ScheduledTrainingStyle"));
        // Reloads both rosters now that a course may be current, and shows that course's people.
        // True matches the "All" boxes, which start ticked.
        mObtain_Instructors(true);
        mObtain_Coordinators(true);
        grdtScheduledTraining->setFocus();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".Form_Activate"));
    }
}

// False also when the data control has no recordset yet, so callers can use it as the one test
// before touching the current row.
bool frmTraining_scheduled::mbHasRows() const { return datTrainingScheduled->hasRecordset() && datTrainingScheduled->recordCount() > 0; }

// Brings the search text and both person frames in line with the course just made current. With no
// rows there is nothing to show and the frames are left as they are.
void frmTraining_scheduled::datTrainingScheduled_Reposition()
{
    if (!mbHasRows())
        return;
    // Each step that fails is reported, and the next one runs.
    const auto step = [this](const std::function<void()>& run) {
        try {
            run();
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), kCaption + QStringLiteral(".datTrainingScheduled_Reposition_Error"));
        }
    };
    step([this] {
        if (!grdtScheduledTraining->onAddNewRow() && datTrainingScheduled->position() >= 0) {
            // The combo's signals are held back, because this text just reports the current course
            // and must not act as a search choice. The new-row line has no stored course, so the
            // text is left alone there.
            const QSignalBlocker block(cbosSearch_TrainingScheduled);
            cbosSearch_TrainingScheduled->setText(datTrainingScheduled->recordset().value(QStringLiteral("ts_course_code")).toString());
        }
    });
    // The lists depend on the course and risk of the row, so they are loaded again for each
    // course, with the "All" box deciding between everybody and those certified for it.
    step([this] { mObtain_Instructors(chkInstr->isChecked()); });
    step([this] { mObtain_Coordinators(chkCoord->isChecked()); });
}

// ---- instructor and coordinator ----

void frmTraining_scheduled::mObtain_Instructors(bool all) { mObtain(mInstr, all); }
void frmTraining_scheduled::mObtain_Coordinators(bool all) { mObtain(mCoord, all); }

// Loads one frame's list for the current course and then shows the row's person from it. A failed
// load is passed on after the frame is emptied, so callers must catch it: the reposition steps,
// firstActivation and mAllBox_Click do.
void frmTraining_scheduled::mObtain(PersonFrame& frame, bool all)
{
    const QString course = grdtScheduledTraining->columns().column(kCourse)->text();
    const QString risk = grdtScheduledTraining->columns().column(kRisk)->text();
    // Today's date is read at each load, so a screen left open overnight judges certification by
    // the new day once the row changes.
    frame.dat->setRecordSource(gsInstructors_ListSql(all, course, risk, rt::Clock::today()));
    try {
        frame.dat->refresh();
    } catch (const eng::RaisedError&) {
        // No list to find the course's person in: the frame shows nobody, not the last course's.
        mPerson_Empty(frame);
        throw;
    }
    mPersonInfo_SearchAndFmt(frame);
}

// Fills the five contact boxes from the roster record that row stands on. A Null field turns into
// an empty string, so a missing fax clears the previous person's number.
void frmTraining_scheduled::mShowContact(PersonFrame& frame, const eng::ReadRecordset& row)
{
    auto text = [&row](const char* field) { return row.value(QLatin1String(field)).toString(); };
    frame.phone->setMaskedText(text("Phone"));
    frame.fax->setMaskedText(text("FAX"));
    frame.pager->setMaskedText(text("Pager"));
    frame.email->setText(text("Email"));
    frame.agency->setText(text("Agency"));
}

// Clears the contact boxes and the name, but not the id cell. The name is cleared through
// showUnchanged, so it does not count as the user emptying the combo, which would wipe the stored
// id.
void frmTraining_scheduled::mPerson_Empty(PersonFrame& frame)
{
    for (ui::MaskedEdit* m : {frame.phone, frame.fax, frame.pager})
        m->setMaskedText(QString());
    frame.email->clear();
    frame.agency->clear();
    datTrainingScheduled->showUnchanged([&frame] { frame.combo->setText(QString()); });
}

// Shows the current row's person; a stored id that the list does not hold shows empty boxes but
// stays stored until the user changes the combo.
void frmTraining_scheduled::mPersonInfo_SearchAndFmt(PersonFrame& frame)
{
    // The id comes from the row's hidden cell, pending changes included, and not from the combo.
    // That lets Duplicate set the cells first and then call this to show the copied people.
    const QString id = grdtScheduledTraining->column(frame.idCol)->text();
    if (id.trimmed().isEmpty() || !frame.dat->hasRecordset()) {
        mPerson_Empty(frame);
        return;
    }
    eng::ReadRecordset rs = frame.dat->cloneRecordset();
    // A person can be missing from the list simply because "All" is off and the certificate for
    // this course has lapsed. The frame is then shown empty.
    if (rs.recordCount() == 0 || !rs.findFirst(eng::Criteria::equal(QStringLiteral("ID"), id))) {
        mPerson_Empty(frame);
        return;
    }
    mShowContact(frame, rs);
    const QString name = rs.value(QStringLiteral("Name")).toString();
    // The name is put in as display, not as an edit; otherwise moving through the schedule would
    // leave row after row pending.
    datTrainingScheduled->showUnchanged([&frame, &name] { frame.combo->setText(name); });
}

// A pick writes the row's id from code, where no lock of the base reaches: a viewer's pick changes
// nothing (the row would be left pending and the close refused).
void frmTraining_scheduled::mPerson_Chosen(PersonFrame& frame)
{
    // Without a valid bookmark there is no picked list row to read an id from, for example when
    // the text was just typed.
    if (mbAGO_ReadOnly() || !frame.combo->bookmark().valid || !frame.dat->hasRecordset())
        return;
    try {
        eng::ReadRecordset rs = frame.dat->cloneRecordset();
        rs.setBookmark(frame.combo->bookmark());
        // The bookmark can still point at an earlier pick while the text has been changed since.
        // Name and text must agree before the id is taken, or the row would get the id of someone
        // not shown.
        if (rs.value(QStringLiteral("Name")).toString() != frame.combo->text())
            return;
        mShowContact(frame, rs);
        // Writes the id as a pending change of the row. It is stored with the rest at the next
        // save and taken back with it by Esc or Undo.
        datTrainingScheduled->rowEdit()->setCell(frame.idCol, rs.value(QStringLiteral("ID")));
    } catch (const eng::RaisedError& e) {
        mReportVerbFailure(*mPair, e);
    }
}

// Reloads one frame's list with everybody or with certified people. It is refused while the row
// has changed cells, since the reload also shows the row's person anew and would replace a pick
// not yet saved.
void frmTraining_scheduled::mAllBox_Click(PersonFrame& frame)
{
    if (mbSkipAllBoxClick)
        return;
    // The grid's cells holding a change refuse it; its boxes do not.
    const bool editing = mInstr.dat->rowEdit()->holdsPending() || mCoord.dat->rowEdit()->holdsPending() ||
                         datTrainingScheduled->rowEdit()->cellsChanged();
    if (editing) {
        ui::msgBox(frame.refusal, ui::OKOnly | ui::Information, QStringLiteral("Zefra"));
        mbSkipAllBoxClick = true;
        // The click has already turned the box, so a refusal turns it back to agree with the list
        // that is still loaded. The flag is up during that change, so the handler does not answer
        // it.
        frame.all->setChecked(!frame.all->isChecked());
        mbSkipAllBoxClick = false;
        return;
    }
    ui::setWindowHourglass(this, true);
    try {
        mObtain(frame, frame.all->isChecked());
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".") + frame.all->objectName() + QStringLiteral("_Click_Error"));
    }
    ui::setWindowHourglass(this, false);
}

// Tells whether the name in the combo can be saved. A blank name is valid and means no person. A
// changed name must be in the list as now loaded, so with "All" off a person who is not certified
// is refused.
bool frmTraining_scheduled::mbPersonName_Valid(PersonFrame& frame)
{
    // Only a name the user changed is checked; a stored person keeps its id.
    const QString text = frame.combo->text();
    if (!datTrainingScheduled->boundChanged(frame.combo) || text.trimmed().isEmpty())
        return true;
    if (!frame.dat->hasRecordset())
        return false;
    eng::ReadRecordset rs = frame.dat->cloneRecordset();
    // An empty list (nobody qualified for the course) holds no name at all.
    if (rs.recordCount() == 0)
        return false;
    // The comparison is exact: a name typed in other letter case or with a trailing space is not
    // found and is refused.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (rs.value(QStringLiteral("Name")).toString() == text)
            return true;
    }
    return false;
}

// Turns a changed combo into the id to store. It relies on mbPersonName_Valid for refusing unknown
// names; an unchanged combo is left alone, so a stored person missing from the list keeps the id.
void frmTraining_scheduled::mPersonId_Normalise(PersonFrame& frame)
{
    if (!datTrainingScheduled->boundChanged(frame.combo))
        return;
    ui::RowEdit* edit = datTrainingScheduled->rowEdit();
    const QString text = frame.combo->text();
    if (text.trimmed().isEmpty()) {
        datTrainingScheduled->showUnchanged([&frame] { frame.combo->setText(QString()); });
        edit->setCell(frame.idCol, QVariant());
    } else {
        // A name typed in full names the first roster row of that name, unless a pick chose one.
        eng::ReadRecordset rs = frame.dat->cloneRecordset();
        // Two people may share a name. If the picked row still has the name shown, its id is used;
        // searching by name would give the first of the two, even when the user had picked the
        // second.
        bool pickedThis = false;
        if (frame.combo->bookmark().valid) {
            rs.setBookmark(frame.combo->bookmark());
            pickedThis = rs.value(QStringLiteral("Name")).toString() == text;
        }
        if (!pickedThis) {
            for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                if (rs.value(QStringLiteral("Name")).toString() == text)
                    break;
            }
        }
        // Past the end means no roster row has this name. The id cell then stays as it was.
        if (!rs.eof())
            edit->setCell(frame.idCol, rs.value(QStringLiteral("ID")));
    }
}

// ---- row checks ----

bool frmTraining_scheduled::mbIsValid(GridPair&, int sel) { return mbTrainingScheduled_IsValid(sel); }

// Checks one cell (Sel 1 course, 2 risk, 3 start date, 4 end date, 5 facility, 6 size) or, with 0,
// the whole row with its boxes. It stops at the first failure, shows one message and returns
// false. The numbers match the selector list in beforeColUpdate, so the two must be changed
// together.
bool frmTraining_scheduled::mbTrainingScheduled_IsValid(int Sel)
{
    ui::RecordGrid* grid = grdtScheduledTraining;
    // refuseAt and warnAt differ in the message title alone: the first names the screen's edit,
    // the second the column concerned.
    auto refuseAt = [&](int col, const QString& message) { return mbRefuse(*mPair, col, message, kEditTitle); };
    auto warnAt = [&](int col, const QString& message) {
        return mbRefuse(*mPair, col, message, gsEditWarning_Title(grid->column(col)->caption()));
    };
    // The order check: no beep, and titled by whatever column is current.
    auto orderRefused = [&] {
        // This refusal shows its own message instead of going through mbRefuse, so it has to set
        // the flag itself. mTB_Update reads that flag to tell a refused row from a real write
        // error.
        mPair->mbValidationFailed = true;
        ui::msgBox(QStringLiteral("Start Date CANNOT be greater than End Date."), ui::OKOnly | ui::Exclamation,
                   gsEditWarning_Title(grid->column(grid->col())->caption()));
        return false;
    };
    // Compares the two dates as days. Equal dates pass, so a one-day course is fine: 03/10 to
    // 03/10 is accepted, 03/10 to 03/09 is not. If either date cannot be read, the answer is false
    // and the date's own check has to catch it.
    auto startAfterEnd = [&] {
        const auto start = gdtSchedule_Day(grid->columns().column(kStartDate)->value());
        const auto end = gdtSchedule_Day(grid->columns().column(kEndDate)->value());
        return start && end && *start > *end;
    };
    try {
        const QString course = cellText(grid, kCourse);
        const QString risk = cellText(grid, kRisk);
        if (Sel == 0 || Sel == 1) {
            if (course.isEmpty())
                return refuseAt(kCourse, gsMsg_MustEnter(grid->columns().column(kCourse)->caption()));
            if (!gbPickList_Contains(datGridCourse_Filtered, QStringLiteral("course_code"), course))
                return refuseAt(kCourse, gsMsg_MustSelectExisting(grid->columns().column(kCourse)->caption()));
        }
        if (Sel == 0 || Sel == 2) {
            if (risk.isEmpty())
                return refuseAt(kRisk, gsMsg_MustEnter(grid->columns().column(kRisk)->caption()));
            // Course and risk are checked as a pair here and not in the course check, because the
            // user fills in the course first and the risk may not be chosen yet.
            if (!gbPickList_ContainsPair(datGridCourse_Filtered, QStringLiteral("course_code"), course, QStringLiteral("risk_type"), risk))
                return refuseAt(kRisk, gsMsg_MustSelectCombination(grid->columns().column(kCourse)->caption(), grid->columns().column(kRisk)->caption()));
        }
        // One pass for each date. With Sel 0 both run, start first; with 3 or 4 just the matching
        // one does. Each entry names the other date as well, which the order check needs.
        for (const auto& [sel, col, other] : {std::tuple{3, kStartDate, kEndDate}, std::tuple{4, kEndDate, kStartDate}}) {
            if (Sel != 0 && Sel != sel)
                continue;
            const QString text = cellText(grid, col);
            if (isBlankDate(text))
                return refuseAt(col, gsMsg_MustEnter(grid->column(col)->caption()));
            // An empty message means that the date is acceptable; other text is shown to the user
            // as it is.
            if (const QString message = gsDate_Validate(text, false); !message.isEmpty())
                return warnAt(col, message);
            // The order is checked once the other date is filled in. While a new course has a
            // start date alone, leaving that cell must not complain about the missing end.
            if (!isBlankDate(cellText(grid, other)) && startAfterEnd())
                return orderRefused();
        }
        if (Sel == 0 || Sel == 5) {
            const QString facility = cellText(grid, kFacility);
            if (facility.isEmpty())
                return refuseAt(kFacility, gsMsg_MustEnter(grid->columns().column(kFacility)->caption()));
            // In a check of the whole row the facility is made the current column before its value
            // is read. The column widths are chosen so that this does not scroll the grid.
            if (Sel == 0 && grid->col() != kFacility)
                grid->setCol(kFacility);
            if (!gbPickList_Contains(datTraining_Locations, QStringLiteral("tl_facility_name"), grid->columns().column(kFacility)->value().toString()))
                return refuseAt(kFacility, QStringLiteral("You must enter or select an existing Facility Name."));
        }
        if (Sel == 0 || Sel == 6) {
            const QString size = cellText(grid, kSize);
            if (size.trimmed().isEmpty()) {
                // A size of blanks is stored as Null. The cell is written just when it holds
                // something other than Null and may be edited, so that a check of an unchanged row
                // does not turn it into a pending one.
                if (!grid->columns().column(kSize)->value().isNull() && grid->canEditCell(kSize))
                    datTrainingScheduled->rowEdit()->setCell(kSize, QVariant());
            } else if (!gbClassSize_IsValid(size)) {
                return warnAt(kSize, QStringLiteral("Class size must be a number from 0 to 255."));
            }
        }
        // The remaining checks concern the boxes under the grid, which belong to no grid column,
        // so a check of a single cell ends here.
        if (Sel != 0)
            return true;
        const QList<std::pair<ui::MaskedEdit*, QString>> numbers = {
            {medTuition, QStringLiteral("Please enter Numbers only for Tuition.")},
            {medHours, QStringLiteral("Please enter Numbers only for class Hours.")},
            {medPriority, QStringLiteral("Please enter Numbers only for Priority.")},
        };
        // Repeats the test made when a box is left, because a save can come without the focus
        // leaving the box. A blank box is accepted and stored as Null by mNormalise.
        for (const auto& [box, message] : numbers) {
            const QString text = box->maskedText();
            // The -1 stands where a column would, as the value at fault is in a box and no grid
            // cell is to be pointed out.
            if (!text.trimmed().isEmpty() && !gdSchedule_Number(text))
                return mbRefuse(*mPair, -1, message, kEditTitle);
        }
        for (PersonFrame* frame : {&mInstr, &mCoord}) {
            if (!mbPersonName_Valid(*frame))
                return mbRefuse(*mPair, -1, frame->invalidName, kEditTitle);
        }
        if (!gbClassTime_IsValid(txtClassTimes[0]->text()))
            return mbRefuse(*mPair, -1, QStringLiteral("Please enter a valid military style date (0000 - 2400) for the Start Time."), kEditTitle);
        if (!gbClassTime_IsValid(txtClassTimes[1]->text()))
            return mbRefuse(*mPair, -1, QStringLiteral("Please enter a valid military style date (0000 - 2400) for the End Time."), kEditTitle);
        return true;
    } catch (const eng::RaisedError& e) {
        // A check that could not be completed counts as failed: the row stays unsaved, and the
        // flag keeps mTB_Update from reporting the failure a second time.
        mPair->mbValidationFailed = true;
        gError_Handler(e.number(), kCaption + QStringLiteral(".mbTrainingScheduled_IsValid_Error"));
        return false;
    }
}

// ---- saving ----

// Before a save: the boxes' values go into the row's cells (the grid shows each box's field), so
// that what the screen stores is one value per field (numbers as numbers, emptied boxes as Null).
// A value typed in the grid's cell shows in its box as well, and is stored in the same form.
void frmTraining_scheduled::mNormalise(GridPair&)
{
    // The ids come first and by their own route, since the combos hold names. The remaining boxes
    // are then written in the form their fields store.
    mPersonId_Normalise(mInstr);
    mPersonId_Normalise(mCoord);
    auto blankOr = [](const QString& text) { return text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed()); };
    // A field can be changed in its box or, for those the grid shows, in the grid's cell. Testing
    // both gives the two ways of typing the same stored form; untouched fields are skipped, so
    // they are not written again.
    auto changed = [this](QWidget* box) {
        const ui::GridColumn* cell = grdtScheduledTraining->columns().byField(datTrainingScheduled->boundField(box));
        return datTrainingScheduled->boundChanged(box) || (cell && datTrainingScheduled->rowEdit()->pendingCell(cell->index(), nullptr));
    };
    if (changed(txtSponsorAgency))
        datTrainingScheduled->writeBoundAs(txtSponsorAgency, blankOr(txtSponsorAgency->text()));
    for (QLineEdit* box : txtClassTimes) {
        if (!changed(box))
            continue;
        // A time box with just spaces is really emptied, so that the screen agrees with the Null
        // being stored.
        if (box->text().trimmed().isEmpty())
            box->clear();
        datTrainingScheduled->writeBoundAs(box, blankOr(box->text()));
    }
    for (ui::MaskedEdit* box : {medTuition, medHours, medPriority}) {
        if (!changed(box))
            continue;
        // An emptied Hours box gives no number and is stored as Null; "24" is stored as the number
        // 24 and not as text. Unreadable text would become Null as well, so the row check has to
        // refuse it first.
        const auto number = gdSchedule_Number(box->maskedText());
        datTrainingScheduled->writeBoundAs(box, number ? QVariant(*number) : QVariant());
    }
}

// True when the current record exists in the table: not the new-row line, not before the first or
// after the last record, and not a record still being added.
bool frmTraining_scheduled::mbStoredRowCurrent() const
{
    if (!datTrainingScheduled->hasRecordset() || grdtScheduledTraining->onAddNewRow())
        return false;
    return !datTrainingScheduled->bof() && !datTrainingScheduled->eof() && datTrainingScheduled->editMode() != eng::dbEditAdd;
}

// Fills key with the course, risk, facility and start date that identify the current course for
// its trainees. Use the key just when this returns true: on a start date that cannot be read it
// returns false with the first three already set.
bool frmTraining_scheduled::mbStoredKey(ScheduleKey& key) const
{
    if (!mbStoredRowCurrent())
        return false;
    // Reads the recordset and not the grid's cells. While an edit is pending the cells hold the
    // new values, but the planned trainees still carry the stored ones.
    const eng::ReadRecordset& rs = datTrainingScheduled->recordset();
    key.course = rs.value(QStringLiteral("ts_course_code")).toString();
    key.risk = rs.value(QStringLiteral("ts_risk_type")).toString();
    key.facility = rs.value(QStringLiteral("ts_facility_name")).toString();
    const auto start = gdtSchedule_Day(rs.value(QStringLiteral("ts_start_date")));
    if (!start)
        return false;
    key.start = *start;
    return true;
}

// The lists behind the boxes report as the schedule's own data control does, under their own names.
int frmTraining_scheduled::dataError(ui::DataControl& dat, int dataErr)
{
    // Takes over the three controls that mLoad routes to this window. The rest, the schedule
    // itself among them, go to the base.
    if (&dat != datTraining_Locations && &dat != datInstructor && &dat != datCoordinator)
        return RecordScreen::dataError(dat, dataErr);
    gError_ByControl(dataErr, mPair->mError_IgnoreNext, &dat, nullptr);
    return ui::kDataErrContinue;
}

int frmTraining_scheduled::listError(ui::DropDownGrid& list, int dataErr)
{
    if (&list != ddtCourses)
        return RecordScreen::listError(list, dataErr);
    gError_Handler(dataErr, kCaption + QStringLiteral(".ddtCourses_Error"));
    return ui::kDataErrContinue;
}

ui::Validation frmTraining_scheduled::dat_Validate(GridPair& pair, int action, bool save)
{
    // Drops answers left from an earlier attempt. If a write was refused after the questions, its
    // trainees must not be moved along with a later, different save.
    mTraineesFollow.reset();
    // With no stored rows, just an asked-for write is let through. The action goes on and save is
    // turned off, so leaving the row is not blocked.
    if (save && datTrainingScheduled->recordCount() < 1 && !datTrainingScheduled->rowEdit()->writeAsked()) {
        // A first course is saved by a verb, never by leaving its row.
        return {action, false};
    }
    // The stored course before the write: its planned trainees are found by it.
    ScheduleKey stored;
    // The key is read before the base's checks run, since those may change the row. For a new
    // course it is false: no trainees can be planned under a course that was not stored, so no
    // questions follow.
    const bool storedRow = save && mbStoredKey(stored);
    const ui::Validation answer = RecordScreen::dat_Validate(pair, action, save);
    // No questions if the write is not going ahead, whether refused or cancelled, or if there was
    // no stored course to compare with.
    if (!answer.save || answer.action == ui::DataActionCancel || !storedRow)
        return answer;
    // A course changed or deleted elsewhere is not asked about: its write is refused in its unit.
    if (!datTrainingScheduled->currentAsRead())
        return answer;

    // Collects the wanted changes. For a course moved from 03/10 to 03/12 at the same facility,
    // one question is asked; on Yes, move.start is 03/12 and move.facility stays unset, and the
    // trainees are found by the stored 03/10.
    TraineeMove move;
    const auto newStart = gdtSchedule_Day(grdtScheduledTraining->columns().column(kStartDate)->value());
    const QString newFacility = grdtScheduledTraining->columns().column(kFacility)->value().toString();
    if (newStart && *newStart != stored.start) {
        if (ui::msgBox(QStringLiteral("Do you want to update the Start Date for ") + QChar(10) +
                           QStringLiteral("everybody who currently plans to take this course?"),
                       ui::YesNo, QStringLiteral("Zefra")) == ui::Yes)
            move.start = *newStart;
    }
    // A blank new facility is no target to move trainees to, so it raises no question.
    if (newFacility.trimmed().size() > 0 && newFacility != stored.facility) {
        if (ui::msgBox(QStringLiteral("Do you want to update the Facility Name for everybody who currently plans to take this course?"),
                       ui::YesNo, QStringLiteral("Zefra")) == ui::Yes)
            move.facility = newFacility;
    }
    // The answers go with the write: the trainees move in its unit, after the course is written.
    if (move.any())
        mTraineesFollow = TraineesFollow{stored, move};
    return answer;
}

// The course is written, its unit still open: the trainees move in it, so that a failure of either
// leaves both as they were (and the row pending). Nothing here may ask anything.
void frmTraining_scheduled::writeWithRecord(ui::DataControl& dat, ui::WriteUnit& unit)
{
    // The base's part runs first. The trainees follow for the schedule's control alone, not for
    // other controls written through this window.
    RecordScreen::writeWithRecord(dat, unit);
    if (&dat == datTrainingScheduled)
        mTrainees_Follow(unit);
}

void frmTraining_scheduled::mTrainees_Follow(ui::WriteUnit& unit)
{
    // Takes the answers out and clears them in one step, so they are used for one write even if
    // moving the trainees fails below.
    const std::optional<TraineesFollow> follow = std::exchange(mTraineesFollow, std::nullopt);
    if (!follow)
        return;
    ui::Hourglass hourglass;
    glSchedule_MoveTrainees(unit.database(), follow->stored, follow->move);
}

// The boxes under the grid edit the same row: leaving the grid for them keeps the row open. It is
// written by the verbs, the menus or a move to another row.
void frmTraining_scheduled::grdt_LostFocus(GridPair& pair) { pair.mGrid_LostFocus_Skip.clear(); }

// ---- verbs ----

bool frmTraining_scheduled::mbBeforeVerb(Verb verb)
{
    // Prepares the row for a verb and tells whether the verb may run. mAfterVerb is the other
    // half: it ends what is begun here, such as the open add and the remembered position for Undo.
    ui::RowEdit* edit = datTrainingScheduled->rowEdit();
    switch (verb) {
    case Verb::Add:
        // Saves a pending row before a new one is begun. If it is refused it stays pending, and
        // mTB_Add then returns without leaving it.
        mTB_Update();
        // Delete and Duplicate wait for the Update or Undo of what Add begins.
        edit->openAdd();
        return true;
    case Verb::Update:
        return true;
    case Verb::Delete:
        if (edit->addOpen())
            return false;
        // A typed new row is dropped whole, with what its picks put into the boxes; the delete that
        // follows then finds nothing pending. A failure of the drop is not the delete's to report.
        if (grdtScheduledTraining->onAddNewRow() && edit->holdsPending()) {
            // The drop restores the boxes in place and does not move to another record, since the
            // delete that follows still needs the position.
            try {
                edit->takeBackRecord(ui::RowEdit::Show::InPlace);
            } catch (const eng::RaisedError&) {
                eng::clearCurrentError();
            }
        }
        return true;
    case Verb::Duplicate:
        if (edit->addOpen())
            return false;
        // Saves pending changes first, so the copy is made from a stored course. mTB_Duplicate
        // tests afterwards whether the save went through.
        mTB_Update();
        return true;
    case Verb::Undo:
        edit->closeAdd();
        // On the new-row line no course is current: Undo then returns to the last one.
        miUndoPosition = grdtScheduledTraining->onAddNewRow() ? -1 : datTrainingScheduled->position();
        return true;
    }
    return false;
}

// Finishes a verb that mbBeforeVerb let through; a verb that did not run leaves nothing to finish.
void frmTraining_scheduled::mAfterVerb(Verb verb, bool ran)
{
    if (!ran)
        return;
    if (verb == Verb::Update) {
        // The toolbar's Update ends Add's wait, whether or not it saved.
        datTrainingScheduled->rowEdit()->closeAdd();
    } else if (verb == Verb::Delete) {
        // After the last course is deleted the screen goes straight to a new row. The delete may
        // also have closed the screen, and then no row is begun.
        if (isVisible() && !mbHasRows())
            mTB_Add();
    } else if (verb == Verb::Undo) {
        // The rows read again; the cursor stays on the row it was on.
        ui::Hourglass hourglass;
        datTrainingScheduled->refresh();
        if (datTrainingScheduled->recordCount() > 0) {
            // The reread can return fewer rows than before. With 8 rows left, position 4 is
            // restored, while position 9, or the -1 set on the new-row line, goes to the last row.
            if (miUndoPosition >= 0 && miUndoPosition < datTrainingScheduled->recordCount())
                datTrainingScheduled->moveTo(miUndoPosition);
            else
                datTrainingScheduled->moveLast();
        }
    }
}

// Moves to the new-row line with the course cell current and both person frames empty. It does
// nothing while a row is pending, because moving off that row would write it.
void frmTraining_scheduled::mTB_Add()
{
    if (datTrainingScheduled->hasRecordset() && datTrainingScheduled->rowEdit()->holdsPending())
        return;
    try {
        if (grdtScheduledTraining->isVisible())
            grdtScheduledTraining->setFocus();
        if (grdtScheduledTraining->onAddNewRow() || grdtScheduledTraining->goToAddNewRow())
            grdtScheduledTraining->setCol(kCourse);
        mPerson_Empty(mInstr);
        mPerson_Empty(mCoord);
    } catch (const eng::RaisedError& e) {
        mReportVerbFailure(*mPair, e);
    }
}

// Saves the pending row, cells and boxes together. Success is not returned: callers that need to
// know, such as mTB_Duplicate and mbSaveBeforeMenu, ask holdsPending() afterwards.
void frmTraining_scheduled::mTB_Update()
{
    ui::RowEdit* edit = datTrainingScheduled->rowEdit();
    if (!edit->holdsPending()) {
        // With nothing to save the current row is still checked, so Update on a stored course with
        // a fault shows the message. The result changes nothing else.
        if (mbHasRows())
            mbValidate(*mPair, 0);
        return;
    }
    ui::Hourglass hourglass;
    try {
        // The row's cells and boxes are written together. A refused row has shown its message;
        // the focus stays where it was, so that no box's own leave check repeats it. A written row
        // is shown afresh (its instructor and coordinator).
        if (edit->commit() && datTrainingScheduled->hasRecordset()) {
            // Goes to the row just written, which may not be the current one after an add. An
            // invalid bookmark means there is nothing to go to.
            const eng::Bookmark saved = datTrainingScheduled->recordset().lastModified();
            if (saved.valid)
                datTrainingScheduled->moveToBookmark(saved);
        }
    } catch (const eng::RaisedError& e) {
        // A refused row also arrives here as an error. Its message has been shown already, so the
        // error is cleared and not reported again; other failures are.
        if (mPair->mbValidationFailed || mPair->mError_IgnoreNext.armed()) {
            mPair->mError_IgnoreNext.clear();
            eng::clearCurrentError();
            return;
        }
        mReportVerbFailure(*mPair, e);
    }
}

void frmTraining_scheduled::mTB_Undo()
{
    try {
        // The course's edit taken back whole: its cells, its boxes and the instructor and
        // coordinator shown beside them.
        datTrainingScheduled->rowEdit()->takeBackRecord(datTrainingScheduled->hasRecordset() ? ui::RowEdit::Show::Current
                                                                                              : ui::RowEdit::Show::InPlace);
        // Reads the grid again so that Description and Address, which come from the unbound fetch,
        // agree with the restored codes.
        grdtScheduledTraining->refetch();
    } catch (const eng::RaisedError& e) {
        mReportVerbFailure(*mPair, e);
    }
}

// Copies the current course into a new, unsaved row without its dates and comment. The order
// matters: values are read, the old row is saved, the new-row line is reached, and then the values
// are put in. Each early return takes the hourglass down again.
void frmTraining_scheduled::mTB_Duplicate()
{
    ui::RecordGrid* grid = grdtScheduledTraining;
    ui::setWindowHourglass(this, true);
    // The declared copy set; a blank instructor or coordinator id is copied as Null.
    const QList<int> cols = maDuplicateCols(*mPair);
    // The values are kept here because the save and the move to the new-row line below change what
    // the grid's columns return.
    QHash<int, QVariant> kept;
    for (int col : cols) {
        QVariant v = grid->column(col)->value();
        if ((col == kInstructorId || col == kCoordinatorId) && v.toString().trimmed().isEmpty())
            v = QVariant();
        kept.insert(col, v);
    }
    if (grid->selection().bookmarks().isEmpty()) {
        ui::setWindowHourglass(this, false);
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("You must select the Record to be Duplicated."), ui::OKOnly | ui::Exclamation,
                   QStringLiteral("Duplicate -- Warning"));
        return;
    }
    mTB_Update();
    ui::RowEdit* edit = datTrainingScheduled->rowEdit();
    // The save was refused, or there is no stored course to copy from. Going on would mix the copy
    // with a row still being edited.
    if (edit->holdsPending() || grid->onAddNewRow() || !mbHasRows()) {
        ui::setWindowHourglass(this, false);
        return;
    }
    mTB_Add();
    if (!grid->onAddNewRow()) {
        ui::setWindowHourglass(this, false);
        return;
    }
    try {
        // The copy is an add the user began.
        edit->beginAdd();
        // The cells take the values with their types, while the boxes below take text, with Null
        // shown as empty. Both are set because they show the same fields.
        for (int col : cols)
            edit->setCell(col, kept.value(col));
        auto text = [&kept](int col) { return kept.value(col).isNull() ? QString() : kept.value(col).toString(); };
        txtSponsorAgency->setText(text(kSponsor));
        medHours->setMaskedText(text(kHours));
        medTuition->setMaskedText(text(kTuition));
        medPriority->setMaskedText(text(kPriority));
        txtClassTimes[0]->setText(text(kStartTime));
        txtClassTimes[1]->setText(text(kEndTime));
        // The id cells are filled by now, so the names and contact data can be looked up from
        // them.
        mPersonInfo_SearchAndFmt(mInstr);
        mPersonInfo_SearchAndFmt(mCoord);
        // The start date is the first required value that is not copied, so typing continues
        // there.
        grid->setCol(kStartDate);
        grid->refetch();
    } catch (const eng::RaisedError& e) {
        mReportVerbFailure(*mPair, e);
    }
    ui::setWindowHourglass(this, false);
}

// ---- deleting ----

bool frmTraining_scheduled::mbDelete_WithTrainees(const std::function<bool()>& remove)
{
    // The course being deleted is the current one (the highlighted row made current): its own
    // stored values find its trainees.
    ScheduleKey key;
    // Without a full stored key the trainees cannot be found, so the course is not deleted either.
    if (!mbStoredKey(key))
        return false;
    // Shared by both places that can fail: reports the error, reads the record again and gives the
    // false that stops the delete. A failure of the reread is dropped, since the first error has
    // been reported.
    const auto refused = [this](const eng::RaisedError& e) {
        mError_ByControl(datTrainingScheduled, e);
        // What the recordset shows may no longer be what is stored; the course acted on stays current.
        try {
            datTrainingScheduled->refreshKeepingRecord();
        } catch (const eng::RaisedError&) {
        }
        return false;
    };
    // A course changed or deleted elsewhere is refused before its trainees are asked about: the
    // question is for a delete that can go. The delete compares again within its unit.
    try {
        datTrainingScheduled->recordset().checkUnchanged();
    } catch (const eng::RaisedError& e) {
        return refused(e);
    }
    // Asked before the transaction opens, so that none is held open while the message box waits.
    // No still deletes the course; it just leaves the trainees' location as it is.
    const bool release = ui::msgBox(QStringLiteral("Would you like the location to be made null for any ") + QChar(10) +
                                        QStringLiteral("individuals who currently plan to take this course?"),
                                    ui::YesNo, QStringLiteral("Zefra")) == ui::Yes;
    ui::Hourglass hourglass;
    try {
        // The course and the release of its trainees go together or not at all.
        eng::Transaction tx(gdbApplication.workspace());
        if (release)
            glSchedule_ReleaseTrainees(gdbApplication, key);
        // Returning here skips the commit, so a release already done is not kept when the course
        // itself was not deleted.
        if (!remove())
            return false;
        tx.commit();
    } catch (const eng::RaisedError& e) {
        return refused(e);
    }
    return true;
}

// Cleans up after a delete: the selection may still name the removed row, and the grid has to show
// the rows that are left. With none left the recordset is read again first.
void frmTraining_scheduled::mAfterDelete_Reposition()
{
    if (!datTrainingScheduled->hasRecordset())
        return;
    if (datTrainingScheduled->recordCount() == 0)
        datTrainingScheduled->refresh();
    grdtScheduledTraining->selection().clear();
    grdtScheduledTraining->refetch();
}

// ---- course and facility ----

void frmTraining_scheduled::m_grdtScheduledTraining_DescriptionAndCode_Fmt(const ui::ListRow& course)
{
    // Runs when a course is picked and fills the row from the list: risk, title and hours. Risk
    // and title are set just when they differ from what the row shows, so picking the same course
    // again does not mark them as changed.
    ui::RecordGrid* grid = grdtScheduledTraining;
    try {
        ui::RowEdit* edit = datTrainingScheduled->rowEdit();
        const QString risk = course.value(QStringLiteral("risk_type")).toString();
        if (risk != grid->columns().column(kRisk)->text())
            edit->setCell(kRisk, risk);
        const QVariant title = course.value(QStringLiteral("course_title"));
        if (title.toString() != grid->columns().column(kDescription)->text())
            edit->setCell(kDescription, title);
        const QVariant hours = course.value(QStringLiteral("course_hours"));
        // Hours follow the picked course, in the cell and in the box, replacing a value typed
        // before. A course without hours empties both.
        edit->setCell(kHours, hours);
        medHours->setMaskedText(hours.isNull() ? QString() : hours.toString());
        // A new row starts with these boxes empty, so nothing from the course shown before gets
        // into it. On a stored course they keep their values, as just the course is being changed.
        if (gbRecord_IsAdding(datTrainingScheduled, grid)) {
            medPriority->setMaskedText(QString());
            medTuition->setMaskedText(QString());
            txtSponsorAgency->clear();
            txtClassTimes[0]->clear();
            txtClassTimes[1]->clear();
        }
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".m_grdtScheduledTraining_DescriptionAndCode_Fmt_Error"));
    }
}

// Runs when a facility is picked and takes over its sponsoring agency and address. The sponsor
// goes into the cell and the box, which share a field; the address is for display, as its column
// has no field.
void frmTraining_scheduled::m_grdtScheduledTraining_DescriptionAndCode_Fmt2(const ui::ListRow& facility)
{
    ui::RecordGrid* grid = grdtScheduledTraining;
    try {
        ui::RowEdit* edit = datTrainingScheduled->rowEdit();
        const QString sponsor = facility.value(QStringLiteral("tl_sponsoring_agency")).toString();
        if (sponsor != grid->columns().column(kSponsor)->text()) {
            edit->setCell(kSponsor, sponsor);
            txtSponsorAgency->setText(sponsor);
        }
        const QVariant address = facility.value(QStringLiteral("tl_facility_address"));
        if (address.toString() != grid->columns().column(kAddress)->text())
            edit->setCell(kAddress, address);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".m_grdtScheduledTraining_DescriptionAndCode_Fmt_Error"));
    }
}

void frmTraining_scheduled::grdtScheduledTraining_MouseDown(int button)
{
    grdtScheduledTraining->setFocus();
    if (button != Qt::RightButton)
        return;
    // The grid's current column decides whether the menu appears. The menu offers both dates
    // whichever of the two columns is current.
    const int col = grdtScheduledTraining->col();
    if (col != kStartDate && col != kEndDate)
        return;
    gGrid_PopupMenu(this, grdtScheduledTraining, mnuCourseDates);
}

// The date panel's date goes into the cell as a typed one would: the save that follows asks the
// same questions about the planned trainees.
void frmTraining_scheduled::mEditDate_InPanel(int col)
{
    mEditCell_InDatePanel(*mPair, grdtScheduledTraining->column(col));
}

// ---- menus ----

// A pending row is validated and saved before another screen opens; false when it stays pending.
// The save ends Add's wait (RowEdit::commit).
bool frmTraining_scheduled::mbSaveBeforeMenu()
{
    const ui::RowEdit* edit = datTrainingScheduled->rowEdit();
    if (!edit->holdsPending()) {
        // With nothing pending, Undo closes an open add and reads the rows again, so the other
        // screen starts from the current data.
        mbRunOwnVerb(Verb::Undo);
        return true;
    }
    // A refused row has shown its message by now; the other screen is not opened, and the user
    // stays on the row.
    if (!mbValidate(*mPair, 0))
        return false;
    mbRunOwnVerb(Verb::Update);
    return !edit->holdsPending();
}

// Reads the facilities and both course lists again. A list that fails is reported and the next one
// is still read. The refetch then looks up titles and addresses anew.
void frmTraining_scheduled::mRefresh_Lists()
{
    for (ui::DataControl* d : {datTraining_Locations, datGridCourse, datGridCourse_Filtered}) {
        try {
            d->refresh();
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), kCaption + QLatin1Char('.') + forms::sourceName(d) + QStringLiteral("_Error"));
        }
    }
    grdtScheduledTraining->refetch();
}

void frmTraining_scheduled::mRefData_Click()
{
    // Read before the save, which ends the pending state. It just sets where the menu appears.
    const bool wasPending = datTrainingScheduled->rowEdit()->holdsPending();
    if (!mbSaveBeforeMenu())
        return;
    gRefDataMenu_Popup(this, QPoint(wasPending ? 2000 : 3550, 0));
    // Reference data may have been changed from that menu, and the pick lists and the grid's
    // looked-up columns depend on it.
    mRefresh_Lists();
}

void frmTraining_scheduled::mStudentSelections_Click()
{
    if (!mbSaveBeforeMenu())
        return;
    ui::setWindowHourglass(this, true);
    // The screen is opened by the timer's handler, outside this click. That handler also takes
    // down the hourglass put up here, so the two belong together.
    tmrPopUpMenu->setEnabled(true);
    mRefresh_Lists();
}

void frmTraining_scheduled::cbosSearch_Click()
{
    // A move by Enter goes straight to the course and reports a failure. A choice from the list
    // first runs Undo, which rereads the rows, and on a failure puts the current course back into
    // the combo without a message.
    if (mSearch->movingByEnter()) {
        try {
            mSearch_MoveTo();
        } catch (const eng::RaisedError& e) {
            mReportVerbFailure(*mPair, e);
        }
        return;
    }
    mbRunOwnVerb(Verb::Undo);
    try {
        mSearch_MoveTo();
    } catch (const eng::RaisedError&) {
        // The combo shows the current course again.
        datTrainingScheduled_Reposition();
    }
}

// Moves the schedule to the course chosen in the search, found by its key.
void frmTraining_scheduled::mSearch_MoveTo()
{
    // Without a valid choice or with an empty schedule there is nothing to move to, and the
    // current row stays.
    const eng::Bookmark chosen = cbosSearch_TrainingScheduled->bookmark();
    if (!chosen.valid || !datSearch_TrainingScheduled->hasRecordset() || !mbHasRows())
        return;
    eng::ReadRecordset from = datSearch_TrainingScheduled->cloneRecordset();
    from.setBookmark(chosen);
    // The search has its own recordset, so its bookmark cannot be used on the schedule. Course,
    // risk, start date and facility together find the same row; the course code alone would stop
    // at the first of several dates.
    eng::Criteria key = eng::Criteria::equal(QStringLiteral("ts_course_code"), from.value(QStringLiteral("ts_course_code")));
    for (const char* field : {"ts_risk_type", "ts_start_date", "ts_facility_name"})
        key = key && eng::Criteria::equal(QLatin1String(field), from.value(QLatin1String(field)));
    eng::ReadRecordset to = datTrainingScheduled->cloneRecordset();
    // A course no longer in the schedule's recordset leaves the current row where it is.
    if (!to.findFirst(key))
        return;
    datTrainingScheduled->moveToBookmark(to.bookmark());
    // A row selected earlier must not stay highlighted after the move, since Delete and Duplicate
    // look at the selection.
    gGrid_SelBookmarks_Clear(grdtScheduledTraining);
}

// Rereads the search's rows. A failure is reported here and not passed on, because this runs in
// answer to a save or delete that has already been done.
void frmTraining_scheduled::mSearch_Refresh()
{
    try {
        datSearch_TrainingScheduled->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".datSearch_TrainingScheduled_Error"));
    }
}

} // namespace zefra
