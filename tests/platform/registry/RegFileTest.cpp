/*
 * Parses registry text held in memory with parseRegFile, writes trees with writeRegFile, and
 * compares the outcome with expected trees, bytes or reasons. parseOk turns a text into a RegKey
 * tree and valueAt looks up one value in it by path and name. The accepting tests check type and
 * raw data; the refusing ones check the reported line number and a fragment of the reason. One
 * test goes the whole way round: it builds a tree, writes it, reads it back and writes it again.
 * Data is compared as stored bytes, so a text counts with its closing NUL.
 */
#include <gtest/gtest.h>

#include "platform/registry/RegFile.h"

using namespace platform::registry;

namespace {

const QByteArray kHeader = "Windows Registry Editor Version 5.00\n\n";

// Checks with EXPECT_TRUE because GoogleTest's fatal assertions need a function that returns void.
// After a failed parse the caller therefore goes on with whatever the tree holds.
RegKey parseOk(const QByteArray& text, HKey root = HKEY_LOCAL_MACHINE)
{
    RegKey tree;
    const RegParseResult r = parseRegFile(text, root, tree);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return tree;
}

// Gives nullptr for a missing key as well as for a missing value, so a caller cannot tell which of
// the two was absent. Use the result only while the tree exists. An empty name asks for the
// default value, which the text writes as @.
const RegValue* valueAt(const RegKey& tree, const QString& path, const QString& name)
{
    const RegKey* key = tree.find(path.split(u'\\'));
    return key ? key->value(name) : nullptr;
}

} // namespace

TEST(RegFile, ReadsEveryKindOfValue)
{
    // C++ escaping lies on top of the format's own. The "Path" line reads "C:\\Data \"x\"" in the
    // text, and the parser must undo that second layer to get C:\Data "x".
    const RegKey tree = parseOk(kHeader +
                                "[HKEY_LOCAL_MACHINE\\Software\\Veltmar\\Corvantis]\n"
                                "\"LastUser_Id\"=\"admin\"\n"
                                "@=\"default\"\n"
                                "\"Sounds\"=dword:0000000a\n"
                                "\"Bytes\"=hex:0a,00,01\n"
                                "\"Expand\"=hex(2):25,00\n"
                                "\"Multi\"=hex(7):41,00,00\n"
                                "\"Path\"=\"C:\\\\Data \\\"x\\\"\"\n"
                                "\"Empty\"=\"\"\n"
                                "\"NoBytes\"=hex:\n");
    struct Case {
        const char* name;
        std::uint32_t type;
        QByteArray data;
    };
    // The byte counts are explicit because the data holds NULs. "admin" is 5 letters and a NUL, so
    // 6 bytes; dword:0000000a is stored low byte first as 0a 00 00 00. An empty quoted text still
    // has 1 byte, its NUL, while hex: with nothing after it has none.
    const Case cases[] = {
        {"LastUser_Id", REG_SZ, QByteArray("admin", 6)},
        {"", REG_SZ, QByteArray("default", 8)},
        {"Sounds", REG_DWORD, QByteArray("\x0a\x00\x00\x00", 4)},
        {"Bytes", REG_BINARY, QByteArray("\x0a\x00\x01", 3)},
        {"Expand", REG_EXPAND_SZ, QByteArray("\x25\x00", 2)},
        {"Multi", REG_MULTI_SZ, QByteArray("\x41\x00\x00", 3)},
        {"Path", REG_SZ, QByteArray("C:\\Data \"x\"", 12)},
        {"Empty", REG_SZ, QByteArray("", 1)},
        {"NoBytes", REG_BINARY, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RegValue* v = valueAt(tree, QStringLiteral("Software\\Veltmar\\Corvantis"), QLatin1String(c.name));
        // Fatal, since the next two checks dereference v.
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->type, c.type);
        EXPECT_EQ(v->data, c.data);
    }
}

TEST(RegFile, KeysAreFoundWithoutRegardToCaseAndKeepTheirWrittenCase)
{
    // The second section names the same key in another case, root included, so it must merge into
    // the first. Its "a" then replaces the data of "A" and adds no second value: one value is
    // left, still named A, holding "2" and its NUL.
    const RegKey tree = parseOk(kHeader + "[HKEY_LOCAL_MACHINE\\Software\\Veltmar]\n"
                                          "\"A\"=\"1\"\n"
                                          "[hkey_local_machine\\SOFTWARE\\veltmar]\n"
                                          "\"a\"=\"2\"\n");
    const RegKey* key = tree.find({QStringLiteral("software"), QStringLiteral("VELTMAR")});
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->name, QStringLiteral("Veltmar"));
    ASSERT_EQ(key->values.size(), 1u);
    EXPECT_EQ(key->values[0].name, QStringLiteral("A"));
    EXPECT_EQ(key->values[0].data, QByteArray("2", 2));
}

TEST(RegFile, ClassesRootKeysLiveBelowSoftwareClasses)
{
    // The root passed to the parser is HKEY_LOCAL_MACHINE, yet a HKEY_CLASSES_ROOT section is
    // accepted and filed under Software\Classes of that same tree.
    const RegKey tree = parseOk(kHeader + "[HKEY_CLASSES_ROOT\\Access.Application\\CLSID]\n"
                                          "@=\"{73A4C9C1-D68D-11D0-98BF-00A0C90DC8D9}\"\n");
    EXPECT_NE(valueAt(tree, QStringLiteral("Software\\Classes\\Access.Application\\CLSID"), QString()), nullptr);
}

TEST(RegFile, HexDataGoesOnOverContinuationLines)
{
    // In the text the first data line ends in a comma and a single backslash, and the next one is
    // indented. Both the backslash and the leading spaces must drop out, leaving the bytes 01 02
    // 03 04.
    const RegKey tree = parseOk(kHeader + "[HKEY_LOCAL_MACHINE\\K]\n"
                                          "\"B\"=hex:01,02,\\\n"
                                          "  03,04\n");
    const RegValue* v = valueAt(tree, QStringLiteral("K"), QStringLiteral("B"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->data, QByteArray("\x01\x02\x03\x04", 4));
}

TEST(RegFile, DeletionEntriesRemoveKeysAndValues)
{
    // Entries take effect in file order: x is set and then removed by "x"=-, which leaves y alone.
    // The section with the minus sign removes A together with the key B below it.
    const RegKey tree = parseOk(kHeader + "[HKEY_LOCAL_MACHINE\\A\\B]\n"
                                          "[HKEY_LOCAL_MACHINE\\C]\n"
                                          "\"x\"=\"1\"\n"
                                          "\"y\"=\"2\"\n"
                                          "\"x\"=-\n"
                                          "[-HKEY_LOCAL_MACHINE\\A]\n");
    EXPECT_EQ(tree.find({QStringLiteral("A")}), nullptr);
    const RegKey* c = tree.find({QStringLiteral("C")});
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->values.size(), 1u);
    EXPECT_EQ(c->values[0].name, QStringLiteral("y"));
}

TEST(RegFile, EmptyFilesAndOtherEncodingsRead)
{
    RegKey tree;
    // A text with nothing in it, or only blank space, is an empty tree and needs no signature
    // line. As soon as there is content, the signature is required, as the "no header" case of the
    // refusing test shows.
    EXPECT_TRUE(parseRegFile(QByteArray(), HKEY_LOCAL_MACHINE, tree).ok);
    EXPECT_TRUE(parseRegFile(" \n\n", HKEY_LOCAL_MACHINE, tree).ok);
    // A Windows export is UTF-16 with a byte-order mark.
    const QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n\"N\"=\"Zürich\"\r\n");
    QByteArray utf16("\xFF\xFE", 2);
    // The length is given in bytes, two for each UTF-16 unit, because the encoded text is full of
    // zero bytes that would end a plain C string. This text also uses CR LF line ends, unlike the
    // others here.
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    tree = parseOk(utf16);
    const RegValue* v = valueAt(tree, QStringLiteral("K"), QStringLiteral("N"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(textFromRegSz(v->data), QStringLiteral("Zürich"));
}

TEST(RegFile, FaultyInputGivesItsLineAndReason)
{
    // One byte over the limit: 1048576 times "00," and a last "00" make 1048577 bytes. The text
    // below has 1048577 letters, so it is too large even before its NUL is counted.
    const QByteArray hugeHex = "\"H\"=hex:" + QByteArray("00,").repeated(1024 * 1024) + "00\n";
    const QByteArray hugeText = "\"T\"=\"" + QByteArray(1024 * 1024 + 1, 'x') + "\"\n";
    // line is the expected RegParseResult::line, with 0 for a fault that belongs to the text as a
    // whole. reason is only a fragment, so the rest of the wording may change without touching the
    // table.
    struct Case {
        const char* what;
        QByteArray text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"no header", "[HKEY_LOCAL_MACHINE\\K]\n", 1, "must begin with"},
        {"value before a key", kHeader + "\"A\"=\"1\"\n", 3, "before the first [key]"},
        {"unterminated key", kHeader + "[HKEY_LOCAL_MACHINE\\K\n", 3, "must end with"},
        {"unknown root", kHeader + "[HKEY_NOWHERE\\K]\n", 3, "must begin with HKEY_LOCAL_MACHINE"},
        {"other root's key", kHeader + "[HKEY_CURRENT_USER\\K]\n", 3, "do not belong"},
        {"empty level", kHeader + "[HKEY_LOCAL_MACHINE\\A\\\\B]\n", 3, "empty level"},
        {"long key name", kHeader + "[HKEY_LOCAL_MACHINE\\" + QByteArray(256, 'k') + "]\n", 3, "longer than 255"},
        {"stray text", kHeader + "[HKEY_LOCAL_MACHINE\\K]\nLastUser=admin\n", 4, "not a [key]"},
        {"missing =", kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"A\" \"1\"\n", 4, "followed by \"=\""},
        {"open quote", kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"1\n", 4, "no closing quote"},
        {"bad escape", kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"C:\\Data\"\n", 4, "backslash"},
        {"text after quote", kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"1\" x\n", 4, "after the closing quote"},
        {"long dword", kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=dword:123456789\n", 4, "1 to 8 hexadecimal"},
        {"text as dword", kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=dword:\"10\"\n", 4, "1 to 8 hexadecimal"},
        {"short dword", kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=hex(4):01,02\n", 4, "exactly 4 bytes"},
        {"bad byte", kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=hex:01,zz\n", 4, "not a hexadecimal byte"},
        {"bad type", kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=hex(x):01\n", 4, "does not name a value type"},
        {"unknown data", kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=qword:1\n", 4, "the data must be"},
        {"huge binary", kHeader + "[HKEY_LOCAL_MACHINE\\K]\n" + hugeHex, 4, "larger than 1048576"},
        {"huge text", kHeader + "[HKEY_LOCAL_MACHINE\\K]\n" + hugeText, 4, "larger than 1048576"},
        {"not UTF-8", kHeader + "[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"\xC3\x28\"\n", 0, "not UTF-8"},
        {"value under deleted key", kHeader + "[-HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"1\"\n", 4, "marked for deletion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegKey tree;
        tree.ensureSubkey(QStringLiteral("left over"));
        const RegParseResult r = parseRegFile(c.text, HKEY_LOCAL_MACHINE, tree);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, c.line);
        EXPECT_TRUE(r.error.contains(QLatin1String(c.reason))) << r.error.toStdString();
        if (c.line > 0) {
            EXPECT_TRUE(r.error.startsWith(QStringLiteral("line %1: ").arg(c.line)));
        }
    }
}

TEST(RegFile, AReasonNeverRepeatsTheDataOfItsLine)
{
    // Any of these could be a damaged password line: the reason names the line, not what it holds.
    const QByteArray lines[] = {
        "\"Owner_Password\"=Secret42\n",          "Owner_Password=\"Secret42\"\n",
        "\"Owner_Password\"=\"x\"Secret42\n",      "\"Owner_Password\"=hex:Secret42\n",
        "\"Owner_Password\"=hexSecret42:01\n",    "\"Owner_Password\"=hex(Secret42):01\n",
    };
    for (const QByteArray& line : lines) {
        SCOPED_TRACE(line.toStdString());
        RegKey tree;
        const RegParseResult r = parseRegFile(kHeader + "[HKEY_LOCAL_MACHINE\\K]\n" + line, HKEY_LOCAL_MACHINE, tree);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, 4);
        EXPECT_FALSE(r.error.contains(QLatin1String("Secret42"))) << r.error.toStdString();
    }
}

TEST(RegFile, WritingAndReadingBackKeepsEverything)
{
    RegKey tree;
    // program refers to a key inside tree, so what is set through it is part of what gets written.
    // Its last use comes before tree itself is extended again.
    RegKey& program = tree.ensure({QStringLiteral("Software"), QStringLiteral("Veltmar"), QStringLiteral("Corvantis")});
    program.setValue(QStringLiteral("LastUser_Id"), REG_SZ, regSzFromText(QStringLiteral("admin")));
    program.setValue(QString(), REG_SZ, regSzFromText(QStringLiteral("quote \" and \\ backslash; Zürich")));
    program.setValue(QStringLiteral("Sounds"), REG_DWORD, QByteArray("\xff\xff\xff\xff", 4));
    // Written as hex, 300 bytes take about 900 characters, which forces continuation lines and
    // gives the width check below something to measure.
    program.setValue(QStringLiteral("Big"), REG_BINARY, QByteArray(300, '\x5a'));
    program.setValue(QStringLiteral("None"), REG_BINARY, QByteArray());
    program.setValue(QStringLiteral("Expand"), REG_EXPAND_SZ, QByteArray("%P%\0", 4));
    program.setValue(QStringLiteral("Qword"), REG_QWORD, QByteArray(8, '\x01'));
    // Texts a quoted line cannot carry go as hex(1).
    program.setValue(QStringLiteral("Lines"), REG_SZ, regSzFromText(QStringLiteral("one\r\ntwo")));
    // Quoting these would change them. Reading "abc" back adds a NUL and makes 3 bytes 4; an empty
    // quoted text comes back as 1 byte, not 0; and the lone byte e9 would leave the file not
    // UTF-8.
    program.setValue(QStringLiteral("NoNul"), REG_SZ, QByteArray("abc"));
    program.setValue(QStringLiteral("Nothing"), REG_SZ, QByteArray());
    program.setValue(QStringLiteral("Latin1"), REG_SZ, QByteArray("caf\xe9\0", 5));
    program.setValue(QStringLiteral("name with \"quotes\" and ] ["), REG_SZ, regSzFromText(QString()));
    program.ensureSubkey(QStringLiteral("Databases"));
    program.ensureSubkey(QStringLiteral("GEWA Options"));
    // The section line ends in "]]", so the reader has to take the last bracket as the closing
    // one, not the first.
    tree.ensure({QStringLiteral("Software"), QStringLiteral("Classes"), QStringLiteral("CLSID"), QStringLiteral("x]")});
    tree.setValue(QStringLiteral("AtRoot"), REG_SZ, regSzFromText(QStringLiteral("r")));

    const QByteArray text = writeRegFile(tree, HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(text.startsWith(kHeader));
    EXPECT_TRUE(text.contains("\"LastUser_Id\"=\"admin\"\n"));
    EXPECT_TRUE(text.contains("\"Sounds\"=dword:ffffffff\n"));
    EXPECT_TRUE(text.contains("\"Expand\"=hex(2):25,50,25,00\n"));
    EXPECT_TRUE(text.contains("\"Qword\"=hex(b):"));
    EXPECT_TRUE(text.contains("[HKEY_LOCAL_MACHINE\\Software\\Veltmar\\Corvantis\\GEWA Options]\n"));
    // Splitting removes the line feed, so 80 is the limit for the visible part of a line.
    for (const QByteArray& line : text.split('\n')) EXPECT_LE(line.size(), 80) << line.constData();

    RegKey back;
    const RegParseResult r = parseRegFile(text, HKEY_LOCAL_MACHINE, back);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(back, tree);
    // Writing the tree that was read back gives the same bytes, so a load and save without changes
    // leaves the text as it was.
    EXPECT_EQ(writeRegFile(back, HKEY_LOCAL_MACHINE), text);
}

TEST(RegFile, SplitKeyPathRefusesEmptyAndOverlongLevels)
{
    struct Case {
        const char* path;
        LResult code;
        int levels;
    };
    // An empty path has no levels and means the key itself. One trailing backslash is ignored,
    // while a leading or doubled one makes an empty level and is refused.
    const Case cases[] = {
        {"", ERROR_SUCCESS, 0},
        {"Software\\Veltmar", ERROR_SUCCESS, 2},
        {"Software\\Veltmar\\", ERROR_SUCCESS, 2},
        {"\\Software", ERROR_BAD_PATHNAME, 0},
        {"Software\\\\Veltmar", ERROR_BAD_PATHNAME, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        QStringList levels;
        EXPECT_EQ(splitKeyPath(QLatin1String(c.path), levels), c.code);
        if (c.code == ERROR_SUCCESS) {
            EXPECT_EQ(levels.size(), c.levels);
        }
    }
    QStringList levels;
    // One character over the limit of 255, and a different code from the one for an empty level.
    EXPECT_EQ(splitKeyPath(QString(256, u'k'), levels), ERROR_INVALID_PARAMETER);
}
