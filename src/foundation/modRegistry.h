#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// The two conversions the registry class uses to turn the four data bytes of a REG_DWORD value
// into its signed 32-bit number.
namespace zefra {

// The bytes 4, 3, 2 and 1 of the list (our bytes 3 to 0), each as two upper-case hexadecimal
// digits: 0A 00 01 00 gives "0001000A". Fewer than four bytes throw std::out_of_range
// (the original's subscript error).
QString gsRegistry_DwordToHex(const QByteArray& bytValue_Data);

// The text read as a hexadecimal long literal: the digits up to the first character that is not
// one count, an empty text gives 0, "FFFFFFFF" gives -1. More than eight digits throw
// std::out_of_range (the original's overflow).
std::int32_t glHex_ToLong(const QString& sHex);

// Workgroup accounts, through the engine's system database (platform::security::Workgroup).

// Sets the user's password to sNewPassword, given its old one (an administrator clears or sets
// another user's password with an empty old one). True when it was changed; every failure is
// absorbed: nothing shown, nothing raised.
bool gbUser_ChangePassword(const QString& sUser_Id, const QString& sOldPassword, const QString& sNewPassword);
// The user's own change (log-on and change-password dialog): needs the right old password, never
// takes the administrator's path, and fails when the password changed since it was checked.
bool gbUser_ChangeOwnPassword(const QString& sUser_Id, const QString& sOldPassword, const QString& sNewPassword);

// Creates the user with that personal identifier and password and makes it a member of "Users".
// Raises the first failing step's platform::engine::EngineError (3030 for a name the workgroup
// refuses, 3390 for an existing account, 3033 when not allowed); a user created before a failing
// membership stays.
void gUser_Create(const QString& sUser_Id, const QString& sPID, const QString& sPassword);

// Replaces raGroups by the names of the user's groups in collection order. Raises the engine's
// error (3265 for an unknown user).
void gUser_ObtainGroups(const QString& sUser_Id, QStringList& raGroups);

} // namespace zefra
