// A write or delete is judged against what this workstation last read, showed or wrote of the row:
// after a write of its own, the row as that write left it; a row a grid keeps selected, as it was
// shown, in sight or not.
#include "EngineFixture.h"

#include "support/QtPrinters.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <map>
#include <optional>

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

// Written here, then changed elsewhere, then written here again: refused while the row stayed in a
// window since the write, and for a row added here that nobody read since; the write's trigger is
// no change of anyone else's. A row that left every window and is read again shows the other
// workstation's change, and what is written over it then is written over what was shown.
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
                const bool refused = elsewhere && between != Between::ReadAgain;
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

// Rows a grid keeps selected are judged by what it showed of them, whether or not a window still
// holds them: a delete of several refuses all when one changed elsewhere, a check before a
// statement writes them refuses, and a window that fetched the row again meanwhile changes nothing;
// read again (dropFetched), they go.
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
            rs.dropFetched();
            EXPECT_EQ(attempt(), 0);
            EXPECT_EQ(theirs.lookup("SELECT count(*) FROM t WHERE id IN (1, 40)").toInt(), act == Act::DeleteAll ? 0 : 2);
            freshRows();
        }
    }
}

// Random sequences of what screens do with one recordset (a data control), a clone that pages
// through the rows (a grid) and short-lived clones (finds), against a small model of what this
// workstation last read, showed or wrote of each row: every write, delete and check is refused
// exactly when the row as stored differs from that (for a selected row: from what it was shown
// with when selected, or what was written or read again since), or is stored no more; nothing else
// is refused, and no row is written over a change nobody here saw.
TEST_F(AsShown, RandomSequencesMatchTheModel)
{
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        freshRows();
        QRandomGenerator random(seed);
        Recordset rs = mine.openRecordset("SELECT * FROM t ORDER BY id");
        Recordset grid = rs.clone();
        Recordset pick = rs.clone(); // moves only, to name a row: reads none
        // What this workstation last read, showed or wrote of each row; a selected row's values as
        // shown when selected (or written or read again since); every value each row ever held.
        QHash<qint64, QString> seen;
        QHash<qint64, QSet<QString>> held;
        std::map<qint64, QString> selected;
        int refused = 0;
        int done = 0;

        const auto stored = [&](qint64 id) {
            const QString now = storedRow(id);
            held[id].insert(now);
            return now;
        };
        for (qint64 id = 1; id <= 120; ++id)
            stored(id);
        // Reading a row shows values it held (a window read it then); from then on, they are what
        // was seen of it.
        const auto observe = [&](Recordset& reader) {
            const qint64 id = reader.value(QStringLiteral("id")).toLongLong();
            const QString shown = shownRow(reader);
            EXPECT_TRUE(held.value(id).contains(shown)) << "row " << id << " shows " << shown.toStdString();
            seen.insert(id, shown);
            return id;
        };
        const auto reference = [&](qint64 id) {
            const auto it = selected.find(id);
            return it != selected.end() ? it->second : seen.value(id);
        };
        // What a refusal's handler does: everything is read again.
        const auto readAgain = [&] {
            rs.dropFetched();
            seen.clear();
            QList<Bookmark> rows;
            for (auto it = selected.begin(); it != selected.end();) {
                it->second = stored(it->first);
                if (it->second.isEmpty()) {
                    it = selected.erase(it); // gone from the grid
                } else {
                    rows.append(Bookmark{it->first, true});
                    ++it;
                }
            }
            rs.keepAsShown(rows);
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
        const auto expectJudged = [&](int error, bool changed, const char* what) {
            if (changed) {
                EXPECT_TRUE(error == 3197 || error == 3167) << what << ": a row changed elsewhere was written";
                ++refused;
            } else {
                EXPECT_EQ(error, 0) << what << ": refused, nothing changed elsewhere";
                ++done;
            }
        };

        for (int step = 0; step < 200 && rs.recordCount() > 4; ++step) {
            const quint32 what = random.bounded(100u);
            SCOPED_TRACE(testing::Message() << "step " << step << ", " << what);
            if (what < 15) { // the data control moves
                rs.setAbsolutePosition(randomPosition());
                if (!rs.currentDeleted())
                    observe(rs);
            } else if (what < 30) { // the grid scrolls and paints some rows
                grid.setAbsolutePosition(randomPosition());
                for (int i = 0; i < 6 && !grid.eof(); ++i, grid.moveNext()) {
                    if (!grid.currentDeleted())
                        observe(grid);
                }
            } else if (what < 34) { // a find through a clone of its own
                Recordset find = rs.clone();
                find.setAbsolutePosition(randomPosition());
                if (!find.currentDeleted())
                    observe(find);
            } else if (what < 44) { // rows selected (seen as the user clicks them) or let go
                // The grid says so at each change of its selection: a row let go and clicked
                // again is kept as shown when clicked.
                std::map<qint64, QString> kept;
                const auto keep = [&] {
                    QList<Bookmark> rows;
                    for (const auto& row : kept)
                        rows.append(Bookmark{row.first, true});
                    rs.keepAsShown(rows);
                };
                for (const auto& row : selected) {
                    if (random.bounded(3u) != 0)
                        kept.insert(row);
                }
                keep();
                const int more = static_cast<int>(random.bounded(3u));
                for (int i = 0; i < more; ++i) {
                    grid.setAbsolutePosition(randomPosition());
                    if (grid.currentDeleted())
                        continue;
                    const qint64 id = observe(grid);
                    if (!kept.count(id)) {
                        kept.emplace(id, seen.value(id));
                        keep();
                    }
                }
                selected = std::move(kept);
                for (const auto& row : selected)
                    touch(row.first);
            } else if (what < 56) { // another workstation writes
                pick.setAbsolutePosition(randomPosition());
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
                expectJudged(error, before != reference(id), "update");
                if (error != 0 || unit == 1) {
                    EXPECT_EQ(stored(id), before);
                    if (error != 0) {
                        readAgain();
                    } else {
                        seen.remove(id); // read again at its next use
                        if (selected.count(id))
                            selected[id] = before;
                    }
                } else {
                    EXPECT_EQ(stored(id), QStringLiteral("mine %1|%2").arg(step).arg(before.section(u'|', 1).toInt() + 1));
                    seen.insert(id, stored(id));
                    touch(id);
                    if (selected.count(id))
                        selected[id] = stored(id);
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
                        expectJudged(again, now != reference(id), "update after an update");
                        if (again != 0) {
                            readAgain();
                        } else {
                            seen.insert(id, stored(id));
                            if (selected.count(id))
                                selected[id] = stored(id);
                        }
                    }
                }
            } else if (what < 80) { // a row added here
                rs.addNew();
                rs.setValue(QStringLiteral("b"), QStringLiteral("added %1").arg(step));
                rs.update();
                const qint64 id = rs.lastModified().key;
                seen.insert(id, stored(id));
                touch(id);
                stored(id);
                EXPECT_EQ(seen.value(id), QStringLiteral("added %1|100").arg(step));
            } else if (what < 88) { // the current row deleted
                rs.setAbsolutePosition(randomPosition());
                if (rs.currentDeleted())
                    continue;
                const qint64 id = observe(rs);
                const bool changed = stored(id) != reference(id);
                const int error = errorOf([&] { rs.deleteRecord(); });
                expectJudged(error, changed, "delete");
                if (error != 0)
                    readAgain();
                else
                    selected.erase(id);
            } else if (what < 94) { // the selected rows deleted together
                if (selected.empty())
                    continue;
                bool changed = false;
                QList<Bookmark> rows;
                for (const auto& [id, values] : selected) {
                    changed = changed || stored(id) != values;
                    rows.append(Bookmark{id, true});
                }
                const QString before = theirs.lookup("SELECT count(*) FROM t").toString();
                const int error = errorOf([&] { rs.deleteRecords(rows); });
                expectJudged(error, changed, "delete of the selected rows");
                if (error != 0) {
                    EXPECT_EQ(theirs.lookup("SELECT count(*) FROM t").toString(), before) << "all or none";
                    readAgain();
                } else {
                    selected.clear();
                }
            } else { // a statement writes the selected rows, checked first in its unit
                if (selected.empty())
                    continue;
                bool changed = false;
                for (const auto& [id, values] : selected)
                    changed = changed || stored(id) != values;
                QList<Bookmark> rows;
                for (const auto& row : selected)
                    rows.append(Bookmark{row.first, true});
                const int error = errorOf([&] {
                    Transaction tx(mine.workspace());
                    rs.checkUnchanged(rows);
                    for (const Bookmark& row : rows)
                        mine.execute(SqlFragment("UPDATE t SET n = n + 1 WHERE id = ?", {row.key}));
                    tx.commit();
                });
                expectJudged(error, changed, "propagation over the selected rows");
                if (error != 0) {
                    readAgain();
                } else {
                    // The rows are read again where the statement wrote them.
                    readAgain();
                }
            }
        }
        // The sequences meet both outcomes.
        EXPECT_GT(refused, 5);
        EXPECT_GT(done, 20);
    }
}
