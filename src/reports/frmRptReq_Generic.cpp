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
#include "foundation/RecordValidation.h"
#include "foundation/ReportsInterface.h"
#include "foundation/Sound.h"
#include "foundation/modGridHelpers.h"
#include "platform/runtime/Clock.h"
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
#include <QPalette>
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

const QString kCaption = QStringLiteral("Zefra   Report Request");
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
// The report list's own caption, which heads the description window with the column's.
const QString kReportsGridCaption = QStringLiteral("Reports");
const QString kNoSteps = QStringLiteral("The steps required to produce the Selected Report have not yet been defined.");
const QString kTrainingNeedsSql = QStringLiteral(
    " SELECT      tbl_zefra_training_needs.*      ,job_title     ,job_functional_area  FROM   tbl_zefra_training_needs "
    " INNER JOIN tbl_zefra_jobs_skills          ON tbl_zefra_jobs_skills.job_code       = tbl_zefra_training_needs.tn_job_code "
    "         AND tbl_zefra_jobs_skills.job_risk_type  = tbl_zefra_training_needs.tn_risk_type  ");

constexpr int kReportsDescriptionColumn = 1;

QString page(int i) { return QStringLiteral("fraRptReq(%1)").arg(i); }

// What a condition is, for telling whether a list was built with it.
QString conditionKey(const WhereCondition& w)
{
    QStringList parts{w.sql.text()};
    for (const QVariant& v : w.sql.values())
        parts << v.toString();
    return parts.join(QChar(0x1f));
}

QList<forms::Control> declarations()
{
    auto label = [](QLabel* S::*m, const char* name, const char* caption, int tab, int left, int top, int width) {
        return control(m, {.name = name, .at = {left, top, width, 255}, .caption = caption, .parent = page(tab)});
    };
    auto box = [](QLineEdit* S::*m, const char* name, int tab, int left, int top, int width) {
        return control(m, {.name = name, .at = {left, top, width, 285}, .parent = page(tab)});
    };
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
                                        .source = eng::SqlFragment(kTrainingNeedsSql + QStringLiteral(" WHERE 1 = 0"))}),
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

ui::ArrayGrid* arrayGrid(QWidget* parent, const char* name, QList<std::tuple<const char*, int, int, bool>> columns)
{
    auto* g = new ui::ArrayGrid(parent);
    g->setObjectName(QLatin1String(name));
    for (const auto& [caption, col, width, check] : columns)
        g->addColumn(QLatin1String(caption), col, width, check);
    return g;
}

} // namespace

frmRptReq_Generic::frmRptReq_Generic(QWidget* parent) : RecordScreen(ScreenGuard::object(QStringLiteral("frmRptReq_Generic")), parent)
{
    setObjectName(QStringLiteral("frmRptReq_Generic"));
    setWindowTitle(kCaption);
    ReportProgram::instance().setRequester(this);
    vstRptReq = new ui::TabStrip(this);
    vstRptReq->setObjectName(QStringLiteral("vstRptReq"));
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
    QList<forms::Control> org = gOrgFilterPanel_Controls(panel, 60, 300);
    org[0].parent = page(3);
    org[0].at.width = 10200; // within the page; without Apply Filter its combos end at 9420
    forms::build(this, controls + org);
    resize(platform::twipsToPixels(10600), platform::twipsToPixels(6400));
    // The organisation lists report their failures under the sources this screen always had.
    panel.datNWCGs->setProperty(forms::kErrorSourceProperty, QStringLiteral(".datNWCGs_Validate"));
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
    grdtReports->setArray(&mxaReports);
    grdtPersons->setArray(&mxaPersons);
    SelGrid->setArray(&mxaSelPersons);
    grdEmpStatus->setArray(&mxaEmpStatus);
    grdIncidents->setArray(&mxaIncidents);

    auto timer = [this](const char* name, int interval) {
        auto* t = new ui::Timer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        return t;
    };
    tmrBarCodeMsg = timer("tmrBarCodeMsg", 2000);
    tmrSelPersons = timer("tmrSelPersons", 5);
    tmrSelEmpStatus = timer("tmrSelEmpStatus", 5);

    txtWhereCondition->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblQualification_note->setWordWrap(true);
    lblQualification_note->setText(QStringLiteral("Select a value from the list to print only Qualifications for the level "
                                                  "selected.  Leave this blank to print all qualifications in order of "
                                                  "priority position."));
    txtApprovedBy->setMaxLength(50);
    txtTitle->setMaxLength(50);
    for (QLineEdit* title : {txtJob_title, txtCourse_title}) {
        title->setReadOnly(true);
        title->setFocusPolicy(Qt::NoFocus);
        // Locked boxes show the button face.
        QPalette face = title->palette();
        face.setColor(QPalette::Base, face.color(QPalette::Button));
        title->setPalette(face);
    }
    for (ui::RecordGrid* g : {grdtScheduled_training, grdtTraining_Needs}) {
        g->setAllowAddNew(false);
        g->setAllowUpdate(false);
        g->setAllowDelete(false);
    }
    optDisplayWhereconditionOnly->hide();
    optPrint_Preview->setChecked(true);
    lblBarCode->hide();
    LblBarCodeMsg->hide();
    prgReport->hide();
    cmdCancelReport->hide();
    cmdNext->setEnabled(false);
    cmdPrevious->setEnabled(false);

    OrgFilterOptions o;
    o.caption = kCaption;
    o.title = kTabCaptions.at(kTabStateOrgs) + QStringLiteral(" Edit");
    o.rule = {.testState = false, .focusOnLevelFailure = true, .testOla = true};
    o.leaveChecks = false;
    o.stateLeaveTitle = QString();
    o.leadingDashStays = true;
    o.applyButton = false;
    mPanel = new OrgFilterPanel(this, panel, o);
    mPanel->reload = [](const OrgUnitChoice&) { return true; };
    mPanel->attach();

    // The tabs move only through Next and Previous.
    vstRptReq->setEvents(this);
    connect(vstRptReq, &ui::TabStrip::tabChanged, this, [this](int) { mTabChanged(); });
    connect(grdtReports, &ui::ArrayGrid::rowColChange, this, [this] { mReports_RowChange(); });
    connect(grdtReports, &QAbstractItemView::clicked, this, [this] { mReports_RowChange(); });
    connect(grdtReports, &ui::ArrayGrid::buttonClick, this, [this](int) { grdtReports_ButtonClick(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { cmdPrevious_Click(); });
    connect(cmdProduceReport, &QPushButton::clicked, this, [this] { cmdProduceReport_Click(); });
    connect(cmdCancelReport, &QPushButton::clicked, this, [this] { mbCancelReport = true; });
    connect(chkMaskSSN, &QCheckBox::clicked, this, [this] { chkMaskSSN_Click(); });

    // Persons.
    connect(grdtPersons, &ui::ArrayGrid::dblClick, this, [this] { mPersons_Toggle(); });
    connect(grdtPersons, &ui::ArrayGrid::mouseUp, this, [this](int, int shift) {
        if (!grdtPersons->selectedRows().isEmpty() || shift == 2)
            tmrSelPersons->setEnabled(true);
    });
    connect(tmrSelPersons, &ui::Timer::timeout, this, [this] {
        tmrSelPersons->setEnabled(false);
        const QList<int> rows = grdtPersons->selectedRows();
        for (int r : rows) {
            grdtPersons->setRow(r);
            mPersons_Toggle();
        }
        grdtPersons->clearSelectedRows();
    });
    connect(cboPC, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0)
            grdtPersons->setRow(index);
    });
    cboPC->installEventFilter(this);
    ui::openListAtTypedText(cboPC);
    connect(cmdClearAll, &QPushButton::clicked, this, [this] {
        cmdClearAll->setEnabled(false);
        ui::Hourglass busy;
        mObtain_Persons(false);
        cmdClearAll->setEnabled(true);
    });
    // Employment statuses.
    auto flipStatus = [this] {
        const int r = grdEmpStatus->row();
        if (r < 0)
            return;
        mxaEmpStatus.setValue(r, 0, mxaEmpStatus.value(r, 0).toInt() == 0 ? 1 : 0);
        grdEmpStatus->refreshRow(r);
    };
    connect(grdEmpStatus, &ui::ArrayGrid::dblClick, this, flipStatus);
    connect(grdEmpStatus, &ui::ArrayGrid::mouseUp, this, [this](int, int shift) {
        if (!grdEmpStatus->selectedRows().isEmpty() || shift == 2)
            tmrSelEmpStatus->setEnabled(true);
    });
    connect(tmrSelEmpStatus, &ui::Timer::timeout, this, [this, flipStatus] {
        tmrSelEmpStatus->setEnabled(false);
        const QList<int> rows = grdEmpStatus->selectedRows();
        for (int r : rows) {
            grdEmpStatus->setRow(r);
            flipStatus();
        }
        grdEmpStatus->clearSelectedRows();
    });
    connect(cmdClearEmpStatus, &QPushButton::clicked, this, [this] {
        cmdClearEmpStatus->setEnabled(false);
        ui::Hourglass busy;
        mObtain_Employment_statuses();
        cmdClearEmpStatus->setEnabled(true);
    });
    connect(grdIncidents, &ui::ArrayGrid::dblClick, this, [this] { mIncident_Toggle(); });
    for (ui::RecordGrid* g : {grdtScheduled_training, grdtTraining_Needs})
        g->setEvents(this);
    // The code groups: a choice fills the risk type and title, Enter looks the pair up.
    mCodeGroups = {CodeGroup{cbosJob_code, txtJob_risk_type, txtJob_title, QStringLiteral("job_code"), QStringLiteral("job_risk_type"),
                             QStringLiteral("job_title")},
                   CodeGroup{cbosCourse_code, txtCourse_Risk_type, txtCourse_title, QStringLiteral("course_code"),
                             QStringLiteral("risk_type"), QStringLiteral("course_title")}};
    for (const CodeGroup& g : std::as_const(mCodeGroups)) {
        connect(g.combo, &ui::DataCombo::change, this, [g] {
            if (g.combo->text().isEmpty())
                g.title->clear();
        });
        connect(g.combo, &ui::DataCombo::click, this, [this, g] { mCode_Chosen(g.combo, g.risk, g.title, g.code, g.riskCol, g.titleCol); });
        g.combo->setEvents(this);
        connect(g.combo, &ui::DataCombo::keyPress, this, [g](int keyAscii) {
            if (keyAscii != 13 && !g.combo->droppedDown())
                g.combo->setDroppedDown(true);
        });
        connect(g.risk, &QLineEdit::textChanged, this, [g](const QString& text) {
            if (text.isEmpty())
                g.title->clear();
        });
        connect(g.risk, &QLineEdit::returnPressed, this,
                [this, g] { mCode_Enter(g.combo, g.risk, g.title, g.code, g.riskCol, g.titleCol); });
    }
    connect(cbosQualification_level, &ui::DataCombo::click, this,
            [this] { msRptName_QualLevel = QStringLiteral("rptIncidentQualCard") + cbosQualification_level->text().trimmed(); });
    connect(cbosQualification_level, &ui::DataCombo::keyPress, this, [this](int keyAscii) {
        if (keyAscii != 13 && !cbosQualification_level->droppedDown())
            cbosQualification_level->setDroppedDown(true);
    });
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

int frmRptReq_Generic::comboKeyDown(ui::DataCombo& combo, int keyCode, int)
{
    if (keyCode != Qt::Key_Return && keyCode != Qt::Key_Enter && keyCode != 13)
        return keyCode;
    for (const CodeGroup& g : std::as_const(mCodeGroups)) {
        if (g.combo == &combo) {
            mCode_Enter(g.combo, g.risk, g.title, g.code, g.riskCol, g.titleCol);
            return 0;
        }
    }
    return keyCode;
}

ui::Answer frmRptReq_Generic::beforeTabChange(ui::TabStrip&, int)
{
    return property("tabByCode").toBool() ? ui::Answer::GoOn : ui::Answer::Cancel;
}

frmRptReq_Generic::~frmRptReq_Generic() = default;

bool frmRptReq_Generic::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the type-ahead box toggles the person its text names (as the list shows the name);
    // a text that names nobody toggles nobody.
    if (watched == cboPC && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = grdtPersons->findRow(1, cboPC->currentText());
            if (row >= 0 && grdtPersons->setRow(row))
                mPersons_Toggle();
        }
    }
    return RecordScreen::eventFilter(watched, event);
}

ui::Answer frmRptReq_Generic::selChange(ui::RecordGrid& grid)
{
    const ui::Answer answer = RecordScreen::selChange(grid);
    if (&grid != grdtScheduled_training && &grid != grdtTraining_Needs)
        return answer;
    return gGrid_SelBookmarks_Reduce(&grid) == ui::Answer::Cancel ? ui::Answer::Cancel : answer;
}

int frmRptReq_Generic::error(ui::RecordGrid& grid, int dataErr)
{
    const int response = RecordScreen::error(grid, dataErr);
    if (&grid != grdtScheduled_training && &grid != grdtTraining_Needs)
        return response;
    gError_Handler(dataErr, kCaption + QLatin1Char('.') + grid.objectName() + QStringLiteral("_Error"));
    return ui::kDataErrContinue;
}

void frmRptReq_Generic::mLoad()
{
    gCenterForm(this);
    mbUnloadOnActivate = false;
    if (!gbPrinter_Defined()) {
        ui::msgBox(QStringLiteral("No printer is defined for this computer.  You will need to define a default printer before "
                                  "previewing or printing reports."),
                   ui::OKOnly, QStringLiteral("Zefra"));
        mbUnloadOnActivate = true;
    }
    mObtain_Reports();
    maSteps = {{kTabReports, false}};
    miStep_Index = 0;
    miStep_Count = 1;
    mShowStep();
    QVariant display;
    if (gbSetting_Read(QStringLiteral("Reports"), QStringLiteral("Display OpenReport WhereCondition Parameter Only"), display) &&
        display.toString() == u"Enabled") {
        optDisplayWhereconditionOnly->show();
        optDisplayWhereconditionOnly->setChecked(true);
    }
    mbIncident_Ticked = false;
    mObtain_Training_needs(true);
    gGrid_FitColumnsToRows(grdtScheduled_training);
}

void frmRptReq_Generic::firstActivation()
{
    if (mbUnloadOnActivate) {
        QMetaObject::invokeMethod(this, [this] { unload(); }, Qt::QueuedConnection);
        return;
    }
    if (!gbReports_Available) {
        cmdProduceReport->setEnabled(false);
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("The Reports interface has not been properly established.  You will NOT be able to Produce "
                                  "any Reports during this session. "),
                   ui::OKOnly | ui::Exclamation, kCaption);
    } else if (mxaReports.rowCount() == 0) {
        cmdProduceReport->setEnabled(false);
    }
    try {
        mObtain_Employment_statuses();
        mObtain_Incidents();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".Form_Activate_Error"));
    }
    mlPersons_Selected = 0;
    maSelPersons.clear();
    m_SelGrid_Refresh();
    mShowStep();
    gMainWindow_NormalPointer(this);
}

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

void frmRptReq_Generic::unloading()
{
    ReportProgram::instance().letGo();
    gbRptReq_NeedsOnly = false;
    RecordScreen::unloading();
}

QString frmRptReq_Generic::mReportName() const
{
    const int r = grdtReports->row();
    return r < 0 ? QString() : mxaReports.value(r, 2).toString();
}

void frmRptReq_Generic::mObtain_Reports()
{
    QList<QVariantList> rows;
    try {
        eng::Recordset rs = gdbApplication.openRecordset(
            eng::SqlFragment(" Select agoo_obj_name_display, agoo_comment, agoo_obj_name  FROM   tbl_zefra_uac_ago_objects "
                             " WHERE  agoo_obj_type = 'acReport'  ORDER BY     agoo_obj_name_display "),
            eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext()) {
            // A permission of "None" in any letter case hides the report.
            if (gbAGO_IsNone(gsAGO_ObtainPermission(rs.value(2).toString())))
                continue;
            if (gbRptReq_NeedsOnly && !gbRptReq_IsNeedsReport(rs.value(0).toString()))
                continue;
            rows.append({rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString()});
        }
        rs.close();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".mObtain_Reports_Error"));
        return;
    }
    mxaReports.redim(1, static_cast<int>(rows.size()), 0, 2);
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 0; c < 3; ++c)
            mxaReports.setValue(i + 1, c, rows.at(i).at(c));
    const QSignalBlocker quiet(grdtReports);
    grdtReports->rebind();
}

void frmRptReq_Generic::grdtReports_ButtonClick()
{
    // The description is only to be read: Done stays disabled and nothing comes back.
    const int r = grdtReports->row();
    if (r < 0)
        return;
    gsGEWA_Edit(mxaReports.value(r, 1).toString(),
                kReportsGridCaption + QStringLiteral(" / ") + grdtReports->column(kReportsDescriptionColumn).caption, false);
}

void frmRptReq_Generic::mObtain_Employment_statuses()
{
    eng::Recordset rs = gdbApplication.openRecordset(eng::SqlFragment("Select * from tbl_zefra_employment_statuses order by 1"),
                                                     eng::dbOpenForwardOnly);
    QList<std::pair<QVariant, QVariant>> rows;
    for (; !rs.eof(); rs.moveNext())
        rows.append({rs.value(0), rs.value(1)});
    rs.close();
    mxaEmpStatus.redim(0, static_cast<int>(rows.size()) - 1, 0, 2);
    for (int i = 0; i < rows.size(); ++i) {
        mxaEmpStatus.setValue(i, 0, 0);
        mxaEmpStatus.setValue(i, 1, rows.at(i).first);
        mxaEmpStatus.setValue(i, 2, rows.at(i).second);
    }
    grdEmpStatus->rebind();
}

void frmRptReq_Generic::mObtain_Incidents()
{
    eng::Recordset rs = gdbApplication.openRecordset(
        eng::SqlFragment("Select incident_start_date, incident_no, incident_name from tbl_zefra_incidents order by 1 DESC,2"),
        eng::dbOpenForwardOnly);
    QList<QVariantList> rows;
    for (; !rs.eof(); rs.moveNext())
        rows.append({rs.value(0).toDate().toString(QStringLiteral("MM/dd/yyyy")), rs.value(1), rs.value(2)});
    rs.close();
    // Counted in 32 bits: a table of more than 32767 incidents is listed whole.
    const int n = static_cast<int>(rows.size());
    mxaIncidents.redim(0, n - 1, 0, 3);
    for (int i = 0; i < n; ++i) {
        mxaIncidents.setValue(i, 0, 0);
        for (int c = 0; c < 3; ++c)
            mxaIncidents.setValue(i, c + 1, rows.at(i).at(c));
    }
    grdIncidents->rebind();
}

void frmRptReq_Generic::mSetBlock(const QString& text)
{
    cmdNext->setToolTip(text);
    cmdPrevious->setToolTip(text);
}

void frmRptReq_Generic::mReports_RowChange()
{
    if (mxaReports.rowCount() == 0)
        return;
    const int r = grdtReports->row();
    if (r == property("reportRow").toInt() && property("reportRowSet").toBool())
        return;
    setProperty("reportRow", r);
    setProperty("reportRowSet", true);
    mSetBlock(QString());
    mFilters = RptFragments();
    mtFilter_StateOrgs_Where = {};
    lblPersonsCaption->setText(QStringLiteral("Person(s) actually selected: 0"));
    grdtPersons->setProperty("text", lblPersonsCaption->text());
    msFilter_QualificationLevel = {};
    mObtain_Training_needs(true);
    // The employment statuses are a choice for this report only: the ticks and the condition start again.
    try {
        mObtain_Employment_statuses();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".mObtain_Employment_statuses_Error"));
    }
    msSQL_Persons.clear();
    mbPersonsBuilt = false;
    // The data filter and the Self condition belong to the report chosen now, whatever its steps.
    mAGO_Apply_DataFilter_Self();
    if (mPrepSteps_AsPer_rptreq_rpt_steps()) {
        mValidate_DataFilter_Self();
        return;
    }
    const QString name = mReportName();
    const std::optional<QList<RptStep>> steps = gRptReq_BuiltInSteps(name, msAGO_DataFilter == gsAGO_FilterSelf);
    if (!steps) {
        mSetBlock(kNoSteps);
        return;
    }
    mValidate_DataFilter_Self();
    maSteps = *steps;
    miStep_Index = 0;
    miStep_Count = static_cast<int>(maSteps.size());
    cmdNext->setEnabled(true);
}

bool frmRptReq_Generic::mPrepSteps_AsPer_rptreq_rpt_steps()
{
    mbSteps_FromTable = false;
    QList<RptStep> steps;
    try {
        eng::Recordset rs = gdbApplication.openRecordset(
            eng::SqlFragment(" Select rrrs_step_id, rrrs_step_required FROM   tbl_zefra_rptreq_rpt_steps  WHERE  rrrs_rpt_name = ? "
                             " ORDER BY     rrrs_step_seq ",
                             {mReportName()}),
            eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext()) {
            const QVariant id = rs.value(0);
            if (id.isNull() || id.toInt() < 0 || id.toInt() > 11)
                throw eng::RaisedError(94, QStringLiteral("Invalid use of Null"), QStringLiteral("DAO.Field"));
            steps.append({static_cast<qint16>(id.toInt()), rs.value(1).toInt() != 0});
        }
        rs.close();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".mPrepSteps_AsPer_rptreq_rpt_steps_Error"));
        return false;
    }
    if (steps.isEmpty())
        return false;
    maSteps = steps;
    miStep_Index = 0;
    miStep_Count = static_cast<int>(maSteps.size());
    cmdNext->setEnabled(true);
    mbSteps_FromTable = true;
    return true;
}

void frmRptReq_Generic::mStepNotDefined(const QString& title)
{
    gSound_Beep(1);
    ui::msgBox(gsRptReq_StepNotDefined(), ui::OKOnly | ui::Exclamation, title);
}

void frmRptReq_Generic::mAGO_Apply_DataFilter_Self()
{
    const QString name = mReportName();
    msAGO_DataFilter = gsAGO_ObtainDataFilter(name);
    const bool ola = msAGO_DataFilter.compare(gsAGO_FilterOLA, Qt::CaseInsensitive) == 0;
    mPanel->msAGO_DataFilter = ola ? gsAGO_FilterOLA : msAGO_DataFilter;
    mPanel->lists().msAGO_DataFilter = mPanel->msAGO_DataFilter;
    if (ola) {
        mPanel->lists().mAGO_Apply_DataFilter_OLA_cbosState_Nwcg();
    } else {
        panel.datNWCGs->setRecordSource(eng::SqlFragment("SELECT * FROM tbl_zefra_nwcgs"));
        panel.datNWCGs->refresh();
    }
    if (msAGO_DataFilter.compare(gsAGO_FilterSelf, Qt::CaseInsensitive) != 0)
        return;
    msAGO_DataFilter = gsAGO_FilterSelf;
    if (!gbRptReq_IsSelfReport(name)) {
        // A person-limited user gets no report the persons filter cannot limit.
        mStepNotDefined(QStringLiteral("mAGO_Apply_DataFilter_Self"));
        mSetBlock(gsRptReq_StepNotDefined());
    }
}

void frmRptReq_Generic::mValidate_DataFilter_Self()
{
    if (msAGO_DataFilter != gsAGO_FilterSelf || !cmdNext->toolTip().isEmpty())
        return;
    if (!gbAUG_UserHasPerson(false, QStringLiteral("0"), QStringLiteral("User-Person Does Not Exist")))
        mSetBlock(QStringLiteral("You Must be Associated with a Person to Produce the selected Report.\r\n\r\nIf this problem "
                                 "persists, contact the Zefra Manager/System Administrator."));
}

void frmRptReq_Generic::mShowStep()
{
    setProperty("tabByCode", true);
    vstRptReq->setTab(maSteps.value(miStep_Index).iStep_Id);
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
    cmdNext->setEnabled(tab == kTabReports ? miStep_Count > 1 : tab != maSteps.value(miStep_Count - 1).iStep_Id);
}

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

bool frmRptReq_Generic::mbRequired() const { return maSteps.value(miStep_Index).bStep_Required; }

void frmRptReq_Generic::cmdNext_Click()
{
    ui::Hourglass busy;
    if (!mbNextStep_OK(true))
        return;
    if (miStep_Index + 1 >= miStep_Count)
        return;
    mPrep_NextStep();
    ++miStep_Index;
    mShowStep();
    switch (vstRptReq->tab()) {
    case kTabEmploymentStatus:
        grdEmpStatus->setFocus();
        break;
    case kTabQualLevel:
        mObtain_Card_Defaults();
        break;
    case kTabPersons:
        grdtPersons->setFocus();
        break;
    case kTabStateOrgs:
        // Only the default unit: the row is checked when Next leaves the step.
        mPanel->mPrefillFromDefault(false);
        panel.cbosState_nwcg->setFocus();
        break;
    case kTabFinish:
        mObtain_SSN_Mask();
        mSetfocusAccordingToTab();
        break;
    default:
        break;
    }
}

void frmRptReq_Generic::cmdPrevious_Click()
{
    if (miStep_Index <= 0)
        return;
    --miStep_Index;
    mShowStep();
}

bool frmRptReq_Generic::mbNextStep_OK(bool showMessage)
{
    const int tab = vstRptReq->tab();
    const QString title = kTabCaptions.value(tab);
    QString msg;
    QString boxTitle = title;
    bool ok = false;
    switch (tab) {
    case kTabReports:
        ok = cmdNext->toolTip().isEmpty();
        if (!ok) {
            grdtReports->setFocus();
            msg = cmdNext->toolTip();
            boxTitle = title + QStringLiteral(" -- Edit Error");
        }
        break;
    case kTabCriteria:
        return true;
    case kTabStateOrgs:
        if (!mPanel->mbStateOrgFilter_IsValid())
            return false;
        mPrepFilter_StateOrgsFilter();
        return true;
    case kTabPersons:
        ok = mbPersons_Filter_IsValid(msg);
        break;
    case kTabQualLevel:
        ok = mbQualificationLevel_Filter_IsValid(msg);
        break;
    case kTabJobCode:
        ok = mbJobCodeRiskType_Filter_IsValid(msg);
        break;
    case kTabScheduledCourse:
        ok = mbScheduledCourse_Filter_IsValid(msg);
        break;
    case kTabCourseCode:
        ok = mbCourseCodeRiskType_Filter_IsValid(msg);
        break;
    case kTabTrainingNeeds:
        ok = mbTrainingNeeds_Filter_IsValid(msg);
        break;
    case kTabEmploymentStatus:
        return mbEmploymentStatus_Filter_IsValid();
    case kTabIncidents:
        if (mbIncidents_Filter_IsValid())
            return true;
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("Please select an Incident."), ui::OKOnly | ui::Exclamation, QStringLiteral("Zefra"));
        return false;
    default:
        msg = gsRptReq_StepNotDefined();
        boxTitle = title + QStringLiteral(".mbNextStep_OK");
        break;
    }
    if (!ok && showMessage) {
        gSound_Beep(1);
        ui::msgBox(msg, ui::OKOnly | ui::Exclamation, boxTitle);
    }
    return ok;
}

void frmRptReq_Generic::mPrep_NextStep()
{
    const int next = maSteps.value(miStep_Index + 1).iStep_Id;
    if (next == kTabStateOrgs && mPanel->lists().mbOLA())
        mPanel->lists().mAGO_Apply_DataFilter_OLA_cbosState_Nwcg();
    if (next == kTabPersons && (!mbPersonsBuilt || msSQL_Persons != conditionKey(mtFilter_StateOrgs_Where)))
        mObtain_Persons(false);
    if (next == kTabTrainingNeeds && (!mbTrainingNeedsBuilt || msSQL_TrainingNeeds != conditionKey(mFilters.stateOrgs)))
        mObtain_Training_needs(false);
}

void frmRptReq_Generic::mPrepFilter_StateOrgsFilter()
{
    const QString name = mReportName();
    mFilters.stateOrgs = {};
    mtFilter_StateOrgs_Where = {};
    if (!gbRptReq_HasStateOrgsFilter(name)) {
        mStepNotDefined(QStringLiteral("mPrepFilter_StateOrgsFilter"));
        return;
    }
    const OrgUnitChoice unit = mPanel->mChoice();
    mFilters.stateOrgs = gRptReq_StateOrgsFilter(name, {unit.state, unit.levels});
    // The person list always limits by the persons' own unit columns.
    mtFilter_StateOrgs_Where = gRptReq_StateOrgsFilter(QStringLiteral("rptPersons"), {unit.state, unit.levels});
}

bool frmRptReq_Generic::mbPersons_Filter_IsValid(QString& msg)
{
    if (mlPersons_Selected <= 0) {
        if (mbRequired()) {
            grdtPersons->setFocus();
            msg = QStringLiteral("This is a required Step, you must select the Person(s) for the Report.");
            return false;
        }
        mFilters.persons = {};
        return true;
    }
    mFilters.persons = {};
    if (!gbRptReq_HasPersonsFilter(mReportName())) {
        mStepNotDefined(QStringLiteral("mPrepFilter_Persons"));
        return true;
    }
    QStringList ids;
    for (int r = mxaPersons.lowerBound(1); r <= mxaPersons.upperBound(1) && ids.size() < mlPersons_Selected; ++r)
        if (mxaPersons.value(r, 0).toInt() != 0)
            ids << mxaPersons.value(r, 2).toString();
    mFilters.persons = gRptReq_PersonsFilter(mReportName(), ids);
    return true;
}

bool frmRptReq_Generic::mbQualificationLevel_Filter_IsValid(QString& msg)
{
    const QString level = cbosQualification_level->text();
    if (level.isEmpty()) {
        if (mbRequired()) {
            cbosQualification_level->setFocus();
            msg = QStringLiteral("This is a required Step, you must select a 'Qualification Level'.");
            return false;
        }
        msFilter_QualificationLevel = {};
        return true;
    }
    if (!gbPickList_Contains(datStandards_picklist, QStringLiteral("standard_name"), level)) {
        cbosQualification_level->setFocus();
        msg = QStringLiteral("If you enter a 'Qualification Level' value, it must exist in the drop-down list. ");
        return false;
    }
    msFilter_QualificationLevel = gRptReq_QualificationLevelFilter(level);
    return true;
}

bool frmRptReq_Generic::mbJobCodeRiskType_Filter_IsValid(QString& msg)
{
    const QString code = cbosJob_code->text();
    const QString risk = txtJob_risk_type->text();
    if (code.isEmpty() && risk.isEmpty()) {
        if (mbRequired()) {
            cbosJob_code->setFocus();
            msg = QStringLiteral("This is a required Step, you must select a valid 'Job Code / Risk Type' combination.");
            return false;
        }
        mFilters.qualsJob = mFilters.targetsJob = mFilters.taskBooksJob = {};
        return true;
    }
    if (!gbPickList_ContainsPair(datJobs_skills, QStringLiteral("job_code"), code, QStringLiteral("job_risk_type"), risk)) {
        cbosJob_code->setFocus();
        msg = QStringLiteral("If you enter a 'Job Code / Risk Type' value, it must exist in the drop-down list. ");
        return false;
    }
    const RptJobFilters f = gRptReq_JobFilters(code, risk);
    mFilters.qualsJob = f.quals;
    mFilters.targetsJob = f.targets;
    mFilters.taskBooksJob = f.taskBooks;
    return true;
}

bool frmRptReq_Generic::mbScheduledCourse_Filter_IsValid(QString& msg)
{
    if (grdtScheduled_training->selBookmarks().isEmpty() || grdtScheduled_training->row() < 0) {
        if (mbRequired()) {
            grdtScheduled_training->setFocus();
            msg = QStringLiteral("This is a required Step, you must select the 'Scheduled Course' for the Report.");
            return false;
        }
        mFilters.scheduledCourse = {};
        return true;
    }
    const eng::ReadRecordset& rs = datScheduled_training->recordset();
    mFilters.scheduledCourse =
        gRptReq_ScheduledCourseFilter(rs.value(QStringLiteral("ts_course_code")).toString(), rs.value(QStringLiteral("ts_risk_type")).toString(),
                                      rs.value(QStringLiteral("ts_start_date")).toDate(), rs.value(QStringLiteral("ts_facility_name")));
    return true;
}

bool frmRptReq_Generic::mbCourseCodeRiskType_Filter_IsValid(QString& msg)
{
    const QString code = cbosCourse_code->text();
    const QString risk = txtCourse_Risk_type->text();
    if (code.isEmpty() && risk.isEmpty()) {
        if (mbRequired()) {
            cbosCourse_code->setFocus();
            msg = QStringLiteral("This is a required Step, you must select a valid 'Course Code / Risk Type' combination.");
            return false;
        }
        mFilters.courseCode = {};
        return true;
    }
    if (!gbPickList_ContainsPair(datCourses, QStringLiteral("course_code"), code, QStringLiteral("risk_type"), risk)) {
        cbosCourse_code->setFocus();
        msg = QStringLiteral("If you enter a 'Course Code / Risk Type' value, it must exist in the drop-down list. ");
        return false;
    }
    mFilters.courseCode = {};
    if (!gbRptReq_HasCourseCodeFilter(mReportName())) {
        mStepNotDefined(QStringLiteral("mPrepFilter_CourseCodeRiskType"));
        return true;
    }
    mFilters.courseCode = gRptReq_CourseCodeFilter(mReportName(), code, risk);
    return true;
}

bool frmRptReq_Generic::mbTrainingNeeds_Filter_IsValid(QString& msg)
{
    if (grdtTraining_Needs->selBookmarks().isEmpty() || grdtTraining_Needs->row() < 0) {
        if (mbRequired()) {
            grdtTraining_Needs->setFocus();
            msg = QStringLiteral("This is a required Step, you must select the '%1' for the Report.").arg(grdtTraining_Needs->caption());
            return false;
        }
        mFilters.trainingNeeds = {};
        return true;
    }
    const eng::ReadRecordset& rs = datTraining_needs->recordset();
    RptNeedsRow row{rs.value(QStringLiteral("tn_job_code")).toString(), rs.value(QStringLiteral("tn_risk_type")).toString(),
                    rs.value(QStringLiteral("tn_state_nwcg")).toString(), {}};
    for (int n = 1; n <= 4; ++n)
        row.levels[static_cast<size_t>(n - 1)] = rs.value(QStringLiteral("tn_org_level%1").arg(n)).toString();
    mFilters.trainingNeeds = gRptReq_TrainingNeedsFilter(row);
    return true;
}

bool frmRptReq_Generic::mbEmploymentStatus_Filter_IsValid()
{
    QStringList codes;
    for (int r = 0; r < mxaEmpStatus.rowCount(); ++r)
        if (mxaEmpStatus.value(r, 0).toInt() != 0)
            codes << mxaEmpStatus.value(r, 1).toString().trimmed();
    const WhereCondition next = gRptReq_EmploymentStatusFilter(codes);
    if (next.jetText != mFilters.employmentStatus.jetText || msPersons_StateOrgsWhere != conditionKey(mtFilter_StateOrgs_Where))
        mbPersonsBuilt = false;
    mFilters.employmentStatus = next;
    return true;
}

bool frmRptReq_Generic::mbIncidents_Filter_IsValid()
{
    if (!mbIncident_Ticked)
        return false;
    mFilters.incidents = {};
    for (int r = 0; r < mxaIncidents.rowCount(); ++r)
        if (mxaIncidents.value(r, 0).toInt() != 0) {
            mFilters.incidents = gRptReq_IncidentsFilter(mxaIncidents.value(r, 2).toString().trimmed());
            break;
        }
    return true;
}

void frmRptReq_Generic::mIncident_Toggle()
{
    const int r = grdIncidents->row();
    if (r < 0)
        return;
    const bool ticked = mxaIncidents.value(r, 0).toInt() != 0;
    if (!ticked && mbIncident_Ticked)
        return; // one incident at a time
    mxaIncidents.setValue(r, 0, ticked ? 0 : 1);
    mbIncident_Ticked = !ticked;
    grdIncidents->refreshRow(r);
}

void frmRptReq_Generic::mObtain_Persons(bool vbClear)
{
    lblPersonsCaption->setText(QStringLiteral("Person(s) actually selected: 0"));
    grdtPersons->setProperty("text", lblPersonsCaption->text());
    if (vbClear)
        return;
    QList<std::pair<QString, QString>> rows; // name, id
    try {
        eng::SqlFragment sql(" SELECT      p_person_id              ,    p_name_last_first_mi  AS xName_LastFirstMid "
                             "   FROM     tbl_zefra_persons ");
        eng::SqlFragment where = mtFilter_StateOrgs_Where.sql;
        // Without a unit the employment statuses are not applied, as the list always was.
        if (!where.isEmpty() && !mFilters.employmentStatus.isEmpty())
            where += eng::SqlFragment(" AND ") + mFilters.employmentStatus.sql;
        // Only the persons the report's data filter allows, whatever the unit step chose.
        const eng::SqlFragment limit = gRptReq_DataFilter(mReportName(), msAGO_DataFilter).sql;
        if (!limit.isEmpty())
            where = where.isEmpty() ? limit : where + eng::SqlFragment(" AND ") + limit;
        if (!where.isEmpty())
            sql += eng::SqlFragment(" WHERE ") + where;
        sql.append(QStringLiteral(" ORDER BY p_name_last_first_mi"));
        eng::Recordset rs = gdbApplication.openRecordset(sql, eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            rows.append({rs.value(1).toString(), rs.value(0).toString()});
        rs.close();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".mObtain_Persons_Error"));
        return;
    }
    msSQL_Persons = conditionKey(mtFilter_StateOrgs_Where);
    mbPersonsBuilt = true;
    mlPersons_Selected = 0;
    maSelPersons.clear();
    const int n = static_cast<int>(rows.size());
    // Refilled whenever the names differ: another unit may have as many persons as the last one.
    QStringList names;
    for (const auto& r : rows)
        names << r.first;
    QStringList shown;
    for (int i = 0; i < cboPC->count(); ++i)
        shown << cboPC->itemText(i);
    if (shown != names) {
        ui::Hourglass busy;
        cboPC->clear();
        cboPC->addItems(names);
    }
    mxaPersons.redim(0, n - 1, 0, 2);
    for (int i = 0; i < n; ++i) {
        mxaPersons.setValue(i, 0, 0);
        mxaPersons.setValue(i, 1, rows.at(i).first);
        mxaPersons.setValue(i, 2, rows.at(i).second);
    }
    grdtPersons->rebind();
    m_SelGrid_Refresh();
    cboPC->setCurrentIndex(-1);
    msPersons_StateOrgsWhere = msSQL_Persons;
}

void frmRptReq_Generic::mPersons_Toggle()
{
    const int r = grdtPersons->row();
    if (r < 0)
        return;
    const QString id = mxaPersons.value(r, 2).toString();
    if (mxaPersons.value(r, 0).toInt() != 0) {
        mxaPersons.setValue(r, 0, 0);
        if (mlPersons_Selected > 0) {
            for (int i = 0; i < maSelPersons.size(); ++i)
                if (maSelPersons.at(i).second == id) {
                    maSelPersons.removeAt(i);
                    break;
                }
            --mlPersons_Selected;
            m_SelGrid_Refresh();
        }
    } else {
        mxaPersons.setValue(r, 0, 1);
        if (mlPersons_Selected < mxaPersons.rowCount()) {
            ++mlPersons_Selected;
            const QString name = mxaPersons.value(r, 1).toString();
            int place = static_cast<int>(maSelPersons.size());
            for (int i = 0; i < maSelPersons.size(); ++i)
                if (QString::compare(maSelPersons.at(i).first, name, Qt::CaseSensitive) > 0) {
                    place = i;
                    break;
                }
            maSelPersons.insert(place, {name, id});
            mlSelPersons_Row = place + 1;
            m_SelGrid_Refresh();
        }
    }
    grdtPersons->refreshRow(r);
    lblPersonsCaption->setText(QStringLiteral("Person(s) selected: %1").arg(mlPersons_Selected));
    grdtPersons->setProperty("text", lblPersonsCaption->text());
}

void frmRptReq_Generic::m_SelGrid_Refresh()
{
    const int n = mlPersons_Selected;
    mxaSelPersons.redim(0, n - 1, 0, 1);
    for (int i = 0; i < n && i < maSelPersons.size(); ++i) {
        mxaSelPersons.setValue(i, 0, maSelPersons.at(i).first);
        mxaSelPersons.setValue(i, 1, maSelPersons.at(i).second);
    }
    SelGrid->rebind();
    if (mlSelPersons_Row > n)
        mlSelPersons_Row = 1;
    if (n > 0)
        SelGrid->setRow(mlSelPersons_Row - 1);
}

void frmRptReq_Generic::mObtain_Training_needs(bool vbClear)
{
    try {
        if (vbClear) {
            msSQL_TrainingNeeds.clear();
            mbTrainingNeedsBuilt = false;
            datTraining_needs->setRecordSource(eng::SqlFragment(kTrainingNeedsSql + QStringLiteral(" WHERE 1 = 0")));
            datTraining_needs->refresh();
            grdtTraining_Needs->setEnabled(false);
            return;
        }
        grdtTraining_Needs->setEnabled(true);
        eng::SqlFragment sql(kTrainingNeedsSql);
        if (!mFilters.stateOrgs.isEmpty())
            sql += eng::SqlFragment(" WHERE ") + mFilters.stateOrgs.sql;
        datTraining_needs->setRecordSource(sql);
        datTraining_needs->refresh();
        gGrid_FitColumnsToRows(grdtTraining_Needs);
        msSQL_TrainingNeeds = conditionKey(mFilters.stateOrgs);
        mbTrainingNeedsBuilt = true;
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".mObtain_Training_needs_Error"));
    }
}

void frmRptReq_Generic::mCode_Chosen(ui::DataCombo* combo, QLineEdit* risk, QLineEdit* title, const QString& codeColumn,
                                     const QString& riskColumn, const QString& titleColumn)
{
    (void)codeColumn;
    if (!combo->bookmark().valid || !combo->dataControl()->hasRecordset())
        return;
    eng::ReadRecordset rs = combo->dataControl()->cloneRecordset();
    rs.setBookmark(combo->bookmark());
    risk->setText(rs.value(riskColumn).toString());
    title->setText(rs.value(titleColumn).toString());
}

void frmRptReq_Generic::mCode_Enter(ui::DataCombo* combo, QLineEdit* risk, QLineEdit* title, const QString& codeColumn,
                                    const QString& riskColumn, const QString& titleColumn)
{
    try {
        // The pair as typed is looked up with bound values: an apostrophe is only a character.
        const QVariant found = gdbApplication.lookup(eng::SqlFragment(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ?")
                .arg(titleColumn, combo == cbosJob_code ? QStringLiteral("tbl_zefra_jobs_skills") : QStringLiteral("tbl_zefra_courses"),
                     codeColumn, riskColumn),
            {combo->text(), risk->text()}));
        title->setText(found.toString());
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".%1_KeyDown_Error").arg(combo->objectName()));
    }
}

void frmRptReq_Generic::mObtain_Card_Defaults()
{
    try {
        eng::Workspace ws = gOwnerWorkspace();
        eng::Database reports = ws.openDatabase(gsReportsMdb_Working);
        const CardDefaults d = gObtain_Card_Defaults(reports);
        ws.close();
        txtDate->setText(platform::runtime::Clock::today().toString(QStringLiteral("MM/dd/yyyy")));
        txtApprovedBy->setText(d.approvedBy);
        txtTitle->setText(d.title);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".mObtain_Card_Defaults_Error"));
    }
}

void frmRptReq_Generic::mObtain_SSN_Mask()
{
    try {
        eng::Workspace ws = gOwnerWorkspace();
        eng::Database reports = ws.openDatabase(gsReportsMdb_Working);
        const bool masked = gbObtain_SSN_Mask(reports);
        ws.close();
        mbSSNMask_Hold = true;
        chkMaskSSN->setChecked(masked);
        mbSSNMask_Hold = false;
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".mObtain_SSN_Mask_Error"));
    }
}

void frmRptReq_Generic::chkMaskSSN_Click()
{
    if (mbSSNMask_Hold)
        return;
    try {
        eng::Workspace ws = gOwnerWorkspace();
        eng::Database reports = ws.openDatabase(gsReportsMdb_Working);
        gUpdate_SSN_Mask(reports, chkMaskSSN->isChecked());
        ws.close();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".chkMaskSSN_Click_Error"));
    }
}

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

bool frmRptReq_Generic::mProduce(const std::function<bool(const ReportProgram::Progress&)>& produce, int view)
{
    mbCancelReport = false;
    // The locked steps hold Produce Report: the focus it loses meanwhile comes back to it, so that
    // a closed preview leaves the user where the report was asked for.
    const QPointer<QWidget> asking = focusWidget();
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
    for (int i = 0; i < locked.size(); ++i)
        locked.at(i)->setEnabled(wasEnabled.at(i));
    if (asking && asking->isVisible() && asking->isEnabled())
        asking->setFocus(Qt::OtherFocusReason);
    const QString file = ReportProgram::instance().lastFile();
    // Closed meanwhile: the user no longer waits for the file.
    if (ok && !mbCloseAfterRun && view == kViewPrint && !file.isEmpty() &&
        ui::msgBox(QStringLiteral("No printer is installed: the report was written to\n%1\n\nOpen it now?").arg(QDir::toNativeSeparators(file)),
                   ui::YesNo | ui::Information, kCaption) == ui::Yes &&
        !ui::openDocument(file))
        ui::msgBox(QStringLiteral("No program to show PDF files is set up on this computer. The report stays in\n%1").arg(QDir::toNativeSeparators(file)),
                   ui::OKOnly | ui::Exclamation, kCaption);
    return ok;
}

void frmRptReq_Generic::mReportNotProduced(const QString& message)
{
    if (ReportProgram::instance().lastCancelled()) {
        // The user's own choice: told, not warned; a window being closed is not told at all.
        if (!mbCloseAfterRun)
            ui::msgBox(message, ui::OKOnly | ui::Information, kCaption);
        return;
    }
    ui::msgBox(message, ui::OKOnly | ui::Critical, kCaption + QStringLiteral(".cmdProduceReport_Click_Error -- Error"));
}

void frmRptReq_Generic::cmdProduceReport_Click()
{
    if (!gbPrinter_Defined()) {
        ui::msgBox(QStringLiteral("No printer is defined for this computer.  You will need to define a default printer before "
                                  "previewing or printing reports."),
                   ui::OKOnly, QStringLiteral("Zefra"));
        return;
    }
    const QString name = mReportName();
    const bool self = msAGO_DataFilter == gsAGO_FilterSelf;
    const bool display = !optDisplayWhereconditionOnly->isHidden() && optDisplayWhereconditionOnly->isChecked();
    const int view = optPrint_Preview->isChecked() ? kViewPreview : kViewPrint;
    QString message;
    // A close meanwhile waits for the run's end; the window then closes.
    mbProducing = true;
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
        if (name == u"rptTest") {
            if (self) {
                mStepNotDefined(QStringLiteral("cmdProduceReport_Click"));
                return;
            }
            if (display) {
                gsGEWA_Edit(txtWhereCondition->toPlainText(), QStringLiteral("OpenReport WhereCondition Parameter:"), false);
                return;
            }
            // A refusal is a notice, not an error.
            if (const QString refusal = gsReports_TypedCriteriaRefusal(); !refusal.isEmpty()) {
                ui::msgBox(refusal, ui::OKOnly | ui::Information, kCaption);
                return;
            }
            ui::Hourglass busy;
            const QString criteria = txtWhereCondition->toPlainText();
            const auto typed = [&](const ReportProgram::Progress& progress) {
                return ReportProgram::instance().produceTyped(criteria, view, &message, QString(), progress);
            };
            if (!mProduce(typed, view))
                mReportNotProduced(message);
            return;
        }
        const std::optional<WhereCondition> where = gRptReq_ReportWhere(name, msAGO_DataFilter, mbSteps_FromTable, mFilters);
        if (!where) {
            mStepNotDefined(QStringLiteral("cmdProduceReport_Click"));
            return;
        }
        const bool card = name.left(19).toUpper() == u"RPTINCIDENTQUALCARD";
        bool levelFlag = false;
        if (card && !self) {
            levelFlag = !msFilter_QualificationLevel.isEmpty();
            // Checked before anything is stored, as the date is: named by its box, not its column.
            QString named;
            if (const QString refused = gsBoxes_FindRefusedCharacter({txtApprovedBy, txtDate, txtTitle}, named);
                !refused.isEmpty()) {
                ui::msgBox(gsMsg_RefusedCharacter(refused, named), ui::OKOnly | ui::Critical, QStringLiteral("Zefra"));
                return;
            }
            eng::Workspace ws = gOwnerWorkspace();
            eng::Database reports = ws.openDatabase(gsReportsMdb_Working);
            gUpdate_Card_Defaults(reports, txtApprovedBy->text(), txtDate->text(), txtTitle->text());
            ws.close();
        }
        if (display) {
            gsGEWA_Edit(where->jetText, QStringLiteral("OpenReport WhereCondition Parameter:"), false);
            return;
        }
        ui::Hourglass busy;
        WhereCondition reportWhere = *where;
        // The labels stay while the symbols are drawn too, which happens as the card is produced.
        struct Hide {
            frmRptReq_Generic* s;
            ~Hide() { s->mBarCodeLabels(false); }
        } hide{this};
        // A card run fills and reads a copy of its own: no other run can replace its persons meanwhile.
        std::unique_ptr<ReportsRunCopy> cardRun;
        if (card) {
            mBarCodeLabels(true);
            {
                // The persons read so far take the ticker's place; the window answers meanwhile and
                // no click starts anything.
                tmrBarCodeMsg->setEnabled(false);
                ui::LongJob job([this](qint64 done, qint64 total) {
                    LblBarCodeMsg->setText(ui::gsProgress_Text(done, total, QStringLiteral("persons")));
                });
                cardRun = gFillBarCodeRun(gdbApplication, gsReportsMdb_Working, where->sql,
                                          levelFlag ? msFilter_QualificationLevel.sql : eng::SqlFragment(),
                                          [&job](qint64 done, qint64 total) { job.step(done, total); });
            }
            LblBarCodeMsg->setText(QString());
            tmrBarCodeMsg->setEnabled(true);
            // The card reads the bar-code table just filled; the level has limited its qualifications.
            reportWhere = {};
        }
        const QString report = card ? QStringLiteral("rptIncidentQualCard") : name;
        const QString runReports = cardRun ? cardRun->path() : QString();
        const auto run = [&](const ReportProgram::Progress& progress) {
            return ReportProgram::instance().produce(report, view, reportWhere, &message, QString(), progress, runReports);
        };
        if (!mProduce(run, view))
            mReportNotProduced(message);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".cmdProduceReport_Click_Error"));
    }
}

} // namespace zefra
