/*
 * Provokes failures in a small database and checks that each is reported under the expected
 * number. Most tests share one fixture, whose script lays down the constraints and triggers that
 * the failing statements run into. A failure is looked at from several sides: the exception
 * thrown, the entry left in the engine's error collection, and the current error that a handler
 * sets itself. The last test works without the fixture, on the program-wide engine instance, and
 * so has to leave that collection empty.
 */
#include "EngineFixture.h"

using namespace platform::engine;

class Errors_ : public EngineFixture {
protected:
    void SetUp() override
    {
        // Every text key is NOCASE, and the cases rely on it: 'a1' collides with the stored 'A1',
        // and the 't1' in tagged counts as a use of tag 'T1'. No foreign key joins tagged to tag;
        // only the tag_in_use trigger does, by raising the message of a foreign key failure.
        db = create(QStringLiteral("errors.db"), QStringLiteral(R"(
CREATE TABLE parent (id TEXT(9) PRIMARY KEY COLLATE NOCASE, name TEXT(20) NOT NULL COLLATE NOCASE);
CREATE TABLE child (n INTEGER PRIMARY KEY, parent_id TEXT(9) NOT NULL COLLATE NOCASE REFERENCES parent(id),
                    qty SMALLINT CHECK (qty >= 0));
INSERT INTO parent VALUES ('A1', 'first');
INSERT INTO child (parent_id, qty) VALUES ('A1', 1);
CREATE TABLE tag (code TEXT(5) PRIMARY KEY COLLATE NOCASE);
CREATE TABLE tagged (n INTEGER PRIMARY KEY, code TEXT(5) COLLATE NOCASE);
CREATE TRIGGER tag_in_use BEFORE DELETE ON tag FOR EACH ROW WHEN EXISTS (SELECT 1 FROM tagged WHERE code = OLD.code)
BEGIN SELECT RAISE(ABORT, 'FOREIGN KEY constraint failed'); END;
CREATE TRIGGER tag_other BEFORE UPDATE ON tag BEGIN SELECT RAISE(ABORT, 'Not now.'); END;
INSERT INTO tag VALUES ('T1');
INSERT INTO tagged (code) VALUES ('t1');)"));
    }
    // A member of the derived class, so it is destroyed before the base fixture's engine.
    Database db;
};

TEST_F(Errors_, FailuresMapToTheEngineNumbers)
{
    struct Case {
        const char* sql;
        int number;
    };
    // The cases run in order on one database. Each must be refused, or the rows that later cases
    // and the final 1/1 count depend on would change. The last one is a valid SELECT, refused
    // because execute() does not take a statement that returns rows.
    const Case cases[] = {
        {"INSERT INTO parent VALUES ('a1', 'again')", 3022},
        {"INSERT INTO parent (id) VALUES ('B2')", 3314},
        {"UPDATE parent SET name = NULL", 3314},
        {"DELETE FROM parent WHERE id = 'A1'", err::DependentRows},
        // A trigger keeping rows that hold the code as text refuses as a foreign key does; any
        // other trigger's refusal is its own.
        {"DELETE FROM tag WHERE code = 'T1'", err::DependentRows},
        {"UPDATE tag SET code = 'T2'", 3317},
        {"INSERT INTO child (parent_id) VALUES ('ZZ')", 3201},
        {"UPDATE child SET qty = -1", 3317},
        {"SELECT * FROM nowhere", 3078},
        {"DELETE FROM nowhere", 3078},
        {"CREATE TABLE parent (x)", 3010},
        {"UPDATE parent SET nocolumn = 1", 3061},
        {"UPDATE parent SET WHERE", 3075},
        {"SELECT * FROM parent", 3065},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // Emptied so that the single entry expected below can only come from this statement.
        engine.errors().clear();
        try {
            db.execute(SqlFragment(c.sql));
            ADD_FAILURE() << "no error";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_FALSE(e.description().isEmpty());
            // ASSERT rather than EXPECT, since the lines below read entry 0, which an empty
            // collection does not have.
            ASSERT_EQ(engine.errors().count(), 1);
            EXPECT_EQ(engine.errors()[0].number, c.number);
            EXPECT_EQ(engine.errors()[0].description, e.description());
            EXPECT_EQ(engine.errors()[0].source, QStringLiteral("Database.Execute"));
        }
    }
    // Nothing of the refused statements reached the tables.
    EXPECT_EQ(db.lookup("SELECT count(*) || '/' || (SELECT count(*) FROM child) FROM parent").toString(), QStringLiteral("1/1"));
}

TEST_F(Errors_, RecordsetWritesReportTheSameNumbers)
{
    Recordset rs = db.openRecordset("SELECT * FROM parent");
    rs.addNew();
    rs.setValue(QStringLiteral("id"), QStringLiteral("a1"));
    rs.setValue(QStringLiteral("name"), QStringLiteral("dup"));
    EXPECT_EQ(errorOf([&] { rs.update(); }), 3022);
    EXPECT_TRUE(engine.errors().contains(3022));
    // Drops the refused new row, so that the next addNew() starts afresh.
    rs.cancelUpdate();
    rs.addNew();
    rs.setValue(QStringLiteral("id"), QStringLiteral("C3"));
    EXPECT_EQ(errorOf([&] { rs.update(); }), 3314);
    // The collection was not cleared after the 3022, so entry 0 must already describe the later
    // failure, and name the column left null.
    EXPECT_NE(engine.errors()[0].description.indexOf(QStringLiteral("parent.name")), -1);
    rs.cancelUpdate();
    // With the new row cancelled, the current record is parent 'A1' again, which a child row still
    // refers to.
    EXPECT_EQ(errorOf([&] { rs.deleteRecord(); }), err::DependentRows);
    // No addNew() or edit() is pending here, so there is nothing to update.
    EXPECT_EQ(errorOf([&] { rs.update(); }), 3020);
    EXPECT_EQ(errorOf([&] { rs.field(QStringLiteral("nope")); }), 3265);
    EXPECT_EQ(errorOf([&] { db.openRecordset("nowhere"); }), 3078);
}

TEST_F(Errors_, CollectionAndCurrentErrorAreKeptUntilCleared)
{
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO parent VALUES ('A1', 'x')"); }), 3022);
    EXPECT_TRUE(engine.errors().contains(3022));
    EXPECT_FALSE(engine.errors().contains(3197));
    // On this collection refresh() empties it.
    engine.errors().refresh();
    EXPECT_TRUE(engine.errors().isEmpty());
    EXPECT_FALSE(engine.errors().contains(3022));

    try {
        db.execute("DELETE FROM nowhere");
    } catch (const RaisedError& e) {
        // The handler hands the caught error over itself; the checks below read that copy through
        // currentError(), not through the engine's collection.
        setCurrentError(e);
    }
    EXPECT_EQ(currentError().number, 3078);
    EXPECT_EQ(currentError().source, QStringLiteral("Database.Execute"));
    EXPECT_TRUE(currentError().description.contains(QStringLiteral("'nowhere'")));
    clearCurrentError();
    EXPECT_FALSE(currentError().isSet());
}

TEST_F(Errors_, CatalogueHasTheStandardTextOfEveryNumberInUse)
{
    for (int number : {3022, 3197, 3314, 3421, 3078, 3356, 3030, 3020, 3021, 3010, 3163, 3260, 3167, 5, 6, 13, 70, 94, 32755,
                       err::DependentRows}) {
        // A number without a text of its own would get the same answer as -1 and fail here.
        SCOPED_TRACE(number);
        EXPECT_NE(standardDescription(number), standardDescription(-1));
    }
    EXPECT_EQ(standardDescription(3021), QStringLiteral("No current record."));
    EXPECT_EQ(standardDescription(32768), QStringLiteral("Application-defined or object-defined error"));
}

// A failure the program finds itself leaves the program's error collection describing it alone,
// so that the errors window never lists an older failure (a refused log-on) as its cause: an
// engine's number (a value check made in place of the engine's) as its one entry, any other number
// nothing, and one raised while a caught failure is handled keeps that failure's entries.
TEST(RaisedErrors, TheProgramsOwnFailureReplacesWhatTheEngineRecordedBefore)
{
    Errors& errors = DBEngine::instance().errors();
    QTemporaryDir dir;
    // Never created, so opening it fails with 3024.
    const QString missing = dir.filePath(QStringLiteral("none.mdb"));
    const struct {
        const char* what;
        std::function<void()> raise;
        int number;
        QList<int> entries;
    } cases[] = {
        {"a value check", [] { throw RaisedError(3421, QStringLiteral("'13/45/2026' is not a date."), QStringLiteral("check")); },
         3421, {3421}},
        {"a failure of the program's own", [] { throw RaisedError(94, standardDescription(94)); }, 94, {}},
        {"a failure wrapping a caught engine failure",
         [&] {
             try {
                 DBEngine::instance().openDatabase(missing);
             } catch (const RaisedError& e) {
                 // Thrown inside the catch block, while the 3024 is still being handled; that is
                 // what keeps its entry in the collection.
                 throw RaisedError(32769, QStringLiteral("Failed because: ") + e.description());
             }
         },
         32769, {3024}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Plants an older failure before each case. The 3421 case must end with {3421}, the 94
        // case with nothing and the wrapping case with {3024}, so a surviving 3029 shows up in the
        // comparison.
        errors.set({ErrorEntry{3029, standardDescription(3029), QStringLiteral("Workgroup.Logon")}});
        try {
            c.raise();
            ADD_FAILURE() << "nothing raised";
        } catch (const RaisedError& e) {
            EXPECT_EQ(e.number(), c.number);
            QList<int> left;
            for (int i = 0; i < errors.count(); ++i)
                left << errors[i].number;
            EXPECT_EQ(left, c.entries);
        }
    }
    // The instance outlives this test, so the entries of the last case are removed.
    errors.clear();
}
