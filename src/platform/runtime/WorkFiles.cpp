/*
 * Opens, locks and removes files whose names other accounts may have given to something else,
 * looking with lstat before an open and with fstat on the descriptor after it. gOwnFile_Open does
 * the opening; WorkLock::acquire puts a flock on the descriptor it gets and then checks that the
 * name still leads to that file. gbWorkFiles_RemoveLeft joins the parts: take the lock, remove the
 * leftovers, remove the lock file, let go. Failures travel as errno values, with a phrase beside
 * them when something unfit stands at the name.
 */
#include "platform/runtime/WorkFiles.h"

#include "platform/runtime/RegularFile.h"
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

// What a file opened or found is, when it is no file of this program's own; "" when it is one.
QString msUnfitOf(const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        return gsPath_KindOfMode(st.st_mode);
    // Writing to a file with a second name, or changing its group or mode, would alter what that
    // other name shows too.
    if (st.st_nlink != 1)
        return QStringLiteral("a hard link (a file with %1 names)").arg(st.st_nlink);
    return {};
}

} // namespace

QString gsOwnFile_Unfit(const QString& path)
{
    // lstat describes a link itself, not its target. When it fails the answer is empty, as for a
    // fit file; in gOwnFile_Open the open that follows then gives the reason.
    struct stat st = {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return msUnfitOf(st);
}

QString gsOwnFile_Unfitness(const QString& unfit)
{
    return QStringLiteral("it is %1, not a file of this program's own; it was left as it is").arg(unfit);
}

QString gsOwnFile_Refusal(const QString& action, const QString& path, const QString& unfit)
{
    return QStringLiteral("Path/File access error: cannot %1 '%2': %3.").arg(action, path, gsOwnFile_Unfitness(unfit));
}

OwnFile gOwnFile_Open(const QString& path, int access, bool create)
{
    OwnFile out;
    const QByteArray name = QFile::encodeName(path);
    // Goes round again only when the create met an existing name that was gone by the second open;
    // every other outcome returns.
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
        // O_EXCL fails on whatever stands at the name, even a dangling link, so `made` is true
        // only for a file this call created.
        if (create) {
            // Shared at once: in an installation's folder it has the folder's group from the start.
            const int fd = ::open(name.constData(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0660);
            if (fd >= 0) {
                // A new file that cannot be given its mode is removed again, so that none stays
                // behind that the group cannot use.
                if (!gsShare_File(path, ShareRole::Data, fd).isEmpty()) {
                    out.error = errno != 0 ? errno : EPERM;
                    ::close(fd);
                    ::unlink(name.constData());
                    return out;
                }
                out.fd = fd;
                out.made = true;
                return out;
            }
            if (errno != EEXIST) {
                out.error = errno;
                return out;
            }
        }
        // Named unopened; and should one be put there meanwhile, the open neither follows it nor waits.
        if (!(out.unfit = gsOwnFile_Unfit(path)).isEmpty()) {
            out.error = EEXIST;
            return out;
        }
        // O_NONBLOCK matters for the open alone; it is cleared below once fstat has shown a
        // regular file.
        const int fd = ::open(name.constData(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == ENOENT && create)
                continue; // removed between the two opens
            // Looks once more, since a link put there after the first look makes the open fail: it
            // is then reported by its phrase and EEXIST, as above, and not by the open's own
            // errno.
            out.unfit = gsOwnFile_Unfit(path);
            out.error = out.unfit.isEmpty() ? error : EEXIST;
            return out;
        }
        // What was opened decides: the name may name something else by now.
        struct stat st = {};
        if (::fstat(fd, &st) != 0 || !(out.unfit = msUnfitOf(st)).isEmpty()) {
            out.error = out.unfit.isEmpty() ? errno : EEXIST;
            ::close(fd);
            return out;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // An older version left its files with its maker's group and umask: their owner mends them.
        if (st.st_uid == ::geteuid())
            gsShare_File(path, ShareRole::Data, fd);
        out.fd = fd;
        return out;
    }
    out.error = ENOENT;
    return out;
}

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
        // A hard link is kept and makes the result false. ENOENT means that another process
        // removed the file first, which is just as good. The loop goes on after a failure, so the
        // remaining paths still get their turn.
        if (!msUnfitOf(st).isEmpty() || (::unlink(name.constData()) != 0 && errno != ENOENT))
            gone = false;
    }
    return gone;
}

QString gsWorkFiles_InTheWay(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (!gsOwnFile_Unfit(path).isEmpty())
            return path;
    }
    return {};
}

QString gsWorkFile_CreateRefusal(const QString& path, const QString& reason)
{
    return QStringLiteral("Path/File access error: cannot create '%1': %2.").arg(path, reason);
}

// Example of a second try: A holds the lock and B opens the same file, then A removes it and lets
// go. B's flock succeeds, but on a file without a name, so B closes it and the next try opens or
// makes the file now at the path.
int WorkLock::acquire(const QString& path, bool exclusive, bool mayRead)
{
    // A lock held from before is let go first, even one on the same path, so a failed acquire
    // leaves nothing held.
    release();
    mPath = path;
    mUnfit.clear();
    const QByteArray name = QFile::encodeName(path);
    // The answer when every try locked a file that had lost its name.
    mError = EWOULDBLOCK;
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
        OwnFile file = gOwnFile_Open(path, O_RDWR, true);
        // A shared lock needs no write access. This second open creates nothing, and is skipped
        // when something unfit stands there.
        if (file.fd < 0 && file.unfit.isEmpty() && mayRead)
            file = gOwnFile_Open(path, O_RDONLY, false);
        if (file.fd < 0) {
            mUnfit = file.unfit;
            mError = file.error;
            return mError;
        }
        int rc = 0;
        do
            rc = ::flock(file.fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            mError = errno;
            ::close(file.fd);
            return mError;
        }
        // Held, but perhaps on a file its last holder removed meanwhile: the name must still name it.
        struct stat mine = {};
        struct stat there = {};
        if (::fstat(file.fd, &mine) == 0 && ::lstat(name.constData(), &there) == 0 && mine.st_dev == there.st_dev &&
            mine.st_ino == there.st_ino) {
            mFd = file.fd;
            mError = 0;
            mMade = file.made;
            return 0;
        }
        ::close(file.fd);
    }
    return mError;
}

QString WorkLock::refusal() const
{
    if (!mUnfit.isEmpty())
        return gsOwnFile_Refusal(QStringLiteral("lock"), mPath, mUnfit);
    return QStringLiteral("Path/File access error: cannot lock '%1': %2.").arg(mPath, gsSystemReason(mError));
}

void WorkLock::removeAndRelease()
{
    // The unlink comes before the lock is let go: afterwards another process could hold the file,
    // and its lock file would vanish under it.
    if (mFd >= 0)
        ::unlink(QFile::encodeName(mPath).constData());
    release();
}

void WorkLock::release()
{
    // With nothing held the path is kept, so that refusal() can still name it after a failed
    // acquire. The error and the unfit phrase outlast a release in either case.
    if (mFd < 0)
        return;
    ::close(mFd);
    mFd = -1;
    mMade = false;
    mPath.clear();
}

bool gbWorkFiles_RemoveLeft(const QString& lockPath, const QStringList& files)
{
    WorkLock lock;
    if (lock.acquire(lockPath) != 0)
        return false;
    // The result is not passed on: true from here means that the lock was taken, not that each
    // file is gone.
    gbWorkFiles_Remove(files);
    lock.removeAndRelease();
    return true;
}

} // namespace platform::runtime
