#include "EngineFixture.h"

#include "support/ForkedChild.h"

#include <chrono>
#include <future>
#include <thread>

using namespace platform::engine;
using testsupport::Pipe;
using testsupport::startChild;
using testsupport::waitChild;

class Concurrency : public EngineFixture {
protected:
    void SetUp() override
    {
        file = createShared(20);
    }
    QString file;
};

TEST_F(Concurrency, ChangedRowIsNotOverwrittenBetweenTwoConnections)
{
    Database mine = engine.openDatabase(file);
    Database theirs = engine.openDatabase(file);
    Recordset rs = mine.openRecordset("SELECT * FROM r ORDER BY id");
    EXPECT_EQ(rs.value(QStringLiteral("v")).toString(), QStringLiteral("one")); // read

    theirs.execute("UPDATE r SET v = 'theirs' WHERE id = 1");
    rs.edit();
    rs.setValue(QStringLiteral("v"), QStringLiteral("mine"));
    EXPECT_EQ(errorOf([&] { rs.update(); }), 3197);
    EXPECT_TRUE(engine.errors().contains(3197));
    EXPECT_EQ(mine.lookup("SELECT v FROM r WHERE id = 1").toString(), QStringLiteral("theirs"));
    // After the conflict the recordset still shows the row as read until it is read again; then it
    // shows the current data, and a second try goes through.
    EXPECT_EQ(rs.value(QStringLiteral("v")).toString(), QStringLiteral("one"));
    rs.dropFetched();
    EXPECT_EQ(rs.value(QStringLiteral("v")).toString(), QStringLiteral("theirs"));
    rs.edit();
    rs.setValue(QStringLiteral("v"), QStringLiteral("mine"));
    rs.update();
    EXPECT_EQ(theirs.lookup("SELECT v FROM r WHERE id = 1").toString(), QStringLiteral("mine"));

    // A change of case only is a change too.
    rs.moveNext();
    EXPECT_EQ(rs.value(QStringLiteral("v")).toString(), QStringLiteral("two"));
    theirs.execute("UPDATE r SET v = 'TWO' WHERE id = 2");
    EXPECT_EQ(errorOf([&] { rs.deleteRecord(); }), 3197);
    EXPECT_EQ(theirs.lookup("SELECT count(*) FROM r").toInt(), 2);
}

// A clone that adds or deletes a row between Edit and Update (or before Delete) must not make the
// recordset take in another workstation's change as if it had read it.
TEST_F(Concurrency, CloneChangingTheSetDoesNotHideAnotherWorkstationsChange)
{
    enum class CloneDoes { Add, Delete };
    enum class Write { Update, Delete };
    for (CloneDoes cloneDoes : {CloneDoes::Add, CloneDoes::Delete}) {
        for (Write write : {Write::Update, Write::Delete}) {
            SCOPED_TRACE(testing::Message() << "clone " << (cloneDoes == CloneDoes::Add ? "adds" : "deletes")
                                            << ", then " << (write == Write::Update ? "Update" : "Delete"));
            Database setup = engine.openDatabase(file);
            setup.executeScript("DELETE FROM r; INSERT INTO r VALUES (1, 'one'), (2, 'two');");
            setup.close();

            Database mine = engine.openDatabase(file);
            Database theirs = engine.openDatabase(file);
            Recordset rs = mine.openRecordset("SELECT * FROM r ORDER BY id");
            Recordset other = rs.clone();
            EXPECT_EQ(rs.value(QStringLiteral("v")).toString(), QStringLiteral("one"));
            if (write == Write::Update) {
                rs.edit();
                rs.setValue(QStringLiteral("v"), QStringLiteral("mine"));
            }
            theirs.execute("UPDATE r SET v = 'theirs' WHERE id = 1");
            if (cloneDoes == CloneDoes::Add) {
                other.addNew();
                other.setValue(QStringLiteral("v"), QStringLiteral("three"));
                other.update();
            } else {
                other.moveLast();
                other.deleteRecord();
            }
            if (write == Write::Update) {
                EXPECT_EQ(errorOf([&] { rs.update(); }), 3197);
                EXPECT_EQ(mine.lookup("SELECT v FROM r WHERE id = 1").toString(), QStringLiteral("theirs"));
            } else {
                EXPECT_EQ(rs.value(QStringLiteral("v")).toString(), QStringLiteral("one")); // as read
                EXPECT_EQ(errorOf([&] { rs.deleteRecord(); }), 3197);
                EXPECT_EQ(mine.lookup("SELECT count(*) FROM r WHERE id = 1").toInt(), 1);
            }
            mine.close();
            theirs.close();
        }
    }
}

// What a recordset read of a row is what its Update and Delete compare with, every column read (and
// its check before a delete by statement):
// read through a clone (a grid showing the rows, the recordset moved there only after another
// connection wrote), or read by the recordset itself before it wrote another row. The other
// connection's change is refused (3197), nothing written. Refused, the row is read again by nobody:
// the recordset and the clone show it as read (what the user saw behind the conflict's message) and a
// retry meets the same conflict, until the caller reads the rows again; then both show what is
// stored and the retry goes.
class ReadThenWritten : public EngineFixture {
protected:
    // Every value of the current row, as the recordset gives it.
    static QString rowText(Recordset& rs)
    {
        QStringList values;
        for (int i = 0; i < rs.fieldCount(); ++i)
            values << (rs.field(i).value().isNull() ? QStringLiteral("<Null>") : rs.field(i).value().toString());
        return values.join(u'|');
    }

    void SetUp() override
    {
        create(QStringLiteral("rows.db"),
               QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT(20) COLLATE NOCASE, n INTEGER, "
                              "amount DOUBLE, day DATETIME, flag YESNO, note LONGTEXT COLLATE NOCASE);"
                              "INSERT INTO t VALUES (1, 'one', 1, 1.5, '2025-01-01', 0, NULL), "
                              "(2, 'two', 2, 2.5, '2025-02-02', 0, 'a note'), (3, 'three', 3, 3.5, '2025-03-03', -1, NULL);"))
            .close();
        file = path(QStringLiteral("rows.db"));
    }
    QString file;
};

TEST_F(ReadThenWritten, AnotherConnectionsChangeIsRefusedByUpdateAndDelete)
{
    enum class Read { ByClone, BeforeOwnWrite };
    enum class Write { Update, Delete, Check };
    struct Change {
        const char* name;
        const char* sql; // on row 2
        const char* shownAfter; // the row's name afterwards
    };
    const Change changes[] = {
        {"text", "UPDATE t SET name = 'theirs' WHERE id = 2", "theirs"},
        {"text, case only", "UPDATE t SET name = 'TWO' WHERE id = 2", "TWO"},
        {"whole number", "UPDATE t SET n = 20 WHERE id = 2", "two"},
        {"real", "UPDATE t SET amount = 2.25 WHERE id = 2", "two"},
        {"date", "UPDATE t SET day = '2025-02-03' WHERE id = 2", "two"},
        {"yes/no", "UPDATE t SET flag = -1 WHERE id = 2", "two"},
        {"memo to Null", "UPDATE t SET note = NULL WHERE id = 2", "two"},
        {"text to Null", "UPDATE t SET name = NULL WHERE id = 2", ""},
    };
    for (Read read : {Read::ByClone, Read::BeforeOwnWrite}) {
        for (Write write : {Write::Update, Write::Delete, Write::Check}) {
            for (const Change& change : changes) {
                SCOPED_TRACE(testing::Message() << (read == Read::ByClone ? "read by a clone" : "read, then another row written")
                                                << ", " << (write == Write::Update ? "Update" : write == Write::Delete ? "Delete" : "check") << ", "
                                                << change.name);
                Database setup = engine.openDatabase(file);
                setup.executeScript("DELETE FROM t WHERE id > 3; UPDATE t SET name = 'two', n = 2, amount = 2.5, day = '2025-02-02', "
                                    "flag = 0, note = 'a note' WHERE id = 2; UPDATE t SET name = 'one' WHERE id = 1;");
                setup.close();

                Database mine = engine.openDatabase(file);
                Database theirs = engine.openDatabase(file);
                Recordset rs = mine.openRecordset("SELECT * FROM t ORDER BY id");
                Recordset shown = rs.clone();
                if (read == Read::ByClone) {
                    // The clone reads every row, as a grid paints them; the recordset reads none yet.
                    for (shown.moveFirst(); !shown.eof(); shown.moveNext())
                        shown.value(QStringLiteral("name"));
                    theirs.execute(change.sql);
                    shown.setAbsolutePosition(1);
                    rs.setBookmark(shown.bookmark());
                } else {
                    rs.moveNext();
                    EXPECT_EQ(rs.value(QStringLiteral("name")).toString(), QStringLiteral("two")); // read
                    rs.moveFirst();
                    rs.edit();
                    rs.setValue(QStringLiteral("name"), QStringLiteral("mine"));
                    rs.update();
                    theirs.execute(change.sql);
                    rs.moveNext();
                }
                EXPECT_EQ(rs.value(QStringLiteral("n")).toInt(), 2); // as read
                const QString asRead = rowText(rs);
                const auto attempt = [&] {
                    if (write == Write::Update) {
                        rs.edit();
                        rs.setValue(QStringLiteral("note"), QStringLiteral("mine"));
                        return errorOf([&] { rs.update(); });
                    }
                    if (write == Write::Delete)
                        return errorOf([&] { rs.deleteRecord(); });
                    return errorOf([&] { rs.checkUnchanged(); });
                };
                EXPECT_EQ(attempt(), 3197);
                EXPECT_EQ(mine.lookup("SELECT count(*) FROM t WHERE id = 2 AND note IS NOT 'mine'").toInt(), 1);
                // Both still show the row as read, and a retry without reading it again is refused.
                shown.setAbsolutePosition(1);
                EXPECT_EQ(rowText(rs), asRead);
                EXPECT_EQ(rowText(shown), asRead);
                EXPECT_EQ(attempt(), 3197);
                EXPECT_EQ(rowText(shown), asRead);
                // Read again, both show what is stored now, and a second try goes through.
                rs.dropFetched();
                EXPECT_EQ(rs.value(QStringLiteral("name")).toString(), QString::fromLatin1(change.shownAfter));
                EXPECT_EQ(shown.value(QStringLiteral("name")).toString(), QString::fromLatin1(change.shownAfter));
                EXPECT_EQ(rowText(shown), rowText(rs));
                EXPECT_NE(rowText(rs), asRead);
                EXPECT_EQ(attempt(), 0);
                if (write == Write::Update) {
                    EXPECT_EQ(theirs.lookup("SELECT note FROM t WHERE id = 2").toString(), QStringLiteral("mine"));
                } else if (write == Write::Delete) {
                    EXPECT_EQ(theirs.lookup("SELECT count(*) FROM t WHERE id = 2").toInt(), 0);
                    theirs.execute("INSERT INTO t (id) VALUES (2)");
                }
                mine.close();
                theirs.close();
            }
        }
    }
}

// Rows unchanged elsewhere are written as before, however they were read; the program's own writes
// (through the recordset, or a statement followed by dropFetched) show at once in the recordset and
// its clones, and are never taken for another workstation's change.
TEST_F(ReadThenWritten, OwnWritesShowAtOnceAndNeverConflict)
{
    Database mine = engine.openDatabase(file);
    Recordset rs = mine.openRecordset("SELECT * FROM t ORDER BY id");
    Recordset shown = rs.clone();
    for (shown.moveFirst(); !shown.eof(); shown.moveNext())
        shown.value(QStringLiteral("name"));
    shown.moveFirst();
    rs.moveFirst();
    rs.edit();
    rs.setValue(QStringLiteral("name"), QStringLiteral("written"));
    rs.update();
    EXPECT_EQ(shown.value(QStringLiteral("name")).toString(), QStringLiteral("written"));

    mine.execute("UPDATE t SET n = 22 WHERE id = 2");
    rs.dropFetched();
    shown.setAbsolutePosition(1);
    EXPECT_EQ(shown.value(QStringLiteral("n")).toInt(), 22);
    rs.moveNext();
    EXPECT_EQ(rs.value(QStringLiteral("n")).toInt(), 22);
    rs.edit();
    rs.setValue(QStringLiteral("amount"), 9.5);
    EXPECT_EQ(errorOf([&] { rs.update(); }), 0);

    // Added here: the others keep their values as read, and the unchanged ones go.
    rs.addNew();
    rs.setValue(QStringLiteral("name"), QStringLiteral("four"));
    rs.update();
    rs.moveFirst();
    EXPECT_EQ(errorOf([&] { rs.deleteRecord(); }), 0);
    rs.moveLast();
    EXPECT_EQ(rs.value(QStringLiteral("name")).toString(), QStringLiteral("four"));
    EXPECT_EQ(errorOf([&] { rs.deleteRecord(); }), 0);
    EXPECT_EQ(mine.lookup("SELECT group_concat(name, ',') FROM (SELECT name FROM t ORDER BY id)").toString(), QStringLiteral("two,three"));
}

// A row added through a recordset holds what a keyed read of it gives (defaults, conversions, a
// trigger's changes), however the recordset came to know it: from the insert itself (every field a
// column of the table) or read again by its key (a computed field, a field of another table, a
// trigger that changes the added row, a generated column). Past the rows kept whole (a bulk add),
// each row is still judged by what it holds: unchanged, it is written again; changed elsewhere since,
// it is refused.
TEST_F(ReadThenWritten, AnAddedRowIsWhatAReadOfItGives)
{
    const QString table = QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY, name TEXT(20) COLLATE NOCASE, n INTEGER, "
                                         "amount DOUBLE, day DATETIME, flag YESNO NOT NULL DEFAULT -1, "
                                         "note LONGTEXT DEFAULT 'none' COLLATE NOCASE%1);"
                                         "CREATE TABLE u (n INTEGER PRIMARY KEY, label TEXT(10));"
                                         "INSERT INTO u VALUES (1, 'one'), (2, 'two');");
    struct Case {
        const char* name;
        const char* columns; // more columns of table a
        const char* more;    // more of the schema
        const char* source;
        const char* amount = "amount"; // the field of column amount
    };
    const Case cases[] = {
        {"every field a column", "", "", "SELECT * FROM a ORDER BY id"},
        {"columns by other names", "", "", "SELECT id, name, n, amount AS sum, day, flag AS yes, note FROM a", "sum"},
        {"a computed field", "", "", "SELECT a.*, upper(name) || n AS shout FROM a"},
        {"a field of another table", "", "", "SELECT a.*, (SELECT label FROM u WHERE u.n = a.n % 3) AS label FROM a"},
        {"a trigger changes the added row", "", "CREATE TRIGGER a_added AFTER INSERT ON a BEGIN "
                                                "UPDATE a SET note = 'by trigger ' || new.id WHERE id = new.id; END;",
         "SELECT * FROM a"},
        {"a trigger writes another table", "", "CREATE TRIGGER a_added AFTER INSERT ON a BEGIN "
                                               "INSERT INTO u (label) VALUES ('row ' || new.id); END;",
         "SELECT * FROM a"},
        {"a generated column", ", twice INTEGER GENERATED ALWAYS AS (n * 2)", "", "SELECT * FROM a"},
    };
    constexpr int kAdded = 300; // past the rows kept whole
    int caseNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("added%1.db").arg(++caseNo);
        create(name, table.arg(QString::fromLatin1(c.columns)) + QString::fromLatin1(c.more)).close();
        Database mine = engine.openDatabase(path(name));
        Database theirs = engine.openDatabase(path(name));
        Recordset rs = mine.openRecordset(c.source);
        Workspace ws = mine.workspace();
        ws.beginTrans();
        for (int i = 1; i <= kAdded; ++i) {
            rs.addNew();
            rs.setValue(QStringLiteral("name"), i % 3 == 0 ? QStringLiteral("Zoë %1").arg(i) : QStringLiteral("row %1").arg(i));
            rs.setValue(QStringLiteral("n"), QString::number(i)); // a number as text: stored as a number
            // A whole number in a real column.
            rs.setValue(QString::fromLatin1(c.amount), i % 2 == 0 ? QVariant(2) : QVariant(2.5));
            rs.setValue(QStringLiteral("day"), QDate(2025, 1, 1).addDays(i));
            if (i % 5 == 0)
                rs.setValue(QStringLiteral("day"), QVariant());
            rs.update();
        }
        ws.commitTrans();
        ASSERT_EQ(rs.recordCount(), kAdded);

        // As a read of the rows gives them, each value of its type: rows kept whole and rows past them.
        const auto typed = [](Recordset& r) {
            QStringList values;
            for (int i = 0; i < r.fieldCount(); ++i)
                values << QString::fromLatin1(r.field(i).value().typeName()) + u':' + r.field(i).value().toString();
            return values.join(u'|');
        };
        Recordset read = theirs.openRecordset(c.source);
        for (const int position : {1, 2, kAdded - 1, kAdded}) {
            SCOPED_TRACE(testing::Message() << "row " << position);
            rs.setAbsolutePosition(position - 1);
            read.setAbsolutePosition(position - 1);
            EXPECT_EQ(typed(rs), typed(read));
        }
        rs.moveFirst();
        EXPECT_EQ(rs.value(QStringLiteral("note")).toString(), QByteArray(c.more).contains("UPDATE a") ? QStringLiteral("by trigger 1") : QStringLiteral("none"));

        // Unchanged elsewhere: written again. Changed elsewhere since: refused, nothing written.
        for (const int position : {2, kAdded - 2, kAdded - 1}) {
            SCOPED_TRACE(testing::Message() << "row " << position);
            rs.setAbsolutePosition(position - 1);
            rs.edit();
            rs.setValue(QStringLiteral("name"), QStringLiteral("again"));
            EXPECT_EQ(errorOf([&] { rs.update(); }), 0);
        }
        for (const int position : {3, kAdded}) {
            SCOPED_TRACE(testing::Message() << "changed elsewhere, row " << position);
            theirs.execute(SqlFragment("UPDATE a SET n = 1000 WHERE id = ?", {position}));
            rs.setAbsolutePosition(position - 1);
            rs.edit();
            rs.setValue(QStringLiteral("name"), QStringLiteral("mine"));
            EXPECT_EQ(errorOf([&] { rs.update(); }), 3197);
            EXPECT_EQ(theirs.lookup(SqlFragment("SELECT count(*) FROM a WHERE id = ? AND name = 'mine'", {position})).toInt(), 0);
        }
        EXPECT_EQ(theirs.lookup("SELECT count(*) FROM a WHERE name = 'again'").toInt(), 3);
        mine.close();
        theirs.close();
    }
}

// What a rollback undoes is read again, and only that: rows added or changed within a savepoint
// that rolled back; those written before it in the same unit stay judged by what they hold, so
// another workstation's change of one after the unit is refused, whether a window read it since or
// not.
TEST_F(ReadThenWritten, ASavepointRolledBackTakesBackOnlyItsOwnRows)
{
    Database mine = engine.openDatabase(file);
    Database theirs = engine.openDatabase(file);
    Recordset rs = mine.openRecordset("SELECT * FROM t ORDER BY id");
    Workspace ws = mine.workspace();
    const auto add = [&](const QString& name) {
        rs.addNew();
        rs.setValue(QStringLiteral("name"), name);
        rs.update();
    };
    ws.beginTrans();
    add(QStringLiteral("outer"));
    rs.moveFirst();
    rs.edit();
    rs.setValue(QStringLiteral("note"), QStringLiteral("outer"));
    rs.update();
    ws.beginTrans();
    add(QStringLiteral("inner"));
    rs.moveNext();
    rs.edit();
    rs.setValue(QStringLiteral("note"), QStringLiteral("inner"));
    rs.update();
    ws.rollback();
    ws.commitTrans();

    rs.moveFirst();
    EXPECT_EQ(rs.value(QStringLiteral("note")).toString(), QStringLiteral("outer"));
    rs.moveNext();
    EXPECT_EQ(rs.value(QStringLiteral("note")).toString(), QStringLiteral("a note"));
    rs.setAbsolutePosition(4);
    EXPECT_EQ(errorOf([&] { rs.value(QStringLiteral("name")); }), 3167); // the inner add went
    EXPECT_EQ(mine.lookup("SELECT group_concat(name) FROM t WHERE id > 3").toString(), QStringLiteral("outer"));

    theirs.execute("UPDATE t SET n = 40 WHERE name = 'outer'");
    theirs.execute("UPDATE t SET n = 10 WHERE id = 1");
    for (const int position : {3, 0}) {
        SCOPED_TRACE(testing::Message() << "row " << position + 1);
        rs.setAbsolutePosition(position);
        rs.edit();
        rs.setValue(QStringLiteral("note"), QStringLiteral("mine"));
        EXPECT_EQ(errorOf([&] { rs.update(); }), 3197);
    }
    EXPECT_EQ(theirs.lookup("SELECT count(*) FROM t WHERE note = 'mine'").toInt(), 0);
}

// Several rows go together or not at all: one of them changed or deleted elsewhere since it was
// read keeps every one of them, each still shown as read (a retry meets the same conflict) until the
// rows are read again; a second try then goes, or meets the row deleted.
TEST_F(ReadThenWritten, SeveralRowsGoAllOrNone)
{
    struct Case {
        const char* name;
        const char* elsewhere;
        int error;
        int retry;
    };
    const Case cases[] = {
        {"one changed", "UPDATE t SET amount = 0 WHERE id = 3", 3197, 0},
        {"one deleted", "DELETE FROM t WHERE id = 3", 3197, 3167},
        {"none changed", "", 0, 0},
    };
    for (bool inTransaction : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (inTransaction ? ", inside a transaction" : ""));
            Database setup = engine.openDatabase(file);
            setup.executeScript("DELETE FROM t; INSERT INTO t (id, name, amount) VALUES (1, 'one', 1), (2, 'two', 2), (3, 'three', 3);");
            setup.close();
            Database mine = engine.openDatabase(file);
            Database theirs = engine.openDatabase(file);
            Recordset rs = mine.openRecordset("SELECT * FROM t ORDER BY id");
            Recordset shown = rs.clone();
            QList<Bookmark> rows;
            for (shown.moveFirst(); !shown.eof(); shown.moveNext()) {
                shown.value(QStringLiteral("name"));
                if (shown.value(QStringLiteral("id")).toInt() != 2)
                    rows.append(shown.bookmark());
            }
            if (*c.elsewhere)
                theirs.execute(c.elsewhere);
            rs.setBookmark(rows.first());
            Workspace ws = mine.workspace();
            if (inTransaction)
                ws.beginTrans();
            EXPECT_EQ(errorOf([&] { rs.deleteRecords(rows); }), c.error);
            if (inTransaction)
                ws.commitTrans();
            if (c.error == 0) {
                EXPECT_EQ(theirs.lookup("SELECT group_concat(name) FROM t").toString(), QStringLiteral("two"));
                EXPECT_EQ(rs.recordCount(), 1);
                EXPECT_EQ(errorOf([&] { rs.value(QStringLiteral("name")); }), 3167); // the current one went
                rs.moveFirst();
                EXPECT_EQ(rs.value(QStringLiteral("name")).toString(), QStringLiteral("two"));
            } else {
                EXPECT_EQ(theirs.lookup("SELECT count(*) FROM t WHERE id = 1").toInt(), 1);
                EXPECT_EQ(rs.recordCount(), 3);
                EXPECT_EQ(rs.value(QStringLiteral("name")).toString(), QStringLiteral("one"));
            }
            if (c.error != 0) {
                shown.setBookmark(rows.last());
                EXPECT_EQ(shown.value(QStringLiteral("amount")).toDouble(), 3.0);
                EXPECT_EQ(errorOf([&] { rs.deleteRecords(rows); }), 3197);
                EXPECT_EQ(theirs.lookup("SELECT count(*) FROM t WHERE id = 1").toInt(), 1);
                rs.dropFetched();
                EXPECT_EQ(errorOf([&] { rs.deleteRecords(rows); }), c.retry);
                EXPECT_EQ(theirs.lookup("SELECT count(*) FROM t WHERE id <> 3").toInt(), c.retry == 0 ? 1 : 2);
            }
            mine.close();
            theirs.close();
        }
    }
}

TEST_F(Concurrency, ChangedRowIsNotOverwrittenBetweenTwoProcesses)
{
    Database mine = engine.openDatabase(file);
    Recordset rs = mine.openRecordset("SELECT * FROM r ORDER BY id");
    EXPECT_EQ(rs.value(QStringLiteral("v")).toString(), QStringLiteral("one"));

    const pid_t child = startChild([this] {
        DBEngine other;
        Database db = other.openDatabase(file);
        return db.execute("UPDATE r SET v = 'other process' WHERE id = 1") == 1 ? 0 : 1;
    });
    ASSERT_EQ(waitChild(child), 0);
    rs.edit();
    rs.setValue(QStringLiteral("v"), QStringLiteral("mine"));
    EXPECT_EQ(errorOf([&] { rs.update(); }), 3197);
    EXPECT_EQ(mine.lookup("SELECT v FROM r WHERE id = 1").toString(), QStringLiteral("other process"));
}

TEST_F(Concurrency, ExclusiveOpenAgainstOtherHoldersInOneProcess)
{
    Database shared = engine.openDatabase(file);
    EXPECT_EQ(errorOf([&] { engine.openDatabase(file, true); }), 3356);
    EXPECT_TRUE(engine.errors().contains(3356));
    EXPECT_NO_THROW(engine.openDatabase(file).close()); // shared beside shared
    shared.close();
    Database exclusive = engine.openDatabase(file, true);
    EXPECT_TRUE(exclusive.exclusive());
    EXPECT_EQ(errorOf([&] { engine.openDatabase(file); }), 3356);
    EXPECT_EQ(errorOf([&] { engine.openDatabase(file, false, true); }), 3356);
    exclusive.close();
    EXPECT_NO_THROW(engine.openDatabase(file).close());
}

TEST_F(Concurrency, ExclusiveOpenAgainstOtherHoldersAcrossProcesses)
{
    // Another process holds the database exclusively: a shared open here fails with 3356.
    {
        Pipe ready(Pipe::FromChild);
        Pipe done(Pipe::ToChild);
        const pid_t child = startChild([&] {
            DBEngine other;
            Database db = other.openDatabase(file, true);
            ready.signal();
            done.wait();
            return 0;
        });
        ASSERT_TRUE(ready.wait());
        EXPECT_EQ(errorOf([&] { engine.openDatabase(file); }), 3356);
        done.signal();
        ASSERT_EQ(waitChild(child), 0);
        EXPECT_NO_THROW(engine.openDatabase(file).close()); // released with the process
    }
    // This process holds it shared: the other's exclusive open fails with 3356.
    Database shared = engine.openDatabase(file);
    const pid_t child = startChild([this] {
        DBEngine other;
        try {
            other.openDatabase(file, true);
        } catch (const RaisedError& e) {
            return e.number() == 3356 ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(waitChild(child), 0);
}

// A child that dies before its signal ends the test's wait at once, and a signal to a child that is
// gone fails instead of ending the test: a dead workstation fails its test, it does not hang it.
TEST(ForkedChild, TheOtherSideDyingEndsTheWaitAndTheSignal)
{
    Pipe ready(Pipe::FromChild);
    Pipe done(Pipe::ToChild);
    const pid_t child = startChild([] { return 7; });
    // The wait runs aside, so that a wait that never ends fails here rather than at the time limit.
    std::promise<bool> waited;
    std::future<bool> result = waited.get_future();
    std::thread([&ready, w = std::move(waited)]() mutable { w.set_value(ready.wait()); }).detach();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the wait outlived its child";
    EXPECT_FALSE(result.get());
    EXPECT_EQ(waitChild(child), 7);
    EXPECT_FALSE(done.signal());
}

TEST_F(Concurrency, TransactionsCommitRollBackAndNest)
{
    Database db = engine.openDatabase(file);
    Workspace ws = db.workspace();
    EXPECT_EQ(errorOf([&] { ws.commitTrans(); }), 3034);

    ws.beginTrans();
    db.execute("UPDATE r SET v = 'in tx' WHERE id = 1");
    ws.beginTrans();
    db.execute("DELETE FROM r WHERE id = 2");
    ws.rollback(); // the inner level only
    EXPECT_EQ(db.lookup("SELECT count(*) FROM r").toInt(), 2);
    // The write lock is taken at the start: another connection cannot write meanwhile.
    engine.setBusyTimeoutMs(100);
    Database other = engine.openDatabase(file);
    EXPECT_EQ(errorOf([&] { other.execute("UPDATE r SET v = 'blocked' WHERE id = 2"); }), 3260);
    ws.rollback();
    EXPECT_EQ(db.lookup("SELECT v FROM r WHERE id = 1").toString(), QStringLiteral("one"));

    {
        Transaction tx(ws);
        db.execute("UPDATE r SET v = 'dropped' WHERE id = 1");
    } // no commit: rolled back
    EXPECT_EQ(db.lookup("SELECT v FROM r WHERE id = 1").toString(), QStringLiteral("one"));
    {
        Transaction tx(ws);
        db.execute("UPDATE r SET v = 'kept' WHERE id = 1");
        tx.commit();
    }
    EXPECT_EQ(other.lookup("SELECT v FROM r WHERE id = 1").toString(), QStringLiteral("kept"));
    EXPECT_EQ(ws.transactionLevel(), 0);
}

TEST_F(Concurrency, ConnectionPragmas)
{
    Database db = engine.openDatabase(file);
    EXPECT_EQ(db.lookup("PRAGMA foreign_keys").toInt(), 1);
    EXPECT_EQ(db.lookup("PRAGMA journal_mode").toString(), QStringLiteral("delete"));
    // A long transaction keeps at least 512 MiB of changed pages in memory before it would lock readers out.
    EXPECT_GE(db.lookup("PRAGMA cache_spill").toLongLong() * db.lookup("PRAGMA page_size").toLongLong(), qint64(512) << 20);
    EXPECT_EQ(errorOf([&] { engine.openDatabase(path(QStringLiteral("missing.db"))); }), 3024);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing.db")))); // never created by an open
    QFile junk(path(QStringLiteral("junk.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_EQ(errorOf([&] { engine.openDatabase(path(QStringLiteral("junk.db"))); }), 3343);
}

// A row another connection deleted after this one read it: the recordset knows it is gone though it
// still holds the values read, and Update says the record is deleted (not that it changed), writing
// nothing and bringing nothing back; the other row still takes its update.
TEST_F(Concurrency, ARowDeletedByAnotherConnectionIsReportedAsDeleted)
{
    Database mine = engine.openDatabase(file);
    Database theirs = engine.openDatabase(file);
    Recordset rs = mine.openRecordset("SELECT * FROM r ORDER BY id");
    EXPECT_EQ(rs.value(QStringLiteral("v")).toString(), QStringLiteral("one")); // read
    EXPECT_FALSE(rs.currentDeleted());
    for (const bool editBegunBefore : {true, false}) {
        SCOPED_TRACE(editBegunBefore ? "edit begun before the delete" : "edit begun after it");
        if (editBegunBefore)
            rs.edit();
        theirs.execute("DELETE FROM r WHERE id = 1");
        EXPECT_TRUE(rs.currentDeleted());
        EXPECT_EQ(errorOf([&] {
                      if (!editBegunBefore)
                          rs.edit();
                      rs.setValue(QStringLiteral("v"), QStringLiteral("mine"));
                      rs.update();
                  }),
                  3167);
        EXPECT_TRUE(engine.errors().contains(3167));
        EXPECT_FALSE(engine.errors().contains(3197));
        EXPECT_EQ(rs.editMode(), dbEditNone);
        EXPECT_EQ(theirs.lookup("SELECT count(*) FROM r").toInt(), 1);
        EXPECT_EQ(theirs.lookup("SELECT count(*) FROM r WHERE id = 1 OR v = 'mine'").toInt(), 0);
        theirs.execute("INSERT INTO r VALUES (1, 'one')"); // for the next round
        rs.requery();
    }
    rs.moveNext();
    EXPECT_FALSE(rs.currentDeleted());
    rs.edit();
    rs.setValue(QStringLiteral("v"), QStringLiteral("mine"));
    rs.update();
    EXPECT_EQ(theirs.lookup("SELECT v FROM r WHERE id = 2").toString(), QStringLiteral("mine"));
}
