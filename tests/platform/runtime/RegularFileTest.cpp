/*
 * Checks that a path is judged by what lies there before anything is opened, and that a refusal
 * comes with its reason. The first test lays out one path of each kind in a temporary folder and
 * puts the same questions to them all: the kind, the problem in words, and an attempt to open. The
 * second takes permission away from a regular file, so that only the reading can fail.
 */
#include <gtest/gtest.h>

#include "platform/runtime/RegularFile.h"
#include "support/FifoProbe.h"
#include "support/GroupMember.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform::runtime;

// What a path names is found without opening it, and only a regular file is opened: a FIFO would
// hold the reader until something writes to it, a device is no file to read.
TEST(RegularFile, OnlyARegularFileIsOpenedAndEveryOtherIsNamed)
{
    QTemporaryDir dir;
    const QString regular = dir.filePath(QStringLiteral("registry.reg"));
    {
        QFile f(regular);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("text");
    }
    const QString fifo = dir.filePath(QStringLiteral("Zefra.mdw"));
    const testsupport::FifoProbe probe(fifo);
    ASSERT_TRUE(probe.made());
    const QString link = dir.filePath(QStringLiteral("link.mdw"));
    // The target is relative, so it is resolved from the folder the link lies in and reaches the
    // FIFO made above.
    ASSERT_EQ(::symlink("Zefra.mdw", QFile::encodeName(link).constData()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString dangling = dir.filePath(QStringLiteral("dangling.mdb"));
    ASSERT_EQ(::symlink("gone.mdb", QFile::encodeName(dangling).constData()), 0);
    const QString loop = dir.filePath(QStringLiteral("loop.mdb"));
    // The link names itself, so following it never ends at a file and the system gives up with an
    // error. It counts as Missing but has its own wording.
    ASSERT_EQ(::symlink("loop.mdb", QFile::encodeName(loop).constData()), 0);

    const struct {
        const char* what;
        QString path;
        PathKind kind;
        // Empty when the file can be read. A dangling link's text gives the full path of its
        // target, although the link itself holds only "gone.mdb".
        QString problem;
    } cases[] = {
        {"a regular file", regular, PathKind::Regular, QString()},
        {"a FIFO", fifo, PathKind::Special, QStringLiteral("is not a regular file")},
        {"a link to a FIFO", link, PathKind::Special, QStringLiteral("is not a regular file")},
        {"a device", QStringLiteral("/dev/null"), PathKind::Special, QStringLiteral("is not a regular file")},
        {"a folder", dir.filePath(QStringLiteral("folder")), PathKind::Folder, QStringLiteral("is a folder, not a file")},
        {"nothing", dir.filePath(QStringLiteral("none")), PathKind::Missing, QStringLiteral("does not exist")},
        {"a link to nothing", dangling, PathKind::Missing,
         QStringLiteral("is a symbolic link to '%1', which does not exist").arg(dir.filePath(QStringLiteral("gone.mdb")))},
        {"a link to itself", loop, PathKind::Missing, QStringLiteral("is a loop of symbolic links")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gPath_Kind(c.path), c.kind);
        EXPECT_EQ(gsRegularFile_ReadProblem(c.path), c.problem);
        EXPECT_EQ(gsRegularFile_KindProblem(c.path), c.problem);
        QFile file(c.path);
        // Starts as true so that the check after the call proves it was cleared: none of these
        // failures is a matter of permission.
        bool denied = true;
        const QString why = gsRegularFile_Open(file, &denied);
        EXPECT_EQ(file.isOpen(), c.kind == PathKind::Regular) << why.toStdString();
        if (c.kind == PathKind::Regular) {
            EXPECT_EQ(file.readAll(), QByteArray("text"));
        } else if (c.kind != PathKind::Missing) {
            EXPECT_EQ(why, QStringLiteral("it is not a regular file"));
        }
        EXPECT_FALSE(denied);
    }
    // Asked after the loop, when the FIFO has been tried both by its own name and through the
    // link.
    EXPECT_FALSE(probe.opened());
}

// A file this account may not read is named with the reason and not opened (as root, which reads
// every file, the check runs as another account).
TEST(RegularFile, AFileThisAccountMayNotReadIsNamedWithTheReason)
{
    const testsupport::ReachableFolder folder;
    if (!folder.isValid())
        GTEST_SKIP() << folder.why();
    const QString unreadable = folder.filePath(QStringLiteral("Zefra.mdw"));
    {
        QFile f(unreadable);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("text");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(unreadable).constData(), 0), 0);
    // Gives 0 or 1 instead of using EXPECT, so that the outcome can come back as a number when the
    // check runs as another account.
    const auto check = [&] {
        QFile file(unreadable);
        // Starts as false here, the reverse of the test above, so a call that leaves it untouched
        // fails.
        bool denied = false;
        const QString why = gsRegularFile_Open(file, &denied);
        const bool ok = gsRegularFile_ReadProblem(unreadable) == QStringLiteral("cannot be read (Permission denied)") &&
                        gsPath_ReadDenied(unreadable) == QStringLiteral("Permission denied") &&
                        why == QStringLiteral("Permission denied") && denied && !file.isOpen();
        // The number alone does not tell which condition failed, so the texts received are
        // printed.
        if (!ok)
            std::fprintf(stderr, "%s | %s\n", qPrintable(gsRegularFile_ReadProblem(unreadable)), qPrintable(why));
        return ok ? 0 : 1;
    };
    EXPECT_EQ(testsupport::canActAsOtherAccounts() ? testsupport::asOtherAccount(false, 0, check) : check(), 0);
}
