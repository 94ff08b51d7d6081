// Moving personnel between installations, and the other long jobs of data exchange, each timed
// against its raw SQLite work in the same run:
// - BM_ExportThenImport: a whole export of a demo installation of 20,000 persons and its import into
//   a second installation that holds only the reference rows (goal: under 10 s together).
// - On a grown installation (GrownInstallation.h, --persons=N): the export of every table against
//   copying the same tables; the import of that export into an empty installation against inserting
//   the same rows in one transaction, and a second import of the same file (every keyed row answered);
//   the deletion of the unit ZQBIG against its raw cascade; the compact against a copy plus VACUUM
//   INTO (from the menu, plus the integrity check of the compacted file). Each reports raw_s (the
//   raw work's seconds), ratio (job / raw) and peak_MB (the process's peak so far: run one job per
//   process, --benchmark_filter, for the job's own).
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "LogOnAsAdmin.h"
#include "GrownInstallation.h"

#include "app/Startup.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ImportMerge.h"
#include "exchange/RossDelete.h"
#include "foundation/Installation.h"
#include "foundation/OrgFilterPanel.h"
#include "platform/engine/Engine.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Forms.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Terminator.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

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

// ---- the grown installation ------------------------------------------------------------------

double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

double peakMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void report(benchmark::State& state, double job, double raw)
{
    state.SetIterationTime(job);
    state.counters["raw_s"] = raw;
    state.counters["ratio"] = raw > 0 ? job / raw : 0;
    state.counters["peak_MB"] = peakMB();
}

// A copy of the grown installation's database to work on.
QString workCopy(QTemporaryDir& work, const QString& name)
{
    const QString path = work.filePath(name);
    QFile::remove(path);
    QFile::copy(bench::grownInstallation().install.applicationMdb, path);
    return path;
}

// The export of every catalogue table of the grown installation, made once.
QString grownExport()
{
    static QTemporaryDir* dir = new QTemporaryDir;
    static const QString file = [] {
        const QString path = dir->filePath(QStringLiteral("ZefraExpBig.mdb"));
        eng::Database source = eng::DBEngine::instance().openDatabase(bench::grownInstallation().install.applicationMdb);
        xch::gExport_WriteRegular(source, path, everyCatalogueTable(source), {});
        source.close();
        return path;
    }();
    return file;
}

QString emptyInstallation(QTemporaryDir& work)
{
    static QTemporaryDir* dir = new QTemporaryDir;
    static const QString empty = [] {
        zefra::InstallOptions options;
        options.dir = dir->filePath(QStringLiteral("empty"));
        return zefra::createInstallation(options).applicationMdb;
    }();
    const QString path = work.filePath(QStringLiteral("receiving.mdb"));
    QFile::remove(path);
    QFile::copy(empty, path);
    return path;
}

// The export's tables as the merge takes them: by import priority, each into its target's columns.
QByteArray rawImportScript(const QString& file)
{
    QByteArray script = "PRAGMA foreign_keys = ON; ATTACH '" + file.toUtf8() + "' AS x; BEGIN;";
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt, nullptr);
    QList<std::pair<int, QString>> tables;
    static const QRegularExpression pattern(QStringLiteral("^(.+)_IP([0-9]+)$"));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        const auto m = pattern.match(name);
        if (m.hasMatch())
            tables.append({m.captured(2).toInt() * (name.startsWith(u"tbl_zefra_orgs_stations") ? 100 : 1), name});
    }
    sqlite3_finalize(stmt);
    std::stable_sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [priority, name] : tables) {
        QStringList columns;
        sqlite3_prepare_v2(db, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(name).toUtf8().constData(), -1,
                           &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        columns.removeFirst(); // UpdateMsg
        const QString target = pattern.match(name).captured(1);
        script += QStringLiteral("INSERT OR IGNORE INTO main.\"%1\" (%2) SELECT %2 FROM x.\"%3\";")
                      .arg(target, columns.join(u", "), name)
                      .toUtf8();
    }
    sqlite3_close(db);
    return script + "COMMIT;";
}

void BM_GrownExport(benchmark::State& state)
{
    QTemporaryDir work;
    const QString source = workCopy(work, QStringLiteral("Zefra.mdb"));
    for (auto _ : state) {
        eng::Database db = eng::DBEngine::instance().openDatabase(source);
        const QStringList tables = everyCatalogueTable(db);
        // Followed as the export window follows it (its progress line).
        qint64 told = 0;
        QElapsedTimer job;
        job.start();
        xch::gExport_WriteRegular(db, work.filePath(QStringLiteral("ZefraExp.mdb")), tables, {},
                                  [&told](qint64, qint64) { ++told; });
        const double jobSeconds = seconds(job);
        state.counters["told"] = static_cast<double>(told);
        // ZEFRA_BENCH_KEEP_EXPORT: where a copy of the export is kept (to compare exports of two builds).
        if (const QString keep = qEnvironmentVariable("ZEFRA_BENCH_KEEP_EXPORT"); !keep.isEmpty()) {
            QFile::remove(keep);
            QFile::copy(work.filePath(QStringLiteral("ZefraExp.mdb")), keep);
        }
        QByteArray raw = "ATTACH '" + work.filePath(QStringLiteral("RawExp.mdb")).toUtf8() + "' AS x; BEGIN;";
        for (const xch::CatalogueRow& row : xch::gExport_Catalogue(db))
            if (row.exported() && row.tableName != u"tmp_persons")
                raw += QStringLiteral("CREATE TABLE x.\"%1_IP%2\" AS SELECT '  ' AS UpdateMsg, * FROM main.\"%1\";")
                           .arg(row.tableName)
                           .arg(row.importPriority)
                           .toUtf8();
        raw += "CREATE TABLE x.links AS SELECT '  ' AS UpdateMsg, * FROM main.tbl_zefra_orgs_stations; COMMIT;";
        db.close();
        QElapsedTimer rawTimer;
        rawTimer.start();
        bench::runSqlite(source, raw);
        report(state, jobSeconds, seconds(rawTimer));
        QFile::remove(work.filePath(QStringLiteral("RawExp.mdb")));
    }
}
BENCHMARK(BM_GrownExport)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void importRun(benchmark::State& state, bool twice)
{
    const QString file = grownExport();
    QTemporaryDir work;
    for (auto _ : state) {
        const QString fileCopy = work.filePath(QStringLiteral("ZefraExp.mdb"));
        QFile::remove(fileCopy);
        QFile::copy(file, fileCopy);
        const QString receiving = emptyInstallation(work);
        eng::Database target = eng::DBEngine::instance().openDatabase(receiving, true);
        if (twice)
            xch::gImport_Merge(target, fileCopy, false, {});
        QElapsedTimer job;
        job.start();
        const xch::ImportResult result = xch::gImport_Merge(target, fileCopy, false, {});
        const double jobSeconds = seconds(job);
        target.close();
        if (result.failed)
            state.SkipWithError(qPrintable(result.message));
        state.counters["added"] = result.added;
        state.counters["answered"] = result.alreadyPresent + result.refused;
        const QString rawTarget = emptyInstallation(work);
        QFile::remove(fileCopy);
        QFile::copy(file, fileCopy);
        const QByteArray script = rawImportScript(fileCopy);
        // The same rows again: every keyed one ignored.
        if (twice)
            bench::runSqlite(rawTarget, script);
        QElapsedTimer raw;
        raw.start();
        bench::runSqlite(rawTarget, script);
        report(state, jobSeconds, seconds(raw));
    }
}

void BM_GrownImport(benchmark::State& state) { importRun(state, false); }
BENCHMARK(BM_GrownImport)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The same file imported a second time: every keyed row is answered "Record already in database.".
void BM_GrownImportAgain(benchmark::State& state) { importRun(state, true); }
BENCHMARK(BM_GrownImportAgain)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_GrownDeleteByOrg(benchmark::State& state)
{
    QTemporaryDir work;
    for (auto _ : state) {
        const QString path = workCopy(work, QStringLiteral("Zefra.mdb"));
        eng::Database db = eng::DBEngine::instance().openDatabase(path);
        zefra::OrgUnitChoice unit;
        unit.state = QStringLiteral("ZQBIG");
        unit.levels.fill(QStringLiteral("(Wildcard)"));
        QElapsedTimer job;
        job.start();
        const xch::DeleteOutcome done = xch::gDelete_Persons(db, xch::gsDelete_UnitWhere(unit, {}),
                                                             work.filePath(QStringLiteral("ZefraDeletes.txt")),
                                                             QStringLiteral("admin"), QDateTime::currentDateTime());
        const double jobSeconds = seconds(job);
        db.close();
        state.counters["persons"] = static_cast<double>(done.deleted);
        const QString rawPath = workCopy(work, QStringLiteral("Raw.mdb"));
        QElapsedTimer raw;
        raw.start();
        bench::runSqlite(rawPath, "PRAGMA foreign_keys=ON; DELETE FROM tbl_zefra_persons WHERE p_state_nwcg='ZQBIG';");
        report(state, jobSeconds, seconds(raw));
    }
}
BENCHMARK(BM_GrownDeleteByOrg)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_GrownCompact(benchmark::State& state)
{
    QTemporaryDir work;
    for (auto _ : state) {
        const QString path = workCopy(work, QStringLiteral("Zefra.mdb"));
        const QString backup = work.filePath(QStringLiteral("ZefraCMPBU.mdb"));
        const QString temp = work.filePath(QStringLiteral("Zefra_temp.mdb"));
        // Followed as the main window follows them (its progress line).
        qint64 turns = 0;
        const auto follow = [&turns](qint64, qint64) { ++turns; };
        QElapsedTimer job;
        job.start();
        double backupSeconds = 0;
        {
            // As the main window's compact: the backup, then the compacted copy put in place.
            auto taken = eng::DBEngine::instance().takeDatabase(path);
            taken->copyTo(backup, follow);
            backupSeconds = seconds(job);
            taken->compactInto(temp, follow);
            taken->replaceWith(temp);
        }
        const double jobSeconds = seconds(job);
        QFile::remove(backup);
        // The raw work written to the disk as the job's is (SQLite syncs its files).
        QElapsedTimer raw;
        raw.start();
        QFile::copy(path, work.filePath(QStringLiteral("RawCopy.mdb")));
        bench::syncFile(work.filePath(QStringLiteral("RawCopy.mdb")));
        const double rawCopySeconds = seconds(raw);
        bench::runSqlite(path, "VACUUM INTO '" + work.filePath(QStringLiteral("RawVacuum.mdb")).toUtf8() + "';");
        bench::syncFile(work.filePath(QStringLiteral("RawVacuum.mdb")));
        report(state, jobSeconds, seconds(raw));
        state.counters["backup_s"] = backupSeconds;
        state.counters["compact_s"] = jobSeconds - backupSeconds;
        state.counters["raw_copy_s"] = rawCopySeconds;
        state.counters["turns"] = static_cast<double>(turns);
    }
}
BENCHMARK(BM_GrownCompact)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The compact as a person meets it: the program started on a copy of an installation grown before
// (--grown=<its Zefra.mdb>; the workgroup file and registry.reg beside it), logged on, and the first
// compact after the start run from the main window's menu, its notice answered at once; against a
// copy, VACUUM INTO and the same integrity check of the compacted file (quick_check) in the same
// run. longest_still_s: the longest time the progress line stood still while it showed.
void BM_GrownCompactFromTheMenu(benchmark::State& state)
{
    if (bench::grownGiven().isEmpty()) {
        state.SkipWithError("needs --grown=<an installation's Zefra.mdb>");
        return;
    }
    const QDir from = QFileInfo(bench::grownGiven()).absoluteDir();
    QTemporaryDir work;
    const QString dir = work.path();
    for (const char* name : {"Zefra.mdb", "Zefra.mdw", "Zefra_Rpts.mdb"})
        QFile::copy(from.filePath(QLatin1String(name)), QDir(dir).filePath(QLatin1String(name)));
    QFile registry(from.filePath(QStringLiteral("registry.reg")));
    registry.open(QIODevice::ReadOnly);
    QByteArray text = registry.readAll();
    // The copy's files, never those the configuration was made for: a copy of an installation keeps
    // the configuration that names the installation it was copied from.
    static const QRegularExpression named(QStringLiteral("\"ApplicationMdb\"=\"([^\"]*)\""));
    const QString madeFor = QFileInfo(named.match(QString::fromUtf8(text)).captured(1)).absolutePath();
    for (const QString& folder : {from.absolutePath(), madeFor})
        if (!folder.isEmpty() && folder != u"/")
            text.replace(folder.toUtf8(), dir.toUtf8());
    QFile own(QDir(dir).filePath(QStringLiteral("registry.reg")));
    own.open(QIODevice::WriteOnly);
    own.write(text);
    own.close();
    platform::registry::setStorePath(own.fileName());
    bench::logOnAsAdminWhenAsked();
    for (auto _ : state) {
        zefra::Main();
        QWidget* main = platform::ui::findForm(QStringLiteral("frmZefra_Main"));
        auto* compact = main ? main->findChild<QAction*>(QStringLiteral("mnuOptions_SA_COMPACT")) : nullptr;
        auto* line = main ? main->findChild<QProgressBar*>() : nullptr;
        if (!compact || !line) {
            state.SkipWithError("the main window did not come up");
            break;
        }
        QCoreApplication::processEvents();
        // The longest the progress line showed one count.
        QElapsedTimer still;
        QString shown;
        qint64 longestStill = 0;
        platform::ui::LongJob::setAfterTurn([&] {
            const QString now = line->isHidden() ? QString() : line->text() + u'|' + line->format();
            if (now != shown) {
                if (!shown.isEmpty())
                    longestStill = std::max(longestStill, still.elapsed());
                shown = now;
                still.start();
            }
        });
        const QString path = QDir(dir).filePath(QStringLiteral("Zefra.mdb"));
        const qint64 before = QFileInfo(path).size();
        QElapsedTimer job;
        job.start();
        compact->trigger();
        const double jobSeconds = seconds(job);
        platform::ui::LongJob::setAfterTurn({});
        state.counters["MB_before"] = static_cast<double>(before) / 1e6;
        state.counters["MB_after"] = static_cast<double>(QFileInfo(path).size()) / 1e6;
        state.counters["longest_still_s"] = static_cast<double>(longestStill) / 1e3;
        platform::ui::unloadAllForms();
        QCoreApplication::processEvents();
        // The raw work on the original bytes (the backup the compact left), written to the disk.
        const QString original = QDir(dir).filePath(QStringLiteral("ZefraCMPBU.mdb"));
        const QString vacuumed = QDir(dir).filePath(QStringLiteral("RawVacuum.mdb"));
        QElapsedTimer raw;
        raw.start();
        QFile::copy(original, QDir(dir).filePath(QStringLiteral("RawCopy.mdb")));
        bench::syncFile(QDir(dir).filePath(QStringLiteral("RawCopy.mdb")));
        const double copySeconds = seconds(raw);
        bench::runSqlite(original, "VACUUM INTO '" + vacuumed.toUtf8() + "';");
        bench::syncFile(vacuumed);
        const double vacuumSeconds = seconds(raw) - copySeconds;
        bench::runSqlite(vacuumed, "PRAGMA quick_check(1);");
        const double checkSeconds = seconds(raw) - copySeconds - vacuumSeconds;
        report(state, jobSeconds, seconds(raw));
        state.counters["raw_copy_s"] = copySeconds;
        state.counters["raw_vacuum_s"] = vacuumSeconds;
        state.counters["raw_check_s"] = checkSeconds;
    }
    platform::ui::setModalHook({});
}
BENCHMARK(BM_GrownCompactFromTheMenu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    bench::takePersonsArgument(argc, argv);
    return bench::runWindowBenchmarks(argc, argv);
}
