#include "InstalledFixture.h"

#include "foundation/Configuration.h"
#include "foundation/VersionCheck.h"
#include "support/FifoProbe.h"
#include "support/GroupMember.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <optional>

#include <sys/stat.h>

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

// The owner account on a workgroup file is the first that logs on of the one the registry.reg beside
// it names (an absent value its default) and the configuration's own. When none does, one clause says
// what each gave, naming its file, and the start-up's owner workspace says the same sentence; no
// password is ever in it.
TEST_F(OwnerWorkspace, TheOwnerAccountOfAWorkgroupFileComesFromTheRegistryBesideIt)
{
    zefra::InstallOptions options;
    options.dir = dir.filePath(QStringLiteral("other"));
    const zefra::InstallResult other = zefra::createInstallation(options); // its own owner password
    ASSERT_TRUE(other.ok) << other.message.toStdString();
    QFile registryFile(other.registryPath);
    ASSERT_TRUE(registryFile.open(QIODevice::ReadOnly));
    const QString registryText = QString::fromUtf8(registryFile.readAll());
    registryFile.close();
    const QString ownerLine = QStringLiteral("\"Owner_User_Id\"=\"ZefraOwner\"\n");
    ASSERT_TRUE(registryText.contains(ownerLine));

    // A folder with a workgroup file (a copy of `mdw`, or these bytes) and what lies beside it.
    const auto folderWith = [&](const QString& name, const QString& mdw, const QByteArray& mdwBytes,
                                const std::optional<QString>& registry) {
        const QString folder = QDir(dir.path()).filePath(name); // or a folder elsewhere, when absolute
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString workgroup = folder + QStringLiteral("/Zefra.mdw");
        if (!mdw.isEmpty())
            EXPECT_TRUE(QFile::copy(mdw, workgroup));
        else {
            QFile f(workgroup);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(mdwBytes);
        }
        if (registry) {
            QFile f(folder + QStringLiteral("/registry.reg"));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(registry->toUtf8());
        }
        return workgroup;
    };
    const QString configuration = install.registryPath;
    const QString notBeside = QStringLiteral("the configuration '%1'").arg(configuration);
    const QString ownPassword = zefra::gSecurity_Settings().ownerPassword;

    const QString withoutUser = folderWith(QStringLiteral("noUser"), other.workGroupMdw, {},
                                           QString(registryText).remove(ownerLine));
    const QString otherPassword = QStringLiteral("\"Owner_Password\"=\"Not-This-One9\"");
    const QRegularExpression passwordLine(QStringLiteral("\"Owner_Password\"=\"[^\"]*\""));
    const QString withoutUserRefused =
        folderWith(QStringLiteral("noUserRefused"), other.workGroupMdw, {},
                   QString(registryText).remove(ownerLine).replace(passwordLine, otherPassword));
    const QString damagedText = registryText + QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\n");
    const QString damaged = folderWith(QStringLiteral("damaged"), other.workGroupMdw, {}, damagedText);
    const QString ownDamaged = folderWith(QStringLiteral("ownDamaged"), install.workGroupMdw, {}, damagedText);
    const QString folderNamed = folderWith(QStringLiteral("folderNamed"), other.workGroupMdw, {}, std::nullopt);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("folderNamed/REGISTRY.REG"))));
    const QString wrongPassword = folderWith(QStringLiteral("wrong"), other.workGroupMdw, {},
                                             QString(registryText).replace(passwordLine, otherPassword));
    const QString ownCopy = folderWith(QStringLiteral("ownCopy"), install.workGroupMdw, {}, std::nullopt);
    const QString ownBesideOther = folderWith(QStringLiteral("ownBesideOther"), install.workGroupMdw, {}, registryText);
    const QString otherAlone = folderWith(QStringLiteral("otherAlone"), other.workGroupMdw, {}, std::nullopt);
    const QString database = folderWith(QStringLiteral("database"), other.applicationMdb, {}, registryText);
    const QString text = folderWith(QStringLiteral("text"), QString(), "not a workgroup file\n", registryText);
    // Not regular files (FIFOs would hold the program until something writes to them), never opened.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("fifoMdw"))));
    const QString fifoMdw = dir.filePath(QStringLiteral("fifoMdw/Zefra.mdw"));
    const testsupport::FifoProbe fifoMdwProbe(fifoMdw);
    const QString fifoBeside = folderWith(QStringLiteral("fifoBeside"), other.workGroupMdw, {}, std::nullopt);
    const testsupport::FifoProbe fifoBesideProbe(dir.filePath(QStringLiteral("fifoBeside/registry.reg")));
    const QString ownFifoBeside = folderWith(QStringLiteral("ownFifoBeside"), install.workGroupMdw, {}, std::nullopt);
    const testsupport::FifoProbe ownFifoBesideProbe(dir.filePath(QStringLiteral("ownFifoBeside/registry.reg")));
    ASSERT_TRUE(fifoMdwProbe.made() && fifoBesideProbe.made() && ownFifoBesideProbe.made());
    const auto besideOf = [](const QString& workgroup, const char* name = "registry.reg") {
        return QFileInfo(workgroup).absolutePath() + u'/' + QLatin1String(name);
    };
    const QString ownRefused = QStringLiteral("the owner account 'ZefraOwner' that %1 names is refused").arg(notBeside);
    const auto noneOf = [](const QString& workgroup) {
        return QStringLiteral("the workgroup file '%1' accepts no owner account: ").arg(workgroup);
    };

    const struct {
        const char* what;
        QString workgroup;
        QString refusal; // "" when accepted
        QString namedBy = {}; // of the account accepted, when it matters
        bool whole = true; // else the refusal begins so
    } cases[] = {
        {"another installation beside its registry.reg", other.workGroupMdw, QString(),
         QStringLiteral("the registry.reg '%1' beside it").arg(other.registryPath)},
        {"its registry.reg without Owner_User_Id: the default account", withoutUser, QString()},
        {"a copy of this installation's workgroup file, nothing beside", ownCopy, QString(), notBeside},
        {"this installation's workgroup file beside another's registry.reg: the configuration's account", ownBesideOther,
         QString(), notBeside},
        {"this installation's workgroup file beside a damaged registry.reg: the configuration's account", ownDamaged,
         QString(), notBeside},
        {"another installation's workgroup file, nothing beside", otherAlone,
         QStringLiteral("the workgroup file '%1' does not accept the owner account 'ZefraOwner' that %2 names")
             .arg(otherAlone, notBeside)},
        {"another password beside", wrongPassword,
         noneOf(wrongPassword) +
             QStringLiteral("the owner account 'ZefraOwner' that the registry.reg '%1' beside it names is refused, and ")
                 .arg(besideOf(wrongPassword)) +
             ownRefused},
        {"another password beside, and no Owner_User_Id: the default is named as such", withoutUserRefused,
         noneOf(withoutUserRefused) +
             QStringLiteral("the default owner account 'ZefraOwner', which the registry.reg '%1' beside it does not "
                            "name, is refused, and ")
                 .arg(besideOf(withoutUserRefused)) +
             ownRefused},
        {"a damaged registry.reg beside", damaged,
         noneOf(damaged) + QStringLiteral("the registry.reg '%1' beside it is damaged (line %2: ")
                               .arg(besideOf(damaged))
                               .arg(registryText.count(u'\n') + 1),
         {}, false},
        {"a folder named registry.reg beside", folderNamed,
         noneOf(folderNamed) + QStringLiteral("the registry.reg '%1' beside it is a folder, not a file, and ")
                                   .arg(besideOf(folderNamed, "REGISTRY.REG")) +
             ownRefused},
        {"a database for a workgroup file", database, QStringLiteral("the file '%1' is not a workgroup file").arg(database)},
        {"a text for a workgroup file", text, QStringLiteral("the file '%1' is not a workgroup file").arg(text)},
        {"a FIFO for a workgroup file", fifoMdw, QStringLiteral("the file '%1' is not a regular file").arg(fifoMdw)},
        {"a FIFO named registry.reg beside", fifoBeside,
         noneOf(fifoBeside) + QStringLiteral("the registry.reg '%1' beside it is not a regular file, and ")
                                  .arg(besideOf(fifoBeside)) +
             ownRefused},
        {"this installation's workgroup file beside a FIFO named registry.reg: the configuration's account",
         ownFifoBeside, QString(), notBeside},
    };
    auto& engine = eng::DBEngine::instance();
    platform::security::installAuthenticator(engine); // the program's own, not the counting one
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString refusal = zefra::gsOwnerAccount_Refusal(c.workgroup);
        EXPECT_EQ(c.whole ? refusal : refusal.left(c.refusal.size()), c.refusal);
        EXPECT_FALSE(refusal.contains(ownPassword) || refusal.contains(QStringLiteral("Not-This-One9")));
        if (!c.namedBy.isEmpty()) {
            EXPECT_EQ(zefra::gOwnerAccount_For(c.workgroup).namedBy, c.namedBy);
        }
        // A start on that workgroup file: the same account, and the same words when it cannot have it.
        engine.setSystemDB(c.workgroup);
        try {
            zefra::gOwnerWorkspace().close();
            EXPECT_TRUE(c.refusal.isEmpty());
        } catch (const eng::RaisedError& e) {
            EXPECT_EQ(e.number(), eng::err::InvalidAccountOrPassword);
            EXPECT_EQ(e.description(), zefra::gsSentence(refusal));
        }
    }
    engine.setSystemDB(install.workGroupMdw);
    EXPECT_FALSE(fifoMdwProbe.opened() || fifoBesideProbe.opened() || ownFifoBesideProbe.opened());

    const zefra::OwnerAccount fromBeside = zefra::gOwnerAccount_For(other.workGroupMdw);
    EXPECT_NE(fromBeside.password, ownPassword);
    EXPECT_EQ(zefra::gOwnerAccount_For(install.workGroupMdw).namedBy, notBeside); // the configuration lies beside
    EXPECT_EQ(zefra::gSecurity_Settings().ownerPassword, ownPassword);           // the configuration is only read

    // A registry.reg beside that this account may not read (run as root: another member of the group):
    // another installation's workgroup file is refused saying why, this one's opens with the
    // configuration's account. A workgroup file it may not read is named so, not as no workgroup file.
    // The other member must reach the files and the configuration: in a folder of their own, since the
    // build's may lie where only its owner may enter.
    const testsupport::ReachableFolder reachable;
    if (!reachable.isValid())
        GTEST_SKIP() << reachable.why();
    const QString sharedConfiguration = reachable.filePath(QStringLiteral("configuration/registry.reg"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sharedConfiguration).absolutePath()));
    ASSERT_TRUE(QFile::copy(configuration, sharedConfiguration));
    platform::registry::setStorePath(sharedConfiguration);
    const QString unreadable = folderWith(reachable.filePath(QStringLiteral("unreadable")), other.workGroupMdw, {}, registryText);
    const QString ownUnreadable =
        folderWith(reachable.filePath(QStringLiteral("ownUnreadable")), install.workGroupMdw, {}, registryText);
    const QString unreadableMdw =
        folderWith(reachable.filePath(QStringLiteral("unreadableMdw")), other.workGroupMdw, {}, registryText);
    const testsupport::SharedInstallation shared(reachable.path(), QFileInfo(unreadable).absolutePath());
    const testsupport::SharedInstallation sharedOwn(reachable.path(), QFileInfo(ownUnreadable).absolutePath());
    const testsupport::SharedInstallation sharedMdw(reachable.path(), QFileInfo(unreadableMdw).absolutePath());
    const testsupport::SharedInstallation sharedStore(reachable.path(), QFileInfo(sharedConfiguration).absolutePath());
    for (const QString& file : {besideOf(unreadable), besideOf(ownUnreadable), unreadableMdw})
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0), 0);
    const QString cannotRead = noneOf(unreadable) + QStringLiteral("the registry.reg '%1' beside it cannot be read (")
                                                        .arg(besideOf(unreadable));
    const QString sharedRefused =
        QStringLiteral("the owner account 'ZefraOwner' that the configuration '%1' names is refused").arg(sharedConfiguration);
    const auto refusedAsUnreadable = [&] {
        const QString refusal = zefra::gsOwnerAccount_Refusal(unreadable);
        const QString own = zefra::gsOwnerAccount_Refusal(ownUnreadable);
        const QString mdw = zefra::gsOwnerAccount_Refusal(unreadableMdw);
        if (refusal.startsWith(cannotRead) && refusal.endsWith(QStringLiteral("), and ") + sharedRefused) && own.isEmpty() &&
            mdw == QStringLiteral("the workgroup file '%1' cannot be read (Permission denied)").arg(unreadableMdw))
            return 0;
        std::fprintf(stderr, "%s\n%s\n%s\n", qPrintable(refusal), qPrintable(own), qPrintable(mdw));
        return 1;
    };
    EXPECT_EQ(testsupport::canActAsOtherAccounts() ? testsupport::asOtherAccount(true, shared.group(), refusedAsUnreadable)
                                                   : refusedAsUnreadable(),
              0);
    platform::registry::setStorePath(configuration);
}
