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

#include <string>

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
        check = readAll(zefra::gsNeeds_CountsSql(u, QDate::currentDate()));
    state.counters["check"] = static_cast<double>(check);
}
BENCHMARK(BM_NeedsAnalysis)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the screen runs: the counts stored, then the grid's rows read.
void BM_NeedsAnalysisScreenLoad(benchmark::State& state)
{
    const zefra::OrgUnitChoice& u = unit();
    long long check = 0;
    for (auto _ : state) {
        zefra::gNeeds_StoreCounts(zefra::gdbApplication, u, QDate::currentDate());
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

void BM_RawNeedsAnalysis(benchmark::State& state)
{
    const zefra::OrgUnitChoice& u = unit();
    sqlite3* db = nullptr;
    sqlite3_open_v2(bench::openDemoAsAdmin(kPersons).install.applicationMdb.toUtf8().constData(), &db,
                    eng::detail::openFlags(true), nullptr);
    eng::detail::applySettings(db, 5000);
    const std::string from = QDate::currentDate().addDays(1).toString(Qt::ISODate).toStdString();
    const char* quals =
        "SELECT n.rowid, n.tn_total_needs, SUM(q.pq_qual_type = 'JOB'), SUM(q.pq_qual_type = 'JOB' AND "
        "q.pq_preferrred_position = '1'), SUM(q.pq_qual_type = 'TRN') FROM tbl_zefra_training_needs n "
        "JOIN tbl_zefra_persons p ON p.p_state_nwcg = ?1 AND p.p_org_level1 = ?2 AND p.p_org_level2 = ?3 "
        "AND p.p_org_level3 = ?4 AND p.p_org_level4 = ?5 "
        "JOIN tbl_zefra_persons_quals q ON q.pq_person_id = p.p_person_id AND q.pq_qual_code = n.tn_job_code "
        "AND q.pq_qual_risk_type = n.tn_risk_type AND q.pq_qual_type IN ('JOB', 'TRN') AND q.pq_expiration_date >= ?6 "
        "WHERE n.tn_state_nwcg = ?1 AND n.tn_org_level1 = ?2 AND n.tn_org_level2 = ?3 AND n.tn_org_level3 = ?4 "
        "AND n.tn_org_level4 = ?5 GROUP BY n.rowid";
    const char* targets =
        "SELECT n.rowid, COUNT(*), SUM(t.ptar_priority IS NULL OR t.ptar_priority <> '1') FROM tbl_zefra_training_needs n "
        "JOIN tbl_zefra_persons p ON p.p_state_nwcg = ?1 AND p.p_org_level1 = ?2 AND p.p_org_level2 = ?3 "
        "AND p.p_org_level3 = ?4 AND p.p_org_level4 = ?5 "
        "JOIN tbl_zefra_persons_targets t ON t.ptar_person_id = p.p_person_id AND t.ptar_job_code = n.tn_job_code "
        "AND t.ptar_job_risk_type = n.tn_risk_type "
        "WHERE n.tn_state_nwcg = ?1 AND n.tn_org_level1 = ?2 AND n.tn_org_level2 = ?3 AND n.tn_org_level3 = ?4 "
        "AND n.tn_org_level4 = ?5 GROUP BY n.rowid";
    const std::string values[] = {u.state.toStdString(), u.levels[0].toStdString(), u.levels[1].toStdString(),
                                  u.levels[2].toStdString(), u.levels[3].toStdString(), from};
    long long check = 0;
    for (auto _ : state) {
        check = 0;
        for (const char* sql : {quals, targets}) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
            for (int i = 0; i < (sql == quals ? 6 : 5); ++i)
                sqlite3_bind_text(s, i + 1, values[i].c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(s) == SQLITE_ROW)
                check += sqlite3_column_int64(s, 2);
            sqlite3_finalize(s);
        }
    }
    sqlite3_close(db);
    state.counters["check"] = static_cast<double>(check);
}
BENCHMARK(BM_RawNeedsAnalysis)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
