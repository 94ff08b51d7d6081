#pragma once

#include "platform/engine/DBEngine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The workgroup file: the accounts of the system (users with a personal identifier and a password),
// its groups and the memberships, in an SQLite file opened through the engine layer (tables in
// schema/workgroup.sql). Passwords are kept only as Argon2id hashes.
//
// Reading users, groups and memberships and validating a password need no log-on. Creating and
// deleting accounts, changing memberships and setting a password without the old one are
// administrative: they run only when the authorizer set by the application allows the operation,
// otherwise they fail with error 3033. Changing a password with the right old one is always allowed.
//
// Failures throw platform::engine::EngineError and leave the same error in the engine's error
// collection: 3028 no workgroup file, 3030 a name the workgroup refuses, 3031 a password it refuses,
// 3033 not authorized, 3265 no such user, group or membership, 3304 a bad personal identifier,
// 3367 already a member, 3390 the name is already an account's.
namespace platform::security {

// The names the authorizer is asked about.
namespace op {
inline const QString CreateUser = QStringLiteral("CreateUser");
inline const QString DeleteUser = QStringLiteral("DeleteUser");
inline const QString CreateGroup = QStringLiteral("CreateGroup");
inline const QString DeleteGroup = QStringLiteral("DeleteGroup");
inline const QString AddMember = QStringLiteral("AddMember");
inline const QString RemoveMember = QStringLiteral("RemoveMember");
inline const QString SetPassword = QStringLiteral("SetPassword"); // another user's, without the old one
} // namespace op

// Asked before every administrative operation, each time. Without one (the start of every process)
// everything administrative is refused: a program allows what its logged-on user may do, a setup
// allows itself everything.
using Authorizer = std::function<bool(const QString& operation)>;
void setAuthorizer(Authorizer authorizer);
bool isAuthorized(const QString& operation);
bool allowEverything(const QString& operation);

// Puts an authorizer in place for its lifetime and restores the one before (an installation that
// builds a new workgroup file allows itself everything).
class ScopedAuthorizer {
public:
    explicit ScopedAuthorizer(Authorizer authorizer);
    ~ScopedAuthorizer();
    ScopedAuthorizer(const ScopedAuthorizer&) = delete;
    ScopedAuthorizer& operator=(const ScopedAuthorizer&) = delete;

private:
    Authorizer mPrevious;
};

inline constexpr int kMaxUserNameLength = 20;
inline constexpr int kMaxGroupNameLength = 64;
inline constexpr int kMaxPasswordLength = 14;

// An account name the workgroup accepts: 1 to maxLength characters, no leading blank, no control
// character and none of " / \ [ ] : | < > + = ; , ? *.
bool isValidAccountName(const QString& name, int maxLength);

// A user or group made by createUser/createGroup and not yet appended to the workgroup.
struct NewUser {
    QString name;
    QString pid;
    QByteArray passwordHash; // the stored form, never the password
};
struct NewGroup {
    QString name;
    QString pid;
};

class Workgroup {
public:
    // Opens the engine's system database (3028 when there is none or it is not a file); errors go
    // into that engine's collection. Writes run in a session of their own, never inside a
    // transaction of the engine's workspaces.
    explicit Workgroup(engine::DBEngine& engine = engine::DBEngine::instance());
    Workgroup(engine::DBEngine& engine, const QString& path);
    ~Workgroup();
    Workgroup(const Workgroup&) = delete;
    Workgroup& operator=(const Workgroup&) = delete;

    // A new workgroup file made by the schema script; 3204 when the file exists. Nothing is left
    // behind when the script fails.
    static void createFile(engine::DBEngine& engine, const QString& path, const QString& schemaScript);

    QString path() const { return mPath; }

    // Users, in collection order (by name).
    NewUser createUser(const QString& name, const QString& pid, const QString& password) const;
    void append(const NewUser& user);
    void deleteUser(const QString& name);
    QStringList users() const;
    bool hasUser(const QString& name) const;
    // The user's name as stored (names match through case folding); empty when there is none.
    QString userName(const QString& name) const;
    QString pid(const QString& user) const;

    // Groups and memberships, in collection order (by name).
    NewGroup createGroup(const QString& name, const QString& pid = {}) const;
    void append(const NewGroup& group);
    void deleteGroup(const QString& name);
    QStringList groups() const;
    bool hasGroup(const QString& name) const;
    QStringList groupsOfUser(const QString& user) const;
    QStringList usersOfGroup(const QString& group) const;
    bool isMember(const QString& group, const QString& user) const;
    void addMember(const QString& group, const QString& user);
    void removeMember(const QString& group, const QString& user);

    // Reads always go to the file; kept for callers that refresh a collection after a change.
    void refresh() {}

    // Sets the user's password to newPassword. With the right old password always allowed; with an
    // empty old password that is not the user's, an administrative SetPassword; otherwise 3031.
    // The write happens only if the stored password is still the one checked (3031 otherwise), so a
    // concurrent change is never overwritten unseen.
    void newPassword(const QString& user, const QString& oldPassword, const QString& newPassword);
    // The user's own change: only with the right old password, never administrative; the same
    // compare-and-set write.
    void changeOwnPassword(const QString& user, const QString& oldPassword, const QString& newPassword);
    // True when the user exists and the password is its password; an unknown user is false.
    bool validate(const QString& user, const QString& password) const;

private:
    struct Impl;
    template <class F>
    auto guarded(const char* operation, F&& f) const;
    std::unique_ptr<Impl> d;
    engine::DBEngine& mEngine;
    QString mPath;
};

// Makes the engine check the accounts of its separate workspaces (createWorkspace) against the
// workgroup file that is its system database; a failure of the file refuses the account.
void installAuthenticator(engine::DBEngine& engine);

} // namespace platform::security
