// A write or delete is judged against what this workstation last read, showed or wrote of the row:
// after a write of its own, the row as that write left it, until it is shown again; a row a grid
// keeps selected, as it was last shown, in sight or not, however often the rows are read again.
#include "EngineFixture.h"

#include "support/QtPrinters.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <set>

using namespace platform::engine;

namespace {

// 120 rows (more than a jump's window of rows around a position); a trigger counts each row's
// changes of b and marks each row added, as the program's own triggers change rows they write.
const char* const kRows =
    "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, b TEXT(20) COLLATE NOCASE, n INTEGER NOT NULL DEFAULT 0);"
    "CREATE TRIGGER t_counted AFTER UPDATE OF b ON t BEGIN UPDATE t SET n = n + 1 WHERE id = new.id; END;"
    "CREATE TRIGGER t_added AFTER INSERT ON t BEGIN UPDATE t SET n = 100 WHERE id = new.id; END;";
// The rows as each test starts them: 'row 1'|0 to 'row 120'|0.
const char* const kFreshRows =
    "DELETE FROM t;"
    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 120) "
    "INSERT INTO t (id, b) SELECT i, 'row ' || i FROM s;"
    "UPDATE t SET n = 0;";

} // namespace

class AsShown : public EngineFixture {
protected:
    void SetUp() override
    {
        create(QStringLiteral("rows.db"), QString::fromLatin1(kRows)).close();
        file = path(QStringLiteral("rows.db"));
        mine = engine.openDatabase(file);
        theirs = engine.openDatabase(file);
        freshRows();
    }
    void freshRows() { theirs.executeScript(QString::fromLatin1(kFreshRows)); }
    void TearDown() override
    {
        mine.close();
        theirs.close();
    }
    // A row as the recordset shows it, and as stored ("" when stored no more).
    static QString shownRow(Recordset& rs) { return rs.value(QStringLiteral("b")).toString() + u'|' + rs.value(QStringLiteral("n")).toString(); }
    QString storedRow(qint64 id)
    {
        return theirs.lookup(SqlFragment("SELECT b || '|' || n FROM t WHERE id = ?", {id})).toString();
    }
    static Bookmark at(Recordset& rs, int position)
    {
        rs.setAbsolutePosition(position);
        return rs.bookmark();
    }

    QString file;
    Database mine;
    Database theirs;
};

// Written here, then changed elsewhere, then written here again: refused whether the row stayed in a
// window since the write, was added here and read by nobody since, or left every window and was
// fetched again (the fetch shows the other workstation's change, the write is still judged by what
// this one wrote); the write's trigger is no change of anyone else's.
TEST_F(AsShown, AChangeMadeElsewhereAfterAnOwnWriteIsRefused)
{
    enum class Between { InSight, NotReadSince, ReadAgain };
    for (const bool added : {false, true}) {
        for (const Between between : {Between::InSight, Between::NotReadSince, Between::ReadAgain}) {
            if (between == Between::NotReadSince && !added)
                continue; // an update's row is the current one: read
            for (const bool elsewhere : {true, false}) {
                SCOPED_TRACE(testing::Message() << (added ? "added" : "updated") << ", "
                                                << (between == Between::InSight        ? "kept in sight"
                                                    : between == Between::NotReadSince ? "not read since"
                                                                                       : "scrolled past, read again")
                                                << ", " << (elsewhere ? "changed elsewhere" : "unchanged elsewhere"));
                Recordset rs = mine.openRecordset("SELECT * FROM t ORDER BY id");
                Recordset grid = rs.clone();
                qint64 id = 2;
                if (added) {
                    rs.addNew();
                    rs.setValue(QStringLiteral("b"), QStringLiteral("added"));
                    rs.update();
                    id = rs.lastModified().key;
                    if (between != Between::NotReadSince) {
                        grid.setBookmark(rs.lastModified());
                        shownRow(grid);
                    }
                } else {
                    rs.setAbsolutePosition(1);
                    grid.setAbsolutePosition(1);
                    shownRow(grid);
                    rs.edit();
                    rs.setValue(QStringLiteral("b"), QStringLiteral("2"));
                    rs.update();
                }
                const QString written = storedRow(id);
                if (between != Between::InSight) {
                    rs.setAbsolutePosition(60);
                    grid.setAbsolutePosition(90);
                    shownRow(rs);
                    shownRow(grid);
                }
                if (elsewhere)
                    theirs.execute(SqlFragment("UPDATE t SET n = 5 WHERE id = ?", {id}));
                rs.setBookmark(Bookmark{id, true});
                const QString shown = shownRow(rs);
                EXPECT_EQ(shown, between == Between::ReadAgain ? storedRow(id) : written);
                rs.edit();
                rs.setValue(QStringLiteral("b"), QStringLiteral("3"));
                const bool refused = elsewhere;
                EXPECT_EQ(errorOf([&] { rs.update(); }), refused ? 3197 : 0);
                if (refused) {
                    EXPECT_EQ(storedRow(id), written.section(u'|', 0, 0) + QStringLiteral("|5"));
                } else {
                    EXPECT_EQ(storedRow(id), QStringLiteral("3|") + QString::number(shown.section(u'|', 1).toInt() + 1));
                    EXPECT_EQ(shownRow(rs), storedRow(id)); // its trigger's change shows at once
                }
                freshRows();
            }
        }
    }
}

// Every row written in one unit of the caller's, however many, is read again within it and judged by
// what the write left: another workstation's change after the commit is refused, rows nobody else
// changed are written as usual. Rows updated in order and rows added (the added ones in no window).
TEST_F(AsShown, EveryRowOfABulkWriteIsJudgedByWhatItLeft)
{
    for (const bool added : {false, true}) {
        SCOPED_TRACE(added ? "added" : "updated");
        theirs.executeScript(QStringLiteral("DELETE FROM t;"));
        if (!added) {
            theirs.executeScript(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 200) "
                                                "INSERT INTO t (id, b) SELECT i, 'row ' || i FROM s;"));
        }
        Recordset rs = mine.openRecordset("SELECT * FROM t ORDER BY id");
        QList<Bookmark> rows;
        {
            Transaction tx(mine.workspace());
            for (int i = 0; i < 200; ++i) {
                if (added) {
                    rs.addNew();
                } else {
                    rs.setAbsolutePosition(i);
                    rs.edit();
                }
                rs.setValue(QStringLiteral("b"), QStringLiteral("mine %1").arg(i));
                rs.update();
                rows.append(rs.lastModified());
            }
            tx.commit();
        }
        const qint64 changed = rows.at(150).key;
        const qint64 unchanged = rows.at(199).key;
        theirs.execute(SqlFragment("UPDATE t SET n = n + 1000 WHERE id = ?", {changed}));
        const QString theirsLeft = storedRow(changed);
        const auto writeAgain = [&](const Bookmark& row) {
            return errorOf([&] {
                rs.setBookmark(row);
                rs.edit();
                rs.setValue(QStringLiteral("b"), QStringLiteral("again"));
                rs.update();
            });
        };
        EXPECT_EQ(writeAgain(rows.at(150)), 3197);
        EXPECT_EQ(storedRow(changed), theirsLeft);
        const int counted = storedRow(unchanged).section(u'|', 1).toInt();
        EXPECT_EQ(writeAgain(rows.at(199)), 0);
        EXPECT_EQ(storedRow(unchanged), QStringLiteral("again|%1").arg(counted + 1));
        // A delete is judged so too, as long as nothing reads the rows again; read again after
        // the refusal (its handler's re-read, once the user was told), the row is judged by what
        // is stored then, and the next try goes.
        EXPECT_EQ(errorOf([&] { rs.deleteRecords({rows.at(150)}); }), 3197);
        EXPECT_EQ(errorOf([&] { rs.deleteRecords({rows.at(150)}); }), 3197);
        rs.dropFetched();
        rs.setBookmark(rows.at(150));
        EXPECT_EQ(shownRow(rs), theirsLeft);
        EXPECT_EQ(errorOf([&] { rs.deleteRecords({rows.at(150)}); }), 0);
    }
}

// Rows a grid keeps selected are judged by what it showed of them, whether or not a window still
// holds them: a delete of several refuses all when one changed elsewhere, a check before a
// statement writes them refuses, and a window that fetched the row again meanwhile changes nothing;
// painted again as read, or read again after the refusal, they go.
TEST_F(AsShown, SelectedRowsOutOfSightAreJudgedAsShown)
{
    enum class Act { DeleteAll, Check };
    for (const Act act : {Act::DeleteAll, Act::Check}) {
        for (const bool fetchedAgain : {false, true}) {
            SCOPED_TRACE(testing::Message() << (act == Act::DeleteAll ? "delete" : "check") << (fetchedAgain ? ", fetched again" : ""));
            Recordset rs = mine.openRecordset("SELECT * FROM t ORDER BY id");
            Recordset grid = rs.clone();
            const Bookmark first = at(grid, 0);
            shownRow(grid);
            rs.setBookmark(first);
            rs.keepAsShown({first});
            const Bookmark fortieth = at(grid, 39);
            shownRow(grid);
            rs.setBookmark(fortieth);
            shownRow(rs);
            rs.keepAsShown({first, fortieth});
            // Row 1 leaves every window.
            grid.setAbsolutePosition(100);
            shownRow(grid);
            theirs.execute("UPDATE t SET b = 'evaluated anew' WHERE id = 1");
            if (fetchedAgain) {
                grid.setBookmark(first);
                EXPECT_EQ(shownRow(grid), QStringLiteral("evaluated anew|1"));
            }
            const auto attempt = [&] {
                if (act == Act::DeleteAll)
                    return errorOf([&] { rs.deleteRecords({first, fortieth}); });
                return errorOf([&] {
                    Transaction tx(mine.workspace());
                    rs.checkUnchanged({first, fortieth});
                    mine.execute("UPDATE t SET n = 7 WHERE id IN (1, 40)");
                    tx.commit();
                });
            };
            EXPECT_EQ(attempt(), 3197);
            EXPECT_EQ(storedRow(1), QStringLiteral("evaluated anew|1"));
            EXPECT_EQ(storedRow(40), QStringLiteral("row 40|0"));
            // Painted again as read, they go; or, refused, read again (the handler's re-read once
            // the user was told): every row of the refused selection as stored then.
            if (fetchedAgain) {
                grid.setBookmark(first);
                EXPECT_EQ(shownRow(grid), QStringLiteral("evaluated anew|1"));
                grid.shownAgain();
            } else {
                rs.dropFetched();
            }
            EXPECT_EQ(attempt(), 0);
            EXPECT_EQ(theirs.lookup("SELECT count(*) FROM t WHERE id IN (1, 40)").toInt(), act == Act::DeleteAll ? 0 : 2);
            freshRows();
        }
    }
}

// A savepoint rolled back takes back only its own writes: a row written in the unit before the
// savepoint, written again inside it, keeps the base its earlier write gave it (as stored after the
// rollback), so another workstation's change after the commit is refused; a row written only inside
// the savepoint has no base of a write any more; nothing changed elsewhere, the write goes.
TEST_F(AsShown, ASavepointRolledBackTakesBackOnlyItsOwnWrites)
{
    const struct {
        const char* name;
        bool writtenBefore;
        bool elsewhere;
        int error;
    } cases[] = {
        {"written before the savepoint, changed elsewhere", true, true, 3197},
        {"written before the savepoint, unchanged elsewhere", true, false, 0},
        {"written only inside it, changed elsewhere (read again since)", false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshRows();
        Recordset rs = mine.openRecordset("SELECT * FROM t ORDER BY id");
        Workspace ws = mine.workspace();
        const auto write = [&](const QString& text) {
            rs.setAbsolutePosition(1);
            rs.edit();
            rs.setValue(QStringLiteral("b"), text);
            rs.update();
        };
        ws.beginTrans();
        if (c.writtenBefore)
            write(QStringLiteral("first"));
        ws.beginTrans();
        write(QStringLiteral("inside"));
        ws.rollback();
        ws.commitTrans();
        const QString left = storedRow(2);
        EXPECT_EQ(left.section(u'|', 0, 0), c.writtenBefore ? "first" : "row 2");
        if (c.elsewhere)
            theirs.execute("UPDATE t SET n = 77 WHERE id = 2");
        rs.dropFetched();
        EXPECT_EQ(errorOf([&] { write(QStringLiteral("again")); }), c.error);
        EXPECT_EQ(storedRow(2).section(u'|', 0, 0), c.error == 0 ? "again" : "first");
        if (c.elsewhere) {
            EXPECT_EQ(storedRow(2).section(u'|', 1), c.error == 0 ? "78" : "77");
        }
    }
}

// A row's base is what this workstation last showed or wrote of it: reading the rows again (after a
// statement of the program's own, or afresh) out of sight takes no change of another workstation's
// in, for a selected row or a row written here, nor does reading it without showing it (a measure,
// a find); shown again as read, it is judged by what showed.
TEST_F(AsShown, ReadingAgainTakesNoChangeMadeElsewhereIn)
{
    enum class Row { Selected, Written };
    enum class Reread { DropFetched, Requery, ReadOnly };
    const struct {
        const char* name;
        Reread reread;
    } rereads[] = {{"dropFetched", Reread::DropFetched}, {"requery", Reread::Requery}, {"read without showing", Reread::ReadOnly}};
    for (const Row kind : {Row::Selected, Row::Written}) {
        for (const auto& reread : rereads) {
            SCOPED_TRACE(testing::Message() << (kind == Row::Selected ? "selected" : "written") << ", " << reread.name);
            freshRows();
            Recordset rs = mine.openRecordset("SELECT * FROM t ORDER BY id");
            Recordset grid = rs.clone();
            const Bookmark first = at(grid, 0);
            shownRow(grid);
            if (kind == Row::Selected) {
                rs.keepAsShown({first});
            } else {
                rs.setBookmark(first);
                rs.edit();
                rs.setValue(QStringLiteral("b"), QStringLiteral("mine"));
                rs.update();
            }
            // Out of every window, changed elsewhere, then read again.
            grid.setAbsolutePosition(100);
            shownRow(grid);
            rs.setAbsolutePosition(110);
            shownRow(rs);
            theirs.execute("UPDATE t SET n = 77 WHERE id = 1");
            switch (reread.reread) {
            case Reread::DropFetched:
                rs.dropFetched();
                break;
            case Reread::Requery:
                rs.requery();
                grid = rs.clone(); // the grid reads the rows read afresh
                break;
            case Reread::ReadOnly: {
                Recordset find = rs.clone();
                find.setBookmark(first);
                shownRow(find);
                break;
            }
            }
            grid.setBookmark(first);
            EXPECT_EQ(shownRow(grid).section(u'|', 1), QStringLiteral("77"));
            const auto attempt = [&] {
                return errorOf([&] {
                    Transaction tx(mine.workspace());
                    rs.checkUnchanged({first});
                    tx.commit();
                });
            };
            EXPECT_EQ(attempt(), 3197);
            grid.shownAgain();
            EXPECT_EQ(attempt(), 0);
            EXPECT_EQ(errorOf([&] { rs.deleteRecords({first}); }), 0);
        }
    }
}

// Random sequences of what screens do with one recordset (a data control), a clone that pages
// through the rows (a grid) and short-lived clones (finds), against a small model of each row's
// base: what this workstation last showed of it (the grid painting it in sight, bound boxes
// showing the current record) or wrote, whichever came last; a row selected without having been
// shown takes what is stored then. Every write, delete and check is refused exactly when the row
// as stored differs from its base, or from what the recordset read of it (its current row), or is
// stored no more; nothing else is refused, and no row is written over a change nobody here saw.
// The grid also reads rows without painting them (a measure), rows are selected out of sight, and
// the rows are read again (after the program's own statement, afresh) while a selected or written
// row is out of sight: none of these moves a base, but a re-read after a refusal bases the refused
// rows on what is stored then.
TEST_F(AsShown, RandomSequencesMatchTheModel)
{
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        freshRows();
        QRandomGenerator random(seed);
        Recordset rs = mine.openRecordset("SELECT * FROM t ORDER BY id");
        Recordset grid = rs.clone();
        Recordset pick = rs.clone(); // moves only, to name a row: reads none
        // What this workstation last read of each row (what its current row is compared with), each
        // row's base, the rows selected and the rows written here; every value each row ever held.
        QHash<qint64, QString> seen;
        QHash<qint64, QString> base;
        std::set<qint64> selected;
        std::set<qint64> written;
        std::set<qint64> shownHere; // based on a showing (a paint, a selection, a refusal's re-read)
        std::set<qint64> refusedRows;
        QHash<qint64, QSet<QString>> held;
        int refused = 0;
        int done = 0;
        int baseRefused = 0; // refusals of rows judged by their base alone

        const auto stored = [&](qint64 id) {
            const QString now = storedRow(id);
            held[id].insert(now);
            return now;
        };
        for (qint64 id = 1; id <= 120; ++id)
            stored(id);
        // Reading a row shows values it held (a window read it then); from then on, they are what
        // was read of it.
        const auto observe = [&](Recordset& reader) {
            const qint64 id = reader.value(QStringLiteral("id")).toLongLong();
            const QString shown = shownRow(reader);
            EXPECT_TRUE(held.value(id).contains(shown)) << "row " << id << " shows " << shown.toStdString();
            seen.insert(id, shown);
            return id;
        };
        // Shown to the user: the row takes what showed.
        const auto show = [&](Recordset& reader, qint64 id) {
            reader.shownAgain();
            base.insert(id, seen.value(id));
            shownHere.insert(id);
        };
        // The current row's write compares with what was read of it, and with its base.
        const auto changedSince = [&](qint64 id, const QString& now) {
            return now != seen.value(id) || (base.contains(id) && now != base.value(id));
        };
        const auto wroteHere = [&](qint64 id) {
            const QString now = stored(id);
            seen.insert(id, now);
            base.insert(id, now);
            written.insert(id);
        };
        const auto forget = [&](qint64 id) {
            base.remove(id);
            selected.erase(id);
            written.erase(id);
            shownHere.erase(id);
        };
        // Writes within a unit that rolled back: a row shown here is based on what is stored now, a
        // row only written has no base; the windows read them again.
        const auto rolledBack = [&](const QList<qint64>& ids) {
            for (const qint64 id : ids) {
                seen.remove(id);
                written.erase(id);
                if (shownHere.count(id)) {
                    const QString now = stored(id);
                    if (now.isEmpty())
                        forget(id);
                    else
                        base.insert(id, now);
                } else {
                    base.remove(id);
                }
            }
        };
        // A write or check refused these rows: the next re-read bases them on what is stored then.
        const auto refusedAll = [&](const auto& ids) {
            for (const qint64 id : ids)
                refusedRows.insert(id);
        };
        // The rows read again: no base moves but a refused row's. Afresh (requery), rows gone
        // elsewhere leave the set, and the grid reads the rows read afresh.
        const auto readAgain = [&](bool afresh) {
            if (!afresh) {
                rs.dropFetched();
            } else {
                rs.requery();
                grid = rs.clone();
                pick = rs.clone();
            }
            seen.clear();
            for (const qint64 id : QList<qint64>(base.keyBegin(), base.keyEnd())) {
                if (afresh && rs.positionOf(Bookmark{id, true}) < 0)
                    forget(id);
            }
            for (const qint64 id : refusedRows) {
                if (rs.positionOf(Bookmark{id, true}) < 0)
                    continue;
                const QString now = stored(id);
                if (now.isEmpty()) {
                    forget(id);
                } else {
                    base.insert(id, now);
                    shownHere.insert(id);
                }
            }
            refusedRows.clear();
        };
        // Half the time a row touched lately (selected, written here): where the sequences meet.
        QList<qint64> touched;
        const auto touch = [&](qint64 id) {
            touched.removeAll(id);
            touched.append(id);
            if (touched.size() > 6)
                touched.removeFirst();
        };
        const auto randomPosition = [&] {
            if (!touched.isEmpty() && random.bounded(2u) == 0) {
                const int p = rs.positionOf(Bookmark{touched.at(static_cast<qsizetype>(random.bounded(static_cast<quint32>(touched.size())))), true});
                if (p >= 0)
                    return p;
            }
            return static_cast<int>(random.bounded(static_cast<quint32>(rs.recordCount())));
        };
        // Half the time a selected row: another workstation changes it, the grid paints it.
        const auto selectedOrRandomPosition = [&] {
            if (!selected.empty() && random.bounded(2u) == 0) {
                auto it = selected.begin();
                std::advance(it, static_cast<std::ptrdiff_t>(random.bounded(static_cast<quint32>(selected.size()))));
                const int p = rs.positionOf(Bookmark{*it, true});
                if (p >= 0)
                    return p;
            }
            return randomPosition();
        };
        const auto expectJudged = [&](int error, bool changed, const char* what) {
            if (changed) {
                EXPECT_TRUE(error == 3197 || error == 3167) << what << ": a row changed elsewhere was written";
                ++refused;
            } else {
                EXPECT_EQ(error, 0) << what << ": refused, nothing changed elsewhere";
                ++done;
            }
        };
        const auto selectedBookmarks = [&] {
            QList<Bookmark> rows;
            for (const qint64 id : selected)
                rows.append(Bookmark{id, true});
            return rows;
        };

        for (int step = 0; step < 300 && rs.recordCount() > 4; ++step) {
            const quint32 what = random.bounded(110u);
            SCOPED_TRACE(testing::Message() << "step " << step << ", " << what);
            if (random.bounded(30u) == 0) { // many rows written in one unit of the caller's
                const int from = static_cast<int>(random.bounded(static_cast<quint32>(rs.recordCount())));
                const int rows = std::min(65 + static_cast<int>(random.bounded(20u)), rs.recordCount());
                // The rows as stored before the unit (nothing else writes during it, and the other
                // connection shares the unit's workspace).
                QHash<qint64, QString> before;
                for (int i = 0; i < rows; ++i) {
                    pick.setAbsolutePosition((from + i) % rs.recordCount());
                    before.insert(pick.bookmark().key, stored(pick.bookmark().key));
                }
                QList<qint64> wrote;
                int error = 0;
                {
                    Transaction tx(mine.workspace());
                    for (int i = 0; i < rows && error == 0; ++i) {
                        rs.setAbsolutePosition((from + i) % rs.recordCount());
                        if (rs.currentDeleted())
                            continue;
                        const qint64 id = observe(rs);
                        const bool changed = changedSince(id, before.value(id));
                        error = errorOf([&] {
                            rs.edit();
                            rs.setValue(QStringLiteral("b"), QStringLiteral("bulk %1.%2").arg(step).arg(i));
                            rs.update();
                        });
                        expectJudged(error, changed, "a write of many in one unit");
                        if (error == 0)
                            wrote.append(id);
                        else if (error == 3197)
                            refusedAll(QList<qint64>{id});
                    }
                    if (error == 0)
                        tx.commit();
                }
                if (error != 0) {
                    rolledBack(wrote);
                    readAgain(false); // the refusal's handler
                    continue;
                }
                for (const qint64 id : wrote)
                    wroteHere(id);
                // The last rows written (past the first 64) are where later steps go half the time.
                for (qsizetype i = std::max<qsizetype>(0, wrote.size() - 6); i < wrote.size(); ++i)
                    touch(wrote.at(i));
                continue;
            }
            if (what < 15) { // the data control moves; its bound boxes show the record, or none does
                rs.setAbsolutePosition(randomPosition());
                if (!rs.currentDeleted()) {
                    const qint64 id = observe(rs);
                    if (random.bounded(2u) == 0)
                        show(rs, id);
                }
            } else if (what < 30) { // the grid scrolls and paints the rows in sight, or measures them
                if (random.bounded(2u) == 0)
                    grid = rs.clone(); // as after a row written: what it paints is fetched anew
                const bool painted = random.bounded(3u) != 0;
                grid.setAbsolutePosition(selectedOrRandomPosition());
                for (int i = 0; i < 6 && !grid.eof(); ++i, grid.moveNext()) {
                    if (grid.currentDeleted())
                        continue;
                    const qint64 id = observe(grid);
                    if (painted)
                        show(grid, id);
                }
            } else if (what < 34) { // a find through a clone of its own
                Recordset find = rs.clone();
                find.setAbsolutePosition(randomPosition());
                if (!find.currentDeleted())
                    observe(find);
            } else if (what < 44) { // rows selected (clicked in sight, or out of sight) or let go
                // The grid says so at each change of its selection: a row joining without a base
                // is based on what is stored then, and the windows hold it so; one let go keeps its.
                std::set<qint64> kept;
                const auto keep = [&] {
                    QList<Bookmark> rows;
                    for (const qint64 id : kept)
                        rows.append(Bookmark{id, true});
                    rs.keepAsShown(rows);
                    for (const qint64 id : kept) {
                        if (base.contains(id)) {
                            shownHere.insert(id);
                            continue;
                        }
                        const QString now = stored(id);
                        if (now.isEmpty())
                            continue;
                        base.insert(id, now);
                        seen.insert(id, now);
                        shownHere.insert(id);
                    }
                    selected = kept;
                };
                for (const qint64 id : selected) {
                    if (random.bounded(3u) != 0)
                        kept.insert(id);
                }
                keep();
                const int more = static_cast<int>(random.bounded(3u));
                for (int i = 0; i < more; ++i) {
                    // Clicked, it is painted in sight; selected by Shift or by code out of sight, it is
                    // taken as last painted, else as stored then (not as a window holds it).
                    const bool inSight = random.bounded(2u) == 0;
                    Recordset probe = rs.clone();
                    Recordset& reader = inSight ? grid : probe;
                    reader.setAbsolutePosition(randomPosition());
                    if (reader.currentDeleted())
                        continue;
                    const qint64 id = observe(reader);
                    if (inSight)
                        show(reader, id);
                    if (!kept.count(id)) {
                        kept.insert(id);
                        keep();
                    }
                }
                for (const qint64 id : selected)
                    touch(id);
            } else if (what < 56) { // another workstation writes
                pick.setAbsolutePosition(selectedOrRandomPosition());
                const qint64 id = pick.bookmark().key;
                if (random.bounded(2u) == 0)
                    theirs.execute(SqlFragment("UPDATE t SET n = n + 1000 WHERE id = ?", {id}));
                else
                    theirs.execute(SqlFragment("UPDATE t SET b = ? WHERE id = ?", {QStringLiteral("theirs %1").arg(step), id}));
                stored(id);
            } else if (what < 59) { // another workstation deletes
                pick.setAbsolutePosition(randomPosition());
                theirs.execute(SqlFragment("DELETE FROM t WHERE id = ?", {pick.bookmark().key}));
            } else if (what < 75) { // the current row edited and saved, in a unit of its own or the caller's
                rs.setAbsolutePosition(randomPosition());
                if (rs.currentDeleted())
                    continue;
                const qint64 id = observe(rs);
                rs.edit();
                rs.setValue(QStringLiteral("b"), QStringLiteral("mine %1").arg(step));
                if (random.bounded(4u) == 0) // another workstation writes while the edit is pending
                    theirs.execute(SqlFragment("UPDATE t SET n = n + 1000 WHERE id = ?", {id}));
                const QString before = stored(id);
                const quint32 unit = random.bounded(4u); // 0: own, 1: rolled back, else committed
                const int error = errorOf([&] {
                    if (unit == 0) {
                        rs.update();
                        return;
                    }
                    Transaction tx(mine.workspace());
                    rs.update();
                    if (unit != 1)
                        tx.commit();
                });
                const bool changed = changedSince(id, before);
                expectJudged(error, changed, "update");
                if (changed && before == seen.value(id))
                    ++baseRefused;
                if (error != 0 || unit == 1) {
                    EXPECT_EQ(stored(id), before);
                    if (error == 0)
                        rolledBack({id});
                    else if (error == 3197)
                        refusedAll(QList<qint64>{id});
                    readAgain(false); // the refusal's handler, or the rolled-back unit's re-read
                } else {
                    EXPECT_EQ(stored(id), QStringLiteral("mine %1|%2").arg(step).arg(before.section(u'|', 1).toInt() + 1));
                    wroteHere(id);
                    touch(id);
                    // Saved again at once, the record still shown as the save left it; another
                    // workstation may have changed it meanwhile.
                    if (random.bounded(3u) == 0) {
                        if (random.bounded(2u) == 0)
                            theirs.execute(SqlFragment("UPDATE t SET n = n + 1000 WHERE id = ?", {id}));
                        const QString now = stored(id);
                        const int again = errorOf([&] {
                            rs.edit();
                            rs.setValue(QStringLiteral("b"), QStringLiteral("again %1").arg(step));
                            rs.update();
                        });
                        expectJudged(again, changedSince(id, now), "update after an update");
                        if (again == 3197)
                            refusedAll(QList<qint64>{id});
                        if (again != 0)
                            readAgain(false);
                        else
                            wroteHere(id);
                    }
                }
            } else if (what < 80) { // a row added here
                rs.addNew();
                rs.setValue(QStringLiteral("b"), QStringLiteral("added %1").arg(step));
                rs.update();
                const qint64 id = rs.lastModified().key;
                wroteHere(id);
                touch(id);
                EXPECT_EQ(seen.value(id), QStringLiteral("added %1|100").arg(step));
            } else if (what < 88) { // the current row deleted
                rs.setAbsolutePosition(randomPosition());
                if (rs.currentDeleted())
                    continue;
                const qint64 id = observe(rs);
                const bool changed = changedSince(id, stored(id));
                const int error = errorOf([&] { rs.deleteRecord(); });
                expectJudged(error, changed, "delete");
                if (error == 3197)
                    refusedAll(QList<qint64>{id});
                if (error != 0)
                    readAgain(false);
                else
                    forget(id);
            } else if (what < 94) { // the selected rows deleted together
                if (selected.empty())
                    continue;
                bool changed = false;
                for (const qint64 id : selected)
                    changed = changed || stored(id) != base.value(id);
                const QString before = theirs.lookup("SELECT count(*) FROM t").toString();
                const int error = errorOf([&] { rs.deleteRecords(selectedBookmarks()); });
                expectJudged(error, changed, "delete of the selected rows");
                if (error != 0) {
                    EXPECT_EQ(theirs.lookup("SELECT count(*) FROM t").toString(), before) << "all or none";
                    ++baseRefused;
                    if (error == 3197)
                        refusedAll(selected);
                    readAgain(false);
                } else {
                    for (const qint64 id : std::set<qint64>(selected))
                        forget(id);
                }
            } else if (what < 100) { // a statement writes the selected rows, checked first in its unit
                if (selected.empty())
                    continue;
                bool changed = false;
                for (const qint64 id : selected)
                    changed = changed || stored(id) != base.value(id);
                const QList<Bookmark> rows = selectedBookmarks();
                const int error = errorOf([&] {
                    Transaction tx(mine.workspace());
                    rs.checkUnchanged(rows);
                    for (const Bookmark& row : rows)
                        mine.execute(SqlFragment("UPDATE t SET n = n + 1 WHERE id = ?", {row.key}));
                    tx.commit();
                });
                expectJudged(error, changed, "propagation over the selected rows");
                if (error != 0) {
                    ++baseRefused;
                    if (error == 3197)
                        refusedAll(selected);
                } else {
                    // The program's own change is carried into the bases.
                    for (const qint64 id : selected)
                        base.insert(id, stored(id));
                }
                // The rows read again where the statement wrote them, or by the refusal's handler.
                readAgain(false);
            } else { // the rows read again (after a statement of the program's own, or afresh)
                readAgain(random.bounded(3u) == 0);
            }
        }
        // The sequences meet both outcomes, and refusals that only a base tells.
        EXPECT_GT(refused, 5);
        EXPECT_GT(done, 20);
        EXPECT_GT(baseRefused, 0);
    }
}
