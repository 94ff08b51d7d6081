/*
 * Builds two databases of the same shape, opens both through the VFS of ReadTurns and checks that
 * only one file's reads are counted during a quick_check. The expected page numbers are taken
 * beforehand over a connection on the default VFS, so measuring adds nothing to the counts.
 */
#include "EngineFixture.h"

#include "platform/engine/ReadTurns.h"

#include <QFile>

#include <sqlite3.h>

namespace detail = platform::engine::detail;

namespace {

struct Raw {
    sqlite3* db = nullptr;
    ~Raw() { sqlite3_close_v2(db); }
    // Gives -1 when the statement fails or has no row, which no count equals.
    qint64 value(const char* sql) const
    {
        sqlite3_stmt* st = nullptr;
        qint64 v = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        // Also runs after a failed prepare, where st is null and finalize does nothing.
        sqlite3_finalize(st);
        return v;
    }
};

} // namespace

// What a compact's progress counts on: quick_check reads every page of a file once, then the pages
// of each table again for its rows (an index's pages once), and the reads tell the tables' pages by
// their first byte. Only the reads of the file followed are counted.
TEST_F(EngineFixture, ReadTurnsCountTheFilesPagesAndItsTablesPages)
{
    const QByteArray file = QFile::encodeName(path(QStringLiteral("checked.db")));
    const QByteArray other = QFile::encodeName(path(QStringLiteral("other.db")));
    for (const QByteArray& name : {file, other}) {
        Raw make;
        ASSERT_EQ(sqlite3_open(name.constData(), &make.db), SQLITE_OK);
        // The index stores each blob again, giving the file many pages that belong to no table.
        ASSERT_EQ(sqlite3_exec(make.db,
                               "CREATE TABLE t (x); CREATE INDEX t_x ON t (x); CREATE TABLE u (y TEXT NOT NULL);"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                               "INSERT INTO t SELECT randomblob(700) FROM n;"
                               "INSERT INTO u SELECT hex(x) FROM t;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    Raw measure;
    ASSERT_EQ(sqlite3_open_v2(file.constData(), &measure.db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const qint64 pages = measure.value("PRAGMA page_count");
    // Overflow pages are left out because they begin with a page pointer, not a type byte.
    const qint64 tablePages = measure.value("SELECT count(*) FROM dbstat WHERE pagetype <> 'overflow' AND name NOT IN "
                                            "(SELECT name FROM sqlite_schema WHERE type = 'index')");
    ASSERT_GT(tablePages, pages / 3);
    ASSERT_LT(tablePages, pages);

    Raw checked;
    Raw beside;
    ASSERT_EQ(sqlite3_open_v2(file.constData(), &checked.db, SQLITE_OPEN_READONLY, detail::readTurnsVfs()), SQLITE_OK);
    ASSERT_EQ(sqlite3_open_v2(other.constData(), &beside.db, SQLITE_OPEN_READONLY, detail::readTurnsVfs()), SQLITE_OK);
    qint64 turns = 0;
    // Declared after checked, so it is destroyed before the connection that owns the file name.
    detail::ReadTurns reads(sqlite3_db_filename(checked.db, "main"), measure.value("PRAGMA page_size"),
                            [&turns](const detail::FileReads&) {
                                ++turns;
                                return true;
                            });
    // u has no index, so this count reads its table pages, yet the followed file stays at 0 bytes.
    EXPECT_EQ(beside.value("SELECT count(*) FROM u"), 3000);
    EXPECT_EQ(reads.reads().bytes, 0);
    EXPECT_EQ(checked.value("SELECT count(*) FROM pragma_quick_check"), 1);
    EXPECT_EQ(reads.reads().pages, pages);
    EXPECT_EQ(reads.reads().tablePages, tablePages);
    EXPECT_NEAR(static_cast<double>(reads.reads().pageReads), static_cast<double>(pages + tablePages), pages / 100.0);
    // The shift gives whole mebibytes: 5.5 MiB read needs at least 5 turns.
    EXPECT_GE(turns, reads.reads().bytes >> 20);
}
