// Readers beside writers in other processes: a long write transaction must not lock readers out
// before its commit, and a read waits for a short commit instead of failing.
#include "EngineFixture.h"

#include "support/ForkedChild.h"
#include "support/LockRefusals.h"

#include <sqlite3.h>

#include <QElapsedTimer>

#include <memory>
#include <vector>

using namespace platform::engine;
using testsupport::LockRefusals;
using testsupport::Pipe;
using testsupport::startChild;
using testsupport::waitChild;

class LockWait : public EngineFixture {
protected:
    void SetUp() override
    {
        file = createShared(250);
    }
    QString file;
};

// More changed pages than the connection's page cache holds: without the spill threshold SQLite
// writes them into the file mid-transaction under the exclusive lock, and every reader waits for
// the commit (3260 after the busy timeout).
TEST_F(LockWait, LongTransactionLeavesReadersReadingUntilItsCommit)
{
    Pipe written(Pipe::FromChild);
    Pipe readersDone(Pipe::ToChild);
    const pid_t writer = startChild([&] {
        DBEngine other;
        Database db = other.openDatabase(file);
        Workspace ws = db.workspace();
        ws.beginTrans();
        Recordset rs = db.openRecordset("r", dbOpenTable);
        const QString text(240, QLatin1Char('x'));
        for (int i = 0; i < 120000; ++i) { // about 30 MB, twice the page cache
            rs.addNew();
            rs.setValue(QStringLiteral("v"), text);
            rs.update();
        }
        written.signal();
        readersDone.wait();
        ws.commitTrans();
        return db.lookup("SELECT count(*) FROM r").toInt() == 120002 ? 0 : 1;
    });
    ASSERT_TRUE(written.wait());
    engine.setBusyTimeoutMs(300);
    int read = -1;
    const int error = errorOf([&] {
        Database db = engine.openDatabase(file);
        Recordset rs = db.openRecordset("SELECT * FROM r ORDER BY id");
        read = rs.recordCount();
        EXPECT_EQ(rs.value(QStringLiteral("v")).toString(), QStringLiteral("one"));
    });
    readersDone.signal();
    EXPECT_EQ(error, 0);
    EXPECT_EQ(read, 2); // the uncommitted rows are not seen
    EXPECT_EQ(waitChild(writer), 0);
}

// A lock held while a reader begins to read, and let go as soon as the reader is refused it (the
// reader now waits), is waited for: the read succeeds. One held until the reader gave up gives 3260
// after the timeout, not at once. Only the limit is real time: the first holder lets go well within
// it, the second outlasts it.
TEST_F(LockWait, ReadWaitsForALockWithinTheBusyTimeout)
{
    for (const bool letGo : {true, false}) {
        SCOPED_TRACE(letGo ? "let go when the reader waits" : "held until the reader gave up");
        Pipe locked(Pipe::FromChild);
        Pipe readerWaits(Pipe::ToChild);
        Pipe readerDone(Pipe::ToChild);
        const pid_t holder = startChild([&] {
            sqlite3* raw = nullptr;
            sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
            locked.signal();
            if (letGo)
                readerWaits.wait();
            else
                readerDone.wait();
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(raw);
            return 0;
        });
        ASSERT_TRUE(locked.wait());
        const int timeoutMs = letGo ? 10000 : 300;
        engine.setBusyTimeoutMs(timeoutMs);
        LockRefusals refusals(&readerWaits);
        QElapsedTimer timer;
        timer.start();
        QVariant count;
        const int error = errorOf([&] {
            Database db = engine.openDatabase(file, false, true);
            count = db.lookup("SELECT count(*) FROM r");
        });
        const qint64 waited = timer.elapsed();
        readerDone.signal();
        EXPECT_GT(refusals.count(), 0) << "the reader never waited";
        if (letGo) {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(count.toInt(), 2);
        } else {
            EXPECT_EQ(error, 3260);
            EXPECT_GE(waited, timeoutMs);
        }
        EXPECT_EQ(waitChild(holder), 0);
    }
}

// Other workstations taking short write transactions back to back (as counter takers do) leave the
// write lock to a writer that waits for it after a few of their commits: SQLite alone gives it to the
// one that just committed nearly every time, and the writer would wait until they all stopped. Each
// commit of theirs is counted in the database, so the test counts the commits that went by while the
// writer waited rather than the time it took; they stop by themselves after kEnough of them, so that
// a writer left waiting fails instead of waiting for good.
TEST_F(LockWait, BackToBackWritersLetAWaitingWriterIn)
{
    constexpr int kAttempts = 8;
    constexpr int kEnough = 1500; // what a writer left waiting sees go by (about 15 s of theirs)
    // Let in, a writer sees a few of their commits go by (more on a busy machine, whose scheduler
    // wakes it late); left waiting, it sees them all go by until they stop: kEnough.
    constexpr int kFewCommits = kEnough / 4;
    std::vector<pid_t> loopers;
    std::vector<std::unique_ptr<Pipe>> started;
    std::vector<std::unique_ptr<Pipe>> stop;
    for (int i = 0; i < 3; ++i) {
        started.push_back(std::make_unique<Pipe>(Pipe::FromChild));
        stop.push_back(std::make_unique<Pipe>(Pipe::ToChild));
        Pipe& ready = *started.back();
        Pipe& done = *stop.back();
        loopers.push_back(startChild([&ready, &done, this] {
            DBEngine other;
            Database db = other.openDatabase(file);
            Workspace ws = db.workspace();
            for (bool first = true, more = true; more; first = false) {
                Transaction tx(ws);
                db.execute("UPDATE r SET v = CAST(v AS INTEGER) + 1 WHERE id = 1");
                // Looked at inside the transaction: nothing widens the gap between two of them.
                more = !done.signalled() && db.lookup("SELECT CAST(v AS INTEGER) FROM r WHERE id = 1").toInt() < kEnough;
                ::usleep(10000); // the work of a transaction
                tx.commit();
                if (first)
                    ready.signal();
            }
            return 0;
        }));
    }
    // Every other workstation has committed once: they are writing back to back. The writer's wait
    // goes on while the lock passes from commit to commit; the timeout only bounds a failure.
    for (auto& ready : started)
        ASSERT_TRUE(ready->wait());
    engine.setBusyTimeoutMs(60000);
    Database db = engine.openDatabase(file);
    Workspace ws = db.workspace();
    auto commits = [&] { return db.lookup("SELECT CAST(v AS INTEGER) FROM r WHERE id = 1").toInt(); };
    int wentByAll = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int before = commits();
        int wentBy = -1;
        EXPECT_EQ(errorOf([&] {
            Transaction tx(ws);
            db.execute("UPDATE r SET v = 'mine' WHERE id = 2");
            wentBy = commits() - before;
            tx.commit();
        }),
                  0)
            << "attempt " << attempt;
        EXPECT_GE(wentBy, 0) << "attempt " << attempt;
        wentByAll += wentBy;
    }
    EXPECT_LE(wentByAll, kFewCommits);
    for (auto& done : stop)
        done->signal();
    for (pid_t p : loopers)
        EXPECT_EQ(waitChild(p), 0);
}

// Another workstation keeps the write lock busy with transactions that follow each other without a
// pause (a program that knows nothing of the waiting mark): from the moment the writer begins to wait
// until half as long again as the busy timeout, or until the writer is in. The waiting writer sees
// their commits go by and waits on for its turn instead of failing.
TEST_F(LockWait, AWriterWaitsOnWhileOthersKeepCommitting)
{
    constexpr int kTimeoutMs = 800; // each commit of the other workstation comes well within it
    Pipe locked(Pipe::FromChild);
    Pipe writerWaits(Pipe::ToChild);
    Pipe writerIn(Pipe::ToChild);
    const pid_t busy = startChild([&] {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        QElapsedTimer sinceWaiting;
        for (bool first = true, more = true; more; first = false) {
            sqlite3_exec(raw, "BEGIN IMMEDIATE; UPDATE r SET v = hex(randomblob(4)) WHERE id = 1", nullptr, nullptr, nullptr);
            if (first)
                locked.signal();
            // Looked at inside the transaction: nothing widens the gap between two of them.
            if (!sinceWaiting.isValid() && writerWaits.signalled())
                sinceWaiting.start();
            more = !writerIn.signalled() && (!sinceWaiting.isValid() || sinceWaiting.elapsed() < kTimeoutMs * 3 / 2);
            ::usleep(100000);
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_close(raw);
        return 0;
    });
    ASSERT_TRUE(locked.wait());
    engine.setBusyTimeoutMs(kTimeoutMs);
    {
        Database db = engine.openDatabase(file);
        Workspace ws = db.workspace();
        QElapsedTimer waited;
        waited.start();
        LockRefusals refusals(&writerWaits);
        EXPECT_EQ(errorOf([&] {
                      Transaction tx(ws);
                      db.execute("UPDATE r SET v = 'mine' WHERE id = 2");
                      tx.commit();
                  }),
                  0)
            << "after " << waited.elapsed() << " ms";
    }
    writerIn.signal();
    EXPECT_EQ(waitChild(busy), 0);

    // One holder that does not commit before the writer gave up still ends the wait at the busy
    // timeout: the holder outlasts it, so nothing but the timeout ends the wait.
    Pipe held(Pipe::FromChild);
    Pipe writerDone(Pipe::ToChild);
    const pid_t holder = startChild([&] {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        held.signal();
        writerDone.wait();
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        return 0;
    });
    ASSERT_TRUE(held.wait());
    constexpr int kGiveUpMs = 300;
    engine.setBusyTimeoutMs(kGiveUpMs);
    Database db = engine.openDatabase(file);
    Workspace ws = db.workspace();
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(errorOf([&] {
                  Transaction tx(ws);
                  db.execute("UPDATE r SET v = 'again' WHERE id = 2");
                  tx.commit();
              }),
              3260);
    EXPECT_GE(waited.elapsed(), kGiveUpMs);
    writerDone.signal();
    EXPECT_EQ(waitChild(holder), 0);
}
