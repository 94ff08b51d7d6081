/*
 * Tests the counter kept as text in one row of a parameters table: the number it hands out, the
 * errors it raises, and its use by two processes at once. Each test gets a new database with the
 * table but no counter row, so it must store a start value before it asks for a number. The tests
 * then compare the returned number with the stored row and check that no transaction stays open.
 */
#include <gtest/gtest.h>

#include "foundation/Globals.h"
#include "foundation/RecordCounter.h"
#include "platform/engine/Engine.h"
#include "support/ForkedChild.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace platform::engine;

namespace {

// The one seeded row is not the counter, so the table holds 1 row without a counter and 2 with
// one. The NOCASE key lets a key in other letter case find the same row.
const char* kParameters = "CREATE TABLE tbl_zefra_parameters (PT_Key TEXT(50) PRIMARY KEY COLLATE NOCASE,"
                          " PT_Value TEXT(255) COLLATE NOCASE);"
                          "INSERT INTO tbl_zefra_parameters VALUES ('pq_expire_warn_mm', '3');";

} // namespace

class RecordCounter : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath(QStringLiteral("app.db"));
        db = engine.createDatabase(file);
        db.executeScript(QString::fromUtf8(kParameters));
    }
    void store(const QVariant& value)
    {
        // PT_Key is the primary key, so a second store replaces the row instead of adding one.
        db.execute(SqlFragment("INSERT OR REPLACE INTO tbl_zefra_parameters VALUES ('si_station_id', ?)", {value}));
    }
    QVariant stored() { return db.lookup("SELECT PT_Value FROM tbl_zefra_parameters WHERE PT_Key = 'si_station_id'"); }

    QTemporaryDir dir;
    QString file;
    // Declared before db, so that the database is destroyed before its engine, and both before the
    // temporary folder.
    DBEngine engine;
    Database db;
};

TEST_F(RecordCounter, NextValueIsStoredAndFormattedAsTenDigits)
{
    // Counting restarts at 1 after 2100000000: a stored 2099999999 still gives 2100000000, and the
    // next call gives 1. The station is padded to ten digits, while the row keeps the bare number,
    // so 41 gives 0000000042 and stores 42. Blanks around the number are ignored.
    struct Case {
        const char* stored;
        const char* station;
        const char* after;
    };
    const Case cases[] = {
        {"41", "0000000042", "42"},
        {"2099999999", "2100000000", "2100000000"},
        {"2100000000", "0000000001", "1"},
        {"0", "0000000001", "1"},
        {" 7 ", "0000000008", "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store(QString::fromUtf8(c.stored));
        EXPECT_EQ(zefra::glObtainNext_PT_Station_id(db), QString::fromUtf8(c.station));
        EXPECT_EQ(stored().toString(), QString::fromUtf8(c.after));
    }
    store(QStringLiteral("100"));
    const qint32 first = zefra::glObtainNext_PT_Id(db, QStringLiteral("si_station_id"));
    EXPECT_EQ(zefra::glObtainNext_PT_Id(db, QStringLiteral("SI_STATION_ID")), first + 1);
    EXPECT_EQ(db.workspace().transactionLevel(), 0);
}

TEST_F(RecordCounter, FailuresRaiseNestedErrorsAndChangeNothing)
{
    // The inner error tells the cause: 3021 for a missing row, 13 for text that is no number, 6
    // where adding 1 to 2147483647 leaves the 32-bit range.
    struct Case {
        QVariant stored; // null: no row at all
        int inner;
    };
    const Case cases[] = {
        {QVariant(), 3021},
        {QStringLiteral("abc"), 13},
        {QStringLiteral(""), 13},
        {QStringLiteral("2147483647"), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        db.execute("DELETE FROM tbl_zefra_parameters WHERE PT_Key = 'si_station_id'");
        if (c.stored.isValid())
            store(c.stored);
        // Cleared so that the text of the case before cannot satisfy the check below.
        zefra::gsMsg.clear();
        try {
            zefra::glObtainNext_PT_Station_id(db);
            ADD_FAILURE() << "no error";
        } catch (const RaisedError& e) {
            // Two levels wrap the cause. For "abc" the general counter raises 32768 with error 13
            // in its text, and the station function raises 32769 with that whole text inside its
            // own. gsMsg keeps the inner text only.
            EXPECT_EQ(e.number(), 32769);
            const QString inner = QStringLiteral("glObtainNext_PT_Id Failed because:\r\n\r\n%1 -- %2")
                                      .arg(c.inner)
                                      .arg(standardDescription(c.inner));
            EXPECT_EQ(e.description(), QStringLiteral("glObtainNext_PT_Station_id Failed because:\r\n\r\n32768 -- ") + inner);
            EXPECT_EQ(zefra::gsMsg, inner);
        }
        // A failed call leaves the bad value as it was and does not create a missing row.
        EXPECT_EQ(stored(), c.stored.isValid() ? c.stored : QVariant());
        EXPECT_EQ(db.lookup("SELECT count(*) FROM tbl_zefra_parameters").toInt(), c.stored.isValid() ? 2 : 1);
        EXPECT_EQ(db.workspace().transactionLevel(), 0);
    }
    // The general counter raises 32768 itself.
    try {
        zefra::glObtainNext_PT_Id(db, QStringLiteral("no_such_key"));
        ADD_FAILURE() << "no error";
    } catch (const RaisedError& e) {
        EXPECT_EQ(e.number(), 32768);
    }
}

TEST_F(RecordCounter, TwoProcessesNeverGetTheSameNumber)
{
    store(QStringLiteral("0"));
    // Closed before the children start, because an open SQLite connection must not be carried
    // across a fork; each child opens its own.
    db.close();
    constexpr int kEach = 60;
    auto worker = [this](const QString& out) {
        // out is captured by value, since the returned function runs after worker has ended.
        return [this, out] {
            DBEngine other;
            Database mine = other.openDatabase(file);
            QFile f(out);
            if (!f.open(QIODevice::WriteOnly))
                return 2;
            for (int i = 0; i < kEach; ++i)
                f.write(QByteArray::number(zefra::glObtainNext_PT_Id(mine, QStringLiteral("si_station_id"))) + '\n');
            return 0;
        };
    };
    const QString outA = dir.filePath(QStringLiteral("a.txt"));
    const QString outB = dir.filePath(QStringLiteral("b.txt"));
    const pid_t a = testsupport::startChild(worker(outA));
    // Both children are started before either is waited for, so that their calls can overlap.
    const pid_t b = testsupport::startChild(worker(outB));
    ASSERT_EQ(testsupport::waitChild(a), 0);
    ASSERT_EQ(testsupport::waitChild(b), 0);
    QSet<int> seen;
    for (const QString& out : {outA, outB}) {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray& line : f.readAll().split('\n')) {
            // The last newline leaves an empty piece after the split, which would otherwise count
            // as a 0.
            if (!line.isEmpty())
                seen.insert(line.toInt());
        }
    }
    // The set drops duplicates: one number given twice would leave 119 instead of 120. With 120
    // different numbers, a highest of 120 also shows that none was skipped.
    EXPECT_EQ(seen.size(), 2 * kEach);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 2 * kEach);
    db = engine.openDatabase(file);
    EXPECT_EQ(stored().toString(), QString::number(2 * kEach));
}
