#include "platform/runtime/LocalSocket.h"

#include "platform/runtime/RegularFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::runtime {

namespace {
// The socket's path and its terminating zero; the server may add a few characters while it makes
// the socket in a folder of its own first.
constexpr int kRoom = static_cast<int>(sizeof(sockaddr_un::sun_path)) - 16;

// A folder of this account's that no other account may enter.
bool mbPrivateFolder(const QByteArray& path)
{
    struct stat st = {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}
} // namespace

QString localSocketName(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name;
    const QString inTemp = QDir::tempPath() + QLatin1Char('/') + name;
    if (QFile::encodeName(inTemp).size() < kRoom)
        return name;
    return QStringLiteral("/tmp/") + name;
}

QString gsPrivateSocketFolder_Path(const QString& folderName, int nameRoom)
{
    QStringList bases;
    // The runtime folder is the account's own only when it says so; one inherited from another
    // account (after su) is passed over.
    if (const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"); runtime.startsWith('/') && mbPrivateFolder(runtime))
        bases << QFile::decodeName(runtime);
    bases << QDir::tempPath() << QStringLiteral("/tmp");
    for (const QString& base : std::as_const(bases)) {
        const QString folder = base + u'/' + folderName;
        if (QFile::encodeName(folder).size() + 1 + nameRoom < kRoom)
            return folder;
    }
    return bases.last() + u'/' + folderName;
}

QString gsPrivateFolder_Refusal(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) == 0)
        ::chmod(name.constData(), 0700); // whatever the umask left of it
    else if (errno != EEXIST)
        return QStringLiteral("the folder '%1' cannot be made: %2").arg(path, gsSystemReason(errno));
    struct stat st = {};
    if (::lstat(name.constData(), &st) != 0)
        return QStringLiteral("the folder '%1' cannot be read: %2").arg(path, gsSystemReason(errno));
    const QString remove = QStringLiteral("; remove it (an administrator can), and it is made anew, this account's alone");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("'%1' is not a folder%2").arg(path, remove);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("the folder '%1' belongs to another account (user id %2)%3").arg(path).arg(st.st_uid).arg(remove);
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("the folder '%1' is open to other accounts (mode %2, not 0700)%3")
            .arg(path, QString::number(st.st_mode & 07777, 8).rightJustified(4, u'0'), remove);
    return {};
}

} // namespace platform::runtime
