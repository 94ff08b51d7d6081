#pragma once

#include "platform/engine/Database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the users and groups screen decides and writes apart from its window: who may administer
// the workgroup, the user-person links and the clean-up of a user's rows.
namespace zefra {

// The object whose permission lets a user administer users, groups and passwords.
inline const QString gsUsersAndGroups_Object = QStringLiteral("frmUsersAndGroups");

// The authorizer's name for the writes of user-person links (the security store's own operations
// carry the names of platform::security::op).
inline const QString gsOp_UserPersons = QStringLiteral("UserPersons");

// The engine's refusal of an operation the logged-on user may not run.
inline constexpr int kErr_NoPermission = 3033;

// True when the user's workgroup groups give full permission (neither "None" nor "RO") for
// frmUsersAndGroups, read afresh from the workgroup and the application database: a change of the
// user's groups counts at once. Every failure (no such user, no database) is false.
bool gbUsersAndGroups_FullPermission(const QString& sUser_Id);
// The same for a user in exactly these groups.
bool gbUsersAndGroups_FullPermission_OfGroups(const QStringList& groups);

// Whether, once the change is made, an account remains that can log on (a member of "Users") and
// open frmUsersAndGroups with full permission: with sGroup empty the user deleted, otherwise the
// user's membership of sGroup removed. Read afresh from the workgroup and the application database;
// every failure is false, so a change that cannot be judged is not made.
bool gbUsersAndGroups_AdministratorRemains(const QString& sUser_Id, const QString& sGroup = QString());

// The application groups whose own entry gives full permission for frmUsersAndGroups, lowest
// membership priority first: what a refusal advises joining.
QStringList gaUsersAndGroups_AdministratorGroups();

// Makes the security store allow its administrative operations only while the user logged on at
// the time of each operation (gsUser_Id) has full permission for frmUsersAndGroups.
void gUsersAndGroups_InstallAuthorizer();

// The name equals an entry of the list, without regard to case.
bool gbName_IsListed(const QStringList& list, const QString& name);

// Reads the one column of a list query into list; on failure beeps, shows "<number> -- <text>"
// titled gsTitle + " -- Error" and answers true, as both access screens' loaders do.
bool gbObtain_ColumnList(const QString& sql, QStringList& list);

// The three lines of a user-person link's comment: who made it, at which workstation and when.
QString gsAUG_Comment(const QString& sUser_Id, const QVariant& vWorkStation_Id, const QDateTime& when);

// The user's rows of the user-person links and of the organisation-level access rows; each returns
// the rows deleted. Engine errors go to the caller.
int glAUG_DeleteUserPersons(platform::engine::Database& db, const QString& sUser_Id);
int glOLA_DeleteUserOrgs(platform::engine::Database& db, const QString& sUser_Id);

// Links the user to the person; the rows written.
int glAUG_InsertUserPerson(platform::engine::Database& db, const QString& sUser_Id, const QString& sPerson_Id,
                           const QString& sComment);

} // namespace zefra
