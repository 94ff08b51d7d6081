// Every job a person starts on an agency's installation, timed as the person waits for it, beside the
// plain statements a careful engineer would write for the same result (UserJobs.h), in one run:
//
//     jobs_bench --grown=<a grown installation's folder or its Zefra.mdb> [benchmark flags]
//
// (without --grown a demo of --persons=N, 50,000 by default, is grown first: bench/grow.sql). The grown
// database is only read: each run works on a copy of its own in an installation this build made.
// Each job runs --benchmark_repetitions times (job, then its raw); the table printed at the end gives
// each figure's min and median, the peak memory of the program (and of its report process) and the
// load of the machine before and after. The peak is the process's since the job began: run one job a
// process (bench/grown_table.sh does) for each job's own.
#include <benchmark/benchmark.h>

#include "GrownInstallation.h"
#include "UserJobs.h"
#include "support/GridDriver.h"

#include "exchange/ExchangeFiles.h"
#include "exchange/ImportMerge.h"
#include "foundation/Configuration.h"
#include "foundation/frmSelectFileWithNetworkOption.h"
#include "platform/engine/Engine.h"
#include "platform/registry/Registry.h"
#include "platform/security/PasswordHash.h"
#include "platform/ui/ArrayGrid.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/RecordGrid.h"
#include "platform/ui/TabStrip.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressBar>
#include <QRegularExpression>


#include <memory>
#include <optional>

namespace {

using bench::JobRun;
using bench::Program;

QString grownFolder() { return QFileInfo(bench::grownInstallation().install.applicationMdb).absolutePath(); }

std::string grownSize()
{
    static const std::string size = [] {
        bench::RawDatabase db(bench::grownInstallation().install.applicationMdb);
        qint64 persons = 0;
        db.run("SELECT count(*) FROM tbl_zefra_persons", [&persons](sqlite3_stmt* st) { persons = sqlite3_column_int64(st, 0); });
        return QStringLiteral("%L1 persons, %2 MB").arg(persons).arg(QFileInfo(bench::grownInstallation().install.applicationMdb).size() / 1000000).toStdString();
    }();
    return size;
}

// A unit chosen in a window's State-NWCG and level combos, as typed into each and left.
void chooseUnit(QWidget* window, const QString& state, const QStringList& levels)
{
    const auto type = [](platform::ui::DataCombo* combo, const QString& text) {
        if (!combo)
            return;
        combo->enter();
        combo->setText(text);
        combo->leave();
    };
    type(bench::control<platform::ui::DataCombo>(window, QStringLiteral("cbosState_nwcg")), state);
    for (int n = 1; n <= 4; ++n)
        type(bench::control<platform::ui::DataCombo>(window, QStringLiteral("cbosOrg_Level"), n), levels.value(n - 1));
    QCoreApplication::processEvents();
}

const QStringList kEveryLevel(4, QStringLiteral("(Wildcard)"));

QString registryOf(const bench::InstallationCopy& copy) { return copy.path(QStringLiteral("registry.reg")); }

// ---- Compact ---------------------------------------------------------------------------------

// The first compact after the start, from the System Administration menu, its backup notice answered
// at once; against a byte copy of the same file, VACUUM INTO and the integrity check of the copy
// made, each written to the disk (raw_copy_s, raw_vacuum_s, raw_check_s; ratio_both_checks: against
// that raw with the check of the byte copy too, which the compact makes of its backup).
// longest_still_s: the longest the progress line showed one thing (or nothing), from the menu's
// click to the job's last message; what it showed then goes to the error output.
void BM_Compact(benchmark::State& state)
{
    for (auto _ : state) {
        bench::InstallationCopy copy(grownFolder());
        // What the line showed at each turn of the job (empty while hidden), and when.
        QElapsedTimer clock;
        QList<std::pair<qint64, QString>> shown;
        std::optional<JobRun> run = bench::runJob(state, registryOf(copy), [&clock, &shown](Program& program, JobRun& r) {
            auto* line = Program::mainWindow()->findChild<QProgressBar*>();
            platform::ui::LongJob::setAfterTurn([&] {
                const QString now = !line || line->isHidden() ? QString() : line->text() + u'|' + line->format();
                if (shown.isEmpty() || shown.last().second != now)
                    shown.append({clock.elapsed(), now});
            });
            program.prompts.answer(platform::ui::OK); // the backup's notice
            program.prompts.answer(platform::ui::OK); // "Database successfully compacted."
            bench::timeJob(program, r, [&] {
                clock.start();
                shown.append({0, QString()});
                Program::choose(QStringLiteral("mnuOptions_SA_COMPACT"));
                shown.append({clock.elapsed(), QStringLiteral("(the end)")});
            });
            platform::ui::LongJob::setAfterTurn({});
        });
        if (!run)
            break;
        qint64 longestStill = 0;
        QString stillAt;
        for (qsizetype i = 1; i < shown.size(); ++i)
            if (const qint64 still = shown[i].first - shown[i - 1].first; still > longestStill) {
                longestStill = still;
                stillAt = shown[i - 1].second.isEmpty() ? QStringLiteral("(no line)") : shown[i - 1].second;
            }
        std::fprintf(stderr, "Compact: longest still %.2f s showing %s\n", static_cast<double>(longestStill) / 1e3,
                     qPrintable(stillAt));
        state.counters["longest_still_s"] = static_cast<double>(longestStill) / 1e3;
        // On the bytes that were compacted: the backup the job left.
        const QString original = copy.path(QStringLiteral("ZefraCMPBU.mdb"));
        const QString copied = copy.path(QStringLiteral("RawCopy.mdb"));
        const QString vacuumed = copy.path(QStringLiteral("RawVacuum.mdb"));
        const double copySeconds = bench::rawSeconds([&] { bench::copySynced(original, copied); });
        const double vacuumSeconds = bench::rawSeconds([&] {
            bench::RawDatabase(original, bench::RawDatabase::Settings::Plain).run("VACUUM INTO '" + vacuumed.toUtf8() + "'");
            bench::syncFile(vacuumed);
        });
        const double checkSeconds = bench::rawSeconds(
            [&] { bench::RawDatabase(vacuumed, bench::RawDatabase::Settings::Plain).run("PRAGMA quick_check(1)"); });
        const double copyCheckSeconds = bench::rawSeconds(
            [&] { bench::RawDatabase(copied, bench::RawDatabase::Settings::Plain).run("PRAGMA quick_check(1)"); });
        run->raw = copySeconds + vacuumSeconds + checkSeconds;
        bench::addRun(state, "Compact, first run from the menu", grownSize(), *run);
        state.counters["raw_copy_s"] = copySeconds;
        state.counters["raw_vacuum_s"] = vacuumSeconds;
        state.counters["raw_check_s"] = checkSeconds;
        state.counters["ratio_both_checks"] = run->now / (run->raw + copyCheckSeconds);
    }
}
BENCHMARK(BM_Compact)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// ---- Delete by Organization ------------------------------------------------------------------

// "Delete Individuals By Org" for the unit ZQBIG, every level "(Wildcard)", asked and answered Yes,
// until "... Personnel successfully deleted"; against the plain statements: the audit lines read and
// written, then each detail table's rows of the unit's persons deleted and the persons, in one
// transaction.
void BM_DeleteByOrganization(benchmark::State& state)
{
    for (auto _ : state) {
        bench::InstallationCopy copy(grownFolder());
        const QString rawCopy = copy.path(QStringLiteral("Raw.mdb"));
        QFile::copy(copy.applicationMdb(), rawCopy);
        std::optional<JobRun> run = bench::runJob(state, registryOf(copy), [](Program& program, JobRun& r) {
            program.steps.on(QStringLiteral("frmGroupRossDelete"), [&](QWidget* w) {
                chooseUnit(w, QStringLiteral("ZQBIG"), kEveryLevel);
                program.prompts.answer(platform::ui::Yes); // "Are you sure ...?"
                program.prompts.answer(platform::ui::OK);  // "... Personnel successfully deleted. ..."
                bench::timeJob(program, r, [w] { bench::click(w, QStringLiteral("cmdSelPeople(0)")); });
            });
            Program::choose(QStringLiteral("mnuOptions_Deletegroup"));
        });
        if (!run)
            break;
        run->raw = bench::rawSeconds([&] {
            bench::RawDatabase db(rawCopy);
            QByteArray lines;
            db.run("BEGIN; SELECT p_last_name, p_middle_initial, p_first_name FROM tbl_zefra_persons WHERE p_state_nwcg = 'ZQBIG'",
                   [&lines](sqlite3_stmt* st) {
                       lines += "Last Name: " + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "  MI = " +
                                QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + "  First Name = " +
                                QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))) + "\r\n";
                   });
            bench::writeSynced(copy.path(QStringLiteral("RawDeletes.txt")), lines);
            QByteArray script = "CREATE TEMP TABLE gone AS SELECT p_person_id FROM tbl_zefra_persons WHERE p_state_nwcg = 'ZQBIG';";
            for (const char* detail : {"tbl_zefra_persons_quals pq", "tbl_zefra_persons_training ptra", "tbl_zefra_persons_experience pe",
                                       "tbl_zefra_persons_phone_numbers pph", "tbl_zefra_persons_targets ptar",
                                       "tbl_zefra_persons_taskbooks ptas", "tbl_zefra_uac_aug_user_persons augup"}) {
                const QList<QByteArray> parts = QByteArray(detail).split(' ');
                script += "DELETE FROM " + parts[0] + " WHERE " + parts[1] + "_person_id IN gone;";
            }
            script += "DELETE FROM tbl_zefra_persons WHERE p_person_id IN gone; COMMIT;";
            db.run(script);
        });
        bench::addRun(state, "Delete by Organization (ZQBIG)", grownSize(), *run);
    }
}
BENCHMARK(BM_DeleteByOrganization)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// ---- Export and Import -----------------------------------------------------------------------

namespace eng = platform::engine;
namespace xch = zefra::exchange;

// The tables an export of every table writes, as the export window lists them.
QList<xch::CatalogueRow> exportedTables(const QString& database)
{
    eng::Database db = eng::DBEngine::instance().openDatabase(database);
    QList<xch::CatalogueRow> rows;
    for (const xch::CatalogueRow& row : xch::gExport_Catalogue(db))
        if (row.exported() && row.tableName != u"tmp_persons")
            rows << row;
    db.close();
    return rows;
}

// "Export..." with "Select All", then "Export Selected Data" into a new file, until "The Export
// Database ... is now complete."; against copying the same tables into a new file, each with its
// import priority in its name and the update column in front, in one transaction.
void BM_ExportEveryTable(benchmark::State& state)
{
    for (auto _ : state) {
        bench::InstallationCopy copy(grownFolder());
        const QString file = copy.path(QStringLiteral("ZefraExpAll.mdb"));
        std::optional<JobRun> run = bench::runJob(state, registryOf(copy), [&file](Program& program, JobRun& r) {
            program.steps.on(QStringLiteral("frmExport"), [&](QWidget* w) {
                bench::click(w, QStringLiteral("cmdSelAll"));
                program.prompts.answerFile(file);
                program.prompts.answer(platform::ui::OK); // "The Export Database ... is now complete."
                bench::timeJob(program, r, [w] { bench::click(w, QStringLiteral("cmdExportSel")); });
            });
            Program::choose(QStringLiteral("mnuOptions_SA_EXPORT"));
        });
        if (!run)
            break;
        QByteArray script = "ATTACH '" + copy.path(QStringLiteral("RawExp.mdb")).toUtf8() + "' AS x; BEGIN;";
        for (const xch::CatalogueRow& row : exportedTables(copy.applicationMdb()))
            script += QStringLiteral("CREATE TABLE x.\"%1_IP%2\" AS SELECT '  ' AS UpdateMsg, * FROM main.\"%1\";")
                          .arg(row.tableName)
                          .arg(row.importPriority)
                          .toUtf8();
        script += "CREATE TABLE x.links AS SELECT '  ' AS UpdateMsg, * FROM main.tbl_zefra_orgs_stations; COMMIT;";
        run->raw = bench::rawSeconds([&] { bench::RawDatabase(copy.applicationMdb()).run(script); });
        bench::addRun(state, "Export of every table", grownSize(), *run);
    }
}
BENCHMARK(BM_ExportEveryTable)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The export of every table of the grown installation, made once (by the export's own function) and
// removed at the end of the process.
QString grownExport()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString path = dir.filePath(QStringLiteral("ZefraExpBig.mdb"));
        eng::Database source = eng::DBEngine::instance().openDatabase(bench::grownInstallation().install.applicationMdb);
        QStringList tables;
        for (const xch::CatalogueRow& row : xch::gExport_Catalogue(source))
            tables << row.tableName;
        xch::gExport_WriteRegular(source, path, tables, {});
        source.close();
        return path;
    }();
    return file;
}

// An installation of this build holding only its reference rows, made once and removed at the end.
QString emptyInstallation()
{
    static const std::unique_ptr<bench::DemoInstallation> made(bench::makeInstallation(0, false));
    return QFileInfo(made->install.applicationMdb).absolutePath();
}

// The export's tables as the merge takes them into `target`: by import priority, each file row whose
// key the database holds already answered " 3022 : Record already in database." in the file, then
// the others inserted into the target's columns, all in one transaction.
QByteArray rawImportScript(const QString& file, const QString& target)
{
    QByteArray script = "ATTACH '" + file.toUtf8() + "' AS x; BEGIN;";
    bench::RawDatabase db(target);
    db.run("ATTACH '" + file.toUtf8() + "' AS x");
    QList<std::pair<int, QString>> tables;
    static const QRegularExpression pattern(QStringLiteral("^(.+)_IP([0-9]+)$"));
    db.run("SELECT name FROM x.sqlite_master WHERE type = 'table'", [&tables](sqlite3_stmt* st) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const auto m = pattern.match(name);
        if (m.hasMatch())
            tables.append({m.captured(2).toInt() * (name.startsWith(u"tbl_zefra_orgs_stations") ? 100 : 1), name});
    });
    std::stable_sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto names = [&db](const QString& sql) {
        QStringList out;
        db.run(sql.toUtf8(), [&out](sqlite3_stmt* st) { out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))); });
        return out;
    };
    for (const auto& [priority, name] : tables) {
        const QString into = pattern.match(name).captured(1);
        QStringList columns = names(QStringLiteral("SELECT name FROM x.pragma_table_info('%1')").arg(name));
        columns.removeFirst(); // UpdateMsg
        QStringList key;
        for (const QString& column : names(QStringLiteral("SELECT name FROM main.pragma_table_info('%1') WHERE pk > 0").arg(into)))
            key << QStringLiteral("t.%1 = x.\"%2\".%1").arg(column, name);
        if (!key.isEmpty())
            script += QStringLiteral("UPDATE x.\"%1\" SET UpdateMsg = ' 3022 : Record already in database.' WHERE EXISTS "
                                     "(SELECT 1 FROM main.\"%2\" t WHERE %3);")
                          .arg(name, into, key.join(u" AND "))
                          .toUtf8();
        script += QStringLiteral("INSERT OR IGNORE INTO main.\"%1\" (%2) SELECT %2 FROM x.\"%3\";")
                      .arg(into, columns.join(u", "), name)
                      .toUtf8();
    }
    return script + "COMMIT;";
}

// "Import..." of the export of every grown table into an installation of this build that holds only
// its reference rows (twice: a second import of the same file, every keyed row answered "Record
// already in database."), the file chosen and "Select Import File and Begin Update" pressed, the
// backup's notice answered at once, until the last message; against a synced copy of the database
// as its backup and the file's rows answered and inserted in import priority in one transaction
// (rawImportScript). The merge's check of every value against its column is not in the raw.
void importRun(benchmark::State& state, bool twice)
{
    for (auto _ : state) {
        bench::InstallationCopy copy(emptyInstallation());
        const QString file = copy.path(QStringLiteral("ZefraExpBig.mdb"));
        QFile::copy(grownExport(), file);
        const QString rawTarget = copy.path(QStringLiteral("Raw.mdb"));
        const QString rawFile = copy.path(QStringLiteral("RawExp.mdb"));
        QFile::copy(grownExport(), rawFile);
        if (twice) {
            // The file taken in once already, by the merge itself.
            eng::Database target = eng::DBEngine::instance().openDatabase(copy.applicationMdb(), true);
            xch::gImport_Merge(target, file, false, {});
            target.close();
        }
        // The raw's database as the job finds it.
        QFile::copy(copy.applicationMdb(), rawTarget);
        std::optional<JobRun> run = bench::runJob(state, registryOf(copy), [&](Program& program, JobRun& r) {
            program.steps.on(QStringLiteral("frmImport"), [&](QWidget* w) {
                auto* folders = bench::control<zefra::DirListBox>(w, QStringLiteral("dirDirectories"));
                auto* files = bench::control<zefra::FileListBox>(w, QStringLiteral("filFiles"));
                if (!folders || !files)
                    return;
                folders->setPath(copy.path());
                const QList<QListWidgetItem*> named = files->findItems(QFileInfo(file).fileName(), Qt::MatchFixedString);
                if (named.isEmpty()) {
                    bench::failDrive(QStringLiteral("the export file is not listed"));
                    return;
                }
                files->setCurrentItem(named.front());
                emit files->itemClicked(named.front());
                program.prompts.answer(platform::ui::OK); // the backup's notice
                program.prompts.answer(platform::ui::OK); // the end of the import
                bench::timeJob(program, r, [w] { bench::click(w, QStringLiteral("cmdSelect")); });
            });
            Program::choose(QStringLiteral("mnuOptions_SA_IMPORT"));
        });
        if (!run)
            break;
        const QByteArray script = rawImportScript(rawFile, rawTarget);
        run->raw = bench::rawSeconds([&] {
            bench::copySynced(rawTarget, copy.path(QStringLiteral("RawBackup.mdb")));
            bench::RawDatabase(rawTarget).run(script);
        });
        bench::addRun(state, twice ? "Import, second time (every row there)" : "Import into a new installation",
                      grownSize() + " exported", *run);
    }
}

void BM_Import(benchmark::State& state) { importRun(state, false); }
BENCHMARK(BM_Import)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_ImportAgain(benchmark::State& state) { importRun(state, true); }
BENCHMARK(BM_ImportAgain)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// "Export for ROSS", "Organization Selections", the unit ZQBIG (every level "(Wildcard)"), the two
// organisations typed and "Update" chosen, then "Export" into a new file until "ROSS Export file
// (Group selection) successfully created."; against reading the same persons, their phones and
// their qualifying certifications by plain statements and writing their values to a synced file.
void BM_RossExportZQBIG(benchmark::State& state)
{
    for (auto _ : state) {
        bench::InstallationCopy copy(grownFolder());
        const QString file = copy.path(QStringLiteral("ross_zqbig.xml"));
        std::optional<JobRun> run = bench::runJob(state, registryOf(copy), [&file](Program& program, JobRun& r) {
            program.steps.on(QStringLiteral("frmAdvancedExport"), [](QWidget* w) { bench::click(w, QStringLiteral("cmdPerSel(1)")); });
            program.steps.on(QStringLiteral("frmGroupRossExport"), [&](QWidget* w) {
                chooseUnit(w, QStringLiteral("ZQBIG"), kEveryLevel);
                if (auto* box = bench::control<QLineEdit>(w, QStringLiteral("txtDO")))
                    box->setText(QStringLiteral("ZQDC"));
                if (auto* box = bench::control<QLineEdit>(w, QStringLiteral("txtPO")))
                    box->setText(QStringLiteral("ZQBIG"));
                bench::click(w, QStringLiteral("Option1(1)"));
                program.prompts.answerFile(file);
                program.prompts.answer(platform::ui::OK); // "ROSS Export file (Group selection) successfully created. ..."
                bench::timeJob(program, r, [w] { bench::click(w, QStringLiteral("cmdSelPeople(0)")); });
                if (!QFileInfo::exists(file))
                    bench::failDrive(QStringLiteral("no ROSS file was written"));
            });
            Program::choose(QStringLiteral("mnuOptions_EXP_ROSS"));
        });
        if (!run)
            break;
        run->raw = bench::rawSeconds([&] {
            QByteArray out;
            bench::RawDatabase(copy.applicationMdb())
                .run("SELECT rowid, p_person_id, p_last_name, p_first_name, p_middle_initial, p_employment_status, p_sex, p_weight, "
                     "p_primary_jet_port, p_electronic_address, p_fitness_level, strftime('%m/%d/%Y', p_fitness_expiration_date) "
                     "FROM tbl_zefra_persons WHERE p_state_nwcg = 'ZQBIG';"
                     "SELECT pph_person_id, pph_phone_number_type, trim(pph_phone_number) FROM tbl_zefra_persons_phone_numbers "
                     "JOIN tbl_zefra_persons ON p_person_id = pph_person_id WHERE p_state_nwcg = 'ZQBIG' ORDER BY pph_person_id, "
                     "tbl_zefra_persons_phone_numbers.rowid;"
                     "SELECT pq_person_id, pq_qual_code, pq_qual_type, strftime('%m/%d/%Y', pq_expiration_date) FROM tbl_zefra_persons "
                     "JOIN tbl_zefra_persons_quals ON p_person_id = pq_person_id JOIN tbl_zefra_jobs_skills ON job_code = "
                     "pq_qual_code AND job_risk_type = pq_qual_risk_type WHERE p_state_nwcg = 'ZQBIG' AND pq_qual_type IN ('JOB', "
                     "'TRN') AND (CASE WHEN p_fitness_expiration_date < datetime('now', 'localtime') THEN 0 WHEN p_fitness_level = "
                     "'A' THEN 3 WHEN p_fitness_level = 'M' THEN 2 WHEN p_fitness_level = 'L' THEN 1 WHEN p_fitness_level = 'N' "
                     "THEN 0 WHEN p_fitness_level IS NULL THEN 3 END) >= (CASE WHEN job_fitness_requirement = 'A' THEN 3 WHEN "
                     "job_fitness_requirement = 'M' THEN 2 WHEN job_fitness_requirement = 'L' THEN 1 WHEN "
                     "job_fitness_requirement = 'N' THEN 0 END) AND pq_expiration_date > datetime('now', 'localtime') ORDER BY "
                     "pq_person_id, pq_preferrred_position, pq_qual_code, pq_qual_risk_type",
                     [&out](sqlite3_stmt* st) {
                         for (int c = 0; c < sqlite3_column_count(st); ++c)
                             out += QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, c))) + '\t';
                         out += "\r\n";
                     });
            bench::writeSynced(copy.path(QStringLiteral("raw_ross.txt")), out);
        });
        bench::addRun(state, "Export for ROSS, ZQBIG", grownSize(), *run);
    }
}
BENCHMARK(BM_RossExportZQBIG)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// ---- Reports -----------------------------------------------------------------------------------

// A report asked for in the Reports window: chosen in its list, the unit given on its State-NWCG
// step, every other step left as it opens, "Printer" chosen (no printer here: a PDF), then "Produce
// Report" pressed and timed until the message that names the finished PDF.
struct ReportAsked {
    QString report; // as the list shows it
    QString state;  // the unit's State-NWCG; "*" for every state
};

std::optional<JobRun> produceReport(benchmark::State& state, const bench::InstallationCopy& copy, const ReportAsked& asked)
{
    return bench::runJob(state, registryOf(copy), [&asked](Program& program, JobRun& r) {
        program.steps.on(QStringLiteral("frmRptReq_Generic"), [&](QWidget* w) {
            auto* reports = bench::control<platform::ui::ArrayGrid>(w, QStringLiteral("grdtReports"));
            auto* tabs = bench::control<platform::ui::TabStrip>(w, QStringLiteral("vstRptReq"));
            if (!reports || !tabs)
                return;
            const int row = reports->findRow(0, asked.report);
            if (row < 0 || !reports->setRow(row)) {
                bench::failDrive(QStringLiteral("no report %1").arg(asked.report));
                return;
            }
            for (int step = 0; step < 12 && tabs->tabCaption(tabs->tab()) != u"Finish"; ++step) {
                if (tabs->tabCaption(tabs->tab()) == u"State-NWCG/Orgs Filter")
                    chooseUnit(w, asked.state, kEveryLevel);
                bench::click(w, QStringLiteral("cmdNext"));
                QCoreApplication::processEvents();
            }
            if (tabs->tabCaption(tabs->tab()) != u"Finish") {
                bench::failDrive(QStringLiteral("the report request did not reach its Finish step"));
                return;
            }
            program.prompts.answer(platform::ui::No); // choosing the printer without one
            bench::click(w, QStringLiteral("optPrint_Printer"));
            program.prompts.clearAnswers();
            program.prompts.answer(platform::ui::No); // "No printer is installed: the report was written to ... Open it now?"
            bench::timeJob(program, r, [w] { bench::click(w, QStringLiteral("cmdProduceReport")); });
            const auto& records = program.prompts.records();
            if (records.isEmpty() || !records.back().text.startsWith(u"No printer is installed"))
                bench::failDrive(QStringLiteral("no PDF was written: %1").arg(records.isEmpty() ? QString() : records.back().text));
            platform::ui::unloadForm(w);
        });
        bench::click(Program::mainWindow(), QStringLiteral("cmdReports"));
    });
}

// The rows of "Person Qualifications" as the report shows them, in its order ("*": every state).
QByteArray personQualificationsSql(const QString& unit)
{
    return "SELECT substr(p.p_person_id, 1, 3) || '-' || substr(p.p_person_id, 4, 2) || '-' || substr(p.p_person_id, 6), "
           "p.p_name_last_first_mi, q.pq_qual_code, q.pq_qual_risk_type, q.pq_qual_type, q.pq_effective_date, "
           "q.pq_expiration_date FROM tbl_zefra_persons p JOIN tbl_zefra_persons_quals q ON q.pq_person_id = p.p_person_id " +
           (unit == u"*" ? QByteArray() : "WHERE p.p_state_nwcg = '" + unit.toUtf8() + "' ") +
           "ORDER BY p.p_name_last_first_mi, p.p_person_id, q.pq_qual_code";
}

void personQualifications(benchmark::State& state, const QString& unit)
{
    for (auto _ : state) {
        bench::InstallationCopy copy(grownFolder());
        std::optional<JobRun> run = produceReport(state, copy, {QStringLiteral("Person Qualifications"), unit});
        if (!run)
            break;
        qint64 rows = 0;
        run->raw = bench::rawSeconds([&] { rows = bench::RawDatabase(copy.applicationMdb()).run(personQualificationsSql(unit)); });
        state.counters["rows"] = static_cast<double>(rows);
        bench::addRun(state, unit == u"*" ? "Person Qualifications, all persons, to PDF" : "Person Qualifications, ZQBIG, to PDF",
                      grownSize() + QStringLiteral(", %L1 rows").arg(rows).toStdString(), *run);
    }
}

void BM_PersonQualificationsZQBIG(benchmark::State& state) { personQualifications(state, QStringLiteral("ZQBIG")); }
BENCHMARK(BM_PersonQualificationsZQBIG)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_PersonQualificationsAll(benchmark::State& state) { personQualifications(state, QStringLiteral("*")); }
BENCHMARK(BM_PersonQualificationsAll)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The incident qualification cards of ZQBIG (a card run: its bar-code table filled, then the cards
// drawn); against filling the same bar-code rows (each person's first eight current qualifications
// in the card's order) in a copy of the reports database, in one statement.
void BM_IncidentCardsZQBIG(benchmark::State& state)
{
    for (auto _ : state) {
        bench::InstallationCopy copy(grownFolder());
        const QString rawReports = copy.path(QStringLiteral("RawRpts.mdb"));
        QFile::copy(copy.path(QStringLiteral("Zefra_Rpts.mdb")), rawReports);
        std::optional<JobRun> run = produceReport(state, copy, {QStringLiteral("Incident Qualification Card"), QStringLiteral("ZQBIG")});
        if (!run)
            break;
        QByteArray columns = "Person_Id, Last_first_mi, State_NWCG, Primary_jetport";
        QByteArray values = "p_person_id, max(p_name_last_first_mi), max(p_state_nwcg), max(p_primary_jet_port)";
        for (int i = 1; i <= 8; ++i) {
            columns += QStringLiteral(", Qual_Code%1, Qual_Type%1").arg(i).toUtf8();
            values += QStringLiteral(", max(CASE WHEN n = %1 THEN pq_qual_code END), max(CASE WHEN n = %1 THEN pq_qual_type END)").arg(i).toUtf8();
        }
        const QByteArray sql =
            "ATTACH '" + rawReports.toUtf8() + "' AS r; BEGIN; DELETE FROM r.tbl_zefra_bar_code; "
            "INSERT INTO r.tbl_zefra_bar_code (" + columns + ") SELECT " + values + " FROM (SELECT p.p_person_id, "
            "p.p_name_last_first_mi, p.p_state_nwcg, p.p_primary_jet_port, q.pq_qual_code, q.pq_qual_type, row_number() OVER "
            "(PARTITION BY p.p_person_id ORDER BY coalesce(nullif(trim(q.pq_preferrred_position), ''), '~'), CASE WHEN "
            "upper(q.pq_qual_type) = 'JOB' THEN 0 ELSE 1 END, q.pq_qual_code, q.pq_qual_risk_type) AS n FROM tbl_zefra_persons p "
            "LEFT JOIN tbl_zefra_persons_quals q ON q.pq_person_id = p.p_person_id AND (q.pq_effective_date IS NULL OR "
            "date(q.pq_effective_date) <= date('now', 'localtime')) AND (q.pq_expiration_date IS NULL OR date(q.pq_expiration_date) >= "
            "date('now', 'localtime')) WHERE p.p_state_nwcg = 'ZQBIG') WHERE n <= 8 GROUP BY p_person_id; COMMIT;";
        run->raw = bench::rawSeconds([&] { bench::RawDatabase(copy.applicationMdb()).run(sql); });
        bench::addRun(state, "Incident Qualification Cards, ZQBIG, to PDF", grownSize() + ", 5,000 cards", *run);
    }
}
BENCHMARK(BM_IncidentCardsZQBIG)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// ---- Log-on ------------------------------------------------------------------------------------

// The program started on the grown installation for the first time, its log-on answered at once as
// the administrator, until its main window shows; against what a log-on must read and make: the
// user's password checked against its hash and its groups read in the workgroup file, the schema and
// the user's permissions and units read in the database, and a working copy of the reports database.
void BM_FirstLogOn(benchmark::State& state)
{
    for (auto _ : state) {
        bench::InstallationCopy copy(grownFolder());
        JobRun run;
        {
            Program program(registryOf(copy));
            bool started = false;
            bench::timeJob(program, run, [&] { started = program.start(); }, bench::JobEnd::Return);
            if (!started) {
                state.SkipWithError("the main window did not come up");
                break;
            }
            if (!bench::finished(state, program))
                break;
        }
        run.raw = bench::rawSeconds([&] {
            bench::RawDatabase workgroup(copy.path(QStringLiteral("Zefra.mdw")));
            QByteArray hash;
            workgroup.run("SELECT wu_password FROM wg_users WHERE wu_name = 'admin'",
                          [&hash](sqlite3_stmt* st) { hash = reinterpret_cast<const char*>(sqlite3_column_text(st, 0)); });
            if (!platform::security::verifyPassword(hash, QStringLiteral("admin")))
                state.SkipWithError("the raw log-on refused the password");
            // The database owner's account, as the program checks it before it opens the database.
            const zefra::SecuritySettings defaults = zefra::gSecurity_Defaults();
            QMap<QString, QString> owner;
            platform::registry::readStringValuesOfFile(registryOf(copy), zefra::gsRegistry_SecurityKey,
                                                       {zefra::gsSecurity_OwnerUserId, zefra::gsSecurity_OwnerPassword}, &owner);
            const QString ownerId = owner.value(zefra::gsSecurity_OwnerUserId, defaults.ownerUserId);
            QByteArray ownerHash;
            workgroup.run("SELECT wu_name, wu_password FROM wg_users", [&](sqlite3_stmt* st) {
                if (QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).compare(ownerId, Qt::CaseInsensitive) == 0)
                    ownerHash = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            });
            if (!platform::security::verifyPassword(ownerHash, owner.value(zefra::gsSecurity_OwnerPassword, defaults.ownerPassword)))
                state.SkipWithError("the raw log-on refused the owner account");
            workgroup.run("SELECT wm_group FROM wg_members WHERE wm_user = 'admin'");
            bench::RawDatabase app(copy.applicationMdb());
            app.run("SELECT count(*) FROM sqlite_master; PRAGMA user_version; SELECT * FROM tbl_zefra_uac_ago_groups_objects; "
                    "SELECT * FROM tbl_zefra_uac_ola_user_org WHERE olauo_user_id = 'admin'");
            bench::RawDatabase(copy.path(QStringLiteral("Zefra_Rpts.mdb")), bench::RawDatabase::Settings::Plain)
                .run("VACUUM INTO '" + copy.path(QStringLiteral("RawRpts.mdb")).toUtf8() + "'");
        });
        bench::addRun(state, "First log-on", grownSize(), run);
    }
}
BENCHMARK(BM_FirstLogOn)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// ---- Screens on the home unit ------------------------------------------------------------------

// The administrator's home unit of the grown installation, which the screens open on.
const char* const kHomeUnit = "ZQLAKE";

std::string homeUnitSize()
{
    qint64 persons = 0;
    bench::RawDatabase(bench::grownInstallation().install.applicationMdb)
        .run(QByteArray("SELECT count(*) FROM tbl_zefra_persons WHERE p_state_nwcg = '") + kHomeUnit + "'",
             [&persons](sqlite3_stmt* st) { persons = sqlite3_column_int64(st, 0); });
    return grownSize() + QStringLiteral(", %1 %L2 persons").arg(QLatin1String(kHomeUnit)).arg(persons).toStdString();
}

// A screen opened from the main window (`open` chooses its menu item or presses its button), timed
// until it stands painted; `then` runs in it before it is closed. Its run, or nothing when it did
// not open.
std::optional<JobRun> openScreen(benchmark::State& state, const bench::InstallationCopy& copy, const QString& window,
                                 const std::function<void()>& open, const std::function<void(QWidget*, Program&)>& then = {})
{
    return bench::runJob(state, registryOf(copy), [&](Program& program, JobRun& r) {
        bool opened = false;
        bench::Peak peak;
        program.steps.on(window, [&](QWidget* w) {
            QCoreApplication::processEvents();
            w->grab();
            r.now = program.prompts.secondsUntilNow();
            r.peakMB = peak.programMB();
            opened = true;
            if (then)
                then(w, program);
            platform::ui::unloadForm(w);
        });
        peak.reset();
        program.prompts.startTiming();
        open();
        if (!bench::waitUntil([&opened] { return opened; }))
            bench::failDrive(window + QStringLiteral(" did not open"));
    });
}

const char* const kRawNominations =
    "SELECT t.* FROM tbl_zefra_persons_training t JOIN tbl_zefra_persons p ON p.p_person_id = t.ptra_person_id WHERE "
    "t.ptra_course_code = 'S-130' AND t.ptra_course_risk_type = 'WF' AND t.ptra_completed_date IS NULL AND p.p_state_nwcg = "
    "'ZQLAKE' ORDER BY p.p_last_name, p.p_first_name, t.ptra_person_id";
const char* const kRawCourseCounts =
    "SELECT ts_course_code, ts_risk_type, ts_start_date, ts_facility_name, (SELECT count(*) FROM tbl_zefra_persons_training "
    "WHERE ptra_course_code = ts_course_code AND ptra_course_risk_type = ts_risk_type AND ptra_planned_date = ts_start_date AND "
    "ptra_course_location = ts_facility_name AND ptra_completed_date IS NULL) AS n FROM tbl_zefra_training_scheduled";

// Student Selections from the Training menu, on the home unit: the course list with its student
// counts and the first course's roster painted; then another course chosen in the list (S-130 WF)
// until its roster is painted. Against the list's counts and a roster's rows read by plain
// statements.
void BM_StudentSelections(benchmark::State& state)
{
    for (auto _ : state) {
        bench::InstallationCopy copy(grownFolder());
        JobRun change;
        qint64 rosterRows = 0;
        const std::optional<JobRun> open = openScreen(
            state, copy, QStringLiteral("frmTraining_StudentSelections"),
            [] { Program::choose(QStringLiteral("mnuTraining_StudentSelections")); },
            [&](QWidget* w, Program& program) {
                auto* courses = bench::control<platform::ui::RecordGrid>(w, QStringLiteral("grdtScheduled_training"));
                auto* roster = bench::control<platform::ui::RecordGrid>(w, QStringLiteral("grdtPersons_training"));
                if (!courses || !roster)
                    return;
                int row = -1;
                for (int r = 0; r < courses->dataRowCount() && row < 0; ++r)
                    if (courses->cellValue(r, QStringLiteral("Course Code")).toString() == u"S-130" &&
                        courses->cellValue(r, QStringLiteral("Risk Type")).toString() == u"WF")
                        row = r;
                if (row < 0) {
                    bench::failDrive(QStringLiteral("no course S-130 WF in the list"));
                    return;
                }
                bench::timeJob(
                    program, change,
                    [&] {
                        courses->setRow(row);
                        QCoreApplication::processEvents();
                        w->grab();
                    },
                    bench::JobEnd::Return);
                rosterRows = roster->dataRowCount();
            });
        if (!open)
            break;
        JobRun opened = *open;
        opened.raw = bench::rawSeconds([&] { bench::RawDatabase(copy.applicationMdb()).run(QByteArray(kRawCourseCounts) + ";" + kRawNominations); });
        change.raw = bench::rawSeconds([&] { bench::RawDatabase(copy.applicationMdb()).run(kRawNominations); });
        bench::addRun(state, "Student Selections, open", homeUnitSize(), opened);
        bench::addRun(state, "Student Selections, change course", homeUnitSize() + QStringLiteral(", S-130 WF %L1 rows").arg(rosterRows).toStdString(),
                      change);
    }
}
BENCHMARK(BM_StudentSelections)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// "Post Fitness" from the main window, on the home unit; against its persons read in the list's order.
void BM_PostFitnessOpen(benchmark::State& state)
{
    for (auto _ : state) {
        bench::InstallationCopy copy(grownFolder());
        const std::optional<JobRun> open = openScreen(state, copy, QStringLiteral("frmPostFitnessResults"), [] {
            bench::click(Program::mainWindow(), QStringLiteral("cmdPostFitnessResults"));
        });
        if (!open)
            break;
        JobRun run = *open;
        run.raw = bench::rawSeconds([&] {
            bench::RawDatabase(copy.applicationMdb())
                .run("SELECT * FROM tbl_zefra_persons WHERE p_state_nwcg = 'ZQLAKE' ORDER BY p_name_last_first_mi, p_person_id");
        });
        bench::addRun(state, "Post Fitness, open", homeUnitSize(), run);
    }
}
BENCHMARK(BM_PostFitnessOpen)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// "Training Needs Analysis" from the Training menu, on the home unit; against the unit's current
// qualifications in the positions of its requirements, counted by one statement.
void BM_NeedsAnalysisOpen(benchmark::State& state)
{
    for (auto _ : state) {
        bench::InstallationCopy copy(grownFolder());
        const std::optional<JobRun> open = openScreen(state, copy, QStringLiteral("frmTraining_NeedsAnalysis"),
                                                      [] { Program::choose(QStringLiteral("mnuTraining_NeedsAnalysis")); });
        if (!open)
            break;
        JobRun run = *open;
        run.raw = bench::rawSeconds([&] {
            bench::RawDatabase(copy.applicationMdb())
                .run("SELECT pq_qual_code, pq_qual_risk_type, sum(pq_qual_type = 'JOB'), sum(pq_qual_type = 'TRN') FROM "
                 "tbl_zefra_persons_quals JOIN tbl_zefra_persons ON p_person_id = pq_person_id WHERE p_state_nwcg = 'ZQLAKE' AND "
                 "pq_expiration_date > date('now', 'localtime') AND (pq_qual_code, pq_qual_risk_type) IN (SELECT tn_job_code, "
                 "tn_risk_type FROM tbl_zefra_training_needs WHERE tn_state_nwcg = 'ZQLAKE' AND tn_org_level1 = '(Wildcard)') "
                 "GROUP BY 1, 2");
        });
        bench::addRun(state, "Training Needs Analysis, open", homeUnitSize(), run);
    }
}
BENCHMARK(BM_NeedsAnalysisOpen)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// ---- Propagations ------------------------------------------------------------------------------

// Post Fitness on the unit ZQBIG, every person selected, a right click on the first person's
// Certifier and "Propagate 'Certifier' to all Selected" chosen, its question answered Yes, until the
// grid is back; against one UPDATE of the same persons' certifier and modification stamp.
void BM_PropagateCertifierZQBIG(benchmark::State& state)
{
    for (auto _ : state) {
        bench::InstallationCopy copy(grownFolder());
        bench::RawDatabase(copy.applicationMdb())
            .run("UPDATE tbl_zefra_uac_ola_user_org SET olauo_state_nwcg = 'ZQBIG' WHERE olauo_user_id = 'admin' AND olauo_default <> 0");
        const QString rawCopy = copy.path(QStringLiteral("Raw.mdb"));
        QFile::copy(copy.applicationMdb(), rawCopy);
        int persons = 0;
        QString source;
        std::optional<JobRun> run = bench::runJob(state, registryOf(copy), [&](Program& program, JobRun& r) {
            program.steps.on(QStringLiteral("frmPostFitnessResults"), [&](QWidget* w) {
                auto* grid = bench::control<platform::ui::RecordGrid>(w, QStringLiteral("grdtPersons"));
                if (!grid)
                    return;
                QList<int> all;
                for (int row = 0; row < grid->dataRowCount(); ++row)
                    all << row;
                persons = static_cast<int>(all.size());
                source = grid->cellValue(0, QStringLiteral("Person ID")).toString();
                grid->selection().selectRows(all);
                program.prompts.answer(platform::ui::Yes); // "Are you sure you want to Propagate ...?"
                // The job starts when the item is chosen (the popup's seam triggers it on return).
                bench::Peak peak;
                platform::ui::setPopupHook([&](QMenu* menu, QWidget*) {
                    QAction* item = platform::ui::findMenuItem(menu, QStringLiteral("Propagate 'Certifier' to all Selected"));
                    if (!item)
                        bench::failDrive(QStringLiteral("no item to propagate the certifier"));
                    peak.reset();
                    program.prompts.startTiming();
                    return item;
                });
                testsupport::rightClickCell(*grid, 0, QStringLiteral("Certifier"));
                platform::ui::setPopupHook({});
                r.now = program.prompts.secondsUntilNow();
                r.peakMB = peak.programMB();
                platform::ui::unloadForm(w);
            });
            bench::click(Program::mainWindow(), QStringLiteral("cmdPostFitnessResults"));
        });
        if (!run)
            break;
        run->raw = bench::rawSeconds([&] {
            bench::RawDatabase(rawCopy).run(
                "UPDATE tbl_zefra_persons SET p_fitness_certifier = (SELECT p_fitness_certifier FROM tbl_zefra_persons WHERE "
                "p_person_id = '" + source.toUtf8() + "'), p_modified_by = 'admin', p_modified_date = datetime('now', 'localtime') "
                "WHERE p_state_nwcg = 'ZQBIG' AND p_person_id <> '" + source.toUtf8() + "'");
        });
        bench::addRun(state, "Post Fitness, propagate Certifier to ZQBIG",
                      grownSize() + QStringLiteral(", %L1 persons selected").arg(persons).toStdString(), *run);
    }
}
BENCHMARK(BM_PropagateCertifierZQBIG)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

// --table-rows: the table's rows alone, without its heading (bench/grown_table.sh runs each job in a
// process of its own, so that each peak is the job's own, and prints one heading).
int main(int argc, char** argv)
{
    bench::grownPersons() = 50000;
    bench::takePersonsArgument(argc, argv);
    bool rowsOnly = false;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table-rows") == 0)
            rowsOnly = true;
        else
            argv[out++] = argv[i];
    }
    argc = out;
    const QString load = bench::loadAverage();
    const int result = bench::runWindowBenchmarks(argc, argv);
    bench::printJobTable(load, rowsOnly);
    return result;
}
