// The screens and jobs of a state agency's installation, each against the raw SQLite statement of the
// rows it reads or writes, in the same run:
//
//     scale_bench [--persons=N] [--grown=PATH] [benchmark flags]
//
// builds a demo installation of N persons (50,000 by default) and grows it to an agency's detail
// (grow.sql: ~15 qualifications, ~30 training rows and ~10 experience rows a person, ~3,000
// scheduled courses, rosters of 300, a unit ZQBIG of N/10 persons), or works on a copy of the grown
// installation given (its folder or its Zefra.mdb; nothing else of it is needed). The jobs as a
// person starts them from the menu are timed by jobs_bench. A unit ZQONE of one person is added: a screen's figure
// is its time at the unit ZQLAKE less its time at ZQONE, against the raw statement at ZQLAKE.
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "GrownInstallation.h"

#include "foundation/AppDatabase.h"
#include "foundation/Form.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "needs/frmTraining_NeedsAnalysis.h"
#include "platform/engine/Connection.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/RecordGrid.h"
#include "posting/FitnessRules.h"
#include "posting/frmPostFitnessResults.h"
#include "reports/IncidentCard.h"
#include "rosters/RosterRules.h"
#include "rosters/frmTraining_StudentSelections.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace eng = platform::engine;

// The files of the one installation in use: the raw statements open app, the card run opens
// reports, and the started program is pointed at registry.
struct Grown {
    QString app;
    QString reports;
    QString registry;
};

// The grown installation (GrownInstallation.h), with a unit ZQONE of one person that has the
// requirements of ZQLAKE, opened as the application database for the administrator.
Grown& grown()
{
    // Built on the first call and kept to the end of the process. The benchmarks call grown()
    // before they time anything, so the building never lands in a figure.
    static Grown* g = [] {
        auto* out = new Grown;
        QElapsedTimer t;
        t.start();
        bench::DemoInstallation& made = bench::grownInstallation();
        out->app = made.install.applicationMdb;
        const QDir folder = QFileInfo(out->app).dir();
        // A path the installation leaves empty is taken to lie beside the application database:
        // /data/Zefra.mdb gives /data/Zefra_Rpts.mdb and, below, /data/registry.reg.
        out->reports = made.install.reportsMdb.isEmpty() ? folder.filePath(QStringLiteral("Zefra_Rpts.mdb")) : made.install.reportsMdb;
        out->registry = made.install.registryPath.isEmpty() ? folder.filePath(QStringLiteral("registry.reg")) : made.install.registryPath;
        std::fprintf(stderr, "grown installation ready in %.1f s\n", t.elapsed() / 1000.0);
        // Can run again on the same file: once ZQONE has a person, NOT EXISTS keeps the update
        // from moving another. The person comes from ZQNOR, so ZQLAKE keeps its size, and the
        // copied needs give both units the same requirements, which leaves the number of persons
        // as the difference between them.
        bench::runSqlite(out->app,
                         "INSERT OR IGNORE INTO tbl_zefra_nwcgs (state_nwcg, state_nwcg_name) VALUES ('ZQONE', 'One person');"
                         "UPDATE tbl_zefra_persons SET p_state_nwcg = 'ZQONE' WHERE p_person_id = (SELECT min(p_person_id) "
                         "FROM tbl_zefra_persons WHERE p_state_nwcg = 'ZQNOR') AND NOT EXISTS (SELECT 1 FROM tbl_zefra_persons "
                         "WHERE p_state_nwcg = 'ZQONE');"
                         "INSERT OR IGNORE INTO tbl_zefra_training_needs (tn_state_nwcg, tn_org_level1, tn_org_level2, "
                         "tn_org_level3, tn_org_level4, tn_job_code, tn_risk_type, tn_total_needs) SELECT 'ZQONE', tn_org_level1, "
                         "tn_org_level2, tn_org_level3, tn_org_level4, tn_job_code, tn_risk_type, tn_total_needs "
                         "FROM tbl_zefra_training_needs WHERE tn_state_nwcg = 'ZQLAKE';");
        zefra::gsApplicationMdb = out->app;
        zefra::gOpenApplicationDatabase(out->app);
        // The same user id that homeUnit() updates; the two have to agree for the screens to open
        // on the unit a benchmark sets.
        zefra::gsUser_Id = QStringLiteral("admin");
        zefra::glAGO_LoadGroups({QStringLiteral("ZefraManager")});
        return out;
    }();
    return *g;
}

// Wall time of one synchronous call, read in nanoseconds so that short statements keep their
// fractions: 1,500,000 ns gives 0.0015.
double seconds(const std::function<void()>& job)
{
    QElapsedTimer t;
    t.start();
    job();
    return t.nsecsElapsed() / 1e9;
}

double rawOnce(const char* sql, long long* rows);

// A raw statement's time through the SQLite library alone, every row stepped through; its rows
// counted. The better of two runs: the screens run with the file cache warm too.
double raw(const char* sql, long long* rows = nullptr)
{
    // The SQL is executed twice, so a statement that writes must bear repeating or roll itself
    // back. The count left in rows is that of the second run.
    const double first = rawOnce(sql, rows);
    return std::min(first, rawOnce(sql, rows));
}

double rawOnce(const char* sql, long long* rows)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(grown().app.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // A negative cache_size is in KiB, so this allows about 64 MB of pages whatever the page size.
    sqlite3_exec(db, "PRAGMA cache_size = -64000", nullptr, nullptr, nullptr);
    long long n = 0;
    const double s = seconds([&] {
        const char* tail = sql;
        // Prepare compiles one statement and moves tail to the text after it, so "BEGIN; UPDATE
        // ...; COMMIT;" takes three rounds, all within one figure.
        while (tail && *tail) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, tail, -1, &st, &tail) != SQLITE_OK) {
                std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(db));
                break;
            }
            // No statement comes back when only blanks or a comment remain, and that ends the
            // script without an error.
            if (!st)
                break;
            // Only result rows are counted; an UPDATE without RETURNING yields none and leaves n
            // at 0.
            while (sqlite3_step(st) == SQLITE_ROW)
                ++n;
            sqlite3_finalize(st);
        }
    });
    sqlite3_close(db);
    if (rows)
        *rows = n;
    return s;
}

// The admin's home unit, which the screens open on.
void homeUnit(const char* state)
{
    // Takes effect on the next screen opened, so it is called before the screen is constructed.
    // Only the user's default unit is changed.
    zefra::gdbApplication.execute(eng::SqlFragment("UPDATE tbl_zefra_uac_ola_user_org SET olauo_state_nwcg = ? "
                                                   "WHERE olauo_user_id = 'admin' AND olauo_default <> 0",
                                                   {QString::fromLatin1(state)}));
}

// The ratio is what the extra persons cost against the raw statement: 2.0 s at size, 0.5 s for one
// person and 0.5 s raw give 3. The jobs have no one-person run and pass 0 for one, so their whole
// time counts. A raw time of zero gives a ratio of 0 instead of a division by zero.
void report(benchmark::State& state, const char* name, double big, double one, double rawSeconds)
{
    state.counters["s_at_size"] = big;
    state.counters["s_one_person"] = one;
    state.counters["s_raw"] = rawSeconds;
    state.counters["ratio"] = rawSeconds > 0 ? (big - one) / rawSeconds : 0;
    std::fprintf(stderr, "%-32s %8.3f s  one person %8.3f s  raw %8.3f s  ratio %.2f\n", name, big, one,
                 rawSeconds, rawSeconds > 0 ? (big - one) / rawSeconds : 0.0);
}

// ---- Student Selections ----

struct Selections {
    std::unique_ptr<zefra::frmTraining_StudentSelections> screen;
    // Needs an open screen; the benchmarks read it before they close and reset the screen.
    int rosterRows() const { return screen->grdtPersons_training->dataRowCount(); }
};

// Opened as the user opens it: shown on the home unit, the course list's counts and the first
// course's roster painted.
double openSelections(Selections& s)
{
    return seconds([&] {
        s.screen = std::make_unique<zefra::frmTraining_StudentSelections>();
        s.screen->show();
        QApplication::processEvents();
        s.screen->grab();
    });
}

// Times only the move to another course on a screen that is already open; the search for its row
// comes before the clock starts.
double changeCourse(Selections& s, const QString& code, const QString& risk)
{
    platform::ui::RecordGrid* courses = s.screen->grdtScheduled_training;
    int row = -1;
    // Code and risk type are compared together, as one code can stand under several risk types.
    // The loop stops at the first match.
    for (int r = 0; r < courses->dataRowCount() && row < 0; ++r)
        if (courses->cellValue(r, QStringLiteral("Course Code")).toString() == code &&
            courses->cellValue(r, QStringLiteral("Risk Type")).toString() == risk)
            row = r;
    // Minus one is no time but the sign that the course isn't in the list.
    if (row < 0)
        return -1;
    return seconds([&] {
        // Moving the row starts the change; processing the events and grabbing the window bring in
        // whatever was queued and the painting.
        courses->setRow(row);
        QApplication::processEvents();
        s.screen->grab();
    });
}

// Unloads the form but doesn't delete it: the caller's unique_ptr still owns the widget and resets
// it afterwards. The events are processed here so that what the unloading queued isn't charged to
// the next timing.
void closeScreen(QWidget* w)
{
    if (zefra::FormCore* form = zefra::FormCore::of(w))
        form->unloadWindow();
    QApplication::processEvents();
}

// The open nominations of one course at ZQLAKE, sorted by name as a roster is. Course, risk type
// and unit are written into the text, so they must change together with the arguments of
// changeCourse() and homeUnit() below.
const char* const kRawNominations =
    "SELECT t.* FROM tbl_zefra_persons_training t WHERE ptra_course_code='S-130' AND ptra_course_risk_type='WF' "
    "AND ptra_completed_date IS NULL AND EXISTS (SELECT 1 FROM tbl_zefra_persons WHERE p_person_id=ptra_person_id AND "
    "p_state_nwcg='ZQLAKE') ORDER BY (SELECT p_last_name FROM tbl_zefra_persons WHERE p_person_id=ptra_person_id), "
    "(SELECT p_first_name FROM tbl_zefra_persons WHERE p_person_id=ptra_person_id), ptra_person_id";
// The subquery runs for each scheduled course and matches code, risk type, date and place, so two
// sessions of one course are counted apart.
const char* const kRawCourseCounts =
    "SELECT ts_course_code, ts_risk_type, ts_start_date, ts_facility_name, (SELECT COUNT(*) FROM tbl_zefra_persons_training "
    "WHERE ptra_course_code=ts_course_code AND ptra_course_risk_type=ts_risk_type AND ptra_planned_date=ts_start_date AND "
    "ptra_course_location=ts_facility_name AND ptra_completed_date IS NULL) AS n FROM tbl_zefra_training_scheduled";

void BM_StudentSelectionsOpen(benchmark::State& state)
{
    grown();
    double big = 0, one = 0, rawSeconds = 0;
    for (auto _ : state) {
        Selections s;
        homeUnit("ZQONE");
        openSelections(s); // the file cache warmed
        closeScreen(s.screen.get());
        one = openSelections(s);
        closeScreen(s.screen.get());
        s.screen.reset();
        homeUnit("ZQLAKE");
        big = openSelections(s);
        // Taken at ZQLAKE while the screen is open, to tell how many rows the figure stands for.
        state.counters["roster_rows"] = s.rosterRows();
        closeScreen(s.screen.get());
        s.screen.reset();
        // The course list with its counts, and the first course's roster at the unit.
        rawSeconds = raw(kRawCourseCounts) + raw(kRawNominations);
    }
    report(state, "StudentSelectionsOpen", big, one, rawSeconds);
}
// The library's own time covers the whole loop, with the warming, the closing and the raw
// statements. The figures to read are the s_ counters and the ratio that report() sets.
BENCHMARK(BM_StudentSelectionsOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StudentSelectionsChangeCourse(benchmark::State& state)
{
    grown();
    double big = 0, one = 0, rawSeconds = 0;
    long long rawRows = 0;
    for (auto _ : state) {
        Selections s;
        homeUnit("ZQONE");
        // Opening isn't timed into the result here; it only provides the screen on which the
        // course is changed.
        openSelections(s);
        one = changeCourse(s, QStringLiteral("S-130"), QStringLiteral("WF"));
        closeScreen(s.screen.get());
        s.screen.reset();
        homeUnit("ZQLAKE");
        openSelections(s);
        big = changeCourse(s, QStringLiteral("S-130"), QStringLiteral("WF"));
        state.counters["roster_rows"] = s.rosterRows();
        closeScreen(s.screen.get());
        s.screen.reset();
        // The row count goes out as raw_rows next to roster_rows, so that one can see whether the
        // screen and the statement dealt with the same amount of data.
        rawSeconds = raw(kRawNominations, &rawRows);
    }
    state.counters["raw_rows"] = static_cast<double>(rawRows);
    report(state, "StudentSelectionsChangeCourse", big, one, rawSeconds);
}
BENCHMARK(BM_StudentSelectionsChangeCourse)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Post Fitness and Needs Analysis: opened on the home unit ----

template <class Screen>
double openScreen(std::unique_ptr<Screen>& screen)
{
    return seconds([&] {
        screen = std::make_unique<Screen>();
        screen->show();
        QApplication::processEvents();
        screen->grab();
    });
}

// The common course of the screen benchmarks: ZQONE once to warm the cache and once for the
// figure, then ZQLAKE, then the raw statement. Screen must be a widget with a default constructor,
// rawSql must read the rows of ZQLAKE, and rows is called while the screen is still open.
template <class Screen>
void openAtBothUnits(benchmark::State& state, const char* name, const char* rawSql, const std::function<int(Screen&)>& rows)
{
    grown();
    double big = 0, one = 0, rawSeconds = 0;
    long long rawRows = 0;
    for (auto _ : state) {
        std::unique_ptr<Screen> screen;
        homeUnit("ZQONE");
        openScreen(screen); // the file cache warmed
        closeScreen(screen.get());
        one = openScreen(screen);
        closeScreen(screen.get());
        screen.reset();
        homeUnit("ZQLAKE");
        big = openScreen(screen);
        state.counters["rows"] = rows(*screen);
        closeScreen(screen.get());
        screen.reset();
        rawSeconds = raw(rawSql, &rawRows);
    }
    state.counters["raw_rows"] = static_cast<double>(rawRows);
    report(state, name, big, one, rawSeconds);
}

void BM_PostFitnessOpen(benchmark::State& state)
{
    // The screen type is spelled out because it can't be deduced from a lambda passed as a
    // std::function.
    openAtBothUnits<zefra::frmPostFitnessResults>(
        state, "PostFitnessOpen", "SELECT * FROM tbl_zefra_persons WHERE p_state_nwcg='ZQLAKE' ORDER BY p_name_last_first_mi, p_person_id",
        [](zefra::frmPostFitnessResults& s) { return s.grdtPersons->dataRowCount(); });
}
BENCHMARK(BM_PostFitnessOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NeedsAnalysisOpen(benchmark::State& state)
{
    // In the raw statement a comparison yields 1 or 0, so each sum counts the rows of one type:
    // two JOB rows and one TRN row of a code give 2 and 1. GROUP BY 1,2 means the first two
    // columns of the result.
    openAtBothUnits<zefra::frmTraining_NeedsAnalysis>(
        state, "NeedsAnalysisOpen",
        "SELECT pq_qual_code, pq_qual_risk_type, sum(pq_qual_type='JOB'), sum(pq_qual_type='TRN') FROM tbl_zefra_persons_quals "
        "JOIN tbl_zefra_persons ON p_person_id=pq_person_id WHERE p_state_nwcg='ZQLAKE' AND pq_expiration_date > date('now') "
        "AND (pq_qual_code, pq_qual_risk_type) IN (SELECT tn_job_code, tn_risk_type FROM tbl_zefra_training_needs WHERE "
        "tn_state_nwcg='ZQLAKE' AND tn_org_level1='(Wildcard)') GROUP BY 1,2",
        [](zefra::frmTraining_NeedsAnalysis& s) { return s.grdtTraining_Needs->dataRowCount(); });
}
BENCHMARK(BM_NeedsAnalysisOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- the card run, the propagation and the posting ----

void BM_CardFillZQBIG(benchmark::State& state)
{
    grown();
    int cards = 0;
    long long steps = 0;
    double big = 0, rawSeconds = 0;
    for (auto _ : state) {
        // Opened and closed outside the timed call, so the figure is that of filling the table
        // alone.
        eng::Database reports = eng::DBEngine::instance().openDatabase(grown().reports);
        big = seconds([&] {
            // The callback only counts its calls; progress_steps shows how often the job reports
            // its progress.
            cards = zefra::gFillBarCodeTable(zefra::gdbApplication, reports, eng::SqlFragment("p_state_nwcg = 'ZQBIG'"), {},
                                             [&steps](qint64, qint64) { ++steps; });
        });
        reports.close();
        // The LEFT JOIN keeps persons without a current qualification, and a missing date counts
        // as no limit on that side. A person with three current qualifications gives three rows,
        // so the rows aren't cards.
        rawSeconds = raw("SELECT p.p_person_id, p.p_name_last_first_mi, p.p_state_nwcg, p.p_primary_jet_port, q.pq_qual_code, "
                         "q.pq_qual_type FROM tbl_zefra_persons p LEFT JOIN tbl_zefra_persons_quals q ON q.pq_person_id = "
                         "p.p_person_id AND (q.pq_effective_date IS NULL OR date(q.pq_effective_date) <= date('now')) AND "
                         "(q.pq_expiration_date IS NULL OR date(q.pq_expiration_date) >= date('now')) WHERE p.p_state_nwcg = "
                         "'ZQBIG' ORDER BY p.p_person_id");
    }
    state.counters["cards"] = cards;
    state.counters["progress_steps"] = static_cast<double>(steps);
    report(state, "CardFillZQBIG", big, 0, rawSeconds);
}
BENCHMARK(BM_CardFillZQBIG)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PropagateCertifierZQBIG(benchmark::State& state)
{
    grown();
    // Collected before the timing, since the job is handed a finished list of ids. The inner block
    // ends the recordset before the job starts to write.
    QStringList ids;
    {
        eng::Recordset rs = zefra::gdbApplication.openRecordset(
            eng::SqlFragment("SELECT p_person_id FROM tbl_zefra_persons WHERE p_state_nwcg = 'ZQBIG' ORDER BY p_name_last_first_mi"),
            eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            ids << rs.value(0).toString();
    }
    const QString certifier = zefra::gdbApplication.lookup(eng::SqlFragment("SELECT min(certifier_name) FROM tbl_zefra_certifiers")).toString();
    // Takes the last certifier by name where the job takes the first, so with two or more names
    // the raw update writes a value other than the one the job has just left. BEGIN and COMMIT put
    // the cost of one committed transaction into the figure, and the change stays in the database.
    const std::string rawSql = "BEGIN; UPDATE tbl_zefra_persons SET p_fitness_certifier = (SELECT max(certifier_name) FROM "
                               "tbl_zefra_certifiers), p_modified_by = 'admin', p_modified_date = datetime('now') WHERE "
                               "p_state_nwcg = 'ZQBIG'; COMMIT;";
    double big = 0, rawSeconds = 0;
    for (auto _ : state) {
        big = seconds([&] {
            zefra::gFitness_Propagate(zefra::gdbApplication, zefra::PropagateWhat::Certifier, certifier,
                                      QString(), ids, QStringLiteral("admin"), platform::runtime::Clock::now(),
                                      [](qint64, qint64) {});
        });
        rawSeconds = raw(rawSql.c_str());
    }
    state.counters["persons"] = ids.size();
    report(state, "PropagateCertifierZQBIG", big, 0, rawSeconds);
}
BENCHMARK(BM_PropagateCertifierZQBIG)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PostCompletedRoster300(benchmark::State& state)
{
    grown();
    QList<zefra::RosterKey> rows;
    {
        // The order of the columns is the order of the RosterKey fields filled below. The subquery
        // settles on a single start date, the earliest of the courses of size 255 in that hall, so
        // every row has the same planned date.
        eng::Recordset rs = zefra::gdbApplication.openRecordset(
            eng::SqlFragment("SELECT ptra_person_id, ptra_course_code, ptra_course_risk_type, ptra_planned_date FROM "
                             "tbl_zefra_persons_training WHERE ptra_course_location = 'Lakeview Demo Hall' AND "
                             "ptra_completed_date IS NULL AND ptra_planned_date = (SELECT min(ts_start_date) FROM "
                             "tbl_zefra_training_scheduled WHERE ts_facility_name = 'Lakeview Demo Hall' AND ts_size = 255)"),
            eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            rows << zefra::RosterKey{rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString(), rs.value(3).toDate()};
    }
    double big = 0, rawSeconds = 0;
    for (auto _ : state) {
        // The raw statement first, rolled back: the rows are still to be completed when the job runs.
        rawSeconds = raw("BEGIN; UPDATE tbl_zefra_persons_training SET ptra_completed_date = date(ptra_planned_date, '+2 days'), "
                         "ptra_modified_by = 'admin', ptra_modified_date = datetime('now') WHERE ptra_course_location = "
                         "'Lakeview Demo Hall' AND ptra_completed_date IS NULL AND ptra_planned_date = (SELECT "
                         "min(ts_start_date) FROM tbl_zefra_training_scheduled WHERE ts_facility_name = 'Lakeview Demo Hall' "
                         "AND ts_size = 255); ROLLBACK;");
        // The same two days that the raw statement adds: planned on 6 January gives completed on 8
        // January. The first row can speak for all because they share the date; with no rows the
        // date stays null, as front() needs a row.
        const QDate completed = rows.isEmpty() ? QDate() : rows.front().planned.addDays(2);
        big = seconds([&] {
            zefra::gsRoster_PropagateCompleted(zefra::gdbApplication, completed, zefra::RosterKey{}, rows, QStringLiteral("admin"),
                                               platform::runtime::Clock::now(), nullptr, [](qint64, qint64) {});
        });
    }
    state.counters["rows"] = rows.size();
    report(state, "PostCompletedRoster300", big, 0, rawSeconds);
}
// One iteration, because the job completes the rows: in a second round the raw statement would no
// longer find them open.
BENCHMARK(BM_PostCompletedRoster300)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- the first start after the installation grew, against a later one ----

double checkStart()
{
    // A start is measured on the real program in a process of its own, so nothing this process has
    // already opened or cached in memory shortens it.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variables are added to a copy of this process's environment and reach only the child,
    // which is led to the grown installation and needs no display.
    env.insert(QStringLiteral("CORVANTIS_REGISTRY"), grown().registry);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    return seconds([&] {
        // The path starts from the folder of the bench program, so the application must have been
        // built in the src folder beside it.
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../src/zefra"), {QStringLiteral("--check-start")});
        // Minus one waits without a time limit, so the figure runs to the end of the process.
        p.waitForFinished(-1);
    });
}

// state.range(0): 0 for an installation this program made, 1 for one an earlier program made (its
// rows looked over once for older stored forms).
void BM_FirstStartAfterGrowth(benchmark::State& state)
{
    grown();
    // Zero is also what SQLite reports for a file whose version was never set. It is written once,
    // before the first start and outside the loop.
    if (state.range(0) == 1)
        zefra::gdbApplication.executeScript(QStringLiteral("PRAGMA user_version = 0"));
    double first = 0, later = 0;
    for (auto _ : state) {
        // The order is the measurement: whatever the first start does to the files is already done
        // when the second one runs.
        first = checkStart();
        later = checkStart();
    }
    state.counters["s_first"] = first;
    state.counters["s_later"] = later;
    // With 3.0 s for the first start and 1.5 s for the later one the ratio is 2; a later time of
    // zero gives 0.
    state.counters["ratio"] = later > 0 ? first / later : 0;
    std::fprintf(stderr, "%-32s first %8.3f s  later %8.3f s  ratio %.2f\n",
                 state.range(0) == 1 ? "FirstStart(earlier program's)" : "FirstStart", first, later,
                 later > 0 ? first / later : 0.0);
}
// Two runs on the same installation, 0 before 1, so the version is set back only after the first
// case has been timed.
BENCHMARK(BM_FirstStartAfterGrowth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // The default is set before the arguments are read, so that a --persons=N on the command line
    // has the last word.
    bench::grownPersons() = 50000;
    bench::takePersonsArgument(argc, argv);
    return bench::runWindowBenchmarks(argc, argv);
}
