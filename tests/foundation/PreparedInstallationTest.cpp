// The tests' prepared installations: a copy must be a whole installation of its own folder, or
// every test built on one tests something else than a fresh installation.
#include "foundation/Installation.h"
#include "platform/engine/Engine.h"
#include "platform/registry/Registry.h"
#include "platform/security/Workgroup.h"
#include "support/PreparedInstallation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace zefra;
namespace engine = platform::engine;
namespace registry = platform::registry;

namespace {

// Hidden files are listed too, so that the byte search below does not pass over one.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// Builds installations in subfolders of one temporary folder per test, and puts back the
// process-wide registry path and system database that a test may have changed.
class PreparedInstallationTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Runs before the members are destroyed, so the store path no longer points into the
        // temporary folder when that is deleted.
        registry::setStorePath(QString());
        engine::DBEngine::instance().setSystemDB(previousSystemDb);
    }
    InstallResult prepared(const QString& name, bool demo = false)
    {
        InstallOptions options;
        options.dir = dir.filePath(name);
        options.demo = demo;
        options.persons = 5;
        InstallResult result = testsupport::preparedInstallation(options);
        // An ASSERT cannot be used in a function that returns a value, so a failure is only
        // recorded here and the callers must check ok themselves before they use the paths.
        EXPECT_TRUE(result.ok) << result.message.toStdString();
        return result;
    }
    // Every file of the installation, read as bytes, names no folder but its own.
    void expectOnlyItsOwnFolder(const QString& folder, const QStringList& foreign)
    {
        // Plain substring search for each foreign path in UTF-8: a foreign folder "b" would also
        // be found in a path beginning "b2", so folder names in a test should not be prefixes of
        // one another.
        for (const QString& name : filesIn(folder)) {
            QFile file(folder + u'/' + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            for (const QString& other : foreign)
                EXPECT_FALSE(bytes.contains(other.toUtf8())) << name.toStdString() << " names " << other.toStdString();
        }
    }

    QTemporaryDir dir;
    // Read while the fixture is constructed, before the test body can change it; TearDown puts
    // this value back.
    const QString previousSystemDb = engine::DBEngine::instance().systemDB();
};

TEST_F(PreparedInstallationTest, EachCopyIsAWholeInstallationOfItsOwnFolder)
{
    const InstallResult a = prepared(QStringLiteral("a"));
    const InstallResult b = prepared(QStringLiteral("b"));
    // Stops here on a failed copy, since everything below opens files by the paths in these two
    // results.
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.applicationMdb, dir.filePath(QStringLiteral("a/Zefra.mdb")));
    for (const QString& path : {a.applicationMdb, a.reportsMdb, a.workGroupMdw, a.registryPath})
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    // The configuration holds the owner's password: never readable by other accounts, as made.
    EXPECT_EQ(QFileInfo(a.registryPath).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);

    // checkInstallation takes no path, so the store path has to be switched to each copy's own
    // registry first; otherwise the second round would check the first copy again.
    for (const InstallResult* copy : {&a, &b}) {
        registry::setStorePath(copy->registryPath);
        const InstallCheck check = checkInstallation();
        EXPECT_TRUE(check.ok) << check.message.toStdString();
        engine::DBEngine own;
        engine::Database reports = own.openDatabase(copy->reportsMdb, false, true);
        // The linked tables in the reports database must point to the application database of the
        // same copy. A link left on another folder would still open, but would read that folder's
        // data.
        for (const char* table : {"tbl_zefra_persons", "tbl_zefra_version_info"})
            EXPECT_EQ(reports.tableDef(QString::fromLatin1(table)).connect, QStringLiteral(";DATABASE=") + copy->applicationMdb);
        reports.close();
    }
    expectOnlyItsOwnFolder(dir.filePath(QStringLiteral("a")), {dir.filePath(QStringLiteral("b"))});

    // A change in one copy is not in the other.
    {
        engine::DBEngine own;
        engine::Database app = own.openDatabase(a.applicationMdb);
        // The row goes into a only; the count of 0 in b then shows that the two copies do not
        // share one database file.
        app.execute(engine::SqlFragment("INSERT INTO tbl_zefra_nwcgs (state_nwcg, state_nwcg_name) VALUES ('AB123', 'Alpha')"));
        app.close();
        engine::Database other = own.openDatabase(b.applicationMdb, false, true);
        EXPECT_EQ(other.lookup("SELECT count(*) FROM tbl_zefra_nwcgs WHERE state_nwcg = 'AB123'").toInt(), 0);
        other.close();
    }
}

TEST_F(PreparedInstallationTest, ADemoCopyHoldsWhatAFreshDemoInstallationHolds)
{
    const InstallResult copy = prepared(QStringLiteral("copy"), true);
    InstallOptions options;
    options.dir = dir.filePath(QStringLiteral("fresh"));
    options.demo = true;
    options.persons = 5;
    // Built directly, not through preparedInstallation, with the same demo and persons settings as
    // the copy, so that it can serve as the yardstick for it.
    const InstallResult fresh = createInstallation(options);
    ASSERT_TRUE(copy.ok && fresh.ok) << fresh.message.toStdString();

    engine::DBEngine own;
    // The first two queries compare row counts, the third the user ids themselves, so a different
    // id shows even where the number of rows agrees.
    for (const char* query : {"SELECT count(*) FROM tbl_zefra_persons", "SELECT count(*) FROM tbl_zefra_uac_aug_user_persons",
                              "SELECT group_concat(augeu_user_id) FROM tbl_zefra_uac_aug_Excluded_Users"}) {
        engine::Database a = own.openDatabase(copy.applicationMdb, false, true);
        engine::Database b = own.openDatabase(fresh.applicationMdb, false, true);
        EXPECT_EQ(a.lookup(engine::SqlFragment(query)), b.lookup(engine::SqlFragment(query))) << query;
        a.close();
        b.close();
    }
    const platform::security::Workgroup copied(own, copy.workGroupMdw);
    const platform::security::Workgroup made(own, fresh.workGroupMdw);
    // Group lists are compared with the fresh installation, not with fixed names, so a change to
    // the demo groups needs no change here.
    EXPECT_EQ(copied.groups(), made.groups());
    EXPECT_EQ(copied.groupsOfUser(QStringLiteral("selfview")), made.groupsOfUser(QStringLiteral("selfview")));
    EXPECT_TRUE(copied.validate(QStringLiteral("admin"), QStringLiteral("admin")));

    // A folder that already holds files is refused, as createInstallation refuses it.
    InstallOptions again;
    again.dir = dir.filePath(QStringLiteral("copy"));
    // Called directly because prepared() would record the expected refusal as a test failure. The
    // refusal comes back as a result with ok false and a message.
    const InstallResult refused = testsupport::preparedInstallation(again);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("not empty"))) << refused.message.toStdString();
}

} // namespace
