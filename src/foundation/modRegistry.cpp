/*
 * Converts registry bytes to hexadecimal text and such text to a signed number, and runs workgroup
 * account operations. The two password changes share one helper that turns an exception into
 * false, while creating a user and reading groups let exceptions reach the caller. Each account
 * call builds its own Workgroup on DBEngine::instance(), so none is kept between calls.
 */
#include "foundation/modRegistry.h"

#include "platform/engine/EngineError.h"
#include "platform/security/Workgroup.h"

#include <stdexcept>

namespace zefra {

QString gsRegistry_DwordToHex(const QByteArray& bytValue_Data)
{
    if (bytValue_Data.size() < 4) throw std::out_of_range("Subscript out of range");
    QString hex;
    // The low byte is stored first, so reading from index 3 down puts the high digits first; bytes
    // past the fourth are ignored.
    for (int i = 3; i >= 0; --i)
        hex += QStringLiteral("%1").arg(static_cast<unsigned char>(bytValue_Data.at(i)), 2, 16, QChar(u'0')).toUpper();
    return hex;
}

std::int32_t glHex_ToLong(const QString& sHex)
{
    qsizetype end = 0;
    while (end < sHex.size() && QStringLiteral("0123456789abcdefABCDEF").contains(sHex.at(end))) ++end;
    // Leading zeros go before the length test, so "0000000001F" is 31 rather than an overflow; one
    // digit stays, so "000" gives 0.
    QString digits = sHex.left(end);
    while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
    if (digits.isEmpty()) return 0;
    if (digits.size() > 8) throw std::out_of_range("Overflow");
    // Eight digits at most always fit 32 unsigned bits; the cast then makes "80000000" the lowest
    // negative number.
    return static_cast<std::int32_t>(digits.toUInt(nullptr, 16));
}

namespace {

using PasswordChange = void (platform::security::Workgroup::*)(const QString&, const QString&, const QString&);

bool mbChangePasswordAbsorbed(PasswordChange change, const QString& user, const QString& oldPassword,
                              const QString& newPassword)
{
    platform::engine::clearCurrentError();
    try {
        // Built inside the try, so a workgroup that cannot be opened also gives false.
        platform::security::Workgroup workgroup(platform::engine::DBEngine::instance());
        (workgroup.*change)(user, oldPassword, newPassword);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool gbUser_ChangePassword(const QString& sUser_Id, const QString& sOldPassword, const QString& sNewPassword)
{
    return mbChangePasswordAbsorbed(&platform::security::Workgroup::newPassword, sUser_Id, sOldPassword, sNewPassword);
}

bool gbUser_ChangeOwnPassword(const QString& sUser_Id, const QString& sOldPassword, const QString& sNewPassword)
{
    return mbChangePasswordAbsorbed(&platform::security::Workgroup::changeOwnPassword, sUser_Id, sOldPassword,
                                    sNewPassword);
}

void gUser_Create(const QString& sUser_Id, const QString& sPID, const QString& sPassword)
{
    platform::security::Workgroup workgroup(platform::engine::DBEngine::instance());
    const platform::security::NewUser user = workgroup.createUser(sUser_Id, sPID, sPassword);
    workgroup.append(user);
    workgroup.refresh();
    // "Users" is the workgroup's group of every user of the system; log-on requires it.
    workgroup.addMember(QStringLiteral("Users"), user.name);
    workgroup.refresh();
}

void gUser_ObtainGroups(const QString& sUser_Id, QStringList& raGroups)
{
    // Assigned only once the lookup returns, so a throw leaves the caller's list as it was.
    raGroups = platform::security::Workgroup(platform::engine::DBEngine::instance()).groupsOfUser(sUser_Id);
}

} // namespace zefra
