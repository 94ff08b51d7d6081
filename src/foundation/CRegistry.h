#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>

#include "platform/registry/RegistryTypes.h"

namespace zefra {

using platform::registry::HKey;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::REG_BINARY;
using platform::registry::REG_DWORD;
using platform::registry::REG_SZ;

// Rows of ObtainListOfValues: name ("(Default)" for the unnamed value), type number, data.
using RegValueList = QList<QVariantList>;

// The program's one gateway to the registry: the registry functions with their result codes,
// composite operations on whole keys, and, when a caller asks for it, message boxes of a fixed
// form. It holds no state; every instance behaves alike.
//
// Every operation returns 0 for success, the registry's code of the call that failed, or -1 for a
// refused key copy or a value type QueryValueEx does not read. Value data travels in a QVariant:
// REG_SZ as QString, REG_DWORD as int, REG_BINARY as QByteArray (an empty one is "no bytes").
// Data that cannot be converted to the type asked for throws std::invalid_argument (type
// mismatch) or std::out_of_range (overflow) to the caller.
//
// Opening a key for writing where the registry may only be read shows "You do not have permission
// to write to the registry. Please notify your Zefra administrator" and ends the program; callers
// that must go on test gbRegistry_Writable first.
class CRegistry {
public:
    // Copies the source key with its values and subkeys to a new key vsDestKey_NameOnly below
    // vsDestKey_FullPath.
    std::int32_t CopyKeys(HKey vlSourceKey_Predefined, const QString& vsSourceKey_FullPath,
                          const QString& vsDestKey_NameOnly, HKey vlDestKey_Predefined,
                          const QString& vsDestKey_FullPath, bool vb1stKeyToBeCreated = true,
                          bool vbDisplayMsgBox = true);
    // Deletes the key with its subkeys and values; always reports failures.
    std::int32_t DeleteKeys(HKey vlSourceKey_Predefined, const QString& vsSourceKey_FullPath,
                            bool vb1stDestKeyToBeDeleted = true);
    // Deletes every value of the key; always reports failures.
    std::int32_t DeleteValues(HKey vlSourceKey_Predefined, const QString& vsSourceKey_FullPath);
    // Copies one value into an existing key; an invalid vDestValue_Name keeps the source name.
    std::int32_t CopyValue(HKey vlSourceKey_Predefined, const QString& vsSourceKey_FullPath,
                           const QString& vsSourceValue_Name, HKey vlDestKey_Predefined,
                           const QString& vsDestKey_FullPath, const QVariant& vDestValue_Name = QVariant(),
                           bool vbDisplayMsgBox = true);
    std::int32_t ObtainListOfValues(HKey vlKey_Predefined, const QString& vsKey_FullPath,
                                    RegValueList& raListOfValues, bool vbDisplayMsgBox = true);
    // Copies every value of the source key into an existing destination key.
    std::int32_t CopyValues(HKey vlSourceKey_Predefined, const QString& vsSourceKey_FullPath,
                            HKey vlDestKey_Predefined, const QString& vsDestKey_FullPath,
                            bool vbDisplayMsgBox = true);
    std::int32_t CloseKey(HKey hKey, bool bDisplayMsgbox = false);
    // One step of a subkey enumeration. The name goes into the start of the sSubKey_Name buffer,
    // which keeps its length; lSubKey_NameLength goes in as the buffer's capacity and comes back as
    // the name's length.
    std::int32_t EnumKeyEx(HKey lhKey, std::int32_t lValue_Index, QString& sSubKey_Name,
                           std::int32_t& lSubKey_NameLength, QString& lClass_Name, std::int32_t& lClass_NameLength,
                           std::int32_t lReserved = 0, bool bDisplayMsgbox = false);
    std::int32_t EnumKeyEx(HKey lhKey, std::int32_t lValue_Index, QString& sSubKey_Name,
                           std::int32_t& lSubKey_NameLength, bool bDisplayMsgbox = false);
    // Opens a key for reading, or for writing when sWrite; bCloseKey closes it again at once.
    std::int32_t OpenKeyEx(HKey lHKey_Predefined, const QString& sSubKeyName, HKey& lhKey, bool sWrite,
                           bool bCloseKey = false, bool bDisplayMsgbox = false);
    // Decides gbRegistry_Writable; reports a key that cannot be opened at all.
    std::int32_t OpenKeyCheck(HKey lHKey_Predefined, const QString& sSubKeyName, HKey& lhKey);
    // Deletes a key that has no subkeys.
    std::int32_t DeleteKey(HKey lHKey_Predefined, const QString& sSubKeyName, bool bDisplayMsgbox = false);
    std::int32_t DeleteValue(HKey lHKey_Predefined, const QString& sSubKeyName, const QString& sValue_Name,
                             bool bDisplayMsgbox = false);
    // One step of a value enumeration: name as EnumKeyEx; the data goes into the start of
    // bytValue_Data, whose capacity is lValue_DataLength (at most its size).
    std::int32_t EnumValue(HKey lhKey, const std::int32_t& lValue_Index, QString& sValue_Name,
                           std::int32_t& lValue_NameLength, std::int32_t& lValue_DataType,
                           QByteArray& bytValue_Data, std::int32_t& lValue_DataLength, std::int32_t lReserved = 0,
                           bool bDisplayMsgbox = false);
    // Writes one value into an existing key.
    std::int32_t SetValueEX(HKey lHKey_Predefined, const QString& sSubKeyName, const QString& sValue_Name,
                            const QVariant& vValue_Data, std::int32_t lValue_DataType, bool bDisplayMsgbox = false);
    // Creates a key (or opens an existing one) and closes it.
    std::int32_t CreateNewKey(HKey lHKey_Predefined, const QString& sNewKeyName, bool bDisplayMsgbox = false);
    // Reads one value; vValue_Data is left as it was when the key or value is missing.
    std::int32_t QueryValueEx(HKey lHKey_Predefined, const QString& sSubKeyName, const QString& sValue_Name,
                              QVariant& vValue_Data, std::int32_t* lValue_DataType = nullptr,
                              bool bDisplayMsgbox = false);
    std::int32_t QueryInfoKey(HKey lhKey, std::int32_t& lNumberOf_Subkeys, std::int32_t& lMaxLen_SubKey,
                              std::int32_t& lNumberOf_Values, std::int32_t& lMaxLen_ValueName,
                              std::int32_t& lMaxLen_ValueData, const QString& sClass = QString(),
                              std::int32_t* lLen_Class = nullptr, std::int32_t* lMaxLen_Class = nullptr,
                              std::int32_t lReserved = 0, std::int32_t* lLen_SecurityDescriptor = nullptr,
                              bool bDisplayMsgbox = false);
    // "Unable to complete operation." and the lines every failure box begins with.
    QString StdMsg_UnableToCompleteOp() const;

private:
    std::int32_t mlRegSetValueEx(HKey lhKey, const QString& sValue_Name, std::int32_t lValue_DataType,
                                 const QVariant& vValue_Data);

    enum class Step { Next, Again, Stop };
    using ValueVisitor =
        std::function<Step(std::int32_t index, const QString& name, std::int32_t type, const QVariant& data)>;
    // Steps through the values of an open key; the result is 0 at the end of the values, or the
    // failing call's code with its index in failedIndex.
    std::int32_t mlForEachValue(HKey lhKey, bool bFreshBuffers, const std::function<void(std::int32_t)>& onCount,
                                const ValueVisitor& visit, std::int32_t& failedIndex);
    void mFailureBox(const QString& sLabel, std::int32_t lRetval, const QString& sTitle) const;
};

} // namespace zefra
