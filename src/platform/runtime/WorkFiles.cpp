#include "platform/runtime/WorkFiles.h"

#include "platform/runtime/SharedFiles.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::runtime {

namespace {

// Tries on a lock file that its holder removed while this process opened it.
constexpr int kLockTries = 10;

} // namespace

QString gsWorkFile_Part(const QString& file) { return file + kWorkFile_PartSuffix; }
QString gsWorkFile_Journal(const QString& file) { return file + QStringLiteral("-journal"); }

bool gbWorkFiles_Remove(const QStringList& paths)
{
    bool gone = true;
    for (const QString& path : paths) {
        const QByteArray name = QFile::encodeName(path);
        struct stat st = {};
        if (::lstat(name.constData(), &st) != 0)
            continue;
        if (!S_ISREG(st.st_mode))
            continue;
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            gone = false;
    }
    return gone;
}

QString gsWorkFiles_InTheWay(const QStringList& paths)
{
    for (const QString& path : paths) {
        struct stat st = {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return path;
    }
    return {};
}

QString gsWorkFile_CreateRefusal(const QString& path, const QString& reason)
{
    return QStringLiteral("Path/File access error: cannot create '%1': %2.").arg(path, reason);
}

int WorkLock::acquire(const QString& path)
{
    release();
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0660);
        const bool made = fd >= 0;
        if (!made) {
            if (errno != EEXIST)
                return errno;
            fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT)
                continue; // its holder removed it between the two opens
            if (fd < 0)
                return errno;
        }
        if (made)
            gsShare_File(path, ShareRole::Data, fd);
        int rc = 0;
        do
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const int error = errno;
            ::close(fd);
            return error;
        }
        // Held, but perhaps on a file its last holder removed meanwhile: the name must still name it.
        struct stat mine = {};
        struct stat there = {};
        if (::fstat(fd, &mine) == 0 && ::lstat(name.constData(), &there) == 0 && mine.st_dev == there.st_dev &&
            mine.st_ino == there.st_ino) {
            mPath = path;
            mFd = fd;
            return 0;
        }
        ::close(fd);
    }
    return EWOULDBLOCK;
}

void WorkLock::removeAndRelease()
{
    if (mFd >= 0)
        ::unlink(QFile::encodeName(mPath).constData());
    release();
}

void WorkLock::release()
{
    if (mFd < 0)
        return;
    ::close(mFd);
    mFd = -1;
    mPath.clear();
}

bool gbWorkFiles_RemoveLeft(const QString& lockPath, const QStringList& files)
{
    WorkLock lock;
    if (lock.acquire(lockPath) != 0)
        return false;
    gbWorkFiles_Remove(files);
    lock.removeAndRelease();
    return true;
}

} // namespace platform::runtime
