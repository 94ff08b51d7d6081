#pragma once

// A folder for the sockets a test makes itself. A socket's whole path must fit its address, which
// the build's tmp/ does not when the checkout lies under a long path.

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/un.h>

namespace testsupport {

// The template of a QTemporaryDir for sockets: in the temporary folder while a socket there fits
// its address, else in the system's own short /tmp.
inline QString socketFolderTemplate()
{
    // Room for the folder's own name ("sockets-" and six characters) and a socket name of up to 32.
    constexpr qsizetype kRoom = qsizetype(sizeof(sockaddr_un::sun_path)) - 48;
    const QString temp = QDir::tempPath();
    return (QFile::encodeName(temp).size() < kRoom ? temp : QStringLiteral("/tmp")) + QStringLiteral("/sockets-XXXXXX");
}

} // namespace testsupport
