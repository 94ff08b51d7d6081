/*
 * Tests the single-step methods of the registry class and the dword helpers beside it. Methods
 * return the registry's own code: 0 for done, 2 not found, 5 refused, 6 bad handle, 234 buffer too
 * small, 259 no more entries; -1 marks a value type that is not read. A failure box is normally
 * shown on request, whereas OpenKeyCheck shows one unasked. Many tests run through a table of
 * cases on one store, so what a row writes is still there for the next.
 */
#include "CRegistryTestSupport.h"

#include <stdexcept>

#include "foundation/modRegistry.h"

using namespace registry_test;
using zefra::HKey;
using zefra::HKEY_LOCAL_MACHINE;
namespace reg = platform::registry;

namespace {

const QString kProgramKey = QStringLiteral("Software\\Veltmar\\Corvantis");

// Sounds holds fffffffe, which reads as -2 in a signed 32-bit number. Expand has type 2, which the
// class does not read. The order of the values matters: the enumeration test expects Bytes at
// index 3.
const QByteArray kStore = "[HKEY_LOCAL_MACHINE\\Software\\Veltmar\\Corvantis]\n"
                          "\"LastUser_Id\"=\"admin\"\n"
                          "\"Empty\"=\"\"\n"
                          "\"Sounds\"=dword:fffffffe\n"
                          "\"Bytes\"=hex:0a,00,01\n"
                          "\"NoBytes\"=hex:\n"
                          "\"Expand\"=hex(2):25,00\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Veltmar\\Corvantis\\Databases]\n"
                          "\"ApplicationMdb\"=\"/srv/zefra/Zefra.mdb\"\n";

class CRegistrySingle : public RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        writeStore(kStore);
    }
    // Size and type of a stored value, seen below the class.
    std::pair<std::uint32_t, std::uint32_t> stored(const QString& key, const QString& name)
    {
        // This asks the registry functions directly, so an error made alike in the class's writing
        // and reading cannot hide. The pair is type first, then size, and passing no data buffer
        // requests the size alone. A missing key or value gives {0, 0}, while empty bytes give {3,
        // 0}.
        HKey h = 0;
        std::uint32_t type = 0, size = 0;
        if (reg::regOpenKeyEx(HKEY_LOCAL_MACHINE, key, 0, reg::KEY_READ, &h) != 0) return {0, 0};
        const reg::LResult r = reg::regQueryValueEx(h, name, &type, nullptr, &size);
        reg::regCloseKey(h);
        return r == 0 ? std::pair{type, size} : std::pair{0u, 0u};
    }
};

} // namespace

TEST_F(CRegistrySingle, StandardDiagnosticText)
{
    EXPECT_EQ(reg.StdMsg_UnableToCompleteOp(), QStringLiteral("Unable to complete operation.\r\n\r\nDiagnostic(s) may follow: \r\n\r\n"));
}

TEST_F(CRegistrySingle, QueryValueExReadsEachTypeAndLeavesDataOnFailure)
{
    const QVariant untouched = QStringLiteral("untouched");
    struct Case {
        const char* key;
        const char* value;
        std::int32_t code;
        QVariant data;
        std::int32_t type;
        const char* boxLabel; // nullptr: no box even when asked
    };
    // With a missing key or value, data and type both keep what the caller put in. Expand differs:
    // it returns -1 and leaves data alone, but still reports type 2. The second row shows that
    // keys and values are found without regard to case.
    const Case cases[] = {
        {"Software\\Veltmar\\Corvantis", "LastUser_Id", 0, QStringLiteral("admin"), 1, nullptr},
        {"software\\VELTMAR\\corvantis", "lastuser_id", 0, QStringLiteral("admin"), 1, nullptr},
        {"Software\\Veltmar\\Corvantis", "Empty", 0, QString(), 1, nullptr},
        {"Software\\Veltmar\\Corvantis", "Sounds", 0, -2, 4, nullptr},
        {"Software\\Veltmar\\Corvantis", "Bytes", 0, QByteArray("\x0a\x00\x01", 3), 3, nullptr},
        {"Software\\Veltmar\\Corvantis", "NoBytes", 0, QByteArray(), 3, nullptr},
        {"Software\\Veltmar\\Corvantis", "Expand", -1, untouched, 2, nullptr},
        {"Software\\Veltmar\\Corvantis", "Missing", 2, untouched, -7, "RegQueryValueEx_NULL Error: "},
        {"Software\\Veltmar\\Missing", "LastUser_Id", 2, untouched, -7, "CRegistry.OpenKeyEx  Error: "},
    };
    for (const Case& c : cases) {
        for (bool asked : {false, true}) {
            SCOPED_TRACE(std::string(c.value) + (asked ? " with box" : " quiet"));
            clearShown();
            QVariant data = untouched;
            std::int32_t type = -7;
            EXPECT_EQ(reg.QueryValueEx(HKEY_LOCAL_MACHINE, QLatin1String(c.key), QLatin1String(c.value), data, &type,
                                       asked),
                      c.code);
            EXPECT_EQ(data, c.data);
            // QVariant equality can hold between different numeric types, so the type is checked
            // by itself.
            EXPECT_EQ(data.typeId(), c.data.typeId());
            EXPECT_EQ(type, c.type);
            std::vector<ShownPrompt> expected;
            if (asked && c.boxLabel)
                expected.push_back(failureBox(QLatin1String(c.boxLabel), c.code, QStringLiteral("CRegistry.QueryValueEx")));
            EXPECT_EQ(shown(), expected);
        }
    }
}

TEST_F(CRegistrySingle, SetValueEXStoresTextDwordAndBytes)
{
    struct Case {
        const char* name;
        QVariant data;
        std::int32_t type;
        std::uint32_t storedSize;
        QVariant readBack;
    };
    // The requested type decides the conversion: 12 becomes text under type 1, and the text 65546
    // becomes a number under type 4. Sizes of text count the terminating NUL, so abc takes 4
    // bytes, and Zürich takes 8 because ü needs two in UTF-8. The half in 2.5 goes down to the
    // even 2.
    const Case cases[] = {
        {"Three", QStringLiteral("abc"), 1, 4, QStringLiteral("abc")},
        {"EmptyText", QString(), 1, 1, QString()},
        {"Number", 12, 1, 3, QStringLiteral("12")},
        {"Fraction", 1.5, 1, 4, QStringLiteral("1.5")},
        {"Flag", true, 1, 5, QStringLiteral("True")},
        {"Umlaut", QStringLiteral("Zürich"), 1, 8, QStringLiteral("Zürich")},
        {"Long", -1, 4, 4, -1},
        {"LongText", QStringLiteral("65546"), 4, 4, 65546},
        {"Rounded", 2.5, 4, 4, 2},
        {"Bytes", QByteArray("\x01\x02", 2), 3, 2, QByteArray("\x01\x02", 2)},
        {"ByteList", QVariantList{1, 255}, 3, 2, QByteArray("\x01\xff", 2)},
        {"NoBytes", QByteArray(), 3, 0, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reg.SetValueEX(HKEY_LOCAL_MACHINE, kProgramKey, QLatin1String(c.name), c.data, c.type, true), 0);
        EXPECT_EQ(stored(kProgramKey, QLatin1String(c.name)), (std::pair{static_cast<std::uint32_t>(c.type), c.storedSize}));
        QVariant back;
        EXPECT_EQ(reg.QueryValueEx(HKEY_LOCAL_MACHINE, kProgramKey, QLatin1String(c.name), back), 0);
        EXPECT_EQ(back, c.readBack);
    }
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(storeText().contains("\"Long\"=dword:ffffffff\n"));

    // Types the class does not write are passed over with success.
    EXPECT_EQ(reg.SetValueEX(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("Other"), QStringLiteral("x"), 2), 0);
    // A return of 0 is no proof of a write: type 0 from stored() shows that Other does not exist.
    EXPECT_EQ(stored(kProgramKey, QStringLiteral("Other")).first, 0u);
}

TEST_F(CRegistrySingle, SetValueEXNeedsAnExistingKeyAndConvertibleData)
{
    const QByteArray before = storeText();
    EXPECT_EQ(reg.SetValueEX(HKEY_LOCAL_MACHINE, kProgramKey + QStringLiteral("\\GEWA Options"), QStringLiteral("Top"),
                             QStringLiteral("10"), 1, true),
              2);
    EXPECT_EQ(shown(), (std::vector{failureBox(QStringLiteral("CRegistry.OpenKeyEx Error: "), 2,
                                                     QStringLiteral("CRegistry.SetValueEX"))}));
    EXPECT_EQ(storeText(), before); // the key is not created

    // Data that cannot be converted throws instead of returning a code. Text that is no number, or
    // a plain number given as bytes, is an invalid argument; 5e9 exceeds 32 bits and 256 exceeds a
    // byte. The comparison at the end shows that nothing was written before the throw.
    EXPECT_THROW(reg.SetValueEX(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("X"), QStringLiteral("abc"), 4),
                 std::invalid_argument);
    EXPECT_THROW(reg.SetValueEX(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("X"), 5e9, 4), std::out_of_range);
    EXPECT_THROW(reg.SetValueEX(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("X"), QVariantList{256}, 3),
                 std::out_of_range);
    EXPECT_THROW(reg.SetValueEX(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("X"), 7, 3), std::invalid_argument);
    EXPECT_EQ(storeText(), before);
}

TEST_F(CRegistrySingle, WritingWhereTheRegistryMayOnlyBeReadEndsTheProgram)
{
    HKey h = 0;
    // Asking OpenKeyEx for write access is enough to end the program, before any value is touched.
    expectEachEndsTheProgram({
        {"OpenKeyEx", [&] { return reg.OpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, h, true, false, true); }},
        {"SetValueEX", [&] {
             return reg.SetValueEX(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("LastUser_Id"), QStringLiteral("eve"),
                                   1, true);
         }},
        {"DeleteValue",
         [&] { return reg.DeleteValue(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("LastUser_Id"), true); }},
    });

    // Reading is still allowed and ends nothing.
    EXPECT_EQ(reg.OpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, h, false, true, true), 0);
    QVariant data;
    EXPECT_EQ(reg.QueryValueEx(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("LastUser_Id"), data), 0);
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(endings.empty());
}

TEST_F(CRegistrySingle, OpenKeyExAsExistenceTest)
{
    HKey h = 0;
    // The fifth argument closes the key again before the return, which makes the call a mere test
    // for existence: h is set but no longer usable.
    EXPECT_EQ(reg.OpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, h, false, true), 0);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(reg::regCloseKey(h), reg::ERROR_INVALID_HANDLE); // already closed

    EXPECT_EQ(reg.OpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Nope"), h, true, true, false), 2);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(reg.OpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Nope"), h, true, true, true), 2);
    EXPECT_EQ(shown(),
              std::vector{failureBox(QStringLiteral("OpenKeyEx Error: "), 2, QStringLiteral("glOpenKeyEx: Open Key"))});
    // A missing key is an ordinary result and ends nothing, even when write access was asked for.
    EXPECT_TRUE(endings.empty());

    // Without the closing argument the key stays open, and the caller has to close it.
    ASSERT_EQ(reg.OpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, h, true), 0);
    EXPECT_EQ(reg.CloseKey(h), 0);
}

TEST_F(CRegistrySingle, OpenKeyCheckDecidesWhetherTheRegistryIsWritable)
{
    struct Case {
        const char* what;
        bool readOnly;
        const char* key;
        std::int32_t code;
        bool writable;
        bool box;
    };
    // A read-only registry is no error: the code stays 0 and only gbRegistry_Writable turns false.
    // A missing key gives 2 and counts as not writable.
    const Case cases[] = {
        {"writable", false, "Software\\Veltmar\\Corvantis", 0, true, false},
        {"read only", true, "Software\\Veltmar\\Corvantis", 0, false, false},
        {"missing key", false, "Software\\Veltmar\\Missing", 2, false, true},
        {"missing and read only", true, "Software\\Veltmar\\Missing", 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearShown();
        reg::setReadOnly(c.readOnly);
        // The flag starts as the opposite of the expected result, so the case passes only if
        // OpenKeyCheck sets it.
        zefra::gbRegistry_Writable = !c.writable;
        HKey h = 0;
        EXPECT_EQ(reg.OpenKeyCheck(HKEY_LOCAL_MACHINE, QLatin1String(c.key), h), c.code);
        EXPECT_EQ(zefra::gbRegistry_Writable, c.writable);
        std::vector<ShownPrompt> expected;
        if (c.box) expected.push_back(failureBox(QStringLiteral("OpenKeyEx Error: "), c.code, QStringLiteral("glOpenKeyEx: Open Key")));
        EXPECT_EQ(shown(), expected);
        EXPECT_TRUE(endings.empty());
        if (c.code == 0) {
            EXPECT_EQ(reg::regCloseKey(h), reg::ERROR_INVALID_HANDLE); // closed again
        }
    }
}

TEST_F(CRegistrySingle, CreateDeleteAndCloseReportWithTheirOwnLabels)
{
    struct Case {
        const char* what;
        std::function<std::int32_t()> call;
        std::int32_t code;
        const char* label;
        const char* title;
    };
    // The rows build on each other and must keep their order. The first creates A and B below the
    // program key; A cannot be deleted while B is in it (5); B goes under the name a\b, so the
    // next try finds nothing (2). The value Empty is likewise removed first and then missing. A
    // doubled backslash leaves an empty name in the path and gives 161.
    const Case cases[] = {
        {"create nested", [&] { return reg.CreateNewKey(HKEY_LOCAL_MACHINE, kProgramKey + QStringLiteral("\\A\\B"), true); },
         0, nullptr, nullptr},
        {"create existing", [&] { return reg.CreateNewKey(HKEY_LOCAL_MACHINE, kProgramKey, true); }, 0, nullptr, nullptr},
        {"create bad path", [&] { return reg.CreateNewKey(HKEY_LOCAL_MACHINE, QStringLiteral("A\\\\B"), true); }, 161,
         "RegCreateKeyEx Error: ", "CRegistry.CreateNewKey"},
        {"delete with subkeys", [&] { return reg.DeleteKey(HKEY_LOCAL_MACHINE, kProgramKey + QStringLiteral("\\A"), true); },
         5, "RegDeleteKey Error: ", "CRegistry.DeleteKey"},
        {"delete leaf", [&] { return reg.DeleteKey(HKEY_LOCAL_MACHINE, kProgramKey + QStringLiteral("\\a\\b"), true); }, 0,
         nullptr, nullptr},
        {"delete missing", [&] { return reg.DeleteKey(HKEY_LOCAL_MACHINE, kProgramKey + QStringLiteral("\\A\\B"), true); },
         2, "RegDeleteKey Error: ", "CRegistry.DeleteKey"},
        {"delete value", [&] { return reg.DeleteValue(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("empty"), true); }, 0,
         nullptr, nullptr},
        {"delete missing value",
         [&] { return reg.DeleteValue(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("Empty"), true); }, 2,
         "RegDeleteValue Error: ", "CRegistry.DeleteValue"},
        {"delete value of missing key",
         [&] { return reg.DeleteValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Nope"), QStringLiteral("X"), true); },
         2, "clsReg.OpenKeyEx Error: ", "Delete Value"},
        {"close unknown handle", [&] { return reg.CloseKey(0x4242, true); }, 6, "RegCloseKey Error: ",
         "CResgistry.CloseKey"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearShown();
        EXPECT_EQ(c.call(), c.code);
        std::vector<ShownPrompt> expected;
        // Every call asks for a box, so a row without a label checks that success shows none.
        if (c.label) expected.push_back(failureBox(QLatin1String(c.label), c.code, QLatin1String(c.title)));
        EXPECT_EQ(shown(), expected);
    }
    EXPECT_TRUE(storeText().contains("[HKEY_LOCAL_MACHINE\\Software\\Veltmar\\Corvantis\\A]\n"));
    EXPECT_FALSE(storeText().contains("\\A\\B]"));
    EXPECT_FALSE(storeText().contains("\"Empty\""));

    // Creating a key where the registry may only be read is refused without ending the program.
    reg::setReadOnly(true);
    clearShown();
    EXPECT_EQ(reg.CreateNewKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\New"), true), 5);
    EXPECT_EQ(shown(),
              std::vector{failureBox(QStringLiteral("RegCreateKeyEx Error: "), 5, QStringLiteral("CRegistry.CreateNewKey"))});
    EXPECT_TRUE(endings.empty());
}

TEST_F(CRegistrySingle, EnumerationStepsFillTheCallersBuffers)
{
    HKey h = 0;
    ASSERT_EQ(reg.OpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, h, false), 0);

    // The numbers follow from the store: one subkey, Databases with 9 characters, six values, the
    // longest name LastUser_Id with 11 characters, and the largest data, admin, with 6 bytes
    // including its NUL.
    std::int32_t subKeys = -1, maxSubKey = -1, values = -1, maxName = -1, maxData = -1;
    EXPECT_EQ(reg.QueryInfoKey(h, subKeys, maxSubKey, values, maxName, maxData), 0);
    EXPECT_EQ((std::vector{subKeys, maxSubKey, values, maxName, maxData}), (std::vector{1, 9, 6, 11, 6}));

    QString name(20, u' ');
    // The length is the capacity on the way in and the length of the name on the way out, so it
    // must be set again before the next call.
    std::int32_t nameLength = 20;
    EXPECT_EQ(reg.EnumKeyEx(h, 0, name, nameLength), 0);
    EXPECT_EQ(nameLength, 9);
    EXPECT_EQ(name.size(), 20); // the buffer keeps its length
    EXPECT_EQ(name.left(nameLength), QStringLiteral("Databases"));
    nameLength = 20;
    EXPECT_EQ(reg.EnumKeyEx(h, 1, name, nameLength, true), 259);
    EXPECT_EQ(shown(),
              std::vector{failureBox(QStringLiteral("RegEnumKeyEx Error: "), 259, QStringLiteral("CResgistry.EnumKeyEx"))});
    clearShown();
    QString small(5, u' ');
    nameLength = 100; // more than the buffer really holds
    // The real size of 5 sets the limit, not the claimed 100; Databases does not fit, hence 234.
    EXPECT_EQ(reg.EnumKeyEx(h, 0, small, nameLength), 234);

    QString valueName(12, u' ');
    std::int32_t valueNameLength = 12, type = 0, dataLength = 8;
    QByteArray data(8, '\x7f');
    EXPECT_EQ(reg.EnumValue(h, 3, valueName, valueNameLength, type, data, dataLength), 0);
    EXPECT_EQ(valueName.left(valueNameLength), QStringLiteral("Bytes"));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(dataLength, 3);
    // Three bytes replace the filler and the other five stay, so a caller must cut the buffer at
    // dataLength.
    EXPECT_EQ(data, QByteArray("\x0a\x00\x01\x7f\x7f\x7f\x7f\x7f", 8));
    dataLength = 2;
    // The text admin needs 6 bytes with its NUL and only 2 are offered: the call fails but leaves
    // the needed size in dataLength. The assignment inside the argument list resets the name
    // length that the previous call overwrote.
    EXPECT_EQ(reg.EnumValue(h, 0, valueName, valueNameLength = 12, type, data, dataLength), 234);
    EXPECT_EQ(dataLength, 6);
    // Six values have the indexes 0 to 5, so 6 is past the end.
    EXPECT_EQ(reg.EnumValue(h, 6, valueName, valueNameLength = 12, type, data, dataLength = 8, 0, true), 259);
    EXPECT_EQ(shown(),
              std::vector{failureBox(QStringLiteral("RegEnumValue Error: "), 259, QStringLiteral("CResgistry.EnumValue"))});
    EXPECT_EQ(reg.CloseKey(h), 0);

    clearShown();
    // The handle was closed just above, so the query returns 6.
    EXPECT_EQ(reg.QueryInfoKey(h, subKeys, maxSubKey, values, maxName, maxData, QString(), nullptr, nullptr, 0, nullptr,
                               true),
              6);
    EXPECT_EQ(shown(), std::vector{failureBox(QStringLiteral("RegQueryInfoKey Error: "), 6,
                                                    QStringLiteral("CResgistry.QueryInfoKey"))});
}

TEST(modRegistry, DwordConversions)
{
    // The bytes are little-endian, so the last of the four is printed first. A fifth byte is
    // ignored, and fewer than four throw.
    EXPECT_EQ(zefra::gsRegistry_DwordToHex(QByteArray("\x0a\x00\x01\x00", 4)), QStringLiteral("0001000A"));
    EXPECT_EQ(zefra::gsRegistry_DwordToHex(QByteArray("\xff\xfe\xfd\xfc\x01", 5)), QStringLiteral("FCFDFEFF"));
    EXPECT_THROW(zefra::gsRegistry_DwordToHex(QByteArray("\x01\x02\x03", 3)), std::out_of_range);

    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Reading stops at the first character that is no hex digit, so 1G gives 1 and G1 gives 0.
    // From 80000000 on the sign bit is set and the result is negative. The lowest value is written
    // as a difference because 2147483648 does not fit an int.
    const Case cases[] = {
        {"0001000A", 65546}, {"FFFFFFFF", -1}, {"", 0}, {"7fffffff", 2147483647}, {"80000000", -2147483647 - 1},
        {"1G", 1},           {"G1", 0},        {"000000001", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zefra::glHex_ToLong(QLatin1String(c.text)), c.value);
    }
    // The value is the limit, not the digit count: 000000001 passes with nine digits, while
    // 100000000 needs 33 bits.
    EXPECT_THROW(zefra::glHex_ToLong(QStringLiteral("100000000")), std::out_of_range);
}
