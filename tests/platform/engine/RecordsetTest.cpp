#include "EngineFixture.h"

using namespace platform::engine;

namespace {

// 1000 persons: p0001 .. p1000, names repeating every 10, every 7th without email.
QString personsScript()
{
    QString s = QStringLiteral(
        "CREATE TABLE persons (p_person_id TEXT(9) PRIMARY KEY COLLATE NOCASE, p_name_last TEXT(35) NOT NULL COLLATE NOCASE,"
        " p_seq INTEGER NOT NULL, p_email TEXT(50) COLLATE NOCASE);"
        "CREATE INDEX ix_persons_name ON persons(p_name_last);"
        "CREATE TABLE phones (ph_person_id TEXT(9) NOT NULL COLLATE NOCASE REFERENCES persons(p_person_id) ON DELETE CASCADE,"
        " ph_number TEXT(20) COLLATE NOCASE);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
        " INSERT INTO persons SELECT printf('p%04d', i), 'Name' || (i % 10), i, CASE WHEN i % 7 = 0 THEN NULL ELSE 'x' || i END FROM n;"
        "INSERT INTO phones SELECT p_person_id, '555-' || p_seq FROM persons WHERE p_seq <= 3;");
    return s;
}

} // namespace

class Recordsets : public EngineFixture {
protected:
    void SetUp() override { db = create(QStringLiteral("rs.db"), personsScript()); }
    Database db;
};

TEST_F(Recordsets, MovesAndPositionsOverAKeysetLargerThanOneFetch)
{
    // Descending order: keys do not ascend, so rows come by listed keys, window after window.
    Recordset rs = db.openRecordset(SqlFragment("SELECT p_seq, P_Name_Last AS last FROM persons WHERE p_seq > ? ORDER BY p_seq DESC", {0}),
                                    dbOpenDynaset);
    ASSERT_EQ(rs.recordCount(), 1000);
    EXPECT_FALSE(rs.bof());
    int expected = 1000;
    int seen = 0;
    for (; !rs.eof(); rs.moveNext(), --expected, ++seen) {
        ASSERT_EQ(rs.value(QStringLiteral("P_SEQ")).toInt(), expected);
        ASSERT_EQ(rs.field(1).value().toString(), QStringLiteral("Name%1").arg(expected % 10));
    }
    EXPECT_EQ(seen, 1000);
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), 3021);
    EXPECT_EQ(errorOf([&] { rs.value(0); }), 3021);
    rs.movePrevious();
    EXPECT_EQ(rs.value(0).toInt(), 1);
    // Backwards across windows.
    for (int i = 2; i <= 450; ++i)
        rs.movePrevious();
    EXPECT_EQ(rs.value(0).toInt(), 450);
    EXPECT_EQ(rs.absolutePosition(), 550);
    rs.move(-549);
    EXPECT_EQ(rs.value(0).toInt(), 999);
    rs.move(-5);
    EXPECT_TRUE(rs.bof());
    rs.setAbsolutePosition(999);
    EXPECT_EQ(rs.value(0).toInt(), 1);
    rs.moveFirst();
    EXPECT_EQ(rs.value(0).toInt(), 1000);
    rs.moveLast();
    EXPECT_EQ(rs.value(0).toInt(), 1);
    EXPECT_EQ(errorOf([&] { rs.setAbsolutePosition(1000); }), 3001);
}

TEST_F(Recordsets, FieldsByNameOrPositionAndPlaceholdersInTheSelectList)
{
    Recordset rs = db.openRecordset(
        SqlFragment("SELECT ? AS tag, p.p_person_id, p.p_email FROM persons p WHERE p.p_seq BETWEEN ? AND ? ORDER BY tag, p_seq",
                    {QStringLiteral("T"), 6, 8}));
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.fieldCount(), 3);
    EXPECT_EQ(rs.field(1).name(), QStringLiteral("p_person_id"));
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("P_EMAIL")), 2);
    EXPECT_EQ(rs.value(QStringLiteral("tag")).toString(), QStringLiteral("T"));
    EXPECT_FALSE(rs.field(0).updatable());
    EXPECT_TRUE(rs.field(1).updatable());
    EXPECT_EQ(rs.field(1).sourceTable(), QStringLiteral("persons"));
    rs.moveNext();
    EXPECT_TRUE(rs.field(QStringLiteral("p_email")).isNull()); // p0007 has no email
    EXPECT_EQ(rs.value(1).toString(), QStringLiteral("p0007"));
}

// Names are remembered by where their text lies; a caller's buffer that now holds another name, or
// a name that is not a field, must not be taken for the one remembered.
TEST_F(Recordsets, FieldNamesInAReusedBufferAreReadAfresh)
{
    Recordset rs = db.openRecordset("SELECT p_person_id, p_seq, p_email FROM persons ORDER BY p_seq");
    QChar buffer[] = {u'p', u'_', u's', u'e', u'q'};
    const QString seq = QString::fromRawData(buffer, 5);
    EXPECT_EQ(rs.value(seq).toInt(), 1);
    const QString same = QString::fromRawData(buffer, 5);
    EXPECT_EQ(rs.fieldIndex(same), 1);
    buffer[2] = u'x'; // "p_xeq"
    EXPECT_EQ(errorOf([&] { rs.fieldIndex(QString::fromRawData(buffer, 5)); }), 3265);
    QChar other[] = {u'P', u'_', u'E', u'M', u'A', u'I', u'L'};
    EXPECT_EQ(rs.fieldIndex(QString::fromRawData(other, 7)), 2);
    other[2] = u'S'; // "P_SMAIL"
    EXPECT_EQ(errorOf([&] { rs.value(QString::fromRawData(other, 7)); }), 3265);
}

TEST_F(Recordsets, FindWithStructuredCriteria)
{
    Recordset rs = db.openRecordset("SELECT * FROM persons ORDER BY p_name_last, p_seq");
    using C = Criteria;
    EXPECT_TRUE(rs.findFirst(C::equal(QStringLiteral("p_name_last"), QStringLiteral("NAME3"))));
    EXPECT_EQ(rs.value(QStringLiteral("p_seq")).toInt(), 3);
    EXPECT_TRUE(rs.findNext(C::equal(QStringLiteral("p_name_last"), QStringLiteral("name3"))));
    EXPECT_EQ(rs.value(QStringLiteral("p_seq")).toInt(), 13);
    EXPECT_TRUE(rs.findLast(C::equal(QStringLiteral("p_name_last"), QStringLiteral("Name3"))));
    EXPECT_EQ(rs.value(QStringLiteral("p_seq")).toInt(), 993);
    EXPECT_TRUE(rs.findPrevious(C::equal(QStringLiteral("p_name_last"), QStringLiteral("Name3"))));
    EXPECT_EQ(rs.value(QStringLiteral("p_seq")).toInt(), 983);

    const C twoTerms = C(QStringLiteral("p_name_last"), C::Equal, QStringLiteral("Name4")) &&
                       (C(QStringLiteral("p_seq"), C::Greater, 500) || C(QStringLiteral("p_email"), C::IsNull));
    EXPECT_TRUE(rs.findFirst(twoTerms));
    EXPECT_EQ(rs.value(QStringLiteral("p_seq")).toInt(), 14); // 14 has no email
    EXPECT_FALSE(rs.noMatch());

    // A value with a quote is a value, not SQL.
    const Bookmark before = rs.bookmark();
    EXPECT_FALSE(rs.findFirst(C::equal(QStringLiteral("p_name_last"), QStringLiteral("x' OR '1'='1"))));
    EXPECT_TRUE(rs.noMatch());
    EXPECT_EQ(rs.bookmark(), before); // no match keeps the current record

    EXPECT_TRUE(rs.findFirst(C(QStringLiteral("p_person_id"), C::Like, QStringLiteral("P09#7"))));
    EXPECT_EQ(rs.value(QStringLiteral("p_seq")).toInt(), 907);
    EXPECT_EQ(errorOf([&] { rs.findFirst(C::equal(QStringLiteral("p_nothing"), 1)); }), 3265);

    // Past the last match FindNext finds nothing.
    rs.findLast(C::equal(QStringLiteral("p_name_last"), QStringLiteral("Name9")));
    EXPECT_FALSE(rs.findNext(C::equal(QStringLiteral("p_name_last"), QStringLiteral("Name9"))));
}

// A literal start of a pattern bounds the field as a range: every case and every boundary of the
// range still finds exactly what the pattern matches.
TEST_F(Recordsets, PatternWithALiteralStartFindsWhatThePatternMatches)
{
    db.executeScript("INSERT INTO persons VALUES ('q1', 'NAME1Z', 2001, NULL), ('q2', 'name1{', 2002, NULL),"
                     " ('q3', 'Name2', 2003, NULL), ('q4', 'Name', 2004, NULL), ('q5', 'naſe', 2005, NULL);");
    Recordset rs = db.openRecordset("SELECT * FROM persons ORDER BY p_name_last, p_seq");
    struct Case {
        const char* pattern;
        int first;
        int count;
    };
    const Case cases[] = {
        {"name1*", 1, 102},   // Name1 (100), NAME1Z, name1{
        {"NAME1Z*", 2001, 1}, // its last letter raised lies beyond 'z'
        {"name1{", 2002, 1},
        {"Nam?2", 2, 101},    // the range stops at the wildcard
        {"Name", 2004, 1},
        {"nas*", 0, 0},       // the long s is not an ASCII s
        {"na?e", 2004, 2},    // Name, naſe
    };
    for (const Case& c : cases) {
        const Criteria criteria(QStringLiteral("p_name_last"), Criteria::Like, QString::fromUtf8(c.pattern));
        int found = 0;
        for (bool ok = rs.findFirst(criteria); ok; ok = rs.findNext(criteria)) {
            if (found == 0) {
                EXPECT_EQ(rs.value(QStringLiteral("p_seq")).toInt(), c.first) << c.pattern;
            }
            ++found;
        }
        EXPECT_EQ(found, c.count) << c.pattern;
    }
}

// FindNext reuses the matches of FindFirst, but not past a change here or by another connection.
TEST_F(Recordsets, FindNextSeesRowsChangedSinceFindFirst)
{
    Recordset rs = db.openRecordset("SELECT * FROM persons ORDER BY p_seq");
    const Criteria c = Criteria::equal(QStringLiteral("p_name_last"), QStringLiteral("Name5"));
    ASSERT_TRUE(rs.findFirst(c));
    EXPECT_EQ(rs.value(QStringLiteral("p_seq")).toInt(), 5);

    DBEngine otherEngine;
    Database other = otherEngine.openDatabase(path(QStringLiteral("rs.db")));
    other.execute("UPDATE persons SET p_name_last = 'Moved' WHERE p_seq = 15");
    ASSERT_TRUE(rs.findNext(c));
    EXPECT_EQ(rs.value(QStringLiteral("p_seq")).toInt(), 25); // 15 no longer matches

    // A change through this connection inside a transaction, not yet committed.
    Workspace ws = db.workspace();
    ws.beginTrans();
    db.execute("UPDATE persons SET p_name_last = 'Name5' WHERE p_seq = 26");
    ASSERT_TRUE(rs.findNext(c));
    EXPECT_EQ(rs.value(QStringLiteral("p_seq")).toInt(), 26);
    ws.rollback();
    ASSERT_TRUE(rs.findPrevious(c));
    EXPECT_EQ(rs.value(QStringLiteral("p_seq")).toInt(), 25);
}

// Without ORDER BY the rows come in the table's own order, whatever index could give the keys.
TEST_F(Recordsets, UnorderedRowsComeInTableOrderAndReadOnAcrossWindows)
{
    db.executeScript("CREATE TABLE t (k TEXT(10) PRIMARY KEY COLLATE NOCASE, v INTEGER);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
                     " INSERT INTO t SELECT printf('%05d', (i * 7) % 5003), i FROM n;");
    // Whole table, and a condition that the key index serves in its own (other) order.
    for (const char* where : {"", " WHERE k >= '00000'", " WHERE k >= '02000' AND v > 0"}) {
        SCOPED_TRACE(where);
        Recordset all = db.openRecordset(SqlFragment(QStringLiteral("SELECT k, v FROM t") + QLatin1String(where)));
        int previous = 0;
        int rows = 0;
        for (; !all.eof(); all.moveNext(), ++rows) {
            ASSERT_GT(all.value(1).toInt(), previous);
            previous = all.value(1).toInt();
        }
        EXPECT_EQ(rows, all.recordCount());
        EXPECT_EQ(rows, db.lookup(SqlFragment(QStringLiteral("SELECT count(*) FROM t") + QLatin1String(where))).toInt());
    }
    Recordset rs = db.openRecordset("SELECT k, v FROM t");
    int expected = 1;
    for (; !rs.eof(); rs.moveNext(), ++expected)
        ASSERT_EQ(rs.value(1).toInt(), expected);
    EXPECT_EQ(expected, 5001);
    // And backwards, window after window.
    rs.moveLast();
    for (expected = 5000; !rs.bof(); rs.movePrevious(), --expected)
        ASSERT_EQ(rs.value(QStringLiteral("v")).toInt(), expected);
    EXPECT_EQ(expected, 0);
}

// Refilling a window reuses the strings its cells hold: a value handed out before keeps its text,
// whatever the cell takes next (longer text, other letters, a number, Null), and every row reads
// its own text, in a later recordset of the connection too.
TEST_F(Recordsets, ValuesHandedOutKeepTheirTextWhenWindowsAreRefilled)
{
    db.executeScript("CREATE TABLE w (id INTEGER PRIMARY KEY, v TEXT(40) COLLATE NOCASE);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                     " INSERT INTO w SELECT i, CASE i % 4 WHEN 0 THEN 'v' || i WHEN 1 THEN 'a longer text ' || i"
                     " WHEN 2 THEN 'Zoë ' || i END FROM n;");
    auto expected = [](int id, bool numbers) -> QVariant {
        if (numbers && id % 5 == 0)
            return QString::number(id);
        switch (id % 4) {
        case 0:
            return QStringLiteral("v%1").arg(id);
        case 1:
            return QStringLiteral("a longer text %1").arg(id);
        case 2:
            return QStringLiteral("Zoë %1").arg(id);
        }
        return {};
    };
    struct Kept {
        QVariant value;
        QString text;
        int id;
        bool numbers;
    };
    std::vector<Kept> kept; // held across all the recordsets below
    const struct {
        const char* sql;
        bool numbers; // every fifth value a number instead of text
    } cases[] = {
        {"SELECT v, id FROM w", false},
        {"SELECT v, id FROM w ORDER BY id DESC", false},
        {"SELECT v, id FROM w ORDER BY v, id", false},
        {"SELECT iif(id % 5 = 0, id, v) AS v, id FROM w ORDER BY v, id", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        Recordset rs = db.openRecordset(c.sql);
        int rows = 0;
        for (; !rs.eof(); rs.moveNext(), ++rows) {
            const int id = rs.value(1).toInt();
            const QVariant v = rs.value(0);
            ASSERT_EQ(v.isNull(), expected(id, c.numbers).isNull()) << id;
            ASSERT_EQ(v.toString(), expected(id, c.numbers).toString()) << id;
            if (id % 3 == 0)
                kept.push_back({v, v.toString(), id, c.numbers});
        }
        EXPECT_EQ(rows, 3000);
        // Backwards: every window filled again.
        for (rs.moveLast(); !rs.bof(); rs.movePrevious())
            ASSERT_EQ(rs.value(0).toString(), expected(rs.value(1).toInt(), c.numbers).toString());
    }
    for (const Kept& k : kept) {
        ASSERT_EQ(k.value.toString(), expected(k.id, k.numbers).toString()) << k.id;
        ASSERT_EQ(k.text, expected(k.id, k.numbers).toString()) << k.id;
    }
}

// Reading on in a column order across many windows: every row of the key set once, at its place,
// with its current data, while another workstation moves, deletes, adds and excludes rows ahead.
TEST_F(Recordsets, OrderedRowsReadOnAcrossWindowsWhileOthersChangeThem)
{
    struct Case {
        const char* sql;
        bool tiesOnly; // the order leaves ties: only the names are checked for order
    };
    const Case cases[] = {
        {"SELECT p_person_id, p_email, p_seq FROM persons WHERE p_seq > ? ORDER BY p_name_last, p_seq", false},
        {"SELECT p_person_id, p_email, p_seq FROM persons WHERE p_seq > ? ORDER BY p_name_last", true},
        {"SELECT p_person_id, p_email, p_seq FROM persons WHERE p_seq > ? ORDER BY [p_email] ASC, p_seq;", false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString file = QStringLiteral("ordered%1.db").arg(++round);
        Database ours = create(file, personsScript());
        QStringList expected;
        for (Recordset ref = ours.openRecordset(SqlFragment(c.sql, {0}), dbOpenForwardOnly); !ref.eof(); ref.moveNext())
            expected << ref.value(0).toString();

        Recordset rs = ours.openRecordset(SqlFragment(c.sql, {0}));
        ASSERT_EQ(rs.value(0).toString(), expected.first());
        const QString moved = expected.at(700);
        const QString deleted = expected.at(701);
        const QString excluded = expected.at(950);
        Database theirs = engine.openDatabase(path(file));
        theirs.execute(SqlFragment("UPDATE persons SET p_name_last = 'AAA', p_email = 'moved' WHERE p_person_id = ?", {moved}));
        theirs.execute(SqlFragment("DELETE FROM persons WHERE p_person_id = ?", {deleted}));
        theirs.execute(SqlFragment("UPDATE persons SET p_seq = -5 WHERE p_person_id = ?", {excluded}));
        theirs.execute("INSERT INTO persons VALUES ('new', 'Name5', 5000, 'x5000')");

        QStringList seen;
        QString lastName;
        for (int i = 0; !rs.eof(); rs.moveNext(), ++i) {
            ASSERT_LT(i, expected.size());
            if (expected.at(i) == deleted) {
                EXPECT_EQ(errorOf([&] { rs.value(0); }), 3167);
                seen << deleted;
                continue;
            }
            seen << rs.value(0).toString();
            if (c.tiesOnly)
                continue;
            ASSERT_EQ(seen.last(), expected.at(i));
            if (seen.last() == moved) {
                EXPECT_EQ(rs.value(1).toString(), QStringLiteral("moved"));
            }
            if (seen.last() == excluded) {
                EXPECT_EQ(rs.value(2).toInt(), -5);
            }
        }
        EXPECT_EQ(seen.size(), expected.size());
        EXPECT_FALSE(seen.contains(QStringLiteral("new")));
        if (c.tiesOnly) {
            // Each row once, in name order.
            QStringList sortedSeen = seen;
            sortedSeen.sort();
            QStringList sortedExpected = expected;
            sortedExpected.sort();
            EXPECT_EQ(sortedSeen, sortedExpected);
            for (const QString& id : std::as_const(seen)) {
                if (id == deleted || id == moved)
                    continue;
                const QString name = theirs.lookup(SqlFragment("SELECT p_name_last FROM persons WHERE p_person_id = ?", {id})).toString();
                ASSERT_GE(name, lastName) << id.toStdString();
                lastName = name;
            }
        }
        // Backwards over the same rows, window after window.
        int back = 0;
        for (rs.moveLast(); !rs.bof(); rs.movePrevious())
            ++back;
        EXPECT_EQ(back, expected.size());
    }
}

// Sort values shared by more rows than a window holds (Nulls, a name in three cases) and short ties
// after them: each row once, at its place, with its current data, while another workstation moves,
// deletes and adds rows ahead.
TEST_F(Recordsets, LongTiesAndNullsInTheOrderReadOnAcrossWindows)
{
    db.executeScript("CREATE TABLE g (id INTEGER PRIMARY KEY, grp TEXT(10) COLLATE NOCASE, n INTEGER);"
                     "CREATE INDEX ix_g ON g(grp);"
                     "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 6000)"
                     " INSERT INTO g SELECT i, CASE WHEN i % 10 < 3 THEN NULL"
                     " WHEN i % 10 < 8 THEN substr('sameSAMESame', 1 + 4 * (i % 3), 4) ELSE 'v' || (i % 97) END, i % 13 FROM s;");
    struct Case {
        const char* sql;
        bool total;  // the order leaves no ties
        bool thenN;  // n orders rows of equal grp
    };
    const Case cases[] = {
        {"SELECT id, grp, n FROM g ORDER BY grp, id", true, false},
        {"SELECT id, grp, n FROM g ORDER BY grp, n", false, true},
        {"SELECT id, grp, n FROM g WHERE n <> 5 ORDER BY grp", false, false},
    };
    // NOCASE order, Null first.
    auto before = [](const QVariant& a, const QVariant& b) {
        if (a.isNull() || b.isNull())
            return a.isNull() && !b.isNull();
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) < 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        Database mine = engine.openDatabase(path(QStringLiteral("rs.db")));
        Database theirs = engine.openDatabase(path(QStringLiteral("rs.db")));
        theirs.executeScript("BEGIN; DELETE FROM g; WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 6000)"
                             " INSERT INTO g SELECT i, CASE WHEN i % 10 < 3 THEN NULL"
                             " WHEN i % 10 < 8 THEN substr('sameSAMESame', 1 + 4 * (i % 3), 4) ELSE 'v' || (i % 97) END, i % 13"
                             " FROM s; COMMIT;");
        QList<int> expected;
        QHash<int, std::pair<QVariant, int>> sortValues; // by id, as the keys were read
        for (Recordset ref = mine.openRecordset(c.sql, dbOpenForwardOnly); !ref.eof(); ref.moveNext()) {
            expected << ref.value(0).toInt();
            sortValues.insert(expected.last(), {ref.value(1), ref.value(2).toInt()});
        }
        Recordset rs = mine.openRecordset(c.sql);
        ASSERT_EQ(rs.recordCount(), expected.size());
        ASSERT_EQ(rs.value(0).toInt(), expected.first());
        // Ahead of the reader: a Null row and a "same" row change their sort value, one of each goes.
        const int movedNull = expected.at(1500);
        const int movedSame = expected.at(3300);
        const int deletedNull = expected.at(1700);
        const int deletedSame = expected.at(4000);
        theirs.execute(SqlFragment("UPDATE g SET grp = 'zzz', n = -1 WHERE id IN (?, ?)", {movedNull, movedSame}));
        theirs.execute(SqlFragment("DELETE FROM g WHERE id IN (?, ?)", {deletedNull, deletedSame}));
        theirs.execute("INSERT INTO g VALUES (9000, 'same', 1), (9001, NULL, 1)");

        QList<int> seen;
        for (int i = 0; !rs.eof(); rs.moveNext(), ++i) {
            ASSERT_LT(i, expected.size());
            const int id = expected.at(i);
            if (c.total) {
                // Each row where the key set has it.
                if (id == deletedNull || id == deletedSame) {
                    ASSERT_EQ(errorOf([&] { rs.value(0); }), 3167) << i;
                    seen << id;
                    continue;
                }
                ASSERT_EQ(rs.value(0).toInt(), id) << i;
            }
            if (id == deletedNull || id == deletedSame) {
                seen << id;
                continue;
            }
            seen << rs.value(0).toInt();
            if (seen.last() == movedNull || seen.last() == movedSame) {
                EXPECT_EQ(rs.value(1).toString(), QStringLiteral("zzz"));
                EXPECT_EQ(rs.value(2).toInt(), -1);
            }
        }
        ASSERT_EQ(seen.size(), expected.size());
        EXPECT_FALSE(seen.contains(9000));
        EXPECT_FALSE(seen.contains(9001));
        // Each row once, in order of the values the keys were read by.
        QList<int> sortedSeen = seen;
        std::sort(sortedSeen.begin(), sortedSeen.end());
        QList<int> sortedExpected = expected;
        std::sort(sortedExpected.begin(), sortedExpected.end());
        EXPECT_EQ(sortedSeen, sortedExpected);
        for (int i = 1; i < seen.size(); ++i) {
            const auto& a = sortValues.value(seen.at(i - 1));
            const auto& b = sortValues.value(seen.at(i));
            ASSERT_FALSE(before(b.first, a.first)) << i;
            if (c.thenN && !before(a.first, b.first)) {
                ASSERT_LE(a.second, b.second) << i;
            }
        }
    }
}

TEST_F(Recordsets, BookmarksAndClonesShareRowsButNotPosition)
{
    Recordset rs = db.openRecordset("SELECT * FROM persons ORDER BY p_seq DESC");
    rs.setAbsolutePosition(10);
    const Bookmark mark = rs.bookmark();
    Recordset copy = rs.clone();
    EXPECT_EQ(copy.recordCount(), 1000);
    copy.setBookmark(mark);
    EXPECT_EQ(copy.value(QStringLiteral("p_seq")).toInt(), 990);
    copy.moveNext();
    EXPECT_EQ(rs.value(QStringLiteral("p_seq")).toInt(), 990);
    EXPECT_EQ(copy.value(QStringLiteral("p_seq")).toInt(), 989);

    // A row added through one is seen by the other; a row deleted through one is gone for both.
    rs.addNew();
    rs.setValue(QStringLiteral("p_person_id"), QStringLiteral("new01"));
    rs.setValue(QStringLiteral("p_name_last"), QStringLiteral("Added"));
    rs.setValue(QStringLiteral("p_seq"), 5000);
    rs.update();
    EXPECT_EQ(copy.recordCount(), 1001);
    copy.setBookmark(rs.lastModified());
    EXPECT_EQ(copy.value(QStringLiteral("p_name_last")).toString(), QStringLiteral("Added"));
    copy.deleteRecord();
    EXPECT_EQ(rs.recordCount(), 1000);
    EXPECT_EQ(errorOf([&] { rs.setBookmark(copy.lastModified()); }), 3159);
    EXPECT_EQ(errorOf([&] { copy.value(0); }), 3167);

    Recordset other = db.openRecordset("SELECT * FROM persons");
    EXPECT_EQ(errorOf([&] { other.setBookmark(Bookmark{}); }), 3159);
}

TEST_F(Recordsets, EditAddNewUpdateCancelAndDelete)
{
    Recordset rs = db.openRecordset("SELECT * FROM persons WHERE p_seq <= 3 ORDER BY p_seq");
    EXPECT_EQ(rs.editMode(), dbEditNone);
    EXPECT_EQ(errorOf([&] { rs.setValue(QStringLiteral("p_email"), QStringLiteral("x")); }), 3020);

    rs.edit();
    EXPECT_EQ(rs.editMode(), dbEditInProgress);
    rs.setValue(QStringLiteral("p_email"), QStringLiteral("changed"));
    EXPECT_EQ(rs.value(QStringLiteral("p_email")).toString(), QStringLiteral("changed")); // the edit buffer
    rs.cancelUpdate();
    EXPECT_EQ(rs.value(QStringLiteral("p_email")).toString(), QStringLiteral("x1"));

    rs.edit();
    rs.setValue(QStringLiteral("p_email"), QStringLiteral("saved"));
    rs.update();
    EXPECT_EQ(rs.editMode(), dbEditNone);
    EXPECT_EQ(rs.lastModified(), rs.bookmark());
    EXPECT_EQ(db.lookup("SELECT p_email FROM persons WHERE p_seq = 1").toString(), QStringLiteral("saved"));

    // A dynaset keeps showing a row that no longer meets its WHERE.
    rs.edit();
    rs.setValue(QStringLiteral("p_seq"), 77);
    rs.update();
    EXPECT_EQ(rs.value(QStringLiteral("p_seq")).toInt(), 77);

    rs.moveNext();
    rs.deleteRecord();
    EXPECT_EQ(errorOf([&] { rs.value(0); }), 3167);
    EXPECT_EQ(rs.recordCount(), 2);
    rs.moveNext();
    EXPECT_EQ(rs.value(QStringLiteral("p_seq")).toInt(), 3);
    EXPECT_EQ(db.lookup("SELECT count(*) FROM phones WHERE ph_person_id = 'p0002'").toInt(), 0); // cascade

    rs.requery();
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("p_person_id")).toString(), QStringLiteral("p0003"));
}

// A row whose text an older version stored with half a character (not UTF-8) reads with U+FFFD and
// saves again: the conflict check compares with what was read. Another user's change still conflicts.
TEST_F(Recordsets, ARowWithASplitCharacterSavesAgain)
{
    db.execute("UPDATE persons SET p_name_last = CAST(x'4b696dEDA0BD' AS TEXT) WHERE p_seq = 1"); // "Kim" + a lone half
    Recordset rs = db.openRecordset("SELECT * FROM persons WHERE p_seq = 1");
    EXPECT_TRUE(rs.value(QStringLiteral("p_name_last")).toString().contains(QChar::ReplacementCharacter));
    rs.edit();
    rs.setValue(QStringLiteral("p_email"), QStringLiteral("saved"));
    EXPECT_EQ(errorOf([&] { rs.update(); }), 0);
    EXPECT_EQ(db.lookup("SELECT p_email FROM persons WHERE p_seq = 1").toString(), QStringLiteral("saved"));

    rs.edit();
    // Another workstation's change (one of this connection's own would be taken as read).
    Database other = engine.openDatabase(path(QStringLiteral("rs.db")));
    other.execute("UPDATE persons SET p_name_last = 'Other' WHERE p_seq = 1");
    other.close();
    rs.setValue(QStringLiteral("p_email"), QStringLiteral("again"));
    EXPECT_EQ(errorOf([&] { rs.update(); }), 3197);
}

// Update writes only the columns whose value differs from the row as read: a column set to what
// it holds keeps its stored bytes (a date-time in an older text form stays untouched), and a
// changed date-time is written in the one stored form.
TEST_F(Recordsets, UpdateWritesOnlyChangedColumnsAndDatesInOneForm)
{
    db.executeScript(QStringLiteral(
        "CREATE TABLE stamps (k INTEGER PRIMARY KEY, created DATETIME, modified DATETIME, n INTEGER, note TEXT(10) COLLATE NOCASE);"
        "INSERT INTO stamps VALUES (1, '2026-12-14T10:00:00.000', '2025-01-01 08:26:00', 5, 'a');"
        "CREATE TABLE writes (col TEXT);"
        "CREATE TRIGGER t_created AFTER UPDATE OF created ON stamps BEGIN INSERT INTO writes VALUES ('created'); END;"
        "CREATE TRIGGER t_n AFTER UPDATE OF n ON stamps BEGIN INSERT INTO writes VALUES ('n'); END;"));
    Recordset rs = db.openRecordset("SELECT * FROM stamps");
    rs.edit();
    EXPECT_EQ(rs.value(QStringLiteral("created")), QVariant(QDateTime(QDate(2026, 12, 14), QTime(10, 0))));
    rs.setValue(QStringLiteral("modified"), rs.value(QStringLiteral("modified")));
    rs.setValue(QStringLiteral("n"), 5);
    rs.setValue(QStringLiteral("note"), QStringLiteral("a"));
    rs.update();
    EXPECT_EQ(db.lookup("SELECT created || '|' || modified || '|' || n || '|' || note FROM stamps").toString(),
              QStringLiteral("2026-12-14T10:00:00.000|2025-01-01 08:26:00|5|a"));
    EXPECT_EQ(db.lookup("SELECT count(*) FROM writes").toInt(), 0);

    // A value set to something else and back is no change either; a real change is written.
    rs.edit();
    rs.setValue(QStringLiteral("n"), 6);
    rs.setValue(QStringLiteral("n"), 5);
    rs.setValue(QStringLiteral("note"), QStringLiteral("A"));
    rs.update();
    EXPECT_EQ(db.lookup("SELECT note FROM stamps").toString(), QStringLiteral("A"));
    EXPECT_EQ(db.lookup("SELECT count(*) FROM writes").toInt(), 0);
    rs.edit();
    rs.setValue(QStringLiteral("n"), 7);
    rs.setValue(QStringLiteral("created"), rs.value(QStringLiteral("created"))); // the older form, written in the one form
    rs.update();
    EXPECT_EQ(db.lookup("SELECT created || '|' || n FROM stamps").toString(), QStringLiteral("2026-12-14 10:00:00|7"));
    EXPECT_EQ(db.lookup("SELECT group_concat(col) FROM (SELECT col FROM writes ORDER BY col)").toString(),
              QStringLiteral("created,n"));
}

TEST_F(Recordsets, SnapshotsAndForwardOnlyAreReadOnly)
{
    Recordset snap = db.openRecordset("SELECT * FROM persons", dbOpenSnapshot);
    EXPECT_FALSE(snap.updatable());
    EXPECT_EQ(errorOf([&] { snap.edit(); }), 3027);
    EXPECT_EQ(snap.recordCount(), 1000);

    Recordset fwd = db.openRecordset("SELECT p_seq FROM persons WHERE p_seq <= 3 ORDER BY p_seq", dbOpenForwardOnly);
    int sum = 0;
    for (; !fwd.eof(); fwd.moveNext())
        sum += fwd.value(0).toInt();
    EXPECT_EQ(sum, 6);
    EXPECT_EQ(errorOf([&] { fwd.movePrevious(); }), 3251);

    // A finished forward-only recordset holds no read lock: another connection can write at once.
    Database other = engine.openDatabase(path(QStringLiteral("rs.db")));
    Recordset open = db.openRecordset("SELECT p_seq FROM persons", dbOpenForwardOnly);
    while (!open.eof())
        open.moveNext();
    EXPECT_EQ(other.execute("UPDATE persons SET p_email = 'y' WHERE p_seq = 1"), 1);
}

TEST_F(Recordsets, JoinsAndGroupsReadFromACopy)
{
    Recordset rs = db.openRecordset(
        "SELECT p.p_person_id, p.p_name_last, ph.ph_number FROM persons p JOIN phones ph ON ph.ph_person_id = p.p_person_id "
        "ORDER BY ph.ph_number DESC");
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_FALSE(rs.updatable());
    EXPECT_EQ(rs.value(QStringLiteral("ph_number")).toString(), QStringLiteral("555-3"));
    EXPECT_TRUE(rs.findFirst(Criteria::equal(QStringLiteral("P_PERSON_ID"), QStringLiteral("P0001"))));
    EXPECT_EQ(rs.absolutePosition(), 2);

    Recordset groups = db.openRecordset(SqlFragment(
        "SELECT p_name_last, count(*) AS n FROM persons WHERE p_seq > ? GROUP BY p_name_last ORDER BY p_name_last", {990}));
    EXPECT_EQ(groups.recordCount(), 10);
    EXPECT_TRUE(groups.findFirst(Criteria::equal(QStringLiteral("p_name_last"), QStringLiteral("name0"))));
    EXPECT_EQ(groups.value(QStringLiteral("n")).toInt(), 1);
}

TEST_F(Recordsets, TableTypeOpensOnATableName)
{
    Recordset rs = db.openRecordset("PERSONS", dbOpenTable);
    EXPECT_EQ(rs.recordCount(), 1000);
    EXPECT_TRUE(rs.updatable());
    EXPECT_EQ(errorOf([&] { db.openRecordset("SELECT * FROM persons", dbOpenTable); }), 3001);
    EXPECT_EQ(db.checkTable(QStringLiteral("Persons")), QStringLiteral("persons"));
    EXPECT_EQ(db.checkColumn(QStringLiteral("persons"), QStringLiteral("P_SEQ")), QStringLiteral("p_seq"));
    EXPECT_EQ(errorOf([&] { db.checkColumn(QStringLiteral("persons"), QStringLiteral("p_seq; DROP TABLE persons")); }), 3265);
}

TEST_F(Recordsets, ClosedDatabaseInvalidatesItsRecordsets)
{
    Recordset rs = db.openRecordset("SELECT * FROM persons");
    ASSERT_FALSE(rs.value(QStringLiteral("p_name_last")).isNull()); // the row is fetched: reads could skip the checks
    db.close();
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), 3420);
    EXPECT_EQ(errorOf([&] { rs.eof(); }), 3420);
    EXPECT_EQ(errorOf([&] { rs.value(1); }), 3420);
    EXPECT_EQ(errorOf([&] { rs.value(QStringLiteral("p_name_last")); }), 3420);
    EXPECT_EQ(errorOf([&] { db.execute("DELETE FROM persons"); }), 3420);
}

TEST_F(Recordsets, ReadOnlyDatabaseReadsButRefusesWrites)
{
    db.close();
    Database ro = engine.openDatabase(path(QStringLiteral("rs.db")), false, true);
    EXPECT_TRUE(ro.readOnly());
    Recordset rs = ro.openRecordset("SELECT * FROM persons WHERE p_seq = 5");
    EXPECT_FALSE(rs.updatable());
    EXPECT_EQ(errorOf([&] { rs.edit(); }), 3027);
    Recordset joined = ro.openRecordset("SELECT p.p_seq, ph.ph_number FROM persons p JOIN phones ph ON ph.ph_person_id = p.p_person_id");
    EXPECT_EQ(joined.recordCount(), 3);
    EXPECT_EQ(errorOf([&] { ro.execute("DELETE FROM phones"); }), 3027);
}

// ORDER BY and GROUP BY by select-list position mean the same in every recordset type as in the query.
TEST_F(EngineFixture, PositionsInOrderByAndGroupByFollowTheSelectList)
{
    // Row order differs from every sort below, so a sort on the wrong column shows.
    Database db = create(QStringLiteral("pos.db"),
                         QStringLiteral("CREATE TABLE people (id TEXT(5) COLLATE NOCASE, name TEXT(20) COLLATE NOCASE, grade INTEGER);"
                                        "CREATE TABLE grades (grade INTEGER, label TEXT(10) COLLATE NOCASE);"
                                        "INSERT INTO people VALUES ('c', 'Baker', 2), ('a', 'Carter', 1), ('b', 'Adams', 2), ('d', 'Adams', 1);"
                                        "INSERT INTO grades VALUES (1, 'one'), (2, 'two');"));
    struct Case {
        const char* sql;
        QVariantList values;
        const char* column; // the column whose values are compared, in order
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT id, name FROM people ORDER BY 1", {}, "id", "a b c d"},
        {"SELECT id, name FROM people ORDER BY 2, 1", {}, "id", "b d c a"},
        {"SELECT id, name FROM people ORDER BY 2 DESC, 1", {}, "id", "a c b d"},
        {"SELECT id, name FROM people ORDER BY name, 1 DESC", {}, "id", "d b c a"},
        {"SELECT id, name, grade FROM people ORDER BY 3, name", {}, "id", "d a b c"},
        {"SELECT name AS n, id FROM people ORDER BY n, 2", {}, "id", "b d c a"},
        {"SELECT p.name, p.id FROM people AS p ORDER BY 2", {}, "id", "a b c d"},
        {"SELECT * FROM people ORDER BY 2 DESC, 1", {}, "id", "a c b d"},
        {"SELECT ? AS tag, id, name FROM people WHERE grade = ? ORDER BY 3", {QStringLiteral("t"), 2}, "id", "b c"},
        {"SELECT id, name FROM people ORDER BY 2, 1 LIMIT 2", {}, "id", "b d"},
        {"SELECT DISTINCT name, grade FROM people ORDER BY 2, 1", {}, "name", "Adams Carter Adams Baker"},
        {"SELECT p.id, g.label FROM people p JOIN grades g ON g.grade = p.grade ORDER BY 2 DESC, 1", {}, "id", "b c a d"},
        {"SELECT name, count(*) AS n FROM people GROUP BY 1 ORDER BY 2 DESC, 1", {}, "name", "Adams Baker Carter"},
        {"SELECT grade, min(name) AS first FROM people GROUP BY 1 ORDER BY 1 DESC", {}, "first", "Adams Adams"},
        {"SELECT grade, max(id) AS last FROM people GROUP BY 1 ORDER BY 2", {}, "grade", "2 1"},
    };
    for (const Case& c : cases) {
        for (int type : {dbOpenDynaset, dbOpenSnapshot, dbOpenForwardOnly}) {
            SCOPED_TRACE(std::string(c.sql) + " / type " + std::to_string(type));
            Recordset rs = db.openRecordset(SqlFragment(QString::fromLatin1(c.sql), c.values), type);
            QStringList got;
            for (; !rs.eof(); rs.moveNext())
                got << rs.value(QString::fromLatin1(c.column)).toString();
            EXPECT_EQ(got.join(QLatin1Char(' ')).toStdString(), c.expected);
        }
    }
}
