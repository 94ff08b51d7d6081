#include "EngineFixture.h"

#include "support/FifoProbe.h"
#include "support/ForkedChild.h"
#include "support/FullDisk.h"
#include "support/GroupMember.h"
#include "support/KilledWriter.h"
#include "support/WriteModeWatch.h"

#include "platform/engine/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace platform::engine;

class Files : public EngineFixture {
protected:
    void SetUp() override { makeApp(); }
    // The application database in the fixture's folder.
    void makeApp()
    {
        app = path(QStringLiteral("app.db"));
        create(QStringLiteral("app.db"),
               QStringLiteral("CREATE TABLE tbl_version (v TEXT(10) COLLATE NOCASE); INSERT INTO tbl_version VALUES ('V5.0.0');"
                              "CREATE TABLE big (x LONGTEXT COLLATE NOCASE);"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                              " INSERT INTO big SELECT hex(randomblob(500)) FROM n; DELETE FROM big WHERE rowid > 20;"))
            .close();
    }
    // The database in `shared`, which another account of the group reaches, made an installation's
    // folder: the folder's group.
    gid_t useSharedFolder(const testsupport::ReachableFolder& shared)
    {
        useFolder(shared.path());
        makeApp();
        return testsupport::shareFolder(folder());
    }
    QString app;
};

TEST_F(Files, CompactWritesASmallerCopyAndRefusesWhatItMust)
{
    const QString out = path(QStringLiteral("compact.db"));
    engine.compactDatabase(app, out);
    EXPECT_LT(QFileInfo(out).size(), QFileInfo(app).size());
    Database copy = engine.openDatabase(out);
    EXPECT_EQ(copy.lookup("SELECT v FROM tbl_version").toString(), QStringLiteral("V5.0.0"));
    EXPECT_EQ(copy.lookup("SELECT count(*) FROM big").toInt(), 20);
    copy.close();

    EXPECT_EQ(errorOf([&] { engine.compactDatabase(app, out); }), 3204); // target exists
    const QString out2 = path(QStringLiteral("compact2.db"));
    Database inUse = engine.openDatabase(app);
    EXPECT_EQ(errorOf([&] { engine.compactDatabase(app, out2); }), 70);
    EXPECT_EQ(errorOf([&] { engine.copyDatabaseFile(app, path(QStringLiteral("backup.db"))); }), 70);
    EXPECT_FALSE(QFileInfo::exists(out2));
    inUse.close();
    engine.copyDatabaseFile(app, path(QStringLiteral("backup.db")));
    engine.copyDatabaseFile(app, path(QStringLiteral("backup.db"))); // replaces an older copy
    EXPECT_EQ(engine.openDatabase(path(QStringLiteral("backup.db"))).lookup("SELECT count(*) FROM big").toInt(), 20);
}

// Another workstation died mid-transaction: its uncommitted pages are in the file and a hot journal
// lies beside it. The backup copy and the compacted copy hold the committed data and are sound.
TEST_F(Files, CopyAndCompactAfterAWorkstationDiedMidTransaction)
{
    const auto sound = [this](const QString& file) {
        Database db = engine.openDatabase(file);
        const QString check = db.lookup("PRAGMA integrity_check").toString();
        const int rows = db.lookup("SELECT count(*) FROM big").toInt();
        db.close();
        return check == u"ok" && rows == 20;
    };
    ASSERT_TRUE(testsupport::killWriterMidTransaction(app, QStringLiteral("big")));
    const QString backup = path(QStringLiteral("backup.db"));
    engine.copyDatabaseFile(app, backup);
    EXPECT_TRUE(sound(backup));
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral(".part")));

    ASSERT_TRUE(testsupport::killWriterMidTransaction(app, QStringLiteral("big")));
    const QString out = path(QStringLiteral("compact.db"));
    engine.compactDatabase(app, out);
    EXPECT_TRUE(sound(out));
    EXPECT_TRUE(sound(app));

    // A damaged source gives no copy at all, and an older copy stays as it was.
    QFile damaged(app);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.seek(4096);
    damaged.write(QByteArray(8192, '\x5a'));
    damaged.close();
    EXPECT_NE(errorOf([&] { engine.copyDatabaseFile(app, backup); }), 0);
    EXPECT_TRUE(sound(backup));
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral(".part")));
    // The same for the byte copy of a taken database (Compact's backup).
    {
        std::unique_ptr<TakenDatabase> taken = engine.takeDatabase(app);
        EXPECT_NE(errorOf([&] { taken->copyTo(backup); }), 0);
    }
    EXPECT_TRUE(sound(backup));
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral(".part")));
}

// Another tool left the database in WAL mode, 50 committed rows still in its -wal when it was killed.
// The byte copy of the taken database (Compact's backup) and its compacted copy hold them all, both
// end in the rollback journal every workstation uses, and no -wal or -shm stays beside any of them.
TEST_F(Files, ADatabaseLeftInWalModeIsCopiedWholeAndEndsInRollbackMode)
{
    ASSERT_TRUE(testsupport::killToolInWalMode(app));
    const QString backup = path(QStringLiteral("backup.db"));
    const QString compacted = path(QStringLiteral("compact.db"));
    {
        std::unique_ptr<TakenDatabase> taken = engine.takeDatabase(app);
        taken->copyTo(backup);
        taken->compactInto(compacted);
    }
    for (const QString& file : {app, backup, compacted}) {
        SCOPED_TRACE(file.toStdString());
        // The header's read and write versions: 1 for the rollback journal, 2 for WAL.
        QFile header(file);
        ASSERT_TRUE(header.open(QIODevice::ReadOnly));
        EXPECT_EQ(header.read(20).mid(18, 2), QByteArray("\x01\x01", 2));
        header.close();
        Database db = engine.openDatabase(file, false, true);
        EXPECT_EQ(db.lookup("SELECT count(*) FROM w").toInt(), 50);
        EXPECT_EQ(db.lookup("PRAGMA quick_check").toString(), QStringLiteral("ok"));
        db.close();
    }
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*-wal"), QStringLiteral("*-shm"), QStringLiteral("*.part*")},
                                       QDir::Files | QDir::Hidden),
              QStringList());
}

// A copy that fills its disk names that disk and the copy it was making, told while its work file still
// takes its room: once the work file is gone the disk has room again, and the message would blame
// SQLite's temporary folder. The work file goes all the same.
TEST_F(Files, ACopyThatFillsItsDiskNamesThatDisk)
{
    create(QStringLiteral("six.db"), QStringLiteral("CREATE TABLE b (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                                    "SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO b SELECT randomblob(2000) FROM n;"))
        .close();
    const QString source = path(QStringLiteral("six.db"));
    const QString disk = path(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString full = QStringLiteral("Not enough space on disk: the disk that holds '%1' is full, so '%2' could not be written.");
    const int rc = testsupport::inFullDisk(
        disk,
        [&] {
            DBEngine own;
            QStringList wrong;
            for (const bool compact : {false, true}) {
                const QString target = disk + (compact ? QStringLiteral("/Zefra_temp.mdb") : QStringLiteral("/ZefraCMPBU.mdb"));
                try {
                    std::unique_ptr<TakenDatabase> taken = own.takeDatabase(source);
                    if (compact)
                        taken->compactInto(target);
                    else
                        taken->copyTo(target);
                    wrong << QStringLiteral("written: ") + target;
                } catch (const RaisedError& e) {
                    if (e.number() != 3026 || e.description() != full.arg(disk, target))
                        wrong << QString::number(e.number()) + QStringLiteral(" : ") + e.description();
                }
                const QStringList left = QDir(disk).entryList(QDir::Files | QDir::Hidden);
                if (!left.isEmpty())
                    wrong << QStringLiteral("left: ") + left.join(u' ');
            }
            std::fputs(qPrintable(wrong.join(u'\n')), stderr);
            return wrong.isEmpty() ? 0 : 1;
        },
        "4m", false);
    if (rc == testsupport::kNoFullDisk)
        GTEST_SKIP() << "no small disk can be mounted here (needs root with CAP_SYS_ADMIN)";
    EXPECT_EQ(rc, 0);
}

// Replacing a database somebody has open would pull the file from under them.
TEST_F(Files, CopyAndMoveDoNotReplaceADatabaseInUse)
{
    const QString target = path(QStringLiteral("target.db"));
    engine.copyDatabaseFile(app, target);
    Database inUse = engine.openDatabase(target);
    EXPECT_EQ(errorOf([&] { engine.copyDatabaseFile(app, target); }), 70);
    const QString work = path(QStringLiteral("work.db"));
    engine.compactDatabase(app, work);
    EXPECT_EQ(errorOf([&] { engine.moveDatabaseFile(work, target); }), 70);
    inUse.close();
    engine.moveDatabaseFile(work, target);
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(engine.openDatabase(target).lookup("SELECT count(*) FROM big").toInt(), 20);
}

// Another program (a plain SQLite connection: no engine, no lock file) in the middle of a read or of
// a write transaction has the database as much as an engine that opened it: every operation that
// needs it free refuses with 70, and a take keeps that program out until it is let go, so that the
// file replaced under the take loses nothing it wrote.
TEST_F(Files, AnotherProgramReadingOrWritingHoldsTheDatabase)
{
    engine.setBusyTimeoutMs(100);
    Database scratch = engine.openDatabase(app);
    scratch.execute("CREATE TABLE scratch (x TEXT(10) COLLATE NOCASE)");
    scratch.close();
    const QString target = path(QStringLiteral("target.db"));
    engine.copyDatabaseFile(app, target);
    struct Holder {
        const char* what;
        const char* begin;
    };
    const Holder holders[] = {{"reading", "BEGIN; SELECT count(*) FROM big;"},
                              {"writing", "BEGIN IMMEDIATE; INSERT INTO scratch VALUES ('held');"}};
    for (const Holder& holder : holders) {
        for (const QString& file : {app, target}) {
            SCOPED_TRACE(std::string(holder.what) + " " + QFileInfo(file).fileName().toStdString());
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, holder.begin, nullptr, nullptr, nullptr), SQLITE_OK);
            const QString work = path(QStringLiteral("work.db"));
            QFile::remove(work);
            if (file == app) {
                EXPECT_EQ(errorOf([&] { engine.compactDatabase(app, work); }), 70);
                EXPECT_EQ(errorOf([&] { engine.copyDatabaseFile(app, path(QStringLiteral("copy.db"))); }), 70);
                EXPECT_EQ(errorOf([&] { engine.takeDatabase(app); }), 70);
            } else {
                EXPECT_EQ(errorOf([&] { engine.copyDatabaseFile(app, target); }), 70);
                engine.compactDatabase(app, work);
                EXPECT_EQ(errorOf([&] { engine.moveDatabaseFile(work, target); }), 70);
            }
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("copy.db"))));
            // The other program's transaction ends as it would have, in the file it began in.
            EXPECT_EQ(sqlite3_exec(other, "COMMIT; INSERT INTO scratch VALUES ('after');", nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(other);
            sqlite3_close(other);
        }
    }
    Database after = engine.openDatabase(app);
    EXPECT_EQ(after.lookup("SELECT count(*) FROM scratch").toInt(), 3);
    after.close();

    // Taken: nobody reads or writes it until the compacted copy has replaced it and the take is let go.
    const QString work = path(QStringLiteral("work.db"));
    QFile::remove(work);
    // Read before it is taken: closing a handle on the file in this process would end SQLite's locks.
    const auto bytesOf = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray original = bytesOf(app);
    std::unique_ptr<TakenDatabase> taken = engine.takeDatabase(app);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(app).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "SELECT count(*) FROM scratch", nullptr, nullptr, nullptr), SQLITE_BUSY);
    EXPECT_EQ(errorOf([&] { engine.openDatabase(app).close(); }), 3356);
    taken->copyTo(path(QStringLiteral("copy.db")));
    // The backup is the file's own bytes, and making it let go of none of SQLite's locks: as another
    // process sees them (SQLite answers this one from its own record of them).
    EXPECT_EQ(bytesOf(path(QStringLiteral("copy.db"))), original);
    const QByteArray appName = QFile::encodeName(app);
    const pid_t child = testsupport::startChild([&] {
        const int fd = ::open(appName.constData(), O_RDWR);
        struct flock shared = {};
        shared.l_type = F_WRLCK;
        shared.l_whence = SEEK_SET;
        shared.l_start = 0x40000002; // SQLite's shared bytes
        shared.l_len = 510;
        return fd >= 0 && ::fcntl(fd, F_GETLK, &shared) == 0 && shared.l_type != F_UNLCK ? 0 : 1;
    });
    EXPECT_EQ(testsupport::waitChild(child), 0);
    taken->compactInto(work);
    taken->replaceWith(work);
    EXPECT_EQ(errorOf([&] { taken->compactInto(path(QStringLiteral("again.db"))); }), 3420);
    EXPECT_EQ(errorOf([&] { engine.openDatabase(app).close(); }), 3356);
    taken.reset();
    sqlite3_close(other);
    Database compacted = engine.openDatabase(app);
    EXPECT_EQ(compacted.lookup("SELECT count(*) FROM scratch").toInt(), 3);
    EXPECT_EQ(compacted.lookup("SELECT count(*) FROM big").toInt(), 20);
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(engine.openDatabase(path(QStringLiteral("copy.db"))).lookup("SELECT count(*) FROM scratch").toInt(), 3);
}

// An open database's file copied byte for byte: its own bytes, counted as they go; never beside a
// write of its own connection, nor beside another program's write that has begun changing the file.
TEST_F(Files, AnOpenDatabaseIsCopiedByteForByte)
{
    engine.setBusyTimeoutMs(100);
    const auto bytesOf = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray original = bytesOf(app);
    Database db = engine.openDatabase(app);
    const QString copy = path(QStringLiteral("copy.db"));
    const auto emptyFile = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    };
    ASSERT_TRUE(emptyFile(copy));
    qint64 lastDone = 0;
    qint64 lastTotal = 0;
    db.copyFileTo(copy, [&](qint64 done, qint64 total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
    });
    EXPECT_EQ(lastTotal, original.size());
    EXPECT_EQ(lastDone, lastTotal);
    EXPECT_EQ(bytesOf(copy), original);
    EXPECT_EQ(engine.openDatabase(copy).lookup("SELECT count(*) FROM big").toInt(), 20);

    // Within a transaction of its own: changed pages may not be in the file yet.
    ASSERT_TRUE(emptyFile(copy));
    {
        Workspace ws = db.workspace();
        Transaction tx(ws);
        db.execute("INSERT INTO big VALUES ('mine')");
        EXPECT_EQ(errorOf([&] { db.copyFileTo(copy); }), 3049);
    }
    EXPECT_EQ(QFileInfo(copy).size(), 0);

    // Another program's write that has begun putting its pages into the file holds it: no copy.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(app).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA cache_size = 1; BEGIN; INSERT INTO big SELECT x FROM big; INSERT INTO big SELECT x FROM big;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_NE(errorOf([&] { db.copyFileTo(copy); }), 0);
    EXPECT_EQ(QFileInfo(copy).size(), 0);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Once it is over (rolled back, its free pages may keep what it wrote).
    db.copyFileTo(copy);
    EXPECT_EQ(bytesOf(copy), bytesOf(app));
    EXPECT_EQ(engine.openDatabase(copy).lookup("SELECT count(*) FROM big").toInt(), 20);
}

// A database left in WAL mode, its committed rows still in the log beside it: the copy holds every
// row (the log written into the file first), or none is made; never a copy that lacks them.
TEST_F(Files, AnOpenDatabaseInWalModeIsCopiedWithEveryRowOrNotAtAll)
{
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(app).constData(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_db_config(writer, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(writer,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                           "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 50) INSERT INTO big SELECT 'wal' FROM s;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(writer);
    ASSERT_GT(QFileInfo(app + QStringLiteral("-wal")).size(), 0);
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "opened read-only" : "opened to write");
        Database db = engine.openDatabase(app, false, readOnly);
        const QString copy = path(QStringLiteral("copy.db"));
        QFile::remove(copy);
        const int error = errorOf([&] { db.copyFileTo(copy); });
        if (error == 0)
            EXPECT_EQ(engine.openDatabase(copy, false, true).lookup("SELECT count(*) FROM big WHERE x = 'wal'").toInt(), 50);
        else
            EXPECT_FALSE(QFileInfo(copy).size() > 0 && QFileInfo(copy).size() < QFileInfo(app).size());
        db.close();
    }
}

// A snapshot only reads its source, beside those who have it open (where a compact refuses), and
// copies its links as they are without opening what they name.
TEST_F(Files, ASnapshotCopiesADatabaseOthersHaveOpen)
{
    Database rpts = create(QStringLiteral("rpts.db"), QStringLiteral("CREATE TABLE tbl_local (n INTEGER); INSERT INTO tbl_local VALUES (7);"));
    rpts.appendTableDef(TableDef{QStringLiteral("tbl_version"), QStringLiteral(";DATABASE=") + app, QStringLiteral("tbl_version"), {}});
    const QString out = path(QStringLiteral("snapshot.db"));
    EXPECT_EQ(errorOf([&] { engine.compactDatabase(path(QStringLiteral("rpts.db")), out); }), 70);
    Database inUse = engine.openDatabase(app);
    engine.snapshotDatabase(path(QStringLiteral("rpts.db")), out);
    EXPECT_EQ(errorOf([&] { engine.snapshotDatabase(path(QStringLiteral("rpts.db")), out); }), 3204);
    rpts.close();
    inUse.close();
    QFile gone(app);
    ASSERT_TRUE(gone.remove());
    Database copy = engine.openDatabase(out);
    EXPECT_EQ(copy.lookup("SELECT n FROM tbl_local").toInt(), 7);
    EXPECT_EQ(copy.tableDef(QStringLiteral("tbl_version")).connect, QStringLiteral(";DATABASE=") + app);
}

// A link whose database this account cannot open (here: a file that is no database) fails when it
// is read, as a missing one does; the database itself opens, so the link can be pointed elsewhere.
TEST_F(Files, ALinkToADatabaseThatCannotBeOpenedFailsWhenRead)
{
    const QString garbage = path(QStringLiteral("garbage.db"));
    Database rpts = create(QStringLiteral("rpts.db"), QStringLiteral("CREATE TABLE tbl_local (n INTEGER);"));
    rpts.appendTableDef(TableDef{QStringLiteral("tbl_version"), QStringLiteral(";DATABASE=") + app, QStringLiteral("tbl_version"), {}});
    rpts.close();
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
    f.close();
    {
        Database edit = engine.openDatabase(path(QStringLiteral("rpts.db")));
        edit.execute(SqlFragment("UPDATE engine_links SET connect = ?", {QStringLiteral(";DATABASE=") + garbage}));
        edit.close();
    }
    engine.errors().clear();
    rpts = engine.openDatabase(path(QStringLiteral("rpts.db")));
    EXPECT_TRUE(engine.errors().isEmpty());
    EXPECT_EQ(rpts.lookup("SELECT count(*) FROM tbl_local").toInt(), 0);
    EXPECT_NE(errorOf([&] { rpts.lookup("SELECT v FROM tbl_version"); }), 0);
    rpts.refreshLink(QStringLiteral("tbl_version"), QStringLiteral(";DATABASE=") + app);
    EXPECT_EQ(rpts.lookup("SELECT v FROM tbl_version").toString(), QStringLiteral("V5.0.0"));
}

TEST_F(Files, CreateDatabaseRefusesAnExistingFile)
{
    EXPECT_EQ(errorOf([&] { engine.createDatabase(app); }), 3204);
    Database fresh = engine.createDatabase(path(QStringLiteral("new.db")));
    EXPECT_TRUE(fresh.isOpen());
    EXPECT_TRUE(fresh.tableDefs().isEmpty());
}

TEST_F(Files, LinkedTablesReadAsLocalAndFollowRefreshLink)
{
    Database app2 = create(QStringLiteral("app2.db"),
                           QStringLiteral("CREATE TABLE tbl_version (v TEXT(10) COLLATE NOCASE); INSERT INTO tbl_version VALUES ('V6.1');"));
    app2.close();
    Database rpts = create(QStringLiteral("rpts.db"), QStringLiteral("CREATE TABLE tbl_local (n INTEGER);"));
    rpts.appendTableDef(TableDef{QStringLiteral("tbl_version"), QStringLiteral(";DATABASE=") + app, QStringLiteral("tbl_version"), {}});
    EXPECT_EQ(rpts.lookup("SELECT v FROM tbl_version").toString(), QStringLiteral("V5.0.0"));

    const QList<TableDef> defs = rpts.tableDefs();
    ASSERT_EQ(defs.size(), 2);
    EXPECT_EQ(defs[0].name, QStringLiteral("tbl_local"));
    EXPECT_TRUE(defs[0].connect.isEmpty());
    EXPECT_EQ(defs[1].connect, QStringLiteral(";DATABASE=") + app);
    EXPECT_EQ(defs[1].sourceTableName, QStringLiteral("tbl_version"));
    EXPECT_EQ(defs[1].field(QStringLiteral("V"))->size, 10);

    // Survives reopening, and a recordset on a link can be written through.
    rpts.close();
    rpts = engine.openDatabase(path(QStringLiteral("rpts.db")));
    Recordset rs = rpts.openRecordset("SELECT * FROM tbl_version");
    EXPECT_TRUE(rs.updatable());
    rs.edit();
    rs.setValue(QStringLiteral("v"), QStringLiteral("V5.0.1"));
    rs.update();
    rs.close();
    EXPECT_EQ(engine.openDatabase(app).lookup("SELECT v FROM tbl_version").toString(), QStringLiteral("V5.0.1"));

    rpts.refreshLink(QStringLiteral("TBL_VERSION"), QStringLiteral(";DATABASE=") + path(QStringLiteral("app2.db")));
    EXPECT_EQ(rpts.lookup("SELECT v FROM tbl_version").toString(), QStringLiteral("V6.1"));
    EXPECT_EQ(rpts.tableDef(QStringLiteral("tbl_version")).connect, QStringLiteral(";DATABASE=") + path(QStringLiteral("app2.db")));

    // Refused re-pointings leave the link as it was.
    EXPECT_EQ(errorOf([&] { rpts.refreshLink(QStringLiteral("tbl_version"), QStringLiteral(";DATABASE=/nowhere/x.db")); }), 3024);
    EXPECT_EQ(errorOf([&] { rpts.refreshLink(QStringLiteral("tbl_local"), QStringLiteral(";DATABASE=") + app); }), 3265);
    EXPECT_EQ(errorOf([&] { rpts.createLink(QStringLiteral("tbl_x"), QStringLiteral(";DATABASE=") + app, QStringLiteral("nothere")); }), 3078);
    EXPECT_EQ(errorOf([&] { rpts.createLink(QStringLiteral("tbl_local"), QStringLiteral(";DATABASE=") + app, QStringLiteral("big")); }), 3010);
    EXPECT_EQ(rpts.lookup("SELECT v FROM tbl_version").toString(), QStringLiteral("V6.1"));

    // A linked database held exclusively elsewhere: the link reports it when read.
    rpts.refreshLink(QStringLiteral("tbl_version"), QStringLiteral(";DATABASE=") + app);
    rpts.close();
    Database held = engine.openDatabase(app, true);
    rpts = engine.openDatabase(path(QStringLiteral("rpts.db")));
    EXPECT_EQ(errorOf([&] { rpts.lookup("SELECT v FROM tbl_version"); }), 3356);
    EXPECT_EQ(rpts.lookup("SELECT count(*) FROM tbl_local").toInt(), 0);
}

// A connection text names its database whatever characters its path holds: one with ";", braces or
// blanks at its ends goes between braces, every other as it always was; texts written by others
// (other parts before or after, blanks around the value) read as before.
TEST_F(Files, AConnectionTextReadsBackItsPathWhole)
{
    const struct {
        QString path;
        QString connect; // as written; empty: not checked
    } written[] = {
        {QStringLiteral("/srv/zefra/Zefra.mdb"), QStringLiteral(";DATABASE=/srv/zefra/Zefra.mdb")},
        {QStringLiteral("/srv/a b.c/Zefra.mdb"), QStringLiteral(";DATABASE=/srv/a b.c/Zefra.mdb")},
        {QStringLiteral("/srv/semi;colon/Zefra.mdb"), QStringLiteral(";DATABASE={/srv/semi;colon/Zefra.mdb}")},
        {QStringLiteral("/srv/{x}/a}}b;/Zefra.mdb"), QStringLiteral(";DATABASE={/srv/{x}}/a}}}}b;/Zefra.mdb}")},
        {QStringLiteral("{braced}"), QStringLiteral(";DATABASE={{braced}}}")},
        {QStringLiteral(" /srv/lead"), QStringLiteral(";DATABASE={ /srv/lead}")},
        {QStringLiteral("/srv/trail "), {}},
        {QStringLiteral("/srv/a=b/PWD=x;DATABASE=y"), {}},
    };
    for (const auto& w : written) {
        SCOPED_TRACE(w.path.toStdString());
        const QString connect = connectText(w.path);
        if (!w.connect.isEmpty()) {
            EXPECT_EQ(connect, w.connect);
        }
        EXPECT_EQ(connectPath(connect), w.path);
    }
    const struct {
        const char* connect;
        const char* path;
    } read[] = {
        {";DATABASE=/x/Zefra.mdb", "/x/Zefra.mdb"},
        {"MS Access;DATABASE= /x/Zefra.mdb ;PWD=secret", "/x/Zefra.mdb"},
        {";database={/x/a;b.mdb};TABLE=t", "/x/a;b.mdb"},
        {";DATABASE={/x/unclosed;", "/x/unclosed;"},
        {";PWD=secret", ""},
        {"", ""},
    };
    for (const auto& r : read)
        EXPECT_EQ(connectPath(QString::fromUtf8(r.connect)), QString::fromUtf8(r.path)) << r.connect;
}

// A database in a folder whose name holds ";" is linked, read and re-pointed as any other; a link
// tells why it cannot be read.
TEST_F(Files, ALinkToAFolderWithASemicolonReads)
{
    const QString odd = path(QStringLiteral("semi;colon {x} a.b"));
    ASSERT_TRUE(QDir().mkpath(odd));
    const QString target = odd + QStringLiteral("/app.db");
    engine.copyDatabaseFile(app, target);
    Database rpts = create(QStringLiteral("rpts.db"));
    rpts.createLink(QStringLiteral("tbl_version"), connectText(target), QStringLiteral("tbl_version"));
    EXPECT_EQ(rpts.lookup("SELECT v FROM tbl_version").toString(), QStringLiteral("V5.0.0"));
    EXPECT_EQ(rpts.linkFailure(QStringLiteral("tbl_version")), 0);
    rpts.close();
    rpts = engine.openDatabase(path(QStringLiteral("rpts.db")));
    EXPECT_EQ(connectPath(rpts.tableDef(QStringLiteral("tbl_version")).connect), target);
    EXPECT_EQ(rpts.lookup("SELECT v FROM tbl_version").toString(), QStringLiteral("V5.0.0"));
    rpts.refreshLink(QStringLiteral("tbl_version"), connectText(app));
    rpts.refreshLink(QStringLiteral("tbl_version"), connectText(target));
    EXPECT_EQ(rpts.lookup("SELECT v FROM tbl_version").toString(), QStringLiteral("V5.0.0"));
    rpts.close();

    ASSERT_TRUE(QFile::remove(target));
    rpts = engine.openDatabase(path(QStringLiteral("rpts.db")));
    QString why;
    EXPECT_EQ(rpts.linkFailure(QStringLiteral("tbl_version"), &why), 3024);
    EXPECT_EQ(why, QStringLiteral("Could not find file '%1'.").arg(target));
    EXPECT_EQ(errorOf([&] { rpts.linkFailure(QStringLiteral("tbl_none")); }), 3265);
}

TEST_F(Files, SecurityHooksOfTheSystemDatabase)
{
    QString seen;
    engine.setSystemDBChangedHook([&](const QString& p) { seen = p; });
    engine.setSystemDB(path(QStringLiteral("Zefra.mdw")));
    EXPECT_EQ(engine.systemDB(), path(QStringLiteral("Zefra.mdw")));
    EXPECT_EQ(seen, engine.systemDB());
    engine.setAuthenticator([](const QString& systemDb, const QString& user, const QString& password) {
        return !systemDb.isEmpty() && user == u"ZefraOwner" && password == u"secret";
    });
    EXPECT_EQ(engine.createWorkspace(QString(), QStringLiteral("ZefraOwner"), QStringLiteral("secret")).userName(),
              QStringLiteral("ZefraOwner"));
    EXPECT_EQ(errorOf([&] { engine.createWorkspace(QString(), QStringLiteral("ZefraOwner"), QStringLiteral("wrong")); }), 3029);
}

// Another member of the installation's group keeps writing every database the engine makes or
// puts in place (compact, backup, restore, new files) and its lock file; nothing is world-readable.
TEST_F(Files, FilesMadeOrReplacedStayWritableForTheGroup)
{
    const testsupport::ReachableFolder shared;
    if (!shared.isValid())
        GTEST_SKIP() << shared.why();
    const gid_t group = useSharedFolder(shared);
    const mode_t umaskBefore = ::umask(022);
    const QString compacted = path(QStringLiteral("compacted.db"));
    engine.compactDatabase(app, compacted);
    const QString backup = path(QStringLiteral("backup.db"));
    engine.copyDatabaseFile(app, backup);
    engine.copyDatabaseFile(app, backup); // a backup replaced
    const QString work = path(QStringLiteral("work.db"));
    engine.compactDatabase(app, work);
    engine.moveDatabaseFile(work, app); // the compacted copy in place of the original
    const QString created = path(QStringLiteral("new.db"));
    engine.createDatabase(created).executeScript(QStringLiteral("CREATE TABLE big (x TEXT);"));
    ::umask(umaskBefore);

    for (const QString& file : {compacted, backup, app, created, detail::LockFile::pathFor(created)}) {
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
        EXPECT_EQ(st.st_gid, group) << file.toStdString() << ": " << testsupport::fileMode(file).toStdString();
        EXPECT_EQ(st.st_mode & 07777, 0660u) << file.toStdString() << ": " << testsupport::fileMode(file).toStdString();
        if (!testsupport::canActAsOtherAccounts() || file.endsWith(u".lock"))
            continue;
        const int written = testsupport::asOtherAccount(true, group, [&] {
            sqlite3* db = nullptr;
            const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            const int exec = rc == SQLITE_OK ? sqlite3_exec(db, "INSERT INTO big VALUES ('member')", nullptr, nullptr, nullptr) : rc;
            sqlite3_close(db);
            return exec;
        });
        EXPECT_EQ(written, SQLITE_OK) << "the other member writes " << file.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(work));
}

// A copy is the installation's from its first byte: every write into the compacted copy, the backup
// being made and a new database (and into their journals) finds the group's mode, so a copy left by a
// killed writer is never readable by other accounts either.
TEST_F(Files, CopiesAreTheGroupsWhileTheyAreWritten)
{
    const gid_t group = testsupport::shareFolder(mDir.path());
    const mode_t umaskBefore = ::umask(022);
    {
        testsupport::WriteModeWatch watch;
        engine.compactDatabase(app, path(QStringLiteral("Zefra_temp.mdb")));
        engine.copyDatabaseFile(app, path(QStringLiteral("ZefraCMPBU.mdb")));
        engine.createDatabase(path(QStringLiteral("new.mdb"))).executeScript(QStringLiteral("CREATE TABLE t (x TEXT);"));
        ::umask(umaskBefore);
        for (const QString& copy : {QStringLiteral("Zefra_temp.mdb"), QStringLiteral("ZefraCMPBU.mdb.part"), QStringLiteral("new.mdb")}) {
            const QList<testsupport::WriteModeWatch::Seen> seen = watch.of(mDir.path(), copy);
            EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const auto& s) { return s.write; })) << copy.toStdString();
            EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const auto& s) { return s.path.endsWith(u"-journal"); }))
                << copy.toStdString();
            for (const auto& s : seen) {
                EXPECT_EQ(s.mode, 0660u) << s.path.toStdString() << (s.write ? " written" : " opened");
                EXPECT_EQ(s.group, group) << s.path.toStdString();
            }
        }
    }
    ::umask(umaskBefore);
}

// A lock file an older version left 0644 with its maker's group is mended by its owner's next open:
// another member then opens it for writing as every lock file of the installation.
TEST_F(Files, AnOldLockFileIsMadeWritableForTheGroup)
{
    const testsupport::ReachableFolder shared;
    if (!shared.isValid())
        GTEST_SKIP() << shared.why();
    const gid_t group = useSharedFolder(shared);
    const QString lock = detail::LockFile::pathFor(app);
    QFile::remove(lock);
    {
        QFile old(lock);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    const QByteArray l = QFile::encodeName(lock);
    ASSERT_EQ(::chmod(l.constData(), 0644), 0);
    if (testsupport::canActAsOtherAccounts()) {
        ASSERT_EQ(::chown(l.constData(), static_cast<uid_t>(-1), 0), 0);
    }

    engine.openDatabase(app).close();
    struct stat st = {};
    ASSERT_EQ(::stat(l.constData(), &st), 0);
    EXPECT_EQ(st.st_gid, group) << testsupport::fileMode(lock).toStdString();
    EXPECT_EQ(st.st_mode & 07777, 0660u) << testsupport::fileMode(lock).toStdString();
    if (testsupport::canActAsOtherAccounts()) {
        EXPECT_EQ(testsupport::asOtherAccount(true, group, [&] {
                      const int fd = ::open(l.constData(), O_RDWR);
                      return fd >= 0 && ::close(fd) == 0 ? 0 : 1;
                  }),
                  0);
    }
}


// A database path is said to name a file that could not be found only when nothing is there: a
// folder, a FIFO (never opened) or a link to nothing is named for what is there, by an open, a
// compact and a link alike.
TEST_F(Files, APathThatNamesNoDatabaseFileIsNamedForWhatIsThere)
{
    const QString folder = path(QStringLiteral("folder.db"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = path(QStringLiteral("fifo.db"));
    const testsupport::FifoProbe probe(fifo);
    ASSERT_TRUE(probe.made());
    const QString dangling = path(QStringLiteral("link.db"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("gone.db")), dangling));
    const QString missing = path(QStringLiteral("none.db"));
    const struct {
        const char* what;
        QString path;
        QString description;
    } cases[] = {
        {"a folder", folder, QStringLiteral("The file '%1' is a folder, not a file.").arg(folder)},
        {"a FIFO", fifo, QStringLiteral("The file '%1' is not a regular file.").arg(fifo)},
        {"a link to nothing", dangling,
         QStringLiteral("The file '%1' is a symbolic link to '%2', which does not exist.").arg(dangling, path(QStringLiteral("gone.db")))},
        {"nothing", missing, QStringLiteral("Could not find file '%1'.").arg(missing)},
    };
    const auto failure = [](const std::function<void()>& operation) {
        try {
            operation();
        } catch (const RaisedError& e) {
            return QStringLiteral("%1 %2").arg(e.number()).arg(e.description());
        }
        return QStringLiteral("no failure");
    };
    Database rpts = create(QStringLiteral("rpts.db"));
    rpts.createLink(QStringLiteral("tbl_version"), connectText(app), QStringLiteral("tbl_version"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString expected = QStringLiteral("3024 ") + c.description;
        EXPECT_EQ(failure([&] { engine.openDatabase(c.path); }), expected);
        EXPECT_EQ(failure([&] { engine.compactDatabase(c.path, path(QStringLiteral("out.db"))); }), expected);
        EXPECT_EQ(failure([&] { rpts.refreshLink(QStringLiteral("tbl_version"), connectText(c.path)); }), expected);
        // A link whose target became such a path since it was made.
        rpts.execute(SqlFragment("UPDATE engine_links SET connect = ?", {connectText(c.path)}));
        rpts.close();
        rpts = engine.openDatabase(path(QStringLiteral("rpts.db")));
        QString why;
        EXPECT_EQ(rpts.linkFailure(QStringLiteral("tbl_version"), &why), 3024);
        EXPECT_EQ(why, c.description);
        rpts.execute(SqlFragment("UPDATE engine_links SET connect = ?", {connectText(app)}));
    }
    rpts.close();
    EXPECT_FALSE(probe.opened());
}
