#include "foundation/Configuration.h"

#include "platform/registry/Registry.h"

namespace zefra {

namespace {

QString settingOr(const QString& valueName, const QString& fallback)
{
    QString text;
    if (platform::registry::readStringValue(platform::registry::HKEY_LOCAL_MACHINE, gsRegistry_SecurityKey, valueName,
                                            &text) == platform::registry::ERROR_SUCCESS)
        return text;
    return fallback;
}

} // namespace

SecuritySettings gSecurity_Defaults()
{
    return {QStringLiteral("ZefraOwner"), QStringLiteral("TabKorm"), QStringLiteral("KWDRHoml")};
}

SecuritySettings gSecurity_Settings()
{
    const SecuritySettings defaults = gSecurity_Defaults();
    return {settingOr(gsSecurity_OwnerUserId, defaults.ownerUserId),
            settingOr(gsSecurity_OwnerPassword, defaults.ownerPassword),
            settingOr(gsSecurity_NewUserPid, defaults.newUserPid)};
}

} // namespace zefra
