#include "shell/AdministratorFixture.h"

#include "platform/ui/LongJob.h"
#include "support/ForkedChild.h"
#include "support/KilledWriter.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

using namespace zefra;
namespace eng = platform::engine;

class Compact : public AdministratorFixture {
protected:
    QString inInstall(const char* name) const { return gsApplicationMdb_Dir + u'/' + QLatin1String(name); }
    void postCourseResults() { main->mnuTraining_PostCourseResults->trigger(); }
    const QString kNoCourse = QStringLiteral("You must schedule training before using this option.");
    int groupRows()
    {
        return gdbApplication.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_zefra_uac_ago_groups")).toInt();
    }
};

TEST_F(Compact, ReplacesTheDatabaseByItsCompactedCopyAndKeepsABackup)
{
    const int before = groupRows();
    recorder.answer(platform::ui::OK);
    recorder.answer(platform::ui::OK);
    compact();
    EXPECT_EQ(recorder.records().size(), 2);
    EXPECT_EQ(recorder.records().last().text, QStringLiteral("Database successfully compacted."));
    EXPECT_TRUE(QFileInfo::exists(inInstall("ZefraCMPBU.mdb")));
    EXPECT_FALSE(QFileInfo::exists(inInstall("Zefra_temp.mdb")));
    ASSERT_TRUE(gdbApplication.isOpen());
    EXPECT_EQ(groupRows(), before);
}

// The notice about the backup waits for the user with the database free: another program writes
// meanwhile without waiting, and the backup then holds exactly what is compacted, that write too.
TEST_F(Compact, TheDatabaseIsFreeWhileTheBackupNoticeWaits)
{
    const auto writeNow = [](const QString& path, const char* sql) -> QString {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); // no busy timeout: a held lock refuses at once
        const QString failure = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return failure;
    };
    const auto rowsIn = [](const QString& path) {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        int rows = -1;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT count(*) FROM during_notice", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            rows = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return rows;
    };
    const QString file = gsApplicationMdb;
    recorder.whileNextBoxOpen(
        [&] { return writeNow(file, "CREATE TABLE during_notice (x); INSERT INTO during_notice VALUES (1);"); });
    recorder.answer(platform::ui::OK);
    recorder.answer(platform::ui::OK);
    compact();
    EXPECT_TRUE(recorder.failures().isEmpty()) << qPrintable(recorder.failures().join(u'\n'));
    ASSERT_EQ(recorder.records().size(), 2);
    EXPECT_EQ(recorder.records().last().text, QStringLiteral("Database successfully compacted."));
    EXPECT_EQ(rowsIn(inInstall("ZefraCMPBU.mdb")), 1);
    ASSERT_TRUE(gdbApplication.isOpen());
    EXPECT_EQ(gdbApplication.lookup(eng::SqlFragment("SELECT count(*) FROM during_notice")).toInt(), 1);
}

TEST_F(Compact, ASecondProcessHoldingTheDatabaseLeavesItUntouchedAndOpen)
{
    testsupport::Pipe ready(testsupport::Pipe::FromChild);
    testsupport::Pipe done(testsupport::Pipe::ToChild);
    const QString file = gsApplicationMdb;
    const pid_t child = testsupport::startChild([&] {
        eng::DBEngine engine;
        eng::Database held = engine.openDatabase(file);
        ready.signal();
        done.wait();
        held.close();
        return 0;
    });
    ASSERT_TRUE(ready.wait());
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    recorder.answer(platform::ui::OK);
    compact();
    done.signal();
    EXPECT_EQ(testsupport::waitChild(child), 0);
    ASSERT_EQ(recorder.records().size(), 1);
    EXPECT_EQ(recorder.records().first().text,
              QStringLiteral("There are other people using the database. Please ask them to leave the Zefra software until "
                             "the Import function is complete."));
    EXPECT_FALSE(QFileInfo::exists(inInstall("ZefraCMPBU.mdb")));
    ASSERT_TRUE(gdbApplication.isOpen());
    EXPECT_GT(groupRows(), 0);
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

// Another program (a plain SQLite connection, not Zefra) in the middle of reading the database or of
// a write transaction has it as much as another workstation: Compact ends with the message about
// other people and replaces nothing, and that program's transaction then ends as it would have.
TEST_F(Compact, AnotherProgramReadingOrWritingKeepsTheDatabaseInPlace)
{
    sqlOn(gsApplicationMdb, "CREATE TABLE scratch (x LONGTEXT)");
    const int busyTimeout = eng::DBEngine::instance().busyTimeoutMs();
    eng::DBEngine::instance().setBusyTimeoutMs(200);
    struct Holder {
        const char* what;
        const char* begin;
        int rowsAfter;
    };
    const Holder holders[] = {{"reading", "BEGIN; SELECT count(*) FROM tbl_zefra_uac_ago_groups;", 1},
                              {"writing", "BEGIN IMMEDIATE; INSERT INTO scratch VALUES ('held');", 3}};
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.what);
        recorder.reset();
        testsupport::Pipe ready(testsupport::Pipe::FromChild);
        testsupport::Pipe done(testsupport::Pipe::ToChild);
        const QByteArray file = QFile::encodeName(gsApplicationMdb);
        const pid_t child = testsupport::startChild([&] {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                return 100;
            sqlite3_busy_timeout(db, 5000);
            if (sqlite3_exec(db, holder.begin, nullptr, nullptr, nullptr) != SQLITE_OK)
                return 101;
            ready.signal();
            done.wait();
            // Its commit, and a write after it, go into the file it began in.
            int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(db, "INSERT INTO scratch VALUES ('after')", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            return rc;
        });
        ASSERT_TRUE(ready.wait());
        recorder.answer(platform::ui::OK);
        compact();
        done.signal();
        EXPECT_EQ(testsupport::waitChild(child), SQLITE_OK);
        ASSERT_EQ(recorder.records().size(), 1);
        EXPECT_EQ(recorder.records().first().text,
                  QStringLiteral("There are other people using the database. Please ask them to leave the Zefra software "
                                 "until the Import function is complete."));
        EXPECT_FALSE(QFileInfo::exists(inInstall("ZefraCMPBU.mdb")));
        ASSERT_TRUE(gdbApplication.isOpen());
        EXPECT_EQ(gdbApplication.lookup(eng::SqlFragment("SELECT count(*) FROM scratch")).toInt(), holder.rowsAfter);
    }
    eng::DBEngine::instance().setBusyTimeoutMs(busyTimeout);
}

// Another tool has the database open in WAL mode, a committed row still in its -wal: Compact is
// refused and the database, never touched, does not open again either while that tool has it. It is
// told as the start tells it (the engine's words for a locked database), never as a database that
// could not be restored, and opened again once that message is read: open when the tool let go
// meanwhile, else the program goes on without it and opens it whole at the next use of a menu after
// the tool let go; a use before is told why, as the start tells it.
TEST_F(Compact, ADatabaseAnotherToolHoldsInWalModeIsToldAsLockedNotAsLost)
{
    sqlOn(gsApplicationMdb, "CREATE TABLE scratch (x LONGTEXT)");
    const int busyTimeout = eng::DBEngine::instance().busyTimeoutMs();
    eng::DBEngine::instance().setBusyTimeoutMs(200);
    const QByteArray file = QFile::encodeName(gsApplicationMdb);
    for (const bool letsGoWhileTold : {false, true}) {
        SCOPED_TRACE(letsGoWhileTold ? "the tool lets go while the message shows" : "the tool keeps it");
        gCloseApplicationDatabase();
        sqlOn(gsApplicationMdb, "DELETE FROM scratch");
        gOpenApplicationDatabase(gsApplicationMdb);
        testsupport::Pipe ready(testsupport::Pipe::FromChild);
        testsupport::Pipe done(testsupport::Pipe::ToChild);
        const pid_t child = testsupport::startChild([&] {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                return 100;
            if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; INSERT INTO scratch VALUES ('held');", nullptr, nullptr, nullptr) !=
                SQLITE_OK)
                return 101;
            ready.signal();
            done.wait();
            sqlite3_close(db);
            return 0;
        });
        ASSERT_TRUE(ready.wait());
        int childEnd = -1;
        const auto letGo = [&] {
            if (childEnd < 0) {
                done.signal();
                childEnd = testsupport::waitChild(child);
            }
        };
        recorder.reset();
        recorder.whileNextBoxOpen([] { return QString(); });
        recorder.whileNextBoxOpen([&] {
            if (letsGoWhileTold)
                letGo();
            return QString();
        });
        recorder.answer(platform::ui::OK);
        recorder.answer(platform::ui::OK);
        compact();
        EXPECT_EQ(gdbApplication.isOpen(), letsGoWhileTold);
        if (!letsGoWhileTold) {
            // A use while the tool still has it is told as the start tells it; nothing ends the program.
            recorder.answer(platform::ui::OK);
            EXPECT_NO_THROW(postCourseResults());
            ASSERT_EQ(recorder.records().size(), 3);
            EXPECT_EQ(recorder.records().last().text, QStringLiteral("Couldn't update; currently locked by another user."));
            EXPECT_FALSE(gdbApplication.isOpen());
        }
        letGo();
        EXPECT_EQ(childEnd, 0);
        ASSERT_EQ(recorder.records().size(), letsGoWhileTold ? 2 : 3);
        EXPECT_EQ(recorder.records().first().text,
                  QStringLiteral("There are other people using the database. Please ask them to leave the Zefra software "
                                 "until the Import function is complete."));
        EXPECT_EQ(recorder.records().at(1).text, QStringLiteral("Couldn't update; currently locked by another user."));
        EXPECT_EQ(recorder.records().at(1).title, platform::ui::applicationTitle());
        EXPECT_FALSE(QFileInfo::exists(inInstall("ZefraCMPBU.mdb")));
        // The next use of a menu opens it, now that the tool let go, and reads it.
        recorder.reset();
        recorder.answer(platform::ui::OK);
        EXPECT_NO_THROW(postCourseResults());
        ASSERT_EQ(recorder.records().size(), 1);
        EXPECT_EQ(recorder.records().first().text, kNoCourse);
        ASSERT_TRUE(gdbApplication.isOpen());
        EXPECT_EQ(gdbApplication.lookup(eng::SqlFragment("SELECT count(*) FROM scratch")).toInt(), 1);
    }
    eng::DBEngine::instance().setBusyTimeoutMs(busyTimeout);
}

// Something that is no file of ours at a name the compact writes (its work file or that file's
// journal, the backup's work file and its journal, the backup's lock file), a link (to a file or to
// nothing) or a folder, is named so that the user can remove it, before anything is copied; it is
// neither followed nor removed, and the database stays as it was, open.
TEST_F(Compact, ALinkOrFolderAtAWorkFilesNameIsNamedAndLeftAsItIs)
{
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
    {
        QFile f(elsewhere);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not the program's");
    }
    const int before = groupRows();
    for (const char* name : {"Zefra_temp.mdb", "Zefra_temp.mdb-journal", "ZefraCMPBU.mdb.part",
                             "ZefraCMPBU.mdb.part-journal", "ZefraCMPBU.mdb.lock"}) {
        for (const char* kind : {"a link to a file", "a link to nothing", "a folder"}) {
            SCOPED_TRACE(std::string(name) + ": " + kind);
            const QString path = inInstall(name);
            const std::string k = kind;
            if (k == "a folder")
                ASSERT_TRUE(QDir().mkpath(path));
            else
                ASSERT_TRUE(QFile::link(k == "a link to a file" ? elsewhere : dir.filePath(QStringLiteral("gone")), path));
            recorder.reset();
            recorder.answer(platform::ui::OK);
            compact();
            ASSERT_EQ(recorder.records().size(), 1);
            EXPECT_EQ(recorder.records().first().text,
                      QStringLiteral("75 : Path/File access error: cannot create '%1': File exists.").arg(path));
            EXPECT_EQ(QFileInfo(path).isSymLink(), k != "a folder");
            EXPECT_EQ(QFileInfo(path).isDir(), k == "a folder");
            ASSERT_TRUE(gdbApplication.isOpen());
            EXPECT_EQ(groupRows(), before);
            if (k == "a folder")
                ASSERT_TRUE(QDir().rmdir(path));
            else
                ASSERT_TRUE(QFile::remove(path));
        }
    }
    QFile kept(elsewhere);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not the program's"));
}

// The compacted copy fails its check (here it is gone from its folder while it is written): the
// original, never touched, stays in place and open, and nothing of the copy is left.
TEST_F(Compact, AFailedCompactLeavesTheOriginalInPlace)
{
    const int before = groupRows();
    const QString work = inInstall("Zefra_temp.mdb");
    bool removed = false;
    platform::ui::LongJob::setTurnInterval(0);
    platform::ui::LongJob::setAfterTurn([&] {
        if (!removed && QFileInfo::exists(work))
            removed = QFile::remove(work);
    });
    recorder.answer(platform::ui::OK);
    recorder.answer(platform::ui::OK);
    compact();
    platform::ui::LongJob::setAfterTurn({});
    platform::ui::LongJob::setTurnInterval(100);
    ASSERT_TRUE(removed);
    ASSERT_EQ(recorder.records().size(), 2);
    EXPECT_EQ(recorder.records().last().text, QStringLiteral("The compact operation failed but your database was "
                                                            "restored automatically. If this problem persists please "
                                                            "ask for help."));
    ASSERT_TRUE(gdbApplication.isOpen());
    EXPECT_EQ(gdbApplication.name(), gsApplicationMdb);
    EXPECT_EQ(groupRows(), before);
    EXPECT_EQ(QDir(gsApplicationMdb_Dir).entryList({QStringLiteral("Zefra_temp.mdb*")}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

TEST_F(Compact, AfterAWorkstationDiedMidTransactionTheBackupAndTheDatabaseHoldWhatWasCommitted)
{
    sqlOn(gsApplicationMdb, "CREATE TABLE scratch (x LONGTEXT)");
    const int before = groupRows();
    // Nobody reads the database after the death, so the hot journal is still pending at the compact.
    ASSERT_TRUE(testsupport::killWriterMidTransaction(gsApplicationMdb, QStringLiteral("scratch")));
    recorder.answer(platform::ui::OK);
    recorder.answer(platform::ui::OK);
    compact();
    ASSERT_EQ(recorder.records().size(), 2);
    EXPECT_EQ(recorder.records().last().text, QStringLiteral("Database successfully compacted."));
    for (const QString& file : {gsApplicationMdb, inInstall("ZefraCMPBU.mdb")}) {
        SCOPED_TRACE(file.toStdString());
        eng::DBEngine other;
        eng::Database db = other.openDatabase(file);
        EXPECT_EQ(db.lookup(eng::SqlFragment("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        EXPECT_EQ(db.lookup(eng::SqlFragment("SELECT count(*) FROM scratch")).toInt(), 0);
        EXPECT_EQ(db.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_zefra_uac_ago_groups")).toInt(), before);
    }
}

// What a compact that died left (its work file and journal, its backup's work file and journal, the
// backup's lock file) goes with the next compact, and no compact leaves a work file or lock file of
// its own: the second compact, whose backup copy takes the lock of the backup it replaces, too.
TEST_F(Compact, RemovesWhatADeadCompactLeftAndLeavesNoWorkFileOfItsOwn)
{
    const QStringList left{QStringLiteral("Zefra_temp.mdb"), QStringLiteral("Zefra_temp.mdb-journal"),
                           QStringLiteral("ZefraCMPBU.mdb.part"), QStringLiteral("ZefraCMPBU.mdb.part-journal"),
                           QStringLiteral("ZefraCMPBU.mdb.lock")};
    for (const QString& name : left) {
        QFile f(gsApplicationMdb_Dir + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left by a compact that was killed");
    }
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        recorder.reset();
        recorder.answer(platform::ui::OK);
        recorder.answer(platform::ui::OK);
        compact();
        ASSERT_EQ(recorder.records().size(), 2);
        EXPECT_EQ(recorder.records().last().text, QStringLiteral("Database successfully compacted."));
        for (const QString& name : left)
            EXPECT_FALSE(QFileInfo::exists(gsApplicationMdb_Dir + u'/' + name)) << name.toStdString();
        EXPECT_TRUE(QFileInfo(inInstall("ZefraCMPBU.mdb")).isFile());
        ASSERT_TRUE(gdbApplication.isOpen());
    }
}

// Another tool switched the database to WAL mode and was killed with 50 committed rows still in the
// -wal file, while the program had it open: the backup holds those rows, as the compacted database
// does, both in the rollback journal's mode, and no -wal or -shm file stays in the folder.
TEST_F(Compact, ADatabaseLeftInWalModeIsBackedUpWhole)
{
    ASSERT_TRUE(testsupport::killToolInWalMode(gsApplicationMdb));
    recorder.answer(platform::ui::OK);
    recorder.answer(platform::ui::OK);
    compact();
    ASSERT_EQ(recorder.records().size(), 2);
    EXPECT_EQ(recorder.records().last().text, QStringLiteral("Database successfully compacted."));
    gCloseApplicationDatabase();
    for (const QString& path : {gsApplicationMdb, inInstall("ZefraCMPBU.mdb")}) {
        SCOPED_TRACE(path.toStdString());
        QFile header(path);
        ASSERT_TRUE(header.open(QIODevice::ReadOnly));
        EXPECT_EQ(header.read(20).mid(18, 2), QByteArray("\x01\x01", 2)); // the rollback journal's
        header.close();
        eng::DBEngine other;
        eng::Database db = other.openDatabase(path, false, true);
        EXPECT_EQ(db.lookup(eng::SqlFragment("SELECT count(*) FROM w")).toInt(), 50);
        db.close();
    }
    EXPECT_EQ(QDir(gsApplicationMdb_Dir).entryList({QStringLiteral("*-wal"), QStringLiteral("*-shm"), QStringLiteral("*.part*")},
                                                   QDir::Files | QDir::Hidden),
              QStringList());
}

// The progress line moves through every step of the compact: the backup's copy and its check, the
// compacted copy and its check, each counting its pages again from the start up to its end. The
// checks read every page and then the tables' pages again: here, a table as large as its index, their
// counts reach near their end before the step's last count. The compacted copy counts the pages it
// reads, all of them, though it writes fewer (the index's pages were not full).
TEST_F(Compact, TheProgressMovesThroughEveryStep)
{
    sqlOn(gsApplicationMdb, "CREATE TABLE bulk (x)");
    sqlOn(gsApplicationMdb, "CREATE INDEX bulk_x ON bulk (x)");
    sqlOn(gsApplicationMdb, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
                            "INSERT INTO bulk SELECT randomblob(700) FROM n");
    // Each step's counts as the line shows them: a new step starts where the count goes back.
    QList<QList<int>> steps;
    platform::ui::LongJob::setTurnInterval(0);
    platform::ui::LongJob::setAfterTurn([&] {
        if (main->prgJob->isHidden())
            return;
        const int value = main->prgJob->value();
        if (steps.isEmpty() || (!steps.last().isEmpty() && value < steps.last().last()))
            steps.append(QList<int>());
        if (steps.last().isEmpty() || steps.last().last() != value)
            steps.last().append(value);
    });
    recorder.answer(platform::ui::OK);
    recorder.answer(platform::ui::OK);
    compact();
    platform::ui::LongJob::setAfterTurn({});
    platform::ui::LongJob::setTurnInterval(100);
    ASSERT_EQ(recorder.records().last().text, QStringLiteral("Database successfully compacted."));
    // Counted in thousandths of the step.
    ASSERT_EQ(steps.size(), 4);
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        ASSERT_GE(steps[step].size(), 3);
        EXPECT_EQ(steps[step].last(), 1000);
    }
    // The compacted copy and the checks move in small steps all the way.
    for (int step = 1; step < 4; ++step)
        for (qsizetype i = 1; i < steps[step].size(); ++i)
            EXPECT_LE(steps[step][i] - steps[step][i - 1], 400) << step;
    for (const int check : {1, 3}) {
        SCOPED_TRACE(check);
        EXPECT_LT(steps[check].first(), 300);
        EXPECT_GE(steps[check][steps[check].size() - 2], 900);
    }
}
