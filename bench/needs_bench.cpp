// Needs Analysis on a demo installation of 100,000 persons (about a million qualification rows): the
// counts of the largest unit's requirements, one per position of the jobs table, as the screen works
// them out; against the fastest raw SQLite statements for the same counts, and the correlated form
// (five counting subqueries per requirement, each testing the person's unit).
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "foundation/AppDatabase.h"
#include "needs/NeedsQuery.h"
#include "platform/engine/Connection.h"
#include "platform/engine/Engine.h"

#include <sqlite3.h>

#include <array>
#include <string>
#include <vector>

namespace {

namespace eng = platform::engine;

constexpr int kPersons = 100000;

// The unit with the most persons, with a requirement for every position.
const zefra::OrgUnitChoice& unit()
{
    static const zefra::OrgUnitChoice u = [] {
        bench::openDemoAsAdmin(kPersons);
        zefra::OrgUnitChoice out;
        eng::Recordset rs = zefra::gdbApplication.openRecordset(
            eng::SqlFragment("SELECT p_state_nwcg, p_org_level1, p_org_level2, p_org_level3, p_org_level4, COUNT(*) AS n "
                             "FROM tbl_zefra_persons GROUP BY 1, 2, 3, 4, 5 ORDER BY n DESC LIMIT 1"),
            eng::dbOpenSnapshot);
        out.state = rs.value(0).toString();
        for (int i = 0; i < 4; ++i)
            out.levels[static_cast<size_t>(i)] = rs.value(i + 1).toString();
        std::fprintf(stderr, "unit %s/%s/%s/%s/%s: %d persons\n", qPrintable(out.state), qPrintable(out.levels[0]),
                     qPrintable(out.levels[1]), qPrintable(out.levels[2]), qPrintable(out.levels[3]), rs.value(5).toInt());
        zefra::gdbApplication.execute(eng::SqlFragment(
            "INSERT OR IGNORE INTO tbl_zefra_training_needs (tn_state_nwcg, tn_org_level1, tn_org_level2, tn_org_level3, "
            "tn_org_level4, tn_job_code, tn_risk_type, tn_total_needs) SELECT ?, ?, ?, ?, ?, job_code, job_risk_type, 10 "
            "FROM tbl_zefra_jobs_skills",
            {out.state, out.levels[0], out.levels[1], out.levels[2], out.levels[3]}));
        return out;
    }();
    return u;
}

long long readAll(const eng::SqlFragment& query)
{
    eng::Recordset rs = zefra::gdbApplication.openRecordset(query, eng::dbOpenForwardOnly);
    long long sum = 0;
    for (; !rs.eof(); rs.moveNext())
        sum += rs.value(QStringLiteral("xNeedToTrain")).toLongLong() + rs.value(QStringLiteral("xTotal_PositionAsTarget")).toLongLong() +
               rs.value(QStringLiteral("xTotal_QualAsTrainee")).toLongLong();
    return sum;
}

void BM_NeedsAnalysis(benchmark::State& state)
{
    const zefra::OrgUnitChoice& u = unit();
    long long check = 0;
    for (auto _ : state)
        check = readAll(zefra::gsNeeds_CountsSql(u, QDate::currentDate(), {}));
    state.counters["check"] = static_cast<double>(check);
}
BENCHMARK(BM_NeedsAnalysis)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the screen runs: the counts stored, then the grid's rows read.
void BM_NeedsAnalysisScreenLoad(benchmark::State& state)
{
    const zefra::OrgUnitChoice& u = unit();
    long long check = 0;
    for (auto _ : state) {
        zefra::gNeeds_StoreCounts(zefra::gdbApplication, u, QDate::currentDate(), {});
        check = readAll(zefra::gsNeeds_GridSql(u));
    }
    state.counters["check"] = static_cast<double>(check);
}
BENCHMARK(BM_NeedsAnalysisScreenLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NeedsAnalysisCorrelated(benchmark::State& state)
{
    const zefra::OrgUnitChoice& u = unit();
    long long check = 0;
    for (auto _ : state)
        check = readAll(zefra::gsNeeds_CorrelatedCountsSql(u, QDate::currentDate()));
    state.counters["check"] = static_cast<double>(check);
}
BENCHMARK(BM_NeedsAnalysisCorrelated)->Unit(benchmark::kMillisecond)->Iterations(1);

// The six counts of every requirement row, in row order, as one list (what the two sides must share).
using CountRows = std::vector<std::array<long long, 7>>;

CountRows countRows(const eng::SqlFragment& query)
{
    CountRows out;
    eng::Recordset rs = zefra::gdbApplication.openRecordset(query, eng::dbOpenForwardOnly);
    for (; !rs.eof(); rs.moveNext()) {
        std::array<long long, 7> row{};
        row[0] = rs.value(QStringLiteral("xRowId")).toLongLong();
        int i = 1;
        for (const char* c : {"xTotal_Qualified", "xTotal_Priority1_Not", "xTotal_Priority1", "xNeedToTrain",
                              "xTotal_PositionAsTarget", "xTotal_QualAsTrainee"})
            row[static_cast<size_t>(i++)] = rs.value(QLatin1String(c)).toLongLong();
        out.push_back(row);
    }
    return out;
}

// The fastest plain SQLite form found: the unit's persons by their unit index, their qualifications
// and targets by the person key, grouped by position once, then joined to the unit's requirements.
void BM_RawNeedsAnalysis(benchmark::State& state)
{
    const zefra::OrgUnitChoice& u = unit();
    sqlite3* db = nullptr;
    sqlite3_open_v2(bench::openDemoAsAdmin(kPersons).install.applicationMdb.toUtf8().constData(), &db,
                    eng::detail::openFlags(true), nullptr);
    eng::detail::applySettings(db, 5000);
    const std::string from = QDate::currentDate().addDays(1).toString(Qt::ISODate).toStdString();
    const char* sql =
        "WITH u AS (SELECT p_person_id FROM tbl_zefra_persons WHERE p_state_nwcg = ?1 AND p_org_level1 = ?2 "
        "AND p_org_level2 = ?3 AND p_org_level3 = ?4 AND p_org_level4 = ?5), "
        "q AS (SELECT pq_qual_code AS c, pq_qual_risk_type AS r, SUM(pq_qual_type = 'JOB') AS j, "
        "SUM(pq_qual_type = 'JOB' AND pq_preferrred_position = '1') AS j1, SUM(pq_qual_type = 'TRN') AS t "
        "FROM u JOIN tbl_zefra_persons_quals ON pq_person_id = u.p_person_id "
        "WHERE pq_qual_type IN ('JOB', 'TRN') AND pq_expiration_date >= ?6 GROUP BY 1, 2), "
        "g AS (SELECT ptar_job_code AS c, ptar_job_risk_type AS r, COUNT(*) AS a, "
        "SUM(ptar_priority IS NULL OR ptar_priority <> '1') AS n1 "
        "FROM u JOIN tbl_zefra_persons_targets ON ptar_person_id = u.p_person_id GROUP BY 1, 2) "
        "SELECT n.rowid, IFNULL(q.j, 0), IFNULL(g.n1, 0), IFNULL(q.j1, 0), n.tn_total_needs - IFNULL(q.j1, 0), "
        "IFNULL(g.a, 0), IFNULL(q.t, 0) FROM tbl_zefra_training_needs n "
        "LEFT JOIN q ON q.c = n.tn_job_code AND q.r = n.tn_risk_type "
        "LEFT JOIN g ON g.c = n.tn_job_code AND g.r = n.tn_risk_type "
        "WHERE n.tn_state_nwcg = ?1 AND n.tn_org_level1 = ?2 AND n.tn_org_level2 = ?3 AND n.tn_org_level3 = ?4 "
        "AND n.tn_org_level4 = ?5 ORDER BY n.rowid";
    const std::string values[] = {u.state.toStdString(), u.levels[0].toStdString(), u.levels[1].toStdString(),
                                  u.levels[2].toStdString(), u.levels[3].toStdString(), from};
    CountRows rows;
    for (auto _ : state) {
        rows.clear();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        for (int i = 0; i < 6; ++i)
            sqlite3_bind_text(s, i + 1, values[i].c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::array<long long, 7> row{};
            for (int i = 0; i < 7; ++i)
                row[static_cast<size_t>(i)] = sqlite3_column_int64(s, i);
            rows.push_back(row);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    long long check = 0;
    for (const auto& r : rows)
        check += r[4] + r[5] + r[6];
    state.counters["check"] = static_cast<double>(check);
    // Only a statement that gives the analysis' very counts is a fair comparison.
    if (rows != countRows(zefra::gsNeeds_CountsSql(u, QDate::currentDate(), {})))
        state.SkipWithError("the raw statement's counts differ from the analysis'");
}
BENCHMARK(BM_RawNeedsAnalysis)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
