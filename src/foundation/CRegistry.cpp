/*
 * Reads, writes, lists, copies and deletes registry keys and values on top of the platform's
 * registry functions, returning their codes and showing message boxes where asked. Single
 * operations open a key by its path, do one thing and close it again; the composite ones walk
 * subkeys by recursion and values through mlForEachValue with a visitor. Data passes between
 * callers and the registry as a QVariant, converted by type in both directions. Opening for
 * writing a key that can only be read ends the program, so the composite operations test ended()
 * after such steps and stop without further boxes.
 */
#include "foundation/CRegistry.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "foundation/Globals.h"
#include "foundation/modRegistry.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Terminator.h"

namespace zefra {

namespace reg = platform::registry;
namespace ui = platform::ui;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr std::uint32_t kWriteAccess = 0x3F;
constexpr std::uint32_t kReadAccess = 0x20019;
// Room for one subkey name during enumeration. The callers hand over a string of this many blanks,
// because EnumKeyEx offers the registry no more room than the string really has.
constexpr std::int32_t kSubKeyBuffer = 255;

const QString kNoWritePermission = QStringLiteral(
    "You do not have permission to write to the registry. Please notify your Zefra administrator");

QString num(std::int64_t n) { return QString::number(n); }

// The end of the program does not return in the program; in a test it does, and nothing more is shown.
bool ended() { return ui::programEnded(); }

// A composite operation's message: the failing call with its code, then a line for each of the
// path, the index and the value name that say where it failed.
QString diagnosis(const QString& call, std::int32_t code, const QString& pathLabel, const QString& path,
                  std::optional<std::int32_t> index = std::nullopt, std::optional<QString> name = std::nullopt)
{
    QStringList lines{call + QStringLiteral(" Error: lRetval = ") + num(code), pathLabel + QStringLiteral(": ") + path};
    // The test is for presence, not for the value, so index 0 and the empty name of a default
    // value still get their lines.
    if (index) lines << QStringLiteral("lValue_Index: ") + num(*index);
    if (name) lines << QStringLiteral("sValue_Name_Trimmed: ") + *name;
    return lines.join(kCrLf);
}

// Gives the text stored for a REG_SZ value. An empty variant becomes an empty text, a boolean
// becomes True or False, and bytes are read as UTF-8. A type that has no text form throws instead
// of storing something arbitrary.
QString textOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType: return QString();
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QString: return v.toString();
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default:
        if (!v.canConvert<QString>()) throw std::invalid_argument("Type mismatch");
        return v.toString();
    }
}

// Gives the number stored for a REG_DWORD value. An empty variant is 0 and True is -1, that is,
// all bits set. Text is trimmed and parsed by the C locale, so the decimal sign does not depend on
// the user's settings: "2.5" gives 2 and "3.5" gives 4.
std::int32_t longOf(const QVariant& v)
{
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::UnknownType: return 0;
    case QMetaType::Bool: return v.toBool() ? -1 : 0;
    case QMetaType::QString: {
        bool ok = false;
        d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
        if (!ok) throw std::invalid_argument("Type mismatch");
        break;
    }
    default: {
        bool ok = false;
        d = v.toDouble(&ok);
        if (!ok) throw std::invalid_argument("Type mismatch");
    }
    }
    d = std::nearbyint(d); // to the even neighbour on .5, as the conversion to a long does
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too; the cast below would be undefined for it. The test follows the rounding:
    // 2147483647.4 becomes 2147483647 and passes, while 2147483647.5 becomes 2147483648 and
    // overflows.
    if (!(d >= std::numeric_limits<std::int32_t>::min() && d <= std::numeric_limits<std::int32_t>::max()))
        throw std::out_of_range("Overflow");
    return static_cast<std::int32_t>(d);
}

// Gives the bytes stored for a REG_BINARY value: a byte array as it is, or a list with one number
// for each byte. Elements go through longOf, so the text "65" counts as 65, while True becomes -1
// and is refused as an overflow.
QByteArray bytesOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    if (v.typeId() != QMetaType::QVariantList) throw std::invalid_argument("Type mismatch");
    QByteArray bytes;
    for (const QVariant& element : v.toList()) {
        const std::int32_t b = longOf(element);
        if (b < 0 || b > 255) throw std::out_of_range("Overflow");
        bytes.append(static_cast<char>(b));
    }
    return bytes;
}

// The data of an enumerated value as the program sees it: text, number or bytes; nothing for other types.
QVariant dataOf(std::int32_t type, const QByteArray& buffer, std::int32_t length)
{
    switch (type) {
    // The buffer is sized for the longest value of the key and may still hold bytes of an earlier
    // one, so only the stated length belongs to this value.
    case reg::REG_SZ: return reg::textFromRegSz(buffer.left(length));
    case reg::REG_DWORD: return glHex_ToLong(gsRegistry_DwordToHex(buffer));
    case reg::REG_BINARY: return buffer.left(length);
    default: return QVariant();
    }
}

// Puts a returned name into the start of the caller's buffer, as the registry functions do.
void fillBuffer(QString& buffer, const QString& text)
{
    // The text and a closing null overwrite just the head, and the buffer keeps its size: "abc"
    // put into 255 blanks gives abc, a null and 251 blanks. That is why callers cut the name out
    // with the returned length. A text that does not fit with its null replaces the whole buffer.
    if (text.size() < buffer.size())
        buffer.replace(0, text.size() + 1, text + QChar(0));
    else
        buffer = text;
}

// Limits the room offered to a registry call to what the buffer really holds, so an overstated
// length cannot make the call write past its end. For a buffer of 255, a stated 300 gives 255 and
// a stated -1 gives 0.
std::uint32_t capacity(std::int32_t stated, qsizetype actual)
{
    return static_cast<std::uint32_t>(std::clamp<qsizetype>(stated, 0, actual));
}

// HKEY_CLASSES_ROOT paths as the HKEY_LOCAL_MACHINE paths they are, so that a copy into itself is seen.
QString machinePath(HKey root, const QString& path)
{
    if (root != HKEY_CLASSES_ROOT) return path;
    return path.isEmpty() ? QStringLiteral("Software\\Classes") : QStringLiteral("Software\\Classes\\") + path;
}

// True when the destination is the source itself or lies below it. Both roots are first brought to
// HKEY_LOCAL_MACHINE where they are HKEY_CLASSES_ROOT, and an empty source path is the root, which
// holds everything. The added backslash keeps Software\Foobar from counting as part of
// Software\Foo.
bool isWithin(HKey destRoot, const QString& destPath, HKey sourceRoot, const QString& sourcePath)
{
    const HKey dr = destRoot == HKEY_CLASSES_ROOT ? HKEY_LOCAL_MACHINE : destRoot;
    const HKey sr = sourceRoot == HKEY_CLASSES_ROOT ? HKEY_LOCAL_MACHINE : sourceRoot;
    if (dr != sr) return false;
    const QString dest = machinePath(destRoot, destPath);
    const QString source = machinePath(sourceRoot, sourcePath);
    return source.isEmpty() || dest.compare(source, Qt::CaseInsensitive) == 0 ||
           dest.startsWith(source + u'\\', Qt::CaseInsensitive);
}

} // namespace

// Copies a key as a new subkey of the destination: first the key, then its values, then its
// subkeys by recursion. Values that fail to copy are reported and the subkeys are still copied. A
// failure inside a subkey is reported by the nested call and does not change the result here, so 0
// means that the enumeration of this level reached its end.
std::int32_t CRegistry::CopyKeys(HKey vlSourceKey_Predefined, const QString& vsSourceKey_FullPath,
                                 const QString& vsDestKey_NameOnly, HKey vlDestKey_Predefined,
                                 const QString& vsDestKey_FullPath, bool vb1stKeyToBeCreated, bool vbDisplayMsgBox)
{
    const QString title = QStringLiteral("CRegistry.CopyKeys");
    const QString newKey = vsDestKey_FullPath + u'\\' + vsDestKey_NameOnly;
    auto warn = [&](const QString& text) {
        if (vbDisplayMsgBox && !ended()) ui::msgBox(text, ui::Exclamation, title);
    };

    // The checks concern the tree as a whole, so only the outermost call makes them; nested calls
    // pass false. Both refusals come before the first write and return -1 instead of a registry
    // code.
    if (vb1stKeyToBeCreated) {
        if (isWithin(vlDestKey_Predefined, vsDestKey_FullPath, vlSourceKey_Predefined, vsSourceKey_FullPath)) {
            warn(QStringLiteral("The key you have chosen cannot be copied because it is a parent of the Destination "
                                "you have chosen.") +
                 kCrLf + kCrLf + QStringLiteral("If this were allowed, an endless loop would result."));
            return -1;
        }
        HKey hExisting = 0;
        // The key is opened only to learn whether it exists, and the handle is closed at once.
        // Success is therefore the bad case here. The open asks for write access, so it can end
        // the program, which the next line tests.
        const std::int32_t lExists = OpenKeyEx(vlDestKey_Predefined, newKey, hExisting, true, true, false);
        if (ended()) return lExists;
        if (lExists == 0) {
            warn(QStringLiteral("The key you have chosen cannot be copied -- it already exists at the destination "
                                "you have chosen."));
            return -1;
        }
    }

    // The key must exist before the values are copied, because SetValueEX opens its key and does
    // not create it.
    std::int32_t lRetval = CreateNewKey(vlDestKey_Predefined, newKey, false);
    if (lRetval != 0) {
        warn(QStringLiteral("CRegistry.CreateNewKey Error: lRetval = ") + num(lRetval) + kCrLf + kCrLf +
             QStringLiteral("vsdestKey_FullPath\\vsDestKey_NameOnly: ") + newKey);
        return lRetval;
    }

    lRetval = CopyValues(vlSourceKey_Predefined, vsSourceKey_FullPath, vlDestKey_Predefined, newKey, vbDisplayMsgBox);
    if (ended()) return lRetval;
    if (lRetval != 0)
        warn(diagnosis(QStringLiteral("CRegistry.CopyValue"), lRetval,
                       QStringLiteral("vsdestKey_FullPath\\vsDestKey_NameOnly"), newKey));

    HKey hSource = 0;
    lRetval = OpenKeyEx(vlSourceKey_Predefined, vsSourceKey_FullPath, hSource, true, false, false);
    if (lRetval != 0) {
        warn(diagnosis(QStringLiteral("CRegistry.OpenKeyEx"), lRetval, QStringLiteral("vsSourceKey_FullPath"),
                       vsSourceKey_FullPath));
        return lRetval;
    }
    for (std::int32_t lIndex = 0;; ++lIndex) {
        // Name and length are set up again for each index, because EnumKeyEx overwrites both: the
        // length goes in as the room available and comes out as the size of the last name.
        QString sName(kSubKeyBuffer, u' ');
        std::int32_t lNameLength = kSubKeyBuffer;
        lRetval = EnumKeyEx(hSource, lIndex, sName, lNameLength);
        // Running out of subkeys is the normal end of the loop and the one way to a result of 0.
        if (lRetval == reg::ERROR_NO_MORE_ITEMS) {
            CloseKey(hSource);
            return 0;
        }
        if (lRetval != 0) {
            warn(diagnosis(QStringLiteral("CRegistry.EnumKeyEx"), lRetval, QStringLiteral("vsSourceKey_FullPath"),
                           vsSourceKey_FullPath, lIndex));
            CloseKey(hSource);
            return lRetval;
        }
        const QString sSubKey = sName.left(lNameLength);
        // The new key becomes the destination of the level below. Copying A with a subkey B into D
        // makes D\A first; the nested call then gets source A\B, name B and destination D\A, and
        // makes D\A\B.
        CopyKeys(vlSourceKey_Predefined, vsSourceKey_FullPath + u'\\' + sSubKey, sSubKey, vlDestKey_Predefined, newKey,
                 false, vbDisplayMsgBox);
        if (ended()) {
            CloseKey(hSource);
            return lRetval;
        }
    }
}

// Deletes a key from the inside out: its subkeys by recursion, then its values, then the key
// itself. Every failure is shown and the work goes on where it can. The result is the code of the
// last deletion, or, when that succeeds, the code of an enumeration that broke off early.
std::int32_t CRegistry::DeleteKeys(HKey vlSourceKey_Predefined, const QString& vsSourceKey_FullPath,
                                   bool /*vb1stDestKeyToBeDeleted*/)
{
    const QString title = QStringLiteral("CRegistry.Deletekeys");
    auto warn = [](const QString& text, const QString& boxTitle) {
        if (!ended()) ui::msgBox(text, ui::Exclamation, boxTitle);
    };
    const QString pathLabel = QStringLiteral("vsSourceKey_FullPath");

    HKey hKey = 0;
    std::int32_t lRetval = OpenKeyEx(vlSourceKey_Predefined, vsSourceKey_FullPath, hKey, true, false, false);
    if (lRetval != 0) {
        warn(diagnosis(QStringLiteral("CRegistry.OpenKeyEx"), lRetval, pathLabel, vsSourceKey_FullPath), title);
        return lRetval;
    }

    std::int32_t lResult = 0;
    // Index 0 again after every deletion; a subkey that could not be deleted is passed over, so
    // each one is attempted once.
    for (std::int32_t lIndex = 0;;) {
        QString sName(kSubKeyBuffer, u' ');
        std::int32_t lNameLength = kSubKeyBuffer;
        const std::int32_t lEnum = EnumKeyEx(hKey, lIndex, sName, lNameLength);
        if (lEnum == reg::ERROR_NO_MORE_ITEMS) break;
        if (lEnum != 0) {
            warn(diagnosis(QStringLiteral("CRegistry.EnumKeyEx"), lEnum, pathLabel, vsSourceKey_FullPath, lIndex), title);
            lResult = lEnum;
            break;
        }
        const QString sSubKey = sName.left(lNameLength);
        DeleteKeys(vlSourceKey_Predefined, vsSourceKey_FullPath + u'\\' + sSubKey, false);
        if (ended()) {
            CloseKey(hKey);
            return lResult;
        }
        HKey hStayed = 0;
        // Whether the subkey can still be opened decides the next index, not the result of the
        // nested call. With A, B and C, of which B cannot be deleted, A goes at index 0, B moves
        // to 0 and stays, the index becomes 1, and C is found there and goes.
        if (reg::regOpenKeyEx(hKey, sSubKey, 0, kReadAccess, &hStayed) == 0) {
            reg::regCloseKey(hStayed);
            ++lIndex;
        }
    }
    CloseKey(hKey);

    const std::int32_t lValues = DeleteValues(vlSourceKey_Predefined, vsSourceKey_FullPath);
    if (ended()) return lValues;
    if (lValues != 0)
        warn(diagnosis(QStringLiteral("CRegistry.DeleteValues"), lValues, pathLabel, vsSourceKey_FullPath), title);

    lRetval = DeleteKey(vlSourceKey_Predefined, vsSourceKey_FullPath, false);
    if (lRetval == 0) return lResult;
    warn(QStringLiteral("CRegistry.DeleteKey Error: lRetval = ") + num(lRetval) + kCrLf + kCrLf + pathLabel +
             QStringLiteral(": ") + vsSourceKey_FullPath,
         QStringLiteral("CRegistry.DeleteKeys"));
    return lRetval;
}

// Deletes the values one at a time while enumerating them. DeleteValue opens the key again by its
// path, apart from the handle used for the enumeration. A value that cannot be deleted is shown
// and passed over, and the return value tells only of opening and enumerating, not of single
// deletions.
std::int32_t CRegistry::DeleteValues(HKey vlSourceKey_Predefined, const QString& vsSourceKey_FullPath)
{
    const QString title = QStringLiteral("CRegistry.DeleteValues");
    HKey hKey = 0;
    std::int32_t lRetval = OpenKeyEx(vlSourceKey_Predefined, vsSourceKey_FullPath, hKey, true, false, false);
    if (lRetval != 0) {
        if (!ended()) ui::msgBox(QStringLiteral("CRegistry.OpenKeyEx Error: lRetval = ") + num(lRetval));
        return lRetval;
    }
    std::int32_t lIndex = 0;
    lRetval = mlForEachValue(
        hKey, false, nullptr,
        [&](std::int32_t index, const QString& name, std::int32_t, const QVariant&) {
            const std::int32_t lDelete = DeleteValue(vlSourceKey_Predefined, vsSourceKey_FullPath, name, false);
            // DeleteValue opens the key for writing and may have ended the program; Stop then
            // leaves the walk, so that no box follows and the handle is still closed below.
            if (ended()) return Step::Stop;
            if (lDelete == 0) return Step::Again; // the later values have moved up by one
            ui::msgBox(diagnosis(QStringLiteral("CRegistry.DeleteValue"), lDelete, QStringLiteral("vsSourceKey_FullPath"),
                                 vsSourceKey_FullPath, index, name),
                       ui::Exclamation, title);
            return Step::Next;
        },
        lIndex);
    if (lRetval != 0 && !ended())
        ui::msgBox(diagnosis(QStringLiteral("CRegistry.EnumValue"), lRetval, QStringLiteral("vsSourceKey_FullPath"),
                             vsSourceKey_FullPath, lIndex),
                   ui::Exclamation, title);
    CloseKey(hKey);
    return lRetval;
}

// Reads the value with its type and writes it back under that same type, so a number stays a
// number. An invalid variant as the new name keeps the source name. A type that QueryValueEx does
// not support gives -1 there, and nothing is written.
std::int32_t CRegistry::CopyValue(HKey vlSourceKey_Predefined, const QString& vsSourceKey_FullPath,
                                  const QString& vsSourceValue_Name, HKey vlDestKey_Predefined,
                                  const QString& vsDestKey_FullPath, const QVariant& vDestValue_Name,
                                  bool vbDisplayMsgBox)
{
    const QString title = QStringLiteral("CRegistry.CopyValue");
    const QString sDestName = vDestValue_Name.isValid() ? textOf(vDestValue_Name) : vsSourceValue_Name;
    QVariant vData;
    std::int32_t lType = 0;
    std::int32_t lRetval =
        QueryValueEx(vlSourceKey_Predefined, vsSourceKey_FullPath, vsSourceValue_Name, vData, &lType, false);
    if (lRetval != 0) {
        if (vbDisplayMsgBox) mFailureBox(QStringLiteral("QueryValueEx Error: "), lRetval, title);
        return lRetval;
    }
    lRetval = SetValueEX(vlDestKey_Predefined, vsDestKey_FullPath, sDestName, vData, lType, false);
    if (lRetval != 0) {
        if (vbDisplayMsgBox && !ended())
            ui::msgBox(QStringLiteral("Unable to Copy/Paste value: ") + kCrLf + kCrLf +
                           QStringLiteral("\tCRegistry.SetValueEX Error: lRetval = ") + num(lRetval),
                       ui::Exclamation, title);
        return lRetval;
    }
    return 0;
}

// Fills the list with one row for each value, holding name, type and data in that order, at the
// value's own enumeration index. The key is opened for reading only, so listing does not need
// write permission and cannot end the program.
std::int32_t CRegistry::ObtainListOfValues(HKey vlKey_Predefined, const QString& vsKey_FullPath,
                                           RegValueList& raListOfValues, bool vbDisplayMsgBox)
{
    HKey hKey = 0;
    std::int32_t lRetval = OpenKeyEx(vlKey_Predefined, vsKey_FullPath, hKey, false, false, false);
    if (lRetval != 0) {
        if (vbDisplayMsgBox) ui::msgBox(QStringLiteral("CRegistry.OpenKeyEx Error: lRetval = ") + num(lRetval));
        return lRetval;
    }
    std::int32_t lIndex = 0;
    lRetval = mlForEachValue(
        hKey, true,
        [&](std::int32_t count) {
            // A key without values leaves the caller's list as it was. Otherwise the list is made
            // anew with blank rows, so no row of an earlier call remains.
            if (count > 0) raListOfValues = RegValueList(count, QVariantList{QVariant(), QVariant(), QVariant()});
        },
        [&](std::int32_t index, const QString& name, std::int32_t type, const QVariant& data) {
            QVariant shown = data;
            if (type == REG_SZ && data.toString().isEmpty()) shown = QStringLiteral("\"\""); // so that it shows
            // The count was taken before the enumeration, so a value added in between would lie
            // past the end; the list grows to give it a row.
            if (index >= raListOfValues.size()) raListOfValues.resize(index + 1);
            // The value without a name is the default value of the key, which would otherwise show
            // as an empty cell.
            raListOfValues[index] = QVariantList{name.isEmpty() ? QStringLiteral("(Default)") : name, type, shown};
            return Step::Next;
        },
        lIndex);
    if (lRetval != 0 && vbDisplayMsgBox)
        ui::msgBox(diagnosis(QStringLiteral("CRegistry.EnumValue"), lRetval, QStringLiteral("vsKey_FullPath"),
                             vsKey_FullPath, lIndex),
                   ui::Exclamation, QStringLiteral("CRegistry.ObtainListOfValues"));
    CloseKey(hKey);
    return lRetval;
}

// Copies the values of one key into another that must already exist. A value that cannot be set is
// shown, if boxes are wanted, and the next one follows; the return value tells only of opening and
// enumerating the source.
std::int32_t CRegistry::CopyValues(HKey vlSourceKey_Predefined, const QString& vsSourceKey_FullPath,
                                   HKey vlDestKey_Predefined, const QString& vsDestKey_FullPath, bool vbDisplayMsgBox)
{
    const QString title = QStringLiteral("CRegistry.CopyValue");
    HKey hKey = 0;
    std::int32_t lRetval = OpenKeyEx(vlSourceKey_Predefined, vsSourceKey_FullPath, hKey, true, false, false);
    if (lRetval != 0) {
        if (vbDisplayMsgBox && !ended())
            ui::msgBox(QStringLiteral("CRegistry.OpenKeyEx Error: lRetval = ") + num(lRetval));
        return lRetval;
    }
    std::int32_t lIndex = 0;
    lRetval = mlForEachValue(
        hKey, true, nullptr,
        [&](std::int32_t index, const QString& name, std::int32_t type, const QVariant& data) {
            // Other types are passed over without a message: dataOf gives no data for them and
            // mlRegSetValueEx has no way to write them.
            if (type != REG_SZ && type != REG_BINARY && type != REG_DWORD) return Step::Next;
            const std::int32_t lSet = SetValueEX(vlDestKey_Predefined, vsDestKey_FullPath, name, data, type, false);
            if (ended()) return Step::Stop;
            if (lSet != 0 && vbDisplayMsgBox)
                ui::msgBox(diagnosis(QStringLiteral("CRegistry.SetValueEX"), lSet, QStringLiteral("vsDestKey_FullPath"),
                                     vsDestKey_FullPath, index, name),
                           ui::Exclamation, title);
            return Step::Next;
        },
        lIndex);
    if (lRetval != 0 && vbDisplayMsgBox && !ended())
        ui::msgBox(diagnosis(QStringLiteral("CRegistry.EnumValue"), lRetval, QStringLiteral("vsSourceKey_FullPath"),
                             vsSourceKey_FullPath, lIndex),
                   ui::Exclamation, title);
    CloseKey(hKey);
    return lRetval;
}

std::int32_t CRegistry::CloseKey(HKey hKey, bool bDisplayMsgbox)
{
    const std::int32_t lRetval = reg::regCloseKey(hKey);
    if (lRetval != 0 && bDisplayMsgbox)
        mFailureBox(QStringLiteral("RegCloseKey Error: "), lRetval, QStringLiteral("CResgistry.CloseKey"));
    return lRetval;
}

// The lengths work both ways: going in they state the room in the buffers, coming out they give
// the size of the names. On failure the strings and lengths stay as the caller set them. A
// negative index is read as 0.
std::int32_t CRegistry::EnumKeyEx(HKey lhKey, std::int32_t lValue_Index, QString& sSubKey_Name,
                                  std::int32_t& lSubKey_NameLength, QString& lClass_Name,
                                  std::int32_t& lClass_NameLength, std::int32_t /*lReserved*/, bool bDisplayMsgbox)
{
    std::uint32_t nameLength = capacity(lSubKey_NameLength, sSubKey_Name.size());
    std::uint32_t classLength = capacity(lClass_NameLength, lClass_Name.size());
    QString name;
    QString className;
    const std::int32_t lRetval = reg::regEnumKeyEx(lhKey, static_cast<std::uint32_t>(std::max(lValue_Index, 0)), &name,
                                                   &nameLength, &className, &classLength);
    if (lRetval == 0) {
        fillBuffer(sSubKey_Name, name);
        lSubKey_NameLength = static_cast<std::int32_t>(nameLength);
        fillBuffer(lClass_Name, className);
        lClass_NameLength = static_cast<std::int32_t>(classLength);
    } else if (bDisplayMsgbox) {
        mFailureBox(QStringLiteral("RegEnumKeyEx Error: "), lRetval, QStringLiteral("CResgistry.EnumKeyEx"));
    }
    return lRetval;
}

// For callers that do not need the class name, which goes into a local string and is dropped.
std::int32_t CRegistry::EnumKeyEx(HKey lhKey, std::int32_t lValue_Index, QString& sSubKey_Name,
                                  std::int32_t& lSubKey_NameLength, bool bDisplayMsgbox)
{
    QString sClass;
    std::int32_t lClassLength = 0;
    return EnumKeyEx(lhKey, lValue_Index, sSubKey_Name, lSubKey_NameLength, sClass, lClassLength, 0, bDisplayMsgbox);
}

// Opens a key, with a second attempt when writing is refused. That second open, for reading, tells
// a missing key from one that is closed to writing: the first is an ordinary error for the caller,
// the second ends the program after a message. On success with bCloseKey false the caller owns the
// handle and must close it.
std::int32_t CRegistry::OpenKeyEx(HKey lHKey_Predefined, const QString& sSubKeyName, HKey& lhKey, bool sWrite,
                                  bool bCloseKey, bool bDisplayMsgbox)
{
    std::int32_t lRetval =
        reg::regOpenKeyEx(lHKey_Predefined, sSubKeyName, 0, sWrite ? kWriteAccess : kReadAccess, &lhKey);
    if (lRetval == 0) {
        // With bCloseKey the call is only a test: the handle left in lhKey is already closed and
        // must not be used.
        if (bCloseKey) CloseKey(lhKey);
        return 0;
    }
    if (sWrite) {
        HKey hRead = 0;
        const std::int32_t lRead = reg::regOpenKeyEx(lHKey_Predefined, sSubKeyName, 0, kReadAccess, &hRead);
        if (lRead == 0) {
            // Readable but not writable: a write the program cannot make, so it stops.
            reg::regCloseKey(hRead);
            ui::msgBox(kNoWritePermission, ui::OKOnly, QStringLiteral("Zefra"));
            ui::endProgram();
            // Reached only when endProgram returns. The code of the refused write goes back, so
            // the caller sees a failure and not the success of the read.
            return lRetval;
        }
        // Both attempts failed, so the code of the read says why the key cannot be had at all.
        lRetval = lRead;
    }
    if (bDisplayMsgbox) mFailureBox(QStringLiteral("OpenKeyEx Error: "), lRetval, QStringLiteral("glOpenKeyEx: Open Key"));
    return lRetval;
}

// Finds out whether the key can be written and keeps the answer in gbRegistry_Writable. Unlike
// OpenKeyEx it takes a key that can only be read as a valid answer: it returns 0, leaves the flag
// false and lets the program run on. The handle is closed in both cases, so lhKey is of no use
// afterwards.
std::int32_t CRegistry::OpenKeyCheck(HKey lHKey_Predefined, const QString& sSubKeyName, HKey& lhKey)
{
    // Cleared first, so that every way out other than a successful open for writing leaves it
    // false.
    gbRegistry_Writable = false;
    std::int32_t lRetval = reg::regOpenKeyEx(lHKey_Predefined, sSubKeyName, 0, kWriteAccess, &lhKey);
    if (lRetval == 0) {
        gbRegistry_Writable = true;
        CloseKey(lhKey);
        return 0;
    }
    lRetval = reg::regOpenKeyEx(lHKey_Predefined, sSubKeyName, 0, kReadAccess, &lhKey);
    if (lRetval == 0) {
        CloseKey(lhKey);
        return 0;
    }
    mFailureBox(QStringLiteral("OpenKeyEx Error: "), lRetval, QStringLiteral("glOpenKeyEx: Open Key"));
    return lRetval;
}

std::int32_t CRegistry::DeleteKey(HKey lHKey_Predefined, const QString& sSubKeyName, bool bDisplayMsgbox)
{
    const std::int32_t lRetval = reg::regDeleteKey(lHKey_Predefined, sSubKeyName);
    if (lRetval != 0 && bDisplayMsgbox)
        mFailureBox(QStringLiteral("RegDeleteKey Error: "), lRetval, QStringLiteral("CRegistry.DeleteKey"));
    return lRetval;
}

std::int32_t CRegistry::DeleteValue(HKey lHKey_Predefined, const QString& sSubKeyName, const QString& sValue_Name,
                                    bool bDisplayMsgbox)
{
    HKey hKey = 0;
    std::int32_t lRetval = OpenKeyEx(lHKey_Predefined, sSubKeyName, hKey, true, false, false);
    if (lRetval != 0) {
        // When the open ended the program, its own message has already been shown, so no second
        // box follows.
        if (bDisplayMsgbox && !ended())
            mFailureBox(QStringLiteral("clsReg.OpenKeyEx Error: "), lRetval, QStringLiteral("Delete Value"));
        return lRetval;
    }
    lRetval = reg::regDeleteValue(hKey, sValue_Name);
    if (lRetval != 0 && bDisplayMsgbox)
        mFailureBox(QStringLiteral("RegDeleteValue Error: "), lRetval, QStringLiteral("CRegistry.DeleteValue"));
    CloseKey(hKey);
    return lRetval;
}

// Reads one value by its index into buffers of the caller, whose lengths go in as room and come
// out as sizes. A negative index is read as 0. The name is changed on success only.
std::int32_t CRegistry::EnumValue(HKey lhKey, const std::int32_t& lValue_Index, QString& sValue_Name,
                                  std::int32_t& lValue_NameLength, std::int32_t& lValue_DataType,
                                  QByteArray& bytValue_Data, std::int32_t& lValue_DataLength,
                                  std::int32_t /*lReserved*/, bool bDisplayMsgbox)
{
    std::uint32_t nameLength = capacity(lValue_NameLength, sValue_Name.size());
    std::uint32_t dataLength = capacity(lValue_DataLength, bytValue_Data.size());
    std::uint32_t type = 0;
    QString name;
    const std::int32_t lRetval =
        reg::regEnumValue(lhKey, static_cast<std::uint32_t>(std::max(lValue_Index, 0)), &name, &nameLength, &type,
                          reinterpret_cast<std::uint8_t*>(bytValue_Data.data()), &dataLength);
    if (lRetval == 0) {
        fillBuffer(sValue_Name, name);
        lValue_NameLength = static_cast<std::int32_t>(nameLength);
    }
    // Data that does not fit still yields its type and the length the registry gave, so a caller
    // can tell what it met although the call failed.
    if (lRetval == 0 || lRetval == reg::ERROR_MORE_DATA) {
        lValue_DataType = static_cast<std::int32_t>(type);
        lValue_DataLength = static_cast<std::int32_t>(dataLength);
    }
    if (lRetval != 0 && bDisplayMsgbox)
        mFailureBox(QStringLiteral("RegEnumValue Error: "), lRetval, QStringLiteral("CResgistry.EnumValue"));
    return lRetval;
}

std::int32_t CRegistry::SetValueEX(HKey lHKey_Predefined, const QString& sSubKeyName, const QString& sValue_Name,
                                   const QVariant& vValue_Data, std::int32_t lValue_DataType, bool bDisplayMsgbox)
{
    const QString title = QStringLiteral("CRegistry.SetValueEX");
    HKey hKey = 0;
    std::int32_t lRetval = OpenKeyEx(lHKey_Predefined, sSubKeyName, hKey, true, false, false);
    if (lRetval != 0) {
        if (bDisplayMsgbox && !ended()) mFailureBox(QStringLiteral("CRegistry.OpenKeyEx Error: "), lRetval, title);
        return lRetval;
    }
    // The conversion throws when the data does not suit the type, as the text "abc" does for a
    // REG_DWORD. The handle is closed before the exception goes on to the caller, since nothing
    // else would close it.
    try {
        lRetval = mlRegSetValueEx(hKey, sValue_Name, lValue_DataType, vValue_Data);
    } catch (...) {
        CloseKey(hKey);
        throw;
    }
    if (lRetval != 0 && bDisplayMsgbox) mFailureBox(QStringLiteral("mlRegSetValueEx Error: "), lRetval, title);
    CloseKey(hKey);
    return lRetval;
}

// Whether the key was made or was there already is not passed on. A caller that must not write
// into an existing key has to ask first, as CopyKeys does.
std::int32_t CRegistry::CreateNewKey(HKey lHKey_Predefined, const QString& sNewKeyName, bool bDisplayMsgbox)
{
    HKey hKey = 0;
    std::uint32_t disposition = 0;
    const std::int32_t lRetval = reg::regCreateKeyEx(lHKey_Predefined, sNewKeyName, 0, kWriteAccess, &hKey, &disposition);
    if (lRetval == 0)
        reg::regCloseKey(hKey);
    else if (bDisplayMsgbox)
        mFailureBox(QStringLiteral("RegCreateKeyEx Error: "), lRetval, QStringLiteral("CRegistry.CreateNewKey"));
    return lRetval;
}

// Reads a value in two steps: the first call gets its type and size, the second its bytes, which
// are then converted to text, number or byte array. The key is opened for reading only.
std::int32_t CRegistry::QueryValueEx(HKey lHKey_Predefined, const QString& sSubKeyName, const QString& sValue_Name,
                                     QVariant& vValue_Data, std::int32_t* lValue_DataType, bool bDisplayMsgbox)
{
    const QString title = QStringLiteral("CRegistry.QueryValueEx");
    HKey hKey = 0;
    std::int32_t lRetval = OpenKeyEx(lHKey_Predefined, sSubKeyName, hKey, false, false, false);
    if (lRetval != 0) {
        if (bDisplayMsgbox) mFailureBox(QStringLiteral("CRegistry.OpenKeyEx  Error: "), lRetval, title);
        return lRetval;
    }
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    // The null buffer makes this a question about type and size; no data is copied yet.
    lRetval = reg::regQueryValueEx(hKey, sValue_Name, &type, nullptr, &size);
    if (lRetval != 0) {
        CloseKey(hKey);
        if (bDisplayMsgbox) mFailureBox(QStringLiteral("RegQueryValueEx_NULL Error: "), lRetval, title);
        return lRetval;
    }
    // Set before the type is judged, so the caller learns it even when an unsupported type makes
    // the function return -1. In that case vValue_Data is left as it was.
    if (lValue_DataType) *lValue_DataType = static_cast<std::int32_t>(type);

    QString label;
    QByteArray buffer(static_cast<qsizetype>(size), '\0');
    switch (type) {
    case reg::REG_SZ: label = QStringLiteral("RegQueryValueEx_String Error: "); break;
    case reg::REG_BINARY: label = QStringLiteral("RegQueryValueEx_Binary Error: "); break;
    case reg::REG_DWORD:
        label = QStringLiteral("RegQueryValueEx_Long Error: ");
        buffer = QByteArray(4, '\0');
        break;
    default: CloseKey(hKey); return -1;
    }
    std::uint32_t length = static_cast<std::uint32_t>(buffer.size());
    lRetval = reg::regQueryValueEx(hKey, sValue_Name, nullptr, reinterpret_cast<std::uint8_t*>(buffer.data()), &length);
    if (lRetval == 0) {
        // The second call puts the number of bytes it delivered into length, so zeros left at the
        // end of the buffer do not become part of the data.
        buffer.truncate(length);
        if (type == reg::REG_SZ)
            vValue_Data = reg::textFromRegSz(buffer);
        else if (type == reg::REG_BINARY)
            vValue_Data = buffer;
        else
            vValue_Data = glHex_ToLong(gsRegistry_DwordToHex(buffer));
    } else {
        // A failed read empties the result, so the caller cannot take an older value for this one.
        vValue_Data = QVariant();
        if (bDisplayMsgbox) mFailureBox(label, lRetval, title);
    }
    CloseKey(hKey);
    return lRetval;
}

// Reports the counts and the longest lengths of a key, from which mlForEachValue sizes its
// buffers. The numbers are set on success only, and the three outputs passed as pointers may be
// null when they are not wanted.
std::int32_t CRegistry::QueryInfoKey(HKey lhKey, std::int32_t& lNumberOf_Subkeys, std::int32_t& lMaxLen_SubKey,
                                     std::int32_t& lNumberOf_Values, std::int32_t& lMaxLen_ValueName,
                                     std::int32_t& lMaxLen_ValueData, const QString& /*sClass*/,
                                     std::int32_t* lLen_Class, std::int32_t* lMaxLen_Class,
                                     std::int32_t /*lReserved*/, std::int32_t* lLen_SecurityDescriptor,
                                     bool bDisplayMsgbox)
{
    std::uint32_t subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0, classLength = 0, maxClass = 0,
                  security = 0;
    QString className;
    const std::int32_t lRetval = reg::regQueryInfoKey(lhKey, &className, &classLength, &subKeys, &maxSubKey,
                                                      &maxClass, &values, &maxName, &maxData, &security);
    if (lRetval != 0) {
        if (bDisplayMsgbox)
            mFailureBox(QStringLiteral("RegQueryInfoKey Error: "), lRetval, QStringLiteral("CResgistry.QueryInfoKey"));
        return lRetval;
    }
    lNumberOf_Subkeys = static_cast<std::int32_t>(subKeys);
    lMaxLen_SubKey = static_cast<std::int32_t>(maxSubKey);
    lNumberOf_Values = static_cast<std::int32_t>(values);
    lMaxLen_ValueName = static_cast<std::int32_t>(maxName);
    lMaxLen_ValueData = static_cast<std::int32_t>(maxData);
    if (lLen_Class) *lLen_Class = static_cast<std::int32_t>(classLength);
    if (lMaxLen_Class) *lMaxLen_Class = static_cast<std::int32_t>(maxClass);
    if (lLen_SecurityDescriptor) *lLen_SecurityDescriptor = static_cast<std::int32_t>(security);
    return 0;
}

QString CRegistry::StdMsg_UnableToCompleteOp() const
{
    return QStringLiteral("Unable to complete operation.") + kCrLf + kCrLf + QStringLiteral("Diagnostic(s) may follow: ") +
           kCrLf + kCrLf;
}

// Turns the data into the bytes the registry stores for its type. The conversions may throw, so
// the caller must be ready to close its handle. A type without a case of its own writes nothing
// and returns 0.
std::int32_t CRegistry::mlRegSetValueEx(HKey lhKey, const QString& sValue_Name, std::int32_t lValue_DataType,
                                        const QVariant& vValue_Data)
{
    QByteArray bytes;
    switch (lValue_DataType) {
    case reg::REG_SZ: bytes = reg::regSzFromText(textOf(vValue_Data)); break;
    case reg::REG_DWORD: {
        const auto n = static_cast<std::uint32_t>(longOf(vValue_Data));
        // The lowest byte goes first, whatever the byte order of the machine: 0x12345678 is stored
        // as 78 56 34 12, and -1 as four bytes of FF.
        for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((n >> (8 * i)) & 0xFF));
        break;
    }
    case reg::REG_BINARY: bytes = bytesOf(vValue_Data); break;
    default: return 0;
    }
    return reg::regSetValueEx(lhKey, sValue_Name, static_cast<std::uint32_t>(lValue_DataType),
                              reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              static_cast<std::uint32_t>(bytes.size()));
}

// Walks the values of an open key and hands each to the visitor, whose answer steers the walk:
// Next goes on, Again reads the same index once more, Stop ends it. The result is 0 after Stop as
// well as after the last value. failedIndex is set only when reading a value fails, so callers
// give it a starting value.
std::int32_t CRegistry::mlForEachValue(HKey lhKey, bool bFreshBuffers, const std::function<void(std::int32_t)>& onCount,
                                       const ValueVisitor& visit, std::int32_t& failedIndex)
{
    std::int32_t lSubKeys = 0, lMaxSubKey = 0, lValues = 0, lMaxName = 0, lMaxData = 0;
    std::int32_t lRetval = QueryInfoKey(lhKey, lSubKeys, lMaxSubKey, lValues, lMaxName, lMaxData);
    if (lRetval != 0) return lRetval;
    // Called before the test for an empty key, so the callback also hears of a count of 0.
    if (onCount) onCount(lValues);
    if (lValues == 0) return 0;

    // Room for a dword at least, also when every value of the key holds no bytes.
    const qsizetype dataSize = std::max<std::int32_t>(lMaxData, 4);
    QByteArray buffer(dataSize, '\0');
    for (std::int32_t lIndex = 0;;) {
        QString sName(lMaxName + 1, u' ');
        // One more than the longest name, for the closing null: a longest name of 5 characters
        // needs room for 6.
        std::int32_t lNameLength = lMaxName + 1;
        // Fresh zeros keep the bytes of one value from lying behind a shorter one that follows.
        // DeleteValues does not look at the data and does without them.
        if (bFreshBuffers) buffer = QByteArray(dataSize, '\0');
        // Set again in each round, because EnumValue has replaced it with the length of the
        // previous value; a short value would otherwise leave too little room for a longer one.
        std::int32_t lDataLength = static_cast<std::int32_t>(buffer.size());
        std::int32_t lType = 0;
        lRetval = EnumValue(lhKey, lIndex, sName, lNameLength, lType, buffer, lDataLength);
        // The loop ends here and not by the count taken above, which no longer holds once the
        // visitor has deleted values.
        if (lRetval == reg::ERROR_NO_MORE_ITEMS) return 0;
        if (lRetval != 0) {
            failedIndex = lIndex;
            return lRetval;
        }
        const QString name = sName.left(lNameLength);
        const Step step = visit(lIndex, name, lType, dataOf(lType, buffer, lDataLength));
        if (step == Step::Stop) return 0;
        if (step == Step::Next) ++lIndex;
    }
}

// The common box for a single failed registry call. The composite operations build their text with
// diagnosis instead, to name the path, index or value concerned.
void CRegistry::mFailureBox(const QString& sLabel, std::int32_t lRetval, const QString& sTitle) const
{
    ui::msgBox(StdMsg_UnableToCompleteOp() + u'\t' + sLabel + num(lRetval), ui::Critical | ui::OKOnly, sTitle);
}

} // namespace zefra
