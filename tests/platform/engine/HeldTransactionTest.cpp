#include "EngineFixture.h"

#include <QCoreApplication>

#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace eng = platform::engine;

namespace {

// transactionHeldOn: the database on which this thread holds a transaction open, whose lock makes
// other workstations wait.
class HeldTransactionTest : public EngineFixture {
protected:
    void SetUp() override { db = create(QStringLiteral("a.db"), QStringLiteral("CREATE TABLE t (k INTEGER);")); }
    void TearDown() override { db.close(); }
    eng::Database db;
};

// The lock is held from the transaction's first statement; a rollback and a database closed in its
// transaction let it go; another thread's transaction is that thread's own.
TEST_F(HeldTransactionTest, OnlyThisThreadsOpenTransactionsCount)
{
    {
        eng::Transaction tx(db.workspace());
        EXPECT_TRUE(eng::transactionHeldOn().isEmpty());
        db.execute(eng::SqlFragment("INSERT INTO t VALUES (1)"));
        EXPECT_EQ(eng::transactionHeldOn(), db.name());
    }
    EXPECT_TRUE(eng::transactionHeldOn().isEmpty());

    eng::Database other = engine.openDatabase(db.name());
    other.execute(eng::SqlFragment("BEGIN IMMEDIATE"));
    EXPECT_EQ(eng::transactionHeldOn(), db.name());
    other.close();
    EXPECT_TRUE(eng::transactionHeldOn().isEmpty());

    QString seenThere;
    std::promise<void> held, letGo;
    std::future<void> heldThere = held.get_future(), mayLetGo = letGo.get_future();
    std::thread elsewhere([&] {
        eng::DBEngine own;
        eng::Database there = own.openDatabase(db.name());
        {
            eng::Transaction tx(there.workspace());
            there.execute(eng::SqlFragment("INSERT INTO t VALUES (2)"));
            seenThere = eng::transactionHeldOn();
            held.set_value();
            mayLetGo.wait();
            tx.commit();
        }
        there.close();
    });
    heldThere.wait();
    EXPECT_TRUE(eng::transactionHeldOn().isEmpty());
    letGo.set_value();
    elsewhere.join();
    EXPECT_EQ(seenThere, db.name());
}

// Work kept for the end of this thread's transactions runs once the last one has ended, however it
// ends, in the order given and with no lock held; never at a savepoint's end, nor while another
// workspace of the thread still holds its transaction. Without a transaction nothing is kept.
TEST_F(HeldTransactionTest, WorkWaitsForTheEndOfEveryTransactionOfTheThread)
{
    EXPECT_FALSE(eng::afterTransaction([] { ADD_FAILURE() << "kept without a transaction"; }));
    eng::Database b = create(QStringLiteral("b.db"), QStringLiteral("CREATE TABLE t (k INTEGER);"));
    const std::vector<std::pair<const char*, std::function<void(eng::Workspace&)>>> ends = {
        {"commit", [](eng::Workspace& ws) { ws.commitTrans(); }},
        {"rollback", [](eng::Workspace& ws) { ws.rollback(); }},
        {"close", [](eng::Workspace& ws) { ws.close(); }},
    };
    for (const auto& [how, end] : ends) {
        SCOPED_TRACE(how);
        QStringList ran;
        auto keep = [&ran](const QString& name) {
            return eng::afterTransaction([&ran, name] { ran << name + QLatin1Char('|') + eng::transactionHeldOn(); });
        };
        eng::Workspace ws = db.workspace();
        eng::Workspace other = engine.createWorkspace(QStringLiteral("other"), ws);
        eng::Database there = other.openDatabase(path(QStringLiteral("b.db")));
        ws.beginTrans();
        db.execute(eng::SqlFragment("INSERT INTO t VALUES (1)"));
        EXPECT_TRUE(keep(QStringLiteral("first")));
        ws.beginTrans();
        EXPECT_TRUE(keep(QStringLiteral("second")));
        ws.commitTrans();
        other.beginTrans();
        there.execute(eng::SqlFragment("INSERT INTO t VALUES (1)"));
        end(ws);
        EXPECT_TRUE(ran.isEmpty()) << "the other workspace still holds its transaction";
        other.commitTrans();
        EXPECT_EQ(ran, (QStringList{QStringLiteral("first|"), QStringLiteral("second|")}));
        EXPECT_FALSE(keep(QStringLiteral("late")));
        other.close();
        if (!db.isOpen())
            db = engine.openDatabase(path(QStringLiteral("a.db")));
    }
    b.close();
}

// A unit left by a failure (its Transaction rolled back as the exception unwinds): its work is held
// for the failure's handler, and runs once the first box or window opened after the failure has gone
// (the handler's report), or at the next turn of the event loop when the handler shows none; one
// open before the failure (the screen's own window) does not hold it. It leaves the engine's errors
// and the current error as it found them. Work that runs a unit of its own has what that unit keeps
// run at that unit's end.
TEST_F(HeldTransactionTest, WorkAfterAFailedUnitWaitsForItsHandlersReport)
{
    QStringList ran;
    const auto failingUnit = [&] {
        return errorOf([&] {
            eng::Transaction tx(db.workspace());
            db.execute(eng::SqlFragment("INSERT INTO t VALUES (1)"));
            eng::afterTransaction([&] {
                ran << QStringLiteral("told|") + eng::transactionHeldOn();
                engine.errors().clear(); // as an error box does once it has shown them
                eng::clearCurrentError();
                eng::Transaction own(db.workspace());
                db.execute(eng::SqlFragment("INSERT INTO t VALUES (2)"));
                eng::afterTransaction([&] { ran << QStringLiteral("its own"); });
                own.commit();
                ran << QStringLiteral("after its own");
            });
            eng::setCurrentError(3197, QStringLiteral("grid"), QStringLiteral("changed"));
            db.execute(eng::SqlFragment("INSERT INTO missing VALUES (1)"));
        });
    };
    const QStringList told{QStringLiteral("told|"), QStringLiteral("its own"), QStringLiteral("after its own")};
    const struct {
        const char* how;
        bool inWindow; // the unit runs in a window already waiting for a person
        std::function<void()> report;
    } handlers[] = {
        {"a box, its own loop turning", false, [] { const eng::WaitingForPerson box; QCoreApplication::processEvents(); }},
        {"no box", false, [] { QCoreApplication::processEvents(); }},
        {"a box, in the screen's window", true, [] { const eng::WaitingForPerson box; }},
    };
    for (const auto& [how, inWindow, report] : handlers) {
        SCOPED_TRACE(how);
        ran.clear();
        std::optional<eng::WaitingForPerson> screen;
        if (inWindow)
            screen.emplace();
        const int number = failingUnit();
        EXPECT_NE(number, 0);
        EXPECT_TRUE(ran.isEmpty()) << "told before the failure was reported";
        EXPECT_TRUE(engine.errors().contains(number));
        EXPECT_EQ(eng::currentError().number, 3197);
        report();
        EXPECT_EQ(ran, told);
        EXPECT_TRUE(engine.errors().contains(number));
        EXPECT_EQ(eng::currentError().number, 3197);
        eng::clearCurrentError();
    }
    // Nothing of it was held for the boxes and windows left open: each unit's work ran once.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, told);
    EXPECT_EQ(db.lookup(eng::SqlFragment("SELECT group_concat(k) FROM t")).toString(), "2,2,2");
}

// Work that fails goes to the failure report, in its place, and the work after it still runs; the
// report replaced is handed back.
TEST_F(HeldTransactionTest, AFailureOfWorkGoesToTheReport)
{
    QStringList seen;
    const eng::AfterTransactionFailureReport previous = eng::setAfterTransactionFailureReport([&seen](std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const eng::RaisedError& e) {
            seen << QStringLiteral("reported %1 %2").arg(e.number()).arg(e.description());
        } catch (const std::exception& e) {
            seen << QStringLiteral("reported ") + QString::fromLatin1(e.what());
        }
    });
    eng::Workspace ws = db.workspace();
    ws.beginTrans();
    db.execute(eng::SqlFragment("INSERT INTO t VALUES (1)"));
    eng::afterTransaction([] { throw eng::RaisedError(13, QStringLiteral("Type mismatch")); });
    eng::afterTransaction([&seen] { seen << QStringLiteral("next"); });
    eng::afterTransaction([] { throw std::runtime_error("out of room"); });
    ws.commitTrans();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("reported 13 Type mismatch"), QStringLiteral("next"),
                                 QStringLiteral("reported out of room")}));
    EXPECT_TRUE(static_cast<bool>(eng::setAfterTransactionFailureReport(previous)));
}

} // namespace
