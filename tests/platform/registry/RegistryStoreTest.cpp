/*
 * Runs the registry calls against a real file in a temporary folder. The fixture points the store
 * at that file; a test puts bytes there with replaceFile, acts through the reg* calls or the
 * simpler string helpers, and then checks return codes, lastError and the file's own bytes. Store
 * path, read-only switch and environment variables belong to the whole process, so a test that
 * changes them has to put them back. Later tests bring in a second thread, a child process and
 * links, to show how the store behaves when others share the file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "support/FifoProbe.h"
#include "support/GroupMember.h"
#include "support/QtPrinters.h"

using namespace platform::registry;


namespace {

const QByteArray kStore = "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Veltmar\\Corvantis]\n"
                          "\"LastUser_Id\"=\"admin\"\n"
                          "\"Sounds\"=dword:00000001\n"
                          "\"Bytes\"=hex:01,02,03\n"
                          "\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Veltmar\\Corvantis\\Reports]\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Veltmar\\Corvantis\\Databases]\n"
                          "\"ApplicationMdb\"=\"/srv/zefra/Zefra.mdb\"\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Veltmar\\Corvantis\\GEWA Options]\n";

const QString kProgramKey = QStringLiteral("Software\\Veltmar\\Corvantis");

// Each test gets a folder of its own, but the settings it makes outlive the fixture object. SetUp
// therefore sets all of them, and TearDown clears the ones that would otherwise reach the next
// test.
class RegistryStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // without its folder.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("registry.reg"));
        // The program names its stores' variables and defaults; these tests name the same.
        setStoreLocations({QStringLiteral("CORVANTIS_REGISTRY"), QStringLiteral("/etc/corvantis/registry.reg"),
                           QStringLiteral("CORVANTIS_USER_REGISTRY"), QStringLiteral(".config/corvantis/user.reg"),
                           QStringLiteral("CORVANTIS_REGISTRY_READONLY")});
        // Only names the file; nothing is created here. A test that wants content calls
        // replaceFile first, and one that does not starts from a missing file.
        setStorePath(path);
        setReadOnly(false);
        // A value inherited from the caller's environment would make the writing tests fail with
        // ERROR_ACCESS_DENIED.
        qunsetenv("CORVANTIS_REGISTRY_READONLY");
    }
    void TearDown() override
    {
        setReadOnly(false);
        // An empty path drops the explicit choice, after which the environment variable or the
        // default decides again.
        setStorePath(QString());
        qunsetenv("CORVANTIS_REGISTRY_READONLY");
    }

    // Another process replacing the file, as our writer does.
    void replaceFile(const QByteArray& text)
    {
        // QSaveFile writes a temporary file and renames it over the old one in commit, so the path
        // gets a new inode. The assertions leave only this helper when they fail; the calling test
        // carries on.
        QSaveFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        ASSERT_TRUE(f.commit());
    }
    QByteArray fileText() const
    {
        QFile f(path);
        // A file that cannot be opened gives the same empty result as an empty one, so comparing
        // with an empty text does not prove that the file exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The caller owns the handle and closes it with regCloseKey. A failed open is recorded as a
    // test failure but does not stop the test.
    HKey open(const QString& subKey, std::uint32_t access = KEY_READ)
    {
        HKey h = 0;
        EXPECT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, subKey, 0, access, &h), ERROR_SUCCESS);
        return h;
    }
    QString text(const QString& key, const QString& name)
    {
        // A failure comes back as its code in angle brackets, for example <2> for
        // ERROR_FILE_NOT_FOUND. That lets one comparison tell a missing value from one that is
        // present but empty.
        QString value;
        const LResult r = readStringValue(HKEY_LOCAL_MACHINE, key, name, &value);
        return r == ERROR_SUCCESS ? value : QStringLiteral("<%1>").arg(r);
    }

    // Deletes the folder and its contents when the fixture is destroyed, so a test that takes away
    // the folder's write permission must give it back before it ends.
    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(RegistryStore, MissingFileIsAnEmptyStoreAndTheFirstWriteMakesIt)
{
    HKey h = 0;
    // Opening for reading a key that does not exist leaves the handle at 0 and must not create the
    // file.
    EXPECT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(h, 0u);
    EXPECT_FALSE(QFile::exists(path));

    // Neither of the two folders in this path exists yet, so the first write has to make them
    // along with the file.
    setStorePath(dir.filePath(QStringLiteral("etc/corvantis/registry.reg")));
    std::uint32_t disposition = 0;
    ASSERT_EQ(regCreateKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, KEY_ALL_ACCESS, &h, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(regCloseKey(h), ERROR_SUCCESS);
    QFile made(dir.filePath(QStringLiteral("etc/corvantis/registry.reg")));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    // One create call made three keys. Each level gets a section of its own, although none of them
    // holds a value.
    EXPECT_EQ(made.readAll(), QByteArray("Windows Registry Editor Version 5.00\n\n"
                                         "[HKEY_LOCAL_MACHINE\\Software]\n\n"
                                         "[HKEY_LOCAL_MACHINE\\Software\\Veltmar]\n\n"
                                         "[HKEY_LOCAL_MACHINE\\Software\\Veltmar\\Corvantis]\n\n"));
}

TEST_F(RegistryStore, OpeningAndCreatingKeysGiveTheRegistryCodes)
{
    replaceFile(kStore);
    struct Case {
        const char* subKey;
        LResult code;
    };
    // The same path rules as in splitKeyPath: case does not matter, one trailing backslash is
    // ignored, and an empty path opens the root itself. A well-formed path to nothing gives a
    // different code from a malformed one.
    const Case cases[] = {
        {"Software\\Veltmar\\Corvantis", ERROR_SUCCESS},
        {"SOFTWARE\\veltmar\\CORVANTIS\\databases", ERROR_SUCCESS},
        {"Software\\Veltmar\\Corvantis\\", ERROR_SUCCESS},
        {"", ERROR_SUCCESS},
        {"Software\\Veltmar\\Missing", ERROR_FILE_NOT_FOUND},
        {"\\Software", ERROR_BAD_PATHNAME},
        {"Software\\\\Veltmar", ERROR_BAD_PATHNAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subKey);
        HKey h = 0;
        EXPECT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, QLatin1String(c.subKey), 0, KEY_READ, &h), c.code);
        if (c.code == ERROR_SUCCESS) {
            EXPECT_EQ(regCloseKey(h), ERROR_SUCCESS);
        }
    }
    HKey h = 0;
    EXPECT_EQ(regOpenKeyEx(0x1234, QString(), 0, KEY_READ, &h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(regCloseKey(0x1234), ERROR_INVALID_HANDLE);
    EXPECT_EQ(regCreateKeyEx(HKEY_LOCAL_MACHINE, QString(256, u'k'), 0, KEY_ALL_ACCESS, &h), ERROR_INVALID_PARAMETER);
    // The file keeps a key on a single line, so a line break in its name could not be written and
    // is refused before anything is stored.
    EXPECT_EQ(regCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("Bad\nName"), 0, KEY_ALL_ACCESS, &h),
              ERROR_INVALID_PARAMETER);

    // A key opened below an open key; a key created under another case is the existing one.
    const HKey program = open(kProgramKey);
    HKey sub = 0;
    EXPECT_EQ(regOpenKeyEx(program, QStringLiteral("Databases"), 0, KEY_READ, &sub), ERROR_SUCCESS);
    std::uint32_t disposition = 0;
    HKey created = 0;
    EXPECT_EQ(regCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("software\\veltmar\\corvantis\\REPORTS"), 0,
                             KEY_ALL_ACCESS, &created, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Asking for REPORTS leaves the spelling Reports in the file; the case used in the call is not
    // taken over.
    EXPECT_TRUE(fileText().contains("[HKEY_LOCAL_MACHINE\\Software\\Veltmar\\Corvantis\\Reports]"));
    for (HKey k : {program, sub, created}) EXPECT_EQ(regCloseKey(k), ERROR_SUCCESS);
    // program was closed in the loop above, so a second close finds no such handle. A predefined
    // root, in contrast, accepts a close.
    EXPECT_EQ(regCloseKey(program), ERROR_INVALID_HANDLE);
    EXPECT_EQ(regCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(RegistryStore, QueryingValuesReportsSizesAndMissingValues)
{
    replaceFile(kStore);
    const HKey h = open(kProgramKey);
    std::uint32_t type = 0, size = 0;
    // With no buffer the call succeeds and reports the size needed: "admin" and its NUL, 6 bytes.
    // The name is given in another case on purpose.
    EXPECT_EQ(regQueryValueEx(h, QStringLiteral("lastuser_id"), &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 6u);

    std::uint8_t small[3] = {};
    // size goes in as the room available and comes out as the room needed. With 3 bytes offered
    // for 6 the call fails, yet still reports 6, so a caller can enlarge its buffer and try again.
    // It has to be set anew before a further call with a buffer.
    size = sizeof small;
    EXPECT_EQ(regQueryValueEx(h, QStringLiteral("LastUser_Id"), &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);

    std::uint8_t buffer[16] = {};
    size = sizeof buffer;
    EXPECT_EQ(regQueryValueEx(h, QStringLiteral("Sounds"), &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    // The number is stored low byte first, so a dword of 1 has its 1 in the first byte.
    EXPECT_EQ(buffer[0], 1);

    EXPECT_EQ(regQueryValueEx(h, QStringLiteral("Nope"), &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // The empty name means the default value, which kStore does not have.
    EXPECT_EQ(regQueryValueEx(h, QString(), &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(regSetValueEx(h, QStringLiteral("X"), REG_SZ, reinterpret_cast<const std::uint8_t*>("x"), 2),
              ERROR_ACCESS_DENIED); // opened for reading
    regCloseKey(h);
}

TEST_F(RegistryStore, SettingValuesChecksNamesTypesAndSizes)
{
    replaceFile(kStore);
    const HKey h = open(kProgramKey, KEY_ALL_ACCESS);
    // One byte more than a value may hold.
    const QByteArray big(static_cast<qsizetype>(kMaxValueDataBytes) + 1, 'x');
    // Passes a byte array's pointer and length to the handle opened above, so each case below
    // states only name, type and data. The length is that of the array, so a text has to bring its
    // own NUL.
    auto set = [&](const QString& name, std::uint32_t type, const QByteArray& data) {
        return regSetValueEx(h, name, type, reinterpret_cast<const std::uint8_t*>(data.constData()),
                             static_cast<std::uint32_t>(data.size()));
    };
    EXPECT_EQ(set(QStringLiteral("Big"), REG_BINARY, big), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(lastError().contains(QStringLiteral("larger than")));
    // A dword must have exactly 4 bytes. The reader refuses a shorter one too, so a value of this
    // size could not be read back.
    EXPECT_EQ(set(QStringLiteral("Short"), REG_DWORD, QByteArray(2, '\0')), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(set(QStringLiteral("Two\nLines"), REG_SZ, QByteArray("x", 2)), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(set(QString(16384, u'n'), REG_SZ, QByteArray("x", 2)), ERROR_INVALID_PARAMETER);
    // A null pointer together with a length of 3 is refused instead of being read.
    EXPECT_EQ(regSetValueEx(h, QStringLiteral("Null"), REG_BINARY, nullptr, 3), ERROR_INVALID_PARAMETER);
    const QByteArray before = fileText();
    EXPECT_EQ(fileText(), before);

    // An existing value keeps its written name and place; other types are kept by number.
    EXPECT_EQ(set(QStringLiteral("LASTUSER_ID"), REG_SZ, QByteArray("eve", 4)), ERROR_SUCCESS);
    EXPECT_EQ(set(QStringLiteral("Multi"), REG_MULTI_SZ, QByteArray("a\0b\0\0", 5)), ERROR_SUCCESS);
    EXPECT_EQ(set(QString(), REG_SZ, QByteArray("d", 2)), ERROR_SUCCESS);
    // Searched as one block, so it checks order as well as content: the changed value stays first
    // under its old spelling, and the two new ones follow in the order they were set. The five
    // bytes of Multi appear as 61,00,62,00,00.
    EXPECT_TRUE(fileText().contains("[HKEY_LOCAL_MACHINE\\Software\\Veltmar\\Corvantis]\n"
                                    "\"LastUser_Id\"=\"eve\"\n"
                                    "\"Sounds\"=dword:00000001\n"
                                    "\"Bytes\"=hex:01,02,03\n"
                                    "\"Multi\"=hex(7):61,00,62,00,00\n"
                                    "@=\"d\"\n"));
    regCloseKey(h);
}

TEST_F(RegistryStore, EnumeratingKeysAndValues)
{
    replaceFile(kStore);
    const HKey h = open(kProgramKey);
    QStringList keys;
    for (std::uint32_t i = 0;; ++i) {
        QString name;
        // In and out parameter: room including the NUL on the way in, name length without it on
        // the way out. It is declared inside the loop because a shortened value left from one name
        // could be too small for the next.
        std::uint32_t length = 256;
        const LResult r = regEnumKeyEx(h, i, &name, &length);
        if (r == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        EXPECT_EQ(length, static_cast<std::uint32_t>(name.size()));
        keys << name;
    }
    // Alphabetical, although the file lists Reports first. Values, by contrast, are numbered in
    // file order, as index 2 below shows.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("Databases"), QStringLiteral("GEWA Options"), QStringLiteral("Reports")}));

    QString name;
    std::uint32_t length = 9; // "Databases" needs 10 with its NUL
    EXPECT_EQ(regEnumKeyEx(h, 0, &name, &length), ERROR_MORE_DATA);

    std::uint32_t type = 0, size = 0;
    // Set again before each call, for the name's room must be stated anew.
    length = 100;
    EXPECT_EQ(regEnumValue(h, 2, &name, &length, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(name, QStringLiteral("Bytes"));
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 3u);
    std::uint8_t two[2] = {};
    size = 2;
    length = 100;
    // The name fits but the data does not: 2 bytes of room for 3. The size needed is reported here
    // as well.
    EXPECT_EQ(regEnumValue(h, 2, &name, &length, &type, two, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 3u);
    length = 100;
    // The three values have the indexes 0 to 2, so 3 is the first one past the end, and
    // enumeration ends with a code of its own.
    EXPECT_EQ(regEnumValue(h, 3, &name, &length, &type, nullptr, &size), ERROR_NO_MORE_ITEMS);

    std::uint32_t subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
    // Results the caller does not want are passed as null. Name lengths are counted without a NUL,
    // but the largest data size is that of "admin" with its NUL, 6 bytes, ahead of the dword's 4
    // and the 3 of Bytes.
    EXPECT_EQ(regQueryInfoKey(h, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxName, &maxData, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(maxSubKey, 12u); // "GEWA Options"
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(maxName, 11u); // "LastUser_Id"
    EXPECT_EQ(maxData, 6u);
    regCloseKey(h);
}

TEST_F(RegistryStore, DeletingKeysAndValues)
{
    replaceFile(kStore);
    EXPECT_EQ(regDeleteKey(HKEY_LOCAL_MACHINE, kProgramKey), ERROR_ACCESS_DENIED); // has subkeys
    EXPECT_EQ(regDeleteKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Nope")), ERROR_FILE_NOT_FOUND);
    // An empty path would mean the root itself, which cannot be deleted.
    EXPECT_EQ(regDeleteKey(HKEY_LOCAL_MACHINE, QString()), ERROR_ACCESS_DENIED);

    // Held open while the key is deleted by path. The handle stays valid as a handle but reports
    // ERROR_KEY_DELETED from then on, and it still has to be closed.
    const HKey reports = open(kProgramKey + QStringLiteral("\\Reports"));
    EXPECT_EQ(regDeleteKey(HKEY_LOCAL_MACHINE, kProgramKey + QStringLiteral("\\reports")), ERROR_SUCCESS);
    EXPECT_FALSE(fileText().contains("Reports]"));
    std::uint32_t values = 0;
    EXPECT_EQ(regQueryInfoKey(reports, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    regCloseKey(reports);

    const HKey h = open(kProgramKey, KEY_ALL_ACCESS);
    EXPECT_EQ(regDeleteValue(h, QStringLiteral("sounds")), ERROR_SUCCESS);
    // The first call already removed the value under another case, so the second finds nothing.
    EXPECT_EQ(regDeleteValue(h, QStringLiteral("Sounds")), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(fileText().contains("Sounds"));
    regCloseKey(h);
}

TEST_F(RegistryStore, ReadOnlyStoreRefusesEveryWrite)
{
    replaceFile(kStore);
    // Two independent ways to forbid writing. Each is tried alone and must refuse the same calls.
    enum class How { Switch, Environment };
    for (How how : {How::Switch, How::Environment}) {
        SCOPED_TRACE(how == How::Switch ? "setReadOnly" : "CORVANTIS_REGISTRY_READONLY");
        if (how == How::Switch)
            setReadOnly(true);
        else
            qputenv("CORVANTIS_REGISTRY_READONLY", "1");
        EXPECT_TRUE(isReadOnly());
        EXPECT_FALSE(isWritable());
        HKey h = 0;
        // Refused at the open, so a program learns that it cannot write before it tries to set a
        // value.
        EXPECT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, 0x3F, &h), ERROR_ACCESS_DENIED);
        EXPECT_TRUE(lastError().contains(QStringLiteral("may only be read")));
        EXPECT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, KEY_READ, &h), ERROR_SUCCESS);
        regCloseKey(h);
        EXPECT_EQ(regCreateKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, 0x3F, &h), ERROR_ACCESS_DENIED);
        // Reading access does not help here: the key does not exist, and making it would change
        // the file.
        EXPECT_EQ(regCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("New"), 0, KEY_READ, &h), ERROR_ACCESS_DENIED);
        EXPECT_EQ(regDeleteKey(HKEY_LOCAL_MACHINE, kProgramKey + QStringLiteral("\\Reports")), ERROR_ACCESS_DENIED);
        EXPECT_EQ(setStringValue(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("Sounds"), QStringLiteral("0")),
                  ERROR_ACCESS_DENIED);
        // Compared with the whole original text, so a rewrite that merely changed the layout would
        // be noticed too.
        EXPECT_EQ(fileText(), kStore);
        // Both are undone in every pass, so that the next pass, and the check after the loop, do
        // not see a leftover of this one.
        setReadOnly(false);
        qunsetenv("CORVANTIS_REGISTRY_READONLY");
    }
    EXPECT_TRUE(isWritable());
    // Writing is allowed again, yet this root is still not writable: the answer depends on the
    // root asked about, not only on the switch.
    EXPECT_FALSE(isWritable(HKEY_USERS));
}

// The usual true words switch writing off in any case; the false words and no value leave it on;
// anything else is a mistake that start-up names (and meanwhile nothing is written).
TEST_F(RegistryStore, ReadOnlySwitchTakesTheUsualWords)
{
    replaceFile(kStore);
    // problem is separate from readOnly because an unknown word sets both: writing is off and the
    // mistake is reported. "2" is such a word, although "1" means yes.
    struct Case {
        const char* value;
        bool readOnly;
        bool problem;
    };
    const Case cases[] = {
        {"1", true, false},     {"true", true, false},  {"Yes", true, false},  {"on", true, false},
        {" ON ", true, false},  {"0", false, false},    {"false", false, false}, {"NO", false, false},
        {"Off", false, false},  {"", false, false},     {"maybe", true, true}, {"2", true, true},
        {"enabled", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The variable is changed while the process runs and must take effect at the next call,
        // without the store being set up again.
        qputenv("CORVANTIS_REGISTRY_READONLY", c.value);
        EXPECT_EQ(isReadOnly(), c.readOnly);
        EXPECT_EQ(isWritable(), !c.readOnly);
        const QString problem = readOnlySwitchProblem();
        EXPECT_EQ(!problem.isEmpty(), c.problem) << problem.toStdString();
        if (c.problem) {
            // The message has to give both the variable and the value found in it, so that the
            // reader knows what to correct and where.
            EXPECT_TRUE(problem.contains(QStringLiteral("CORVANTIS_REGISTRY_READONLY")) &&
                        problem.contains(QString::fromLatin1(c.value)));
        }
        // Ties the answer of isReadOnly to what happens: an actual write is tried for every word.
        const LResult written = setStringValue(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("Sounds"), QStringLiteral("0"));
        EXPECT_EQ(written, c.readOnly ? ERROR_ACCESS_DENIED : ERROR_SUCCESS);
    }
}

TEST_F(RegistryStore, FolderOrFileTheProcessMayNotWriteIsReadOnly)
{
    replaceFile(kStore);
    // A path below a plain file can never be made.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Fails whatever the permissions are, because a path component is a file and not a folder.
    // That makes it work for the superuser as well, so it stands before the split below.
    setStorePath(dir.filePath(QStringLiteral("plain/registry.reg")));
    EXPECT_FALSE(isWritable());
    HKey h = 0;
    EXPECT_EQ(regCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("K"), 0, 0x3F, &h), ERROR_ACCESS_DENIED);
    setStorePath(path);

    if (::geteuid() == 0) {
        // A superuser may write any file: the same checks run again in a process of an ordinary user.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child makes a temporary folder of its own and needs a place where the other account
        // may write; the parent's settings may point to one that is closed to it.
        env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
        env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
        child.setProcessEnvironment(env);
        // Starts this same program with only this test selected. In the child geteuid is no longer
        // 0, so it passes over this branch and runs the permission checks below, and the recursion
        // ends there.
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                     QCoreApplication::applicationFilePath(),
                     QStringLiteral("--gtest_filter=RegistryStore.FolderOrFileTheProcessMayNotWriteIsReadOnly")});
        child.waitForFinished(60000);
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        // The banner is printed by GoogleTest itself. Without it the child never got as far as
        // running tests, for instance because setpriv is not installed, so the test is skipped and
        // not failed.
        if (child.error() == QProcess::FailedToStart || !output.contains("[==========]"))
            GTEST_SKIP() << "cannot run as an ordinary user here: " << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code alone is not enough, since a run in which the test was skipped ends with 0
        // as well.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    // The folder is still writable here, so a new file could be renamed over this one. The store
    // must respect the file's own mode nevertheless.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    EXPECT_FALSE(isWritable());
    EXPECT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, 0x3F, &h), ERROR_ACCESS_DENIED);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    // Now the reverse: the file may be written, but no new file can be made beside it, which
    // replacing it requires. Reading still works. The mode is put back at the end so that the
    // temporary folder can be emptied.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    EXPECT_FALSE(isWritable());
    EXPECT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, 0x3F, &h), ERROR_ACCESS_DENIED);
    EXPECT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, KEY_READ, &h), ERROR_SUCCESS);
    regCloseKey(h);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
}

TEST_F(RegistryStore, ChangesOfAnotherProcessAreSeenAtTheNextCall)
{
    replaceFile(kStore);
    EXPECT_EQ(text(kProgramKey, QStringLiteral("LastUser_Id")), QStringLiteral("admin"));
    // Replaced by a writer, and rewritten in place within the same instant with the same size.
    replaceFile(QByteArray(kStore).replace("admin", "bobby"));
    // admin, bobby and carol all have five letters, so the file's size does not give the change
    // away.
    EXPECT_EQ(text(kProgramKey, QStringLiteral("LastUser_Id")), QStringLiteral("bobby"));
    {
        // Opened without truncation, so the bytes are written over the old ones in the same inode.
        // The block ends before the next read because closing the file is what flushes the data to
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(kStore).replace("admin", "carol"));
    }
    EXPECT_EQ(text(kProgramKey, QStringLiteral("LastUser_Id")), QStringLiteral("carol"));
    // A handle stays on its key across the reload; a removed file is an empty store.
    const HKey h = open(kProgramKey);
    replaceFile(QByteArray(kStore).replace("admin", "dave"));
    std::uint32_t size = 0;
    EXPECT_EQ(regQueryValueEx(h, QStringLiteral("LastUser_Id"), nullptr, nullptr, &size), ERROR_SUCCESS);
    // "dave" and its NUL. The handle was opened before the replacement and still finds its key in
    // the newly read content.
    EXPECT_EQ(size, 5u);
    ASSERT_TRUE(QFile::remove(path));
    // The file is gone, so the store counts as empty and the handle's key no longer exists. That
    // is reported as a deleted key, not as a missing value.
    EXPECT_EQ(regQueryValueEx(h, QStringLiteral("LastUser_Id"), nullptr, nullptr, &size), ERROR_KEY_DELETED);
    regCloseKey(h);
}

TEST_F(RegistryStore, DamagedFileIsReportedAndNeverOverwritten)
{
    // The added line lacks the quotes around its name, so it is neither a key nor a value nor a
    // comment.
    const QByteArray damaged = QByteArray(kStore) + "LastUser=admin\n";
    replaceFile(damaged);
    HKey h = 0;
    EXPECT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, KEY_READ, &h), ERROR_BADDB);
    EXPECT_EQ(lastError(), path + QStringLiteral(", line 12: not a [key], a value or a ; comment"));
    // A write saves the whole tree. Had it gone ahead with the file unread, everything in the file
    // would have been lost, so it stops with the same code as the read.
    EXPECT_EQ(setStringValue(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("Sounds"), QStringLiteral("1")), ERROR_BADDB);
    EXPECT_EQ(fileText(), damaged);
    // Mended by the administrator, it reads again.
    replaceFile(kStore);
    EXPECT_EQ(text(kProgramKey, QStringLiteral("LastUser_Id")), QStringLiteral("admin"));
}

// A configuration, or another installation's registry.reg, that is not a regular file is refused
// without being opened (a FIFO would hold the program until something writes to it) and said to be
// one; nothing is written in its place.
TEST_F(RegistryStore, AFileThatIsNotARegularFileIsRefusedUnopened)
{
    const QString fifo = dir.filePath(QStringLiteral("fifo.reg"));
    const testsupport::FifoProbe probe(fifo);
    ASSERT_TRUE(probe.made());
    // The device is the second sample because reading it would give no bytes, and an empty file
    // counts as a valid empty store. Only a check of the file's type can refuse it.
    for (const QString& file : {fifo, QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(file.toStdString());
        setStorePath(file);
        HKey h = 0;
        EXPECT_EQ(regOpenKeyEx(HKEY_LOCAL_MACHINE, kProgramKey, 0, KEY_READ, &h), ERROR_BADDB);
        EXPECT_EQ(lastError(), file + QStringLiteral(": cannot be read: it is not a regular file"));
        EXPECT_FALSE(isWritable());
        EXPECT_NE(setStringValue(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("Sounds"), QStringLiteral("1")), ERROR_SUCCESS);
        QMap<QString, QString> values;
        // The function that reads a named file directly, past the store path, has the same rule
        // but other results: a different code, a reason without the path in front, and an
        // untouched map.
        EXPECT_EQ(readStringValuesOfFile(file, kProgramKey, {QStringLiteral("LastUser_Id")}, &values), ERROR_ACCESS_DENIED);
        EXPECT_EQ(lastError(), QStringLiteral("it is not a regular file"));
        EXPECT_TRUE(values.isEmpty());
    }
    // Asked after all calls on both paths, so it covers opening, writing and the direct read
    // together.
    EXPECT_FALSE(probe.opened());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    // A write that replaced the path by renaming would have left a regular file here.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(RegistryStore, WritesReplaceTheWholeFileAndKeepItsPermissions)
{
    replaceFile(kStore);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    ASSERT_EQ(setStringValue(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("Sounds2"), QStringLiteral("1")),
              ERROR_SUCCESS);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    // Until the rename both files exist at once, so their inode numbers must differ.
    EXPECT_NE(before.st_ino, after.st_ino); // a new file renamed into place, not rewritten
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    // Hidden files are listed too, so a temporary or lock file left behind in the folder would
    // show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("registry.reg")});

    // A reader of the file never sees half of it while another thread keeps replacing it. The reader
    // reads while the writes go on, a few times for each write and otherwise yields: a reader that
    // never pauses starves the writer (each write reads and parses the file too, and syncs it).
    constexpr int kWrites = 60;
    constexpr int kReadsPerWrite = 3;
    std::atomic<int> written = 0;
    std::thread writer([&] {
        for (int i = 0; i < kWrites; ++i) {
            // Each pass adds one new value to the same key, so the number of values in the file
            // can only grow. That is what the reader measures.
            setStringValue(HKEY_LOCAL_MACHINE, kProgramKey + QStringLiteral("\\Many"), QStringLiteral("V%1").arg(i),
                           QString(200, u'x'));
            ++written;
        }
    });
    int reads = 0;
    std::size_t lastCount = 0;
    while (written < kWrites) {
        // Allows three reads in total before the first write is done, six after it, nine after the
        // second and so on. Beyond that the thread gives way until the writer has moved on.
        if (reads >= kReadsPerWrite * (written + 1)) {
            std::this_thread::yield();
            continue;
        }
        RegKey tree;
        // Reads and parses the file itself instead of going through the store, just as an
        // unrelated process would. An incomplete file would show as a parse error.
        const RegParseResult r = parseRegFile(fileText(), HKEY_LOCAL_MACHINE, tree);
        if (!r.ok) {
            ADD_FAILURE() << r.error.toStdString();
            // Leaves the loop and not the test, because the thread must still be joined:
            // destroying a joinable std::thread ends the whole program. A fatal assertion here
            // would return past the join.
            break;
        }
        const RegKey* many = tree.find({QStringLiteral("Software"), QStringLiteral("Veltmar"),
                                        QStringLiteral("Corvantis"), QStringLiteral("Many")});
        // Before the first write the key does not exist, which counts as 0 values.
        const std::size_t count = many ? many->values.size() : 0;
        EXPECT_GE(count, lastCount);
        lastCount = count;
        ++reads;
    }
    writer.join();
    EXPECT_GT(reads, 0);
    // The writer ignores the results of its calls, so the last value is looked up here to confirm
    // that it got through.
    EXPECT_EQ(text(kProgramKey + QStringLiteral("\\Many"), QStringLiteral("V%1").arg(kWrites - 1)), QString(200, u'x'));
}

// A workstation's configuration that is a link (here through a second link) to an installation's
// registry.reg: a write replaces the installation's file whole, keeping its mode, and the links stay,
// so the installation's file and every workstation linked to it go on seeing one configuration.
TEST_F(RegistryStore, AConfigurationThatIsALinkIsWrittenThroughToTheFileItNames)
{
    const QString installation = dir.filePath(QStringLiteral("inst"));
    const QString workstation = dir.filePath(QStringLiteral("ws"));
    ASSERT_TRUE(QDir().mkpath(installation) && QDir().mkpath(workstation));
    const QString target = installation + QStringLiteral("/registry.reg");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kStore);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const QString alias = workstation + QStringLiteral("/alias.reg");
    const QString link = workstation + QStringLiteral("/registry.reg");
    // A relative link is resolved from the folder it lies in, so this one leads from ws to inst.
    // The store is then given the second link, and the way to the file is registry.reg, alias.reg,
    // inst/registry.reg.
    ASSERT_EQ(::symlink("../inst/registry.reg", QFile::encodeName(alias).constData()), 0);
    ASSERT_EQ(::symlink("alias.reg", QFile::encodeName(link).constData()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &before), 0);

    setStorePath(link);
    ASSERT_EQ(setStringValue(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("LastUser_Id"), QStringLiteral("member")),
              ERROR_SUCCESS)
        << lastError().toStdString();

    // Renaming a new file over the path that was given would have turned the link into a plain
    // file. Both links are checked, as stopping after the first one would have replaced alias.reg.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), alias);
    EXPECT_EQ(QFileInfo(alias).symLinkTarget(), target);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino); // replaced whole, by a file renamed into place
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    // Neither folder may keep a temporary file. QDir::System is in the second filter so that a
    // link pointing nowhere would be listed as well.
    EXPECT_EQ(QDir(installation).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("registry.reg")});
    EXPECT_EQ(QDir(workstation).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("alias.reg"), QStringLiteral("registry.reg")}));
    // Reads through the real path this time. The new value is there, and one that the write did
    // not touch has survived the replacement.
    setStorePath(target);
    EXPECT_EQ(text(kProgramKey, QStringLiteral("LastUser_Id")), QStringLiteral("member"));
    EXPECT_EQ(text(kProgramKey + QStringLiteral("\\Databases"), QStringLiteral("ApplicationMdb")),
              QStringLiteral("/srv/zefra/Zefra.mdb"));
}

// A shared installation: the file belongs to its owner and a group, and any member may write it.
// A member's write must leave group and mode as they were, or the others cannot start.
TEST_F(RegistryStore, AWriteKeepsOwnerGroupAndModeOfTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to make files of other accounts";
    // The member must reach the file: not in the build's folder, which may lie where only its owner may enter.
    const testsupport::ReachableFolder shared;
    if (!shared.isValid())
        GTEST_SKIP() << shared.why();
    // Moves the fixture's path as well as the store's, so that replaceFile and the store go on
    // working on the same file.
    path = shared.filePath(QStringLiteral("registry.reg"));
    setStorePath(path);
    // Plain numbers are enough for chown, so no accounts with these ids need to exist on the
    // machine.
    constexpr uid_t kOwner = 4321;
    constexpr gid_t kGroup = 4322;
    constexpr uid_t kMember = 65534;
    // Must come before the chown, because replaceFile makes a new file, which would belong to the
    // superuser again.
    replaceFile(kStore);
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(shared.path());
    ASSERT_EQ(::chown(file.constData(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(file.constData(), 0660), 0);
    ASSERT_EQ(::chown(folder.constData(), kOwner, kGroup), 0);
    // A member needs write permission on the folder too, since a write creates a new file there
    // and renames it.
    ASSERT_EQ(::chmod(folder.constData(), 0770), 0);
    // Only the superuser may give a file away: a member's new file is the member's, and group and
    // mode keep it open to the owner and every other member.
    const auto expectKept = [&](const char* writer, uid_t owner) {
        struct stat st {};
        ASSERT_EQ(::stat(file.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, owner) << writer;
        EXPECT_EQ(st.st_gid, kGroup) << writer;
        EXPECT_EQ(st.st_mode & 07777, 0660u) << writer;
        EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("registry.reg")});
    };
    ASSERT_EQ(setStringValue(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("Sounds2"), QStringLiteral("1")),
              ERROR_SUCCESS);
    expectKept("superuser", kOwner);

    // The member: an ordinary account whose own group is not the installation's, which it belongs to.
    const int written = testsupport::waitChild(testsupport::startChild([&] {
        const gid_t group = kGroup;
        // The order matters: after setuid the process no longer has the right to change its
        // groups. The result 97 sets a failed preparation apart from a failed write, which gives
        // 1.
        if (::setgroups(1, &group) != 0 || ::setgid(kMember) != 0 || ::setuid(kMember) != 0)
            return 97;
        ::umask(022);
        // The umask would cut a new file's 0660 down to 0640, and the member's own group is 65534,
        // not 4322. The write therefore has to set mode and group itself to keep them.
        const LResult rc = setStringValue(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("LastUser_Id"), QStringLiteral("member"));
        if (rc != ERROR_SUCCESS)
            std::fprintf(stderr, "the member's write: %s\n", qPrintable(lastError()));
        return rc == ERROR_SUCCESS ? 0 : 1;
    }));
    EXPECT_EQ(written, 0);
    // Read by the parent, so it also shows that a change made by another process under another
    // account is picked up.
    EXPECT_EQ(text(kProgramKey, QStringLiteral("LastUser_Id")), QStringLiteral("member"));
    expectKept("member of the group", kMember);
    ::chown(folder.constData(), 0, 0);
}

TEST_F(RegistryStore, WholeConfigurationIsWrittenAtOnce)
{
    // No file exists yet, so this one call has to create the store, the keys on the way down and
    // the values.
    const QList<ConfigEntry> entries{
        {kProgramKey, QStringLiteral("LastUser_Id"), QString(), false},
        {kProgramKey + QStringLiteral("\\Databases"), QStringLiteral("ApplicationMdb"), QStringLiteral("/srv/z/Zefra.db"), false},
        {kProgramKey + QStringLiteral("\\Reports"), QString(), QString(), true},
        {QStringLiteral("Software\\Classes\\Access.Application\\CLSID"), QString(), QStringLiteral("{X}"), false},
    };
    ASSERT_EQ(writeConfiguration(HKEY_LOCAL_MACHINE, entries), ERROR_SUCCESS);
    EXPECT_EQ(text(kProgramKey + QStringLiteral("\\databases"), QStringLiteral("applicationmdb")), QStringLiteral("/srv/z/Zefra.db"));
    // An empty text was stored and reads back as such. The missing name two lines below gives <2>,
    // so the two remain distinct.
    EXPECT_EQ(text(kProgramKey, QStringLiteral("LastUser_Id")), QString());
    EXPECT_EQ(text(kProgramKey + QStringLiteral("\\Reports"), QStringLiteral("Class")), QStringLiteral("<2>"));
    EXPECT_EQ(text(kProgramKey, QStringLiteral("Nope")), QStringLiteral("<2>"));
    QString clsid;
    // Written under HKEY_LOCAL_MACHINE as Software\Classes\Access.Application\CLSID and read
    // through HKEY_CLASSES_ROOT, which shows that both roots lead to the same keys.
    EXPECT_EQ(readStringValue(HKEY_CLASSES_ROOT, QStringLiteral("access.application\\clsid"), QString(), &clsid),
              ERROR_SUCCESS);
    EXPECT_EQ(clsid, QStringLiteral("{X}"));

    // One bad entry and nothing is written.
    const QByteArray before = fileText();
    // The first entry is good and the second has an empty level between two backslashes. The
    // unchanged file proves that the good one was not written ahead of the failure.
    EXPECT_EQ(writeConfiguration(HKEY_LOCAL_MACHINE, {{kProgramKey, QStringLiteral("A"), QStringLiteral("1"), false},
                                                      {QStringLiteral("A\\\\B"), QStringLiteral("B"), QString(), false}}),
              ERROR_BAD_PATHNAME);
    EXPECT_EQ(fileText(), before);

    ASSERT_EQ(setStringValue(HKEY_LOCAL_MACHINE, kProgramKey, QStringLiteral("Sounds"), QStringLiteral("1")), ERROR_SUCCESS);
    const HKey h = open(kProgramKey, KEY_ALL_ACCESS);
    const std::uint32_t one = 1;
    ASSERT_EQ(regSetValueEx(h, QStringLiteral("Count"), REG_DWORD, reinterpret_cast<const std::uint8_t*>(&one), 4),
              ERROR_SUCCESS);
    regCloseKey(h);
    // The value exists but is a number, and the text reader does not convert it. The result is 87,
    // ERROR_INVALID_PARAMETER, not the code for a missing value.
    EXPECT_EQ(text(kProgramKey, QStringLiteral("Count")), QStringLiteral("<87>"));
}

// Relative paths in the variables name the files as seen from the folder the program started in,
// also after it changes its current folder (start-up does), and for the processes it starts.
TEST_F(RegistryStore, RelativePathsInTheVariablesKeepNamingTheSameFiles)
{
    // These variables and the current folder belong to the process, so they are noted here and put
    // back at the end for the tests that follow.
    const QByteArray savedMachine = qgetenv("CORVANTIS_REGISTRY");
    const QByteArray savedUser = qgetenv("CORVANTIS_USER_REGISTRY");
    const QString startFolder = QDir::currentPath();
    replaceFile(kStore);
    QDir(dir.path()).mkdir(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    qputenv("CORVANTIS_REGISTRY", "registry.reg");
    qputenv("CORVANTIS_USER_REGISTRY", "./user.reg");
    // Without this the path chosen in SetUp would still be in force and hide the variables.
    setStorePath(QString());
    // Called while the folder holding the files is still the current one, and after the variables
    // are set. The relative names have to be resolved now, since the next step changes the current
    // folder.
    setStoreLocations({QStringLiteral("CORVANTIS_REGISTRY"), QStringLiteral("/etc/corvantis/registry.reg"),
                       QStringLiteral("CORVANTIS_USER_REGISTRY"), QStringLiteral(".config/corvantis/user.reg"),
                       QStringLiteral("CORVANTIS_REGISTRY_READONLY")});
    ASSERT_TRUE(QDir::setCurrent(dir.filePath(QStringLiteral("elsewhere"))));
    EXPECT_EQ(storePath(), path);
    EXPECT_EQ(storePath(HKEY_CURRENT_USER), dir.filePath(QStringLiteral("user.reg")));
    // The variable itself now holds the full path. A process started later inherits it and finds
    // the same file, whatever its own current folder is.
    EXPECT_EQ(qgetenv("CORVANTIS_REGISTRY"), QFile::encodeName(path));
    EXPECT_EQ(text(kProgramKey, QStringLiteral("LastUser_Id")), QStringLiteral("admin"));
    QDir::setCurrent(startFolder);
    for (const auto& [name, saved] : {std::pair{"CORVANTIS_REGISTRY", savedMachine}, std::pair{"CORVANTIS_USER_REGISTRY", savedUser}}) {
        // A variable that did not exist before has to be removed; setting it to an empty text
        // would leave it defined.
        if (saved.isNull())
            qunsetenv(name);
        else
            qputenv(name, saved);
    }
}

TEST_F(RegistryStore, StorePathComesFromTheSwitchTheEnvironmentOrTheDefault)
{
    const QByteArray saved = qgetenv("CORVANTIS_REGISTRY");
    setStorePath(QString());
    // Set without calling setStoreLocations again, so storePath has to look at the environment
    // when it is asked.
    qputenv("CORVANTIS_REGISTRY", QFile::encodeName(path));
    EXPECT_EQ(storePath(), path);
    replaceFile(kStore);
    EXPECT_EQ(text(kProgramKey, QStringLiteral("LastUser_Id")), QStringLiteral("admin"));
    qunsetenv("CORVANTIS_REGISTRY");
    EXPECT_EQ(storePath(), QStringLiteral("/etc/corvantis/registry.reg"));
    // HKEY_CLASSES_ROOT has no file of its own but shares the one of the machine root.
    EXPECT_EQ(storePath(HKEY_CLASSES_ROOT), storePath(HKEY_LOCAL_MACHINE));
    setStorePath(dir.filePath(QStringLiteral("other.reg")));
    EXPECT_EQ(storePath(), dir.filePath(QStringLiteral("other.reg")));
    // other.reg does not exist, so the lookup ends in <2>. This also shows that the content read
    // from the earlier path is not used for the new one.
    EXPECT_EQ(text(kProgramKey, QStringLiteral("LastUser_Id")), QStringLiteral("<2>"));
    if (!saved.isNull()) qputenv("CORVANTIS_REGISTRY", saved);
}
