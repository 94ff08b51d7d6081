#include "foundation/AppDatabase.h"

#include "foundation/Configuration.h"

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

} // namespace zefra
