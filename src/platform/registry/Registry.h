#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "platform/registry/RegistryTypes.h"

// Our registry: the functions of the Windows registry API over one store per predefined root.
//
// HKEY_LOCAL_MACHINE (and HKEY_CLASSES_ROOT, its Software\Classes keys) is a .reg text file that an
// administrator may read and edit, HKEY_CURRENT_USER another; the program names both files (an
// environment variable and a default each, setStoreLocations). HKEY_USERS and HKEY_CURRENT_CONFIG
// are empty and read-only. A missing file is an empty store.
//
// Every call looks at the file first and reads it again when another process has replaced it. A
// change replaces the whole file at once (temporary file and rename, under a lock file beside it),
// so a reader never sees half a file and two writers never lose each other's changes.
//
// Write access is the process's right to replace the file: where the folder or the file may only
// be read, opening a key for writing answers ERROR_ACCESS_DENIED. A superuser may write anything,
// so the store can also be made read-only by the program's read-only variable (=on) or setReadOnly(true).
//
// Names of keys and values are found without regard to case and keep the case they were written
// in. Texts travel as UTF-8, the code page of this platform. Every call is thread-safe.
namespace platform::registry {

LResult regOpenKeyEx(HKey key, const QString& subKey, std::uint32_t options, std::uint32_t samDesired, HKey* result);
// Opens the key, creating it and the levels above it when missing.
LResult regCreateKeyEx(HKey key, const QString& subKey, std::uint32_t options, std::uint32_t samDesired,
                       HKey* result, std::uint32_t* disposition = nullptr);
LResult regCloseKey(HKey key);
// `data` nullptr asks only for type and size; a buffer smaller than *cbData needs gives
// ERROR_MORE_DATA with the size needed in *cbData. An empty name is the default value.
LResult regQueryValueEx(HKey key, const QString& valueName, std::uint32_t* type, std::uint8_t* data,
                        std::uint32_t* cbData);
LResult regSetValueEx(HKey key, const QString& valueName, std::uint32_t type, const std::uint8_t* data,
                      std::uint32_t cbData);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has).
LResult regDeleteKey(HKey key, const QString& subKey);
LResult regDeleteValue(HKey key, const QString& valueName);
// *nameLength goes in as the capacity in characters, the terminating NUL included, and comes back
// as the length of the name; a name that does not fit gives ERROR_MORE_DATA.
LResult regEnumKeyEx(HKey key, std::uint32_t index, QString* name, std::uint32_t* nameLength,
                     QString* className = nullptr, std::uint32_t* classLength = nullptr);
LResult regEnumValue(HKey key, std::uint32_t index, QString* name, std::uint32_t* nameLength, std::uint32_t* type,
                     std::uint8_t* data, std::uint32_t* cbData);
// Lengths of names in characters without the NUL, of data in bytes. Keys have no class; every
// output may be nullptr.
LResult regQueryInfoKey(HKey key, QString* className, std::uint32_t* classLength, std::uint32_t* subKeys,
                        std::uint32_t* maxSubKeyLength, std::uint32_t* maxClassLength, std::uint32_t* values,
                        std::uint32_t* maxValueNameLength, std::uint32_t* maxValueLength,
                        std::uint32_t* securityDescriptorLength);

// Configuration of the stores.
// Where the program keeps them: each file is the one its variable names, else its default (the
// user's relative to the home folder). Set once by the program before the first call; a variable
// that holds a relative path is then made absolute, in the environment, against the current folder.
struct StoreLocations {
    QString machineVariable;
    QString machineDefault;
    QString userVariable;
    QString userDefault;
    QString readOnlyVariable; // 1/true/yes/on: HKEY_LOCAL_MACHINE is read-only
};
void setStoreLocations(const StoreLocations& locations);
// Points HKEY_LOCAL_MACHINE at another file (an empty path restores the environment and default).
void setStorePath(const QString& path);
QString storePath(HKey root = HKEY_LOCAL_MACHINE);
// Read-only by configuration, on top of the read-only variable (1, true, yes or on, any case;
// 0, false, no, off or unset leave the store writable).
void setReadOnly(bool readOnly);
bool isReadOnly();
// Empty when the read-only variable is unset or one of those words; otherwise a message that
// says what is wrong with it (a program refuses to start on such a value).
QString readOnlySwitchProblem();
// True when keys of this root may be opened for writing.
bool isWritable(HKey root = HKEY_LOCAL_MACHINE);
// The reason for the last failure of this thread that a result code alone does not explain: the
// line of a damaged store file, a failed replace, a refused name or size.
QString lastError();

// Writing a whole configuration (installation, test set-ups): REG_SZ values, each key created with
// the levels above it when missing, all in one replace of the store file.
struct ConfigEntry {
    QString keyPath;      // below the root, "\" between the levels
    QString valueName;    // empty: the key's default value
    QString text;
    bool keyOnly = false; // create the key only
};
LResult writeConfiguration(HKey root, const QList<ConfigEntry>& entries);
LResult setStringValue(HKey root, const QString& keyPath, const QString& valueName, const QString& text);
// Reads a REG_SZ value; another type gives ERROR_INVALID_PARAMETER.
LResult readStringValue(HKey root, const QString& keyPath, const QString& valueName, QString* text);
// The text values of one key of another HKEY_LOCAL_MACHINE store file (another installation's),
// which stays what it is; a value that is absent or not text is left out of *values. A missing file
// gives ERROR_FILE_NOT_FOUND, a folder, a file that is not a regular file (never opened: a FIFO would
// hold the reader until something writes to it) or a file this process cannot open
// ERROR_ACCESS_DENIED, one that is no store file ERROR_BADDB; lastError() then says why, without the
// file's name.
LResult readStringValuesOfFile(const QString& file, const QString& keyPath, const QStringList& names,
                               QMap<QString, QString>* values);

} // namespace platform::registry
