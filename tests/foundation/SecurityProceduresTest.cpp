/*
 * Runs the account procedures against a sample workgroup file that is set up anew for each fixture
 * test and made the engine's system database. The procedures are not told which file to use, so
 * the tests steer them through shared state: the engine's systemDB, its current error and the
 * installed authorizer. The gb functions answer false on failure and leave no current error, while
 * gUser_Create and gUser_ObtainGroups raise an error whose number errorOf hands back. Effects are
 * then read through a Workgroup opened on the same file. The settings test stands apart and uses a
 * registry store in a temporary folder.
 */
#include "foundation/Configuration.h"
#include "foundation/modAccessSecurity.h"
#include "foundation/modRegistry.h"
#include "platform/engine/EngineFixture.h"
#include "platform/registry/Registry.h"
#include "platform/security/WorkgroupTestSupport.h"

using namespace zefra;
namespace pe = platform::engine;
namespace security = platform::security;

namespace {

// The program's engine with the sample workgroup as its system database.
class SecurityProceduresTest : public EngineFixture {
protected:
    void SetUp() override
    {
        mdw = path(QStringLiteral("Zefra.mdw"));
        workgroup_test::createSampleWorkgroup(DBEngine(), mdw);
        // Read before it is replaced: the engine is one shared instance, and TearDown has to put
        // this path back.
        previousSystemDb = DBEngine().systemDB();
        DBEngine().setSystemDB(mdw);
        // A trapped failure left over from an earlier call: the absorbing procedures clear it.
        pe::setCurrentError(5, QStringLiteral("Earlier"), QStringLiteral("left over"));
    }
    void TearDown() override
    {
        DBEngine().setSystemDB(previousSystemDb);
        pe::clearCurrentError();
    }

    static pe::DBEngine& DBEngine() { return pe::DBEngine::instance(); }
    // Opened by path and not through systemDB, so it reads the sample file whatever a test has
    // made the system database.
    security::Workgroup workgroup() const { return security::Workgroup(DBEngine(), mdw); }

    QString mdw;
    QString previousSystemDb;
    // Lives as long as the fixture object, which gtest makes anew for each test; the creation test
    // ends with a refusing authorizer still installed.
    security::ScopedAuthorizer restore{security::allowEverything};
};

TEST_F(SecurityProceduresTest, IsInGroupAbsorbsEveryFailure)
{
    struct Case {
        const char* group;
        const char* user;
        bool member;
    };
    // Names match without regard to case, and an unknown group or user gives the same false as a
    // plain non-member.
    const Case cases[] = {
        {"Users", "alice", true},  {"users", "ALICE", true},   {"Admins", "bob", true},
        {"Admins", "alice", false}, {"NoGroup", "alice", false}, {"Users", "nobody", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gbUser_IsInGroup(QString::fromLatin1(c.group), QString::fromLatin1(c.user)), c.member)
            << c.group << "/" << c.user;
        // On the first pass this shows that a successful call clears the error left by SetUp;
        // later passes show that failed lookups leave none behind.
        EXPECT_FALSE(pe::currentError().isSet());
    }
    // The path is looked up at call time: the pair that was true above turns false once the file
    // is missing.
    DBEngine().setSystemDB(path(QStringLiteral("missing.mdw")));
    EXPECT_FALSE(gbUser_IsInGroup(QStringLiteral("Users"), QStringLiteral("alice")));
}

TEST_F(SecurityProceduresTest, ValidateAbsorbsEveryFailure)
{
    struct Case {
        const char* user;
        QString password;
        bool valid;
    };
    // A null password fits bob, who has none, but not alice, and it does not make an unknown user
    // valid.
    const Case cases[] = {
        {"alice", QStringLiteral("Alice-Pw1"), true}, {"Alice", QStringLiteral("Alice-Pw1"), true},
        {"alice", QStringLiteral("wrong"), false},    {"alice", QString(), false},
        {"bob", QString(), true},                     {"bob", QStringLiteral("x"), false},
        {"nobody", QString(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gbUser_Validate(QString::fromLatin1(c.user), c.password), c.valid) << c.user;
        EXPECT_FALSE(pe::currentError().isSet());
    }
    // The validation workspace lives only for the call; a missing workgroup file refuses everyone.
    DBEngine().setSystemDB(path(QStringLiteral("missing.mdw")));
    EXPECT_FALSE(gbUser_Validate(QStringLiteral("bob"), QString()));
}

TEST_F(SecurityProceduresTest, ChangePasswordAbsorbsEveryFailure)
{
    EXPECT_TRUE(gbUser_ChangePassword(QStringLiteral("alice"), QStringLiteral("Alice-Pw1"), QStringLiteral("Pw-2")));
    EXPECT_TRUE(gbUser_Validate(QStringLiteral("alice"), QStringLiteral("Pw-2")));
    // The first change already replaced this old password, so it no longer proves anything.
    EXPECT_FALSE(gbUser_ChangePassword(QStringLiteral("alice"), QStringLiteral("Alice-Pw1"), QStringLiteral("Pw-3")));
    EXPECT_FALSE(gbUser_ChangePassword(QStringLiteral("nobody"), QString(), QStringLiteral("Pw-3")));
    EXPECT_FALSE(pe::currentError().isSet());

    // Clearing another user's password is an administrator's: refused, then allowed.
    security::setAuthorizer([](const QString&) { return false; });
    // Alice's password is now Pw-2, so the empty old password does not match and the outcome rests
    // on the authorizer. The same call succeeds below once everything is allowed.
    EXPECT_FALSE(gbUser_ChangePassword(QStringLiteral("alice"), QString(), QString()));
    EXPECT_TRUE(gbUser_Validate(QStringLiteral("alice"), QStringLiteral("Pw-2")));
    security::setAuthorizer(security::allowEverything);
    EXPECT_TRUE(gbUser_ChangePassword(QStringLiteral("alice"), QString(), QString()));
    EXPECT_TRUE(gbUser_Validate(QStringLiteral("alice"), QString()));
}

TEST_F(SecurityProceduresTest, CreateMakesAMemberOfUsersAndRaisesFailures)
{
    gUser_Create(QStringLiteral("carol"), gSecurity_Defaults().newUserPid, QString());
    EXPECT_EQ(workgroup().groupsOfUser(QStringLiteral("carol")), QStringList{QStringLiteral("Users")});
    EXPECT_EQ(workgroup().pid(QStringLiteral("carol")), QStringLiteral("KWDRHoml"));
    EXPECT_TRUE(gbUser_Validate(QStringLiteral("carol"), QString()));

    struct Case {
        const char* what;
        QString name;
        int error;
    };
    // Each name fails for a reason of its own; "ALICE" counts as existing because alice differs
    // only in case.
    const Case cases[] = {
        {"existing", QStringLiteral("ALICE"), 3390},
        {"empty", QString(), pe::err::InvalidAccountName},
        {"too long", QString(21, u'd'), pe::err::InvalidAccountName},
        {"refused character", QStringLiteral("d*ve"), pe::err::InvalidAccountName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { gUser_Create(c.name, QStringLiteral("KWDRHoml"), QString()); }), c.error) << c.what;
    security::setAuthorizer([](const QString&) { return false; });
    // The name is acceptable here, so 3033 comes from the refusing authorizer. The user list below
    // shows that no failed call left an account behind.
    EXPECT_EQ(errorOf([&] { gUser_Create(QStringLiteral("dave"), QStringLiteral("KWDRHoml"), QString()); }), 3033);
    EXPECT_EQ(workgroup().users(), (QStringList{QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol")}));
    EXPECT_EQ(DBEngine().errors()[0].number, 3033);
}

TEST_F(SecurityProceduresTest, CreateKeepsTheUserWhenTheMembershipFails)
{
    // Creation stores the user first and joins it to Users second. Without that group the second
    // step fails, and the first is not undone.
    workgroup().deleteGroup(QStringLiteral("Users"));
    EXPECT_EQ(errorOf([&] { gUser_Create(QStringLiteral("erin"), QStringLiteral("KWDRHoml"), QString()); }),
              pe::err::ItemNotFound);
    EXPECT_TRUE(workgroup().hasUser(QStringLiteral("erin")));
    EXPECT_EQ(workgroup().groupsOfUser(QStringLiteral("erin")), QStringList());
}

TEST_F(SecurityProceduresTest, ObtainGroupsReplacesTheListInCollectionOrder)
{
    QStringList groups{QStringLiteral("stale")};
    gUser_ObtainGroups(QStringLiteral("BOB"), groups);
    EXPECT_EQ(groups, (QStringList{QStringLiteral("Admins"), QStringLiteral("Users")}));

    security::Workgroup wg = workgroup();
    // Gives G01 to G18, padded to two digits. With Admins and Users that makes 20 groups, and
    // Users still comes last although the G groups were added after it.
    for (int i = 1; i <= 18; ++i) {
        wg.append(wg.createGroup(QStringLiteral("G%1").arg(i, 2, 10, QChar(u'0'))));
        wg.addMember(QStringLiteral("G%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("bob"));
    }
    // The list still holds two names from the first call, so a size of 20 and not 22 shows that it
    // is replaced.
    gUser_ObtainGroups(QStringLiteral("bob"), groups);
    EXPECT_EQ(groups.size(), 20);
    EXPECT_EQ(groups.front(), QStringLiteral("Admins"));
    EXPECT_EQ(groups.back(), QStringLiteral("Users"));

    // A failed call must leave the caller's list as it was.
    groups = {QStringLiteral("kept")};
    EXPECT_EQ(errorOf([&] { gUser_ObtainGroups(QStringLiteral("nobody"), groups); }), pe::err::ItemNotFound);
    EXPECT_EQ(groups, QStringList{QStringLiteral("kept")});
}

TEST(SecuritySettingsTest, ReadFromTheConfigurationWithTheirDefaults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::registry::setStorePath(dir.filePath(QStringLiteral("registry.reg")));
    const SecuritySettings defaults = gSecurity_Settings();
    EXPECT_EQ(defaults.ownerUserId, QStringLiteral("ZefraOwner"));
    EXPECT_EQ(defaults.ownerPassword, QStringLiteral("TabKorm"));
    EXPECT_EQ(defaults.newUserPid, QStringLiteral("KWDRHoml"));

    // Only two of the three values are written, so the owner's user id must still fall back to its
    // default by itself.
    ASSERT_EQ(platform::registry::writeConfiguration(
                  platform::registry::HKEY_LOCAL_MACHINE,
                  {{gsRegistry_SecurityKey, gsSecurity_OwnerPassword, QStringLiteral("Other-Pw")},
                   {gsRegistry_SecurityKey, gsSecurity_NewUserPid, QStringLiteral("PID-9999")}}),
              platform::registry::ERROR_SUCCESS);
    const SecuritySettings set = gSecurity_Settings();
    EXPECT_EQ(set.ownerUserId, QStringLiteral("ZefraOwner"));
    EXPECT_EQ(set.ownerPassword, QStringLiteral("Other-Pw"));
    EXPECT_EQ(set.newUserPid, QStringLiteral("PID-9999"));
    platform::registry::setStorePath(QString());
}

} // namespace
