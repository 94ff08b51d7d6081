// Opening the candidate list of Student Selections on a demo installation of 100,000 persons: a
// scheduled course whose prerequisite is held by the target positions of 2,000 persons; the
// roster of the course, the candidate query and the candidate array as the screen fills them.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "foundation/Globals.h"
#include "platform/engine/Engine.h"
#include "platform/ui/ArrayGrid.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"
#include "rosters/RosterRules.h"
#include "rosters/frmTraining_StudentSelections.h"

#include <QApplication>
#include <QPushButton>

#include <cstdio>
#include <memory>

namespace {

namespace eng = platform::engine;

// Must stay at or above kCandidates, since the targets below are handed to persons that already
// exist.
constexpr int kPersons = 100000;
// Serves both as the LIMIT of the target insert and as the count both benchmarks check, so the two
// can't drift apart.
constexpr int kCandidates = 2000;

// The static runs its lambda once, so both benchmarks share one course, and the build stays out of
// the timing because each calls this before its loop.
const zefra::ScheduledCourse& benchCourse()
{
    static const zefra::ScheduledCourse course = [] {
        bench::openDemoAsAdmin(kPersons);
        eng::Database db = zefra::gdbApplication;
        db.execute("INSERT OR IGNORE INTO tbl_zefra_risk_types (risk_type) VALUES ('WF')");
        db.execute("INSERT OR IGNORE INTO tbl_zefra_standards_picklist (standard_name) VALUES ('Bench')");
        db.execute("INSERT INTO tbl_zefra_courses (course_code, risk_type, course_title) VALUES ('BENCH-100', 'WF', 'Bench')");
        db.execute("INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type) VALUES ('BENCHJOB', 'WF')");
        // This row makes the candidates: a person with the target BENCHJOB needs BENCH-100, so the
        // targets inserted below lead to the course.
        db.execute("INSERT INTO tbl_zefra_jobs_prereq_training (jpt_job_code, jpt_risk_type, jpt_p_course_code, "
                   "jpt_p_course_risk_type, jpt_p_type, jpt_standard) VALUES ('BENCHJOB', 'WF', 'BENCH-100', 'WF', 'RT', 'Bench')");
        db.execute("INSERT OR IGNORE INTO tbl_zefra_training_locations (tl_facility_name) VALUES ('Bench Hall')");
        // One target for each of the first 2,000 persons by id.
        db.execute(eng::SqlFragment("INSERT INTO tbl_zefra_persons_targets (ptar_person_id, ptar_job_code, "
                                    "ptar_job_risk_type, ptar_target_created_date) SELECT p_person_id, 'BENCHJOB', "
                                    "'WF', '2020-01-01' FROM tbl_zefra_persons ORDER BY p_person_id LIMIT ?",
                                    {kCandidates}));
        // Only the description in memory; the row in tbl_zefra_training_scheduled is inserted by
        // the second benchmark, which opens the screen.
        return zefra::ScheduledCourse{"BENCH-100", "WF", QDate(2030, 1, 6), QDate(2030, 1, 8), "Bench Hall", {}, {}, {}};
    }();
    return course;
}

void BM_OpenCandidates2000(benchmark::State& state)
{
    const zefra::ScheduledCourse& course = benchCourse();
    zefra::OrgUnitChoice unit;
    // Every unit is let through, so the unit filter takes nobody away from the expected 2,000.
    unit.state = QStringLiteral("*");
    unit.levels = {"(Wildcard)", "(Wildcard)", "(Wildcard)", "(Wildcard)"};
    for (auto _ : state) {
        // The roster of the course, then the candidates in the array the grid shows.
        eng::Recordset roster = zefra::gdbApplication.openRecordset(zefra::gsRoster_SelectionsSql(course, unit, {}));
        // Only the opening and the first position of the roster are timed; its rows are not
        // stepped through.
        benchmark::DoNotOptimize(roster.eof());
        zefra::CandidateList list;
        list.load(zefra::gdbApplication, zefra::gsRoster_CandidatesSql(course, unit, {}));
        // The bounds are inclusive, hence the minus one: 2,000 candidates give rows 0 to 1999, and
        // the seven values of a candidate columns 0 to 6.
        platform::ui::GridArray array(0, static_cast<int>(list.rows().size()) - 1, 0, 6);
        for (int r = 0; r < list.rows().size(); ++r) {
            const zefra::Candidate& c = list.rows()[r];
            array.setValue(r, 0, 0);
            array.setValue(r, 1, c.name);
            array.setValue(r, 2, c.personId);
            array.setValue(r, 3, c.riskType);
            array.setValue(r, 4, c.target);
            array.setValue(r, 5, c.priority);
            array.setValue(r, 6, c.type);
        }
        // Declared after the array, so it is destroyed first and never outlives the array it holds
        // a pointer to.
        platform::ui::ArrayGrid grid;
        grid.addColumn(QStringLiteral("Selected"), 0, 700, true);
        grid.addColumn(QStringLiteral("Name"), 1);
        grid.setArray(&array);
        if (list.rows().size() != kCandidates)
            state.SkipWithError("unexpected candidate count");
    }
}
BENCHMARK(BM_OpenCandidates2000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Any box would spoil the figure: it is printed and answered with the safe button.
class NoPrompts : public platform::ui::PromptHandler {
public:
    // Nobody is there to click, so a real box would hold up the run; the text goes to stderr to
    // show that one was asked for.
    platform::ui::MsgResult messageBox(const QString& prompt, int style, const QString& title) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(prompt));
        return platform::ui::safeAnswer(style);
    }
};

// The screen as the user opens it: shown, the course's roster for every unit applied, the
// candidate list of the 2,000 persons shown in its frame.
void BM_OpenStudentSelections2000(benchmark::State& state)
{
    // Has to come before the static below, which writes through the database this call opens.
    const zefra::ScheduledCourse& course = benchCourse();
    // Static because the library may call this function more than once, and the course is to be
    // scheduled a single time.
    static const bool scheduled = [&] {
        eng::Database db = zefra::gdbApplication;
        db.execute("INSERT OR IGNORE INTO tbl_zefra_nwcgs (state_nwcg, state_nwcg_name) VALUES ('*****', 'Every state')");
        db.execute(eng::SqlFragment("INSERT INTO tbl_zefra_training_scheduled (ts_course_code, ts_risk_type, ts_start_date, "
                                    "ts_end_date, ts_facility_name) VALUES (?, ?, ?, ?, ?)",
                                    {course.code, course.riskType, course.start, course.end, course.facility}));
        return true;
    }();
    (void)scheduled;
    NoPrompts quiet;
    // Put back at the end, because quiet is a local object and the handler pointer would outlive
    // it.
    platform::ui::PromptHandler* previous = platform::ui::promptHandler();
    platform::ui::setPromptHandler(&quiet);
    int listed = 0;
    for (auto _ : state) {
        auto screen = std::make_unique<zefra::frmTraining_StudentSelections>();
        screen->show();
        QApplication::processEvents();
        screen->panel.cbosState_nwcg->setText(QStringLiteral("*****"));
        for (platform::ui::DataCombo* level : screen->panel.cbosOrg_Level)
            level->setText(QStringLiteral("(Wildcard)"));
        screen->filterPanel()->mbState_nwcg_Accepted = true;
        screen->filterPanel()->cmdApplyFilter_Click();
        screen->cmdAddPersons_Click();
        // Renders the window into a pixmap, so that painting the list is part of the figure.
        screen->grab();
        listed = static_cast<int>(screen->candidates().rows().size());
        // Closing and destroying the screen is kept out of the figure; the count was read while
        // the screen still existed.
        state.PauseTiming();
        screen->unload();
        screen.reset();
        state.ResumeTiming();
    }
    state.counters["candidates"] = listed;
    if (listed != kCandidates)
        state.SkipWithError("unexpected candidate count");
    platform::ui::setPromptHandler(previous);
}
BENCHMARK(BM_OpenStudentSelections2000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
