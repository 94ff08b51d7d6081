// Repeatable probes of a shared installation under load and under kill -9: several workstation
// processes on one database, and processes killed at moments spread over their work. Each probe
// is bounded in time and uses local files only.
#include <gtest/gtest.h>

#include "foundation/Installation.h"
#include "foundation/RecordCounter.h"
#include "platform/engine/Engine.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "support/ForkedChild.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

using namespace platform::engine;
using testsupport::startChild;
using testsupport::waitChild;

namespace {

constexpr int kWorkstations = 8;

// The moments at which a child is killed: spread over its first tenth of a second and beyond.
const int kKillAfterMs[] = {2, 5, 9, 14, 20, 27, 35, 44, 60, 80};

// Starts the work in a child, kills it with SIGKILL after the given time; false when the child
// ended by itself first (the work was too short for that moment).
bool killDuring(const std::function<int()>& work, int afterMs)
{
    const pid_t child = startChild(work);
    QThread::msleep(static_cast<unsigned long>(afterMs));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

QString integrity(const QString& file)
{
    DBEngine engine;
    Database db = engine.openDatabase(file);
    return db.lookup("PRAGMA integrity_check").toString();
}

class Probes : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = dir.filePath(QStringLiteral("Zefra.mdb"));
        DBEngine engine;
        Database db = engine.createDatabase(app);
        db.executeScript(QStringLiteral(
            "CREATE TABLE tbl_zefra_parameters (PT_Key TEXT(50) PRIMARY KEY COLLATE NOCASE,"
            " PT_Value TEXT(255) COLLATE NOCASE);"
            "INSERT INTO tbl_zefra_parameters VALUES ('probe_id', '0');"
            "CREATE TABLE tally (t_id INTEGER PRIMARY KEY, t_count INTEGER NOT NULL);"
            "INSERT INTO tally VALUES (1, 0);"
            "CREATE TABLE batch (b_id INTEGER PRIMARY KEY AUTOINCREMENT, b_round INTEGER NOT NULL,"
            " b_text LONGTEXT COLLATE NOCASE);"));
        db.close();
    }
    QTemporaryDir dir;
    QString app;
};

} // namespace

// Eight workstations each take counter ids and add one to a shared row through a dynaset, retrying
// what the engine refuses (3197 changed meanwhile, 3260 busy). Every id is handed out once and no
// increment is lost.
TEST_F(Probes, EightWorkstationsThroughDynasetsAndTheCounter)
{
    constexpr int kRounds = 20;
    QElapsedTimer timer;
    timer.start();
    std::vector<pid_t> children;
    for (int w = 0; w < kWorkstations; ++w) {
        const QString out = dir.filePath(QStringLiteral("ids%1.txt").arg(w));
        children.push_back(startChild([this, out] {
            DBEngine engine;
            Database db = engine.openDatabase(app);
            QFile ids(out);
            if (!ids.open(QIODevice::WriteOnly))
                return 1;
            int increments = 0;
            for (int round = 0; round < kRounds; ++round) {
                for (;;) {
                    try {
                        ids.write(QByteArray::number(zefra::glObtainNext_PT_Id(db, QStringLiteral("probe_id"))) + '\n');
                        break;
                    } catch (const RaisedError&) {
                        // Busy beyond the timeout: this workstation tries again, nothing was taken.
                    }
                }
                for (;;) {
                    try {
                        Recordset rs = db.openRecordset("SELECT * FROM tally WHERE t_id = 1");
                        rs.edit();
                        rs.setValue(QStringLiteral("t_count"), rs.value(QStringLiteral("t_count")).toInt() + 1);
                        rs.update();
                        ++increments;
                        break;
                    } catch (const RaisedError& e) {
                        if (e.number() != 3197 && e.number() != 3260)
                            return 2;
                    }
                }
            }
            ids.write("done " + QByteArray::number(increments) + '\n');
            return 0;
        }));
    }
    for (pid_t child : children)
        EXPECT_EQ(waitChild(child), 0);

    QSet<int> seen;
    int taken = 0;
    int increments = 0;
    for (int w = 0; w < kWorkstations; ++w) {
        QFile ids(dir.filePath(QStringLiteral("ids%1.txt").arg(w)));
        ASSERT_TRUE(ids.open(QIODevice::ReadOnly));
        for (const QByteArray& line : ids.readAll().split('\n')) {
            if (line.startsWith("done ")) {
                increments += line.mid(5).toInt();
            } else if (!line.isEmpty()) {
                ++taken;
                seen.insert(line.toInt());
            }
        }
    }
    DBEngine engine;
    Database db = engine.openDatabase(app);
    EXPECT_EQ(taken, kWorkstations * kRounds);
    EXPECT_EQ(seen.size(), taken) << "duplicate counter ids";
    EXPECT_EQ(db.lookup("SELECT PT_Value FROM tbl_zefra_parameters WHERE PT_Key = 'probe_id'").toInt(), taken);
    EXPECT_EQ(increments, kWorkstations * kRounds);
    EXPECT_EQ(db.lookup("SELECT t_count FROM tally").toInt(), increments) << "lost increments";
    EXPECT_LT(timer.elapsed(), 60000);
}

// A workstation killed inside its transaction leaves the database intact and holding whole rounds
// only; the next one to open it carries on.
TEST_F(Probes, KillDuringATransaction)
{
    constexpr int kRowsPerRound = 200;
    for (int afterMs : kKillAfterMs) {
        SCOPED_TRACE(afterMs);
        killDuring(
            [this] {
                DBEngine engine;
                Database db = engine.openDatabase(app);
                for (int round = 1;; ++round) {
                    Transaction tx(db.workspace());
                    for (int i = 0; i < kRowsPerRound; ++i)
                        db.execute(SqlFragment("INSERT INTO batch (b_round, b_text) VALUES (?, hex(randomblob(200)))",
                                               {round}));
                    tx.commit();
                }
                return 0;
            },
            afterMs);
        EXPECT_EQ(integrity(app), QStringLiteral("ok"));
        DBEngine engine;
        Database db = engine.openDatabase(app);
        EXPECT_EQ(db.lookup("SELECT count(*) FROM batch").toInt() % kRowsPerRound, 0) << "half a transaction";
        db.execute("DELETE FROM batch");
    }
}

// Compact as the main window runs it (safety copy, compacted copy, rename into place), killed at
// moments spread over it: the database and the safety copy are each whole or untouched.
TEST_F(Probes, KillDuringCompact)
{
    {
        DBEngine engine;
        Database db = engine.openDatabase(app);
        db.execute("INSERT INTO batch (b_round, b_text) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                   "FROM n WHERE i < 3000) SELECT i, hex(randomblob(300)) FROM n");
    }
    const QString backup = dir.filePath(QStringLiteral("ZefraCMPBU.mdb"));
    const QString work = dir.filePath(QStringLiteral("Zefra_temp.mdb"));
    const auto whole = [](const QString& file) {
        DBEngine engine;
        Database db = engine.openDatabase(file);
        return db.lookup("PRAGMA integrity_check").toString() == u"ok" &&
               db.lookup("SELECT count(*) FROM batch").toInt() == 3000;
    };
    int killedInside = 0;
    for (int afterMs : kKillAfterMs) {
        SCOPED_TRACE(afterMs);
        killedInside += killDuring(
            [&] {
                DBEngine engine;
                for (;;) {
                    engine.copyDatabaseFile(app, backup);
                    QFile::remove(work);
                    engine.compactDatabase(app, work);
                    engine.moveDatabaseFile(work, app);
                }
                return 0;
            },
            afterMs);
        EXPECT_TRUE(whole(app));
        if (QFileInfo::exists(backup)) {
            EXPECT_TRUE(whole(backup));
        }
    }
    EXPECT_GT(killedInside, 0);
}

// A configuration rewritten again and again, killed at moments spread over it: the file always
// parses and holds either the old or the new value; the next write goes through.
TEST_F(Probes, KillDuringARegistryRewrite)
{
    namespace reg = platform::registry;
    const QString path = dir.filePath(QStringLiteral("registry.reg"));
    reg::setStorePath(path);
    const QString key = QStringLiteral("Software\\Veltmar\\Corvantis");
    ASSERT_EQ(reg::writeConfiguration(reg::HKEY_LOCAL_MACHINE, {{key, QStringLiteral("Round"), QStringLiteral("0")}}),
              reg::ERROR_SUCCESS);
    for (int afterMs : kKillAfterMs) {
        SCOPED_TRACE(afterMs);
        killDuring(
            [&] {
                for (int round = 1;; ++round) {
                    reg::setStringValue(reg::HKEY_LOCAL_MACHINE, key, QStringLiteral("Round"), QString::number(round));
                    reg::setStringValue(reg::HKEY_LOCAL_MACHINE, key, QStringLiteral("Filler"),
                                        QString(4000 + round % 7, u'x'));
                }
                return 0;
            },
            afterMs);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        reg::RegKey tree;
        const reg::RegParseResult parsed = reg::parseRegFile(file.readAll(), reg::HKEY_LOCAL_MACHINE, tree);
        EXPECT_TRUE(parsed.ok) << parsed.error.toStdString();
        ASSERT_EQ(reg::setStringValue(reg::HKEY_LOCAL_MACHINE, key, QStringLiteral("After"), QString::number(afterMs)),
                  reg::ERROR_SUCCESS)
            << reg::lastError().toStdString();
        QString read;
        EXPECT_EQ(reg::readStringValue(reg::HKEY_LOCAL_MACHINE, key, QStringLiteral("After"), &read), reg::ERROR_SUCCESS);
        EXPECT_EQ(read, QString::number(afterMs));
    }
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".new")));
    reg::setStorePath(QString());
}
