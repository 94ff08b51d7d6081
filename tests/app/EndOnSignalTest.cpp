// The system asks the program to end (SIGTERM as at the desktop's log-out) in the middle of a long
// job, or kills it: the job stops and rolls back, nothing half written stays, and what a killed job
// leaves goes with the next start.
#include "shell/AdministratorFixture.h"

#include "app/Startup.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ImportMerge.h"
#include "foundation/WorkFiles.h"
#include "platform/runtime/EndSignals.h"
#include "platform/ui/LongJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <cstdio>

#include <unistd.h>

using namespace zefra;
namespace eng = platform::engine;
namespace rt = platform::runtime;
namespace ui = platform::ui;

namespace {

const char* const kChildPhase = "ZEFRA_TEST_END_PHASE";
const char* const kChildInstall = "ZEFRA_TEST_END_INSTALL";

// The steps of a compact, as its progress line counts them (each starts its count again).
enum Step { BackupCopy, BackupCheck, Compacting, CompactedCheck };

class EndOnSignal : public AdministratorFixture {
protected:
    void TearDown() override
    {
        ui::LongJob::setAfterTurn({});
        ui::LongJob::setTurnInterval(100);
        rt::gEndSignals_Install({});
        rt::gEnd_Reset();
        AdministratorFixture::TearDown();
    }
    QString inInstall(const QString& name) const { return gsApplicationMdb_Dir + u'/' + name; }
    // A database of some megabytes, so that each step of a compact takes several turns.
    void grow()
    {
        sqlOn(gsApplicationMdb, "CREATE TABLE bulk (x)");
        sqlOn(gsApplicationMdb, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                                "INSERT INTO bulk SELECT randomblob(1500) FROM n");
    }
    // Calls `act` once, at the first turn of the compact inside `step` after its count has begun.
    void atStep(Step step, std::function<void()> act)
    {
        ui::LongJob::setTurnInterval(0);
        mAfterTurn = [this, step, act, at = -1, last = -1]() mutable {
            if (main->prgJob->isHidden() || mStepReached)
                return;
            const int value = main->prgJob->value();
            if (value < last || at < 0)
                ++at;
            last = value;
            if (at == step && value > 0) {
                mStepReached = true;
                act();
            }
        };
        ui::LongJob::setAfterTurn(mAfterTurn);
    }
    // The compact of the real program's process, which this test binary runs again as a child: it
    // runs the compact from the main window's menu on the installation the test names, with the
    // program's own answer to the signals, and says "ready" on its output once inside the step the
    // test names; from then on every turn takes 100 ms (a slow disk), so the test's signal comes in
    // the middle of the job.
    void runCompactChild()
    {
        const int step = qEnvironmentVariableIntValue(kChildPhase);
        gCloseApplicationDatabase();
        // The installation the fixture made for this process is not used: the process ends without
        // the fixture's clean-up.
        dir.remove();
        gsApplicationMdb_Dir = qEnvironmentVariable(kChildInstall);
        gsApplicationMdb = gsApplicationMdb_Dir + QStringLiteral("/Zefra.mdb");
        gOpenApplicationDatabase(gsApplicationMdb);
        ui::setTerminator({}); // the program's own end: the process exits
        gInit_EndOnSignals();
        atStep(static_cast<Step>(step), [] {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        });
        ui::LongJob::setAfterTurn([after = mAfterTurn, this] {
            after();
            if (mStepReached)
                ::usleep(100000);
        });
        recorder.answer(ui::OK);
        recorder.answer(ui::OK);
        compact();
        // Back in the program's event loop, where an end held until the job was over comes.
        QElapsedTimer loop;
        loop.start();
        while (loop.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::fputs("finished\n", stdout);
        std::fflush(stdout);
        ::_exit(0);
    }
    // The work files and locks of a compact or an import that may stand in the folder.
    QStringList workFilesLeft() const
    {
        return QDir(gsApplicationMdb_Dir)
            .entryList({QStringLiteral("Zefra_temp.mdb*"), QStringLiteral("*.part*"), QStringLiteral("ZefraCMPBU.mdb.lock"),
                        QStringLiteral("*-wal"), QStringLiteral("*-shm")},
                       QDir::AllEntries | QDir::Hidden | QDir::System);
    }
    // The database's rows of the grown table, read as another workstation would, and whether it is
    // sound; -1 when it does not open.
    int bulkRows(const QString& file) const
    {
        try {
            eng::DBEngine other;
            eng::Database db = other.openDatabase(file, false, true);
            const bool sound = db.lookup(eng::SqlFragment("PRAGMA quick_check")).toString() == u"ok";
            const int rows = db.lookup(eng::SqlFragment("SELECT count(*) FROM bulk")).toInt();
            db.close();
            return sound ? rows : -2;
        } catch (const eng::RaisedError&) {
            return -1;
        }
    }
    void processEventsUntilEnded()
    {
        QElapsedTimer waited;
        waited.start();
        while (!ended() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // A sending installation's export of every table, of some thousands of rows.
    QString demoExport()
    {
        InstallOptions options;
        options.dir = dir.filePath(QStringLiteral("sending"));
        options.demo = true;
        options.persons = 2000;
        const InstallResult sending = testsupport::preparedInstallation(options);
        EXPECT_TRUE(sending.ok) << sending.message.toStdString();
        mSending = sending.applicationMdb;
        const QString file = dir.filePath(QStringLiteral("ZefraExp010203.mdb"));
        eng::DBEngine other;
        eng::Database source = other.openDatabase(mSending);
        exchange::gExport_WriteRegular(source, file, catalogue(source), {});
        source.close();
        return file;
    }
    static QStringList catalogue(eng::Database& db)
    {
        QStringList tables;
        for (const exchange::CatalogueRow& row : exchange::gExport_Catalogue(db))
            tables << row.tableName;
        return tables;
    }
    // Raises the signal at the first turn of the job that follows.
    void raiseAtFirstTurn(int signal)
    {
        gInit_EndOnSignals();
        ui::LongJob::setTurnInterval(0);
        ui::LongJob::setAfterTurn([this, signal] {
            if (!std::exchange(mRaised, true))
                ::raise(signal);
        });
    }

    std::function<void()> mAfterTurn;
    bool mStepReached = false;
    bool mRaised = false;
    QString mSending;
};

} // namespace

// Each step of a compact is stopped by SIGTERM within moments, without a question: the process ends
// with 128 + 15, the database holds what it held and opens, and no work file or lock of the compact
// stays (the backup made before stays whole). SIGKILL leaves the work file of the step, which the
// next start removes. The compact runs in a process of its own, this test binary run again.
TEST_F(EndOnSignal, AProgramEndedInTheMiddleOfACompactLeavesItsDatabaseAndNoWorkFile)
{
    if (!qEnvironmentVariableIsEmpty(kChildPhase))
        return runCompactChild();
    grow();
    gCloseApplicationDatabase();
    const int rows = bulkRows(gsApplicationMdb);
    ASSERT_EQ(rows, 6000);
    struct Case {
        const char* what;
        Step step;
        int signal;
        QString left; // the work file a kill leaves
    };
    const Case cases[] = {
        {"terminated while the backup is made", BackupCopy, SIGTERM, {}},
        {"terminated in the compacted copy", Compacting, SIGTERM, {}},
        {"terminated in the compacted copy's check", CompactedCheck, SIGTERM, {}},
        {"killed in the compacted copy", Compacting, SIGKILL, QStringLiteral("Zefra_temp.mdb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChildPhase), QString::number(c.step));
        env.insert(QLatin1String(kChildInstall), gsApplicationMdb_Dir);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=EndOnSignal.AProgramEndedInTheMiddleOfACompactLeavesItsDatabaseAndNoWorkFile")});
        QByteArray said;
        QElapsedTimer waited;
        waited.start();
        while (!said.contains("ready\n") && child.state() != QProcess::NotRunning && waited.elapsed() < 60000) {
            child.waitForReadyRead(200);
            said += child.readAllStandardOutput();
        }
        ASSERT_TRUE(said.contains("ready\n")) << said.toStdString() << child.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(child.processId()), c.signal);
        QElapsedTimer ending;
        ending.start();
        ASSERT_TRUE(child.waitForFinished(10000));
        said += child.readAllStandardOutput();
        EXPECT_FALSE(said.contains("finished")) << said.toStdString();
        if (c.signal == SIGTERM) {
            EXPECT_LT(ending.elapsed(), 5000);
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.exitCode(), 128 + SIGTERM) << child.readAllStandardError().toStdString();
            EXPECT_EQ(workFilesLeft(), QStringList());
        } else {
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
            EXPECT_TRUE(workFilesLeft().contains(c.left)) << workFilesLeft().join(u' ').toStdString();
            // The next start, with the database open, removes it.
            gOpenApplicationDatabase(gsApplicationMdb);
            gInit_RemoveLeftWorkFiles();
            gCloseApplicationDatabase();
            EXPECT_EQ(workFilesLeft(), QStringList());
        }
        EXPECT_EQ(bulkRows(gsApplicationMdb), rows);
        if (c.step != BackupCopy) {
            EXPECT_EQ(bulkRows(inInstall(QStringLiteral("ZefraCMPBU.mdb"))), rows);
        }
    }
}

// In this process: SIGTERM during the compacted copy's check interrupts it; the compact ends without
// a message and the program with 128 + 15, once the job has rolled back.
TEST_F(EndOnSignal, ACompactStopsAtItsNextTurnAndAsksNothing)
{
    grow();
    gInit_EndOnSignals();
    int boxesBefore = -1;
    atStep(CompactedCheck, [&] {
        boxesBefore = static_cast<int>(recorder.records().size());
        ::raise(SIGTERM);
    });
    recorder.answer(ui::OK);
    recorder.answer(ui::OK);
    compact();
    processEventsUntilEnded();
    ASSERT_EQ(boxesBefore, 1); // the backup's notice, before the signal
    EXPECT_EQ(recorder.records().size(), 1);
    EXPECT_EQ(exitCode, 128 + SIGTERM);
    EXPECT_EQ(workFilesLeft(), QStringList());
    EXPECT_EQ(bulkRows(gsApplicationMdb), 6000);
}

// SIGTERM in the middle of an import's merge: the merge stops at its next turn and rolls back whole,
// no journal stays, and the program ends.
TEST_F(EndOnSignal, AnImportStopsAndRollsBackWhole)
{
    const QString file = demoExport();
    const auto persons = [] { return gdbApplication.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_zefra_persons")).toInt(); };
    gCloseApplicationDatabase();
    gOpenApplicationDatabase(gsApplicationMdb, true);
    const int before = persons();
    raiseAtFirstTurn(SIGTERM);
    exchange::ImportResult result;
    {
        ui::LongJob job;
        result = exchange::gImport_Merge(gdbApplication, file, false, {}, [&job](qint64 rows, qint64 total) { job.step(rows, total); });
    }
    processEventsUntilEnded();
    EXPECT_TRUE(mRaised);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(exitCode, 128 + SIGTERM);
    EXPECT_TRUE(recorder.records().isEmpty());
    EXPECT_EQ(persons(), before);
    EXPECT_FALSE(QFileInfo::exists(gsApplicationMdb + QStringLiteral("-journal")));
}

// SIGTERM in the middle of an export: the file it replaces stays as it was, and its work file, lock
// file and record go.
TEST_F(EndOnSignal, AnExportStopsAndLeavesTheOldFileAndNoWorkFile)
{
    demoExport();
    const QString file = dir.filePath(QStringLiteral("ZefraExp040506.mdb"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the export before");
    }
    eng::Database source = eng::DBEngine::instance().openDatabase(mSending);
    raiseAtFirstTurn(SIGTERM);
    bool failed = false;
    try {
        ui::LongJob job;
        exchange::gExport_WriteRegular(source, file, catalogue(source), {}, [&job](qint64 rows, qint64 total) { job.step(rows, total); });
    } catch (const eng::RaisedError&) {
        failed = true;
    }
    processEventsUntilEnded();
    EXPECT_TRUE(mRaised);
    EXPECT_TRUE(failed);
    EXPECT_EQ(exitCode, 128 + SIGTERM);
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the export before"));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.part*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(gsWorkFileRecords_Folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}
