// Engine against plain SQLite on 100,000 person rows: scans reading five fields, finds, and 100,000
// AddNew/Update in one transaction. The plain side opens its connection with the engine's own
// settings (flags, page cache, busy waits), so that the ratios compare like with like.
#include <benchmark/benchmark.h>

#include "platform/engine/Connection.h"
#include "platform/engine/Engine.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <random>

using namespace platform::engine;

namespace {

// The fixture's row count, also the upper limit of the random picks and the base of the
// rows-per-second figures, so these stay in step when it changes.
constexpr int kRows = 100000;

// readFieldsByIndex and rawScan read columns 0 to 4 and readFields uses the names, so a change to
// this list or the ordered one below touches all three.
const char* kScanSql = "SELECT p_person_id, p_name_last, p_name_first, p_state_nwcg, p_org_level1 FROM tbl_persons";
const char* kScanOrderedSql =
    "SELECT p_person_id, p_name_last, p_name_first, p_state_nwcg, p_org_level1 FROM tbl_persons ORDER BY p_name_last, p_name_first";

// The marker takes the table name: the same columns serve tbl_persons and the two insert tables.
// The key is text, so SQLite keeps a separate rowid, which the plain finds select.
const char* kPersonsTable = "CREATE TABLE %1 (p_person_id TEXT(9) PRIMARY KEY COLLATE NOCASE,"
                            " p_name_last TEXT(35) NOT NULL COLLATE NOCASE, p_name_first TEXT(25) COLLATE NOCASE,"
                            " p_name_mi TEXT(1) COLLATE NOCASE, p_state_nwcg TEXT(6) COLLATE NOCASE,"
                            " p_org_level1 TEXT(10) COLLATE NOCASE, p_email TEXT(50) COLLATE NOCASE,"
                            " p_birth_date DATETIME, p_active YESNO NOT NULL DEFAULT -1);";

// One database file with two connections, the engine's and a plain one. dir is declared first and
// so destroyed last, after the engine and database have let go of the file; raw is closed earlier
// still, in the destructor's body.
struct Fixture {
    QTemporaryDir dir;
    QString file;
    DBEngine engine;
    Database db;
    sqlite3* raw = nullptr;

    Fixture()
    {
        file = dir.filePath(QStringLiteral("bench.db"));
        db = engine.createDatabase(file);
        // Values follow from the row number i, so the finds can compute what they look for. Row
        // 200 gets id 001583800 and the name Last1200, as 200 * 31 % 5000 is 1200. The largest id
        // is 791,900,000, below the modulus, so no id repeats; each of the 5,000 last names falls
        // on 20 rows. The single transaction spares a commit for every row.
        db.executeScript(QString::fromUtf8(kPersonsTable).arg(QStringLiteral("tbl_persons")) +
                         QStringLiteral("CREATE INDEX ix_persons_name ON tbl_persons(p_name_last, p_name_first);"
                                        "BEGIN;"
                                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                        " INSERT INTO tbl_persons SELECT printf('%09d', i * 7919 % 1000000000),"
                                        " 'Last' || (i * 31 % 5000), 'First' || (i % 700), char(65 + i % 26), 'ID' || (i % 50),"
                                        " 'L1-' || (i % 40), 'p' || i || '@example.org', date('1960-01-01', '+' || (i % 15000) || ' days'), -1"
                                        " FROM n;"
                                        "COMMIT;")
                             .arg(kRows));
        // Opened after the script's COMMIT, so the plain connection finds the finished table.
        sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, platform::engine::detail::openFlags(false), nullptr);
        platform::engine::detail::applySettings(raw, engine.busyTimeoutMs());
    }
    ~Fixture() { sqlite3_close_v2(raw); }
};

// Built at the first call and then shared. Each benchmark calls it ahead of its loop, so filling
// the table is not in the measured time.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Reads from the current row to the end, so a caller that wants every row must stand on the first.
// The summed lengths give each value a use and the caller a result to pass to DoNotOptimize.
qint64 readFields(Recordset& rs)
{
    qint64 total = 0;
    for (; !rs.eof(); rs.moveNext()) {
        total += rs.value(QStringLiteral("p_person_id")).toString().size();
        total += rs.value(QStringLiteral("p_name_last")).toString().size();
        total += rs.value(QStringLiteral("p_name_first")).toString().size();
        total += rs.value(QStringLiteral("p_state_nwcg")).toString().size();
        total += rs.value(QStringLiteral("p_org_level1")).toString().size();
    }
    return total;
}

// As a caller that looks its fields up once: the same reads as the plain loop, by position.
qint64 readFieldsByIndex(Recordset& rs)
{
    qint64 total = 0;
    for (; !rs.eof(); rs.moveNext()) {
        // Five is the number of columns in the scan statements.
        for (int c = 0; c < 5; ++c)
            total += rs.value(c).toString().size();
    }
    return total;
}

// The plain loop reads the same five values into the same Qt values a caller gets, converting them
// the cheapest way (UTF-8 as stored, straight into QString).
qint64 rawScan(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    qint64 total = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < 5; ++c) {
            // The text is fetched before its length: sqlite3_column_bytes then counts the bytes of
            // this UTF-8 form. The pointer holds only until the next step, and fromUtf8 copies
            // from it at once.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            // The detour through QVariant matches what the engine's caller does with
            // value().toString().
            total += QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, c))).toString().size();
        }
    }
    sqlite3_finalize(stmt);
    return total;
}

// Opening alone: the keys of all rows are read.
void BM_DynasetOpen(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        Recordset rs = f.db.openRecordset(kScanSql);
        // Using the count keeps the opening from being optimised away.
        benchmark::DoNotOptimize(rs.recordCount());
    }
}

// Fields read by name (arg 0) or by position (arg 1).
void BM_DynasetScan(benchmark::State& state)
{
    auto& f = fixture();
    const bool byPosition = state.range(0) == 1;
    for (auto _ : state) {
        Recordset rs = f.db.openRecordset(kScanSql);
        benchmark::DoNotOptimize(byPosition ? readFieldsByIndex(rs) : readFields(rs));
    }
    // Each iteration reads kRows rows, which makes the reported rate rows per second.
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RawScan(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(rawScan(f.raw, kScanSql));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DynasetScanOrdered(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        Recordset rs = f.db.openRecordset(kScanOrderedSql);
        benchmark::DoNotOptimize(readFields(rs));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// As a grid reads its rows: a clone reads on through every row in name order while the recordset
// it was made from stands on a row in the middle (a data control on a row of the list), before
// (arg 0) or after (arg 1) it read the rows around it, which the clone then takes as it read them.
void BM_CloneScan(benchmark::State& state)
{
    auto& f = fixture();
    const bool held = state.range(0) == 1;
    for (auto _ : state) {
        Recordset rs = f.db.openRecordset(kScanOrderedSql);
        // Row 50,000 of 100,000, so the clone has rows to read on both sides of the one its source
        // stands on.
        rs.setAbsolutePosition(kRows / 2);
        if (held)
            benchmark::DoNotOptimize(rs.value(0));
        Recordset grid = rs.clone();
        // readFields starts where the recordset stands; this makes it a scan of every row.
        grid.moveFirst();
        benchmark::DoNotOptimize(readFields(grid));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RawScanOrdered(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(rawScan(f.raw, kScanOrderedSql));
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same formula as in the fixture's INSERT, padded to nine digits: 1 gives 000007919. Change
// both together, or finds by key miss.
QString personId(qint64 i) { return QStringLiteral("%1").arg(i * 7919 % 1000000000, 9, 10, QLatin1Char('0')); }

// FindFirst on the whole person list in name order, by the indexed name column (arg 0) or the key (arg 1).
void BM_FindFirst(benchmark::State& state)
{
    auto& f = fixture();
    // Opened once, ahead of the loop, so that the finds are measured without the opening.
    Recordset rs = f.db.openRecordset(kScanOrderedSql);
    // A fixed seed gives the same sequence of rows on each run, so that runs can be compared.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(1, kRows);
    const bool byKey = state.range(0) == 1;
    for (auto _ : state) {
        const int i = pick(random);
        const Criteria c = byKey ? Criteria::equal(QStringLiteral("p_person_id"), personId(i))
                                 : Criteria::equal(QStringLiteral("p_name_last"), QStringLiteral("LAST%1").arg(i * 31 % 5000));
        // Each pick lies between 1 and kRows, so a matching row exists and a miss is an error.
        if (!rs.findFirst(c))
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(rs.value(1));
    }
}

// FindFirst by a column without an index (the e-mail address), against the plain statement that
// finds the same rows.
void BM_FindFirstUnindexed(benchmark::State& state)
{
    auto& f = fixture();
    Recordset rs = f.db.openRecordset("SELECT p_person_id, p_name_last, p_email FROM tbl_persons ORDER BY p_name_last, p_name_first");
    // The same seed and range as in BM_RawFindUnindexed, so both sides look for the same addresses
    // in the same order.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(1, kRows);
    for (auto _ : state) {
        if (!rs.findFirst(Criteria::equal(QStringLiteral("p_email"), QStringLiteral("p%1@example.org").arg(pick(random)))))
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(rs.value(1));
    }
}

// Runs a statement with one text parameter and adds up the integers in its first column. It steps
// through every match, not just the first, and prepares the statement anew on each call, so
// compiling it is part of the time.
qint64 rawKeys(sqlite3* db, const char* sql, const QString& value)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    const QByteArray bytes = value.toUtf8();
    // SQLITE_TRANSIENT has SQLite take its own copy of the bytes.
    sqlite3_bind_text(stmt, 1, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    qint64 total = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        total += sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return total;
}

void BM_RawFindUnindexed(benchmark::State& state)
{
    auto& f = fixture();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(1, kRows);
    for (auto _ : state) {
        // No index covers p_email, so SQLite goes through the whole table, although each address
        // belongs to one row.
        benchmark::DoNotOptimize(rawKeys(f.raw, "SELECT rowid FROM tbl_persons WHERE p_email = ? COLLATE NOCASE",
                                         QStringLiteral("p%1@example.org").arg(pick(random))));
    }
}

// FindFirst with a Jet pattern of a literal start ("Last12*", a new one each time), against SQLite's
// own prefix LIKE, which an index serves.
void BM_FindFirstPattern(benchmark::State& state)
{
    auto& f = fixture();
    Recordset rs = f.db.openRecordset(kScanOrderedSql);
    // Runs from 10 to 99 and starts again, so 90 patterns take turns. Last10* covers Last10,
    // Last100 to Last109 and Last1000 to Last1099, 111 names; Last50* covers only 11, because the
    // names end at Last4999.
    int i = 10;
    for (auto _ : state) {
        if (!rs.findFirst(Criteria(QStringLiteral("p_name_last"), Criteria::Like, QStringLiteral("Last%1*").arg(i))))
            state.SkipWithError("not found");
        i = i == 99 ? 10 : i + 1;
        benchmark::DoNotOptimize(rs.value(1));
    }
}

void BM_RawFindPattern(benchmark::State& state)
{
    auto& f = fixture();
    int i = 10;
    for (auto _ : state) {
        // Only %1 is a marker; the last percent sign stays as the wildcard, so 10 gives Last10%.
        // Every matching row is read: 111 names of 20 rows make 2,220.
        benchmark::DoNotOptimize(rawKeys(f.raw, "SELECT rowid FROM tbl_persons WHERE p_name_last LIKE ?", QStringLiteral("Last%1%").arg(i)));
        i = i == 99 ? 10 : i + 1;
    }
}

// FindFirst and nine FindNext with one criterion (a new one each time), as a search screen's
// "find next" does.
void BM_FindFirstAndNext(benchmark::State& state)
{
    auto& f = fixture();
    Recordset rs = f.db.openRecordset(kScanOrderedSql);
    int i = 10;
    for (auto _ : state) {
        // Forty values take turns, each on 2,500 rows, so the first match and nine more always
        // exist.
        const Criteria c(QStringLiteral("p_org_level1"), Criteria::Equal, QStringLiteral("L1-%1").arg(i % 40));
        bool found = rs.findFirst(c);
        // Stops at the first miss, so found is true afterwards only if all ten finds succeeded.
        for (int n = 0; n < 9 && found; ++n)
            found = rs.findNext(c);
        if (!found)
            state.SkipWithError("not found");
        ++i;
        benchmark::DoNotOptimize(rs.value(1));
    }
}

// Gives each iteration an empty table with its key but without the name index that tbl_persons
// has. The plain benchmark uses it too, through the engine's connection.
void resetInsertTable(Database& db, const QString& name)
{
    db.executeScript(QStringLiteral("DROP TABLE IF EXISTS %1;").arg(name) + QString::fromUtf8(kPersonsTable).arg(name));
}

void BM_AddNewUpdate(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        // Dropping and creating the table is left out of the time.
        state.PauseTiming();
        resetInsertTable(f.db, QStringLiteral("ins_engine"));
        state.ResumeTiming();
        Workspace ws = f.db.workspace();
        ws.beginTrans();
        Recordset rs = f.db.openRecordset("ins_engine", dbOpenTable);
        // The positions are looked up once, so that the 100,000 rows don't each pay for finding
        // the fields by name.
        const int id = rs.fieldIndex(QStringLiteral("p_person_id"));
        const int last = rs.fieldIndex(QStringLiteral("p_name_last"));
        const int first = rs.fieldIndex(QStringLiteral("p_name_first"));
        const int state_ = rs.fieldIndex(QStringLiteral("p_state_nwcg"));
        const int birth = rs.fieldIndex(QStringLiteral("p_birth_date"));
        const QDate base(1960, 1, 1);
        for (int i = 0; i < kRows; ++i) {
            rs.addNew();
            rs.field(id).setValue(QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')));
            rs.field(last).setValue(QStringLiteral("Last%1").arg(i % 5000));
            rs.field(first).setValue(QStringLiteral("First%1").arg(i % 700));
            rs.field(state_).setValue(QStringLiteral("ID"));
            // The offset runs from 0 to 14,999 days, which gives dates from 1960-01-01 to
            // 2001-01-24. The plain insert uses the same ones.
            rs.field(birth).setValue(base.addDays(i % 15000));
            rs.update();
        }
        // Closed before the commit, with all rows already passed on by update(); the commit is
        // inside the measured time, as it is on the plain side.
        rs.close();
        ws.commitTrans();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The counterpart of BM_AddNewUpdate: the same five columns and values, one statement prepared
// once per iteration, and one transaction around all rows.
void BM_RawInsert(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        resetInsertTable(f.db, QStringLiteral("ins_raw"));
        state.ResumeTiming();
        // IMMEDIATE takes the write lock at the start instead of at the first insert. The engine's
        // connection must have no write transaction open at this point.
        sqlite3_exec(f.raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(f.raw,
                           "INSERT INTO ins_raw (p_person_id, p_name_last, p_name_first, p_state_nwcg, p_birth_date) VALUES (?,?,?,?,?)",
                           -1, &stmt, nullptr);
        const QDate base(1960, 1, 1);
        for (int i = 0; i < kRows; ++i) {
            const QString values[] = {QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')), QStringLiteral("Last%1").arg(i % 5000),
                                      QStringLiteral("First%1").arg(i % 700), QStringLiteral("ID"),
                                      base.addDays(i % 15000).toString(Qt::ISODate)};
            // QString holds UTF-16, so the text is bound without converting it first. SQLite
            // counts parameters from 1 and wants the length in bytes: Last0 has five characters
            // and is passed as 10.
            for (int c = 0; c < 5; ++c)
                sqlite3_bind_text16(stmt, c + 1, values[c].utf16(), static_cast<int>(values[c].size() * 2), SQLITE_TRANSIENT);
            sqlite3_step(stmt);
            // Needed before the statement can run again. The old bindings survive a reset, but all
            // five are replaced for the next row.
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(f.raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(BM_DynasetOpen)->Unit(benchmark::kMillisecond);
// The argument reaches the benchmark as state.range(0) and picks the variant, so each Arg gives a
// line of its own in the report.
BENCHMARK(BM_DynasetScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynasetScanOrdered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawScanOrdered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloneScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Finds are reported in microseconds, while scans and inserts over the whole table are in
// milliseconds.
BENCHMARK(BM_FindFirst)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindFirstUnindexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawFindUnindexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindFirstPattern)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawFindPattern)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindFirstAndNext)->Unit(benchmark::kMicrosecond);
// Both insert benchmarks run exactly three times, 300,000 rows each, so the engine and the plain
// side do the same amount of work.
BENCHMARK(BM_AddNewUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
