/*
 * Runs the report wizard: the user picks a report, answers its filter steps one tab at a time and
 * gets it previewed or printed. Choosing a row in the report list resets the shared RptRequest and
 * loads the steps. Next lets the current step check its page and write its condition into the
 * request, prepares the following step and shows it. Produce Report turns the collected conditions
 * into one WHERE for ReportProgram. A report that may not go on is marked by a tool tip on Next,
 * which the Reports step gives back as its refusal.
 */
#include "reports/frmRptReq_Generic.h"

#include "foundation/AppDatabase.h"
#include "foundation/Configuration.h"
#include "foundation/DataControlErrors.h"
#include "foundation/DatabaseFiles.h"
#include "foundation/FormHelpers.h"
#include "foundation/DialogEntryPoints.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/RecordMenus.h"
#include "foundation/ReportsInterface.h"
#include "foundation/Sound.h"
#include "foundation/modGridHelpers.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/Timer.h"
#include "platform/ui/TypeAhead.h"
#include "reports/IncidentCard.h"
#include "reports/ReportMode.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;
using forms::control;
using S = frmRptReq_Generic;

namespace {

// The position in this list is the step id: the tab index, the page number and the id read from
// the step table all use it. A new step needs a caption here, a larger page loop in the
// constructor and a wider id check in mPrepSteps_AsPer_rptreq_rpt_steps. The captions also head
// the message boxes of refused steps.
const QStringList kTabCaptions{QStringLiteral("Reports"),
                               QStringLiteral("Criteria"),
                               QStringLiteral("Finish"),
                               QStringLiteral("State-NWCG/Orgs Filter"),
                               QStringLiteral("Person(s) Filter"),
                               QStringLiteral("Approval Person/Qualification Level"),
                               QStringLiteral("Job Code / Risk Type Filter"),
                               QStringLiteral("Scheduled Course Filter"),
                               QStringLiteral("Course Code / Risk Type Filter"),
                               QStringLiteral("Training Needs Filter"),
                               QStringLiteral("Employment Status"),
                               QStringLiteral("Incidents")};
// A block text for mSetBlock, used when neither the step table nor the built-in list knows the
// report.
const QString kNoSteps = QStringLiteral("The steps required to produce the Selected Report have not yet been defined.");

// Must match the number of the Description column given to grdtReports, because the button is
// attached by column number.
constexpr int kReportsDescriptionColumn = 1;

// The page widgets and the parent entries of the control declarations both take their name from
// here, so a control finds its tab by name: page(4) gives fraRptReq(4).
QString page(int i) { return QStringLiteral("fraRptReq(%1)").arg(i); }

// The controls are described as data and created by forms::build in one go. The lists of reports,
// persons, statuses and incidents are missing here on purpose of their kind: they are ArrayGrids,
// whose columns are array positions instead of database fields, and the constructor makes them
// through arrayGrid().
QList<forms::Control> declarations()
{
    // Positions are twips: left, top, width, height. Labels are 255 high and boxes 285, and a
    // label beside its box starts 30 lower to line up with it, as Risk Type does on the job page
    // with 720 against 690.
    auto label = [](QLabel* S::*m, const char* name, const char* caption, int tab, int left, int top, int width) {
        return control(m, {.name = name, .at = {left, top, width, 255}, .caption = caption, .parent = page(tab)});
    };
    auto box = [](QLineEdit* S::*m, const char* name, int tab, int left, int top, int width) {
        return control(m, {.name = name, .at = {left, top, width, 285}, .parent = page(tab)});
    };
    // Names carry meaning here. A bound list or grid finds its rows through .data, which repeats
    // the name of a data control, so renaming one means changing both places. The training needs
    // open on WHERE 1 = 0 and hold no rows until their step asks for those of a unit.
    return {
        // Before the data controls, whose own buttons carry the same names.
        control(&S::cmdPrevious, {.name = "cmdPrevious", .at = {6900, 5640, 1600, 420}, .caption = "<< &Previous"}),
        control(&S::cmdNext, {.name = "cmdNext", .at = {8700, 5640, 1600, 420}, .caption = "      &Next >>"}),
        control(&S::datStandards_picklist, {.name = "datStandards_picklist", .table = "tbl_zefra_standards_picklist",
                                            .source = "SELECT * FROM tbl_zefra_standards_picklist ORDER BY standard_name"}),
        control(&S::datJobs_skills, {.name = "datJobs_skills", .table = "tbl_zefra_jobs_skills",
                                     .source = "select * from tbl_zefra_jobs_skills order by 1,2"}),
        control(&S::datScheduled_training,
                {.name = "datScheduled_training", .table = "tbl_zefra_training_scheduled",
                 .source = "SELECT * FROM qry_zefra_training_scheduled ORDER BY ts_start_date DESC, ts_course_code"}),
        control(&S::datCourses, {.name = "datCourses", .table = "tbl_zefra_courses",
                                 .source = "SELECT * FROM tbl_zefra_courses ORDER BY course_code, risk_type"}),
        control(&S::datTraining_needs, {.name = "datTraining_needs", .table = "tbl_zefra_training_needs",
                                        .source = eng::SqlFragment(gsRptReq_TrainingNeedsSql() + QStringLiteral(" WHERE 1 = 0"))}),
        // Tab 1.
        label(&S::lblWhereCondition, "lblWhereCondition", "WHERE Condition (Without the word 'WHERE'):", 1, 120, 120, 6000),
        control(&S::txtWhereCondition, {.name = "txtWhereCondition", .at = {120, 420, 10000, 3800}, .parent = page(1)}),
        // Tab 2.
        control(&S::chkMaskSSN, {.name = "chkMaskSSN", .at = {480, 300, 2000, 255}, .caption = "Mask SSN", .parent = page(2)}),
        control(&S::optDisplayWhereconditionOnly, {.name = "optDisplayWhereconditionOnly", .at = {480, 780, 6000, 255},
                                                   .caption = "Display OpenReport WhereCondition Parameter Only",
                                                   .parent = page(2)}),
        control(&S::optPrint_Preview, {.name = "optPrint_Preview", .at = {480, 1140, 2000, 255}, .caption = "Preview",
                                       .parent = page(2)}),
        control(&S::optPrint_Printer, {.name = "optPrint_Printer", .at = {480, 1500, 2000, 255}, .caption = "Printer",
                                       .parent = page(2)}),
        control(&S::cmdProduceReport, {.name = "cmdProduceReport", .at = {480, 2100, 2000, 420}, .caption = "Produce &Report",
                                       .parent = page(2)}),
        // Tab 5.
        label(&S::lblQualification_level, "lblQualification_level", "Qualification Level", 5, 120, 180, 2000),
        control(&S::cbosQualification_level,
                {.name = "cbosQualification_level", .at = {120, 450, 2600, 315}, .parent = page(5), .data = "datStandards_picklist",
                 .columns = {{.caption = "Qualification Level", .field = "standard_name", .width = 2400}},
                 .listField = "standard_name"}),
        // Its text wraps onto two lines (set after the build).
        control(&S::lblQualification_note, {.name = "lblQualification_note", .at = {3000, 180, 6800, 660}, .parent = page(5)}),
        label(&S::lblApprovedBy, "lblApprovedBy", "Approved By", 5, 120, 1200, 2000),
        box(&S::txtApprovedBy, "txtApprovedBy", 5, 120, 1470, 4000),
        label(&S::lblDate, "lblDate", "Date Approved", 5, 120, 1900, 2000),
        box(&S::txtDate, "txtDate", 5, 120, 2170, 1400),
        label(&S::lblTitle, "lblTitle", "Title of Approved By ", 5, 120, 2600, 2400),
        box(&S::txtTitle, "txtTitle", 5, 120, 2870, 4000),
        // Tab 6.
        label(&S::lblJob_code, "lblJob_code", "Job Code:", 6, 120, 300, 1200),
        control(&S::cbosJob_code,
                {.name = "cbosJob_code", .at = {1400, 270, 1600, 315}, .parent = page(6), .data = "datJobs_skills",
                 .columns = {{.caption = "Job Code", .field = "job_code", .width = 1200},
                             {.caption = "Risk Type", .field = "job_risk_type", .width = 900},
                             {.caption = "Job Title", .field = "job_title", .width = 3000}},
                 .listField = "job_code"}),
        label(&S::lblJob_risk_type, "lblJob_risk_type", "Risk Type:", 6, 120, 720, 1200),
        box(&S::txtJob_risk_type, "txtJob_risk_type", 6, 1400, 690, 900),
        label(&S::lblJob_title, "lblJob_title", "Job Title:", 6, 120, 1140, 1200),
        box(&S::txtJob_title, "txtJob_title", 6, 1400, 1110, 5000),
        // Tab 7.
        control(&S::grdtScheduled_training,
                {.name = "grdtScheduled_training", .at = {120, 120, 10000, 4100}, .caption = "Scheduled Courses",
                 .parent = page(7), .data = "datScheduled_training",
                 .columns = {{.caption = "Course Code", .field = "ts_course_code", .width = 1100},
                             {.caption = "Risk Type", .field = "ts_risk_type", .width = 900},
                             {.caption = "Course Date", .field = "ts_start_date", .width = 1100, .format = "mm/dd/yyyy"},
                             {.caption = "Instructor", .field = "ts_instructor", .width = 1800},
                             {.caption = "Location", .field = "ts_facility_name", .width = 1800},
                             {.caption = "Hours", .field = "ts_hours", .width = 700},
                             {.caption = "Host Agency", .field = "ts_sponsor_agency", .width = 1500}}}),
        // Tab 8.
        label(&S::lblCourse_code, "lblCourse_code", "Course Code:", 8, 120, 300, 1200),
        control(&S::cbosCourse_code,
                {.name = "cbosCourse_code", .at = {1400, 270, 1600, 315}, .parent = page(8), .data = "datCourses",
                 .columns = {{.caption = "Course Code", .field = "course_code", .width = 1200},
                             {.caption = "Risk Type", .field = "risk_type", .width = 900},
                             {.caption = "Course Title", .field = "course_title", .width = 3000}},
                 .listField = "course_code"}),
        label(&S::lblCourse_Risk_type, "lblCourse_Risk_type", "Risk Type:", 8, 120, 720, 1200),
        box(&S::txtCourse_Risk_type, "txtCourse_Risk_type", 8, 1400, 690, 900),
        label(&S::lblCourse_title, "lblCourse_title", "Course Title:", 8, 120, 1140, 1200),
        box(&S::txtCourse_title, "txtCourse_title", 8, 1400, 1110, 5000),
        // Tab 9.
        control(&S::grdtTraining_Needs,
                {.name = "grdtTraining_Needs", .at = {120, 120, 10000, 4100}, .caption = "Training Needs", .parent = page(9),
                 .data = "datTraining_needs",
                 .columns = {{.caption = "Job Code", .field = "tn_job_code", .width = 1000},
                             {.caption = "Risk Type", .field = "tn_risk_type", .width = 900},
                             {.caption = "Functional Area", .field = "job_functional_area", .width = 1500},
                             {.caption = "Job Title", .field = "job_title", .width = 2500},
                             {.caption = "Total Needs", .field = "tn_total_needs", .width = 1000},
                             {.caption = "tn_state_nwcg", .field = "tn_state_nwcg", .width = 1500},
                             {.caption = "tn_org_level1", .field = "tn_org_level1", .width = 1500},
                             {.caption = "tn_org_level2", .field = "tn_org_level2", .width = 1500},
                             {.caption = "tn_org_level3", .field = "tn_org_level3", .width = 1500},
                             {.caption = "tn_org_level4", .field = "tn_org_level4", .width = 1500}}}),
        // Tabs 4 and 10.
        control(&S::lblcboPC, {.name = "lblcboPC", .at = {120, 120, 2400, 255}, .caption = "Type in name wanted", .parent = page(4)}),
        control(&S::cboPC, {.name = "cboPC", .at = {120, 390, 4600, 315}, .parent = page(4), .editable = true}),
        control(&S::lblPersonsCaption, {.name = "lblPersonsCaption", .at = {120, 780, 4600, 255},
                                        .caption = "Person(s) actually selected: 0", .parent = page(4)}),
        control(&S::lblSelGrid, {.name = "lblSelGrid", .at = {5400, 780, 3000, 255}, .caption = "Persons Selected", .parent = page(4)}),
        control(&S::cmdClearAll, {.name = "cmdClearAll", .at = {5400, 330, 2000, 380}, .caption = "Clear All Selections",
                                  .parent = page(4)}),
        control(&S::cmdClearEmpStatus, {.name = "cmdClearEmpStatus", .at = {120, 3840, 2000, 380},
                                        .caption = "Clear All Selections", .parent = page(10)}),
        // Outside the tabs.
        control(&S::lblBarCode, {.name = "lblBarCode", .at = {3000, 5620, 3800, 240}, .caption = "Processing Bar Code Data"}),
        control(&S::LblBarCodeMsg, {.name = "LblBarCodeMsg", .at = {3000, 5860, 3800, 240}}),
        control(&S::prgReport, {.name = "prgReport", .at = {120, 5700, 1800, 255}}),
        control(&S::cmdCancelReport, {.name = "cmdCancelReport", .at = {1980, 5640, 900, 420}, .caption = "Cancel"}),
    };
}

// Each tuple gives the caption, the array column, the width and whether the column is a check box.
// The array column has to agree with the layout in which the owning step fills its array.
ui::ArrayGrid* arrayGrid(QWidget* parent, const char* name, QList<std::tuple<const char*, int, int, bool>> columns)
{
    auto* g = new ui::ArrayGrid(parent);
    g->setObjectName(QLatin1String(name));
    for (const auto& [caption, col, width, check] : columns)
        g->addColumn(QLatin1String(caption), col, width, check);
    return g;
}

} // namespace

// The order matters. The pages come first because the declared controls name them as parents, the
// grids and the organisation panel need those pages and controls, and the steps take finished
// pointers. The signals are connected last, so nothing built on the way is taken for the choice of
// a report.
frmRptReq_Generic::frmRptReq_Generic(QWidget* parent) : RecordScreen(ScreenGuard::object(QStringLiteral("frmRptReq_Generic")), parent)
{
    setObjectName(QStringLiteral("frmRptReq_Generic"));
    setWindowTitle(gsRptReq_Caption());
    // Makes this window the requester of the report program; letGo() in unloading() is its
    // counterpart.
    ReportProgram::instance().setRequester(this);
    vstRptReq = new ui::TabStrip(this);
    vstRptReq->setObjectName(QStringLiteral("vstRptReq"));
    // A step id is passed straight to setTab, so the pages have to be added in id order. The name
    // set here is the one the declarations look for as parent.
    for (int i = 0; i < 12; ++i) {
        auto* w = new QWidget(vstRptReq);
        w->setObjectName(page(i));
        w->setProperty("Index", i);
        fraRptReq[static_cast<size_t>(i)] = w;
        vstRptReq->addTab(w, kTabCaptions.at(i));
    }
    // Twelve captions take three rows of tabs; the pages' controls fit the height the rows leave.
    vstRptReq->setMultiRow(true);
    placeTwips(vstRptReq, 60, 60, 10440, 5460);
    QList<forms::Control> controls = declarations();
    // These entries are changed before forms::build reads them; a change to the list after the
    // build would no longer move a control.
    QList<forms::Control> org = gOrgFilterPanel_Controls(panel, 60, 300);
    org[0].parent = page(3);
    org[0].at.width = 10200; // within the page; without Apply Filter its combos end at 9420
    forms::build(this, controls + org);
    resize(platform::twipsToPixels(10600), platform::twipsToPixels(6400));
    // The organisation lists report their failures under the sources this screen always had.
    panel.datNWCGs->setProperty(forms::kErrorSourceProperty, QStringLiteral(".datNWCGs_Validate"));
    // The error source counts from 1 and the array from 0: datOrgs_Level[0] reports as
    // .datOrgs_Level_Error(1) and datOrgs_Level[3] as .datOrgs_Level_Error(4).
    for (int n = 1; n <= 4; ++n)
        panel.datOrgs_Level[static_cast<size_t>(n - 1)]->setProperty(forms::kErrorSourceProperty,
                                                                     QStringLiteral(".datOrgs_Level_Error(%1)").arg(n));

    // Every report's name shows whole; its description can be read whole in the text editor too.
    grdtReports = arrayGrid(fraRptReq[0], "grdtReports",
                            {{"Name", 0, 2850, false}, {"Description", 1, 6600, false}, {"agoo_obj_name", 2, 1600, false}});
    placeTwips(grdtReports, 120, 120, 10000, 4100);
    grdtReports->setColumnButton(kReportsDescriptionColumn, true);
    // The report's own name is the program's, read by the steps; the user chooses by the other two.
    grdtReports->setColumnHidden(2, true);
    // The tick takes column 0 here, the name 1 and the id 2. SelGrid beside it has no tick, so
    // name and id sit one column lower there, which is why the same id format goes to column 2 in
    // this grid and to column 1 in the other.
    grdtPersons = arrayGrid(fraRptReq[4], "grdtPersons",
                            {{"Selected", 0, 800, true}, {"Name (Last, First, Mid)", 1, 2600, false}, {"Person ID", 2, 1100, false}});
    placeTwips(grdtPersons, 120, 1050, 5000, 3150);
    grdtPersons->setColumnFormat(2, QStringLiteral("000-00-0000"));
    SelGrid = arrayGrid(fraRptReq[4], "SelGrid", {{"Name (Last, First, Mid)", 0, 2800, false}, {"Person ID", 1, 1100, false}});
    placeTwips(SelGrid, 5400, 1050, 4700, 3150);
    SelGrid->setColumnFormat(1, QStringLiteral("000-00-0000"));
    grdEmpStatus = arrayGrid(fraRptReq[10], "grdEmpStatus",
                             {{"Selected", 0, 800, true}, {"Employment Status", 1, 2000, false}, {"Description", 2, 4000, false}});
    placeTwips(grdEmpStatus, 120, 120, 10000, 3600);
    grdIncidents = arrayGrid(fraRptReq[11], "grdIncidents",
                             {{"Selected", 0, 800, true}, {"Start Date", 1, 1200, false}, {"Incident Number", 2, 1800, false},
                              {"Incident Name", 3, 4000, false}});
    placeTwips(grdIncidents, 120, 120, 10000, 4100);

    auto timer = [this](const char* name, int interval) {
        auto* t = new ui::Timer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        return t;
    };
    // Drives the bar-code ticker of this window. The other two timers are handed to the person and
    // employment status steps and are not touched here again.
    tmrBarCodeMsg = timer("tmrBarCodeMsg", 2000);
    tmrSelPersons = timer("tmrSelPersons", 5);
    tmrSelEmpStatus = timer("tmrSelEmpStatus", 5);

    txtWhereCondition->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblQualification_note->setWordWrap(true);
    lblQualification_note->setText(QStringLiteral("Select a value from the list to print only Qualifications for the level "
                                                  "selected.  Leave this blank to print all qualifications in order of "
                                                  "priority position."));
    // Rows are picked in these two lists, not edited, so adding, updating and deleting are all
    // turned off.
    for (ui::RecordGrid* g : {grdtScheduled_training, grdtTraining_Needs}) {
        g->permissions().setAllowAddNew(false);
        g->permissions().setAllowUpdate(false);
        g->permissions().setAllowDelete(false);
    }
    // mBarCodeLabels compares its argument with the current visibility, so the hidden state set
    // here is what lets its first call with true take effect.
    lblBarCode->hide();
    LblBarCodeMsg->hide();
    prgReport->hide();
    cmdCancelReport->hide();
    // Both stay off until mTabChanged works them out from the step list.
    cmdNext->setEnabled(false);
    cmdPrevious->setEnabled(false);

    // The panel serves as a plain filter page without an Apply button of its own: the unit is
    // taken when the user presses Next, through RptStateOrgsStep::leave().
    OrgFilterOptions o;
    o.caption = gsRptReq_Caption();
    o.title = kTabCaptions.at(kTabStateOrgs) + QStringLiteral(" Edit");
    o.rule = {.testState = false, .focusOnLevelFailure = true, .testOla = true};
    o.leaveChecks = false;
    o.stateLeaveTitle = QString();
    o.leadingDashStays = true;
    o.applyButton = false;
    mPanel = new OrgFilterPanel(this, panel, o);
    // No list of this window is refilled at the moment the unit changes, so the callback has
    // nothing to do and answers true. The person and needs lists catch up in their prepare() when
    // their step comes.
    mPanel->reload = [](const OrgUnitChoice&) { return true; };
    mPanel->attach();

    // Each step is handed its page's controls and the request.
    mReports = new RptReportsStep(grdtReports);
    // From here on the steps share mRequest by reference: what one writes in leave() a later one
    // can read in prepare(), and the window reads the sum when the report is produced.
    // RptReportsStep gets no reference, so mReports_RowChange copies the report's name into the
    // request itself.
    mCriteria = new RptCriteriaStep(txtWhereCondition, mRequest);
    mFinish = new RptFinishStep({chkMaskSSN, optDisplayWhereconditionOnly, optPrint_Preview, optPrint_Printer}, mRequest);
    mStateOrgs = new RptStateOrgsStep(*mPanel, panel.cbosState_nwcg, panel.datNWCGs, mRequest);
    mPersons = new RptPersonsStep({grdtPersons, SelGrid, cboPC, lblPersonsCaption, cmdClearAll, tmrSelPersons}, mRequest);
    // The controls are matched to the struct by position. txtApprovedBy, txtDate and txtTitle
    // share one type, so a swapped pair would compile and put the texts into the wrong boxes.
    mQualLevel =
        new RptQualLevelStep({cbosQualification_level, datStandards_picklist, txtApprovedBy, txtDate, txtTitle}, mRequest);
    mJobCode = new RptJobCodeStep({cbosJob_code, txtJob_risk_type, txtJob_title, datJobs_skills}, mRequest);
    mScheduledCourse = new RptScheduledCourseStep(grdtScheduled_training, datScheduled_training, mRequest);
    mCourseCode = new RptCourseCodeStep({cbosCourse_code, txtCourse_Risk_type, txtCourse_title, datCourses}, mRequest);
    mTrainingNeeds = new RptTrainingNeedsStep(grdtTraining_Needs, datTraining_needs, mRequest);
    mEmploymentStatus = new RptEmploymentStatusStep(grdEmpStatus, cmdClearEmpStatus, tmrSelEmpStatus, mRequest);
    mIncidents = new RptIncidentsStep(grdIncidents, mRequest);

    // The tabs move only through Next and Previous.
    vstRptReq->setEvents(this);
    connect(vstRptReq, &ui::TabStrip::tabChanged, this, [this](int) { mTabChanged(); });
    // One click on a new row can raise both signals; mReports_RowChange ignores the second because
    // the row is the same. The click is needed for a row that is current already and so raises no
    // row change.
    connect(grdtReports, &ui::ArrayGrid::rowColChange, this, [this] { mReports_RowChange(); });
    connect(grdtReports, &QAbstractItemView::clicked, this, [this] { mReports_RowChange(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { cmdPrevious_Click(); });
    connect(cmdProduceReport, &QPushButton::clicked, this, [this] { cmdProduceReport_Click(); });
    // This raises a flag and nothing more. The progress callback in mProduce reads it at the next
    // step and answers false, so the run ends at a step boundary and not at once.
    connect(cmdCancelReport, &QPushButton::clicked, this, [this] { mbCancelReport = true; });
    cboPC->installEventFilter(this);
    ui::openListAtTypedText(cboPC);
    for (ui::RecordGrid* g : {grdtScheduled_training, grdtTraining_Needs})
        g->setEvents(this);
    // Each tick adds a plus sign, except that multiples of 4 add the word and tick 13 starts over.
    // From 0 the first twelve ticks give three signs and the word, three times; tick 13 replaces
    // the text by a single sign and sets the count to 1, so the next word comes at 4 again.
    // Without the restart the text would keep growing past its label.
    connect(tmrBarCodeMsg, &ui::Timer::timeout, this, [this] {
        ++miBarCodeMsg_Ticks;
        if (miBarCodeMsg_Ticks % 4 == 0) {
            LblBarCodeMsg->setText(LblBarCodeMsg->text() + QStringLiteral("Working"));
        } else if (miBarCodeMsg_Ticks % 13 == 0) {
            LblBarCodeMsg->setText(QStringLiteral("+"));
            miBarCodeMsg_Ticks = 1;
        } else {
            LblBarCodeMsg->setText(LblBarCodeMsg->text() + u'+');
        }
    });
}

// GoOn is answered only while mShowStep has tabByCode set. A click or a key on the tab strip is
// therefore refused, and no step can be skipped without its check. An unset property reads as
// false, so refusal is the default.
ui::Answer frmRptReq_Generic::beforeTabChange(ui::TabStrip&, int)
{
    return property("tabByCode").toBool() ? ui::Answer::GoOn : ui::Answer::Cancel;
}

frmRptReq_Generic::~frmRptReq_Generic() = default;

// Return and the keypad's Enter are different keys in Qt, so both are tested. The event goes on to
// the base class in either case, and its answer decides whether the box still sees it.
bool frmRptReq_Generic::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the type-ahead box toggles the person its text names (as the list shows the name).
    if (watched == cboPC && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            mPersons->typedEnter();
    }
    return RecordScreen::eventFilter(watched, event);
}

// The base class is asked first, and for other grids its answer stands. For the two pick lists a
// Cancel from gGrid_SelBookmarks_Reduce overrides it; otherwise the base answer is returned, so a
// Cancel from either side wins.
ui::Answer frmRptReq_Generic::selChange(ui::RecordGrid& grid)
{
    const ui::Answer answer = RecordScreen::selChange(grid);
    if (&grid != grdtScheduled_training && &grid != grdtTraining_Needs)
        return answer;
    return gGrid_SelBookmarks_Reduce(&grid) == ui::Answer::Cancel ? ui::Answer::Cancel : answer;
}

// For the two pick lists the error is reported under the grid's own name, for example the caption
// followed by .grdtTraining_Needs_Error, and kDataErrContinue replaces the response of the base
// class. Other grids keep the base response.
int frmRptReq_Generic::error(ui::RecordGrid& grid, int dataErr)
{
    const int response = RecordScreen::error(grid, dataErr);
    if (&grid != grdtScheduled_training && &grid != grdtTraining_Needs)
        return response;
    gError_Handler(dataErr, gsRptReq_Caption() + QLatin1Char('.') + grid.objectName() + QStringLiteral("_Error"));
    return ui::kDataErrContinue;
}

// Fills the report list and puts the wizard on a single Reports step; with one step mTabChanged
// keeps Next off. The training needs start empty and disabled. The statuses and incidents are read
// later, in firstActivation.
void frmRptReq_Generic::mLoad()
{
    gCenterForm(this);
    mbUnloadOnActivate = false;
    if (!gbPrinter_Defined()) {
        ui::msgBox(QStringLiteral("No printer is defined for this computer.  You will need to define a default printer before "
                                  "previewing or printing reports."),
                   ui::OKOnly, QStringLiteral("Zefra"));
        // Loading still runs to its end; firstActivation reads this flag and closes the window.
        mbUnloadOnActivate = true;
    }
    mReports->obtain();
    mRequest.steps = {{kTabReports, false}};
    mRequest.stepIndex = 0;
    mShowStep();
    mFinish->obtainDisplaySwitch();
    mIncidents->forget();
    mTrainingNeeds->obtain(true);
    gGrid_FitColumnsToRows(grdtScheduled_training);
}

void frmRptReq_Generic::firstActivation()
{
    if (mbUnloadOnActivate) {
        // Queued so that the activation can finish first: unloading directly would take the window
        // away in the middle of its own event. The return leaves the lists unfilled, as the window
        // is about to go.
        QMetaObject::invokeMethod(this, [this] { unload(); }, Qt::QueuedConnection);
        return;
    }
    // Without the reports interface the wizard can still be walked through, but Produce Report is
    // off. An empty report list turns the button off too, without a message.
    if (!gbReports_Available) {
        cmdProduceReport->setEnabled(false);
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("The Reports interface has not been properly established.  You will NOT be able to Produce "
                                  "any Reports during this session. "),
                   ui::OKOnly | ui::Exclamation, gsRptReq_Caption());
    } else if (mReports->count() == 0) {
        cmdProduceReport->setEnabled(false);
    }
    try {
        // Both let their errors out, so a failure in the status list also skips the incidents. The
        // error is reported once and the window stays open.
        mEmploymentStatus->obtain();
        mIncidents->obtain();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, gsRptReq_Caption() + QStringLiteral(".Form_Activate_Error"));
    }
    mPersons->clearSelection();
    mShowStep();
    gMainWindow_NormalPointer(this);
}

// Closing during a run is only noted. The flag stops the run at its next progress step, false
// keeps the window alive because the run still uses it, and the Producing guard in
// cmdProduceReport_Click unloads it afterwards. With no run going on, the base class decides.
bool frmRptReq_Generic::queryUnload()
{
    if (mbProducing) {
        mbCancelReport = true;
        mbCloseAfterRun = true;
        cmdCancelReport->setEnabled(false);
        return false;
    }
    return RecordScreen::queryUnload();
}

// The needs-only mode is switched off here so that it does not carry over to the next time the
// window is opened.
void frmRptReq_Generic::unloading()
{
    ReportProgram::instance().letGo();
    gbRptReq_NeedsOnly = false;
    RecordScreen::unloading();
}

// The tool tip is where the block is kept, not just shown. mbNextStep_OK refuses to leave the
// Reports step while Next has one, and mValidate_DataFilter_Self then skips its check. An empty
// text lifts the block, so a tool tip put on Next for another purpose would stop the wizard.
void frmRptReq_Generic::mSetBlock(const QString& text)
{
    cmdNext->setToolTip(text);
    cmdPrevious->setToolTip(text);
}

// Starts the request anew for the report in the current row. The order matters: the old block is
// lifted first, the data filter comes before the steps because the built-in list depends on
// self(), and the check for the user's person comes last so that it can see a block the data
// filter has set.
void frmRptReq_Generic::mReports_RowChange()
{
    if (mReports->count() == 0)
        return;
    const int r = grdtReports->row();
    // Row 0 and a property never set both read as 0, so reportRowSet tells them apart. Without
    // this test a second signal for the same row would throw away the filters the user has already
    // entered.
    if (r == property("reportRow").toInt() && property("reportRowSet").toBool())
        return;
    setProperty("reportRow", r);
    setProperty("reportRowSet", true);
    mSetBlock(QString());
    mRequest.report = mReports->reportName();
    mRequest.forgetFilters();
    mPersons->forget();
    mTrainingNeeds->obtain(true);
    // The employment statuses are a choice for this report only: the ticks and the condition start again.
    try {
        mEmploymentStatus->obtain();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, gsRptReq_Caption() + QStringLiteral(".mObtain_Employment_statuses_Error"));
    }
    // The data filter and the Self condition belong to the report chosen now, whatever its steps.
    mAGO_Apply_DataFilter_Self();
    // The step table goes before the built-in steps. Its false covers both an empty result and a
    // read error, and either way the built-in list is tried next.
    if (mPrepSteps_AsPer_rptreq_rpt_steps()) {
        mValidate_DataFilter_Self();
        return;
    }
    // No value means the report is unknown here too. The block then holds the user on the Reports
    // step, and the later check is not reached, so it cannot replace this reason with another.
    const std::optional<QList<RptStep>> steps = gRptReq_BuiltInSteps(mRequest.report, mRequest.self());
    if (!steps) {
        mSetBlock(kNoSteps);
        return;
    }
    mValidate_DataFilter_Self();
    mRequest.steps = *steps;
    mRequest.stepIndex = 0;
    // Choosing a report does not change the tab, so mTabChanged does not run and Next has to be
    // enabled here.
    cmdNext->setEnabled(true);
}

// Reads the steps into a local list and hands them over only when the whole result was read, so an
// error halfway leaves the request's steps untouched. stepsFromTable is cleared first and set on
// success alone, because RptRequest::where() passes it on when it builds the condition.
bool frmRptReq_Generic::mPrepSteps_AsPer_rptreq_rpt_steps()
{
    mRequest.stepsFromTable = false;
    QList<RptStep> steps;
    try {
        eng::Recordset rs = gdbApplication.openRecordset(
            eng::SqlFragment(" Select rrrs_step_id, rrrs_step_required FROM   tbl_zefra_rptreq_rpt_steps  WHERE  rrrs_rpt_name = ? "
                             " ORDER BY     rrrs_step_seq ",
                             {mRequest.report}),
            eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext()) {
            const QVariant id = rs.value(0);
            // A step id has to be one of the twelve tab numbers, 0 to 11. A null, -1 or 12 raises
            // the error caught below, which gives up the whole list from the table and not just
            // this row: a wizard lacking one of its filters would produce a wider report.
            if (id.isNull() || id.toInt() < 0 || id.toInt() > 11)
                throw eng::RaisedError(94, QStringLiteral("Invalid use of Null"), QStringLiteral("DAO.Field"));
            // Any value other than 0 makes the step required; a null reads as 0 and leaves it
            // optional.
            steps.append({static_cast<qint16>(id.toInt()), rs.value(1).toInt() != 0});
        }
        rs.close();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, gsRptReq_Caption() + QStringLiteral(".mPrepSteps_AsPer_rptreq_rpt_steps_Error"));
        return false;
    }
    if (steps.isEmpty())
        return false;
    mRequest.steps = steps;
    mRequest.stepIndex = 0;
    cmdNext->setEnabled(true);
    mRequest.stepsFromTable = true;
    return true;
}

// Fetches the user's data filter for the chosen report and tells the unit step whether it is OLA.
// That call is made with false as well, so a limit left by the report chosen before is taken off
// again.
void frmRptReq_Generic::mAGO_Apply_DataFilter_Self()
{
    mRequest.dataFilter = gsAGO_ObtainDataFilter(mRequest.report);
    mStateOrgs->applyDataFilter(mRequest.dataFilter.compare(gsAGO_FilterOLA, Qt::CaseInsensitive) == 0);
    if (mRequest.dataFilter.compare(gsAGO_FilterSelf, Qt::CaseInsensitive) != 0)
        return;
    // The comparison above ignores case but RptRequest::self() does not, so a filter spelled in
    // other letters is replaced by the constant. Otherwise the later self() tests would take the
    // user for an unlimited one.
    mRequest.dataFilter = gsAGO_FilterSelf;
    if (!gbRptReq_IsSelfReport(mRequest.report)) {
        // A person-limited user gets no report the persons filter cannot limit.
        gRptReq_StepNotDefined(QStringLiteral("mAGO_Apply_DataFilter_Self"));
        mSetBlock(gsRptReq_StepNotDefined());
    }
}

// Runs for a Self report with no block set yet, so the first reason found is the one the user
// reads. The Self condition limits the report to the user's own person, and a user without one
// cannot get past the Reports step.
void frmRptReq_Generic::mValidate_DataFilter_Self()
{
    if (!mRequest.self() || !cmdNext->toolTip().isEmpty())
        return;
    if (!gbAUG_UserHasPerson(false, QStringLiteral("0"), QStringLiteral("User-Person Does Not Exist")))
        mSetBlock(QStringLiteral("You Must be Associated with a Person to Produce the selected Report.\r\n\r\nIf this problem "
                                 "persists, contact the Zefra Manager/System Administrator."));
}

// The property is set just around setTab, which is what beforeTabChange looks for. mTabChanged is
// called directly as well, because showing the tab that is current already need not raise
// tabChanged; running it twice gives the same result.
void frmRptReq_Generic::mShowStep()
{
    setProperty("tabByCode", true);
    vstRptReq->setTab(mRequest.stepId(mRequest.stepIndex));
    setProperty("tabByCode", false);
    mTabChanged();
}

void frmRptReq_Generic::mTabChanged()
{
    const int tab = vstRptReq->tab();
    // The tab strip itself never holds the focus over a change (the keyboard moved the wizard):
    // the new tab's main control takes it. The buttons follow the tab either way, or Next would stay
    // disabled on a step that the last one's Previous reached.
    if (vstRptReq->hasFocus())
        mSetfocusAccordingToTab();
    cmdPrevious->setEnabled(tab != kTabReports);
    // On the Reports tab the number of steps decides, elsewhere whether this tab is the last
    // step's. With the steps 0, 3, 2 Next is on at 0 since there are three, on at 3, and off at 2,
    // which is stepId(2). The test goes by tab, so the last step's tab must not appear earlier in
    // the list.
    cmdNext->setEnabled(tab == kTabReports ? mRequest.stepCount() > 1 : tab != mRequest.stepId(mRequest.stepCount() - 1));
}

// Tabs without a case keep the focus where it is; for Employment Status cmdNext_Click sets it on
// the list itself. A target that is disabled is passed over, since it could not take the focus.
void frmRptReq_Generic::mSetfocusAccordingToTab()
{
    QWidget* target = nullptr;
    switch (vstRptReq->tab()) {
    case kTabReports:
        target = grdtReports;
        break;
    case kTabCriteria:
        target = txtWhereCondition;
        break;
    case kTabFinish:
        // Next is disabled here and hands the focus on; a Space meant for it must not tick "Mask SSN",
        // which is stored at once.
        target = cmdProduceReport->isEnabled() ? static_cast<QWidget*>(cmdProduceReport) : cmdPrevious;
        break;
    case kTabStateOrgs:
        target = panel.cbosState_nwcg;
        break;
    case kTabPersons:
        target = grdtPersons;
        break;
    case kTabQualLevel:
        target = cbosQualification_level;
        break;
    case kTabJobCode:
        target = cbosJob_code;
        break;
    case kTabScheduledCourse:
        target = grdtScheduled_training;
        break;
    case kTabCourseCode:
        target = cbosCourse_code;
        break;
    case kTabTrainingNeeds:
        target = grdtTraining_Needs;
        break;
    default:
        return;
    }
    // The program moved the focus: its frame shows, so the user sees where the next key goes.
    if (target && target->isEnabled())
        target->setFocus(Qt::ShortcutFocusReason);
}

// The order carries the data. mbNextStep_OK lets the current step write its condition into the
// request, mPrep_NextStep builds the following step from it while stepIndex still points at the
// current one, and only then does the tab move. Focus and stored values come after that, because a
// widget on a hidden page cannot take the focus.
void frmRptReq_Generic::cmdNext_Click()
{
    ui::Hourglass busy;
    if (!mbNextStep_OK(true))
        return;
    if (mRequest.stepIndex + 1 >= mRequest.stepCount())
        return;
    mPrep_NextStep();
    ++mRequest.stepIndex;
    mShowStep();
    switch (vstRptReq->tab()) {
    case kTabEmploymentStatus:
        grdEmpStatus->setFocus();
        break;
    case kTabQualLevel:
        mQualLevel->enter();
        break;
    case kTabPersons:
        grdtPersons->setFocus();
        break;
    case kTabStateOrgs:
        mStateOrgs->enter();
        break;
    case kTabFinish:
        mFinish->enter();
        mSetfocusAccordingToTab();
        break;
    default:
        break;
    }
}

// Going back checks nothing and reads nothing from the page. Conditions already in the request
// stay there until their step is left through Next again or another report is chosen.
void frmRptReq_Generic::cmdPrevious_Click()
{
    if (mRequest.stepIndex <= 0)
        return;
    --mRequest.stepIndex;
    mShowStep();
}

// Asks the current step to check its page and take its condition; true lets Next go on. Steps that
// answer with an RptRefusal share the message box at the end, which showMessage can silence. The
// unit and incident steps are told to the user on their own way, whatever showMessage says.
bool frmRptReq_Generic::mbNextStep_OK(bool showMessage)
{
    const int tab = vstRptReq->tab();
    const QString title = kTabCaptions.value(tab);
    RptRefusal refusal;
    QString boxTitle = title;
    switch (tab) {
    case kTabReports:
        if (!cmdNext->toolTip().isEmpty()) {
            grdtReports->setFocus();
            refusal = cmdNext->toolTip();
            boxTitle = title + QStringLiteral(" -- Edit Error");
        }
        break;
    // Any text may leave this step: the condition is read by mCriteria->fill() when the report is
    // produced.
    case kTabCriteria:
        return true;
    case kTabStateOrgs:
        return mStateOrgs->leave();
    case kTabPersons:
        refusal = mPersons->leave();
        break;
    case kTabQualLevel:
        refusal = mQualLevel->leave();
        break;
    case kTabJobCode:
        refusal = mJobCode->leave();
        break;
    case kTabScheduledCourse:
        refusal = mScheduledCourse->leave();
        break;
    case kTabCourseCode:
        refusal = mCourseCode->leave();
        break;
    case kTabTrainingNeeds:
        refusal = mTrainingNeeds->leave();
        break;
    case kTabEmploymentStatus:
        // Other statuses, or another unit: the person list is built again.
        mPersons->forgetIfStale(mEmploymentStatus->leave());
        return true;
    case kTabIncidents:
        if (mIncidents->leave())
            return true;
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("Please select an Incident."), ui::OKOnly | ui::Exclamation, QStringLiteral("Zefra"));
        return false;
    // A tab without a case cannot be left by Next. Finish is one of them, and as the last step it
    // has Next turned off already.
    default:
        refusal = gsRptReq_StepNotDefined();
        boxTitle = title + QStringLiteral(".mbNextStep_OK");
        break;
    }
    if (refusal && showMessage) {
        gSound_Beep(1);
        ui::msgBox(*refusal, ui::OKOnly | ui::Exclamation, boxTitle);
    }
    return !refusal;
}

// Looks one step ahead, so it has to run before stepIndex is raised and after cmdNext_Click has
// made sure that a next step exists. The steps named here depend on what earlier ones put into the
// request, as the person list does on the unit and the statuses.
void frmRptReq_Generic::mPrep_NextStep()
{
    const int next = mRequest.stepId(mRequest.stepIndex + 1);
    if (next == kTabStateOrgs)
        mStateOrgs->prepare();
    if (next == kTabPersons)
        mPersons->prepare();
    if (next == kTabTrainingNeeds)
        mTrainingNeeds->prepare();
}

// Switches the labels and the ticker together and does nothing when they are in the wanted state,
// so it may be called again at the end of a run. isVisibleTo asks whether the label would show
// along with the window, which gives the right answer even while the window itself is hidden.
void frmRptReq_Generic::mBarCodeLabels(bool show)
{
    if (show == lblBarCode->isVisibleTo(this))
        return;
    tmrBarCodeMsg->setEnabled(show);
    lblBarCode->setVisible(show);
    LblBarCodeMsg->setText(QString());
    LblBarCodeMsg->setVisible(show);
    miBarCodeMsg_Ticks = 0;
    if (show)
        QApplication::processEvents(); // seen before the work starts
}

// Runs one report through the given function with the wizard locked, and restores the wizard
// afterwards. The function must call the progress callback and stop when it answers false. Its own
// result is handed back, so the caller tells the user about a failure.
bool frmRptReq_Generic::mProduce(const std::function<bool(const ReportProgram::Progress&)>& produce, int view)
{
    mbCancelReport = false;
    // The locked steps hold Produce Report: the focus it loses meanwhile comes back to it, so that
    // a closed preview leaves the user where the report was asked for.
    const QPointer<QWidget> asking = focusWidget();
    // Next or Previous may be disabled already, so each state is saved and put back as it was;
    // entry i of wasEnabled belongs to entry i of locked.
    const QList<QWidget*> locked{vstRptReq, cmdNext, cmdPrevious};
    QList<bool> wasEnabled;
    for (QWidget* w : locked) {
        wasEnabled << w->isEnabled();
        w->setEnabled(false);
    }
    // Moving until the report process tells its first count.
    prgReport->setRange(0, 0);
    prgReport->setFormat(QString());
    prgReport->show();
    cmdCancelReport->setEnabled(true);
    cmdCancelReport->show();
    // This runs inside the report's own loop. processEvents draws the bar and lets a click on
    // Cancel or a close request set mbCancelReport; the flag is read right after it, so the
    // request counts in the same step.
    const bool ok = produce([this](const ReportProgram::Step& step) {
        gReportStep_Show(*prgReport, step);
        QApplication::processEvents();
        if (mbCancelReport)
            cmdCancelReport->setEnabled(false);
        return !mbCancelReport;
    });
    prgReport->hide();
    cmdCancelReport->hide();
    mBarCodeLabels(false);
    // Has to come before the focus is given back: Produce Report sits on a page of the tab strip
    // and cannot take the focus while the strip is disabled.
    for (int i = 0; i < locked.size(); ++i)
        locked.at(i)->setEnabled(wasEnabled.at(i));
    if (asking && asking->isVisible() && asking->isEnabled())
        asking->setFocus(Qt::OtherFocusReason);
    // The conditions are tested from left to right: the question comes only after a finished print
    // run that left a file, the file is opened only on Yes, and the last message appears only when
    // opening it fails.
    const QString file = ReportProgram::instance().lastFile();
    // Closed meanwhile: the user no longer waits for the file.
    if (ok && !mbCloseAfterRun && view == kViewPrint && !file.isEmpty() &&
        ui::msgBox(QStringLiteral("No printer is installed: the report was written to\n%1\n\nOpen it now?").arg(QDir::toNativeSeparators(file)),
                   ui::YesNo | ui::Information, gsRptReq_Caption()) == ui::Yes &&
        !ui::openDocument(file))
        ui::msgBox(QStringLiteral("No program to show PDF files is set up on this computer. The report stays in\n%1").arg(QDir::toNativeSeparators(file)),
                   ui::OKOnly | ui::Exclamation, gsRptReq_Caption());
    return ok;
}

// lastCancelled() speaks of the latest run, so this has to be called right after mProduce and
// before another run starts.
void frmRptReq_Generic::mReportNotProduced(const QString& message)
{
    if (ReportProgram::instance().lastCancelled()) {
        // The user's own choice: told, not warned; a window being closed is not told at all.
        if (!mbCloseAfterRun)
            ui::msgBox(message, ui::OKOnly | ui::Information, gsRptReq_Caption());
        return;
    }
    ui::msgBox(message, ui::OKOnly | ui::Critical, gsRptReq_Caption() + QStringLiteral(".cmdProduceReport_Click_Error -- Error"));
}

// Collects the two steps that Next does not read, criteria and finish, and then goes one of three
// ways: the test report with its typed condition, the display of the condition alone, or a real
// run. A card run first fills its own copy of the reports data. A run that fails leaves its text
// in message; a raised error ends in the catch below.
void frmRptReq_Generic::cmdProduceReport_Click()
{
    if (!gbPrinter_Defined()) {
        ui::msgBox(QStringLiteral("No printer is defined for this computer.  You will need to define a default printer before "
                                  "previewing or printing reports."),
                   ui::OKOnly, QStringLiteral("Zefra"));
        return;
    }
    mCriteria->fill();
    mFinish->fill();
    const QString name = mRequest.report;
    const bool self = mRequest.self();
    const bool display = mRequest.displayOnly;
    const int view = mRequest.view;
    QString message;
    // A close meanwhile waits for the run's end; the window then closes.
    mbProducing = true;
    // The destructor runs on every way out, early returns and errors included, so mbProducing
    // cannot stay set and block the closing of the window. The unload is queued because this
    // method is still at work on the window when the guard ends.
    struct Producing {
        frmRptReq_Generic* s;
        ~Producing()
        {
            s->mbProducing = false;
            if (s->mbCloseAfterRun)
                QMetaObject::invokeMethod(s, [w = s] { w->unload(); }, Qt::QueuedConnection);
        }
    } producing{this};
    try {
        // The test report takes its condition from the Criteria step alone and does not go through
        // RptRequest::where(). A Self user is refused, since nothing here would add the limit to
        // the user's own person to the typed text.
        if (name == u"rptTest") {
            if (self) {
                gRptReq_StepNotDefined(QStringLiteral("cmdProduceReport_Click"));
                return;
            }
            if (display) {
                gsGEWA_Edit(mRequest.typedCriteria, QStringLiteral("OpenReport WhereCondition Parameter:"), false);
                return;
            }
            // A refusal is a notice, not an error.
            if (const QString refusal = gsReports_TypedCriteriaRefusal(); !refusal.isEmpty()) {
                ui::msgBox(refusal, ui::OKOnly | ui::Information, gsRptReq_Caption());
                return;
            }
            ui::Hourglass busy;
            const QString criteria = mRequest.typedCriteria;
            // Capturing by reference holds because mProduce calls the function before it returns.
            const auto typed = [&](const ReportProgram::Progress& progress) {
                return ReportProgram::instance().produceTyped(criteria, view, &message, QString(), progress);
            };
            if (!mProduce(typed, view))
                mReportNotProduced(message);
            return;
        }
        // No value differs from an empty condition: it means that no condition can be built for
        // this report, and nothing is run.
        const std::optional<WhereCondition> where = mRequest.where();
        if (!where) {
            gRptReq_StepNotDefined(QStringLiteral("cmdProduceReport_Click"));
            return;
        }
        // The first 19 characters are compared in capitals, so rptIncidentQualCard and a longer
        // name such as rptIncidentQualCard2 both count as cards. Further down each of them is run
        // under the one name rptIncidentQualCard.
        const bool card = name.left(19).toUpper() == u"RPTINCIDENTQUALCARD";
        bool levelFlag = false;
        // For a Self user the level is left out and no approval texts are stored. For others the
        // texts are stored before the display switch is looked at, so this happens even when only
        // the condition is shown. A false ends the run, and the step has told the user why.
        if (card && !self) {
            levelFlag = !mRequest.qualificationLevel.isEmpty();
            if (!mQualLevel->storeCardDefaults())
                return;
        }
        if (display) {
            gsGEWA_Edit(where->jetText, QStringLiteral("OpenReport WhereCondition Parameter:"), false);
            return;
        }
        ui::Hourglass busy;
        WhereCondition reportWhere = *where;
        // The labels stay while the symbols are drawn too, which happens as the card is produced.
        struct Hide {
            // Covers the case where filling the copy throws before mProduce is reached. After a
            // normal run mProduce has hidden the labels already, and this second call finds
            // nothing to do.
            frmRptReq_Generic* s;
            ~Hide() { s->mBarCodeLabels(false); }
        } hide{this};
        // A card run fills and reads a copy of its own: no other run can replace its persons meanwhile.
        std::unique_ptr<ReportsRunCopy> cardRun;
        if (card) {
            // Comes before the ticker is stopped, because showing the labels starts it.
            mBarCodeLabels(true);
            {
                // The persons read so far take the ticker's place; the window answers meanwhile and
                // no click starts anything.
                tmrBarCodeMsg->setEnabled(false);
                // The job lives in a block of its own, so it has ended before the ticker takes the
                // label back.
                ui::LongJob job([this](qint64 done, qint64 total) {
                    LblBarCodeMsg->setText(ui::gsProgress_Text(done, total, QStringLiteral("persons")));
                });
                // The persons are limited by the report's condition and their qualifications by
                // the level, which is passed empty when none was chosen. The result has to outlive
                // mProduce, as the report reads from its path.
                cardRun = gFillBarCodeRun(gdbApplication, gsReportsMdb_Working, where->sql,
                                          levelFlag ? mRequest.qualificationLevel.sql : eng::SqlFragment(),
                                          [&job](qint64 done, qint64 total) { job.step(done, total); });
            }
            // Takes away the last count of persons, so the ticker starts on an empty label.
            LblBarCodeMsg->setText(QString());
            tmrBarCodeMsg->setEnabled(true);
            // The card reads the bar-code table just filled; the level has limited its qualifications.
            reportWhere = {};
        }
        const QString report = card ? QStringLiteral("rptIncidentQualCard") : name;
        // Stays empty for a report that is not a card, which has no copy of its own.
        const QString runReports = cardRun ? cardRun->path() : QString();
        const auto run = [&](const ReportProgram::Progress& progress) {
            return ReportProgram::instance().produce(report, view, reportWhere, &message, QString(), progress, runReports);
        };
        if (!mProduce(run, view))
            mReportNotProduced(message);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, gsRptReq_Caption() + QStringLiteral(".cmdProduceReport_Click_Error"));
    }
}

} // namespace zefra
