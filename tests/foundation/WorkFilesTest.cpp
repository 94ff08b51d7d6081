#include <gtest/gtest.h>

#include "foundation/WorkFiles.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/WorkFiles.h"
#include "support/FileBytes.h"
#include "support/ForkedChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>

using namespace zefra;
namespace rt = platform::runtime;

namespace {

class LeftWorkFiles : public ::testing::Test {
protected:
    QString at(const QString& name) const { return dir.filePath(name); }
    static void write(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(testsupport::writeFile(path, bytes)); }
    QStringList entries() const
    {
        QStringList names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    QTemporaryDir dir;
};

// What Compact and Import left beside the application database goes, by their exact names and only as
// regular files; the databases with their journals and lock files, the kept backups and a link
// standing in a work file's place (and what it names) stay.
TEST_F(LeftWorkFiles, BesideTheDatabaseOnlyTheJobsWorkFilesGo)
{
    const QStringList kept{QStringLiteral("Zefra.mdb"),           QStringLiteral("Zefra.mdb-journal"),
                           QStringLiteral("Zefra.mdb-wal"),       QStringLiteral("Zefra.mdb-shm"),
                           QStringLiteral("Zefra.mdb.lock"),      QStringLiteral("Zefra_Rpts.mdb"),
                           QStringLiteral("Zefra_Rpts.mdb-journal"), QStringLiteral("Zefra_Rpts.mdb.lock"),
                           QStringLiteral("ZefraCMPBU.mdb"),      QStringLiteral("Zefra_BU.mdb"),
                           QStringLiteral("Zefra_BU.mdb.lock"),   QStringLiteral("ZefraExp010203.mdb.part")};
    const QStringList left{QStringLiteral("Zefra_temp.mdb"),       QStringLiteral("Zefra_temp.mdb-journal"),
                           QStringLiteral("ZefraCMPBU.mdb.part"),  QStringLiteral("ZefraCMPBU.mdb.part-journal"),
                           QStringLiteral("ZefraCMPBU.mdb.lock"),  QStringLiteral("Zefra_BU.mdb.part-journal")};
    for (const QString& name : kept + left)
        write(at(name), name.toUtf8());
    // A link where Import's work file would be, to the database itself.
    ASSERT_TRUE(QFile::link(at(QStringLiteral("Zefra.mdb")), at(QStringLiteral("Zefra_BU.mdb.part"))));
    gWorkFiles_RemoveLeftBeside(at(QStringLiteral("Zefra.mdb")));
    QStringList expected = kept;
    expected << QStringLiteral("Zefra_BU.mdb.part");
    expected.sort();
    EXPECT_EQ(entries(), expected);
    for (const QString& name : kept)
        EXPECT_EQ(testsupport::fileBytes(at(name)), name.toUtf8()) << name.toStdString();
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("Zefra_BU.mdb.part"))).isSymLink());
}

// A database that bears a work file's name is the database, never a work file; the lock of Compact's
// backup held by a live holder (a program that has the backup open) stays.
TEST_F(LeftWorkFiles, ADatabaseOfThatNameAndALiveHoldersLockStay)
{
    const QString database = at(QStringLiteral("Zefra_temp.mdb"));
    write(database, "the database");
    const QString backup = at(QStringLiteral("ZefraCMPBU.mdb"));
    write(backup, "the backup");
    testsupport::Pipe ready(testsupport::Pipe::FromChild);
    testsupport::Pipe done(testsupport::Pipe::ToChild);
    const pid_t holder = testsupport::startChild([&] {
        platform::engine::DatabaseFileHold hold;
        if (hold.acquire(backup) != 0)
            return 1;
        ready.signal();
        done.wait();
        return 0;
    });
    ASSERT_TRUE(ready.wait());
    gWorkFiles_RemoveLeftBeside(database);
    EXPECT_EQ(testsupport::fileBytes(database), QByteArray("the database"));
    EXPECT_TRUE(testsupport::entryThere(backup + QStringLiteral(".lock")));
    done.signal();
    EXPECT_EQ(testsupport::waitChild(holder), 0);
    // Its holder gone, the lock file goes; the backup stays.
    gWorkFiles_RemoveLeftBeside(database);
    EXPECT_FALSE(testsupport::entryThere(backup + QStringLiteral(".lock")));
    EXPECT_EQ(testsupport::fileBytes(backup), QByteArray("the backup"));
    EXPECT_EQ(testsupport::fileBytes(database), QByteArray("the database"));
}

// An export's work file lies wherever the user chose; the job records it before making it. While the
// job lives its record and work file stay; once it is killed, a start finds the work file through the
// record and removes it with its lock file and the record. A link in the work file's place is never
// followed: it and what it names stay, and the record goes.
TEST_F(LeftWorkFiles, ADeadExportsRecordLeadsToItsWorkFileWhereverItLies)
{
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("elsewhere"))));
    const QString part = at(QStringLiteral("elsewhere/ZefraExp010203.mdb.part"));
    const QString linked = at(QStringLiteral("elsewhere/ZefraExp040506.mdb.part"));
    const QString precious = at(QStringLiteral("precious.mdb"));
    write(precious, "precious");
    ASSERT_TRUE(QFile::link(precious, linked));
    const auto records = [] {
        return QDir(gsWorkFileRecords_Folder()).entryList(QDir::Files | QDir::Hidden).size();
    };
    const auto before = records();
    testsupport::Pipe ready(testsupport::Pipe::FromChild);
    const pid_t job = testsupport::startChild([&] {
        // As an export makes them: the record, the lock, the work file.
        const WorkFileRecord record(part);
        const WorkFileRecord other(linked);
        rt::WorkLock lock;
        if (!record.made() || !other.made() || lock.acquire(part + QStringLiteral(".lock")) != 0)
            return 1;
        QFile file(part);
        if (!file.open(QIODevice::WriteOnly) || file.write("half an export") <= 0)
            return 2;
        file.close();
        ready.signal();
        for (;;)
            ::pause();
    });
    ASSERT_TRUE(ready.wait());
    EXPECT_EQ(records(), before + 2);
    EXPECT_EQ(gWorkFiles_RemoveRecordedLeft(), QStringList());
    EXPECT_TRUE(testsupport::entryThere(part));
    EXPECT_TRUE(testsupport::entryThere(part + QStringLiteral(".lock")));
    ::kill(job, SIGKILL);
    EXPECT_EQ(testsupport::waitChild(job), -1);
    EXPECT_EQ(records(), before + 2);
    EXPECT_EQ(gWorkFiles_RemoveRecordedLeft(), QStringList{part});
    EXPECT_FALSE(testsupport::entryThere(part));
    EXPECT_FALSE(testsupport::entryThere(part + QStringLiteral(".lock")));
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(testsupport::fileBytes(precious), QByteArray("precious"));
    EXPECT_EQ(records(), before);
}

} // namespace
