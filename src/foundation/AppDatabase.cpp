#include "foundation/AppDatabase.h"

#include "foundation/Configuration.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/RegularFile.h"
#include "platform/security/ProcessProtection.h"
#include "platform/security/Workgroup.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <sodium.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zefra {

namespace eng = platform::engine;
namespace rt = platform::runtime;

void gOpenApplicationDatabase(const QString& path, bool exclusive)
{
    eng::Database db = eng::DBEngine::instance().openDatabase(path, exclusive);
    gdbApplication = db;
}

void gCloseApplicationDatabase()
{
    if (gdbApplication.isOpen())
        gdbApplication.close();
    gdbApplication = eng::Database();
}

namespace {

// The owner account as it was accepted: the workgroup file, what the candidates were (each user
// with a keyed digest of its password; the passwords themselves are not kept) and its workspace.
struct AcceptedOwner {
    QString systemDb;
    QList<QByteArray> candidates;
    eng::Workspace accepted;
};

AcceptedOwner gOwner;

QByteArray passwordDigest(const QString& password)
{
    static const QByteArray key = [] {
        QByteArray k(crypto_generichash_KEYBYTES, Qt::Uninitialized);
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium could not be initialised");
        randombytes_buf(k.data(), static_cast<size_t>(k.size()));
        return k;
    }();
    QByteArray text = password.toUtf8();
    QByteArray out(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), static_cast<size_t>(out.size()),
                       reinterpret_cast<const unsigned char*>(text.constData()), static_cast<unsigned long long>(text.size()),
                       reinterpret_cast<const unsigned char*>(key.constData()), static_cast<size_t>(key.size()));
    sodium_memzero(text.data(), static_cast<size_t>(text.size()));
    return out;
}

// The owner's password leaves memory with the account read.
struct PasswordWipe {
    QString& password;
    ~PasswordWipe() { platform::security::wipe(password); }
};

// The registry.reg beside the workgroup file, its name in any case (a folder of that name too); ""
// for none.
QString msRegistryBeside(const QString& workgroup)
{
    if (workgroup.isEmpty())
        return {};
    const QDir dir = QFileInfo(workgroup).absoluteDir();
    if (const QString exact = dir.filePath(gsInstall_Registry); QFileInfo(exact).exists() || QFileInfo(exact).isSymLink())
        return exact;
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        if (name.compare(gsInstall_Registry, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return {};
}

bool mbSameFile(const QString& one, const QString& other)
{
    const QString canonical = QFileInfo(one).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

// An account that may be the owner's, from one file.
struct OwnerCandidate {
    OwnerAccount account;
    bool userNamed = true; // false: the file names no Owner_User_Id, so the default stands
    QString unusable;      // the file cannot be used, as a clause; then there is no account
};

// The candidates in the order they are tried: the registry.reg beside the workgroup file (unless it
// is the configuration), then the configuration's own account. Their passwords are wiped with them.
struct OwnerCandidates {
    std::vector<OwnerCandidate> list;
    OwnerCandidates() = default;
    OwnerCandidates(const OwnerCandidates&) = delete;
    OwnerCandidates& operator=(const OwnerCandidates&) = delete;
    ~OwnerCandidates()
    {
        for (OwnerCandidate& c : list)
            platform::security::wipe(c.account.password);
    }
};

void mReadCandidates(const QString& workgroup, OwnerCandidates& candidates)
{
    namespace reg = platform::registry;
    const QString beside = msRegistryBeside(workgroup);
    const QString configuration = reg::storePath();
    const SecuritySettings defaults = gSecurity_Defaults();
    if (!beside.isEmpty() && !mbSameFile(beside, configuration)) {
        OwnerCandidate& c = candidates.list.emplace_back();
        c.account.namedBy = QStringLiteral("the registry.reg '%1' beside it").arg(beside);
        QMap<QString, QString> values;
        const reg::LResult read = reg::readStringValuesOfFile(beside, gsRegistry_SecurityKey,
                                                              {gsSecurity_OwnerUserId, gsSecurity_OwnerPassword}, &values);
        if (read != reg::ERROR_SUCCESS) {
            const rt::PathKind kind = rt::gPath_Kind(beside);
            if (kind == rt::PathKind::Folder)
                c.unusable = c.account.namedBy + QStringLiteral(" is a folder, not a file");
            else if (kind == rt::PathKind::Special)
                c.unusable = c.account.namedBy + QStringLiteral(" is not a regular file");
            else if (read == reg::ERROR_BADDB)
                c.unusable = c.account.namedBy + QStringLiteral(" is damaged (%1)").arg(reg::lastError());
            else
                c.unusable = c.account.namedBy + QStringLiteral(" cannot be read (%1)").arg(reg::lastError());
        } else {
            // Absent values are the defaults, as they are in the configuration.
            c.userNamed = values.contains(gsSecurity_OwnerUserId);
            c.account.userId = values.value(gsSecurity_OwnerUserId, defaults.ownerUserId);
            c.account.password = values.contains(gsSecurity_OwnerPassword) ? values.take(gsSecurity_OwnerPassword)
                                                                          : defaults.ownerPassword;
        }
    }
    OwnerCandidate& own = candidates.list.emplace_back();
    const SecuritySettings settings = gSecurity_Settings();
    own.account = {settings.ownerUserId, settings.ownerPassword, QStringLiteral("the configuration '%1'").arg(configuration), {}};
    own.userNamed = reg::readStringValue(reg::HKEY_LOCAL_MACHINE, gsRegistry_SecurityKey, gsSecurity_OwnerUserId,
                                         nullptr) == reg::ERROR_SUCCESS;
}

// The account as the sentence names it, saying so when the file names none and the default stands.
QString msAccountNamed(const OwnerCandidate& c)
{
    return c.userNamed ? QStringLiteral("the owner account '%1' that %2 names").arg(c.account.userId, c.account.namedBy)
                       : QStringLiteral("the default owner account '%1', which %2 does not name")
                             .arg(c.account.userId, c.account.namedBy);
}

// Why no candidate logs on to the workgroup file, as one clause: what each of them gave.
QString msNoneOpens(const QString& workgroup, const OwnerCandidates& candidates)
{
    if (candidates.list.size() == 1) {
        const OwnerCandidate& only = candidates.list.front();
        return only.unusable.isEmpty()
                   ? QStringLiteral("the workgroup file '%1' does not accept %2").arg(workgroup, msAccountNamed(only))
                   : only.unusable;
    }
    QStringList what;
    for (const OwnerCandidate& c : candidates.list)
        what << (!c.unusable.isEmpty() ? c.unusable
                 : c.userNamed         ? msAccountNamed(c) + QStringLiteral(" is refused")
                                       : msAccountNamed(c) + QStringLiteral(", is refused"));
    const QString last = what.takeLast();
    return QStringLiteral("the workgroup file '%1' accepts no owner account: %2, and %3")
        .arg(workgroup, what.join(QStringLiteral(", ")), last);
}

// The first candidate, in order, that `opens` accepts, its password moved out of the list; when none
// is, an account without a name whose problem says what each gave. An account already refused is
// not asked again under another file's name.
template <typename Opens>
OwnerAccount mFirstAccepted(const QString& workgroup, OwnerCandidates& candidates, Opens&& opens)
{
    std::vector<const OwnerAccount*> refused;
    for (OwnerCandidate& c : candidates.list) {
        if (!c.unusable.isEmpty())
            continue;
        const bool again = std::any_of(refused.cbegin(), refused.cend(), [&](const OwnerAccount* r) {
            return r->userId == c.account.userId && r->password == c.account.password;
        });
        if (!again && opens(std::as_const(c.account)))
            return std::move(c.account);
        refused.push_back(&c.account);
    }
    OwnerAccount none;
    none.problem = msNoneOpens(workgroup, candidates);
    return none;
}

// A workgroup file that is not a regular file (a FIFO would hold the program until something writes
// to it) or that this account cannot read, as a clause; "" for any other. Found without opening it.
QString msWorkgroupUnreadable(const QString& workgroup)
{
    if (rt::gPath_Kind(workgroup) == rt::PathKind::Special)
        return QStringLiteral("the file '%1' is not a regular file").arg(workgroup);
    if (rt::gPath_Kind(workgroup) == rt::PathKind::Folder)
        return QStringLiteral("the file '%1' is a folder, not a regular file").arg(workgroup);
    if (const QString denied = rt::gsPath_ReadDenied(workgroup); !denied.isEmpty() && QFileInfo::exists(workgroup))
        return QStringLiteral("the workgroup file '%1' cannot be read (%2)").arg(workgroup, denied);
    return {};
}

// A workgroup file that cannot be asked at all: one that holds no accounts is named as such.
QString msWorkgroupUnusable(const QString& workgroup, const eng::RaisedError& e)
{
    switch (e.number()) {
    case eng::err::UnrecognizedFormat:
    case eng::err::CannotOpen:
    case eng::err::TableNotFound:
    case eng::err::UnknownField:
        return QStringLiteral("the file '%1' is not a workgroup file").arg(workgroup);
    default:
        return QStringLiteral("the workgroup file '%1' cannot be read (%2)").arg(workgroup, e.description());
    }
}

// What the candidates were when an account was accepted, without their passwords: the same again
// keeps that account.
QList<QByteArray> mFingerprint(const OwnerCandidates& candidates)
{
    QList<QByteArray> prints;
    for (const OwnerCandidate& c : candidates.list)
        prints << c.account.userId.toUtf8() + '\0' + passwordDigest(c.account.password) + '\0' + c.unusable.toUtf8();
    return prints;
}

} // namespace

QString gsSentence(const QString& clause)
{
    return clause.isEmpty() ? clause : clause.at(0).toUpper() + clause.mid(1) + u'.';
}

OwnerAccount gOwnerAccount_For(const QString& workgroup)
{
    if (QString unreadable = msWorkgroupUnreadable(workgroup); !unreadable.isEmpty()) {
        OwnerAccount none;
        none.problem = std::move(unreadable);
        return none;
    }
    OwnerCandidates candidates;
    mReadCandidates(workgroup, candidates);
    try {
        // An engine of its own: a refusal here is an answer, not an error of the program's engine.
        eng::DBEngine engine;
        const platform::security::Workgroup file(engine, workgroup);
        return mFirstAccepted(workgroup, candidates,
                              [&](const OwnerAccount& a) { return file.validate(a.userId, a.password); });
    } catch (const eng::RaisedError& e) {
        OwnerAccount none;
        none.problem = msWorkgroupUnusable(workgroup, e);
        return none;
    }
}

QString gsOwnerAccount_Refusal(const QString& workgroup)
{
    OwnerAccount owner = gOwnerAccount_For(workgroup);
    platform::security::wipe(owner.password);
    return owner.problem;
}

eng::Workspace gOwnerWorkspace()
{
    auto& engine = eng::DBEngine::instance();
    const QString workgroup = engine.systemDB();
    if (const QString unreadable = msWorkgroupUnreadable(workgroup); !unreadable.isEmpty())
        throw eng::RaisedError(eng::err::InvalidAccountOrPassword, gsSentence(unreadable));
    OwnerCandidates candidates;
    mReadCandidates(workgroup, candidates);
    const QList<QByteArray> fingerprint = mFingerprint(candidates);
    if (!gOwner.accepted.isValid() || gOwner.systemDb != workgroup || gOwner.candidates != fingerprint) {
        gOwner = AcceptedOwner{};
        eng::Workspace accepted;
        OwnerAccount owner = mFirstAccepted(workgroup, candidates, [&](const OwnerAccount& a) {
            try {
                accepted = engine.createWorkspace(QString(), a.userId, a.password);
                return true;
            } catch (const eng::RaisedError& e) {
                if (e.number() != eng::err::InvalidAccountOrPassword)
                    throw;
                return false;
            }
        });
        const PasswordWipe wipe{owner.password};
        if (!accepted.isValid()) {
            // Said as the change of the application database says it: a file that is no workgroup
            // file is named as such, else what each candidate gave.
            const QString refusal = gsOwnerAccount_Refusal(workgroup);
            throw eng::RaisedError(eng::err::InvalidAccountOrPassword,
                                   gsSentence(refusal.isEmpty() ? owner.problem : refusal));
        }
        gOwner = AcceptedOwner{workgroup, fingerprint, accepted};
    }
    return engine.createWorkspace(QString(), gOwner.accepted);
}

} // namespace zefra
