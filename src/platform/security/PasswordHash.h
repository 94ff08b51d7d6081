#pragma once

#include <QByteArray>
#include <QString>

// Passwords of the workgroup file: kept only as Argon2id hashes in libsodium's encoded form. An
// empty password is kept as the empty text, which no hash can be mistaken for.
namespace platform::security {

// The work a new hash costs, process-wide. Always Argon2id; programs keep libsodium's interactive
// limits, test fixtures may choose its minimum limits to run fast. A hash verifies whatever the
// setting, since it records its own limits.
enum class HashCost { Interactive, Minimum };
void setHashCost(HashCost cost);
HashCost hashCost();

// The stored form of a password: "" for the empty password, otherwise a fresh Argon2id hash
// (the limits of hashCost(), random salt). Throws std::bad_alloc when the hash cannot be computed.
QByteArray hashPassword(const QString& password);

// True when the password is the one the stored form was made from. An empty stored form matches
// only the empty password; anything that is neither empty nor an Argon2id hash matches nothing.
bool verifyPassword(const QByteArray& stored, const QString& password);

} // namespace platform::security
