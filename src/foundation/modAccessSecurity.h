#pragma once

#include <QString>
#include <QVariant>

// Log-on checks against the workgroup accounts of the engine's system database.
namespace zefra {

// True when the workgroup accepts the user name with that password, checked by creating the
// temporary workspace "wsValidateUser" for that account. Every failure is absorbed and is false.
bool gbUser_Validate(const QString& vsUser_Id, const QString& vsPassword);

// True when the group exists and the user is one of its members; every failure is false.
bool gbUser_IsInGroup(const QString& vsGroup_Id, const QString& vsUser_Id);

// The user id as the workgroup spells it ("Zoë" for a typed "ZOË"), so that the application
// database, which compares ids with NOCASE, finds the user's rows; the given id when unknown.
QString gsUser_StoredName(const QString& vsUser_Id);

// What keeps the workgroup file (the engine's system database) from being read, naming the file;
// empty when it can be read and has the group "Users".
QString gsWorkgroup_Problem();

// Replaces the password held for the logged-on user (gvUser_Password), wiping the one held before.
void gUser_HoldPassword(const QVariant& vPassword);

} // namespace zefra
