/*
 * Turns the three ZEFRA_VERSION macros into numbers and builds both version texts from them, so
 * that 1, 4 and 2 read as 1.4.2 in either one.
 */
#include "foundation/AppVersion.h"

namespace zefra {

int appVersionMajor() { return ZEFRA_VERSION_MAJOR; }
int appVersionMinor() { return ZEFRA_VERSION_MINOR; }
int appVersionRevision() { return ZEFRA_VERSION_REVISION; }

QString appVersionNumber()
{
    return QStringLiteral("%1.%2.%3").arg(appVersionMajor()).arg(appVersionMinor()).arg(appVersionRevision());
}

QString appVersionText() { return QStringLiteral("Version: ") + appVersionNumber(); }

QString appDescription() { return QStringLiteral("Incident qualification records of personnel"); }

} // namespace zefra
