#include "foundation/Configuration.h"
#include "foundation/Installation.h"
#include "foundation/ReportsWorkingCopy.h"
#include "foundation/StoredForms.h"
#include "platform/engine/Engine.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Clock.h"
#include "platform/security/Workgroup.h"
#include "support/FifoProbe.h"
#include "support/ForkedChild.h"
#include "support/GroupMember.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <signal.h>

using namespace zefra;
namespace engine = platform::engine;
namespace registry = platform::registry;
namespace security = platform::security;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// One demo installation shared by the tests that only read it (the hashing makes each one slow).
class InstallationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root = new QTemporaryDir;
        program = root->filePath(QStringLiteral("zefra"));
        QFile(program).open(QIODevice::WriteOnly);
        InstallOptions options;
        options.dir = root->filePath(QStringLiteral("demo"));
        options.demo = true;
        options.persons = 7;
        options.programPath = program;
        // Made at a moment of the program's clock, which the demo users' associations carry.
        platform::runtime::Clock::set(QDateTime(QDate(2007, 8, 9), QTime(10, 11, 12)));
        demo = new InstallResult(createInstallation(options));
        platform::runtime::Clock::useRealTime();
    }
    static void TearDownTestSuite()
    {
        delete demo;
        delete root;
    }
    void SetUp() override { ASSERT_TRUE(demo->ok) << demo->message.toStdString(); }
    void TearDown() override { registry::setStorePath(QString()); }

    // A value of the demo installation's configuration, or "<absent>".
    static QString configured(const QString& keyPath, const QString& valueName)
    {
        registry::setStorePath(demo->registryPath);
        QString text;
        return registry::readStringValue(registry::HKEY_LOCAL_MACHINE, keyPath, valueName, &text) == 0
                   ? text
                   : QStringLiteral("<absent>");
    }

    static inline QTemporaryDir* root = nullptr;
    static inline QString program;
    static inline InstallResult* demo = nullptr;
    engine::DBEngine engine;
};

TEST_F(InstallationTest, CreatesTheFourFiles)
{
    const QString dir = root->filePath(QStringLiteral("demo"));
    EXPECT_EQ(demo->applicationMdb, dir + QStringLiteral("/Zefra.mdb"));
    EXPECT_EQ(demo->reportsMdb, dir + QStringLiteral("/Zefra_Rpts.mdb"));
    EXPECT_EQ(demo->workGroupMdw, dir + QStringLiteral("/Zefra.mdw"));
    EXPECT_EQ(demo->registryPath, dir + QStringLiteral("/registry.reg"));
    for (const QString& path : {demo->applicationMdb, demo->reportsMdb, demo->workGroupMdw, demo->registryPath})
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    // The configuration holds the owner's password: for the owner and the group, nobody else; the
    // group may write the databases.
    EXPECT_EQ(QFileInfo(demo->registryPath).permissions() & (QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_TRUE(QFileInfo(demo->registryPath).permissions() & QFile::ReadGroup);
    for (const QString& path : {demo->applicationMdb, demo->reportsMdb, demo->workGroupMdw}) {
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther), 0) << path.toStdString();
        EXPECT_TRUE(QFileInfo(path).permissions() & QFile::WriteGroup) << path.toStdString();
    }
}

TEST_F(InstallationTest, TheConfigurationHoldsTheProgramKeyLayout)
{
    const QString absent = QStringLiteral("<absent>");
    const QString classId = configured(QStringLiteral("Software\\Classes\\Zefra.Reports\\CLSID"), QString());
    struct Case {
        QString key;
        QString value;
        QString expected;
    };
    const Case cases[] = {
        {gsRegistry_DatabasesKey, QStringLiteral("ApplicationMdb"), demo->applicationMdb},
        {gsRegistry_DatabasesKey, QStringLiteral("WorkGroupMdw"), demo->workGroupMdw},
        {gsRegistry_DatabasesKey, QStringLiteral("ReportsMdb"), demo->reportsMdb},
        {gsRegistry_ReportsKey, QStringLiteral("Class"), QStringLiteral("Zefra.Reports")},
        {gsRegistry_ReportsKey, QStringLiteral("MSAccess_Path"), program},
        {gsRegistry_ReportsKey, QStringLiteral("Display OpenReport WhereCondition Parameter Only"), QStringLiteral("Disabled")},
        {QStringLiteral("Software\\Classes\\CLSID\\%1\\LocalServer32").arg(classId), QString(), program},
        {gsRegistry_SecurityKey, gsSecurity_OwnerUserId, QStringLiteral("ZefraOwner")},
        {gsRegistry_SecurityKey, gsSecurity_NewUserPid, QStringLiteral("KWDRHoml")},
        {gsRegistry_ProgramKey, QStringLiteral("Sounds"), absent},
        {gsRegistry_ProgramKey, QStringLiteral("LastUser_Id"), absent},
        {gsRegistry_ProgramKey, QStringLiteral("WorkStation_Id"), absent},
    };
    EXPECT_TRUE(classId.startsWith(u'{')) << classId.toStdString();
    // Every installation gets an owner password of its own; the built-in one is only a fallback.
    const QString owner = configured(gsRegistry_SecurityKey, gsSecurity_OwnerPassword);
    EXPECT_EQ(owner.size(), security::kMaxPasswordLength);
    EXPECT_NE(owner, QStringLiteral("TabKorm"));
    EXPECT_TRUE(std::all_of(owner.cbegin(), owner.cend(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; }));
    for (const Case& c : cases)
        EXPECT_EQ(configured(c.key, c.value), c.expected) << c.key.toStdString() << " " << c.value.toStdString();
    // The class is also found through the classes root, as the reports interface looks it up.
    registry::HKey key = 0;
    EXPECT_EQ(registry::regOpenKeyEx(registry::HKEY_CLASSES_ROOT, QStringLiteral("Zefra.Reports\\CLSID"), 0,
                                     registry::KEY_READ, &key),
              0);
    registry::regCloseKey(key);
    EXPECT_EQ(registry::regOpenKeyEx(registry::HKEY_LOCAL_MACHINE, gsRegistry_GewaOptionsKey, 0, registry::KEY_READ, &key), 0);
    registry::regCloseKey(key);
}

TEST_F(InstallationTest, TheReportsDatabaseReadsTheApplicationsPersonsThroughItsLinks)
{
    engine::Database reports = engine.openDatabase(demo->reportsMdb, false, true);
    EXPECT_EQ(reports.lookup("SELECT count(*) FROM tbl_zefra_persons").toInt(), 7);
    EXPECT_EQ(reports.lookup("SELECT vi_version FROM tbl_zefra_version_info").toString(), QStringLiteral("V5.0.0"));
    for (const char* table : {"tbl_zefra_persons", "tbl_zefra_version_info"})
        EXPECT_EQ(reports.tableDef(QString::fromLatin1(table)).connect, QStringLiteral(";DATABASE=") + demo->applicationMdb);
    EXPECT_EQ(reports.lookup("SELECT vr_version FROM tbl_zefra_version_rpts").toString(), QStringLiteral("V5.0.0"));
    // The demo's incident cards carry an approver and a title from the start.
    EXPECT_EQ(reports.lookup("SELECT cd_approved_by || '|' || cd_title FROM tbl_zefra_card_defaults").toString(),
              QStringLiteral("Demo Training Officer Quillby|Demo Training Officer"));
}

// The demo is dated from the program's clock, not SQLite's: its newest incident began on the day
// the clock read, and its rows carry the clock's time as their stamps.
TEST_F(InstallationTest, TheDemoIsDatedFromTheProgramsClock)
{
    engine::Database app = engine.openDatabase(demo->applicationMdb, false, true);
    EXPECT_EQ(app.lookup("SELECT max(incident_start_date) FROM tbl_zefra_incidents").toString(), QStringLiteral("2007-07-23"));
    EXPECT_EQ(app.lookup("SELECT group_concat(DISTINCT pq_created_date) FROM tbl_zefra_persons_quals").toString(),
              QStringLiteral("2007-08-09 10:11:12"));
}

// A new installation holds only the stored forms: its first start does not read every row for older
// ones (on an agency's installation that took seconds of each first start).
TEST_F(InstallationTest, ANewInstallationNeedsNoStoredFormsUpgrade)
{
    engine::Database app = engine.openDatabase(demo->applicationMdb);
    EXPECT_FALSE(zefra::gbApplicationDb_UpgradeStoredForms(app));
}

// The demo's bulk load drops the large tables' indexes and makes them again.
TEST_F(InstallationTest, TheDemoKeepsEveryIndexTheSchemaMakes)
{
    const auto indexes = [](engine::Database db) {
        QStringList made;
        auto rs = db.openRecordset("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name",
                                   engine::dbOpenForwardOnly, engine::dbReadOnly);
        for (; !rs.eof(); rs.moveNext())
            made << rs.value(0).toString();
        return made;
    };
    QFile script(QStringLiteral(":/schema/application.sql"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QTemporaryDir dir;
    engine::Database fresh = engine.createDatabase(dir.filePath(QStringLiteral("fresh.mdb")));
    fresh.executeScript(QString::fromUtf8(script.readAll()));
    const QStringList expected = indexes(fresh);
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(),
                            [](const QString& sql) { return sql.contains(QStringLiteral("idx_p_name_last_first_mi")); }));
    EXPECT_EQ(indexes(engine.openDatabase(demo->applicationMdb, false, true)), expected);
}

TEST_F(InstallationTest, TheWorkgroupHoldsTheGroupsTheOwnerTheAdministratorAndTheDemoUsers)
{
    const security::Workgroup wg(engine, demo->workGroupMdw);
    EXPECT_EQ(wg.groups(), (QStringList{QStringLiteral("Admins"), QStringLiteral("Users"), QStringLiteral("ZefraDataEntry"),
                                        QStringLiteral("ZefraDataEntryPrivate"), QStringLiteral("ZefraManager"),
                                        QStringLiteral("ZefraView"), QStringLiteral("ZefraViewPrivate")}));
    EXPECT_EQ(wg.groupsOfUser(QStringLiteral("admin")),
              (QStringList{QStringLiteral("Admins"), QStringLiteral("Users"), QStringLiteral("ZefraManager")}));
    EXPECT_TRUE(wg.validate(QStringLiteral("admin"), QStringLiteral("admin")));
    EXPECT_TRUE(wg.validate(QStringLiteral("ZefraOwner"), configured(gsRegistry_SecurityKey, gsSecurity_OwnerPassword)));
    EXPECT_FALSE(wg.validate(QStringLiteral("ZefraOwner"), QStringLiteral("TabKorm")));
    // The owner relinks and reads versions; it cannot log on.
    EXPECT_FALSE(wg.isMember(QStringLiteral("Users"), QStringLiteral("ZefraOwner")));
    EXPECT_EQ(wg.pid(QStringLiteral("admin")), QStringLiteral("KWDRHoml"));
    EXPECT_EQ(wg.groupsOfUser(QStringLiteral("selfview")), (QStringList{QStringLiteral("Users"), QStringLiteral("ZefraViewPrivate")}));
    EXPECT_TRUE(wg.validate(QStringLiteral("selfview"), QString()));

    engine::Database app = engine.openDatabase(demo->applicationMdb, false, true);
    EXPECT_EQ(app.lookup("SELECT count(*) FROM tbl_zefra_uac_aug_user_persons").toInt(), 2);
    EXPECT_EQ(app.lookup(engine::SqlFragment("SELECT count(*) FROM tbl_zefra_uac_aug_user_persons u JOIN tbl_zefra_persons p "
                                             "ON p.p_person_id = u.augup_person_id WHERE u.augup_user_id IN (?, ?)",
                                             {QStringLiteral("selfentry"), QStringLiteral("selfview")}))
                  .toInt(),
              2);
    EXPECT_EQ(app.lookup("SELECT count(*) FROM tbl_zefra_uac_aug_user_persons WHERE augup_comment = "
                         "'Association made by User: admin' || char(10) || 'At Workstation: zefra-setup' || char(10) || "
                         "'On this Date: 2007-08-09 10:11:12'")
                  .toInt(),
              2);
    EXPECT_EQ(app.lookup("SELECT count(*) FROM tbl_zefra_uac_aug_Excluded_Users WHERE augeu_user_id = 'ZefraOwner'").toInt(), 1);
    // The administrator has a home unit with requirements, so the unit-filtered screens open on rows.
    EXPECT_GE(app.lookup("SELECT count(*) FROM tbl_zefra_uac_ola_user_org o JOIN tbl_zefra_training_needs n "
                         "ON n.tn_state_nwcg = o.olauo_state_nwcg AND n.tn_org_level1 = o.olauo_org_level1 "
                         "AND n.tn_org_level2 = o.olauo_org_level2 AND n.tn_org_level3 = o.olauo_org_level3 "
                         "AND n.tn_org_level4 = o.olauo_org_level4 WHERE o.olauo_user_id = 'admin' AND o.olauo_default = -1")
                  .toInt(),
              4);
}

TEST_F(InstallationTest, TheCheckOpensWhatTheConfigurationNames)
{
    registry::setStorePath(demo->registryPath);
    const QString previous = engine::DBEngine::instance().systemDB();
    InstallCheck check = checkInstallation();
    EXPECT_TRUE(check.ok) << check.message.toStdString();
    ASSERT_EQ(check.checked.size(), 7);
    // The configured reports database, then this account's copy, which the reports read.
    EXPECT_TRUE(check.checked.at(5).startsWith(QStringLiteral("Reports database: %1 (version V5.0.0)").arg(demo->reportsMdb)))
        << check.checked.at(5).toStdString();
    EXPECT_TRUE(check.checked.last().startsWith(QStringLiteral("Reports working copy: ") +
                                                gsReportsMdb_WorkingPath(demo->reportsMdb, demo->applicationMdb)))
        << check.checked.last().toStdString();
    EXPECT_TRUE(check.checked.last().contains(QStringLiteral("7 persons read through its links"))) << check.checked.last().toStdString();

    // A workstation's own configuration with another owner password: the installation's registry.reg
    // beside its workgroup file gives the account.
    QTemporaryDir other;
    const QString copy = other.filePath(QStringLiteral("registry.reg"));
    ASSERT_TRUE(QFile::copy(demo->registryPath, copy));
    registry::setStorePath(copy);
    ASSERT_EQ(registry::setStringValue(registry::HKEY_LOCAL_MACHINE, gsRegistry_SecurityKey, gsSecurity_OwnerPassword,
                                       QStringLiteral("Wrong")),
              0);
    check = checkInstallation();
    EXPECT_TRUE(check.ok) << check.message.toStdString();
    EXPECT_TRUE(check.checked.contains(QStringLiteral("Owner account 'ZefraOwner' of the registry.reg '%1' beside it: accepted")
                                           .arg(demo->registryPath)))
        << check.checked.join(u'|').toStdString();

    // Beside a copy of the workgroup file the configuration's own account is refused, named with the
    // workgroup file as the start-up names it.
    const QString workgroup = other.filePath(QStringLiteral("Zefra.mdw"));
    ASSERT_TRUE(QFile::copy(demo->workGroupMdw, workgroup));
    ASSERT_EQ(registry::setStringValue(registry::HKEY_LOCAL_MACHINE, gsRegistry_DatabasesKey, QStringLiteral("WorkGroupMdw"),
                                       workgroup),
              0);
    check = checkInstallation();
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.message, QStringLiteral("The workgroup file '%1' does not accept the owner account 'ZefraOwner' that "
                                            "the configuration '%2' names.")
                                 .arg(workgroup, copy));

    // A path that names a folder is said to be one, not to be missing.
    ASSERT_TRUE(QDir().mkpath(other.filePath(QStringLiteral("folder.mdb"))));
    ASSERT_EQ(registry::setStringValue(registry::HKEY_LOCAL_MACHINE, gsRegistry_DatabasesKey, QStringLiteral("ApplicationMdb"),
                                       other.filePath(QStringLiteral("folder.mdb"))),
              0);
    check = checkInstallation();
    EXPECT_EQ(check.message, QStringLiteral("The file '%1' that ApplicationMdb names is a folder, not a file.")
                                 .arg(other.filePath(QStringLiteral("folder.mdb"))));
    // One that names a FIFO is said to be no regular file, and is never opened: it would hold the
    // check until something writes to it. So is a configuration that is one.
    const testsupport::FifoProbe fifo(other.filePath(QStringLiteral("fifo.mdb")));
    const testsupport::FifoProbe fifoConfiguration(other.filePath(QStringLiteral("fifo.reg")));
    ASSERT_TRUE(fifo.made() && fifoConfiguration.made());
    ASSERT_EQ(registry::setStringValue(registry::HKEY_LOCAL_MACHINE, gsRegistry_DatabasesKey, QStringLiteral("ApplicationMdb"),
                                       other.filePath(QStringLiteral("fifo.mdb"))),
              0);
    check = checkInstallation();
    EXPECT_EQ(check.message, QStringLiteral("The file '%1' that ApplicationMdb names is not a regular file.")
                                 .arg(other.filePath(QStringLiteral("fifo.mdb"))));
    registry::setStorePath(other.filePath(QStringLiteral("fifo.reg")));
    check = checkInstallation();
    EXPECT_EQ(check.message, QStringLiteral("The configuration file '%1' is not a regular file: set CORVANTIS_REGISTRY to "
                                            "the registry.reg of an installation.")
                                 .arg(other.filePath(QStringLiteral("fifo.reg"))));
    EXPECT_FALSE(fifo.opened() || fifoConfiguration.opened());
    ASSERT_TRUE(QDir().mkpath(other.filePath(QStringLiteral("ws/registry.reg"))));
    registry::setStorePath(other.filePath(QStringLiteral("ws/registry.reg")));
    check = checkInstallation();
    EXPECT_FALSE(check.ok);
    EXPECT_TRUE(check.message.startsWith(QStringLiteral("The configuration file '%1' is a folder, not a file")
                                             .arg(other.filePath(QStringLiteral("ws/registry.reg")))))
        << check.message.toStdString();

    registry::setStorePath(other.filePath(QStringLiteral("none.reg")));
    check = checkInstallation();
    EXPECT_FALSE(check.ok);
    EXPECT_TRUE(check.message.contains(QStringLiteral("does not exist"))) << check.message.toStdString();
    engine::DBEngine::instance().setSystemDB(previous);
}

// A database or folder of the installation this account cannot write (as an older version left
// its files to the installation's other members), where the databases open all the same (their lock
// files made): the start names it after its relinking step and goes on, so the check opens and
// names it (writeDenied), never saying that the installation does not open.
TEST(InstallationAccessTest, TheCheckNamesWhatThisAccountCannotWrite)
{
    // In a folder the other accounts reach: the build's may lie where only its owner may enter.
    const testsupport::ReachableFolder root;
    if (!root.isValid())
        GTEST_SKIP() << root.why();
    InstallOptions options;
    options.dir = root.filePath(QStringLiteral("inst"));
    const InstallResult made = createInstallation(options);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    // As root the check runs as another member of the folder's group; otherwise as this account.
    const bool other = testsupport::canActAsOtherAccounts();
    const testsupport::SharedInstallation shared(root.path(), options.dir);
    ASSERT_TRUE(shared.ok());
    const gid_t group = shared.group();
    registry::setStorePath(made.registryPath);
    const auto check = [&](const QString& expected) {
        const auto run = [&] {
            const InstallCheck c = checkInstallation();
            if (c.ok && c.message.isEmpty() && c.writeDenied.contains(expected) && c.writeDenied.isEmpty() == expected.isEmpty())
                return 0;
            std::fprintf(stderr, "ok: %d\nmessage: %s\nwrite denied: %s\n", int(c.ok), qPrintable(c.message), qPrintable(c.writeDenied));
            return 1;
        };
        return other ? testsupport::asOtherAccount(true, group, run) : run();
    };
    const struct {
        QString place;
        mode_t mode;
    } cases[] = {{made.applicationMdb, other ? 0640u : 0440u},
                 {made.workGroupMdw, other ? 0640u : 0440u},
                 {QFileInfo(made.reportsMdb).absolutePath() + QStringLiteral("/Reports"), other ? 02750u : 0550u},
                 {options.dir, other ? 02750u : 0550u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place.toStdString());
        const QByteArray p = QFile::encodeName(c.place);
        struct stat before = {};
        ASSERT_EQ(::stat(p.constData(), &before), 0);
        ASSERT_EQ(::chmod(p.constData(), c.mode), 0);
        EXPECT_EQ(check(QStringLiteral("This account cannot write the %1 '%2'")
                            .arg(QFileInfo(c.place).isDir() ? QStringLiteral("folder") : QStringLiteral("file"), c.place)),
                  0);
        ASSERT_EQ(::chmod(p.constData(), before.st_mode & 07777), 0);
    }
    EXPECT_EQ(check(QString()), 0);
    if (other) {
        // An account outside the group is told it cannot read the configuration, not that it is missing.
        EXPECT_EQ(testsupport::asOtherAccount(false, group, [&] {
                      const InstallCheck c = checkInstallation();
                      if (!c.ok && c.message.startsWith(QStringLiteral("This account cannot read the configuration file")))
                          return 0;
                      std::fprintf(stderr, "%s\n", qPrintable(c.message));
                      return 1;
                  }),
                  0);
    }
    registry::setStorePath(QString());
}

// The advice follows the reason a write was refused: rights the owner can give for a refused
// access, a move or a writable mount for a read-only file system.
TEST(InstallationAccessTest, TheWriteRefusalAdvisesByItsReason)
{
    const QString rights = QStringLiteral("every user of the installation needs write access to its folders and files: "
                                          "ask its owner to give them to the installation's group.");
    const QString mount = QStringLiteral("the installation must be on a file system this computer can write: ask its "
                                         "owner to move it or mount it for writing.");
    const struct {
        bool folder;
        int error;
        QString expected;
    } cases[] = {
        {true, EACCES, QStringLiteral("This account cannot write the folder '/srv/z%1' (Permission denied); ") + rights},
        {false, EPERM, QStringLiteral("This account cannot write the file '/srv/z%1' (Operation not permitted); ") + rights},
        {true, EROFS, QStringLiteral("This account cannot write the folder '/srv/z%1' (Read-only file system); ") + mount},
        {false, EROFS, QStringLiteral("This account cannot write the file '/srv/z%1' (Read-only file system); ") + mount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(gsWriteAccess_Refusal(c.folder, QStringLiteral("/srv/z%1"), c.error).toStdString(), c.expected.toStdString());
    }
}

TEST_F(InstallationTest, RefusesAFolderThatHoldsAnInstallationWithoutTouchingIt)
{
    const QString dir = root->filePath(QStringLiteral("demo"));
    const QStringList before = filesIn(dir);
    QList<QByteArray> bytes;
    for (const QString& name : before)
        bytes << contents(dir + u'/' + name);

    InstallOptions options;
    options.dir = dir;
    const InstallResult again = createInstallation(options);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.message.contains(QStringLiteral("already holds an installation"))) << again.message.toStdString();
    EXPECT_EQ(filesIn(dir), before);
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(contents(dir + u'/' + before[i]), bytes[i]) << before[i].toStdString();

    // One file of an installation is enough to refuse, and nothing is added beside it.
    QTemporaryDir partial;
    QFile(partial.filePath(QStringLiteral("Zefra.mdw"))).open(QIODevice::WriteOnly);
    options.dir = partial.path();
    EXPECT_FALSE(createInstallation(options).ok);
    EXPECT_EQ(filesIn(partial.path()), QStringList{QStringLiteral("Zefra.mdw")});
}

TEST(InstallationFailureTest, RefusedOptionsAndLateFailuresLeaveNothingBehind)
{
    QTemporaryDir root;
    struct Case {
        const char* what;
        QString adminName;
        QString adminPassword;
        const char* message;
    };
    const Case cases[] = {
        {"bad administrator name", QStringLiteral("ad:min"), QStringLiteral("pw"), "not a valid user id"},
        {"owner's name", QStringLiteral("zefraowner"), QStringLiteral("pw"), "database owner"},
        {"long password", QStringLiteral("admin"), QString(15, u'p'), "at most 14 characters"},
        // Passes the early checks, then fails in the workgroup after both databases were made.
        {"a group's name", QStringLiteral("Users"), QStringLiteral("pw"), "Account name already exists"},
    };
    for (const Case& c : cases) {
        InstallOptions options;
        options.dir = root.filePath(QStringLiteral("new/inst"));
        options.adminName = c.adminName;
        options.adminPassword = c.adminPassword;
        const InstallResult result = createInstallation(options);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_TRUE(result.message.contains(QLatin1String(c.message))) << c.what << ": " << result.message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(options.dir)) << c.what;
    }
    // A folder that was there stays, with only what it held.
    QDir(root.path()).mkdir(QStringLiteral("kept"));
    QFile(root.filePath(QStringLiteral("kept/notes.txt"))).open(QIODevice::WriteOnly);
    InstallOptions options;
    options.dir = root.filePath(QStringLiteral("kept"));
    options.adminName = QStringLiteral("Admins");
    EXPECT_FALSE(createInstallation(options).ok);
    EXPECT_EQ(filesIn(options.dir), QStringList{QStringLiteral("notes.txt")});
}

TEST(InstallationPlainTest, WithoutDemoThereAreNoPersonsAndNoDemoUsers)
{
    QTemporaryDir root;
    InstallOptions options;
    options.dir = root.filePath(QStringLiteral("plain"));
    options.adminName = QStringLiteral("boss");
    options.adminPassword = QStringLiteral("Boss-Pw");
    const InstallResult result = createInstallation(options);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    engine::DBEngine engine;
    EXPECT_EQ(engine.openDatabase(result.applicationMdb, false, true).lookup("SELECT count(*) FROM tbl_zefra_persons").toInt(), 0);
    // An installation's own cards start without approval texts.
    EXPECT_TRUE(engine.openDatabase(result.reportsMdb, false, true).lookup("SELECT cd_approved_by FROM tbl_zefra_card_defaults").isNull());
    const security::Workgroup wg(engine, result.workGroupMdw);
    EXPECT_EQ(wg.users(), (QStringList{QStringLiteral("boss"), QStringLiteral("ZefraOwner")}));
    EXPECT_TRUE(wg.validate(QStringLiteral("boss"), QStringLiteral("Boss-Pw")));
    // Without a program path the reports program is left for start-up to find.
    registry::setStorePath(result.registryPath);
    QString text;
    EXPECT_EQ(registry::readStringValue(registry::HKEY_LOCAL_MACHINE, gsRegistry_ReportsKey, QStringLiteral("MSAccess_Path"), &text),
              registry::ERROR_FILE_NOT_FOUND);
    registry::setStorePath(QString());
}

} // namespace

// What keeps a configuration file from being used is said with the file and, when damaged, its line.
TEST(ConfigurationProblemTest, NamesTheFileAndTheDamagedLine)
{
    QTemporaryDir root;
    const QString store = root.filePath(QStringLiteral("registry.reg"));
    registry::setStorePath(store);
    EXPECT_EQ(gsConfiguration_Problem(),
              QStringLiteral("The configuration file '%1' does not exist. Create an installation with zefra-setup --dir "
                             "FOLDER and set CORVANTIS_REGISTRY to its registry.reg.")
                  .arg(store));
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software]\ngarbage here\n");
    file.close();
    const QString damaged = gsConfiguration_Problem();
    EXPECT_TRUE(damaged.contains(store) && damaged.contains(QStringLiteral("line 4"))) << damaged.toStdString();
    ASSERT_EQ(registry::writeConfiguration(registry::HKEY_LOCAL_MACHINE, {{QStringLiteral("Software"), QStringLiteral("x"),
                                                                          QStringLiteral("y")}}),
              registry::ERROR_BADDB);
    QFile::remove(store);
    ASSERT_EQ(registry::writeConfiguration(registry::HKEY_LOCAL_MACHINE, {{QStringLiteral("Software"), QStringLiteral("x"),
                                                                          QStringLiteral("y")}}),
              registry::ERROR_SUCCESS);
    EXPECT_TRUE(gsConfiguration_Problem().isEmpty());
    registry::setStorePath(QString());
}

// A setup killed at any moment leaves the target folder empty of installation files or holding a
// whole installation; a rerun then succeeds or refuses as it should, and leaves no work folder.
TEST(InstallationKillTest, ASetupKilledHalfWayLeavesNothing)
{
    QTemporaryDir root;
    const QString target = root.filePath(QStringLiteral("inst"));
    int complete = 0;
    for (int afterMs : {5, 20, 40, 80, 120, 200, 400}) {
        SCOPED_TRACE(afterMs);
        const pid_t child = testsupport::startChild([&] {
            InstallOptions options;
            options.dir = target;
            options.demo = true;
            options.persons = 50;
            return createInstallation(options).ok ? 0 : 1;
        });
        QThread::msleep(static_cast<unsigned long>(afterMs));
        ::kill(child, SIGKILL);
        testsupport::waitChild(child);
        // A work folder left behind is its owner's alone: the workgroup file holds the owner's hash.
        for (const QFileInfo& work : QDir(root.path()).entryInfoList({QStringLiteral(".inst.setup-*")},
                                                                     QDir::Dirs | QDir::Hidden)) {
            struct stat st = {};
            ASSERT_EQ(::stat(QFile::encodeName(work.absoluteFilePath()).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, (st.st_mode & S_ISGID) ? 02770u : 0700u) << work.fileName().toStdString();
        }
        const QStringList files = filesIn(target);
        if (files.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/registry.reg")));
        } else {
            ++complete;
            EXPECT_TRUE(files.contains(QStringLiteral("registry.reg"))) << files.join(u' ').toStdString();
            registry::setStorePath(target + QStringLiteral("/registry.reg"));
            const InstallCheck check = checkInstallation();
            EXPECT_TRUE(check.ok) << check.message.toStdString();
            registry::setStorePath(QString());
            QDir(target).removeRecursively();
        }
        InstallOptions again;
        again.dir = target;
        const InstallResult rerun = createInstallation(again);
        EXPECT_TRUE(rerun.ok) << rerun.message.toStdString();
        EXPECT_EQ(QDir(root.path()).entryList(QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("inst")});
        QDir(target).removeRecursively();
    }
    RecordProperty("complete", complete);
}
