#include "InstalledFixture.h"

#include "foundation/Configuration.h"
#include "foundation/VersionCheck.h"

#include <QFile>

namespace eng = platform::engine;

// The owner's password costs an Argon2id check: it is checked once per process, and again only when
// the workgroup file or the configured owner account changes.
class OwnerWorkspace : public InstalledFixture {
protected:
    void SetUp() override
    {
        InstalledFixture::SetUp();
        countChecks();
    }
    void TearDown() override
    {
        platform::security::installAuthenticator(eng::DBEngine::instance());
        InstalledFixture::TearDown();
    }
    // The workgroup's own check, counted.
    void countChecks()
    {
        auto& engine = eng::DBEngine::instance();
        engine.setAuthenticator([this, &engine](const QString& systemDb, const QString& user, const QString& password) {
            ++checks;
            return platform::security::Workgroup(engine, systemDb).validate(user, password);
        });
    }
    int checks = 0;
};

TEST_F(OwnerWorkspace, PasswordCheckedOncePerInstallationAndAccount)
{
    eng::Workspace first = zefra::gOwnerWorkspace();
    eng::Workspace second = zefra::gOwnerWorkspace();
    // A different installation in the last test of this process may have been the one accepted.
    EXPECT_LE(checks, 1);
    const int afterFirst = checks;
    EXPECT_EQ(second.userName(), zefra::gSecurity_Settings().ownerUserId);

    // Each caller's workspace is its own: closing one leaves the other's databases open.
    eng::Database db = first.openDatabase(install.applicationMdb);
    second.close();
    EXPECT_TRUE(db.isOpen());
    first.close();
    EXPECT_FALSE(db.isOpen());

    // Another installation is checked again, then not again.
    makeInstallation();
    countChecks();
    zefra::gOwnerWorkspace().close();
    zefra::gOwnerWorkspace().close();
    EXPECT_EQ(checks, afterFirst + 1);

    // A configured owner password that the workgroup refuses is refused, not taken from before.
    ASSERT_EQ(platform::registry::setStringValue(platform::registry::HKEY_LOCAL_MACHINE, zefra::gsRegistry_SecurityKey,
                                                 zefra::gsSecurity_OwnerPassword, QStringLiteral("not the password")),
              platform::registry::ERROR_SUCCESS);
    try {
        zefra::gOwnerWorkspace();
        ADD_FAILURE() << "a wrong owner password was accepted";
    } catch (const eng::RaisedError& e) {
        EXPECT_EQ(e.number(), eng::err::InvalidAccountOrPassword);
    }
    EXPECT_EQ(checks, afterFirst + 2);
}

// --check-start checks the installation, then reads both versions and relinks as start-up does.
TEST_F(OwnerWorkspace, CheckStartChecksTheOwnerOnce)
{
    makeInstallation(); // one that no earlier test of this process has accepted
    const zefra::InstallCheck check = zefra::checkInstallation();
    ASSERT_TRUE(check.ok) << check.message.toStdString();
    countChecks(); // the check installs the workgroup's own authenticator
    EXPECT_FALSE(zefra::gsVersion_Read(install.applicationMdb, QStringLiteral("tbl_zefra_version_info")).isEmpty());
    EXPECT_FALSE(zefra::gsVersion_Read(install.reportsMdb, QStringLiteral("tbl_zefra_version_rpts")).isEmpty());
    EXPECT_TRUE(zefra::gbRelinkReportTables(install.applicationMdb, install.reportsMdb));
    EXPECT_EQ(checks, 0); // the check above already accepted the owner
}

// The owner account a start on another installation's workgroup file would use: that installation's
// own (from the registry.reg beside it) when its workgroup file accepts it, else this configuration's
// when that is accepted; none when neither is, whatever the file beside holds.
TEST_F(OwnerWorkspace, TheNextOwnerIsOneTheChosenWorkgroupFileAccepts)
{
    zefra::InstallOptions options;
    options.dir = dir.filePath(QStringLiteral("other"));
    const zefra::InstallResult other = zefra::createInstallation(options); // its own owner password
    ASSERT_TRUE(other.ok) << other.message.toStdString();
    const QString damaged = dir.filePath(QStringLiteral("damaged.reg"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\n");
    file.close();
    const QString own = zefra::gSecurity_Settings().ownerPassword;
    const struct {
        const char* what;
        QString workgroup;
        QString beside;
        bool accepted;
        bool fromBeside;
    } cases[] = {
        {"the other installation with its configuration", other.workGroupMdw, other.registryPath, true, true},
        {"this installation, another's configuration beside", install.workGroupMdw, other.registryPath, true, false},
        {"the other installation without its configuration", other.workGroupMdw, QString(), false, false},
        {"the other installation, a damaged configuration", other.workGroupMdw, damaged, false, false},
        {"no workgroup file", dir.filePath(QStringLiteral("none.mdw")), other.registryPath, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const zefra::NextOwnerAccount next = zefra::gOwnerAccount_ForWorkgroup(c.workgroup, c.beside);
        EXPECT_EQ(next.accepted, c.accepted);
        EXPECT_EQ(next.fromBeside, c.fromBeside);
        if (!c.accepted)
            continue;
        eng::DBEngine engine;
        EXPECT_TRUE(platform::security::Workgroup(engine, c.workgroup).validate(next.userId, next.password));
        EXPECT_EQ(next.password == own, !c.fromBeside);
    }
    EXPECT_EQ(zefra::gSecurity_Settings().ownerPassword, own); // the configuration is only read
}
