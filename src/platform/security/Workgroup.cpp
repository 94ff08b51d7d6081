/*
 * Keeps users, groups and memberships in an SQLite file and decides which changes to them are
 * allowed. Methods that work on the open file run their bodies through guarded, which copies an
 * engine error into the caller's engine and passes it on; the SQL itself runs in the separate
 * session held by Impl. New accounts take two steps: createUser or createGroup checks the input
 * and returns a value without writing, then append checks again and inserts it. Administrative
 * changes first ask one authorizer shared by the whole process, which refuses as long as none is
 * set.
 */
#include "platform/security/Workgroup.h"

#include "platform/engine/Connection.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/TextRules.h"
#include "platform/security/PasswordHash.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace platform::security {

using engine::Database;
using engine::DBEngine;
using engine::EngineError;
using engine::SqlFragment;
namespace err = engine::err;

namespace {

// Numbers raised here that are not taken from engine::err. The texts for 3031 and 3033 come from
// engine::standardDescription; the others are written out where they are thrown.
constexpr int kNoWorkgroupFile = 3028;
constexpr int kInvalidPassword = 3031;
constexpr int kNoPermission = 3033;
constexpr int kInvalidPid = 3304;
constexpr int kAlreadyInCollection = 3367;
constexpr int kAccountExists = 3390;

// A static inside the function is built on first use, so setAuthorizer works even when called from
// another file's static initializer. It starts as an empty function, which isAuthorized reads as a
// refusal.
Authorizer& authorizerSlot()
{
    static Authorizer authorizer;
    return authorizer;
}

[[noreturn]] void fail(int number, const QString& description, const QString& source)
{
    throw EngineError(number, description, source);
}

[[noreturn]] void failStandard(int number, const QString& source)
{
    fail(number, engine::standardDescription(number), source);
}

void requireAuthorized(const QString& operation, const QString& source)
{
    if (!isAuthorized(operation))
        failStandard(kNoPermission, source);
}

void checkName(const QString& name, int maxLength, const QString& source)
{
    if (!isValidAccountName(name, maxLength))
        fail(err::InvalidAccountName, QStringLiteral("'%1' isn't a valid account name.").arg(name), source);
}

// Both limits are inclusive: 4 and 20 characters pass, 3 and 21 throw 3304.
void checkPid(const QString& pid, const QString& source)
{
    if (pid.size() < 4 || pid.size() > 20)
        fail(kInvalidPid, QStringLiteral("You must enter a personal identifier (PID) consisting of at least four "
                                         "and no more than 20 characters and digits."),
             source);
}

// Only the upper limit is tested, so an empty password passes; 14 characters pass and 15 throw
// 3031. It is applied to passwords being set, not to those being verified.
void checkPassword(const QString& password, const QString& source)
{
    if (password.size() > kMaxPasswordLength)
        failStandard(kInvalidPassword, source);
}

// The stored form as bound text: a hash, or the empty text (never Null) for an empty password.
QVariant storedText(const QByteArray& stored)
{
    // Null would break the compare in setPassword: in SQL "wu_password = NULL" is never true, so a
    // user with an empty password could not get a new one. Latin-1 here and UTF-8 in
    // storedPassword give the same bytes as long as the stored form is ASCII.
    return stored.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(QString::fromLatin1(stored));
}

[[noreturn]] void failNotFound(const QString& what, const QString& name, const QString& source)
{
    fail(err::ItemNotFound, QStringLiteral("Item not found in this collection: no %1 '%2'.").arg(what, name), source);
}

} // namespace

// Passing an empty function returns the process to refusing everything administrative.
void setAuthorizer(Authorizer authorizer) { authorizerSlot() = std::move(authorizer); }

bool isAuthorized(const QString& operation)
{
    const Authorizer& authorizer = authorizerSlot();
    // An empty std::function tests false, so the missing authorizer refuses here instead of
    // throwing std::bad_function_call.
    return authorizer && authorizer(operation);
}

bool allowEverything(const QString&) { return true; }

// The previous authorizer is moved out in the initializer, before the body overwrites the slot.
// Nested instances must end in reverse order, as local variables do, or an older authorizer would
// be put back over a newer one.
ScopedAuthorizer::ScopedAuthorizer(Authorizer authorizer) : mPrevious(std::move(authorizerSlot()))
{
    authorizerSlot() = std::move(authorizer);
}

ScopedAuthorizer::~ScopedAuthorizer() { authorizerSlot() = std::move(mPrevious); }

bool isValidAccountName(const QString& name, int maxLength)
{
    static const QString refused = QStringLiteral("\"/\\[]:|<>+=;,?*");
    // The empty test has to come first, because front() needs at least one character. With
    // maxLength 20, a name of 20 characters passes and one of 21 does not.
    if (name.isEmpty() || name.size() > maxLength || name.front() == u' ')
        return false;
    // Two filters must both pass: the shared rules for identifiers, where a negative index means
    // nothing was refused, and the workgroup's own list with the control characters below 32.
    return runtime::glText_FirstRefused(name, runtime::TextUse::Identifier) < 0 &&
           std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 32 || refused.contains(c); });
}

// The session of the workgroup file: an engine of its own, so that account changes never join a
// transaction of the program's workspaces.
struct Workgroup::Impl {
    // Declared before db because members are destroyed in reverse order: the database goes first,
    // then the engine that opened it.
    DBEngine session;
    Database db;

    bool exists(const char* sql, const QVariantList& values)
    {
        // count(*) gives one row even when nothing matches, so the lookup has a number to compare.
        return db.lookup(SqlFragment(sql, values)).toLongLong() > 0;
    }

    // Returns the first column as text in the order of the query. No rows give an empty list,
    // which callers use as "not found".
    QStringList column(const char* sql, const QVariantList& values = {})
    {
        QStringList out;
        auto rs = db.openRecordset(SqlFragment(sql, values), engine::dbOpenForwardOnly, engine::dbReadOnly);
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        rs.close();
        return out;
    }

    bool hasUser(const QString& name) { return exists("SELECT count(*) FROM wg_users WHERE wu_name = ?", {name}); }
    bool hasGroup(const QString& name) { return exists("SELECT count(*) FROM wg_groups WHERE wg_name = ?", {name}); }
    // Users and groups share one set of names although they live in two tables, so a group cannot
    // be called like an existing user.
    bool isAccount(const QString& name) { return hasUser(name) || hasGroup(name); }

    // Appends a user or group: allowed, a valid name no account has yet, written in one transaction.
    void appendAccount(const QString& operation, const QString& source, const QString& name, int maxLength,
                       const SqlFragment& insert)
    {
        // Authorization comes before the name check and the lookup: a caller without it gets 3033
        // even when the name is malformed or taken.
        requireAuthorized(operation, source);
        checkName(name, maxLength, source);
        // The lookup and the insert belong to one transaction, so the answer of isAccount still
        // holds when the row is written. It is opened on the session that owns db; a transaction
        // of the caller's engine would not cover these statements.
        engine::Transaction tx(session.defaultWorkspace());
        if (isAccount(name))
            fail(kAccountExists, QStringLiteral("Account name already exists."), source);
        db.execute(insert);
        tx.commit();
    }

    // Deletes a user or group; its memberships go with it (foreign key cascade).
    void deleteAccount(const QString& operation, const QString& source, const QString& what, const QString& name,
                       const SqlFragment& remove)
    {
        requireAuthorized(operation, source);
        // The number of deleted rows tells whether the account existed, so no separate lookup is
        // needed that another process could overtake.
        if (db.execute(remove) == 0)
            failNotFound(what, name, source);
    }

    // Checks the new password's length, then the user, then the old password, and only then
    // writes. For a wrong old password the flag decides: with administrative set and an empty old
    // password the authorizer is asked for SetPassword, while changeOwnPassword with the same
    // arguments ends in 3031.
    void setPassword(const QString& user, const QString& oldPassword, const QString& newPassword,
                     bool administrative)
    {
        const QString source = QStringLiteral("User.NewPassword");
        checkPassword(newPassword, source);
        const std::optional<QByteArray> stored = storedPassword(user);
        if (!stored)
            failNotFound(QStringLiteral("user"), user, source);
        if (!verifyPassword(*stored, oldPassword)) {
            // Only an administrator sets a password without knowing the old one, and says so with
            // an empty old password; a wrong old password is refused like any other.
            if (!administrative || !oldPassword.isEmpty())
                failStandard(kInvalidPassword, source);
            requireAuthorized(op::SetPassword, source);
        }
        // Argon2id is slow by design, so the hash is ready before the update starts and the file
        // is not held while it is computed. The update compares the password with COLLATE BINARY
        // because a hash must match exactly, whereas user names match through case folding.
        const QByteArray hash = hashPassword(newPassword);
        // Compare and set in one statement: a password changed since it was read stays as it is.
        if (db.execute(SqlFragment("UPDATE wg_users SET wu_password = ? WHERE wu_name = ? AND wu_password = ? COLLATE BINARY",
                                   {storedText(hash), user, storedText(*stored)})) == 0) {
            // No updated row has two possible causes, and this lookup separates them: the user was
            // deleted since the read (3265), or the password was changed since then (3031).
            if (!hasUser(user))
                failNotFound(QStringLiteral("user"), user, source);
            failStandard(kInvalidPassword, source);
        }
    }

    // No value means there is no such user, while an empty byte array means a user whose password
    // is empty. Callers depend on the difference: setPassword reports 3265 only for the first.
    std::optional<QByteArray> storedPassword(const QString& user)
    {
        auto rs = db.openRecordset(SqlFragment("SELECT wu_password FROM wg_users WHERE wu_name = ?", {user}),
                                   engine::dbOpenForwardOnly, engine::dbReadOnly);
        std::optional<QByteArray> stored;
        if (!rs.eof())
            stored = rs.value(0).toString().toUtf8();
        rs.close();
        return stored;
    }
};

// Runs f and returns its result. Only EngineError is recorded; other exceptions pass through
// untouched. The return type is deduced, so this body has to stand above the methods that call it.
template <class F>
auto Workgroup::guarded(const char* operation, F&& f) const
{
    try {
        return f();
    } catch (const EngineError& e) {
        QString source = e.source();
        // An error that names no source gets one from the operation, for example "Workgroup.Users"
        // for a failed listing.
        if (source.isEmpty())
            source = QStringLiteral("Workgroup.") + QLatin1String(operation);
        // The statement failed in the private session, so the entry is copied to the engine the
        // caller knows.
        mEngine.errors().set({engine::ErrorEntry{e.number(), e.description(), source}});
        // Rethrows the original exception: the source filled in above appears only in the
        // collection, not in the exception.
        throw;
    }
}

Workgroup::Workgroup(DBEngine& engine) : Workgroup(engine, engine.systemDB()) {}

// All members are initialized before the body runs, so guarded can already report to mEngine. If
// opening fails, the constructor throws and the unique_ptr frees the Impl.
Workgroup::Workgroup(DBEngine& engine, const QString& path) : d(std::make_unique<Impl>()), mEngine(engine), mPath(path)
{
    guarded("Open", [&] {
        // isFile also turns down a folder, so an empty path, a missing file and a folder all give
        // 3028 before the engine tries to open anything.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            fail(kNoWorkgroupFile,
                 QStringLiteral("Can't start your application. The workgroup information file is missing or opened "
                                "exclusively by another user."),
                 QStringLiteral("Workgroup.Open"));
        try {
            d->db = d->session.openDatabase(path);
        } catch (const EngineError& e) {
            // A folder that may only be read holds no lock file: reading is all anyone can do there.
            if (e.number() != err::PermissionDenied)
                throw;
            // Only PermissionDenied leads to this second attempt. If it fails too, its error goes
            // to guarded like any other.
            d->db = d->session.openDatabase(path, false, true);
        }
    });
}

// Defined here because std::unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
Workgroup::~Workgroup() = default;

// A static method has no Workgroup to call guarded on, so it passes the error to the given engine
// itself.
void Workgroup::createFile(DBEngine& engine, const QString& path, const QString& schemaScript)
{
    DBEngine session;
    Database db;
    // Both flags are taken before anything is created, so the cleanup removes only what this call
    // made. When the file already exists, createDatabase fails, existed is true and the existing
    // file stays.
    const bool existed = QFileInfo::exists(path);
    const bool lockExisted = QFileInfo::exists(engine::detail::LockFile::pathFor(path));
    try {
        db = session.createDatabase(path);
        db.executeScript(schemaScript);
        db.close();
    } catch (const EngineError& e) {
        // Closing comes before removing: Windows does not delete a file that is still open.
        db.close();
        if (!existed)
            QFile::remove(path);
        if (!lockExisted)
            QFile::remove(engine::detail::LockFile::pathFor(path));
        engine.errors().set({engine::ErrorEntry{e.number(), e.description(), e.source()}});
        throw;
    }
}

// ---- users ----------------------------------------------------------------------------------

NewUser Workgroup::createUser(const QString& name, const QString& pid, const QString& password) const
{
    return guarded("CreateUser", [&] {
        const QString source = QStringLiteral("Workgroup.CreateUser");
        checkName(name, kMaxUserNameLength, source);
        checkPid(pid, source);
        checkPassword(password, source);
        // This check gives an early answer only. The name can be taken before append is called, so
        // append repeats it inside its transaction.
        if (d->isAccount(name))
            fail(kAccountExists, QStringLiteral("Account name already exists."), source);
        // Normalization makes two spellings of one letter equal: "e" followed by U+0301 becomes
        // the single U+00E9. The password is hashed here so that the value handed back does not
        // carry it.
        return NewUser{name.normalized(QString::NormalizationForm_C), pid, hashPassword(password)};
    });
}

void Workgroup::append(const NewUser& user)
{
    guarded("Users.Append", [&] {
        const QString source = QStringLiteral("Users.Append");
        // NewUser is an open struct that a caller can fill or change, so the identifier is checked
        // again here and the name in appendAccount.
        checkPid(user.pid, source);
        d->appendAccount(op::CreateUser, source, user.name, kMaxUserNameLength,
                         SqlFragment("INSERT INTO wg_users (wu_name, wu_pid, wu_password) VALUES (?, ?, ?)",
                                     {user.name, user.pid, storedText(user.passwordHash)}));
    });
}

void Workgroup::deleteUser(const QString& name)
{
    guarded("Users.Delete", [&] {
        d->deleteAccount(op::DeleteUser, QStringLiteral("Users.Delete"), QStringLiteral("user"), name,
                         SqlFragment("DELETE FROM wg_users WHERE wu_name = ?", {name}));
    });
}

QStringList Workgroup::users() const
{
    return guarded("Users", [&] { return d->column("SELECT wu_name FROM wg_users ORDER BY wu_name"); });
}

bool Workgroup::hasUser(const QString& name) const
{
    return guarded("Users", [&] { return d->hasUser(name); });
}

// An unknown user gives an empty text here, not the error 3265 that pid throws.
QString Workgroup::userName(const QString& name) const
{
    return guarded("Users", [&] {
        const QStringList names = d->column("SELECT wu_name FROM wg_users WHERE wu_name = ?", {name});
        return names.isEmpty() ? QString() : names.front();
    });
}

QString Workgroup::pid(const QString& user) const
{
    return guarded("User.PID", [&] {
        const QStringList pids = d->column("SELECT wu_pid FROM wg_users WHERE wu_name = ?", {user});
        if (pids.isEmpty())
            failNotFound(QStringLiteral("user"), user, QStringLiteral("User.PID"));
        return pids.front();
    });
}

// ---- groups ---------------------------------------------------------------------------------

NewGroup Workgroup::createGroup(const QString& name, const QString& pid) const
{
    return guarded("CreateGroup", [&] {
        const QString source = QStringLiteral("Workgroup.CreateGroup");
        checkName(name, kMaxGroupNameLength, source);
        // The identifier is optional for a group, unlike for a user; one that is given must keep
        // the same limits of 4 to 20.
        if (!pid.isEmpty())
            checkPid(pid, source);
        return NewGroup{name.normalized(QString::NormalizationForm_C), pid};
    });
}

void Workgroup::append(const NewGroup& group)
{
    guarded("Groups.Append", [&] {
        // A group without an identifier gets Null in wg_pid, not an empty text.
        d->appendAccount(op::CreateGroup, QStringLiteral("Groups.Append"), group.name, kMaxGroupNameLength,
                         SqlFragment("INSERT INTO wg_groups (wg_name, wg_pid) VALUES (?, ?)",
                                     {group.name, group.pid.isEmpty() ? QVariant() : QVariant(group.pid)}));
    });
}

void Workgroup::deleteGroup(const QString& name)
{
    guarded("Groups.Delete", [&] {
        d->deleteAccount(op::DeleteGroup, QStringLiteral("Groups.Delete"), QStringLiteral("group"), name,
                         SqlFragment("DELETE FROM wg_groups WHERE wg_name = ?", {name}));
    });
}

QStringList Workgroup::groups() const
{
    return guarded("Groups", [&] { return d->column("SELECT wg_name FROM wg_groups ORDER BY wg_name"); });
}

bool Workgroup::hasGroup(const QString& name) const
{
    return guarded("Groups", [&] { return d->hasGroup(name); });
}

QStringList Workgroup::groupsOfUser(const QString& user) const
{
    return guarded("User.Groups", [&] {
        // The query below gives an empty list both for an unknown user and for a user in no group,
        // so the unknown one is reported first.
        if (!d->hasUser(user))
            failNotFound(QStringLiteral("user"), user, QStringLiteral("User.Groups"));
        // Joining wg_groups returns each name as the group itself spells it, whatever spelling the
        // membership row holds.
        return d->column("SELECT g.wg_name FROM wg_members m JOIN wg_groups g ON g.wg_name = m.wm_group "
                         "WHERE m.wm_user = ? ORDER BY g.wg_name",
                         {user});
    });
}

QStringList Workgroup::usersOfGroup(const QString& group) const
{
    return guarded("Group.Users", [&] {
        if (!d->hasGroup(group))
            failNotFound(QStringLiteral("group"), group, QStringLiteral("Group.Users"));
        return d->column("SELECT u.wu_name FROM wg_members m JOIN wg_users u ON u.wu_name = m.wm_user "
                         "WHERE m.wm_group = ? ORDER BY u.wu_name",
                         {group});
    });
}

// Unknown users and groups simply give false; no error tells them from a missing membership.
bool Workgroup::isMember(const QString& group, const QString& user) const
{
    return guarded("Group.Users", [&] {
        return d->exists("SELECT count(*) FROM wg_members WHERE wm_group = ? AND wm_user = ?", {group, user});
    });
}

void Workgroup::addMember(const QString& group, const QString& user)
{
    guarded("User.Groups.Append", [&] {
        const QString source = QStringLiteral("User.Groups.Append");
        requireAuthorized(op::AddMember, source);
        // The three lookups and the insert share one transaction, so neither account can vanish
        // and no duplicate can appear between check and write.
        engine::Transaction tx(d->session.defaultWorkspace());
        if (!d->hasUser(user))
            failNotFound(QStringLiteral("user"), user, source);
        if (!d->hasGroup(group))
            failNotFound(QStringLiteral("group"), group, source);
        // Asking first gives a repeated membership its own error, 3367, instead of whatever the
        // insert would report.
        if (d->exists("SELECT count(*) FROM wg_members WHERE wm_group = ? AND wm_user = ?", {group, user}))
            fail(kAlreadyInCollection,
                 QStringLiteral("Cannot append. An object with that name already exists in the collection."), source);
        // The values follow the column list, user before group, which is the reverse of the lookup
        // above.
        d->db.execute(SqlFragment("INSERT INTO wg_members (wm_user, wm_group) VALUES (?, ?)", {user, group}));
        tx.commit();
    });
}

void Workgroup::removeMember(const QString& group, const QString& user)
{
    guarded("User.Groups.Delete", [&] {
        const QString source = QStringLiteral("User.Groups.Delete");
        requireAuthorized(op::RemoveMember, source);
        // failNotFound puts quotes around the name, so the inner ones are supplied here: user ann
        // and group Staff read "no membership of 'ann' in 'Staff'."
        if (d->db.execute(SqlFragment("DELETE FROM wg_members WHERE wm_group = ? AND wm_user = ?", {group, user})) == 0)
            failNotFound(QStringLiteral("membership of"), user + QStringLiteral("' in '") + group, source);
    });
}

// ---- passwords ------------------------------------------------------------------------------

void Workgroup::newPassword(const QString& user, const QString& oldPassword, const QString& newPassword)
{
    guarded("User.NewPassword", [&] { d->setPassword(user, oldPassword, newPassword, true); });
}

void Workgroup::changeOwnPassword(const QString& user, const QString& oldPassword, const QString& newPassword)
{
    guarded("User.NewPassword", [&] { d->setPassword(user, oldPassword, newPassword, false); });
}

bool Workgroup::validate(const QString& user, const QString& password) const
{
    return guarded("Validate", [&] {
        const std::optional<QByteArray> stored = d->storedPassword(user);
        // An unknown user stops at the first operand, so no empty optional is read. A failure to
        // read the file is thrown, not returned as false.
        return stored && verifyPassword(*stored, password);
    });
}

void installAuthenticator(DBEngine& engine)
{
    // The workgroup is opened anew for each check, so account changes count at once. The engine is
    // captured by reference and must stay where it is as long as it keeps this callback.
    engine.setAuthenticator([&engine](const QString& systemDb, const QString& user, const QString& password) {
        try {
            return Workgroup(engine, systemDb).validate(user, password);
        } catch (const EngineError&) {
            // Refuses the account when the file cannot be opened or read. The reason is not lost:
            // guarded has already put it into the engine's errors.
            return false;
        }
    });
}

} // namespace platform::security
