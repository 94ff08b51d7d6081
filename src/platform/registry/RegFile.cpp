/*
 * Turns the text of a .reg export into a tree of RegKey and RegValue objects and back again.
 * Reading goes through parseRegFile, which decodes the bytes, walks the lines, and hands key lines
 * to resolveKeyLine and value lines to readQuoted and parseData; the first fault ends it with a
 * reason. Writing goes through writeKey, which walks the tree depth-first and lets valueLine pick
 * a notation that the reader turns back into the same type and bytes. A change to a notation on
 * one side therefore needs its match on the other.
 */
#include "platform/registry/RegFile.h"

#include <QStringDecoder>

namespace platform::registry {

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kHeader4 = QStringLiteral("REGEDIT4");

// The lookups by name use this comparison; the sorted search in ensureSubkey must ignore case in
// the same way, or it would miss keys that subkey finds.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// For HKEY_CLASSES_ROOT the two handles differ: root decides which store file may hold the key,
// while shownAs is what rootName and the error texts go by.
struct RootAlias {
    const char* name;
    HKey root;       // the store the name belongs to
    HKey shownAs;    // the predefined handle it stands for
};

// HKEY_CLASSES_ROOT is kept in the HKEY_LOCAL_MACHINE store below Software\Classes.
const RootAlias kRoots[] = {
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE},
    {"HKLM", HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE},
    {"HKEY_CLASSES_ROOT", HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT},
    {"HKCR", HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER, HKEY_CURRENT_USER},
    {"HKCU", HKEY_CURRENT_USER, HKEY_CURRENT_USER},
    {"HKEY_USERS", HKEY_USERS, HKEY_USERS},
    {"HKU", HKEY_USERS, HKEY_USERS},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG, HKEY_CURRENT_CONFIG},
    {"HKCC", HKEY_CURRENT_CONFIG, HKEY_CURRENT_CONFIG},
};

void fail(RegParseResult& result, int line, const QString& text)
{
    result.ok = false;
    result.line = line;
    result.error = line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(text) : text;
}

bool decodeFile(const QByteArray& bytes, QString& text)
{
    // The byte order mark picks the decoder and is cut off here, since left in it would become
    // part of the first line and spoil the header comparison.
    if (bytes.startsWith("\xFF\xFE")) {
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
        return true;
    }
    if (bytes.startsWith("\xFE\xFF")) {
        text = QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
        return true;
    }
    // Without a UTF-16 mark the bytes have to be valid UTF-8, with or without a mark of their own.
    // Empty input passes and gives an empty text.
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    return !utf8.hasError();
}

QString shortened(const QString& text)
{
    // 57 characters and three dots make exactly 60, the longest text that is let through whole.
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

// Reads a "quoted" text starting at `pos` (on the opening quote); leaves `pos` after the closing one.
bool readQuoted(const QString& line, qsizetype& pos, QString& out, QString& why)
{
    out.clear();
    // Starts one past the opening quote. For the six characters "a\\b" the loop stores a\b and
    // leaves pos at 6, where the caller goes on looking for the equals sign or for stray text.
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        if (c == u'"') {
            ++pos;
            return true;
        }
        if (c == u'\\') {
            // A backslash as the last character has nothing to escape, so it ends the loop and is
            // reported as a missing closing quote.
            if (pos + 1 >= line.size()) break;
            const QChar next = line.at(++pos);
            if (next != u'\\' && next != u'"') {
                why = QStringLiteral("a backslash in quoted text must be written as \\\\ (or \\\" for a quote)");
                return false;
            }
            out += next;
            continue;
        }
        out += c;
    }
    why = QStringLiteral("the quoted text has no closing quote");
    return false;
}

bool parseHexNumber(const QString& digits, std::uint32_t& value)
{
    // Eight hexadecimal digits are just what 32 bits hold, so a number let through here cannot
    // overflow.
    if (digits.isEmpty() || digits.size() > 8) return false;
    bool ok = false;
    value = digits.toUInt(&ok, 16);
    // toUInt takes a leading sign, which the .reg syntax does not have, so signs are refused
    // separately.
    return ok && !digits.startsWith(u'+') && !digits.startsWith(u'-');
}

bool parseHexBytes(const QString& list, QByteArray& out, QString& why)
{
    out.clear();
    const QString trimmed = list.trimmed();
    // No bytes at all is valid data: "hex:" gives a value of length zero.
    if (trimmed.isEmpty()) return true;
    QStringList parts = trimmed.split(u',');
    // One trailing comma is forgiven: "0a,00," splits into three parts and gives two bytes. An
    // empty item elsewhere, as in "0a,,00", is still refused by parseHexNumber.
    if (parts.size() > 1 && parts.last().trimmed().isEmpty()) parts.removeLast();
    // Each part becomes one byte, so the count of parts is the size of the data and can be checked
    // before memory is set aside for it.
    if (static_cast<std::uint32_t>(parts.size()) > kMaxValueDataBytes) {
        why = QStringLiteral("the value is larger than %1 bytes").arg(kMaxValueDataBytes);
        return false;
    }
    out.reserve(parts.size());
    for (const QString& part : parts) {
        const QString byte = part.trimmed();
        std::uint32_t v = 0;
        // One digit is enough for a byte, so "a" reads as 0x0a; three digits would not fit and are
        // refused.
        if (byte.size() > 2 || !parseHexNumber(byte, v)) {
            why = QStringLiteral("the hex data holds an item that is not a hexadecimal byte");
            return false;
        }
        out.append(static_cast<char>(v));
    }
    return true;
}

// The text after "=" of a value line: its type and bytes, or a deletion ("-"). A reason never
// repeats the data: the damaged line may be a password, and reasons are shown and logged.
bool parseData(const QString& text, std::uint32_t& type, QByteArray& data, bool& deletion, QString& why)
{
    deletion = false;
    // Only the bare dash deletes; a quoted one is the text "-".
    if (text == u"-") {
        deletion = true;
        return true;
    }
    if (text.startsWith(u'"')) {
        qsizetype pos = 0;
        QString str;
        if (!readQuoted(text, pos, str, why)) return false;
        if (!text.mid(pos).trimmed().isEmpty()) {
            why = QStringLiteral("unexpected text after the closing quote");
            return false;
        }
        type = REG_SZ;
        data = regSzFromText(str);
        // The size is checked after regSzFromText has added the NUL, so the terminator counts
        // towards the limit as it does for stored data.
        if (static_cast<std::uint32_t>(data.size()) > kMaxValueDataBytes) {
            why = QStringLiteral("the value is larger than %1 bytes").arg(kMaxValueDataBytes);
            return false;
        }
        return true;
    }
    if (text.startsWith(u"dword:", Qt::CaseInsensitive)) {
        std::uint32_t v = 0;
        if (!parseHexNumber(text.mid(6).trimmed(), v)) {
            why = QStringLiteral("a dword value needs 1 to 8 hexadecimal digits, as dword:0000000a");
            return false;
        }
        type = REG_DWORD;
        data = QByteArray(4, '\0');
        // Stored lowest byte first whatever the machine's own order: dword:0000000a becomes 0a 00
        // 00 00. valueLine reads the bytes back in the same order.
        for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return true;
    }
    if (text.startsWith(u"hex", Qt::CaseInsensitive)) {
        const qsizetype colon = text.indexOf(u':');
        const QString kind = text.left(colon < 0 ? text.size() : colon).trimmed();
        if (colon < 0) {
            why = QStringLiteral("hex data needs a colon, as hex:0a,0b or hex(2):41,00");
            return false;
        }
        if (kind.compare(u"hex", Qt::CaseInsensitive) == 0) {
            type = REG_BINARY;
        } else if (kind.size() > 5 && kind.startsWith(u"hex(", Qt::CaseInsensitive) && kind.endsWith(u')')) {
            // For "hex(2)", six characters long, this takes one character from position 4, the
            // "2". The size test above makes sure that at least one character stands between the
            // brackets.
            if (!parseHexNumber(kind.mid(4, kind.size() - 5), type)) {
                why = QStringLiteral("hex(type) does not name a value type by a hexadecimal number");
                return false;
            }
        } else {
            why = QStringLiteral("unknown kind of data after \"=\"");
            return false;
        }
        if (!parseHexBytes(text.mid(colon + 1), data, why)) return false;
        // hex(4) is a second way to write a dword and must keep the size rule too, since valueLine
        // and the callers count on four bytes.
        if (type == REG_DWORD && data.size() != 4) {
            why = QStringLiteral("a dword value needs exactly 4 bytes, not %1").arg(data.size());
            return false;
        }
        return true;
    }
    why = QStringLiteral("the data must be \"text\", dword:, hex: or hex(type):");
    return false;
}

// The levels of a key line below the store's root, or an error text.
bool resolveKeyLine(const QString& path, HKey storeRoot, QStringList& levels, QString& why)
{
    // The text before the first backslash names the root, and without a backslash the line names
    // the root key itself, leaving levels empty.
    const qsizetype slash = path.indexOf(u'\\');
    const QString rootPart = (slash < 0 ? path : path.left(slash)).trimmed();
    const RootAlias* alias = nullptr;
    for (const RootAlias& a : kRoots)
        if (sameName(rootPart, QLatin1String(a.name))) alias = &a;
    if (!alias) {
        why = QStringLiteral("the key must begin with %1, not \"%2\"").arg(rootName(storeRoot), shortened(rootPart));
        return false;
    }
    if (alias->root != storeRoot) {
        why = QStringLiteral("keys of %1 do not belong in the %2 file").arg(rootName(alias->shownAs), rootName(storeRoot));
        return false;
    }
    levels.clear();
    // In the HKEY_LOCAL_MACHINE file, HKCR\.txt becomes the levels Software, Classes, .txt, the
    // same key as HKLM\Software\Classes\.txt.
    if (alias->shownAs == HKEY_CLASSES_ROOT) levels << QStringLiteral("Software") << QStringLiteral("Classes");
    if (slash >= 0) {
        QStringList below;
        const LResult r = splitKeyPath(path.mid(slash + 1), below);
        if (r == ERROR_BAD_PATHNAME) {
            why = QStringLiteral("the key path has an empty level");
            return false;
        }
        if (r != ERROR_SUCCESS) {
            why = QStringLiteral("a key name is longer than %1 characters").arg(kMaxKeyNameLength);
            return false;
        }
        levels += below;
    }
    // Checked once the two levels added for HKEY_CLASSES_ROOT are in, so that the limit counts
    // from the root of the store.
    if (levels.size() > kMaxKeyDepth) {
        why = QStringLiteral("the key is more than %1 levels deep").arg(kMaxKeyDepth);
        return false;
    }
    return true;
}

QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        // These two characters are the ones readQuoted accepts after a backslash, so C:\x is
        // written as "C:\\x" and reads back unchanged.
        if (c == u'\\' || c == u'"') out += u'\\';
        out += c;
    }
    out += u'"';
    return out;
}

// REG_SZ data that reads back the same from a quoted text.
bool fitsQuotedText(const QByteArray& data)
{
    // regSzFromText adds exactly one NUL at the end, so data with none, or with another inside,
    // would come back different. A line feed would split the value line in two. Such data is
    // written as hex instead.
    if (data.isEmpty() || data.back() != '\0') return false;
    const QByteArray body = data.left(data.size() - 1);
    if (body.contains('\0') || body.contains('\n') || body.contains('\r')) return false;
    // Bytes that are not valid UTF-8 would be replaced while decoding, so the text must encode to
    // the very same bytes again.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(body);
    return !utf8.hasError() && text.toUtf8() == body;
}

void appendHexBytes(QString& line, const QByteArray& data)
{
    // Wrapped like the Windows export, so long binary values stay readable.
    qsizetype column = line.size();
    for (qsizetype i = 0; i < data.size(); ++i) {
        // The break comes after a comma and before the next byte. After "Bytes"=hex: (12 columns)
        // 21 bytes bring the column to 75, so the 22nd starts a new line; a continuation line
        // starts at column 2 and holds 25. The first byte stays beside the name however long that
        // is.
        if (column > 74 && i > 0) {
            line += QStringLiteral("\\\n  ");
            column = 2;
        }
        line += QStringLiteral("%1").arg(static_cast<unsigned char>(data.at(i)), 2, 16, QChar(u'0'));
        column += 2;
        if (i + 1 < data.size()) {
            line += u',';
            ++column;
        }
    }
}

QString valueLine(const RegValue& v)
{
    QString line = v.name.isEmpty() ? QStringLiteral("@") : quoted(v.name);
    line += u'=';
    // The readable forms are used only where they give back the exact bytes. REG_SZ data that does
    // not fit a quoted text falls through to hex with its type number, so nothing is lost.
    if (v.type == REG_SZ && fitsQuotedText(v.data)) {
        line += quoted(textFromRegSz(v.data));
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        std::uint32_t n = 0;
        // Goes from the highest byte down: 0a 00 00 00 gives 0000000a, padded to eight digits.
        for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(v.data.at(i));
        line += QStringLiteral("dword:%1").arg(n, 8, 16, QChar(u'0'));
    } else {
        line += v.type == REG_BINARY ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(v.type, 0, 16);
        appendHexBytes(line, v.data);
    }
    return line;
}

void writeKey(QString& out, const RegKey& key, const QString& path, bool isRoot)
{
    // A key without values still gets its line, or it would vanish on the next read. The root
    // alone may go without, because it exists anyway.
    if (!isRoot || !key.values.empty()) {
        out += u'[' + path + QStringLiteral("]\n");
        for (const RegValue& v : key.values) out += valueLine(v) + u'\n';
        out += u'\n';
    }
    for (const RegKey& sub : key.subkeys) writeKey(out, sub, path + u'\\' + sub.name, false);
}

} // namespace

RegKey* RegKey::subkey(const QString& keyName)
{
    for (RegKey& k : subkeys)
        if (sameName(k.name, keyName)) return &k;
    return nullptr;
}

const RegKey* RegKey::subkey(const QString& keyName) const
{
    // subkey only searches and changes nothing, which is what makes taking the const away
    // acceptable here. The other const overloads rely on the same.
    return const_cast<RegKey*>(this)->subkey(keyName);
}

RegKey& RegKey::ensureSubkey(const QString& keyName)
{
    // The binary search needs subkeys sorted by this comparison, and inserting at the place it
    // finds is what keeps them so. Adding to the vector in another way would break both the search
    // and the enumeration order.
    auto it = std::lower_bound(subkeys.begin(), subkeys.end(), keyName, [](const RegKey& k, const QString& n) {
        return k.name.compare(n, Qt::CaseInsensitive) < 0;
    });
    if (it != subkeys.end() && sameName(it->name, keyName)) return *it;
    RegKey created;
    created.name = keyName;
    // Inserting may move the other subkeys in memory, so pointers and references into this vector
    // must not be kept across the call.
    return *subkeys.insert(it, std::move(created));
}

bool RegKey::removeSubkey(const QString& keyName)
{
    auto it = std::find_if(subkeys.begin(), subkeys.end(), [&](const RegKey& k) { return sameName(k.name, keyName); });
    if (it == subkeys.end()) return false;
    subkeys.erase(it);
    return true;
}

RegKey* RegKey::find(const QStringList& path)
{
    RegKey* key = this;
    // An empty path gives this key itself.
    for (const QString& level : path)
        if (!(key = key->subkey(level))) return nullptr;
    return key;
}

const RegKey* RegKey::find(const QStringList& path) const { return const_cast<RegKey*>(this)->find(path); }

RegKey& RegKey::ensure(const QStringList& path)
{
    RegKey* key = this;
    // A level that is there already keeps its spelling: asking for "software" finds an existing
    // "Software" and adds no second key.
    for (const QString& level : path) key = &key->ensureSubkey(level);
    return *key;
}

RegValue* RegKey::value(const QString& valueName)
{
    for (RegValue& v : values)
        if (sameName(v.name, valueName)) return &v;
    return nullptr;
}

const RegValue* RegKey::value(const QString& valueName) const { return const_cast<RegKey*>(this)->value(valueName); }

void RegKey::setValue(const QString& valueName, std::uint32_t type, const QByteArray& data)
{
    // The value keeps its place in the list as well, so rewriting it does not reorder the file.
    if (RegValue* v = value(valueName)) {
        v->type = type;
        v->data = data;
        return;
    }
    values.push_back(RegValue{valueName, type, data});
}

bool RegKey::removeValue(const QString& valueName)
{
    auto it = std::find_if(values.begin(), values.end(), [&](const RegValue& v) { return sameName(v.name, valueName); });
    if (it == values.end()) return false;
    values.erase(it);
    return true;
}

bool RegKey::operator==(const RegKey& other) const
{
    // Stricter than the lookups: names are compared with their case and values in their order, so
    // a difference that would show in the file counts as a change. mutate uses this to decide
    // whether to write.
    return name == other.name && values == other.values && subkeys == other.subkeys;
}

QString rootName(HKey root)
{
    // The first match wins, so the long name of a root has to stand before its short form in
    // kRoots.
    for (const RootAlias& a : kRoots)
        if (a.shownAs == root) return QLatin1String(a.name);
    return QString();
}

LResult splitKeyPath(const QString& path, QStringList& levels)
{
    levels.clear();
    // Splitting an empty text would give one empty level and be refused, whereas an empty path is
    // the valid name of the key itself.
    if (path.isEmpty()) return ERROR_SUCCESS;
    levels = path.split(u'\\');
    // "a\b\" gives a and b, while a lone "\" keeps one empty level and is refused below.
    if (levels.size() > 1 && levels.last().isEmpty()) levels.removeLast();
    for (const QString& level : levels) {
        if (level.isEmpty()) return ERROR_BAD_PATHNAME;
        if (level.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
    }
    return ERROR_SUCCESS;
}

QString textFromRegSz(const QByteArray& data)
{
    const qsizetype nul = data.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? data : data.left(nul));
}

QByteArray regSzFromText(const QString& text)
{
    QByteArray data = text.toUtf8();
    data.append('\0');
    return data;
}

RegParseResult parseRegFile(const QByteArray& bytes, HKey storeRoot, RegKey& root)
{
    RegParseResult result;
    // The tree is filled while reading, so after a fault it holds the keys up to that line; use it
    // only when the result is ok.
    root = RegKey();
    if (bytes.size() > kMaxStoreFileBytes) {
        fail(result, 0, QStringLiteral("the file is larger than %1 MiB").arg(kMaxStoreFileBytes / (1024 * 1024)));
        return result;
    }
    QString text;
    if (!decodeFile(bytes, text)) {
        fail(result, 0, QStringLiteral("the file is not UTF-8 text"));
        return result;
    }
    const QStringList lines = text.split(u'\n');
    bool headerSeen = false;
    bool inDeletedKey = false;
    RegKey* current = nullptr;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i + 1);
        // Trimming also removes the carriage return of Windows line ends. Comments are known by a
        // semicolon at the start of a line, so one further on belongs to the data.
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u';')) continue;
        if (!headerSeen) {
            // The first line that is neither blank nor a comment must be the header, in either
            // spelling.
            if (line != kHeader && line != kHeader4) {
                fail(result, lineNo, QStringLiteral("the file must begin with \"%1\"").arg(kHeader));
                return result;
            }
            headerSeen = true;
            continue;
        }
        QString why;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']')) {
                fail(result, lineNo, QStringLiteral("a key line must end with \"]\""));
                return result;
            }
            QString path = line.mid(1, line.size() - 2);
            const bool deletion = path.startsWith(u'-');
            if (deletion) path = path.mid(1);
            QStringList levels;
            if (!resolveKeyLine(path, storeRoot, levels, why)) {
                fail(result, lineNo, why);
                return result;
            }
            // Cleared before the tree changes, because ensure and removeSubkey can move the keys
            // this pointer refers to. After a deletion line it stays null, so values below it are
            // refused.
            current = nullptr;
            inDeletedKey = deletion;
            if (!deletion) {
                current = &root.ensure(levels);
            } else if (levels.isEmpty()) {
                fail(result, lineNo, QStringLiteral("a root key cannot be deleted"));
                return result;
            } else if (RegKey* parent = root.find(levels.mid(0, levels.size() - 1))) {
                parent->removeSubkey(levels.last());
            }
            continue;
        }
        if (line.startsWith(u'"') || line.startsWith(u'@')) {
            if (!current) {
                fail(result, lineNo, inDeletedKey ? QStringLiteral("a value below a key marked for deletion")
                                                  : QStringLiteral("a value before the first [key] line"));
                return result;
            }
            QString name;
            qsizetype pos = 0;
            // "@" leaves the name empty, which is how the default value is stored.
            if (line.startsWith(u'@')) {
                pos = 1;
            } else if (!readQuoted(line, pos, name, why)) {
                fail(result, lineNo, why);
                return result;
            }
            if (name.size() > kMaxValueNameLength) {
                fail(result, lineNo, QStringLiteral("a value name is longer than %1 characters").arg(kMaxValueNameLength));
                return result;
            }
            QString rest = line.mid(pos).trimmed();
            if (!rest.startsWith(u'=')) {
                fail(result, lineNo, QStringLiteral("the value name must be followed by \"=\""));
                return result;
            }
            rest = rest.mid(1).trimmed();
            // Hex data may go on over several lines, each but the last ending in "\".
            while (rest.startsWith(u"hex", Qt::CaseInsensitive) && rest.endsWith(u'\\') && i + 1 < lines.size()) {
                // The joined lines form one text: "hex:0a,\" followed by "00" becomes "hex:0a,00".
                // Advancing i here keeps the outer loop from reading the continuation as a line of
                // its own, while lineNo still names the line where the value began.
                rest.chop(1);
                rest += lines.at(++i).trimmed();
                // A byte takes three characters with its comma, so a text of more than four per
                // allowed byte is long past the limit and joining stops.
                if (rest.size() > 4 * static_cast<qsizetype>(kMaxValueDataBytes)) break;
            }
            std::uint32_t type = REG_SZ;
            QByteArray data;
            bool deletion = false;
            if (!parseData(rest, type, data, deletion, why)) {
                fail(result, lineNo, why);
                return result;
            }
            if (deletion)
                current->removeValue(name);
            else
                current->setValue(name, type, data);
            continue;
        }
        fail(result, lineNo, QStringLiteral("not a [key], a value or a ; comment"));
        return result;
    }
    return result;
}

QByteArray writeRegFile(const RegKey& root, HKey storeRoot)
{
    // The header is followed by an empty line, and the text is UTF-8 without a byte order mark,
    // which decodeFile takes as its default.
    QString out = kHeader + QStringLiteral("\n\n");
    writeKey(out, root, rootName(storeRoot), true);
    return out.toUtf8();
}

} // namespace platform::registry
