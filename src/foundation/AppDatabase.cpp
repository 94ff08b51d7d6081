#include "foundation/AppDatabase.h"

#include "foundation/Configuration.h"
#include "platform/registry/Registry.h"
#include "platform/security/Workgroup.h"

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
struct OwnerAccount {
    QString systemDb;
    QString user;
    QByteArray passwordDigest;
    eng::Workspace accepted;
};

OwnerAccount gOwner;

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

} // namespace

eng::Workspace gOwnerWorkspace()
{
    auto& engine = eng::DBEngine::instance();
    const SecuritySettings owner = gSecurity_Settings();
    const QByteArray digest = passwordDigest(owner.ownerPassword);
    if (!gOwner.accepted.isValid() || gOwner.systemDb != engine.systemDB() || gOwner.user != owner.ownerUserId ||
        gOwner.passwordDigest != digest) {
        gOwner = OwnerAccount{};
        eng::Workspace accepted = engine.createWorkspace(QString(), owner.ownerUserId, owner.ownerPassword);
        gOwner = OwnerAccount{engine.systemDB(), owner.ownerUserId, digest, accepted};
    }
    return engine.createWorkspace(QString(), gOwner.accepted);
}

namespace {

bool mbWorkgroup_Accepts(const QString& workgroup, const QString& user, const QString& password)
{
    if (user.isEmpty())
        return false;
    try {
        // An engine of its own: a refusal here is an answer, not an error of the program's engine.
        eng::DBEngine engine;
        return platform::security::Workgroup(engine, workgroup).validate(user, password);
    } catch (const eng::RaisedError&) {
        return false;
    }
}

} // namespace

NextOwnerAccount gOwnerAccount_ForWorkgroup(const QString& workgroup, const QString& besideConfiguration)
{
    namespace reg = platform::registry;
    NextOwnerAccount beside;
    if (!besideConfiguration.isEmpty() &&
        reg::readStringValueOfFile(besideConfiguration, gsRegistry_SecurityKey, gsSecurity_OwnerUserId, &beside.userId) ==
            reg::ERROR_SUCCESS &&
        reg::readStringValueOfFile(besideConfiguration, gsRegistry_SecurityKey, gsSecurity_OwnerPassword, &beside.password) ==
            reg::ERROR_SUCCESS &&
        mbWorkgroup_Accepts(workgroup, beside.userId, beside.password)) {
        beside.accepted = beside.fromBeside = true;
        return beside;
    }
    const SecuritySettings own = gSecurity_Settings();
    if (mbWorkgroup_Accepts(workgroup, own.ownerUserId, own.ownerPassword))
        return {true, false, own.ownerUserId, own.ownerPassword};
    return {};
}

} // namespace zefra
