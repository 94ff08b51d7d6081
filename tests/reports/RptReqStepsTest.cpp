/*
 * Drives the report wizard's step objects one at a time: a test inserts rows, builds the controls
 * a step needs, sets them as a user would and calls the step's leave() or fill(). The outcome
 * lands in one shared RptRequest, which the steps write and the tests also set directly to stand
 * for earlier steps. Conditions are checked in two ways, by looking at the bound values and by
 * running them against four known persons. Lists have to be loaded with obtain(), prepare() or
 * refresh() before a row or code can be found in them.
 */
#include "support/ScreenSteps.h"

#include "foundation/DatabaseFiles.h"
#include "foundation/FormBuilder.h"
#include "foundation/OrgFilterPanel.h"
#include "foundation/RecordMenus.h"
#include "platform/ui/ArrayGrid.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/PromptRecorder.h"
#include "platform/ui/RecordGrid.h"
#include "platform/ui/Timer.h"
#include "reports/RptReqSteps.h"
#include "reports/RptRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

// Each step of the report wizard built on a bare page of its own controls, without the window: what
// its controls hold goes into the request as a condition whose values are bound, never pasted into
// its text, and the request's WhereCondition keeps the user's data filter over it.
namespace {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace forms = zefra::forms;
using zefra::RptRequest;
using zefra::WhereCondition;

// A declared control made into a local pointer (the window keeps its own as members).
template <class W>
forms::Control made(W*& out, forms::Control c)
{
    // The lambda keeps a reference to the caller's pointer and fills it only when the control is
    // created, so the pointer variable must still exist when forms::build() runs and is not usable
    // before that.
    c.make = [&out](QWidget*, QWidget* parent) -> QWidget* { return out = new W(parent); };
    return c;
}

// Builds a grid whose column numbers follow the order of the list, starting at 0. Tests pass these
// same numbers to findRow() and index(), so adding a column in front shifts them all. The bool
// marks the column that holds the tick.
ui::ArrayGrid* arrayGrid(QWidget* page, QList<std::pair<const char*, bool>> columns)
{
    // The page is the parent and deletes the grid, so callers keep a plain pointer.
    auto* g = new ui::ArrayGrid(page);
    int col = 0;
    for (const auto& [caption, check] : columns)
        g->addColumn(QLatin1String(caption), col++, 1200, check);
    return g;
}

// Gives each test a fresh page, a fresh request and the same small set of units, statuses and
// persons. Codes and names with an apostrophe, such as O'Call and O'Hara, are there on purpose:
// pasted into SQL text unescaped they would end the string literal early.
class RptReqStepParts : public testsupport::DemoScreens {
protected:
    RptReqStepParts() : DemoScreens(QDate(2026, 3, 15), 30) {}
    void SetUp() override
    {
        // The base class goes first, since the inserts below need the database it sets up.
        DemoScreens::SetUp();
        exec("INSERT INTO tbl_zefra_nwcgs (state_nwcg, state_nwcg_name) VALUES ('ZQ123', 'Zq unit'), ('ZQ456', 'Other unit')");
        exec("INSERT INTO tbl_zefra_orgs_level1 (org_level1_abbrev) VALUES ('R1'), ('R2')");
        exec("INSERT INTO tbl_zefra_employment_statuses VALUES ('FT', 'Full time'), ('O''Call', 'On call')");
        // The four persons differ just enough to tell conditions apart. Unit ZQ123 with level 1 R1
        // keeps Abel and O'Hara; Cole has the right state but R2, and Dunn has R1 but state ZQ456.
        // O'Hara alone has the status O'Call. Changing a unit or status here changes the expected
        // ids in several tests.
        exec("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_name_last_first_mi, p_state_nwcg, "
             "p_org_level1, p_org_level2, p_org_level3, p_org_level4, p_employment_status) VALUES "
             "('111111111', 'Abel', 'Cyd', 'Abel, Cyd', 'ZQ123', 'R1', 'D1', 'C1', 'S1', 'FT'), "
             "('222222222', 'O''Hara', 'Dee', 'O''Hara, Dee', 'ZQ123', 'R1', 'D1', 'C1', 'S1', 'O''Call'), "
             "('333333333', 'Cole', 'Eve', 'Cole, Eve', 'ZQ123', 'R2', 'D1', 'C1', 'S1', 'FT'), "
             "('444444444', 'Dunn', 'Fay', 'Dunn, Fay', 'ZQ456', 'R1', 'D1', 'C1', 'S1', 'FT')");
        page = std::make_unique<QWidget>();
    }
    // The page and the controls on it are destroyed while the base class's setup still stands, the
    // reverse of the order in SetUp().
    void TearDown() override
    {
        page.reset();
        DemoScreens::TearDown();
    }
    // Runs a fixed statement with no bound values, so an apostrophe inside a literal has to be
    // doubled by hand, as in 'O''Call'. An SQL error surfaces in the test that made the call.
    static void exec(const char* sql) { zefra::gdbApplication.execute(eng::SqlFragment(sql)); }
    // The persons a condition on tbl_zefra_persons keeps, by id.
    static QStringList persons(const WhereCondition& w)
    {
        // The fixed id list confines the answer to this fixture's persons, so other rows in the
        // table cannot disturb a comparison.
        eng::SqlFragment sql("SELECT p_person_id FROM tbl_zefra_persons WHERE p_person_id IN "
                             "('111111111', '222222222', '333333333', '444444444')");
        // The fragment brings its bound values along with its text. An empty condition adds
        // nothing, and then all four ids come back, so a condition lost by mistake shows up as
        // extra persons.
        if (!w.isEmpty())
            sql += eng::SqlFragment(" AND ") + w.sql;
        // The order is fixed because callers compare the result with a list, where order counts.
        sql.append(QStringLiteral(" ORDER BY 1"));
        QStringList out;
        eng::Recordset rs = zefra::gdbApplication.openRecordset(sql, eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        return out;
    }
    // No value of the fragment stands in its text: each is a bound value.
    static void expectBound(const WhereCondition& w, const QStringList& values)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's
        // later lines still run.
        ASSERT_FALSE(w.isEmpty());
        QStringList bound;
        // Values are compared as strings, so a number or date would match by its text form.
        for (const QVariant& v : w.sql.values())
            bound << v.toString();
        for (const QString& v : values) {
            // Both halves are needed: the value must be among the bound ones, and it must not
            // appear in the SQL text. Extra bound values are not noticed here; a test that cares
            // compares the whole list itself.
            EXPECT_TRUE(bound.contains(v)) << v.toStdString();
            EXPECT_FALSE(w.sql.text().contains(v)) << w.sql.text().toStdString();
        }
    }

    std::unique_ptr<QWidget> page;
    // The steps work on this very object, so a change a test makes to the report, the steps or the
    // data filter is seen by the next call on a step that already exists.
    RptRequest request;
};

// Person(s): the list holds the unit's persons the data filter allows; the ticked ones become a
// bound condition; a required step without a tick is refused.
TEST_F(RptReqStepParts, PersonsStepListsTheUnitAndTicksIntoTheRequest)
{
    auto* cbo = new QComboBox(page.get());
    cbo->setEditable(true);
    // Column 0 holds the tick and column 2 the person id, which is the column read back further
    // down.
    auto* grid = arrayGrid(page.get(), {{"Selected", true}, {"Name", false}, {"Person ID", false}});
    zefra::RptPersonsStep step({grid, arrayGrid(page.get(), {{"Name", false}, {"Person ID", false}}), cbo, new QLabel(page.get()),
                                new QPushButton(page.get()), new ui::Timer(page.get())},
                               request);
    request.report = QStringLiteral("rptPersons");
    // Each entry pairs a tab with whether it is required, and stepIndex picks the current one.
    // Index 1 is the required Persons tab, which is why leaving it without a tick is refused
    // below.
    request.steps = {{zefra::kTabReports, false}, {zefra::kTabPersons, true}};
    request.stepIndex = 1;
    const QString any = QStringLiteral("(Wildcard)");
    // The wildcards leave levels 2 to 4 open, so only state ZQ123 and level 1 R1 count. That gives
    // Abel and O'Hara, the two rows expected after prepare().
    request.personsStateOrgs = zefra::gRptReq_StateOrgsFilter(request.report, {QStringLiteral("ZQ123"), {QStringLiteral("R1"), any, any, any}});
    step.prepare();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(cbo->count(), 2);
    // This leave() returns the message to show when it refuses, and nullopt when the wizard may go
    // on.
    EXPECT_EQ(step.leave(), QStringLiteral("This is a required Step, you must select the Person(s) for the Report."));

    // A typed name that is in the list ticks its person. "Nobody" matches no one and neither adds
    // a tick nor removes O'Hara's, so the count stays at 1.
    cbo->setEditText(QStringLiteral("O'Hara, Dee"));
    step.typedEnter();
    cbo->setEditText(QStringLiteral("Nobody"));
    step.typedEnter();
    EXPECT_EQ(step.selectedCount(), 1);
    EXPECT_EQ(step.leave(), std::nullopt);
    expectBound(request.filters.persons, {QStringLiteral("222222222")});
    // where() returns an optional, and dereferencing it is valid only while the request has a
    // condition to give.
    EXPECT_EQ(persons(*request.where()), QStringList{QStringLiteral("222222222")});

    // A "Self" user's list holds only the persons associated with the user, whatever the unit.
    exec("INSERT INTO tbl_zefra_uac_aug_user_persons (augup_user_id, augup_person_id) VALUES ('admin', '111111111')");
    request.dataFilter = zefra::gsAGO_FilterSelf;
    // The list built for the unit has to be given up before prepare(), or the new data filter
    // would not show in it. Afterwards there is one row, Abel, and no tick, so the earlier choice
    // of O'Hara did not carry over.
    step.forgetIfStale(true);
    step.prepare();
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("111111111"));
    EXPECT_EQ(step.selectedCount(), 0);
}

// Employment Status: the ticked codes as one bound condition, and whether it changed since Next last
// took it (the person list is built again then).
TEST_F(RptReqStepParts, EmploymentStatusStepTellsAChangedCondition)
{
    auto* grid = arrayGrid(page.get(), {{"Selected", true}, {"Employment Status", false}, {"Description", false}});
    zefra::RptEmploymentStatusStep step(grid, new QPushButton(page.get()), new ui::Timer(page.get()), request);
    // The codes are read from the database here; before this the grid has no row for findRow() to
    // find.
    step.obtain();
    const int call = grid->findRow(1, QStringLiteral("O'Call"));
    // A negative row means the code was not found, and setRow() below would then have nothing to
    // go to.
    ASSERT_GE(call, 0);
    // The result here is not permission to go on but whether the condition differs from the one
    // last taken. With nothing ticked it goes from empty to empty, so there is no change.
    EXPECT_FALSE(step.leave());
    EXPECT_TRUE(request.filters.employmentStatus.isEmpty());
    // A double click acts on the current row, so the row is set first and the signal sent after.
    grid->setRow(call);
    emit grid->dblClick();
    // The condition goes from empty to O'Call, which counts as a change and returns true. The
    // second leave() with the same tick finds the same condition and returns false, so the person
    // list need not be built again.
    EXPECT_TRUE(step.leave());
    expectBound(request.filters.employmentStatus, {QStringLiteral("O'Call")});
    EXPECT_FALSE(step.leave());
    EXPECT_EQ(persons(request.filters.employmentStatus), QStringList{QStringLiteral("222222222")});
}

// Incidents: none ticked holds Next back; one incident at a time; its number bound.
TEST_F(RptReqStepParts, IncidentsStepTakesOneIncident)
{
    exec("INSERT INTO tbl_zefra_risk_types (risk_type, risk_type_description) VALUES ('O''R', 'Quoted')");
    // One incident number has an apostrophe, ZZ-'2, and it is the one ticked first, so the binding
    // is tested with a value that would break pasted text.
    exec("INSERT INTO tbl_zefra_incidents (incident_no, incident_name, incident_risk_type, incident_start_date) VALUES "
         "('ZZ-1', 'Ridge', 'O''R', '2099-08-02'), ('ZZ-''2', 'Creek', 'O''R', '2099-08-01')");
    auto* grid = arrayGrid(page.get(), {{"Selected", true}, {"Start Date", false}, {"Incident Number", false}, {"Name", false}});
    zefra::RptIncidentsStep step(grid, request);
    step.obtain();
    // Here false means the step refuses to be left, unlike the employment status step, where false
    // means nothing changed.
    EXPECT_FALSE(step.leave());
    grid->setRow(grid->findRow(2, QStringLiteral("ZZ-'2")));
    emit grid->dblClick();
    grid->setRow(grid->findRow(2, QStringLiteral("ZZ-1")));
    emit grid->dblClick(); // refused: one is ticked
    EXPECT_TRUE(step.leave());
    expectBound(request.filters.incidents, {QStringLiteral("ZZ-'2")});
    // expectBound() would let a second value pass, so the full list is compared: exactly one value
    // shows that the second double click ticked nothing.
    EXPECT_EQ(request.filters.incidents.sql.values(), QVariantList{QStringLiteral("ZZ-'2")});
}

// Job Code and Course Code: a pair in the list becomes the bound conditions; one not in it is
// refused naming the step; Enter in the risk type looks the title up.
TEST_F(RptReqStepParts, CodeStepsTakeAPairFromTheirList)
{
    exec("INSERT INTO tbl_zefra_risk_types (risk_type, risk_type_description) VALUES ('O''R', 'Quoted')");
    exec("INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type, job_title) VALUES ('ZENG', 'O''R', 'Engine Boss')");
    exec("INSERT INTO tbl_zefra_courses (course_code, risk_type, course_title) VALUES ('Z-130', 'O''R', 'Basics')");
    // These stay null until forms::build() below creates the controls and fills them in.
    ui::DataControl* jobs = nullptr;
    ui::DataControl* courses = nullptr;
    ui::DataCombo* job = nullptr;
    ui::DataCombo* course = nullptr;
    // Each combo names its data control through .data and takes its rows from it. The names must
    // agree, or the combo has no list to check a code against.
    forms::build(page.get(), {made(jobs, {.name = "datJobs_skills", .table = "tbl_zefra_jobs_skills",
                                          .source = "select * from tbl_zefra_jobs_skills order by 1,2"}),
                              made(courses, {.name = "datCourses", .table = "tbl_zefra_courses",
                                             .source = "SELECT * FROM tbl_zefra_courses ORDER BY course_code, risk_type"}),
                              made(job, {.name = "cbosJob_code", .data = "datJobs_skills",
                                         .columns = {{.caption = "Job Code", .field = "job_code", .width = 1200}},
                                         .listField = "job_code"}),
                              made(course, {.name = "cbosCourse_code", .data = "datCourses",
                                            .columns = {{.caption = "Course Code", .field = "course_code", .width = 1200}},
                                            .listField = "course_code"})});
    // The data controls are given the database first; refresh() then reads their rows, and without
    // those rows no pair would be found in the lists.
    zefra::gApplyDatabase(page.get());
    jobs->refresh();
    courses->refresh();
    auto* jobRisk = new QLineEdit(page.get());
    auto* jobTitle = new QLineEdit(page.get());
    auto* courseRisk = new QLineEdit(page.get());
    // The step receives the data control beside the fields, so it can check the pair as a whole
    // and look up the title that goes with it.
    zefra::RptJobCodeStep jobStep({job, jobRisk, jobTitle, jobs}, request);
    zefra::RptCourseCodeStep courseStep({course, courseRisk, new QLineEdit(page.get()), courses}, request);
    request.report = QStringLiteral("rptTrainingPlanned");
    // The tab is marked as not required, so empty fields are allowed; a pair that is filled in
    // must still exist.
    request.steps = {{zefra::kTabReports, false}, {zefra::kTabJobCode, false}};
    request.stepIndex = 1;

    // ZENG exists, but only with risk type O'R. Typing OR makes a pair that is not in the list, so
    // the step refuses it although the job code alone would be found.
    job->setText(QStringLiteral("ZENG"));
    jobRisk->setText(QStringLiteral("OR"));
    EXPECT_EQ(jobStep.leave(), QStringLiteral("If you enter a 'Job Code / Risk Type' value, it must exist in the drop-down list. "));
    jobRisk->setText(QStringLiteral("O'R"));
    // Setting the text alone does not send this signal, so the test sends it as the Enter key
    // would.
    emit jobRisk->returnPressed();
    EXPECT_EQ(jobTitle->text(), QStringLiteral("Engine Boss"));
    EXPECT_EQ(jobStep.leave(), std::nullopt);
    // One pair fills two conditions, one for qualifications and one for targets, and each must
    // carry both values.
    expectBound(request.filters.qualsJob, {QStringLiteral("ZENG"), QStringLiteral("O'R")});
    expectBound(request.filters.targetsJob, {QStringLiteral("ZENG"), QStringLiteral("O'R")});
    // Emptying both fields has to remove the condition taken before, not leave the old pair in the
    // request.
    job->setText(QString());
    jobRisk->setText(QString());
    EXPECT_EQ(jobStep.leave(), std::nullopt);
    EXPECT_TRUE(request.filters.qualsJob.isEmpty());

    course->setText(QStringLiteral("Z-130"));
    courseRisk->setText(QStringLiteral("O'R"));
    EXPECT_EQ(courseStep.leave(), std::nullopt);
    expectBound(request.filters.courseCode, {QStringLiteral("Z-130"), QStringLiteral("O'R")});
    // A report the step does not serve: told, and no condition.
    request.report = QStringLiteral("rptPersons");
    // Old records are dropped so that the count below covers only this call, and the answer is
    // queued beforehand because leave() asks for it while it runs.
    recorder.reset();
    recorder.answer(ui::OK);
    // The message does not hold the wizard back: leave() still returns nullopt. The condition set
    // for Z-130 a moment ago is gone, so it cannot slip into a report it does not fit.
    EXPECT_EQ(courseStep.leave(), std::nullopt);
    EXPECT_EQ(recorder.records().size(), 1);
    EXPECT_EQ(recorder.records().front().title, QStringLiteral("mPrepFilter_CourseCodeRiskType"));
    EXPECT_TRUE(request.filters.courseCode.isEmpty());
}

// Approval Person / Qualification Level: a level must be in the list; it is bound.
TEST_F(RptReqStepParts, QualificationLevelStepTakesALevelFromItsList)
{
    exec("INSERT INTO tbl_zefra_standards_picklist (standard_name) VALUES ('Trainee''s')");
    ui::DataControl* levels = nullptr;
    ui::DataCombo* level = nullptr;
    forms::build(page.get(), {made(levels, {.name = "datStandards_picklist", .table = "tbl_zefra_standards_picklist",
                                            .source = "SELECT * FROM tbl_zefra_standards_picklist ORDER BY standard_name"}),
                              made(level, {.name = "cbosQualification_level", .data = "datStandards_picklist",
                                           .columns = {{.caption = "Qualification Level", .field = "standard_name", .width = 2400}},
                                           .listField = "standard_name"})});
    zefra::gApplyDatabase(page.get());
    levels->refresh();
    // The three line edits stay empty throughout, and that does not stop the step from being left
    // once the level is valid.
    zefra::RptQualLevelStep step({level, levels, new QLineEdit(page.get()), new QLineEdit(page.get()), new QLineEdit(page.get())},
                                 request);
    request.steps = {{zefra::kTabReports, false}, {zefra::kTabQualLevel, true}};
    request.stepIndex = 1;
    // The refusals come in this order: an empty level fails because the step is required, then a
    // level that is filled in but unknown fails with a different message.
    EXPECT_EQ(step.leave(), QStringLiteral("This is a required Step, you must select a 'Qualification Level'."));
    // Only the apostrophe is missing compared with the stored Trainee's, which is enough for the
    // level not to be found.
    level->setText(QStringLiteral("Trainees"));
    EXPECT_EQ(step.leave(), QStringLiteral("If you enter a 'Qualification Level' value, it must exist in the drop-down list. "));
    level->setText(QStringLiteral("Trainee's"));
    EXPECT_EQ(step.leave(), std::nullopt);
    // This condition is kept in the request itself, not among request.filters like those of the
    // other steps.
    expectBound(request.qualificationLevel, {QStringLiteral("Trainee's")});
}

// State-NWCG / Orgs: the panel's unit becomes the report's condition and the person list's.
TEST_F(RptReqStepParts, StateOrgsStepTakesThePanelsUnit)
{
    // The struct receives the pointers as the controls are built, so it must outlive the build and
    // stay in place while the panel uses it.
    zefra::OrgFilterControls panel;
    forms::build(page.get(), zefra::gOrgFilterPanel_Controls(panel, 60, 300));
    zefra::gApplyDatabase(page.get());
    panel.datNWCGs->refresh();
    // Every level's list is loaded, because a typed level is checked against its list when the
    // step is left.
    for (ui::DataControl* d : panel.datOrgs_Level)
        d->refresh();
    zefra::OrgFilterOptions o;
    o.rule = {.testState = false, .focusOnLevelFailure = true, .testOla = true};
    o.leaveChecks = false;
    o.applyButton = false;
    // The page owns the panel object, while the step holds only a reference to it, so the page
    // must outlive the step's use.
    auto* filter = new zefra::OrgFilterPanel(page.get(), panel, o);
    filter->attach();
    zefra::RptStateOrgsStep step(*filter, panel.cbosState_nwcg, panel.datNWCGs, request);
    request.report = QStringLiteral("rptPersons");
    step.applyDataFilter(false);
    panel.cbosState_nwcg->setText(QStringLiteral("ZQ123"));
    panel.cbosOrg_Level[0]->setText(QStringLiteral("R1"));
    // Index 0 is level 1, already set to R1, so the loop fills levels 2 to 4 with the wildcard.
    for (int n = 1; n < 4; ++n)
        panel.cbosOrg_Level[static_cast<size_t>(n)]->setText(QStringLiteral("(Wildcard)"));
    // True means the unit was accepted and both conditions were written.
    ASSERT_TRUE(step.leave());
    expectBound(request.filters.stateOrgs, {QStringLiteral("ZQ123"), QStringLiteral("R1")});
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between macro arguments.
    EXPECT_EQ(persons(request.filters.stateOrgs), (QStringList{QStringLiteral("111111111"), QStringLiteral("222222222")}));
    // The two conditions are compared by the persons they keep, not by their text, so each may be
    // worded in its own way.
    EXPECT_EQ(persons(request.personsStateOrgs), persons(request.filters.stateOrgs));
    // A level not in its list is refused with its message.
    panel.cbosOrg_Level[0]->setText(QStringLiteral("R9"));
    recorder.reset();
    recorder.answer(ui::OK);
    EXPECT_FALSE(step.leave());
    ASSERT_EQ(recorder.records().size(), 1);
    EXPECT_EQ(recorder.records().front().text, QStringLiteral("You must enter or select an existing 'Org Level 1:' value."));
}

// Scheduled Course and Training Needs: the row selected in the list, bound; the needs list follows
// the request's unit.
TEST_F(RptReqStepParts, GridStepsTakeTheSelectedRow)
{
    exec("INSERT INTO tbl_zefra_risk_types (risk_type, risk_type_description) VALUES ('O''R', 'Quoted')");
    exec("INSERT INTO tbl_zefra_courses (course_code, risk_type, course_title) VALUES ('Z-130', 'O''R', 'Basics')");
    exec("INSERT INTO tbl_zefra_training_locations (tl_facility_name) VALUES ('O''Neil Hall')");
    exec("INSERT INTO tbl_zefra_training_scheduled (ts_course_code, ts_risk_type, ts_start_date, ts_end_date, ts_facility_name) "
         "VALUES ('Z-130', 'O''R', '2099-04-01', '2099-04-03', 'O''Neil Hall')");
    exec("INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type, job_title) VALUES ('ZENG', 'O''R', 'Engine Boss')");
    // The two needs rows agree in job and in all four levels and differ only in state, so the list
    // shows one row only if the unit's state is applied.
    exec("INSERT INTO tbl_zefra_training_needs (tn_job_code, tn_risk_type, tn_state_nwcg, tn_org_level1, tn_org_level2, "
         "tn_org_level3, tn_org_level4, tn_total_needs) VALUES ('ZENG', 'O''R', 'ZQ123', 'R1', 'D1', 'C1', 'S1', 2), "
         "('ZENG', 'O''R', 'ZQ456', 'R1', 'D1', 'C1', 'S1', 3)");
    ui::DataControl* scheduled = nullptr;
    ui::DataControl* needs = nullptr;
    ui::RecordGrid* courses = nullptr;
    ui::RecordGrid* needsGrid = nullptr;
    // The needs list starts with WHERE 1 = 0, which matches no row. It therefore stays empty until
    // the step supplies the request's unit, and any row seen later must come from prepare().
    forms::build(page.get(),
                 {made(scheduled, {.name = "datScheduled_training", .table = "tbl_zefra_training_scheduled",
                                   .source = "SELECT * FROM qry_zefra_training_scheduled WHERE ts_course_code = 'Z-130'"}),
                  made(needs, {.name = "datTraining_needs", .table = "tbl_zefra_training_needs",
                               .source = eng::SqlFragment(zefra::gsRptReq_TrainingNeedsSql() + QStringLiteral(" WHERE 1 = 0"))}),
                  made(courses, {.name = "grdtScheduled_training", .caption = "Scheduled Courses", .data = "datScheduled_training",
                                 .columns = {{.caption = "Course Code", .field = "ts_course_code", .width = 1100}}}),
                  made(needsGrid, {.name = "grdtTraining_Needs", .caption = "Training Needs", .data = "datTraining_needs",
                                   .columns = {{.caption = "Job Code", .field = "tn_job_code", .width = 1000}}})});
    zefra::gApplyDatabase(page.get());
    scheduled->refresh();
    // Only the scheduled list was refreshed before this; the needs list is left to its step.
    zefra::RptScheduledCourseStep courseStep(courses, scheduled, request);
    zefra::RptTrainingNeedsStep needsStep(needsGrid, needs, request);
    request.report = QStringLiteral("rptTrainingNeedsDetail");
    request.steps = {{zefra::kTabReports, false}, {zefra::kTabScheduledCourse, true}};
    request.stepIndex = 1;
    EXPECT_EQ(courseStep.leave(), QStringLiteral("This is a required Step, you must select the 'Scheduled Course' for the Report."));
    // The test makes the row current and also selects it, two separate calls, before it leaves the
    // step again.
    ASSERT_TRUE(courses->setRow(0));
    ASSERT_TRUE(courses->selection().selectRows({0}));
    EXPECT_EQ(courseStep.leave(), std::nullopt);
    expectBound(request.filters.scheduledCourse, {QStringLiteral("Z-130"), QStringLiteral("O'R"), QStringLiteral("O'Neil Hall")});

    // Sets the unit condition directly, as if the State-NWCG / Orgs step had been left before. Of
    // the two needs rows only the ZQ123 one fits, so the grid then shows one row.
    request.filters.stateOrgs = zefra::gRptReq_StateOrgsFilter(
        request.report, {QStringLiteral("ZQ123"), {QStringLiteral("R1"), QStringLiteral("D1"), QStringLiteral("C1"), QStringLiteral("S1")}});
    needsStep.prepare();
    EXPECT_TRUE(needsGrid->isEnabled());
    ASSERT_EQ(needsGrid->model()->rowCount(), 1);
    ASSERT_TRUE(needsGrid->setRow(0));
    ASSERT_TRUE(needsGrid->selection().selectRows({0}));
    // stepIndex is still 1, so swapping the list makes Training Needs the current step.
    request.steps = {{zefra::kTabReports, false}, {zefra::kTabTrainingNeeds, false}};
    EXPECT_EQ(needsStep.leave(), std::nullopt);
    expectBound(request.filters.trainingNeeds, {QStringLiteral("ZENG"), QStringLiteral("O'R"), QStringLiteral("ZQ123")});
    // Called with true, obtain() empties the list and disables the grid, undoing what prepare()
    // did above.
    needsStep.obtain(true);
    EXPECT_FALSE(needsGrid->isEnabled());
    EXPECT_EQ(needsGrid->model()->rowCount(), 0);
}

// Reports, Criteria and Finish: the list of reports the user may run, the typed condition and
// where the report goes.
TEST_F(RptReqStepParts, ReportsCriteriaAndFinishFillTheRequest)
{
    // The user sees the name in column 0, while the report's object name sits in column 2. Finding
    // "Persons" in the first must therefore yield "rptPersons" from reportName().
    auto* reports = arrayGrid(page.get(), {{"Name", false}, {"Description", false}, {"agoo_obj_name", false}});
    zefra::RptReportsStep reportsStep(reports);
    reportsStep.obtain();
    // At least two reports are needed, or the shorter needs list could not be both non-empty and
    // smaller than the full one.
    ASSERT_GT(reportsStep.count(), 1);
    const int persons = reports->findRow(0, QStringLiteral("Persons"));
    ASSERT_TRUE(reports->setRow(persons));
    EXPECT_EQ(reportsStep.reportName(), QStringLiteral("rptPersons"));
    // The needs-only mode lists the needs reports alone.
    const int all = reportsStep.count();
    // This flag is global and is read by obtain(). It is put back at once, before any check, so
    // that it does not leak into later code.
    zefra::gbRptReq_NeedsOnly = true;
    reportsStep.obtain();
    zefra::gbRptReq_NeedsOnly = false;
    EXPECT_GT(reportsStep.count(), 0);
    EXPECT_LT(reportsStep.count(), all);
    for (int r = 1; r <= reportsStep.count(); ++r)
        EXPECT_TRUE(zefra::gbRptReq_IsNeedsReport(reports->model()->index(r - 1, 0).data().toString())) << r;

    auto* criteria = new QPlainTextEdit(page.get());
    zefra::RptCriteriaStep criteriaStep(criteria, request);
    // The typed text is taken over unchanged, doubled apostrophe included, since the user writes
    // it as SQL.
    criteria->setPlainText(QStringLiteral("p_last_name = 'O''Hara'"));
    criteriaStep.fill();
    EXPECT_EQ(request.typedCriteria, QStringLiteral("p_last_name = 'O''Hara'"));

    auto* display = new QRadioButton(page.get());
    auto* preview = new QRadioButton(page.get());
    auto* printer = new QRadioButton(page.get());
    zefra::RptFinishStep finish({new QCheckBox(page.get()), display, preview, printer}, request);
    // The test has checked no button at this point, and the outcome is the preview.
    finish.fill();
    EXPECT_EQ(request.view, zefra::kViewPreview);
    EXPECT_FALSE(request.displayOnly);
    // Radio buttons with the same parent exclude each other in Qt, so checking this one clears the
    // other two.
    printer->setChecked(true);
    finish.fill();
    EXPECT_EQ(request.view, zefra::kViewPrint);
    EXPECT_FALSE(request.displayOnly); // the display switch is hidden unless the settings show it
}

// The request: another report forgets every condition; a "Self" user's WhereCondition keeps the
// user's own persons whatever a step chose.
TEST_F(RptReqStepParts, RequestKeepsTheDataFilterOverTheSteps)
{
    exec("INSERT INTO tbl_zefra_uac_aug_user_persons (augup_user_id, augup_person_id) VALUES ('admin', '111111111')");
    request.report = QStringLiteral("rptPersons");
    request.filters.persons = zefra::gRptReq_PersonsFilter(request.report, {QStringLiteral("222222222")});
    EXPECT_EQ(persons(*request.where()), QStringList{QStringLiteral("222222222")});
    request.dataFilter = zefra::gsAGO_FilterSelf;
    EXPECT_TRUE(request.self());
    // The chosen O'Hara is not one of the user's persons, yet the result is Abel and not an empty
    // list: under "Self" the user's own persons take the place of the choice.
    EXPECT_EQ(persons(*request.where()), QStringList{QStringLiteral("111111111")});
    request.forgetFilters();
    EXPECT_TRUE(request.filters.persons.isEmpty());
    request.report = QStringLiteral("rptPersonsByIncident"); // the persons filter cannot limit it
    // No condition at all is returned as nullopt, which is different from an empty condition that
    // would let every row through. The "Self" filter is still set here, so callers must test the
    // result before using it.
    EXPECT_EQ(request.where(), std::nullopt);
}

} // namespace
