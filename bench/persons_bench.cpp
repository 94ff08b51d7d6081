// The Person/Org screen on a demo installation of 100,000 persons: opening it to its first person,
// choosing a person by name and by id, and saving a changed person, each from the action to the
// painted window; against the raw SQLite statements that do the same reads and writes.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "foundation/AppDatabase.h"
#include "foundation/Configuration.h"
#include "foundation/Globals.h"
#include "foundation/Installation.h"
#include "foundation/Permissions.h"
#include "foundation/PersonSearchCombos.h"
#include "persons/PersonOrgBoxes.h"
#include "persons/PersonOrgSearch.h"
#include "persons/frmPersonOrgInfo.h"
#include "platform/engine/Engine.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

namespace eng = platform::engine;

// Times what the person screen does and sets it against the same work without widgets. Opening,
// searching and saving are each measured three ways: on a real frmPersonOrgInfo that is painted
// into an image, as recordsets on zefra::gdbApplication, and as plain SQLite statements on a
// connection of their own to the same file. Every benchmark calls demo() before its loop, so
// making and opening the installation is not timed. The searches share the ids of sampleIds(), and
// the saves write to the same installation that the others read.
constexpr int kPersons = 100000;

using Demo = bench::DemoInstallation;

Demo& demo() { return bench::openDemoAsAdmin(kPersons); }

// The person's phone numbers, as the phone grid reads them.
void readPhones(sqlite3* db, const std::string& id)
{
    sqlite3_stmt* phones = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM tbl_zefra_persons_phone_numbers WHERE pph_person_id = ?", -1, &phones, nullptr);
    sqlite3_bind_text(phones, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(phones) == SQLITE_ROW)
        benchmark::DoNotOptimize(sqlite3_column_text(phones, 2));
    sqlite3_finalize(phones);
}

// The screen as the main window opens it, shown and painted with its first person.
std::unique_ptr<zefra::frmPersonOrgInfo> openScreen()
{
    // The events that show() leaves in the queue are handled before the picture is taken. grab()
    // then renders the widget into a pixmap at once, so the painting is done when this returns.
    // The caller owns the screen and calls unload() before destroying it.
    auto screen = std::make_unique<zefra::frmPersonOrgInfo>();
    screen->show();
    QApplication::processEvents();
    screen->grab();
    return screen;
}

void BM_OpenToFirstPerson(benchmark::State& state)
{
    demo();
    for (auto _ : state) {
        auto screen = openScreen();
        benchmark::DoNotOptimize(screen->boxes().txtLast_Name->text());
        // Closing is not part of opening: the clock stands still while the screen is unloaded and
        // destroyed, and the next iteration builds a new one.
        state.PauseTiming();
        screen->unload();
        screen.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstPerson)->Unit(benchmark::kMillisecond);

// The persons in the screen's two orders (every key read, as the data controls do), the first
// person's row, phones and station.
void BM_RawOpenToFirstPerson(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(demo().install.applicationMdb.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const char* const keys[] = {
        "SELECT rowid FROM tbl_zefra_persons ORDER BY p_name_last_first_mi, p_person_id",
        "SELECT rowid FROM tbl_zefra_persons ORDER BY p_person_id",
    };
    for (auto _ : state) {
        qint64 first = 0;
        for (const char* sql : keys) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            bool firstRow = true;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                if (firstRow)
                    first = sqlite3_column_int64(stmt, 0);
                firstRow = false;
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_stmt* row = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM tbl_zefra_persons WHERE rowid = ?", -1, &row, nullptr);
        sqlite3_bind_int64(row, 1, first);
        sqlite3_step(row);
        // SQLite owns the text of column 0 and frees it with the statement, so the id is copied
        // before sqlite3_finalize(). Building the string needs a non-null value, hence a table
        // with at least one person.
        const std::string id(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)));
        sqlite3_finalize(row);
        readPhones(db, id);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawOpenToFirstPerson)->Unit(benchmark::kMillisecond);

// The same reads as the raw open, through the engine as the screen's data controls make them: both
// lists' dynasets, every field of the first person, the phones. No widgets, so the ratio to the raw
// open is the queries' own.
void BM_EngineOpenToFirstPerson(benchmark::State& state)
{
    demo();
    for (auto _ : state) {
        QString first;
        for (const bool byId : {false, true}) {
            // Both lists are opened, but the first person comes from the one opened with byId
            // false. Column 0 of that list is the person id, which is bound below to find the row
            // and the phones.
            eng::Recordset rs = zefra::gdbApplication.openRecordset(zefra::gsPersons_RecordSource({}, byId));
            if (!byId)
                first = rs.value(0).toString();
            benchmark::DoNotOptimize(rs.recordCount());
        }
        eng::Recordset person = zefra::gdbApplication.openRecordset(
            eng::SqlFragment("SELECT * FROM tbl_zefra_persons WHERE p_person_id = ?", {first}));
        for (int i = 0; i < person.fieldCount(); ++i)
            benchmark::DoNotOptimize(person.value(i));
        eng::Recordset phones = zefra::gdbApplication.openRecordset(
            eng::SqlFragment("SELECT * FROM tbl_zefra_persons_phone_numbers WHERE pph_person_id = ?", {first}));
        for (; !phones.eof(); phones.moveNext())
            benchmark::DoNotOptimize(phones.value(2));
    }
}
BENCHMARK(BM_EngineOpenToFirstPerson)->Unit(benchmark::kMillisecond);

// Ids and composed names spread over the whole list.
QStringList sampleIds()
{
    // An id is a 9 and an eight-digit number padded with zeros, in steps of 4,999: i = 1 gives
    // 900004999 and i = 20 gives 900099980. The largest number, 99,980, stays just below kPersons,
    // so the step and kPersons have to change together.
    QStringList ids;
    for (int i = 1; i <= 20; ++i)
        ids << QStringLiteral("9%1").arg(i * 4999, 8, 10, QLatin1Char('0'));
    return ids;
}

// One screen serves the whole run, so opening it is not timed and each search starts from the
// person found before. After twenty searches the ids start again from the first.
void BM_SearchById(benchmark::State& state)
{
    demo();
    auto screen = openScreen();
    const QStringList ids = sampleIds();
    int i = 0;
    for (auto _ : state) {
        screen->search().cbosSearch_PersonsSSN->enter();
        const QString id = ids[i++ % ids.size()];
        // The combo is given the id with dashes, 900004999 as 900-00-4999, while the raw and
        // engine searches bind the bare digits.
        screen->search().cbosSearch_PersonsSSN->choose(id.left(3) + QLatin1Char('-') + id.mid(3, 2) + QLatin1Char('-') + id.mid(5));
        screen->grab();
        benchmark::DoNotOptimize(screen->boxes().txtLast_Name->text());
    }
    screen->unload();
}
BENCHMARK(BM_SearchById)->Unit(benchmark::kMillisecond);

// The combo is given the composed name as the table stores it, so the names are looked up by id
// first, before the loop, where the lookups are not timed.
void BM_SearchByName(benchmark::State& state)
{
    demo();
    auto screen = openScreen();
    QStringList names;
    for (const QString& id : sampleIds())
        names << zefra::gdbApplication
                     .lookup(eng::SqlFragment("SELECT p_name_last_first_mi FROM tbl_zefra_persons WHERE p_person_id = ?", {id}))
                     .toString();
    int i = 0;
    for (auto _ : state) {
        screen->search().cbosSearch_Persons->enter();
        screen->search().cbosSearch_Persons->choose(names[i++ % names.size()]);
        screen->grab();
        benchmark::DoNotOptimize(screen->boxes().txtLast_Name->text());
    }
    screen->unload();
}
BENCHMARK(BM_SearchByName)->Unit(benchmark::kMillisecond);

// A person found by id (or by name) with the row read, its place in the list and its phones.
void rawFind(benchmark::State& state, const char* findSql, bool byName)
{
    // findSql takes one value, the id or the name, and has to return the person's id as column 0.
    // byName must agree with it, since it decides which keys are bound and how the place is
    // counted.
    sqlite3* db = nullptr;
    sqlite3_open_v2(demo().install.applicationMdb.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList keys = sampleIds();
    if (byName) {
        for (QString& k : keys)
            k = zefra::gdbApplication.lookup(eng::SqlFragment("SELECT p_name_last_first_mi FROM tbl_zefra_persons WHERE p_person_id = ?", {k}))
                    .toString();
    }
    int i = 0;
    for (auto _ : state) {
        const QByteArray key = keys[i++ % keys.size()].toUtf8();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, findSql, -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, key.constData(), -1, SQLITE_TRANSIENT);
        std::string id;
        // Only the first match is read. For a name shared by several persons that is the one with
        // the lowest id, because the name statement orders by p_person_id.
        if (sqlite3_step(stmt) == SQLITE_ROW)
            id = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        // The person's place in the list, which the screen needs to move there.
        sqlite3_stmt* place = nullptr;
        // Counting the rows that sort before the person gives a place that starts at zero: with
        // three persons ahead it is 3. By name, the pair comparison counts a row if its name is
        // smaller, or if the name is equal and its id is smaller, so the id found above is bound
        // as the second value.
        sqlite3_prepare_v2(db,
                           byName ? "SELECT count(*) FROM tbl_zefra_persons WHERE (p_name_last_first_mi, p_person_id) < (?, ?)"
                                  : "SELECT count(*) FROM tbl_zefra_persons WHERE p_person_id < ?",
                           -1, &place, nullptr);
        sqlite3_bind_text(place, 1, key.constData(), -1, SQLITE_TRANSIENT);
        if (byName)
            sqlite3_bind_text(place, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(place);
        benchmark::DoNotOptimize(sqlite3_column_int(place, 0));
        sqlite3_finalize(place);
        readPhones(db, id);
    }
    sqlite3_close(db);
}

void BM_RawSearchById(benchmark::State& state)
{
    rawFind(state, "SELECT * FROM tbl_zefra_persons WHERE p_person_id = ?", false);
}
BENCHMARK(BM_RawSearchById)->Unit(benchmark::kMillisecond);

void BM_RawSearchByName(benchmark::State& state)
{
    rawFind(state, "SELECT * FROM tbl_zefra_persons WHERE p_name_last_first_mi = ? ORDER BY p_person_id", true);
}
BENCHMARK(BM_RawSearchByName)->Unit(benchmark::kMillisecond);

// The searches' reads through the engine: a find in the list's dynaset (as the combos position
// their data control), the person's fields and phones.
void engineFind(benchmark::State& state, bool byName)
{
    demo();
    QStringList keys = sampleIds();
    if (byName) {
        for (QString& k : keys)
            k = zefra::gdbApplication.lookup(eng::SqlFragment("SELECT p_name_last_first_mi FROM tbl_zefra_persons WHERE p_person_id = ?", {k}))
                    .toString();
    }
    // The list is opened once, before the loop, so the timing covers finds in an open dynaset and
    // not the opening itself, which BM_EngineOpenToFirstPerson measures.
    eng::Recordset list = zefra::gdbApplication.openRecordset(zefra::gsPersons_RecordSource({}, !byName));
    const QString column = byName ? QStringLiteral("p_name_last_first_mi") : QStringLiteral("p_person_id");
    int i = 0;
    for (auto _ : state) {
        list.findFirst(eng::Criteria::equal(column, keys[i++ % keys.size()]));
        benchmark::DoNotOptimize(list.absolutePosition());
        for (int f = 0; f < list.fieldCount(); ++f)
            benchmark::DoNotOptimize(list.value(f));
        // The find has moved the list to the person, so column 0 gives the id for the phones even
        // when the search was by name.
        eng::Recordset phones = zefra::gdbApplication.openRecordset(
            eng::SqlFragment("SELECT * FROM tbl_zefra_persons_phone_numbers WHERE pph_person_id = ?", {list.value(0)}));
        for (; !phones.eof(); phones.moveNext())
            benchmark::DoNotOptimize(phones.value(2));
    }
}

void BM_EngineSearchById(benchmark::State& state) { engineFind(state, false); }
BENCHMARK(BM_EngineSearchById)->Unit(benchmark::kMillisecond);

void BM_EngineSearchByName(benchmark::State& state) { engineFind(state, true); }
BENCHMARK(BM_EngineSearchByName)->Unit(benchmark::kMillisecond);

// The save's write and re-read through the engine, as the screen's data control makes them.
void BM_EngineSaveChangedPerson(benchmark::State& state)
{
    demo();
    const QString id = zefra::gdbApplication.lookup(eng::SqlFragment("SELECT min(p_person_id) FROM tbl_zefra_persons")).toString();
    eng::Recordset person =
        zefra::gdbApplication.openRecordset(eng::SqlFragment("SELECT * FROM tbl_zefra_persons WHERE p_person_id = ?", {id}));
    int i = 0;
    for (auto _ : state) {
        // The fields are set between edit() and update(). The counter gives each iteration of a
        // run a different title, Engine Boss 0 and then Engine Boss 1, so there is a changed value
        // to save every time.
        person.edit();
        person.setValue(QStringLiteral("p_job_title"), QStringLiteral("Engine Boss %1").arg(i++));
        person.setValue(QStringLiteral("p_modified_by"), QStringLiteral("admin"));
        person.setValue(QStringLiteral("p_modified_date"), QDateTime::currentDateTime());
        person.update();
        for (int f = 0; f < person.fieldCount(); ++f)
            benchmark::DoNotOptimize(person.value(f));
    }
}
BENCHMARK(BM_EngineSaveChangedPerson)->Unit(benchmark::kMillisecond);

// Changes the person the screen opened with and saves through the toolbar, so whatever the form
// does on that click is timed together with the repainting.
void BM_SaveChangedPerson(benchmark::State& state)
{
    demo();
    auto screen = openScreen();
    int i = 0;
    for (auto _ : state) {
        screen->boxes().txtJob_Title->setText(QStringLiteral("Engine Boss %1").arg(i++));
        screen->toolbar()->click(QStringLiteral("Update"));
        screen->grab();
    }
    screen->unload();
}
BENCHMARK(BM_SaveChangedPerson)->Unit(benchmark::kMillisecond);

void BM_RawSaveChangedPerson(benchmark::State& state)
{
    sqlite3* db = nullptr;
    // A second connection, opened for writing, beside the one the engine uses. No BEGIN is issued,
    // so each UPDATE is a transaction of its own and its commit counts in the time.
    sqlite3_open_v2(demo().install.applicationMdb.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QString id = zefra::gdbApplication.lookup(eng::SqlFragment("SELECT min(p_person_id) FROM tbl_zefra_persons")).toString();
    int i = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        // The composed name is rebuilt from its parts along with the title. In SQL, joining
        // anything with NULL gives NULL, so without ifnull() a person with no middle initial would
        // lose the whole name. With it, Lee and Ann become "Lee, Ann " with a space at the end.
        sqlite3_prepare_v2(db,
                           "UPDATE tbl_zefra_persons SET p_job_title = ?, p_modified_by = 'admin', p_modified_date = datetime('now'),"
                           " p_name_last_first_mi = p_last_name || ', ' || p_first_name || ' ' || ifnull(p_middle_initial, '')"
                           " WHERE p_person_id = ?",
                           -1, &stmt, nullptr);
        const QByteArray title = QStringLiteral("Engine Boss %1").arg(i++).toUtf8();
        const QByteArray key = id.toUtf8();
        sqlite3_bind_text(stmt, 1, title.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, key.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM tbl_zefra_persons WHERE p_person_id = ?", -1, &read, nullptr);
        sqlite3_bind_text(read, 1, key.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(read);
        sqlite3_finalize(read);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawSaveChangedPerson)->Unit(benchmark::kMillisecond);

} // namespace

// The BENCHMARK lines register their functions during static initialization, before main starts,
// so main only passes the command line on.
int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
