/*
 * Turns passwords into Argon2id strings and checks them, both through libsodium. Hashing and
 * verifying each make sure the library is initialised, then hold the password's UTF-8 bytes in a
 * Secret, which wipes them on every way out, exceptions included. Empty passwords are settled
 * before libsodium is touched. The cost setting is shared by the whole process and read only when
 * a new hash is made.
 */
#include "platform/security/PasswordHash.h"

#include <sodium.h>

#include <atomic>
#include <new>
#include <stdexcept>

namespace platform::security {

namespace {

void ensureSodium()
{
    // Runs once, even with several threads arriving together. sodium_init returns 1 when the
    // library was already initialised, so only a negative value is a failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// Wipes the bytes of a password copy when it goes out of scope.
struct Secret {
    QByteArray bytes;
    explicit Secret(const QString& text) : bytes(text.toUtf8()) {}
    ~Secret()
    {
        if (!bytes.isEmpty())
            sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    }
    // With a second owner of the same shared bytes, data() in the destructor would detach and wipe
    // a fresh copy, leaving the password itself in memory.
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
};

bool isHash(const QByteArray& stored) { return stored.startsWith(crypto_pwhash_argon2id_STRPREFIX); }

std::atomic<HashCost> gCost{HashCost::Interactive};

} // namespace

void setHashCost(HashCost cost) { gCost = cost; }
HashCost hashCost() { return gCost; }

QByteArray hashPassword(const QString& password)
{
    if (password.isEmpty())
        return {};
    ensureSodium();
    const Secret secret(password);
    // Read once, so that both limits below come from the same setting even if another thread
    // changes it.
    const bool minimum = gCost == HashCost::Minimum;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, secret.bytes.constData(), static_cast<unsigned long long>(secret.bytes.size()),
                              minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::bad_alloc();
    return QByteArray(out);
}

bool verifyPassword(const QByteArray& stored, const QString& password)
{
    if (stored.isEmpty())
        return password.isEmpty();
    if (!isHash(stored))
        return false;
    ensureSodium();
    const Secret secret(password);
    // crypto_pwhash_str_verify compares in constant time.
    return crypto_pwhash_str_verify(stored.constData(), secret.bytes.constData(),
                                    static_cast<unsigned long long>(secret.bytes.size())) == 0;
}

} // namespace platform::security
