#include "EngineFixture.h"

#include <future>
#include <thread>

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

} // namespace
