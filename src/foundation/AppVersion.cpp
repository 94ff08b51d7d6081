#include "foundation/AppVersion.h"

namespace zefra {

int appVersionMajor() { return ZEFRA_VERSION_MAJOR; }
int appVersionMinor() { return ZEFRA_VERSION_MINOR; }
int appVersionRevision() { return ZEFRA_VERSION_REVISION; }

QString appVersionText()
{
    return QStringLiteral("Version: %1.%2.%3").arg(appVersionMajor()).arg(appVersionMinor()).arg(appVersionRevision());
}

} // namespace zefra
