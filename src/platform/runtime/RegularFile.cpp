/*
 * Tells what stands at a path and opens regular files for reading, with each refusal given as
 * words for a message. The kind checks follow symbolic links and judge the target, while the entry
 * checks describe the link itself. An empty string from a problem or open function means success.
 * The path checks only describe a moment, so gsRegularFile_Open does not rely on them and tests
 * the descriptor it really holds.
 */
#include "platform/runtime/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::runtime {

namespace {

PathKind mKindOf(const struct stat& st)
{
    return S_ISDIR(st.st_mode) ? PathKind::Folder : S_ISREG(st.st_mode) ? PathKind::Regular : PathKind::Special;
}

// A symbolic link whose target is missing (not one that leads round in a loop).
bool mbDanglingLink(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    if (path.isEmpty() || ::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return false;
    // stat follows the link that lstat has just seen. Only ENOENT counts, so a loop (ELOOP) or a
    // folder that may not be entered (EACCES) is left for the caller to word.
    return ::stat(name.constData(), &st) != 0 && errno == ENOENT;
}

} // namespace

QString gsSystemReason(int error) { return QString::fromLocal8Bit(::strerror(error)); }

PathKind gPath_Kind(const QString& path)
{
    struct stat st = {};
    // Every stat failure ends up as Missing, also a refused folder or a link loop;
    // gsRegularFile_KindProblem asks again to tell these apart.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return PathKind::Missing;
    return mKindOf(st);
}

QString gsPath_EntryKind(const QString& path) { return gsPath_EntryKindAt(AT_FDCWD, path); }

// A relative name is looked up from the open folder, or from the current directory when given
// AT_FDCWD. Empty when the name is empty or the entry cannot be examined.
QString gsPath_EntryKindAt(int folder, const QString& name)
{
    struct stat st = {};
    if (name.isEmpty() || ::fstatat(folder, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return gsPath_KindOfMode(st.st_mode);
}

QString gsPath_KindOfMode(unsigned int mode)
{
    if (S_ISREG(mode))
        return QStringLiteral("a regular file");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a device");
}

QString gsPath_ReadDenied(const QString& path)
{
    // AT_EACCESS tests the effective user and group, which open() goes by, not the real ones that
    // faccessat takes by default.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK, AT_EACCESS) == 0)
        return {};
    return gsSystemReason(errno);
}

QString gsRegularFile_KindProblem(const QString& path)
{
    switch (gPath_Kind(path)) {
    case PathKind::Missing: {
        // The link is there to see: what is missing is what it names.
        if (mbDanglingLink(path))
            return QStringLiteral("is a symbolic link to '%1', which does not exist").arg(QFile::symLinkTarget(path));
        // Something stands there that cannot be followed or reached: said as what it is.
        struct stat st = {};
        // gPath_Kind keeps no errno, so stat runs again to get it. Should the path be empty, or
        // have appeared in the meantime, ENOENT stands in and the answer is "does not exist".
        const int error = path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) == 0 ? ENOENT : errno;
        if (error == ELOOP)
            return QStringLiteral("is a loop of symbolic links");
        if (error != ENOENT)
            return QStringLiteral("cannot be reached (%1)").arg(gsSystemReason(error));
        return QStringLiteral("does not exist");
    }
    case PathKind::Folder:
        return QStringLiteral("is a folder, not a file");
    case PathKind::Special:
        return QStringLiteral("is not a regular file");
    case PathKind::Regular:
        break;
    }
    return {};
}

QString gsRegularFile_ReadProblem(const QString& path)
{
    // The kind comes first because a folder can pass the read test too.
    if (const QString kind = gsRegularFile_KindProblem(path); !kind.isEmpty())
        return kind;
    if (const QString denied = gsPath_ReadDenied(path); !denied.isEmpty())
        return QStringLiteral("cannot be read (%1)").arg(denied);
    return {};
}

QString gsRegularFile_Open(QFile& file, bool* denied)
{
    if (denied)
        *denied = false;
    const QByteArray path = QFile::encodeName(file.fileName());
    struct stat st = {};
    // Looked at before opening, since merely opening a device can have effects. A failed stat is
    // passed over here: open() then gives the reason and settles denied.
    if (::stat(path.constData(), &st) == 0 && mKindOf(st) != PathKind::Regular)
        return QStringLiteral("it is not a regular file");
    // Not waiting, should a FIFO have taken the file's place since.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Kept at once, before another call can change errno.
        const int error = errno;
        if (denied)
            *denied = error == EACCES || error == EPERM;
        return gsSystemReason(error);
    }
    // Asks the descriptor, not the path, so a file swapped in after the first look is still
    // caught.
    if (::fstat(fd, &st) != 0 || mKindOf(st) != PathKind::Regular) {
        ::close(fd);
        return QStringLiteral("it is not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here file owns the descriptor and closes it; if this open fails, it is still ours to
    // close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
}

} // namespace platform::runtime
