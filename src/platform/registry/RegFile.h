#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/registry/RegistryTypes.h"

// The in-memory tree of one registry store and its text form, the .reg export syntax:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\Software\Veltmar\Corvantis]
//   "LastUser_Id"="admin"
//   @="default value"
//   "Count"=dword:0000000a
//   "Bytes"=hex:0a,00,01
//   "Expand"=hex(2):25,00
//
// Administrators edit this file by hand, so every fault in it is reported with its line.
namespace platform::registry {

struct RegValue {
    QString name; // empty: the key's default value
    std::uint32_t type = REG_SZ;
    QByteArray data; // the stored bytes; REG_SZ text includes its terminating NUL

    bool operator==(const RegValue&) const = default;
};

struct RegKey {
    QString name;                 // as written; looked up without regard to case
    std::vector<RegKey> subkeys;  // kept in case-insensitive name order, the order they enumerate in
    std::vector<RegValue> values; // in the order they were first written

    RegKey* subkey(const QString& keyName);
    const RegKey* subkey(const QString& keyName) const;
    RegKey& ensureSubkey(const QString& keyName);
    bool removeSubkey(const QString& keyName);

    // The key at the path below this one (nullptr when a level is missing).
    RegKey* find(const QStringList& path);
    const RegKey* find(const QStringList& path) const;
    RegKey& ensure(const QStringList& path);

    RegValue* value(const QString& valueName);
    const RegValue* value(const QString& valueName) const;
    // Replaces the data and type of an existing value (keeping its written name) or appends one.
    void setValue(const QString& valueName, std::uint32_t type, const QByteArray& data);
    bool removeValue(const QString& valueName);

    bool operator==(const RegKey& other) const;
};

// The root name a store file uses in its key lines ("HKEY_LOCAL_MACHINE"), empty for an unknown handle.
QString rootName(HKey root);

struct RegParseResult {
    bool ok = true;
    int line = 0;  // 1-based line of the fault, 0 for the file as a whole
    QString error; // "line 4: ..." ready to show
};

// Reads a store file of the given root into `root` (which is cleared first). Keys under
// HKEY_CLASSES_ROOT belong to the HKEY_LOCAL_MACHINE file, below Software\Classes.
// A file that is empty or only white space is an empty store.
RegParseResult parseRegFile(const QByteArray& bytes, HKey storeRoot, RegKey& root);

// The file text of a store: header, then every key depth-first with its values.
QByteArray writeRegFile(const RegKey& root, HKey storeRoot);

// Splits a key path at "\" (one trailing "\" allowed). Returns ERROR_BAD_PATHNAME for an empty
// level and ERROR_INVALID_PARAMETER for a level longer than the registry allows.
LResult splitKeyPath(const QString& path, QStringList& levels);

// The text of REG_SZ data: the bytes up to the first NUL (all of them when there is none).
QString textFromRegSz(const QByteArray& data);
// REG_SZ data of a text: its bytes and one terminating NUL.
QByteArray regSzFromText(const QString& text);

} // namespace platform::registry
