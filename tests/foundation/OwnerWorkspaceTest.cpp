#include "InstalledFixture.h"

#include "foundation/Configuration.h"
#include "foundation/VersionCheck.h"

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
