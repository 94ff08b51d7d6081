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
    // After the conflict the recordset shows the current data, and a second try goes through.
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
