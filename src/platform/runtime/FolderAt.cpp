/*
 * Lists and removes folder trees relative to open descriptors instead of full paths. OpenFolder
 * holds one folder open, and gbEntry_RemoveAt calls itself through it for each level, so one
 * descriptor stays open for each level of depth.
 */
#include "platform/runtime/FolderAt.h"

#include "platform/runtime/RegularFile.h"

#include <QFile>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::runtime {

OpenFolder::OpenFolder(int parent, const QString& name)
{
    mFd = ::openat(parent, QFile::encodeName(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (mFd < 0)
        mError = errno;
}

OpenFolder::~OpenFolder()
{
    if (mFd >= 0)
        ::close(mFd);
}

QStringList OpenFolder::entries() const
{
    // An empty list can mean an empty folder or one that could not be read. The names are gathered
    // before anything is removed, so no removal disturbs the reading.
    QStringList names;
    if (mFd < 0)
        return names;
    // The listing reads through a descriptor of its own, which closedir closes.
    const int own = ::openat(mFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return names;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << QFile::decodeName(name);
    }
    ::closedir(dir);
    return names;
}

QString OpenFolder::entryKind(const QString& name) const { return mFd < 0 ? QString() : gsPath_EntryKindAt(mFd, name); }

bool gbEntry_RemoveAt(int folder, const QString& name)
{
    const QByteArray encoded = QFile::encodeName(name);
    if (::unlinkat(folder, encoded.constData(), 0) == 0 || errno == ENOENT)
        return true;
    // Linux answers EISDIR when unlink meets a folder, POSIX names EPERM; other errors end the
    // attempt.
    if (errno != EISDIR && errno != EPERM)
        return false;
    // A folder: emptied through its own descriptor, then removed.
    {
        const OpenFolder inner(folder, name);
        if (!inner.valid())
            return inner.error() == ENOENT;
        // Results are not checked here: an entry left behind makes the folder's own removal below
        // fail, which gives false.
        for (const QString& entry : inner.entries())
            gbEntry_RemoveAt(inner.fd(), entry);
    }
    return ::unlinkat(folder, encoded.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

} // namespace platform::runtime
