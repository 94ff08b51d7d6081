#include "platform/runtime/LocalSocket.h"

#include <QDir>
#include <QFile>

#include <sys/un.h>

namespace platform::runtime {

QString localSocketName(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name;
    // The socket's path and its terminating zero; the server may add a few characters while it
    // makes the socket in a folder of its own first.
    constexpr int kRoom = static_cast<int>(sizeof(sockaddr_un::sun_path)) - 16;
    const QString inTemp = QDir::tempPath() + QLatin1Char('/') + name;
    if (QFile::encodeName(inTemp).size() < kRoom)
        return name;
    return QStringLiteral("/tmp/") + name;
}

} // namespace platform::runtime
