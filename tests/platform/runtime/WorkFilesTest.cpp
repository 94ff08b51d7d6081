#include <gtest/gtest.h>

#include "platform/runtime/WorkFiles.h"

#include "support/FileBytes.h"
#include "support/ForkedChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace rt = platform::runtime;

namespace {

class WorkFiles : public ::testing::Test {
protected:
    QString at(const char* name) const { return dir.filePath(QLatin1String(name)); }
    static void write(const QString& path, const QByteArray& bytes = "work") { ASSERT_TRUE(testsupport::writeFile(path, bytes)); }

    QTemporaryDir dir;
};

// A work file is removed by its exact name as the regular file it is; a link standing there goes
// neither itself nor through to what it names, and a folder stays.
TEST_F(WorkFiles, OnlyRegularFilesGoNeverWhatALinkNames)
{
    const QString kept = at("Zefra.mdb");
    write(kept, "the database");
    write(at("Zefra_temp.mdb"));
    ASSERT_TRUE(QFile::link(kept, at("Zefra_temp.mdb-journal")));
    ASSERT_TRUE(QDir().mkpath(at("Zefra_BU.mdb.part")));
    EXPECT_TRUE(rt::gbWorkFiles_Remove({at("Zefra_temp.mdb"), at("Zefra_temp.mdb-journal"), at("Zefra_BU.mdb.part"),
                                        at("nothing.part")}));
    EXPECT_FALSE(testsupport::entryThere(at("Zefra_temp.mdb")));
    EXPECT_TRUE(QFileInfo(at("Zefra_temp.mdb-journal")).isSymLink());
    EXPECT_TRUE(QFileInfo(at("Zefra_BU.mdb.part")).isDir());
    EXPECT_EQ(testsupport::fileBytes(kept), QByteArray("the database"));
}

// What a job that died left goes with its lock file, once that lock is free; while a live job holds
// it, nothing goes. The lock is the job's own: taken by another process here, as a job of another
// workstation would hold it.
TEST_F(WorkFiles, ALeftWorkFileGoesOnlyOnceItsLockIsFree)
{
    const QString part = at("ZefraExp010203.mdb.part");
    const QString lock = part + QStringLiteral(".lock");
    write(part);
    testsupport::Pipe ready(testsupport::Pipe::FromChild);
    testsupport::Pipe done(testsupport::Pipe::ToChild);
    const pid_t holder = testsupport::startChild([&] {
        rt::WorkLock held;
        if (held.acquire(lock) != 0)
            return 1;
        ready.signal();
        done.wait();
        return 0;
    });
    ASSERT_TRUE(ready.wait());
    rt::WorkLock mine;
    EXPECT_EQ(mine.acquire(lock), EWOULDBLOCK);
    EXPECT_FALSE(rt::gbWorkFiles_RemoveLeft(lock, {part}));
    EXPECT_TRUE(testsupport::entryThere(part));
    EXPECT_TRUE(testsupport::entryThere(lock));
    // Killed: its lock is let go by the system, its files stay until someone removes them.
    ::kill(holder, SIGKILL);
    EXPECT_EQ(testsupport::waitChild(holder), -1);
    EXPECT_TRUE(testsupport::entryThere(lock));
    EXPECT_TRUE(rt::gbWorkFiles_RemoveLeft(lock, {part}));
    EXPECT_FALSE(testsupport::entryThere(part));
    EXPECT_FALSE(testsupport::entryThere(lock));
}

// A link standing where the lock file belongs is never opened, so nothing it names is locked,
// written or removed, and the work file beside it stays.
TEST_F(WorkFiles, ALinkInTheLockFilesPlaceIsNotFollowed)
{
    const QString part = at("ZefraExp010203.mdb.part");
    const QString lock = part + QStringLiteral(".lock");
    const QString elsewhere = at("Zefra.mdb.lock");
    write(part);
    write(elsewhere, "another lock");
    ASSERT_TRUE(QFile::link(elsewhere, lock));
    rt::WorkLock mine;
    EXPECT_EQ(mine.acquire(lock), EEXIST);
    EXPECT_EQ(mine.unfit(), QStringLiteral("a symbolic link"));
    EXPECT_FALSE(rt::gbWorkFiles_RemoveLeft(lock, {part}));
    EXPECT_TRUE(testsupport::entryThere(part));
    EXPECT_TRUE(QFileInfo(lock).isSymLink());
    EXPECT_EQ(testsupport::fileBytes(elsewhere), QByteArray("another lock"));
}

// The holder removes its own lock file while it holds it; a process that opened the file just
// before takes its lock on a file no longer there, sees that and takes the new one instead of
// believing itself the holder beside the next.
TEST_F(WorkFiles, TheHolderRemovesItsLockFileAndTheNextTakesANewOne)
{
    const QString lock = at("job.part.lock");
    rt::WorkLock first;
    ASSERT_EQ(first.acquire(lock), 0);
    struct stat before = {};
    ASSERT_EQ(::stat(QFile::encodeName(lock).constData(), &before), 0);
    first.removeAndRelease();
    EXPECT_FALSE(testsupport::entryThere(lock));
    rt::WorkLock second;
    ASSERT_EQ(second.acquire(lock), 0);
    EXPECT_TRUE(testsupport::entryThere(lock));
    rt::WorkLock third;
    EXPECT_EQ(third.acquire(lock), EWOULDBLOCK);
    second.release();
    EXPECT_TRUE(testsupport::entryThere(lock));
    EXPECT_EQ(third.acquire(lock), 0);
}

} // namespace
