// Moving personnel between installations: a whole export of a demo installation of 20,000 persons
// and its import into a second installation that holds only the reference rows (goal: under 10 s
// together). The exchange jobs on a grown installation, as a person starts them from the menu, are
// timed by jobs_bench.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "exchange/ExchangeFiles.h"
#include "exchange/ImportMerge.h"
#include "foundation/Installation.h"
#include "platform/engine/Engine.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

namespace eng = platform::engine;
namespace xch = zefra::exchange;

constexpr int kExchangePersons = 20000;

bench::DemoInstallation& sending()
{
    static bench::DemoInstallation* d = bench::makeDemoInstallation(kExchangePersons);
    return *d;
}

QStringList everyCatalogueTable(eng::Database& db)
{
    QStringList names;
    for (const xch::CatalogueRow& row : xch::gExport_Catalogue(db))
        names << row.tableName;
    return names;
}

void BM_ExportThenImport(benchmark::State& state)
{
    eng::Database source = eng::DBEngine::instance().openDatabase(sending().install.applicationMdb);
    const QStringList tables = everyCatalogueTable(source);
    QTemporaryDir work;
    zefra::InstallOptions options;
    options.dir = work.filePath(QStringLiteral("empty"));
    const zefra::InstallResult empty = zefra::createInstallation(options);
    const QString file = work.filePath(QStringLiteral("ZefraExp.mdb"));
    const QString receiving = work.filePath(QStringLiteral("receiving.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(receiving);
        QFile::copy(empty.applicationMdb, receiving);
        state.ResumeTiming();
        xch::gExport_WriteRegular(source, file, tables, {});
        eng::Database target = eng::DBEngine::instance().openDatabase(receiving, true);
        const xch::ImportResult result = xch::gImport_Merge(target, file, false, {});
        if (result.failed)
            state.SkipWithError(qPrintable(result.message));
        state.counters["rows"] = result.added;
        target.close();
    }
    source.close();
}
BENCHMARK(BM_ExportThenImport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
