#include "foundation/AppDatabase.h"

#include "foundation/Configuration.h"
#include "platform/registry/Registry.h"
#include "platform/security/ProcessProtection.h"
#include "platform/security/Workgroup.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <sodium.h>

#include <stdexcept>

namespace zefra {

namespace eng = platform::engine;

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

// The owner account as it was accepted: the workgroup file, the user and a keyed digest of the
// password (the password itself is not kept).
struct AcceptedOwner {
    QString systemDb;
    QString user;
    QByteArray passwordDigest;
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

QString msRefused(const QString& workgroup, const OwnerAccount& owner)
{
    return QStringLiteral("the workgroup file '%1' does not accept the owner account '%2' that %3 names")
        .arg(workgroup, owner.userId, owner.namedBy);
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

} // namespace

QString gsSentence(const QString& clause)
{
    return clause.isEmpty() ? clause : clause.at(0).toUpper() + clause.mid(1) + u'.';
}

OwnerAccount gOwnerAccount_For(const QString& workgroup)
{
    namespace reg = platform::registry;
    const QString beside = msRegistryBeside(workgroup);
    const QString configuration = reg::storePath();
    if (beside.isEmpty() || mbSameFile(beside, configuration)) {
        const SecuritySettings own = gSecurity_Settings();
        return {own.ownerUserId, own.ownerPassword, QStringLiteral("the configuration '%1'").arg(configuration), {}};
    }
    OwnerAccount account;
    account.namedBy = QStringLiteral("the registry.reg '%1' beside it").arg(beside);
    QMap<QString, QString> values;
    const reg::LResult read = reg::readStringValuesOfFile(beside, gsRegistry_SecurityKey,
                                                          {gsSecurity_OwnerUserId, gsSecurity_OwnerPassword}, &values);
    if (read != reg::ERROR_SUCCESS) {
        const QString what = QStringLiteral("the registry.reg '%1' beside the workgroup file").arg(beside);
        if (QFileInfo(beside).isDir())
            account.problem = what + QStringLiteral(" is a folder, not a file");
        else if (read == reg::ERROR_BADDB)
            account.problem = what + QStringLiteral(" is damaged (%1)").arg(reg::lastError());
        else
            account.problem = what + QStringLiteral(" cannot be read (%1)").arg(reg::lastError());
        return account;
    }
    // Absent values are the defaults, as they are in the configuration.
    const SecuritySettings defaults = gSecurity_Defaults();
    account.userId = values.value(gsSecurity_OwnerUserId, defaults.ownerUserId);
    account.password = values.contains(gsSecurity_OwnerPassword) ? values.take(gsSecurity_OwnerPassword)
                                                                  : defaults.ownerPassword;
    return account;
}

QString gsOwnerAccount_Refusal(const QString& workgroup)
{
    OwnerAccount owner = gOwnerAccount_For(workgroup);
    const PasswordWipe wipe{owner.password};
    if (!owner.problem.isEmpty())
        return owner.problem;
    try {
        // An engine of its own: a refusal here is an answer, not an error of the program's engine.
        eng::DBEngine engine;
        if (platform::security::Workgroup(engine, workgroup).validate(owner.userId, owner.password))
            return {};
    } catch (const eng::RaisedError& e) {
        return msWorkgroupUnusable(workgroup, e);
    }
    return msRefused(workgroup, owner);
}

eng::Workspace gOwnerWorkspace()
{
    auto& engine = eng::DBEngine::instance();
    const QString workgroup = engine.systemDB();
    OwnerAccount owner = gOwnerAccount_For(workgroup);
    const PasswordWipe wipe{owner.password};
    if (!owner.problem.isEmpty())
        throw eng::RaisedError(eng::err::InvalidAccountOrPassword, gsSentence(owner.problem));
    const QByteArray digest = passwordDigest(owner.password);
    if (!gOwner.accepted.isValid() || gOwner.systemDb != workgroup || gOwner.user != owner.userId ||
        gOwner.passwordDigest != digest) {
        gOwner = AcceptedOwner{};
        eng::Workspace accepted;
        try {
            accepted = engine.createWorkspace(QString(), owner.userId, owner.password);
        } catch (const eng::RaisedError& e) {
            // Said as the change of the application database says it, naming the account and the file.
            if (e.number() != eng::err::InvalidAccountOrPassword)
                throw;
            const QString refusal = gsOwnerAccount_Refusal(workgroup);
            throw eng::RaisedError(e.number(), gsSentence(refusal.isEmpty() ? msRefused(workgroup, owner) : refusal),
                                   e.source());
        }
        gOwner = AcceptedOwner{workgroup, owner.userId, digest, accepted};
    }
    return engine.createWorkspace(QString(), gOwner.accepted);
}

} // namespace zefra
