// The opening's tie of the unit columns on a demo installation of 100,000 persons made before the
// ties (the four tables that carry units as such installations made them): what the first start of
// this program costs there. ZEFRA_BENCH_DEMO_PERSONS for another number.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "foundation/UnitCodes.h"
#include "platform/engine/Engine.h"
#include "support/UnitTriggersRemoved.h"

#include <QFile>

namespace {

int persons()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZEFRA_BENCH_DEMO_PERSONS", &ok);
    return ok && n >= 0 ? n : 100000;
}

void BM_UnitTiesAtFirstOpening(benchmark::State& state)
{
    static bench::DemoInstallation* demo = bench::makeDemoInstallation(persons());
    if (!demo->install.ok) {
        state.SkipWithError("no demo installation");
        return;
    }
    const QString untied = demo->dir.filePath(QStringLiteral("untied.mdb"));
    if (!QFile::exists(untied)) {
        QFile::copy(demo->install.applicationMdb, untied);
        if (const QString failed = testsupport::removeUnitTriggers(untied); !failed.isEmpty()) {
            state.SkipWithError(qPrintable(failed));
            return;
        }
    }
    const QString work = demo->dir.filePath(QStringLiteral("work.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(work);
        QFile::copy(untied, work);
        platform::engine::DBEngine engine;
        platform::engine::Database db = engine.openDatabase(work);
        state.ResumeTiming();
        const zefra::UnitCodesUpgrade upgrade = zefra::gApplicationDb_UpgradeUnitCodes(db);
        state.PauseTiming();
        const bool keysHold = !db.lookup("SELECT count(*) FROM pragma_foreign_key_check").toBool();
        db.close();
        if (!upgrade.upgraded || !keysHold) {
            state.SkipWithError(upgrade.upgraded ? "foreign keys broken" : "not upgraded");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["persons"] = persons();
}
BENCHMARK(BM_UnitTiesAtFirstOpening)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
