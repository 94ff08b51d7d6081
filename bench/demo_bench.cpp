// A demo installation of 100,000 persons made as zefra-setup --demo makes it (the schema, the
// demo script with its dependants, the indexes, the users), checked for its persons and its keys.
// ZEFRA_BENCH_DEMO_PERSONS for another number.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "platform/engine/Engine.h"

#include <QDir>

namespace {

// An unset variable, text that isn't a whole number or a negative number gives 100,000; 0 is
// accepted.
int persons()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ZEFRA_BENCH_DEMO_PERSONS", &ok);
    return ok && n >= 0 ? n : 100000;
}

// Only createInstallation is meant to be measured, so preparing the options and checking the
// result stand between PauseTiming and ResumeTiming.
void BM_DemoInstallation(benchmark::State& state)
{
    const int wanted = persons();
    qint64 quals = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        zefra::InstallOptions options;
        options.dir = dir.filePath(QStringLiteral("demo"));
        options.demo = true;
        options.persons = wanted;
        state.ResumeTiming();
        const zefra::InstallResult made = zefra::createInstallation(options);
        state.PauseTiming();
        if (!made.ok) {
            state.SkipWithError(qPrintable(made.message));
            break;
        }
        platform::engine::DBEngine engine;
        platform::engine::Database db = engine.openDatabase(made.applicationMdb, false, true);
        // Counting distinct ids catches missing persons and repeated ids with one comparison
        // against the wanted number.
        const qint64 ids = db.lookup("SELECT count(DISTINCT p_person_id) FROM tbl_zefra_persons").toLongLong();
        const bool keysHold = !db.lookup("SELECT count(*) FROM pragma_foreign_key_check").toBool();
        quals = db.lookup("SELECT count(*) FROM tbl_zefra_persons_quals").toLongLong();
        db.close();
        // A wrong installation is reported as an error instead of a time.
        if (ids != wanted || !keysHold) {
            state.SkipWithError(qPrintable(QStringLiteral("%1 distinct persons of %2; foreign keys %3")
                                               .arg(ids)
                                               .arg(wanted)
                                               .arg(keysHold ? QStringLiteral("hold") : QStringLiteral("broken"))));
            break;
        }
        state.ResumeTiming();
    }
    state.counters["persons"] = wanted;
    state.counters["qualifications"] = double(quals);
}
// One iteration makes a whole installation; without the fixed count the library would choose the
// number of repeats itself.
BENCHMARK(BM_DemoInstallation)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
