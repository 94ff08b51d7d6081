/*
 * Tests the registry operations that work on whole keys and their values: copying and deleting
 * trees, and copying, listing and deleting values. A test starts from a small text store, calls
 * the class, then looks at the return code, the recorded prompts and the store parsed anew from
 * its text. Codes of the registry are passed through, such as 2 for not found and 5 for access
 * denied, while -1 is the class's own refusal. Prompts pile up within a test, so clearShown() has
 * to separate two checks that each expect a box.
 */
#include "CRegistryTestSupport.h"

#include "platform/registry/RegFile.h"

using namespace registry_test;
using zefra::HKEY_CLASSES_ROOT;
using zefra::HKEY_LOCAL_MACHINE;
namespace reg = platform::registry;

namespace {

// Software\A holds one value of each kind the tests tell apart, among them empty text, zero bytes
// and a multi-string that the class lists but does not copy. AB starts with the same letter as A,
// so a prefix comparison that ignored the backslash would take it for a part of A.
const QByteArray kKeysStore = "[HKEY_LOCAL_MACHINE\\Software\\A]\n"
                          "@=\"root default\"\n"
                          "\"Text\"=\"t\"\n"
                          "\"Empty\"=\"\"\n"
                          "\"Long\"=dword:0000000a\n"
                          "\"Bytes\"=hex:01,02\n"
                          "\"NoBytes\"=hex:\n"
                          "\"Multi\"=hex(7):41,00,00,00\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\A\\Child]\n"
                          "\"C\"=\"c\"\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\A\\Child\\Grandchild]\n"
                          "\"G\"=dword:00000001\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\A\\Second]\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\AB]\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Dest]\n";

class CRegistryKeys : public RegistryFixture {
protected:
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base version must be run by hand,
        // before the store is written.
        RegistryFixture::SetUp();
        writeStore(kKeysStore);
    }
    // The key as the store holds it now.
    reg::RegKey keyAt(const QString& keyPath)
    {
        reg::RegKey tree;
        EXPECT_TRUE(reg::parseRegFile(storeText(), HKEY_LOCAL_MACHINE, tree).ok);
        const reg::RegKey* key = tree.find(keyPath.split(u'\\'));
        // The tree dies with this call, so the key is returned as a copy. A path that is not found
        // yields a key named <missing>, which lets callers compare names instead of testing a
        // pointer.
        return key ? *key : reg::RegKey{QStringLiteral("<missing>"), {}, {}};
    }
    const QString crLf = QStringLiteral("\r\n");
};

} // namespace

TEST_F(CRegistryKeys, CopyKeysCopiesTheWholeTreeWithTheValuesItReads)
{
    EXPECT_EQ(reg.CopyKeys(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A"), QStringLiteral("Copy"), HKEY_LOCAL_MACHINE,
                           QStringLiteral("Software\\Dest")),
              0);
    EXPECT_TRUE(shown().empty());
    // The expected key is taken from the source as stored, subkeys included, then changed in the
    // two ways a copy may differ.
    reg::RegKey expected = keyAt(QStringLiteral("Software\\A"));
    expected.name = QStringLiteral("Copy");
    expected.removeValue(QStringLiteral("Multi")); // types the class does not read are passed over
    EXPECT_EQ(keyAt(QStringLiteral("Software\\Dest\\Copy")), expected);

    // A key that only shares the beginning of its name with the source is no child of it.
    EXPECT_EQ(reg.CopyKeys(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A\\Second"), QStringLiteral("S"),
                           HKEY_LOCAL_MACHINE, QStringLiteral("Software\\AB")),
              0);
    EXPECT_EQ(keyAt(QStringLiteral("Software\\AB\\S")).name, QStringLiteral("S"));
}

// Both refusals return -1 and leave the store text byte for byte as it was. The last argument
// decides only whether a box appears.
TEST_F(CRegistryKeys, CopyKeysRefusesAParentOfTheDestinationAndAnExistingKey)
{
    const QString parentText = QStringLiteral("The key you have chosen cannot be copied because it is a parent of the "
                                              "Destination you have chosen.") +
                               crLf + crLf + QStringLiteral("If this were allowed, an endless loop would result.");
    const QString existsText = QStringLiteral(
        "The key you have chosen cannot be copied -- it already exists at the destination you have chosen.");
    struct Case {
        const char* what;
        zefra::HKey destRoot;
        const char* destPath;
        const char* newName;
        QString text;
    };
    // The first case names software\a\b, a key the store does not hold, so the refusal comes from
    // comparing paths, without regard to case. In the third, Software plus dest meets the existing
    // Dest, again in another case.
    const Case cases[] = {
        {"child, other case", HKEY_LOCAL_MACHINE, "software\\a\\b", "X", parentText},
        {"itself", HKEY_LOCAL_MACHINE, "Software\\A", "X", parentText},
        {"existing", HKEY_LOCAL_MACHINE, "Software", "dest", existsText},
    };
    const QByteArray before = storeText();
    for (const Case& c : cases) {
        for (bool asked : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (asked ? " with box" : " quiet"));
            clearShown();
            EXPECT_EQ(reg.CopyKeys(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A"), QLatin1String(c.newName), c.destRoot,
                                   QLatin1String(c.destPath), true, asked),
                      -1);
            std::vector<ShownPrompt> expected;
            if (asked) expected.push_back(warning(c.text, QStringLiteral("CRegistry.CopyKeys")));
            EXPECT_EQ(shown(), expected);
            EXPECT_EQ(storeText(), before);
        }
    }
    // The classes root is a part of the machine root, so a copy into it through that name is seen too.
    EXPECT_EQ(reg.CopyKeys(HKEY_LOCAL_MACHINE, QStringLiteral("Software"), QStringLiteral("X"), HKEY_CLASSES_ROOT,
                           QStringLiteral("Y"), true, false),
              -1);
}

TEST_F(CRegistryKeys, CopyKeysReportsAKeyItCannotCreate)
{
    // A refused key creation is only reported: CopyKeys hands back 5 and shows the full path of
    // the new key, but the program goes on.
    reg::setReadOnly(true);
    EXPECT_EQ(reg.CopyKeys(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A"), QStringLiteral("Copy"), HKEY_LOCAL_MACHINE,
                           QStringLiteral("Software\\Dest")),
              5);
    EXPECT_EQ(shown(),
              std::vector{warning(QStringLiteral("CRegistry.CreateNewKey Error: lRetval = 5") + crLf + crLf +
                                      QStringLiteral("vsdestKey_FullPath\\vsDestKey_NameOnly: Software\\Dest\\Copy"),
                                  QStringLiteral("CRegistry.CopyKeys"))});
    EXPECT_TRUE(endings.empty());
}

// A registry key that still has subkeys cannot be deleted, so the tree has to go from the leaves
// up: Grandchild before Child, and both Child and Second before A.
TEST_F(CRegistryKeys, DeleteKeysRemovesTheTree)
{
    EXPECT_EQ(reg.DeleteKeys(HKEY_LOCAL_MACHINE, QStringLiteral("software\\a")), 0);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(keyAt(QStringLiteral("Software\\A")).name, QStringLiteral("<missing>"));
    EXPECT_EQ(keyAt(QStringLiteral("Software\\AB")).name, QStringLiteral("AB"));

    // Opening the deleted key gives 2. Titles are compared letter for letter: failures to open or
    // enumerate say Deletekeys, failures to delete say DeleteKeys.
    EXPECT_EQ(reg.DeleteKeys(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A")), 2);
    EXPECT_EQ(shown(), std::vector{warning(QStringLiteral("CRegistry.OpenKeyEx Error: lRetval = 2") + crLf +
                                                     QStringLiteral("vsSourceKey_FullPath: Software\\A"),
                                                 QStringLiteral("CRegistry.Deletekeys"))});
}

// CopyKeys is not in this list, because a refused key creation does not end the program. The calls
// are wrapped in lambdas so that the helper decides when each one runs.
TEST_F(CRegistryKeys, WholeKeyWritesWhereTheRegistryMayOnlyBeReadEndTheProgram)
{
    expectEachEndsTheProgram({
        {"DeleteKeys", [&] { return reg.DeleteKeys(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A")); }},
        {"DeleteValues", [&] { return reg.DeleteValues(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A")); }},
        {"CopyValues", [&] {
             return reg.CopyValues(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A\\Child"), HKEY_LOCAL_MACHINE,
                                   QStringLiteral("Software\\Dest"));
         }},
        {"CopyValue", [&] {
             return reg.CopyValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A"), QStringLiteral("Text"),
                                  HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Dest"));
         }},
    });
}

TEST_F(CRegistryKeys, DeleteValuesEmptiesTheKeyAndKeepsItsSubkeys)
{
    EXPECT_EQ(reg.DeleteValues(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A")), 0);
    EXPECT_TRUE(shown().empty());
    const reg::RegKey a = keyAt(QStringLiteral("Software\\A"));
    EXPECT_TRUE(a.values.empty());
    EXPECT_EQ(a.subkeys.size(), 2u);
    EXPECT_EQ(reg.DeleteValues(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A")), 0); // nothing left to delete

    // A missing key is reported here in a plain OK box titled Zefra, not in the warning with a
    // method title that DeleteKeys shows for the same failure. ObtainListOfValues and CopyValues
    // do the same.
    EXPECT_EQ(reg.DeleteValues(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Nope")), 2);
    EXPECT_EQ(shown(), (std::vector<ShownPrompt>{{QStringLiteral("CRegistry.OpenKeyEx Error: lRetval = 2"),
                                                        platform::ui::OKOnly, QStringLiteral("Zefra")}}));
}

TEST_F(CRegistryKeys, CopyValueCopiesOneValueUnderItsOwnOrAnotherName)
{
    struct Case {
        const char* source;
        QVariant destName;
        const char* storedAs;
    };
    // An invalid QVariant as destName keeps the source name, while a QVariant holding an empty
    // QString is a given name. Bytes therefore lands in the default value of Dest, and Long under
    // Renamed.
    const Case cases[] = {
        {"Text", QVariant(), "Text"},
        {"Long", QStringLiteral("Renamed"), "Renamed"},
        {"NoBytes", QVariant(), "NoBytes"},
        {"Bytes", QString(), ""}, // an empty name is the default value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(reg.CopyValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A"), QLatin1String(c.source),
                                HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Dest"), c.destName),
                  0);
        // Both source and dest must stay named variables, because value() returns pointers into
        // them; called on the temporary from keyAt(), it would leave from and to dangling.
        const reg::RegKey source = keyAt(QStringLiteral("Software\\A"));
        const reg::RegValue* from = source.value(QLatin1String(c.source));
        const reg::RegKey dest = keyAt(QStringLiteral("Software\\Dest"));
        const reg::RegValue* to = dest.value(QLatin1String(c.storedAs));
        ASSERT_NE(from, nullptr);
        ASSERT_NE(to, nullptr);
        EXPECT_EQ(to->type, from->type);
        EXPECT_EQ(to->data, from->data);
    }
    EXPECT_TRUE(shown().empty());

    struct Failure {
        const char* what;
        const char* source;
        const char* destKey;
        std::int32_t code;
        ShownPrompt box;
    };
    // The source value may be absent (2), its type may be one that CopyValue does not read (-1),
    // or the destination key may not exist (2). Only the box text tells the two cases of 2 apart,
    // which is why the whole box is compared.
    const Failure failures[] = {
        {"missing value", "Nope", "Software\\Dest", 2,
         failureBox(QStringLiteral("QueryValueEx Error: "), 2, QStringLiteral("CRegistry.CopyValue"))},
        {"unread type", "Multi", "Software\\Dest", -1,
         failureBox(QStringLiteral("QueryValueEx Error: "), -1, QStringLiteral("CRegistry.CopyValue"))},
        {"missing destination", "Text", "Software\\Nope", 2,
         warning(QStringLiteral("Unable to Copy/Paste value: ") + crLf + crLf +
                     QStringLiteral("\tCRegistry.SetValueEX Error: lRetval = 2"),
                 QStringLiteral("CRegistry.CopyValue"))},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        clearShown();
        EXPECT_EQ(reg.CopyValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A"), QLatin1String(f.source),
                                HKEY_LOCAL_MACHINE, QLatin1String(f.destKey)),
                  f.code);
        EXPECT_EQ(shown(), std::vector{f.box});
        // The second run passes an empty QVariant just to reach the last argument, which turns the
        // box off; the code must stay the same.
        clearShown();
        EXPECT_EQ(reg.CopyValue(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A"), QLatin1String(f.source),
                                HKEY_LOCAL_MACHINE, QLatin1String(f.destKey), QVariant(), false),
                  f.code);
        EXPECT_TRUE(shown().empty());
    }
}

TEST_F(CRegistryKeys, ObtainListOfValuesListsNameTypeAndData)
{
    // The stale row must be gone afterwards: a filled list is replaced, not extended.
    zefra::RegValueList list{{QStringLiteral("stale")}};
    EXPECT_EQ(reg.ObtainListOfValues(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A"), list), 0);
    // Each row is name, type and data. The unnamed value is listed as (Default), empty text as two
    // quote characters, and dword 0000000a as the number 10. The multi-string, type 7, still gets
    // a row, but its data is an invalid QVariant.
    const zefra::RegValueList expected{
        {QStringLiteral("(Default)"), 1, QStringLiteral("root default")},
        {QStringLiteral("Text"), 1, QStringLiteral("t")},
        {QStringLiteral("Empty"), 1, QStringLiteral("\"\"")},
        {QStringLiteral("Long"), 4, 10},
        {QStringLiteral("Bytes"), 3, QByteArray("\x01\x02", 2)},
        {QStringLiteral("NoBytes"), 3, QByteArray()},
        {QStringLiteral("Multi"), 7, QVariant()},
    };
    EXPECT_EQ(list, expected);
    EXPECT_TRUE(shown().empty());

    // A key without values leaves the list as it was; a missing key is reported on one line.
    EXPECT_EQ(reg.ObtainListOfValues(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A\\Second"), list), 0);
    // The return code is 0 here too, so a caller that reuses a list must clear it first, or it
    // will take old rows for the values of this key.
    EXPECT_EQ(list, expected);
    EXPECT_EQ(reg.ObtainListOfValues(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Nope"), list), 2);
    EXPECT_EQ(shown(), (std::vector<ShownPrompt>{{QStringLiteral("CRegistry.OpenKeyEx Error: lRetval = 2"),
                                                        platform::ui::OKOnly, QStringLiteral("Zefra")}}));
    clearShown();
    EXPECT_EQ(reg.ObtainListOfValues(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Nope"), list, false), 2);
    EXPECT_TRUE(shown().empty());
}

TEST_F(CRegistryKeys, CopyValuesCopiesEveryValueItReadsAndReportsEachFailedWrite)
{
    EXPECT_EQ(reg.CopyValues(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A"), HKEY_LOCAL_MACHINE,
                             QStringLiteral("Software\\Dest")),
              0);
    // Multi is left behind although the call returned 0: a type that is not read counts neither as
    // a failure nor as something to report.
    reg::RegKey expected = keyAt(QStringLiteral("Software\\A"));
    expected.removeValue(QStringLiteral("Multi"));
    const reg::RegKey dest = keyAt(QStringLiteral("Software\\Dest"));
    EXPECT_EQ(dest.values, expected.values);
    // Stored text includes its terminating NUL, so empty text is one zero byte. The two quote
    // characters that ObtainListOfValues lists for it must not end up in the store.
    EXPECT_EQ(dest.value(QStringLiteral("Empty"))->data, QByteArray("", 1)); // an empty text stays an empty text

    // Into a key that does not exist: every write fails and is reported, and the copy goes on.
    EXPECT_EQ(reg.CopyValues(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\A\\Child\\Grandchild"), HKEY_LOCAL_MACHINE,
                             QStringLiteral("Software\\Nope")),
              0);
    // Grandchild has the single value G, hence exactly one box, with index 0. Because the call
    // still returned 0, a caller cannot learn of the failed write from the code.
    EXPECT_EQ(shown(),
              std::vector{warning(QStringLiteral("CRegistry.SetValueEX Error: lRetval = 2") + crLf +
                                      QStringLiteral("vsDestKey_FullPath: Software\\Nope") + crLf +
                                      QStringLiteral("lValue_Index: 0") + crLf + QStringLiteral("sValue_Name_Trimmed: G"),
                                  QStringLiteral("CRegistry.CopyValue"))});
    clearShown();
    EXPECT_EQ(reg.CopyValues(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Nope"), HKEY_LOCAL_MACHINE,
                             QStringLiteral("Software\\Dest")),
              2);
    EXPECT_EQ(shown(), (std::vector<ShownPrompt>{{QStringLiteral("CRegistry.OpenKeyEx Error: lRetval = 2"),
                                                        platform::ui::OKOnly, QStringLiteral("Zefra")}}));
}

// Blanks at either end belong to the name. If they were trimmed on the way, the copy would carry
// other names and the delete would look for a subkey that is not there.
TEST_F(CRegistryKeys, NamesWithBlanksAreCopiedAndDeletedUnderTheirOwnNames)
{
    writeStore("[HKEY_LOCAL_MACHINE\\Software\\S]\n"
               "\" padded \"=\"p\"\n"
               "[HKEY_LOCAL_MACHINE\\Software\\S\\ Inner ]\n"
               "\"x\"=\"1\"\n");
    EXPECT_EQ(reg.CopyKeys(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\S"), QStringLiteral("T"), HKEY_LOCAL_MACHINE,
                           QStringLiteral("Software")),
              0);
    const reg::RegKey t = keyAt(QStringLiteral("Software\\T"));
    EXPECT_NE(t.value(QStringLiteral(" padded ")), nullptr);
    ASSERT_EQ(t.subkeys.size(), 1u);
    EXPECT_EQ(t.subkeys[0].name, QStringLiteral(" Inner "));
    EXPECT_NE(t.subkeys[0].value(QStringLiteral("x")), nullptr);
    EXPECT_EQ(reg.DeleteKeys(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\S")), 0);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(keyAt(QStringLiteral("Software\\S")).name, QStringLiteral("<missing>"));
}

// The failure travels upwards. Enumerating the long name below Bad gives 234, so that subkey
// stays; Bad then cannot be deleted (5) because it still has a child, and P fails for the same
// reason. Good is deleted all the same. The result is the 5 from the deletes, not the 234 that
// came first.
TEST_F(CRegistryKeys, ASubkeyThatCannotBeEnumeratedIsReportedAndEveryOtherIsStillDone)
{
    // A name of 255 characters does not fit the 255-character buffer with its terminating NUL.
    const QByteArray longName(255, 'n');
    writeStore("[HKEY_LOCAL_MACHINE\\Software\\P\\Bad\\" + longName + "]\n"
               "[HKEY_LOCAL_MACHINE\\Software\\P\\Good]\n"
               "\"g\"=\"1\"\n");
    const QString bad = QStringLiteral("vsSourceKey_FullPath: Software\\P\\Bad");
    EXPECT_EQ(reg.DeleteKeys(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\P")), 5);
    EXPECT_EQ(shown(),
              (std::vector{
                  warning(QStringLiteral("CRegistry.EnumKeyEx Error: lRetval = 234") + crLf + bad + crLf +
                              QStringLiteral("lValue_Index: 0"),
                          QStringLiteral("CRegistry.Deletekeys")),
                  warning(QStringLiteral("CRegistry.DeleteKey Error: lRetval = 5") + crLf + crLf + bad,
                          QStringLiteral("CRegistry.DeleteKeys")),
                  warning(QStringLiteral("CRegistry.DeleteKey Error: lRetval = 5") + crLf + crLf +
                              QStringLiteral("vsSourceKey_FullPath: Software\\P"),
                          QStringLiteral("CRegistry.DeleteKeys")),
              }));
    const reg::RegKey p = keyAt(QStringLiteral("Software\\P"));
    ASSERT_EQ(p.subkeys.size(), 1u);
    EXPECT_EQ(p.subkeys[0].name, QStringLiteral("Bad"));

    clearShown();
    EXPECT_EQ(reg.CopyKeys(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\P\\Bad"), QStringLiteral("Copy"),
                           HKEY_LOCAL_MACHINE, QStringLiteral("Software")),
              234);
    EXPECT_EQ(shown(), std::vector{warning(QStringLiteral("CRegistry.EnumKeyEx Error: lRetval = 234") + crLf + bad +
                                                     crLf + QStringLiteral("lValue_Index: 0"),
                                                 QStringLiteral("CRegistry.CopyKeys"))});
    // The new key is created before the subkeys are enumerated and is not taken back, so a failed
    // call can leave a partial copy.
    EXPECT_EQ(keyAt(QStringLiteral("Software\\Copy")).name, QStringLiteral("Copy"));
}
