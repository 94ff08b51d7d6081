#include "platform/runtime/SharedFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::runtime {

QString gsShare_File(const QString& path, ShareRole role, int fd, std::optional<gid_t> group)
{
    const QByteArray p = QFile::encodeName(path);
    if (!group) {
        struct stat folder = {};
        if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0)
            group = folder.st_gid;
    }
    const mode_t mode = role == ShareRole::Folder ? 02770 : role == ShareRole::Settings ? 0640 : 0660;
    struct stat now = {};
    const int statRc = fd >= 0 ? ::fstat(fd, &now) : ::stat(p.constData(), &now);
    if (statRc != 0)
        return QString::fromLocal8Bit(::strerror(errno));
    // The group first: changing it may clear the set-group-id bit, which the mode then sets again.
    if (group && now.st_gid != *group) {
        const int rc = fd >= 0 ? ::fchown(fd, static_cast<uid_t>(-1), *group)
                               : ::chown(p.constData(), static_cast<uid_t>(-1), *group);
        if (rc != 0 && errno != EPERM)
            return QString::fromLocal8Bit(::strerror(errno));
    }
    if ((now.st_mode & 07777) == mode && (!group || now.st_gid == *group))
        return {};
    const int rc = fd >= 0 ? ::fchmod(fd, mode) : ::chmod(p.constData(), mode);
    return rc == 0 ? QString() : QString::fromLocal8Bit(::strerror(errno));
}

QString gsFile_ReplaceTarget(const QString& path)
{
    constexpr int kMostLinks = 40; // as the system follows them
    QFileInfo file(path);
    for (int followed = 0; file.isSymLink(); ++followed) {
        if (followed == kMostLinks)
            return path;
        file.setFile(file.symLinkTarget());
    }
    return file.filePath();
}

namespace {

// Syncs the folder at `path` (within the folder `at`): the names it holds go to its disk. 0, or the
// errno; a file system that syncs no folder (or needs it not) answers EINVAL, which is no failure.
int mSyncFolder(const QString& path, int at = AT_FDCWD)
{
    const int fd = ::openat(at, QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        error = errno;
    ::close(fd);
    return error;
}

// The names of a rename, and the folder a folder put in place holds, on their disk.
int mSyncRenamed(const QString& to)
{
    const QFileInfo placed(to);
    if (placed.isDir() && !placed.isSymLink()) {
        if (const int error = mSyncFolder(to); error != 0)
            return error;
    }
    return mSyncFolder(placed.absolutePath());
}

} // namespace

int gFile_Rename(const QString& from, const QString& to, bool replace)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int rc = 0;
    if (replace) {
        rc = ::rename(source.constData(), target.constData());
    } else {
        rc = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
        // A file system that cannot refuse to replace: nothing may stand there now.
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            struct stat st = {};
            if (::lstat(target.constData(), &st) == 0) {
                errno = EEXIST;
            } else {
                rc = ::rename(source.constData(), target.constData());
            }
        }
    }
    if (rc != 0)
        return errno;
    return mSyncRenamed(to);
}

int gFile_RenameAt(int folder, const QString& from, const QString& to)
{
    if (::renameat(folder, QFile::encodeName(from).constData(), folder, QFile::encodeName(to).constData()) != 0)
        return errno;
    return mSyncFolder(QStringLiteral("."), folder);
}

QString gsShare_CreateFile(const QString& path, ShareRole role)
{
    const QByteArray p = QFile::encodeName(path);
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return QString::fromLocal8Bit(::strerror(errno));
    const QString why = gsShare_File(path, role, fd);
    ::close(fd);
    if (!why.isEmpty())
        ::unlink(p.constData());
    return why;
}

} // namespace platform::runtime
