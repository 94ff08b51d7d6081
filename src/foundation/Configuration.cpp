/*
 * Sets up the platform layer for this program and reads the settings of the built-in accounts.
 * Both sides meet in the registry store: gConfigurePlatform says where it lies, and
 * gSecurity_Settings then reads from it, so the first has to run before the second.
 */
#include "foundation/Configuration.h"

#include "foundation/ErrorReporting.h"
#include "foundation/Globals.h"
#include "foundation/Sound.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

namespace zefra {

namespace {

// Any status but success gives the fallback, whatever the cause. A value that reads successfully
// as empty text is returned empty and does not fall back.
QString settingOr(const QString& valueName, const QString& fallback)
{
    QString text;
    if (platform::registry::readStringValue(platform::registry::HKEY_LOCAL_MACHINE, gsRegistry_SecurityKey, valueName,
                                            &text) == platform::registry::ERROR_SUCCESS)
        return text;
    return fallback;
}

} // namespace

// The database list is handed over as a function, not a value: it reads the four path globals when
// called, so paths assigned after this point still count.
void gConfigurePlatform()
{
    platform::registry::setStoreLocations({QStringLiteral("CORVANTIS_REGISTRY"), QStringLiteral("/etc/corvantis/registry.reg"),
                                           QStringLiteral("CORVANTIS_USER_REGISTRY"), QStringLiteral(".config/corvantis/user.reg"),
                                           QStringLiteral("CORVANTIS_REGISTRY_READONLY")});
    platform::ui::setApplicationTitle(QStringLiteral("Zefra"));
    platform::engine::setAfterTransactionFailureReport([](std::exception_ptr failure) { gError_Report(failure); });
    // No export, saved report or text is ever put in the place of one of these, by any name.
    platform::engine::setInstallationDatabases(
        [] { return QStringList{gsApplicationMdb, gsReportsMdb, gsReportsMdb_Working, gsWorkGroupMdw}; });
    platform::ui::RecordGrid::setRefusalSound([] { gSound_Beep(1); });
}

SecuritySettings gSecurity_Defaults()
{
    return {QStringLiteral("ZefraOwner"), QStringLiteral("TabKorm"), QStringLiteral("KWDRHoml")};
}

SecuritySettings gSecurity_Settings()
{
    const SecuritySettings defaults = gSecurity_Defaults();
    // Filled by position, so the order must match the members of SecuritySettings; all three are
    // QString, and a swap would still compile. Each value falls back alone: a stored user id can
    // end up beside the default password.
    return {settingOr(gsSecurity_OwnerUserId, defaults.ownerUserId),
            settingOr(gsSecurity_OwnerPassword, defaults.ownerPassword),
            settingOr(gsSecurity_NewUserPid, defaults.newUserPid)};
}

} // namespace zefra
