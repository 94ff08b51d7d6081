// The certifications workspace on a demo installation of 100,000 persons (about a million
// qualification rows): choosing a person by id and showing the qualifications tab, and saving a
// changed qualification, each from the action to the painted window; against the raw SQLite
// statements that do the same reads and writes, and the same reads through the engine.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "certifications/frmCertifications.h"
#include "foundation/AppDatabase.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/PersonSearchCombos.h"
#include "platform/engine/Engine.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/RecordGrid.h"
#include "support/GridDriver.h"

#include <QApplication>
#include <QLineEdit>

#include <sqlite3.h>

#include <cstdio>

namespace {

namespace eng = platform::engine;

// The sample ids reach number 99980, so a smaller demo would leave the last of them without a
// person.
constexpr int kPersons = 100000;

// Each benchmark calls this before its timed loop, so making and opening the installation is not
// counted in the time.
bench::DemoInstallation& demo()
{
    // The benchmark library may call a function several times while it settles the iteration
    // count; the static makes all those calls, and all the benchmarks, share one installation.
    static bench::DemoInstallation* d = [] {
        bench::DemoInstallation* made = &bench::openDemoAsAdmin(kPersons);
        // The count can be asked here because openDemoAsAdmin() has already opened gdbApplication.
        // It goes to stderr, apart from the results on stdout.
        const QVariant quals = zefra::gdbApplication.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_zefra_persons_quals"));
        std::fprintf(stderr, "persons %d, qualification rows %lld\n", kPersons, quals.toLongLong());
        return made;
    }();
    return *d;
}

// Ids spread over the whole list.
QStringList sampleIds()
{
    QStringList ids;
    // A 9 and the number padded to eight digits: i = 1 gives 4999 and so 900004999, i = 20 gives
    // 99980 and so 900099980.
    for (int i = 1; i <= 20; ++i)
        ids << QStringLiteral("9%1").arg(i * 4999, 8, 10, QLatin1Char('0'));
    return ids;
}

// The dashed form the combo is given, where the tables are asked with the plain one: 900004999
// becomes 900-00-4999. It expects all nine digits.
QString shownId(const QString& id) { return id.left(3) + QLatin1Char('-') + id.mid(3, 2) + QLatin1Char('-') + id.mid(5); }

// Shows the window and paints it once before handing it over, so the cost of the first layout and
// painting stays out of the caller's loop.
std::unique_ptr<zefra::frmCertifications> openWorkspace()
{
    auto screen = std::make_unique<zefra::frmCertifications>();
    screen->show();
    QApplication::processEvents();
    screen->grab();
    return screen;
}

// The Qualifications tab's grid, by its name.
platform::ui::RecordGrid* qualsGrid(const zefra::frmCertifications& screen)
{
    // findChild gives null when no child has this name and type, and the callers use the result at
    // once, so the name must stay the one the form gives its grid.
    return screen.findChild<platform::ui::RecordGrid*>(QStringLiteral("grdtPersons_Quals"));
}

void BM_ChoosePersonShowQuals(benchmark::State& state)
{
    // Comes before the window is built, because it also sets the application database, the user
    // and the groups.
    demo();
    auto screen = openWorkspace();
    const QStringList ids = sampleIds();
    int i = 0;
    for (auto _ : state) {
        screen->SSDBCombo1->enter();
        // The ids are taken in turn and start again after the twentieth, so a long run meets
        // persons it has already shown.
        screen->SSDBCombo1->choose(shownId(ids[i++ % ids.size()]));
        // grab() renders the window before it returns, so the painting falls within the measured
        // time instead of waiting for the event loop.
        screen->grab();
        benchmark::DoNotOptimize(qualsGrid(*screen)->dataRowCount());
    }
    screen->unload();
}
// No fixed iteration count is given, so the library repeats the loop until the time is steady
// enough to report.
BENCHMARK(BM_ChoosePersonShowQuals)->Unit(benchmark::kMillisecond);

// The person found by id, its place in both lists, its qualifications with their titles.
void BM_RawChoosePersonShowQuals(benchmark::State& state)
{
    // A connection of its own beside the engine's, read-only and with SQLite's default settings.
    sqlite3* db = nullptr;
    sqlite3_open_v2(demo().install.applicationMdb.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QStringList ids = sampleIds();
    int i = 0;
    for (auto _ : state) {
        const QByteArray key = ids[i++ % ids.size()].toUtf8();
        // The statements are prepared afresh on each pass, so their parsing is part of the raw
        // time.
        sqlite3_stmt* find = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM tbl_zefra_persons WHERE p_person_id = ?", -1, &find, nullptr);
        sqlite3_bind_text(find, 1, key.constData(), -1, SQLITE_TRANSIENT);
        std::string name;
        // Column 4 counts from zero in the table's own order and is compared with
        // p_name_last_first_mi below, so a column inserted before it would change the second
        // count. The text is copied because SQLite's pointer ends with the statement.
        if (sqlite3_step(find) == SQLITE_ROW)
            name = reinterpret_cast<const char*>(sqlite3_column_text(find, 4));
        sqlite3_finalize(find);
        // A place is the number of rows that sort before the person. The second compares name and
        // id as a pair, so of two persons with the same name the one with the lower id comes
        // first.
        const char* places[] = {"SELECT count(*) FROM tbl_zefra_persons WHERE p_person_id < ?1",
                                "SELECT count(*) FROM tbl_zefra_persons WHERE (p_name_last_first_mi, p_person_id) < (?2, ?1)"};
        for (const char* sql : places) {
            sqlite3_stmt* place = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &place, nullptr);
            sqlite3_bind_text(place, 1, key.constData(), -1, SQLITE_TRANSIENT);
            // The first statement has no ?2; there this call only returns an error code, which is
            // ignored, and the count runs with ?1 alone.
            sqlite3_bind_text(place, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(place);
            benchmark::DoNotOptimize(sqlite3_column_int(place, 0));
            sqlite3_finalize(place);
        }
        sqlite3_stmt* quals = nullptr;
        // The left join keeps a qualification whose code and risk type match no job, with a null
        // title.
        sqlite3_prepare_v2(db,
                           "SELECT q.*, j.job_title FROM tbl_zefra_persons_quals AS q LEFT JOIN tbl_zefra_jobs_skills AS j"
                           " ON j.job_code = q.pq_qual_code AND j.job_risk_type = q.pq_qual_risk_type WHERE q.pq_person_id = ?",
                           -1, &quals, nullptr);
        sqlite3_bind_text(quals, 1, key.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(quals) == SQLITE_ROW) {
            // Every column is fetched as text, since stepping alone would leave out the cost of
            // reading the values.
            for (int c = 0; c < sqlite3_column_count(quals); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(quals, c));
        }
        sqlite3_finalize(quals);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawChoosePersonShowQuals)->Unit(benchmark::kMillisecond);

// The screen's reads through the engine: the finds in both lists' dynasets, the person's fields,
// the qualifications' dynaset with every field.
void BM_EngineChoosePersonShowQuals(benchmark::State& state)
{
    demo();
    // Both lists are opened once, outside the loop, so a pass pays for the finds in them but not
    // for opening them.
    eng::Recordset byName = zefra::gdbApplication.openRecordset(zefra::gsPersons_RecordSource({}, false));
    eng::Recordset byId = zefra::gdbApplication.openRecordset(zefra::gsPersons_RecordSource({}, true));
    const QStringList ids = sampleIds();
    int i = 0;
    for (auto _ : state) {
        const QString id = ids[i++ % ids.size()];
        for (eng::Recordset* list : {&byId, &byName}) {
            list->findFirst(eng::Criteria::equal(QStringLiteral("p_person_id"), id));
            benchmark::DoNotOptimize(list->absolutePosition());
        }
        // byName stands on the person after the find above, so its fields are that person's.
        for (int f = 0; f < byName.fieldCount(); ++f)
            benchmark::DoNotOptimize(byName.value(f));
        eng::Recordset quals = zefra::gdbApplication.openRecordset(
            eng::SqlFragment(" SELECT * FROM tbl_zefra_persons_quals WHERE pq_person_id = ? ", {id}));
        for (; !quals.eof(); quals.moveNext()) {
            for (int f = 0; f < quals.fieldCount(); ++f)
                benchmark::DoNotOptimize(quals.value(f));
        }
    }
}
BENCHMARK(BM_EngineChoosePersonShowQuals)->Unit(benchmark::kMillisecond);

// A changed comment of the first qualification row, saved with the Update button (the save guard,
// the write, the person's quals-updated stamp) and painted.
void BM_SaveQualification(benchmark::State& state)
{
    demo();
    auto screen = openWorkspace();
    screen->SSDBCombo1->enter();
    // The person is chosen and painted before the loop, so only the edit, the save and the repaint
    // are timed.
    screen->SSDBCombo1->choose(shownId(sampleIds().constFirst()));
    screen->grab();
    platform::ui::RecordGrid* grid = qualsGrid(*screen);
    int i = 0;
    for (auto _ : state) {
        // The counter gives each pass of the loop a new text, Reviewed 0 and then Reviewed 1, so
        // the cell differs from what the pass before saved.
        testsupport::editCell(*grid, 0, QStringLiteral("Comments"), QStringLiteral("Reviewed %1").arg(i++));
        screen->toolbar()->click(QStringLiteral("Update"));
        screen->grab();
    }
    // Cells still marked as changed mean the last Update did not go through. This only prints a
    // line; the benchmark still reports its time.
    if (grid->rowEdit()->cellsChanged())
        std::fprintf(stderr, "the row was not saved\n");
    screen->unload();
}
BENCHMARK(BM_SaveQualification)->Unit(benchmark::kMillisecond);

void BM_RawSaveQualification(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(demo().install.applicationMdb.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray person = sampleIds().constFirst().toUtf8();
    int i = 0;
    for (auto _ : state) {
        const QByteArray comment = QStringLiteral("Reviewed %1").arg(i++).toUtf8();
        sqlite3_stmt* rowid = nullptr;
        // Without an ORDER BY this is whichever row SQLite meets first. Its rowid then ties the
        // write and the re-read to that one row.
        sqlite3_prepare_v2(db, "SELECT rowid FROM tbl_zefra_persons_quals WHERE pq_person_id = ? LIMIT 1", -1, &rowid, nullptr);
        sqlite3_bind_text(rowid, 1, person.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(rowid);
        const qint64 row = sqlite3_column_int64(rowid, 0);
        // Finalized before the write, because a SELECT left in mid-step would keep its read
        // transaction open across the UPDATE.
        sqlite3_finalize(rowid);
        sqlite3_stmt* write = nullptr;
        sqlite3_prepare_v2(db,
                           "UPDATE tbl_zefra_persons_quals SET pq_comments = ?, pq_modified_by = 'admin',"
                           " pq_modified_date = datetime('now') WHERE rowid = ?",
                           -1, &write, nullptr);
        sqlite3_bind_text(write, 1, comment.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(write, 2, row);
        // No transaction is begun, so this UPDATE and the person's stamp below each commit by
        // themselves: two commits a pass.
        sqlite3_step(write);
        sqlite3_finalize(write);
        sqlite3_stmt* stamp = nullptr;
        sqlite3_prepare_v2(db, "UPDATE tbl_zefra_persons SET p_quals_updated = date('now') WHERE p_person_id = ?", -1, &stamp, nullptr);
        sqlite3_bind_text(stamp, 1, person.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stamp);
        sqlite3_finalize(stamp);
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM tbl_zefra_persons_quals WHERE rowid = ?", -1, &read, nullptr);
        sqlite3_bind_int64(read, 1, row);
        sqlite3_step(read);
        sqlite3_finalize(read);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawSaveQualification)->Unit(benchmark::kMillisecond);

// The save's statements through the engine: the row's write and re-read in the tab's dynaset and
// the person's stamp.
void BM_EngineSaveQualification(benchmark::State& state)
{
    demo();
    const QString person = sampleIds().constFirst();
    eng::Recordset quals = zefra::gdbApplication.openRecordset(
        eng::SqlFragment(" SELECT * FROM tbl_zefra_persons_quals WHERE pq_person_id = ? ", {person}));
    int i = 0;
    for (auto _ : state) {
        // The loop never moves the recordset, so each pass edits the record it opened on.
        quals.edit();
        quals.setValue(QStringLiteral("pq_comments"), QStringLiteral("Reviewed %1").arg(i++));
        quals.setValue(QStringLiteral("pq_modified_by"), QStringLiteral("admin"));
        quals.setValue(QStringLiteral("pq_modified_date"), QDateTime::currentDateTime());
        quals.update();
        zefra::gdbApplication.execute(eng::SqlFragment("UPDATE tbl_zefra_persons SET p_quals_updated = ? WHERE p_person_id = ?",
                                                       {QDate::currentDate(), person}));
        // Reads the row back after the write, as the raw version does with its last SELECT.
        for (int f = 0; f < quals.fieldCount(); ++f)
            benchmark::DoNotOptimize(quals.value(f));
    }
}
BENCHMARK(BM_EngineSaveQualification)->Unit(benchmark::kMillisecond);

} // namespace

// The raw benchmarks need this set-up too, since making the installation asks for the
// application's folder, which Qt knows only once the QApplication exists.
int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
