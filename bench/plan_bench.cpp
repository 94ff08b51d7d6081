// The prerequisite check-lists of one person's target position (training, fitness, experience)
// and the list of training still to plan, on a demo installation of 100,000 persons (about a
// million qualification rows), read through the engine as the data controls read them.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "certifications/PrereqRules.h"
#include "foundation/AppDatabase.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"

#include <cstdio>

namespace {

namespace eng = platform::engine;

constexpr int kPersons = 100000;

void demo()
{
    static const bool made = [] {
        bench::openDemoAsAdmin(kPersons);
        const QVariant quals = zefra::gdbApplication.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_zefra_persons_quals"));
        const QVariant training = zefra::gdbApplication.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_zefra_persons_training"));
        std::fprintf(stderr, "persons %d, qualification rows %lld, training rows %lld\n", kPersons, quals.toLongLong(),
                     training.toLongLong());
        return true;
    }();
    (void)made;
}

// Ids spread over the whole list, each with a position that has all three kinds of prerequisite.
QList<zefra::PrereqTarget> sampleTargets()
{
    const QStringList jobs{QStringLiteral("FFT1"), QStringLiteral("ENGB"), QStringLiteral("CRWB"), QStringLiteral("TFLD")};
    QList<zefra::PrereqTarget> targets;
    for (int i = 1; i <= 20; ++i)
        targets << zefra::PrereqTarget{QStringLiteral("9%1").arg(i * 4999, 8, 10, QLatin1Char('0')), jobs[i % jobs.size()],
                                       QStringLiteral("WF")};
    return targets;
}

qsizetype readAll(const eng::SqlFragment& sql)
{
    eng::Recordset rs = zefra::gdbApplication.openRecordset(sql, eng::dbOpenSnapshot);
    qsizetype rows = 0;
    for (; !rs.eof(); rs.moveNext(), ++rows) {
        for (int f = 0; f < rs.fieldCount(); ++f)
            benchmark::DoNotOptimize(rs.value(f));
    }
    return rows;
}

// The three check-lists of one target row, as the target positions tab loads them together.
void BM_PrereqCheckLists(benchmark::State& state)
{
    demo();
    const QList<zefra::PrereqTarget> targets = sampleTargets();
    const QDate today = platform::runtime::Clock::today();
    int i = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        const zefra::PrereqTarget& t = targets[i++ % targets.size()];
        rows += readAll(zefra::gsPrereq_TrainingSql(t));
        rows += readAll(zefra::gsPrereq_FitnessSql(t, today));
        rows += readAll(zefra::gsPrereq_ExperienceSql(t));
    }
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PrereqCheckLists)->Unit(benchmark::kMillisecond);

// The plan-training dialog's list of one target row.
void BM_PlanTrainingList(benchmark::State& state)
{
    demo();
    const QList<zefra::PrereqTarget> targets = sampleTargets();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(readAll(zefra::gsPlanTraining_ListSql(targets[i++ % targets.size()])));
}
BENCHMARK(BM_PlanTrainingList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
