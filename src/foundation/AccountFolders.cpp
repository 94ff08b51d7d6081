/*
 * Works out where this account's files live and makes that place private. Missing folders are
 * created from the top level downwards, then the base and the folder itself are checked for type,
 * owner and mode. The reason for a failure comes back as text, empty on success.
 */
#include "foundation/AccountFolders.h"

#include "platform/runtime/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace zefra {

namespace rt = platform::runtime;

QString gsAccount_DataFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data) + QStringLiteral("/corvantis");
}

bool gbAccount_MakeFolders(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    // Parents come first because mkdir makes one level only; the root, being its own parent, ends
    // the recursion.
    if (parent != folder && !gbAccount_MakeFolders(parent))
        return false;
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST;
}

QString gsAccount_PrivateFolder(const QString& base, const QString& folder)
{
    if (!gbAccount_MakeFolders(folder))
        return QStringLiteral("the folder '%1' cannot be made (%2)").arg(folder, rt::gsSystemReason(errno));
    for (const QString& own : {base, folder}) {
        const QByteArray path = QFile::encodeName(own);
        struct stat st = {};
        // lstat does not follow links, so a symbolic link is refused even when it leads to a
        // folder.
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            const QString kind = rt::gsPath_EntryKind(own);
            return kind.isEmpty() ? QStringLiteral("the folder '%1' cannot be found").arg(own)
                                  : QStringLiteral("'%1' is %2, not a folder").arg(own, kind);
        }
        if (st.st_uid != ::geteuid())
            return QStringLiteral("the folder '%1' belongs to another account").arg(own);
        // Mode 0755 leaves 055 under the mask and is reset to 0700.
        if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
            return QStringLiteral("the folder '%1' cannot be closed to other accounts (%2)").arg(own, rt::gsSystemReason(errno));
    }
    return {};
}

} // namespace zefra
