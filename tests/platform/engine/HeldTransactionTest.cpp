#include "EngineFixture.h"

#include <functional>
#include <future>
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

// A unit that fails: its work runs as the Transaction unwinds, and leaves the engine's errors and
// the current error as the failure left them, for the handler the failure goes to. Work that runs a
// unit of its own has what that unit keeps run at that unit's end.
TEST_F(HeldTransactionTest, WorkAfterAFailedUnitLeavesItsFailureToItsHandler)
{
    QStringList ran;
    const int number = errorOf([&] {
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
    EXPECT_NE(number, 0);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("told|"), QStringLiteral("its own"), QStringLiteral("after its own")}));
    EXPECT_TRUE(engine.errors().contains(number));
    EXPECT_EQ(eng::currentError().number, 3197);
    eng::clearCurrentError();
    EXPECT_EQ(db.lookup(eng::SqlFragment("SELECT group_concat(k) FROM t")).toString(), "2");
}

} // namespace
