#include "EngineFixture.h"

using namespace platform::engine;

// What the program's own statements change of rows that recordsets hold (a key carried into
// dependent rows, a rename carried by a trigger, a statement of its own) is taken as read within the
// change's unit: the rows show it, and the next write of them compares with it, without a conflict.
// A row another connection changed before is not taken in: its write is still refused.
class OwnChanges : public EngineFixture {
protected:
    void SetUp() override
    {
        create(QStringLiteral("own.db"),
               QStringLiteral(
                   "CREATE TABLE kinds (kind TEXT(10) COLLATE NOCASE PRIMARY KEY);"
                   "CREATE TABLE persons (pid TEXT(9) COLLATE NOCASE PRIMARY KEY, unit TEXT(10) COLLATE NOCASE);"
                   "CREATE TABLE phones (pid TEXT(9) COLLATE NOCASE NOT NULL REFERENCES persons (pid) ON UPDATE CASCADE,"
                   " kind TEXT(10) COLLATE NOCASE REFERENCES kinds (kind) ON UPDATE CASCADE, num TEXT(20) COLLATE NOCASE,"
                   " weight INTEGER);"
                   "CREATE TABLE units (unit TEXT(10) COLLATE NOCASE PRIMARY KEY);"
                   "CREATE TRIGGER kinds_refused AFTER UPDATE ON kinds FOR EACH ROW WHEN NEW.kind = 'BAD'"
                   " BEGIN UPDATE phones SET weight = 99; SELECT RAISE(ABORT, 'refused'); END;"
                   "CREATE TRIGGER units_renamed AFTER UPDATE OF unit ON units FOR EACH ROW"
                   " BEGIN UPDATE persons SET unit = NEW.unit WHERE unit = OLD.unit; END;"
                   "INSERT INTO kinds VALUES ('HOME'), ('WORK');"
                   "INSERT INTO units VALUES ('ID-BDC');"
                   "INSERT INTO persons VALUES ('111111111', 'ID-BDC'), ('222222222', 'ID-BDC');"
                   "INSERT INTO phones VALUES ('111111111', 'HOME', '0151', 1), ('111111111', 'WORK', '0161', 2),"
                   " ('222222222', 'HOME', '0171', 3);"))
            .close();
        file = path(QStringLiteral("own.db"));
    }

    // Each row's values, as the recordset gives them, rows joined by ';'.
    static QString rows(Recordset& rs)
    {
        QStringList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QStringList values;
            for (int i = 0; i < rs.fieldCount(); ++i)
                values << rs.value(i).toString();
            out << values.join(u'|');
        }
        return out.join(u';');
    }

    QString file;
};

// Changes made by this connection's own statements, each made outside and inside a workspace
// transaction: the phone rows held (and a clone's) show the change at once and take the next write
// without a conflict.
TEST_F(OwnChanges, AChangeThisConnectionMadeIsTakenAsReadAndNeverConflicts)
{
    struct Case {
        const char* name;
        std::function<void(Database&)> change;
        const char* held; // what the phone rows show afterwards
        const char* personsHeld;
    };
    const Case cases[] = {
        {"a person id carried into the phones (a recordset's update)",
         [](Database& db) {
             Recordset person = db.openRecordset("SELECT * FROM persons WHERE pid = '111111111'");
             person.edit();
             person.setValue(QStringLiteral("pid"), QStringLiteral("333333333"));
             person.update();
         },
         "333333333|HOME|0151|1;333333333|WORK|0161|2;222222222|HOME|0171|3", "333333333|ID-BDC;222222222|ID-BDC"},
        {"a kind renamed by a statement, carried into the phones",
         [](Database& db) { db.execute("UPDATE kinds SET kind = 'HOUSE' WHERE kind = 'HOME'"); },
         "111111111|HOUSE|0151|1;111111111|WORK|0161|2;222222222|HOUSE|0171|3", "111111111|ID-BDC;222222222|ID-BDC"},
        {"a unit renamed, carried by a trigger",
         [](Database& db) { db.execute("UPDATE units SET unit = 'ID-BOF' WHERE unit = 'ID-BDC'"); },
         "111111111|HOME|0151|1;111111111|WORK|0161|2;222222222|HOME|0171|3", "111111111|ID-BOF;222222222|ID-BOF"},
        {"the held rows changed by a statement",
         [](Database& db) { db.execute("UPDATE phones SET weight = weight + 10"); },
         "111111111|HOME|0151|11;111111111|WORK|0161|12;222222222|HOME|0171|13", "111111111|ID-BDC;222222222|ID-BDC"},
    };
    for (bool inTransaction : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (inTransaction ? ", in a transaction" : ""));
            Database setup = engine.openDatabase(file);
            setup.executeScript("DELETE FROM phones; DELETE FROM persons; DELETE FROM kinds; DELETE FROM units;"
                                "INSERT INTO kinds VALUES ('HOME'), ('WORK'); INSERT INTO units VALUES ('ID-BDC');"
                                "INSERT INTO persons VALUES ('111111111', 'ID-BDC'), ('222222222', 'ID-BDC');"
                                "INSERT INTO phones VALUES ('111111111', 'HOME', '0151', 1), ('111111111', 'WORK', '0161', 2),"
                                " ('222222222', 'HOME', '0171', 3);");
            setup.close();
            Database db = engine.openDatabase(file);
            Recordset phones = db.openRecordset("SELECT * FROM phones");
            Recordset shown = phones.clone();
            Recordset persons = db.openRecordset("SELECT * FROM persons");
            rows(shown);
            rows(persons);
            phones.moveFirst();
            if (inTransaction) {
                Workspace ws = db.workspace();
                Transaction tx(ws);
                c.change(db);
                tx.commit();
            } else {
                c.change(db);
            }
            EXPECT_EQ(rows(shown), QString::fromLatin1(c.held));
            EXPECT_EQ(rows(persons), QString::fromLatin1(c.personsHeld));
            // The next write of each compares with what the change left.
            phones.moveFirst();
            phones.edit();
            phones.setValue(QStringLiteral("num"), QStringLiteral("0152"));
            EXPECT_EQ(errorOf([&] { phones.update(); }), 0);
            persons.moveFirst();
            persons.edit();
            persons.setValue(QStringLiteral("unit"), QStringLiteral("(none)"));
            EXPECT_EQ(errorOf([&] { persons.update(); }), 0);
            EXPECT_EQ(db.lookup("SELECT count(*) FROM phones WHERE num = '0152'").toInt(), 1);
            db.close();
        }
    }
}

// A row another connection changed before the program's own change keeps the values read but for
// the columns the change touched: what the other connection wrote is not taken in, and its write is
// refused; the rows unchanged elsewhere take the change. A unit rolled back, or a statement that
// fails, leaves every row as read.
TEST_F(OwnChanges, OnlyRowsUnchangedElsewhereAndOnlyCommittedChangesAreTakenIn)
{
    Database db = engine.openDatabase(file);
    Database theirs = engine.openDatabase(file);
    Recordset phones = db.openRecordset("SELECT * FROM phones");
    rows(phones);
    theirs.execute("UPDATE phones SET weight = 7 WHERE num = '0161'");
    db.execute("UPDATE kinds SET kind = 'OFFICE' WHERE kind = 'WORK'");
    db.execute("UPDATE kinds SET kind = 'HOUSE' WHERE kind = 'HOME'");
    EXPECT_EQ(rows(phones), QStringLiteral("111111111|HOUSE|0151|1;111111111|OFFICE|0161|2;222222222|HOUSE|0171|3"));
    phones.moveFirst();
    phones.move(1);
    phones.edit();
    phones.setValue(QStringLiteral("num"), QStringLiteral("0162"));
    EXPECT_EQ(errorOf([&] { phones.update(); }), 3197);
    EXPECT_EQ(theirs.lookup("SELECT weight || kind FROM phones WHERE num = '0161'").toString(), QStringLiteral("7OFFICE"));

    // Rolled back, or refused after its trigger wrote the rows: nothing taken in, the rows still
    // compare with what is stored.
    Workspace ws = db.workspace();
    {
        Transaction tx(ws);
        db.execute("UPDATE persons SET pid = '444444444' WHERE pid = '111111111'");
    }
    EXPECT_NE(errorOf([&] { db.execute("UPDATE kinds SET kind = 'BAD' WHERE kind = 'HOUSE'"); }), 0);
    {
        Transaction tx(ws);
        EXPECT_NE(errorOf([&] { db.execute("UPDATE kinds SET kind = 'BAD' WHERE kind = 'HOUSE'"); }), 0);
        db.execute("UPDATE persons SET unit = unit WHERE pid = '222222222'");
        tx.commit();
    }
    EXPECT_EQ(rows(phones), QStringLiteral("111111111|HOUSE|0151|1;111111111|OFFICE|0161|2;222222222|HOUSE|0171|3"));
    phones.moveFirst();
    phones.edit();
    phones.setValue(QStringLiteral("num"), QStringLiteral("0152"));
    EXPECT_EQ(errorOf([&] { phones.update(); }), 0);
}

// A row another connection changed before the program's own change takes the columns the change
// touched (the grid shows the renamed kind) and keeps the rest as read: its write is refused, as
// the conflict it is, and stores nothing over the other connection's values. Held as a grid holds
// it, as a write here left it, and being edited.
TEST_F(OwnChanges, ARowChangedElsewhereTakesTheColumnsTheChangeTouched)
{
    enum class Held { Fetched, WrittenHere, Edited };
    for (Held held : {Held::Fetched, Held::WrittenHere, Held::Edited}) {
        SCOPED_TRACE(static_cast<int>(held));
        Database setup = engine.openDatabase(file);
        setup.executeScript("DELETE FROM phones; DELETE FROM kinds; INSERT INTO kinds VALUES ('HOME'), ('WORK');"
                            "INSERT INTO phones VALUES ('111111111', 'HOME', '0151', 1), ('111111111', 'WORK', '0161', 2),"
                            " ('222222222', 'HOME', '0171', 3);");
        setup.close();
        Database db = engine.openDatabase(file);
        Database theirs = engine.openDatabase(file);
        Recordset phones = db.openRecordset("SELECT * FROM phones");
        Recordset grid = phones.clone();
        rows(grid);
        phones.moveFirst();
        if (held == Held::WrittenHere) {
            phones.edit();
            phones.setValue(QStringLiteral("weight"), 5);
            phones.update();
        }
        theirs.execute("UPDATE phones SET num = '0177' WHERE num = '0151'");
        // Their kind change of the work row is not taken in by the rename of what they left.
        theirs.execute("UPDATE phones SET kind = 'HOME' WHERE num = '0161'");
        if (held == Held::Edited) {
            phones.edit();
            phones.setValue(QStringLiteral("weight"), 9);
        }
        db.execute("UPDATE kinds SET kind = 'RESIDENCE' WHERE kind = 'HOME'");
        EXPECT_EQ(phones.value(QStringLiteral("kind")).toString(), QStringLiteral("RESIDENCE"));
        EXPECT_EQ(phones.value(QStringLiteral("num")).toString(), QStringLiteral("0151"));
        EXPECT_EQ(phones.value(QStringLiteral("weight")).toInt(), held == Held::Edited ? 9 : held == Held::WrittenHere ? 5 : 1);
        const QString weight = QString::number(held == Held::WrittenHere ? 5 : 1);
        EXPECT_EQ(rows(grid), QStringLiteral("111111111|RESIDENCE|0151|%1;111111111|WORK|0161|2;222222222|RESIDENCE|0171|3").arg(weight));
        if (held != Held::Edited)
            phones.edit();
        phones.setValue(QStringLiteral("weight"), 8);
        EXPECT_EQ(errorOf([&] { phones.update(); }), 3197);
        phones.move(1);
        phones.edit();
        phones.setValue(QStringLiteral("weight"), 8);
        EXPECT_EQ(errorOf([&] { phones.update(); }), 3197);
        EXPECT_EQ(theirs.lookup("SELECT group_concat(kind || num || weight, ';') FROM (SELECT * FROM phones ORDER BY rowid)")
                      .toString(),
                  QStringLiteral("RESIDENCE0177%1;RESIDENCE01612;RESIDENCE01713").arg(weight));
        db.close();
        theirs.close();
    }
}

// A row being edited when the program's own change reaches it keeps what was typed; the rest of the
// row, and what its write compares with, take the change.
TEST_F(OwnChanges, WhatWasTypedIsKept)
{
    Database db = engine.openDatabase(file);
    Recordset phones = db.openRecordset("SELECT * FROM phones");
    phones.edit();
    phones.setValue(QStringLiteral("weight"), 9);
    db.execute("UPDATE kinds SET kind = 'HOUSE' WHERE kind = 'HOME'");
    EXPECT_EQ(phones.value(QStringLiteral("kind")).toString(), QStringLiteral("HOUSE"));
    EXPECT_EQ(phones.value(QStringLiteral("weight")).toInt(), 9);
    EXPECT_EQ(errorOf([&] { phones.update(); }), 0);
    EXPECT_EQ(db.lookup("SELECT kind || weight FROM phones WHERE num = '0151'").toString(), QStringLiteral("HOUSE9"));
}

// Rows a grid keeps selected out of sight (judged by a digest of the values shown) take the
// program's own change as well; a selected row another connection changed before it is still
// refused, and with it the whole delete.
TEST_F(OwnChanges, SelectedRowsOutOfSightTakeTheChangeToo)
{
    Database db = engine.openDatabase(file);
    Database theirs = engine.openDatabase(file);
    db.executeScript("CREATE TABLE codes (code TEXT(10) COLLATE NOCASE PRIMARY KEY);"
                     "CREATE TABLE rows (id INTEGER PRIMARY KEY, code TEXT(10) COLLATE NOCASE REFERENCES codes (code) ON UPDATE CASCADE,"
                     " v INTEGER);"
                     "INSERT INTO codes VALUES ('A');"
                     "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 120)"
                     " INSERT INTO rows (id, code, v) SELECT i, 'A', 0 FROM s;");
    Recordset rs = db.openRecordset("SELECT * FROM rows ORDER BY id");
    Recordset grid = rs.clone();
    grid.setAbsolutePosition(0);
    grid.value(0);
    const Bookmark first = grid.bookmark();
    rs.setBookmark(first);
    rs.keepAsShown({first});
    grid.setAbsolutePosition(39);
    grid.value(0);
    const Bookmark fortieth = grid.bookmark();
    rs.setBookmark(fortieth);
    rs.value(0);
    rs.keepAsShown({first, fortieth});
    // Row 1 leaves every window.
    grid.setAbsolutePosition(100);
    grid.value(0);
    theirs.execute("UPDATE rows SET v = 7 WHERE id = 40");
    db.execute("UPDATE codes SET code = 'B'");
    EXPECT_EQ(errorOf([&] { rs.deleteRecords({first, fortieth}); }), 3197);
    EXPECT_EQ(theirs.lookup("SELECT count(*) FROM rows WHERE id IN (1, 40)").toInt(), 2);
    rs.keepAsShown({first});
    EXPECT_EQ(errorOf([&] { rs.deleteRecords({first}); }), 0);
    EXPECT_EQ(theirs.lookup("SELECT group_concat(id || code || v) FROM rows WHERE id IN (1, 40)").toString(), QStringLiteral("40B7"));
}
