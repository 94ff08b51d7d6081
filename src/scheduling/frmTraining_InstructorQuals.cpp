/*
 * Shows one person of the instructor roster in a read-only header, with two editable grids below
 * it: courses taught and courses the person is qualified to teach. A move of datPersons runs
 * datPersons_Reposition, which rebuilds both grid queries from the current person id through
 * mObtain. One set of handlers serves both grids; it is handed a GridPair and tells them apart by
 * comparing it with mHistory. Starting a cell edit turns off the search lists and the person
 * control, and a pending row also holds its tab; writing the row or taking it back releases both.
 * The toolbar verbs, the shared drop-down lists and the tab guard act on target(), which has to
 * follow the current tab.
 */
#include "scheduling/frmTraining_InstructorQuals.h"

#include "foundation/AppDatabase.h"
#include "foundation/DateValidation.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/Permissions.h"
#include "foundation/PersonSearchCombos.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordValidation.h"
#include "foundation/TextHelpers.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/ColumnSort.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"
#include "platform/ui/TabStrip.h"
#include "scheduling/InstructorRules.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

namespace {

// Serves both as the window title and as the prefix of the source names passed to gError_Handler,
// so a change here changes both.
const QString kCaption = QStringLiteral("Zefra     Training - Instructor Quals");
// This title and the next head the refusals of mbDetail_IsValid; the date check passes a title
// built from its column caption instead.
const QString kHistoryTitle = QStringLiteral("Teaching History Edit");
const QString kQualsTitle = QStringLiteral("Instructor Quals Edit");

using forms::Column;
using forms::control;
using S = frmTraining_InstructorQuals;

// With the prefix "pih" the first column becomes pih_created_by, as caption and field alike. The
// constructor hides the last four columns of each grid, so these must stay four in number and be
// appended last.
QList<Column> auditColumns(const QString& prefix)
{
    QList<Column> out;
    for (const char* suffix : {"_created_by", "_modified_date", "_modified_by", "_created_date"})
        out.append({.caption = prefix + QLatin1String(suffix), .field = prefix + QLatin1String(suffix), .width = 2000});
    return out;
}

// The position in this list is the column index the handlers work with. Description names no
// field, so the grid has to ask for its text, which the unbound fetch in connectGrid looks up.
QList<Column> historyColumns()
{
    QList<Column> c = {
        {.caption = "pih_person_id", .field = "pih_person_id", .width = 2000},
        {.caption = "*Course", .field = "pih_course_taught", .width = 1000, .dropDown = "ddtCourses", .autoDropDown = true},
        {.caption = "*Risk", .field = "pih_course_risk_type", .width = 700},
        {.caption = "Description", .width = 3300, .locked = true},
        {.caption = "*Date Taught", .field = "pih_date_course_taught", .width = 1200, .mask = "##/##/####", .format = "mm/dd/yyyy", .copy = true},
        {.caption = "Hours Taught", .field = "pih_hours_taught", .width = 900, .format = "General Number", .copy = true},
        {.caption = "Level", .field = "pih_level", .width = 1700, .dropDown = "ddtInstructor_qualification_levels", .autoDropDown = true},
        {.caption = "Comments", .field = "pih_comments", .width = 1400, .button = true, .copy = true},
    };
    return c + auditColumns(QStringLiteral("pih"));
}

// Course, risk type and description must keep the places they have in historyColumns(), indexes 1,
// 2 and 3, because shared handlers address them in both grids through kHCourse, kHRisk and
// kHDescription. From index 5 on the two lists differ: there it is Hours Taught in the history and
// Level here.
QList<Column> qualsColumns()
{
    QList<Column> c = {
        {.caption = "piq_person_id", .field = "piq_person_id", .width = 2000},
        {.caption = "*Course", .field = "piq_course_qualified_to_teach", .width = 1000, .dropDown = "ddtCourses", .autoDropDown = true},
        {.caption = "*Risk", .field = "piq_course_risk_type", .width = 700},
        {.caption = "Description", .width = 3300, .locked = true},
        {.caption = "*Expiration", .field = "piq_expiration_date", .width = 1200, .mask = "##/##/####", .format = "mm/dd/yyyy", .copy = true},
        {.caption = "Level", .field = "piq_level", .width = 1700, .dropDown = "ddtInstructor_qualification_levels", .copy = true},
        {.caption = "Comments", .field = "piq_comments", .width = 2300, .button = true, .copy = true},
    };
    return c + auditColumns(QStringLiteral("piq"));
}

// The two detail data controls are declared without a source, since their query depends on the
// person shown and is set later by mObtain. Names tie the entries together: a grid or list finds
// its data control by the data name and its container by the parent name, so renaming one entry
// means renaming those that refer to it.
QList<forms::Control> declarations()
{
    const QString org = QStringLiteral("fraPersonOrg");
    const QString fit = QStringLiteral("fraFitness");
    // This helper and the next fix the height, 285 twips for a box and 255 for a label, so the
    // entries below give just left, top and width.
    auto box = [](QLineEdit* S::*m, const char* name, const QString& parent, int left, int top, int width) {
        return control(m, {.name = name, .at = {left, top, width, 285}, .parent = parent});
    };
    auto label = [](QLabel* S::*m, const char* name, const char* caption, const QString& parent, int left, int top,
                    int width = 900) {
        return control(m, {.name = name, .at = {left, top, width, 255}, .caption = caption, .parent = parent});
    };
    // Read once while the screen is built, so a window left open past midnight keeps offering the
    // courses of the day it was opened. A course whose inactive date is today is still in the
    // list, as the comparison is >=. The limit applies to the drop-down list alone: validation and
    // title lookup use datCourses, which holds retired courses too, so older rows keep their
    // titles and can still be saved.
    const QDate today = rt::Clock::today();
    return {
        // The whole roster; the data filter "Self" narrows both lists as the screen loads.
        control(&S::datPersons, {.name = "datPersons", .table = "tbl_zefra_persons_instructors",
                                 .source = zefra::gsInstructors_HeaderSql({}, false)}),
        control(&S::datPersonsSSN, {.name = "datPersonsSSN", .table = "tbl_zefra_persons_instructors",
                                    .source = zefra::gsInstructors_HeaderSql({}, true)}),
        control(&S::datTeachingHistory, {.name = "datTeachingHistory", .table = "tbl_zefra_persons_instructor_history"}),
        control(&S::datInstructorQuals, {.name = "datInstructorQuals", .table = "tbl_zefra_persons_instructor_qualifications"}),
        control(&S::datCourses, {.name = "datCourses", .table = "tbl_zefra_courses", .source = "tbl_zefra_courses"}),
        // The courses still offered on the day the screen opens.
        control(&S::datCourses_Filtered,
                {.name = "datCourses_Filtered", .table = "tbl_zefra_courses",
                 .source = eng::SqlFragment("Select * from tbl_zefra_courses where course_inactive_date is NULL or course_inactive_date >= ?"
                                            " ORDER BY course_code, risk_type",
                                            {today})}),
        control(&S::datInstructor_qualification_levels,
                {.name = "datInstructor_qualification_levels", .table = "tbl_zefra_instructor_qualification_levels",
                 .source = "SELECT * FROM tbl_zefra_instructor_qualification_levels ORDER BY iql_level"}),
        control(&S::ddtCourses, {.name = "ddtCourses", .data = "datCourses_Filtered",
                                 .columns = {{.caption = "Course", .field = "course_code", .width = 900},
                                             {.caption = "Risk", .field = "risk_type", .width = 600},
                                             {.caption = "Course Title", .field = "course_title", .width = 3000}},
                                 .listField = "course_code"}),
        control(&S::ddtInstructor_qualification_levels,
                {.name = "ddtInstructor_qualification_levels", .data = "datInstructor_qualification_levels",
                 .columns = {{.caption = "Level", .field = "iql_level", .width = 1200}}, .listField = "iql_level"}),
        control(&S::fraPersonOrg, {.name = org, .at = {60, 330, 5700, 1320}}),
        label(&S::lblPerson_Id, "lblPerson_Id", "Person Id:", org, 120, 240),
        control(&S::medPerson_Id, {.name = "medPerson_Id", .at = {1080, 210, 1300, 285}, .parent = org}),
        label(&S::lblName, "lblName", "Name:", org, 120, 600),
        box(&S::txtLast_Name, "txtLast_Name", org, 1080, 570, 2000),
        box(&S::txtFirst_Name, "txtFirst_Name", org, 3120, 570, 2000),
        box(&S::txtMiddle_Initial, "txtMiddle_Initial", org, 5160, 570, 500),
        control(&S::chkInst, {.name = "chkInst", .at = {2520, 240, 1300, 255}, .caption = "Instructor", .parent = org}),
        control(&S::chkCoord, {.name = "chkCoord", .at = {3900, 240, 1400, 255}, .caption = "Coordinator", .parent = org}),
        control(&S::fraFitness, {.name = fit, .at = {5820, 330, 5160, 1320}}),
        label(&S::lblAgency, "lblAgency", "Agency:", fit, 120, 150, 780),
        box(&S::txtAgency, "txtAgency", fit, 900, 120, 4140),
        label(&S::lblEmail, "lblEmail", "Email:", fit, 120, 450, 780),
        box(&S::txtEmail, "txtEmail", fit, 900, 420, 4140),
        label(&S::lblPhone, "lblPhone", "Phone:", fit, 120, 750, 780),
        box(&S::txtPhone, "txtPhone", fit, 900, 720, 1440),
        label(&S::lblFax, "lblFax", "Fax:", fit, 2400, 750, 420),
        box(&S::txtFax, "txtFax", fit, 2820, 720, 1440),
        // A pager number needs a phone box's width: it gets a row of its own.
        label(&S::lblPager, "lblPager", "Pager:", fit, 120, 1050, 780),
        box(&S::txtPager, "txtPager", fit, 900, 1020, 1440),
        control(&S::grdtTeachingHistory, {.name = "grdtTeachingHistory", .at = {60, 60, 10800, 4600}, .caption = "Teaching History",
                                          .parent = "tabTeachingHistory", .data = "datTeachingHistory", .columns = historyColumns()}),
        control(&S::grdtInstructorQuals, {.name = "grdtInstructorQuals", .at = {60, 60, 10800, 4600}, .caption = "Instructor Quals",
                                          .parent = "tabInstructorQuals", .data = "datInstructorQuals", .columns = qualsColumns()}),
        control(&S::txtSearch_Persons, {.name = "txtSearch_Persons", .caption = "Search by Name:"}),
        control(&S::cbosSearch_Persons,
                {.name = "cbosSearch_Persons", .data = "datPersons",
                 .columns = {{.caption = "Name (Last, First Middle Initial)", .field = "xName_LastFirstMid", .width = 3000},
                             {.caption = "Person ID", .field = "pi_person_id", .width = 1200, .format = "000-00-0000"}},
                 .listField = "xName_LastFirstMid"}),
        control(&S::Text1, {.name = "Text1", .caption = "Search by ID:"}),
        control(&S::SSDBCombo1,
                {.name = "SSDBCombo1", .data = "datPersonsSSN",
                 .columns = {{.caption = "Person ID", .field = "pi_person_id", .width = 1200, .format = "000-00-0000"},
                             {.caption = "Name (Last, First Middle Initial)", .field = "pi_name_last_first_mi", .width = 3000}},
                 .listField = "pi_person_id"}),
    };
}

// Text made up of spaces counts as blank, and so does the exact kGrid_EmptyDate text; that second
// comparison is made without trimming.
bool isBlankDate(const QString& text) { return text.trimmed().isEmpty() || text == QLatin1String(kGrid_EmptyDate); }

} // namespace

// The order matters: tab pages, controls, menus and toolbar come first, then the header bindings,
// the grid pairs, the sorters and the search. connectEvents() runs last because it dereferences
// mHistory, mQuals, both sorters and the menu actions, which would still be unset any earlier.
frmTraining_InstructorQuals::frmTraining_InstructorQuals(QWidget* parent) : RecordScreen(ScreenGuard::object(QStringLiteral("frmTraining_InstructorQuals")), parent)
{
    setObjectName(QStringLiteral("frmTraining_InstructorQuals"));
    setWindowTitle(kCaption);
    // The tab pages exist before the grids declared in them.
    tabvTraining = new ui::TabStrip(this);
    tabvTraining->setObjectName(QStringLiteral("tabvTraining"));
    for (const char* page : {"tabTeachingHistory", "tabInstructorQuals"}) {
        auto* w = new QWidget(tabvTraining);
        // These object names are the ones the grids give as parent in declarations(); the order of
        // the pages gives the tab numbers 0 and 1 used by mPairOfTab and connectGrid.
        w->setObjectName(QLatin1String(page));
        tabvTraining->addTab(w, page == QLatin1String("tabTeachingHistory") ? QStringLiteral("Teaching History")
                                                                           : QStringLiteral("Instructor Quals"));
    }
    // The strip ends at 1740 + 5100 = 6840 twips, 60 above the toolbar placed at 6900.
    placeTwips(tabvTraining, 60, 1740, 10965, 5100);
    forms::build(this, declarations());
    resize(platform::twipsToPixels(11085), platform::twipsToPixels(7530));

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    mnuFile = new QMenu(QStringLiteral("&File"), this);
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile_Exit = gAction_Make(this, "mnuFile_Exit", QStringLiteral("&Exit"));
    mnuFile->addAction(mnuFile_Exit);
    menuBar->addMenu(mnuFile);
    mnuReports = gAction_Make(this, "mnuReports", QStringLiteral("&Reports"));
    menuBar->addAction(mnuReports);
    ui::KeyedToolbar* tb = mMakeToolbar(ui::RecordTooltips::C, Flavour::tbDB, QStringLiteral("tbDB"));
    menuBar->addMenu(mMakeToolbarMenu(true)->menu);
    mnu_refdata = gAction_Make(this, "mnu_refdata", QStringLiteral("Reference &Data"));
    menuBar->addAction(mnu_refdata);
    // A context menu, so it is not added to the menu bar; connectGrid pops it up over the course,
    // risk type and description cells.
    mnuDescription = gMenu_Make(this, "mnuDescription", QStringLiteral("Description"));
    mnuDescription->addAction(gAction_Make(mnuDescription, "mnuDescription_Cancel", QStringLiteral("&Cancel")));
    mnuDescription->addSeparator();
    mnuDescription_Refresh = gAction_Make(mnuDescription, "mnuDescription_Refresh", QStringLiteral("&Refresh Description"));
    mnuDescription->addAction(mnuDescription_Refresh);
    mSortMenu = new ui::SortColumnMenu(this);
    menuBar->setGeometry(0, 0, platform::twipsToPixels(11085), platform::twipsToPixels(300));

    // 6900 + 630 = 7530 twips, the height given to resize() above, so the toolbar sits on the
    // bottom edge of the window. A change to one of these numbers calls for a change to the
    // others.
    placeTwips(tb, 0, 6900, 11085, 630);
    tb->addSeparator();
    datPersons->setVisible(true);
    datPersons->setCaption(QStringLiteral("Person"));
    gPersonSearchBar_Add(tb, datPersons, txtSearch_Persons, cbosSearch_Persons, Text1, SSDBCombo1);

    // The header shows the roster row; nothing typed there is ever saved.
    medPerson_Id->setMask(QStringLiteral("AAA-AA-AAAA"));
    medPerson_Id->setFormat(QStringLiteral("000-00-0000"));
    medPerson_Id->setReadOnly(true);
    for (QLineEdit* t : {txtLast_Name, txtFirst_Name, txtMiddle_Initial, txtAgency, txtEmail, txtPhone, txtFax, txtPager})
        t->setReadOnly(true);
    // A QCheckBox has no read-only mode as a QLineEdit has, so these two are disabled to keep them
    // from being clicked.
    for (QCheckBox* c : {chkInst, chkCoord})
        c->setEnabled(false);
    // Bound to datPersons, the boxes follow its current row without any code in
    // datPersons_Reposition. The field names have to match the columns that
    // gsInstructors_HeaderSql selects.
    const QList<std::pair<QWidget*, const char*>> header = {
        {medPerson_Id, "pi_person_id"}, {txtLast_Name, "pi_last_name"}, {txtFirst_Name, "pi_first_name"},
        {txtMiddle_Initial, "pi_middle_initial"}, {chkInst, "pi_instructor"}, {chkCoord, "pi_coordinator"},
        {txtAgency, "pi_agency"}, {txtEmail, "pi_electronic_address"}, {txtPhone, "pi_phone"}, {txtFax, "pi_fax"},
        {txtPager, "pi_pager"},
    };
    for (const auto& [w, field] : header)
        datPersons->bindField(w, QLatin1String(field));

    // Hides the person id and the four audit columns. The history grid has 12 columns, so indexes
    // 8 to 11 go; the quals grid has 11, so 7 to 10 go. They stay in the grids as bound columns,
    // and mNewRowKeys still fills the hidden person id of a new row.
    for (ui::RecordGrid* grid : {grdtTeachingHistory, grdtInstructorQuals}) {
        grid->column(0)->setVisible(false);
        for (int c = grid->columnCount() - 4; c < grid->columnCount(); ++c)
            grid->column(c)->setVisible(false);
    }

    // The addresses of the two pairs are kept as long as the screen lives. Handlers capture them
    // by reference, and comparison with mHistory is how the shared methods choose table, columns
    // and messages.
    mHistory = &addPair(datTeachingHistory, grdtTeachingHistory);
    mHistory->msAuditPrefix = QStringLiteral("pih");
    mHistory->miFirstEditableCol = kHCourse;
    mQuals = &addPair(datInstructorQuals, grdtInstructorQuals);
    mQuals->msAuditPrefix = QStringLiteral("piq");
    mQuals->miFirstEditableCol = kQCourse;
    // A refused cell's message stands for the close guard's.
    for (GridPair* p : {mHistory, mQuals})
        p->meRefusedColumn = GridPair::RefusedColumn::CellsOwn;
    // The delete names the current tab.
    for (GridPair* pair : {mHistory, mQuals}) {
        pair->mDelete.namesGrid = true;
        // Given as a callable, so the name is read when a delete asks for it and follows the tab
        // current at that moment.
        pair->mDelete.name = [this] { return mTabName(); };
        pair->mDelete.tryAgain = true;
    }
    // Another instructor waits for the grids' rows.
    mDetailOf(datPersons, *mHistory, WriteFailure::AsUpdate);
    mDetailOf(datPersons, *mQuals, WriteFailure::AsUpdate);
    mSortHistory = new ui::ColumnSort(grdtTeachingHistory, datTeachingHistory, mSortMenu);
    mSortQuals = new ui::ColumnSort(grdtInstructorQuals, datInstructorQuals, mSortMenu);

    PersonSearchControls p{cbosSearch_Persons, SSDBCombo1, datPersons, datPersonsSSN, kCaption, QStringLiteral("pi_person_id"),
                           QStringLiteral("xName_LastFirstMid"), QStringLiteral("pi_name_last_first_mi")};
    mSearch = new PersonSearchCombos(this, p);
    // Both grids are asked, not just the one on the current tab, because going to another person
    // replaces the rows of both.
    mSearch->pendingChanges = [this] { return datTeachingHistory->rowEdit()->holdsPending() || datInstructorQuals->rowEdit()->holdsPending(); };
    mSearch->attach();
    // The name list closing moves; the id list closing does nothing.
    mSearch->nameSearch()->setCloseUp(SearchCombo::CloseUp::Moves);
    connectEvents();
}

void frmTraining_InstructorQuals::connectEvents()
{
    // The second argument is the tab on which the grid stands; it has to agree with the order in
    // which the constructor adds the pages.
    connectGrid(*mHistory, 0);
    connectGrid(*mQuals, 1);
    // Questions that need an answer, such as validate(), reach the screen through this handler
    // interface; the signal connected below merely reports that the current person has changed.
    datPersons->setEvents(this);
    connect(datPersons, &ui::DataControl::reposition, this, [this] { datPersons_Reposition(); });
    // The current grid's pending row keeps its tab: refused before the change (beforeTabChange), and
    // set back should a change get through.
    tabvTraining->setEvents(this);
    connect(tabvTraining, &ui::TabStrip::tabChanged, this, [this](int previous) {
        // The pair is taken from the index that was left, since tab() already gives the new one by
        // now.
        if (mPairOfTab(previous).dat->rowEdit()->holdsPending()) {
            tabvTraining->setCurrentIndex(previous);
            return;
        }
        mTab_Changed();
    });
    // Both grids use this one list, so the picked course goes to target(), the pair that
    // mTab_Changed sets for the current tab.
    connect(ddtCourses, &ui::DropDownGrid::picked, this, [this](const ui::ListRow& course) { mDescriptionAndCode_Fmt(target(), course); });
    ddtCourses->setEvents(this);
    ddtInstructor_qualification_levels->setEvents(this);
    connect(mnuFile_Exit, &QAction::triggered, this, [this] { unload(); });
    connect(mnuReports, &QAction::triggered, this, [this] { gReports_Show(this); });
    connect(mnu_refdata, &QAction::triggered, this, [this] { mnu_refdata_Click(); });
    mSortHistory->onError = [this](const eng::RaisedError& e) { mError_ByControl(datTeachingHistory, e); };
    mSortQuals->onError = [this](const eng::RaisedError& e) { mError_ByControl(datInstructorQuals, e); };
    // With the list open, its highlighted row supplies both the risk type and the title. With the
    // list closed there is just the text in the course and risk cells to go by, so the title is
    // looked up from them and the risk type is left alone.
    connect(mnuDescription_Refresh, &QAction::triggered, this, [this] {
        GridPair& pair = target();
        if (ddtCourses->isOpen())
            mDescriptionAndCode_Fmt(pair, ddtCourses->currentRow());
        else
            mDescription_SearchFmt(pair);
    });
    // mTB_Undo only calls the base, so the search controls that beforeColEdit turned off are given
    // back here on a click of Undo.
    connect(toolbar(), &ui::KeyedToolbar::buttonClick, this, [this](const QString& key) {
        if (key == u"Undo")
            mSearch_Enable(true);
    });
    connect(toolbar(), &ui::KeyedToolbar::doubleClicked, this,
            [this] { gToolbar_TogglePosition(toolbar(), fraPersonOrg, fraFitness, tabvTraining); });
}

// For a column listed in mChecks the result of its own check replaces the base's answer; other
// columns, Comments for one, keep what the base said. Selectors count from 1 because 0 means the
// whole row: Hours Taught is the fourth check of the history, so n is 3 and the selector is 4.
ui::Answer frmTraining_InstructorQuals::beforeColUpdate(ui::RecordGrid& grid, int col, const QVariant& oldValue)
{
    ui::Answer answer = RecordScreen::beforeColUpdate(grid, col, oldValue);
    GridPair* pair = mPairOfGrid(grid);
    if (!pair)
        return answer;
    const QList<Check> checks = mChecks(*pair);
    for (int n = 0; n < checks.size(); ++n) {
        if (checks[n].col == col)
            answer = mbValidate(*pair, n + 1) ? ui::Answer::GoOn : ui::Answer::Cancel;
    }
    return answer;
}

ui::Answer frmTraining_InstructorQuals::beforeColEdit(ui::RecordGrid& grid, int col, int keyAscii)
{
    const ui::Answer answer = RecordScreen::beforeColEdit(grid, col, keyAscii);
    // No other instructor while a row is being edited.
    if (mPairOfGrid(grid)) {
        mSearch_Enable(false);
        // A new edit may have mended the row, so the next leave of the grid is allowed to try the
        // write again (see grdt_Left).
        mRefusedOnLeave = nullptr;
    }
    return answer;
}

int frmTraining_InstructorQuals::keyDown(ui::RecordGrid& grid, int keyCode, int shift)
{
    // The base sees the key first and may hand back another code; the tests below work on the code
    // it returns.
    keyCode = RecordScreen::keyDown(grid, keyCode, shift);
    GridPair* pair = mPairOfGrid(grid);
    if (!pair || mbAGO_ReadOnly())
        return keyCode;
    const int dateCol = pair == mHistory ? int(kHDate) : int(kQExpiration);
    // The date cell is read whatever column the cursor is in, so a Tab anywhere in a row that
    // still lacks its date arms the skip. The next leave then passes without writing the row or
    // refusing it, which lets the user get out of an unfinished row.
    if (keyCode == Qt::Key_Tab && isBlankDate(grid.column(dateCol)->text()))
        pair->mGrid_LostFocus_Skip.skipNext();
    // Enter confirms a typed course or risk type without a pick from the list, so the title has to
    // be looked up from the cell texts.
    if ((keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter) && (grid.col() == kHCourse || grid.col() == kHRisk))
        mDescription_SearchFmt(*pair);
    return keyCode;
}

// The handlers connected here hold a reference to the pair, so it has to outlive them; the two
// pairs passed in are kept for the life of the screen. Column numbers that differ between the
// grids are worked out once, up front, and captured by value.
void frmTraining_InstructorQuals::connectGrid(GridPair& pair, int tab)
{
    ui::RecordGrid* grid = pair.grdt;
    const bool history = tab == 0;
    const int dateCol = history ? int(kHDate) : int(kQExpiration);
    const int commentsCol = history ? int(kHComments) : int(kQComments);
    grid->fetches().setUnboundColumnFetch([this, grid, history](int, const eng::Bookmark& bookmark, int col, QVariant& value) {
        // Emptied first, so each early return below leaves a blank description instead of whatever
        // the caller passed in.
        value = QVariant();
        if (col != kHDescription)
            return;
        // The texts are read by bookmark because the grid asks for rows other than the current
        // one; text(), as used in mDescription_SearchFmt, would give the current row's cells.
        const QString course = grid->columns().column(kHCourse)->cellText(bookmark);
        const QString risk = grid->columns().column(kHRisk)->cellText(bookmark);
        if (course.isEmpty() || risk.isEmpty() || !datCourses->hasRecordset())
            return;
        // The search runs on a clone, so datCourses keeps its own position. Code and risk type are
        // matched together, because one course code can be listed under several risk types, each
        // with its own title.
        eng::ReadRecordset rs = datCourses->cloneRecordset();
        if (rs.findFirst(eng::Criteria::equal(QStringLiteral("course_code"), course) &&
                         eng::Criteria::equal(QStringLiteral("risk_type"), risk)))
            value = rs.value(QStringLiteral("course_title"));
    }, gGridFetch_Failure(kCaption + (history ? QStringLiteral(".grdtTeachingHistory_UnboundColumnFetch_Error")
                                                : QStringLiteral(".grdtInstructorQuals_UnboundColumnFetch_Error"))));
    // When it loads a person's rows, mObtain just refreshes the data control; it is this
    // connection that makes the grid read the new rows.
    connect(pair.dat, &ui::DataControl::recordsetReplaced, this, [grid] { grid->refetch(); });
    // The pass a Tab on an empty date arms belongs to its row: written or taken back, the grid's
    // next leave writes again (a later row would otherwise stay pending without a word).
    for (auto rowEnded : {&ui::RowEdit::rowWritten, &ui::RowEdit::takenBack})
        connect(pair.dat->rowEdit(), rowEnded, this, [&pair] { pair.mGrid_LostFocus_Skip.clear(); });
    // If the row is still pending, its course or risk type may have been typed over, so the title
    // is brought into line. If nothing is pending, no edit is left to protect and another person
    // may be chosen again.
    connect(grid, &ui::RecordGrid::rowColChange, this, [this, &pair](const eng::Bookmark&, int) {
        if (pair.dat->rowEdit()->holdsPending())
            mDescription_SearchFmt(pair);
        else
            mSearch_Enable(true);
    });
    // Rows count from 0, so with five data rows the cursor goes to row 4, the last one.
    connect(grid, &ui::RecordGrid::afterInsert, this, [grid] { grid->setRow(grid->dataRowCount() - 1); });
    connect(grid, &ui::RecordGrid::mouseDown, this, [this, &pair, dateCol](int button, int, int x, int y) {
        ui::RecordGrid* g = pair.grdt;
        g->setFocus();
        if (button != Qt::RightButton)
            return;
        // The event gives its position in twips while indexAt() expects pixels; without the
        // conversion the wrong cell would be found.
        const QModelIndex at = g->indexAt(QPoint(platform::twipsToPixels(x), platform::twipsToPixels(y)));
        // Only the current row is accepted, because the date panel and the menu's refresh both
        // work on the current row. A right click on another row would otherwise change a row the
        // user did not point at.
        if (!at.isValid() || at.row() != g->row())
            return;
        // Date, course and risk type respond only when the cell clicked is also the current cell.
        // Description is exempt from that: the column is locked, so a click anywhere in it on the
        // current row is enough.
        const int col = at.column();
        if (col == g->col() && col == dateCol) {
            // A viewer sees the date in the panel without Done.
            mEditCell_InDatePanel(pair, g->column(dateCol));
        } else if ((col == g->col() && (col == kHCourse || col == kHRisk)) || col == kHDescription) {
            // Course, risk type and description stand at the same places in both grids.
            gGrid_PopupMenu(this, g, mnuDescription);
        }
    });
    // A viewer's editor opens read-only: the comment is shown, never written back.
    connect(grid, &ui::RecordGrid::buttonClick, this, [this, &pair, commentsCol](int col) {
        mEditCell_InGEWA(pair, col, pair.grdt->column(commentsCol));
    });
    connect(grid, &ui::RecordGrid::lostFocus, this, [this, &pair, tab] {
        // A row refused as the grid was left brings its tab back.
        if (pair.dat->rowEdit()->holdsPending() && tabvTraining->tab() != tab && !pair.mGrid_LostFocus_Skip.armed())
            tabvTraining->setTab(tab);
    });
}

// ---- load and activation ----

void frmTraining_InstructorQuals::mLoad()
{
    gCenterForm(this);
    // Stays on until firstActivation() turns it off, so loading and the first display show as a
    // single wait.
    ui::setWindowHourglass(this, true);
    mAGO_Apply_DataFilter();
}

void frmTraining_InstructorQuals::mAGO_Apply_DataFilter()
{
    msDataFilter = gsAGO_ObtainDataFilter(QStringLiteral("frmTraining_InstructorQuals"));
    // Only "Self" limits the instructors: to the persons associated with the user.
    if (msDataFilter != gsAGO_FilterSelf)
        return;
    toolbar()->setButtonEnabled(QStringLiteral("Duplicate"), false);
    AGO_DataFilter filter;
    filter.sCol_Person_Id = QStringLiteral("pi_person_id");
    gAGO_DataFilter_AUG(filter);
    // Both lists get the same clause. If only one were narrowed, a search by id could reach
    // persons whom the search by name leaves out, or the other way round.
    datPersons->setRecordSource(gsInstructors_HeaderSql(filter.sClause, false));
    datPersonsSSN->setRecordSource(gsInstructors_HeaderSql(filter.sClause, true));
    try {
        // The id list is refreshed first, because refreshing datPersons can bring a reposition,
        // and its handler has the search show the current person in both lists.
        datPersonsSSN->refresh();
        datPersons->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".Form_Load_Error"));
    }
}

void frmTraining_InstructorQuals::firstActivation()
{
    try {
        // Values other than 0 and 1 fall back to the first tab, so -1 and 2 both open Teaching
        // History.
        if (InitialTab < 0 || InitialTab > 1)
            InitialTab = 0;
        tabvTraining->setTab(InitialTab);
        // Called outright, so target() is set even when InitialTab is the tab already showing and
        // the strip has no change to report.
        mTab_Changed();
        // Without a recordset there is no person row to arrive at, so the grids are emptied here
        // and not left to datPersons_Reposition.
        if (!datPersons->hasRecordset()) {
            mObtain_TeachingHistory(true, true);
            mObtain_InstructorQuals(true, true);
        }
        mSearch->mShowCurrent();
        mPrep_grdt_RequiredColumns(grdtTeachingHistory, QStringLiteral("TeachingHistoryStyle"));
        mPrep_grdt_RequiredColumns(grdtInstructorQuals, QStringLiteral("InstructorQualsStyle"));
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".Form_Activate"));
    }
    // Placed after the catch, so the wait cursor goes away when the activation failed as well.
    ui::setWindowHourglass(this, false);
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        ui::setWindowHourglass(main, false);
    // The window keeps its designed size: the 8250 twips it is given here are its outer height,
    // title bar, borders and menu counted, which ends it with its docked toolbar.
}

void frmTraining_InstructorQuals::mTab_Changed()
{
    GridPair& pair = mPairOfTab(tabvTraining->tab());
    // The target is changed before the focus and whether or not the window is visible, since verbs
    // and lists rely on it; the focus moves only once there is a visible window to take it.
    setTarget(pair);
    if (isVisible())
        pair.grdt->setFocus();
}

// Any index but 1 yields the history pair, so callers always get a valid reference.
GridPair& frmTraining_InstructorQuals::mPairOfTab(int tab) const { return tab == 1 ? *mQuals : *mHistory; }

GridPair* frmTraining_InstructorQuals::mPairOfGrid(const ui::RecordGrid& grid) const
{
    // Null means the grid is neither of the two, and callers have to test for it before using the
    // pair.
    return &grid == grdtTeachingHistory ? mHistory : &grid == grdtInstructorQuals ? mQuals : nullptr;
}

// In a Qt caption '&' marks the shortcut letter; it is removed so that it does not turn up in a
// message.
QString frmTraining_InstructorQuals::mTabName() const { return gsStr_RemoveEach(tabvTraining->tabCaption(tabvTraining->tab()), {"&"}); }

// ---- the header ----

QString frmTraining_InstructorQuals::mCurrentPersonId() const
{
    // An empty string stands for "no person" and is what datPersons_Reposition tests. The bof and
    // eof tests come before value(), as there is no row to read from in an empty or overrun
    // recordset.
    if (!datPersons->hasRecordset() || datPersons->bof() || datPersons->eof())
        return {};
    return datPersons->recordset().value(QStringLiteral("pi_person_id")).toString();
}

ui::Answer frmTraining_InstructorQuals::beforeTabChange(ui::TabStrip&, int)
{
    // Asked before the change, so target() is still the pair of the tab about to be left; that is
    // why neither parameter is needed.
    GridPair& pair = target();
    if (!pair.dat->rowEdit()->holdsPending())
        return ui::Answer::GoOn;
    // The row keeps its tab and its grid the focus, so the next click on a tab leaves the grid
    // again: after a leave passed over, that one writes the row.
    mGrid_FocusBack(pair);
    return ui::Answer::Cancel;
}

ui::Validation frmTraining_InstructorQuals::validate(ui::DataControl& dat, int action, bool save)
{
    ui::Validation answer = RecordScreen::validate(dat, action, save);
    // The base has already given its answer; datPersons_Validate then changes that answer through
    // references. Only the save flag is cleared, and the action stays as the base decided it.
    if (&dat == datPersons)
        datPersons_Validate(answer.action, answer.save);
    return answer;
}

int frmTraining_InstructorQuals::listError(ui::DropDownGrid& list, int dataErr)
{
    if (&list == ddtCourses)
        gError_Handler(dataErr, kCaption + QStringLiteral(".ddtCourses_Error"));
    else if (&list == ddtInstructor_qualification_levels)
        gError_Handler(dataErr, kCaption + QStringLiteral(".ddtInstructor_qualification_levels_Click"));
    else
        return RecordScreen::listError(list, dataErr);
    return ui::kDataErrContinue;
}

void frmTraining_InstructorQuals::datPersons_Validate(int&, bool& save)
{
    save = false; // the header is shown, never written; a move waits for the grids' rows (mDetailOf)
}

void frmTraining_InstructorQuals::datPersons_Reposition()
{
    // Worked out once, so both grids are treated alike: with no person they are cleared, otherwise
    // loaded. Both are loaded whichever tab is showing, which is why mTab_Changed has nothing to
    // fetch.
    const bool none = mCurrentPersonId().isEmpty();
    mObtain_TeachingHistory(true, none);
    mObtain_InstructorQuals(true, none);
    // The rows the move waited for are written: no row is being edited now.
    mSearch_Enable(true);
    try {
        if (!none)
            mSearch->mShowCurrent();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".datPersons_Reposition"));
    }
}

void frmTraining_InstructorQuals::mObtain_TeachingHistory(bool vbProcessError, bool vbClear)
{
    mObtain(*mHistory, QStringLiteral("tbl_zefra_persons_instructor_history"), QStringLiteral("pih_person_id"), vbProcessError, vbClear);
}

void frmTraining_InstructorQuals::mObtain_InstructorQuals(bool vbProcessError, bool vbClear)
{
    mObtain(*mQuals, QStringLiteral("tbl_zefra_persons_instructor_qualifications"), QStringLiteral("piq_person_id"), vbProcessError,
            vbClear);
}

// With vbClear the grid is emptied and the person id is not looked at. With vbProcessError false
// an engine error is thrown on to the caller; with true it is reported here under the name of the
// wrapper that was called, and the method returns normally.
void frmTraining_InstructorQuals::mObtain(GridPair& pair, const QString& table, const QString& idColumn, bool vbProcessError, bool vbClear)
{
    try {
        if (vbClear) {
            (&pair == mHistory ? mSortHistory : mSortQuals)->setBaseQuery({});
            pair.dat->setRecordSource({});
            pair.dat->refresh();
            pair.grdt->refetch();
            return;
        }
        // The rows of the one instructor, by the id bound as a value.
        ui::ColumnSort* sort = &pair == mHistory ? mSortHistory : mSortQuals;
        // For the history this gives SELECT * FROM tbl_zefra_persons_instructor_history WHERE
        // pih_person_id = ?. Table and column names are joined in as text and so must be the fixed
        // names the two wrappers pass, never user input. The source is read back from the sorter,
        // so sorter and data control work from the same query.
        sort->setBaseQuery(eng::SqlFragment(QStringLiteral(" SELECT * FROM ") + table + QStringLiteral(" WHERE ") + idColumn + QStringLiteral(" = ? "),
                                            {mCurrentPersonId()}));
        pair.dat->setRecordSource(sort->recordSource());
        pair.dat->refresh();
    } catch (const eng::RaisedError& e) {
        if (!vbProcessError)
            throw;
        gError_Handler(e.number(), kCaption + (&pair == mHistory ? QStringLiteral(".mObtain_TeachingHistory_Error")
                                                                 : QStringLiteral(".mObtain_InstructorQuals_Error")));
    }
}

// beforeColEdit turns these off, and whatever ends the edit must turn them on again, or the user
// could not get to another person. The list type is spelled out because the three pointers have
// different types and a plain braced list could not be deduced.
void frmTraining_InstructorQuals::mSearch_Enable(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{cbosSearch_Persons, SSDBCombo1, datPersons})
        w->setEnabled(on);
}

// ---- validation and saving ----

bool frmTraining_InstructorQuals::mbIsValid(GridPair& pair, int sel) { return mbDetail_IsValid(pair, sel); }

// Selector 0 checks the whole row; 1 to 5 stand for course, risk type, date, hours and level.
bool frmTraining_InstructorQuals::mbTeachingHistory_IsValid(int Sel) { return mbDetail_IsValid(*mHistory, Sel); }

// Selectors 1 to 4 stand for course, risk type, expiration and level. The numbers do not carry
// over from the history, where 4 is the hours and level is 5.
bool frmTraining_InstructorQuals::mbInstructorQuals_IsValid(int Sel) { return mbDetail_IsValid(*mQuals, Sel); }

// The checked columns of a grid in their order; selector n checks the n-th alone.
QList<frmTraining_InstructorQuals::Check> frmTraining_InstructorQuals::mChecks(const GridPair& pair) const
{
    // Course must stay first and risk type second in both lists, as mbDetail_IsValid takes their
    // columns from checks[0] and checks[1]. Inserting an entry shifts the selectors of those after
    // it.
    if (&pair == mHistory)
        return {{Check::Course, kHCourse}, {Check::Risk, kHRisk}, {Check::Date, kHDate}, {Check::Hours, kHHours}, {Check::Level, kHLevel}};
    return {{Check::Course, kQCourse}, {Check::Risk, kQRisk}, {Check::Date, kQExpiration}, {Check::Level, kQLevel}};
}

// Checks in the order of mChecks and stops at the first refusal, so the user sees one message at a
// time. A selector beyond the list matches no check and gives true: 5 is the level in the history
// but checks nothing in the quals grid.
bool frmTraining_InstructorQuals::mbDetail_IsValid(GridPair& pair, int Sel)
{
    const bool history = &pair == mHistory;
    ui::RecordGrid* grid = pair.grdt;
    const QString title = history ? kHistoryTitle : kQualsTitle;
    auto refuse = [&](int col, const QString& message) { return mbRefuse(pair, col, message, title); };
    auto caption = [&](int col) { return grid->column(col)->caption(); };
    // For the hours column this reads: If you enter a  'Hours Taught' value, it must be a numeric
    // value.
    auto ifYouEnter = [&](int col, const char* rest) {
        return QStringLiteral("If you enter a  '") + caption(col) + QStringLiteral("' value, ") + QLatin1String(rest);
    };
    const QList<Check> checks = mChecks(pair);
    const int courseCol = checks[0].col;
    const int riskCol = checks[1].col;
    try {
        // Both are read before the loop because the risk check needs the course as well, even when
        // selector 2 asks for the risk type alone.
        const QString course = grid->column(courseCol)->text();
        const QString risk = grid->column(riskCol)->text();
        for (int n = 0; n < checks.size(); ++n) {
            if (Sel != 0 && Sel != n + 1)
                continue;
            const int col = checks[n].col;
            const QString text = grid->column(col)->text();
            switch (checks[n].what) {
            case Check::Course:
                if (course.trimmed().isEmpty())
                    return refuse(col, gsMsg_MustEnter(caption(col)));
                if (!gbPickList_Contains(datCourses, QStringLiteral("course_code"), course))
                    return refuse(col, gsMsg_MustSelectExisting(caption(col)));
                break;
            case Check::Risk:
                if (risk.trimmed().isEmpty())
                    return refuse(col, gsMsg_MustEnter(caption(col)));
                // Each value can exist on its own without the two belonging together. With courses
                // A under risk 1 and B under risk 2, a row of A and 2 passes the course check and
                // is refused here.
                if (!gbPickList_ContainsPair(datCourses, QStringLiteral("course_code"), course, QStringLiteral("risk_type"), risk))
                    return refuse(col, gsMsg_MustSelectCombination(caption(courseCol), caption(col)));
                break;
            case Check::Date:
                // An empty message means the date was accepted.
                if (const QString message = gsDate_Validate(text, false); !message.isEmpty())
                    return mbRefuse(pair, col, message, gsEditWarning_Title(caption(col)));
                break;
            case Check::Hours:
                if (!gbHoursTaught_IsValid(text))
                    return refuse(col, ifYouEnter(col, "it must be a numeric value."));
                break;
            case Check::Level:
                // The history's level is matched exactly (trimmed, case and all), the qualification's
                // as the list's own comparison finds it.
                if (text.trimmed().isEmpty())
                    break;
                if (history && !gbHistoryLevel_IsListed(gdbApplication, text))
                    return refuse(col, ifYouEnter(col, "it must be in the Drop Down list."));
                if (!history && !gbPickList_Contains(datInstructor_qualification_levels, QStringLiteral("iql_level"), text))
                    return refuse(col, ifYouEnter(col, "it must exist in the drop-down list."));
                break;
            }
        }
        return true;
    } catch (const eng::RaisedError& e) {
        // An engine error while looking things up counts as a failed validation, so a row that
        // could not be checked is not taken as valid.
        pair.mbValidationFailed = true;
        gError_Handler(e.number(), kCaption + (history ? QStringLiteral(".mbTeachingHistory_IsValid_Error")
                                                       : QStringLiteral(".mbInstructorQuals_IsValid_Error")));
        return false;
    }
}

void frmTraining_InstructorQuals::mNewRowKeys(GridPair& pair, bool adding)
{
    if (!adding)
        return;
    // The key comes from the person in the header, as its column is hidden and the user cannot
    // type it. Rows that already exist return above and keep the id they were stored with.
    gRecord_SetField(pair.dat, pair.grdt, &pair == mHistory ? QStringLiteral("pih_person_id") : QStringLiteral("piq_person_id"),
                     mCurrentPersonId());
}

// ---- description column ----

void frmTraining_InstructorQuals::mDescriptionAndCode_Fmt(GridPair& pair, const ui::ListRow& course)
{
    ui::RecordGrid* grid = pair.grdt;
    if (!course.isValid())
        return;
    try {
        // A list row stands for a course together with its risk type, so picking one settles both.
        // Each cell is set only if its text differs, which spares the row edit a change that
        // changes nothing.
        const QString risk = course.value(QStringLiteral("risk_type")).toString();
        if (risk != grid->columns().column(kHRisk)->text())
            pair.dat->rowEdit()->setCell(kHRisk, risk);
        const QVariant title = course.value(QStringLiteral("course_title"));
        if (title.toString() != grid->columns().column(kHDescription)->text())
            pair.dat->rowEdit()->setCell(kHDescription, title);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + (&pair == mHistory ? QStringLiteral(".m_grdtTeachingHistory_DescriptionAndCode_Fmt_Error")
                                                                 : QStringLiteral(".m_grdtInstructorQuals_DescriptionAndCode_Fmt_Error")));
    }
}

void frmTraining_InstructorQuals::mDescription_SearchFmt(GridPair& pair)
{
    ui::RecordGrid* grid = pair.grdt;
    try {
        const QString course = grid->columns().column(kHCourse)->text();
        const QString risk = grid->columns().column(kHRisk)->text();
        QVariant title;
        // Both parts of the key are needed; if one is missing, title stays null and the
        // description is cleared below.
        if (!course.isEmpty() && !risk.isEmpty() && datCourses->hasRecordset()) {
            eng::ReadRecordset rs = datCourses->cloneRecordset();
            if (rs.findFirst(eng::Criteria::equal(QStringLiteral("course_code"), course) &&
                             eng::Criteria::equal(QStringLiteral("risk_type"), risk)))
                title = rs.value(QStringLiteral("course_title"));
        }
        // A course that is not found ends up as an empty text, not as "leave it alone". If a valid
        // code is typed over with an unknown one, the old title is wiped and does not stay beside
        // the wrong course.
        const QString shown = title.isNull() ? QString() : title.toString();
        if (grid->columns().column(kHDescription)->text() != shown)
            pair.dat->rowEdit()->setCell(kHDescription, shown);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + (&pair == mHistory ? QStringLiteral(".m_grdtTeachingHistory_DescriptionOnly_SearchFmt_Error")
                                                                 : QStringLiteral(".m_grdtInstructorQuals_DescriptionOnly_SearchFmt_Error")));
    }
}

void frmTraining_InstructorQuals::grdt_Left(GridPair& pair)
{
    // A row once refused is not tried again on each further leave, which would repeat the same
    // message. The first refused leave sets the mark, the next returns here at once, and an edit
    // of a cell clears the mark so that the leave after it tries again.
    if (mRefusedOnLeave == &pair && pair.dat->rowEdit()->holdsPending())
        return;
    mRefusedOnLeave = nullptr;
    // Noted beforehand because the base call may write the row; comparing before and after tells a
    // row written from a row still pending.
    const bool pending = pair.dat->rowEdit()->holdsPending();
    RecordScreen::grdt_Left(pair);
    // Only a write refused counts: a leave passed over (a Tab on an empty date) asked nothing.
    if (pending && pair.dat->rowEdit()->holdsPending())
        mRefusedOnLeave = &pair;
    else if (pending)
        mSearch_Enable(true); // the row left is written, as the Update verb writes it
}

// ---- verbs ----

void frmTraining_InstructorQuals::mTB_Update()
{
    GridPair& pair = target();
    // Without a pending row there is nothing to write, and the base verb is not run.
    // mnu_refdata_Click relies on this when it calls the verb unconditionally.
    if (!pair.dat->rowEdit()->holdsPending())
        return;
    RecordScreen::mTB_Update();
    // A row the base could not save is still pending, and the search controls then stay off.
    if (!pair.dat->rowEdit()->holdsPending())
        mSearch_Enable(true);
}

void frmTraining_InstructorQuals::mTB_Undo() { RecordScreen::mTB_Undo(); }

void frmTraining_InstructorQuals::mProcess_mnuTB_DataControl(const QString& vsMove_Action)
{
    try {
        // The move verbs step through the persons, not through the rows of the current grid. The
        // grids follow through datPersons_Reposition once the current person changes.
        if (datPersons->hasRecordset())
            gDataControl_Navigate(datPersons, vsMove_Action);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".mProcess_mnuTB_DataControl"));
    }
}

// ---- menus ----

void frmTraining_InstructorQuals::mnu_refdata_Click()
{
    GridPair& pair = target();
    // Selector 0 checks the whole row before the write is tried; if it fails, the method ends
    // without opening the menu.
    if (pair.dat->rowEdit()->holdsPending() && !mbValidate(pair, 0))
        return;
    // A row its save left pending opens no menu (a refused cell has shown its message).
    mTB_Update();
    // One kind of pending row does not stop the menu: the one whose column was refused.
    if (pair.dat->rowEdit()->holdsPending() && !pair.dat->rowEdit()->columnRefused())
        return;
    gRefDataMenu_Popup(this);
    // Each control has its own try block, so a failed refresh of one does not keep the other from
    // being refreshed.
    for (ui::DataControl* d : {datCourses, datCourses_Filtered}) {
        try {
            d->refresh();
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), kCaption + QLatin1Char('.') + forms::sourceName(d) + QStringLiteral("_Error"));
        }
    }
    // The descriptions are looked up in datCourses, not stored with the rows. The grids' own
    // recordsets have not been replaced, so both grids must be told to fetch again or they would
    // go on showing the old titles.
    grdtTeachingHistory->refetch();
    grdtInstructorQuals->refetch();
}

} // namespace zefra
