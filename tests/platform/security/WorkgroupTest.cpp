/*
 * Drives a file of users, groups and password hashes through the engine: what can be made, found,
 * changed or deleted, and which error number a refusal gives. SetUp makes a fresh sample file,
 * names it to the engine and opens it, so the fixture's tests start from the same two users and
 * two groups. Administrative calls ask an authorizer that is set by a free function, not held by
 * the Workgroup; the fixture starts with one that allows everything, and tests put stricter ones
 * in its place. Account names, hashing and the wiping of memory are tested without the fixture.
 */
#include "platform/engine/EngineFixture.h"
#include "platform/security/PasswordHash.h"
#include "platform/security/ProcessProtection.h"
#include "platform/security/WorkgroupTestSupport.h"
#include "support/ForkedChild.h"

#include <QFile>

#include <sodium.h>
#include <sys/prctl.h>
#include <sys/resource.h>

using namespace platform::security;
using workgroup_test::workgroupScript;
namespace engine = platform::engine;

namespace {

// The sample workgroup: groups Admins and Users, users alice ("Alice-Pw1") and bob (empty password).
class WorkgroupTest : public EngineFixture {
protected:
    void SetUp() override
    {
        file = path(QStringLiteral("Zefra.mdw"));
        workgroup_test::createSampleWorkgroup(engine, file);
        // Must come before the Workgroup is made: its constructor is given no path here and goes
        // by the file the engine names.
        engine.setSystemDB(file);
        wg = std::make_unique<Workgroup>(engine);
    }

    // Every administrative operation is refused unless the test allows it; the operations asked
    // for are kept.
    void denyAll()
    {
        // The function keeps a pointer to this fixture and writes to asked, so it must not be
        // called once the test object is gone.
        setAuthorizer([this](const QString& operation) {
            asked << operation;
            return false;
        });
    }

    QString file;
    std::unique_ptr<Workgroup> wg;
    // In the order asked. Tests compare the whole list, so a second or needless question fails
    // them as much as a missing one.
    QStringList asked;
    // The last member, so it is destroyed first, while the list that denyAll's function writes to
    // still exists. It is built with the fixture and thus in force before SetUp runs.
    ScopedAuthorizer restore{allowEverything};
};

TEST(AccountNameTest, RefusesWhatTheWorkgroupRefuses)
{
    struct Case {
        QString name;
        bool valid;
    };
    // The length limit lies between the 20 characters accepted and the 21 refused. Blanks are not
    // treated alike: a leading one is refused, a trailing one and one inside the name are
    // accepted.
    const Case cases[] = {
        {QStringLiteral("a"), true},
        {QStringLiteral("John Smith"), true},
        {QStringLiteral("o'brien"), true},
        {QStringLiteral("first.last"), true},
        {QStringLiteral("Jürgen-Ø"), true},
        {QString(20, u'x'), true},
        {QStringLiteral("trailing "), true},
        {QString(), false},
        {QString(21, u'x'), false},
        {QStringLiteral(" leading"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("nul") + QChar(u'\0'), false},
        {QStringLiteral("line\nbreak"), false},
        {QStringLiteral("admin") + QChar(0x202E), false}, // right-to-left override
        {QStringLiteral("ad") + QChar(0x200B) + QStringLiteral("min"), false}, // zero-width space
        // The joiners a stored text keeps would give an id that looks like another.
        {QStringLiteral("ad") + QChar(0x200C) + QStringLiteral("min"), false},
        {QStringLiteral("admin") + QChar(0x200D), false},
        {QString::fromUtf8("Zoe\xCC\x88"), true}, // a combining mark is a letter's part
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidAccountName(c.name, kMaxUserNameLength), c.valid) << c.name.toStdString();
    // Each sign stands between two letters, so a refusal is due to the sign itself and not to its
    // place at the start or end.
    for (const QChar refused : QStringLiteral("\"/\\[]:|<>+=;,?*"))
        EXPECT_FALSE(isValidAccountName(QStringLiteral("a") + refused + QStringLiteral("b"), kMaxUserNameLength))
            << QString(refused).toStdString();
    // Group names are longer: the private data-entry group has 21 characters.
    EXPECT_TRUE(isValidAccountName(QStringLiteral("ZefraDataEntryPrivate"), kMaxGroupNameLength));
    // Built from the constant, so the two lines hold the limit at its exact edge whatever its
    // value.
    EXPECT_TRUE(isValidAccountName(QString(kMaxGroupNameLength, u'g'), kMaxGroupNameLength));
    EXPECT_FALSE(isValidAccountName(QString(kMaxGroupNameLength + 1, u'g'), kMaxGroupNameLength));
}

TEST(PasswordHashTest, StoresArgon2idAndAnEmptyMarker)
{
    const QByteArray hash = hashPassword(QStringLiteral("TabKorm"));
    EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.constData();
    EXPECT_FALSE(hash.contains("TabKorm"));
    // The same password gives another hash each time, so two hashes can never be compared to see
    // whether the passwords match; verifyPassword has to be asked.
    EXPECT_NE(hash, hashPassword(QStringLiteral("TabKorm"))); // salted
    EXPECT_TRUE(verifyPassword(hash, QStringLiteral("TabKorm")));
    EXPECT_FALSE(verifyPassword(hash, QStringLiteral("tabkorm")));
    EXPECT_FALSE(verifyPassword(hash, QString()));
    // An empty password is stored as an empty value, not as a hash. That value matches the empty
    // password and nothing else.
    EXPECT_TRUE(hashPassword(QString()).isEmpty());
    EXPECT_TRUE(verifyPassword(QByteArray(), QString()));
    EXPECT_FALSE(verifyPassword(QByteArray(), QStringLiteral("x")));
    // A stored value that is no hash (a clear password planted in the file) matches nothing.
    EXPECT_FALSE(verifyPassword(QByteArray("secret"), QStringLiteral("secret")));
}

// The program hashes at libsodium's interactive limits; tests run at its minimum ones. Either hash
// verifies under either setting, since a hash carries its own limits.
TEST(PasswordHashTest, CostIsASettingAndHashesCarryTheirOwnLimits)
{
    // The cost is one setting shared by everything that hashes in this process, so it is kept here
    // and put back on the last line. The checks between are EXPECTs, which do not leave the test
    // early.
    const HashCost before = hashCost();
    const auto limits = [](HashCost cost) {
        setHashCost(cost);
        const QByteArray hash = hashPassword(QStringLiteral("TabKorm"));
        // Cuts out the part from "$m=" up to the next "$". A hash that begins
        // "$argon2id$v=19$m=65536,t=2,p=1$" gives "$m=65536,t=2,p=1".
        return std::pair{hash, hash.mid(hash.indexOf("$m="), hash.indexOf("$", hash.indexOf("$m=") + 1) - hash.indexOf("$m="))};
    };
    const auto [interactive, interactiveLimits] = limits(HashCost::Interactive);
    const auto [minimum, minimumLimits] = limits(HashCost::Minimum);
    // The hash states memory in KiB and libsodium's constant is in bytes, hence the division:
    // 67108864 / 1024 = 65536.
    EXPECT_EQ(interactiveLimits, QByteArray("$m=") + QByteArray::number(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024) +
                                     ",t=" + QByteArray::number(crypto_pwhash_OPSLIMIT_INTERACTIVE) + ",p=1");
    EXPECT_EQ(minimumLimits, QByteArray("$m=") + QByteArray::number(crypto_pwhash_MEMLIMIT_MIN / 1024) +
                                 ",t=" + QByteArray::number(crypto_pwhash_OPSLIMIT_MIN) + ",p=1");
    // Each hash is checked under both settings, so one of the two is always verified under a cost
    // it was not made with. The wrong password shows that the minimum cost still tells two
    // passwords apart by one letter.
    for (HashCost cost : {HashCost::Interactive, HashCost::Minimum}) {
        setHashCost(cost);
        EXPECT_TRUE(verifyPassword(interactive, QStringLiteral("TabKorm")));
        EXPECT_TRUE(verifyPassword(minimum, QStringLiteral("TabKorm")));
        EXPECT_FALSE(verifyPassword(minimum, QStringLiteral("TabKorn")));
    }
    setHashCost(before);
}

// A wiped password is gone from every copy that shares its buffer; a literal is left alone.
TEST(ProcessProtectionTest, WipeZeroesSharedCopiesAndProtectionStopsCoreDumps)
{
    QString typed = QString::fromUtf8("Sekrit-Pw1");
    // Copying a QString shares its buffer, so this one sees what wipe writes. The next line copies
    // the characters into a buffer of its own and must keep them.
    const QString sharing = typed;
    const QString own(typed.constData(), typed.size());
    wipe(typed);
    EXPECT_TRUE(typed.isEmpty());
    // The copy keeps its length of 10 and holds only zeros: the characters were overwritten in
    // place, not in a buffer detached for the writing.
    EXPECT_EQ(sharing, QString(10, QChar(0)));
    EXPECT_EQ(own, QStringLiteral("Sekrit-Pw1"));
    // A literal's characters lie in the program's constant data, which cannot be written to; wipe
    // may only empty the variable.
    QString literal = QStringLiteral("literal");
    wipe(literal);
    EXPECT_TRUE(literal.isEmpty());
    QByteArray bytes("Sekrit-Pw1");
    // Gives the array a buffer of its own before the copy below shares it.
    bytes.detach();
    const QByteArray sharingBytes = bytes;
    wipe(bytes);
    EXPECT_EQ(sharingBytes, QByteArray(10, '\0'));

    // In a child, so that this test process stays as it was.
    const pid_t child = testsupport::startChild([] {
        // The exit codes differ, so a failure tells whether the call reported failure (1) or
        // reported success without the expected effect (2).
        if (!protectProcessMemory())
            return 1;
        struct rlimit core {};
        ::getrlimit(RLIMIT_CORE, &core);
        // The hard limit must be 0 as well, since a process may raise its soft limit again up to
        // the hard one.
        return ::prctl(PR_GET_DUMPABLE) == 0 && core.rlim_cur == 0 && core.rlim_max == 0 ? 0 : 2;
    });
    EXPECT_EQ(testsupport::waitChild(child), 0);
}

TEST_F(WorkgroupTest, CreateRefusesBadNamesIdentifiersPasswordsAndTakenNames)
{
    struct Case {
        QString name;
        QString pid;
        QString password;
        int error;
    };
    // The names and pids that pass elsewhere give the edges: a pid of 8 characters is accepted, 3
    // and 21 are refused with 3304. The last two names are taken, one by a user in other case and
    // one by a group, because users and groups share one name space.
    const Case cases[] = {
        {QString(), QStringLiteral("KWDRHoml"), QString(), engine::err::InvalidAccountName},
        {QString(21, u'u'), QStringLiteral("KWDRHoml"), QString(), engine::err::InvalidAccountName},
        {QStringLiteral(" carol"), QStringLiteral("KWDRHoml"), QString(), engine::err::InvalidAccountName},
        {QStringLiteral("car;ol"), QStringLiteral("KWDRHoml"), QString(), engine::err::InvalidAccountName},
        {QStringLiteral("carol"), QStringLiteral("abc"), QString(), 3304},
        {QStringLiteral("carol"), QString(21, u'p'), QString(), 3304},
        {QStringLiteral("carol"), QStringLiteral("KWDRHoml"), QString(15, u'p'), 3031},
        {QStringLiteral("ALICE"), QStringLiteral("KWDRHoml"), QString(), 3390},
        {QStringLiteral("users"), QStringLiteral("KWDRHoml"), QString(), 3390},
    };
    for (const Case& c : cases) {
        // Nothing is appended here, so these refusals come from createUser itself, the taken names
        // included.
        EXPECT_EQ(errorOf([&] { wg->createUser(c.name, c.pid, c.password); }), c.error) << c.name.toStdString();
        // An ASSERT, because the next line reads the first entry. The error reaches the caller and
        // is also left in the engine's list.
        ASSERT_FALSE(engine.errors().isEmpty());
        EXPECT_EQ(engine.errors()[0].number, c.error);
    }
    EXPECT_EQ(wg->users(), (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));
    // A group differs from a user here: making one with a taken name succeeds, and the name is
    // checked only when it is appended.
    EXPECT_EQ(errorOf([&] { wg->createGroup(QStringLiteral("Bob")); }), 0); // made, not yet appended
    EXPECT_EQ(errorOf([&] { wg->append(wg->createGroup(QStringLiteral("Bob"))); }), 3390);
}

TEST_F(WorkgroupTest, UsersAndGroupsListInNameOrderAndAreFoundWithoutRegardToCase)
{
    wg->append(wg->createUser(QStringLiteral("Carol"), QStringLiteral("PID-0042"), QStringLiteral("c")));
    wg->append(wg->createGroup(QStringLiteral("ZefraDataEntryPrivate")));
    // The order ignores case: by character codes the capital "C" would come before "alice".
    EXPECT_EQ(wg->users(), (QStringList{QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("Carol")}));
    EXPECT_EQ(wg->groups(),
              (QStringList{QStringLiteral("Admins"), QStringLiteral("Users"), QStringLiteral("ZefraDataEntryPrivate")}));
    EXPECT_TRUE(wg->hasUser(QStringLiteral("CAROL")));
    EXPECT_TRUE(wg->hasGroup(QStringLiteral("zefradataentryprivate")));
    // A group's name is no user, although the two kinds may not share a name.
    EXPECT_FALSE(wg->hasUser(QStringLiteral("Users")));
    EXPECT_EQ(wg->pid(QStringLiteral("carol")), QStringLiteral("PID-0042"));
    EXPECT_EQ(errorOf([&] { wg->pid(QStringLiteral("nobody")); }), engine::err::ItemNotFound);
}

TEST_F(WorkgroupTest, ValidatesExactlyTheUsersPassword)
{
    struct Case {
        const char* user;
        QString password;
        bool valid;
    };
    // Case is ignored in the user's name but counts in the password, as does a trailing blank. An
    // unknown user is simply not valid, even with an empty password, and raises no error.
    const Case cases[] = {
        {"alice", QStringLiteral("Alice-Pw1"), true},
        {"ALICE", QStringLiteral("Alice-Pw1"), true},
        {"alice", QStringLiteral("alice-pw1"), false},
        {"alice", QStringLiteral("Alice-Pw1 "), false},
        {"alice", QString(), false},
        {"bob", QString(), true},
        {"bob", QStringLiteral("x"), false},
        {"nobody", QString(), false},
        {"nobody", QStringLiteral("Alice-Pw1"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wg->validate(QString::fromLatin1(c.user), c.password), c.valid) << c.user << " / " << c.password.size();
}

TEST_F(WorkgroupTest, MembershipsFollowUsersAndGroups)
{
    EXPECT_EQ(wg->groupsOfUser(QStringLiteral("BOB")), (QStringList{QStringLiteral("Admins"), QStringLiteral("Users")}));
    EXPECT_EQ(wg->usersOfGroup(QStringLiteral("users")), (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));
    EXPECT_TRUE(wg->isMember(QStringLiteral("ADMINS"), QStringLiteral("bob")));
    EXPECT_FALSE(wg->isMember(QStringLiteral("Admins"), QStringLiteral("alice")));
    // Asking about a group that does not exist gives false, whereas listing its users, below, is
    // an error.
    EXPECT_FALSE(wg->isMember(QStringLiteral("NoGroup"), QStringLiteral("alice")));

    struct Case {
        const char* what;
        std::function<void()> call;
        int error;
    };
    const Case cases[] = {
        {"twice", [&] { wg->addMember(QStringLiteral("Users"), QStringLiteral("ALICE")); }, 3367},
        {"no user", [&] { wg->addMember(QStringLiteral("Users"), QStringLiteral("nobody")); }, engine::err::ItemNotFound},
        {"no group", [&] { wg->addMember(QStringLiteral("Nope"), QStringLiteral("alice")); }, engine::err::ItemNotFound},
        {"not a member", [&] { wg->removeMember(QStringLiteral("Admins"), QStringLiteral("alice")); }, engine::err::ItemNotFound},
        {"groups of nobody", [&] { wg->groupsOfUser(QStringLiteral("nobody")); }, engine::err::ItemNotFound},
        {"users of no group", [&] { wg->usersOfGroup(QStringLiteral("Nope")); }, engine::err::ItemNotFound},
        {"delete nobody", [&] { wg->deleteUser(QStringLiteral("nobody")); }, engine::err::ItemNotFound},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.call), c.error) << c.what;

    wg->removeMember(QStringLiteral("Users"), QStringLiteral("bob"));
    EXPECT_EQ(wg->groupsOfUser(QStringLiteral("bob")), QStringList{QStringLiteral("Admins")});
    // Deleting a user or a group takes its memberships with it.
    wg->deleteUser(QStringLiteral("Bob"));
    // Bob was the only member, so any membership left behind by the deletion would show here.
    EXPECT_EQ(wg->usersOfGroup(QStringLiteral("Admins")), QStringList());
    wg->deleteGroup(QStringLiteral("users"));
    // Made again under the same name, so a membership kept by name from the deleted group would
    // come back to life. Alice was in it and must now be in no group.
    wg->append(wg->createGroup(QStringLiteral("Users")));
    EXPECT_EQ(wg->usersOfGroup(QStringLiteral("Users")), QStringList());
    EXPECT_EQ(wg->groupsOfUser(QStringLiteral("alice")), QStringList());
}

TEST_F(WorkgroupTest, PasswordChanges)
{
    denyAll();
    // Anyone may change a password with the old one, whatever the authorizer says.
    wg->newPassword(QStringLiteral("alice"), QStringLiteral("Alice-Pw1"), QStringLiteral("New-Pw2"));
    EXPECT_TRUE(wg->validate(QStringLiteral("alice"), QStringLiteral("New-Pw2")));
    EXPECT_FALSE(wg->validate(QStringLiteral("alice"), QStringLiteral("Alice-Pw1")));
    // The forced change after an empty password.
    wg->newPassword(QStringLiteral("bob"), QString(), QStringLiteral("Bob-Pw"));
    EXPECT_TRUE(wg->validate(QStringLiteral("bob"), QStringLiteral("Bob-Pw")));
    // The old password was right in both changes, so the authorizer was not asked even once.
    EXPECT_TRUE(asked.isEmpty());

    struct Case {
        const char* what;
        QString user;
        QString oldPassword;
        QString newPassword;
        int error;
    };
    // These rows depend on the changes above: "Alice-Pw1" is now the wrong old password and
    // "New-Pw2" the right one. An empty old password for a user who has one is the administrator's
    // way in, so it ends in 3033, not 3031.
    const Case refused[] = {
        {"wrong old password", QStringLiteral("alice"), QStringLiteral("Alice-Pw1"), QStringLiteral("x"), 3031},
        {"another user's without the old one", QStringLiteral("alice"), QString(), QString(), 3033},
        {"new password too long", QStringLiteral("alice"), QStringLiteral("New-Pw2"), QString(15, u'n'), 3031},
        {"no such user", QStringLiteral("nobody"), QString(), QStringLiteral("x"), engine::err::ItemNotFound},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(errorOf([&] { wg->newPassword(c.user, c.oldPassword, c.newPassword); }), c.error) << c.what;
        // A refused change must leave the stored password as it was, so this is checked after each
        // row, the one about another user included.
        EXPECT_TRUE(wg->validate(QStringLiteral("alice"), QStringLiteral("New-Pw2"))) << c.what;
    }
    // One question from four refusals: the wrong old password and the overlong new one never reach
    // the authorizer, and the unknown user is refused before it is asked.
    EXPECT_EQ(asked, QStringList{op::SetPassword});

    // An administrator clears another user's password with an empty old one.
    setAuthorizer(allowEverything);
    wg->newPassword(QStringLiteral("alice"), QString(), QString());
    EXPECT_TRUE(wg->validate(QStringLiteral("alice"), QString()));
}

TEST_F(WorkgroupTest, AdministrativeOperationsNeedTheAuthorizer)
{
    denyAll();
    struct Case {
        QString operation;
        std::function<void()> call;
    };
    // Users and groups are made and appended in one call, as the two steps together are one
    // operation for the authorizer. The password row leaves the old password empty, since a right
    // one would need no permission.
    const Case cases[] = {
        {op::CreateUser, [&] { wg->append(wg->createUser(QStringLiteral("carol"), QStringLiteral("KWDRHoml"), {})); }},
        {op::DeleteUser, [&] { wg->deleteUser(QStringLiteral("alice")); }},
        {op::CreateGroup, [&] { wg->append(wg->createGroup(QStringLiteral("ZefraView"))); }},
        {op::DeleteGroup, [&] { wg->deleteGroup(QStringLiteral("Admins")); }},
        {op::AddMember, [&] { wg->addMember(QStringLiteral("Admins"), QStringLiteral("alice")); }},
        {op::RemoveMember, [&] { wg->removeMember(QStringLiteral("Users"), QStringLiteral("alice")); }},
        {op::SetPassword, [&] { wg->newPassword(QStringLiteral("alice"), QString(), QStringLiteral("x")); }},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so the list below shows this call's questions alone: exactly one,
        // with the right name.
        asked.clear();
        EXPECT_EQ(errorOf(c.call), 3033) << c.operation.toStdString();
        EXPECT_EQ(asked, QStringList{c.operation});
        EXPECT_EQ(engine.errors()[0].number, 3033);
    }
    // Nothing changed, and reading needs no permission.
    EXPECT_EQ(wg->users(), (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));
    EXPECT_EQ(wg->groups(), (QStringList{QStringLiteral("Admins"), QStringLiteral("Users")}));
    EXPECT_EQ(wg->groupsOfUser(QStringLiteral("alice")), QStringList{QStringLiteral("Users")});
    EXPECT_TRUE(wg->validate(QStringLiteral("alice"), QStringLiteral("Alice-Pw1")));

    // The authorizer is asked again at each operation: allowing now lets the same call through.
    setAuthorizer([](const QString& operation) { return operation == op::AddMember; });
    wg->addMember(QStringLiteral("Admins"), QStringLiteral("alice"));
    EXPECT_TRUE(wg->isMember(QStringLiteral("Admins"), QStringLiteral("alice")));
}

// Before any program says who may administer (no log-on yet), nothing administrative goes through,
// and a user's own change never takes the administrator's path.
TEST_F(WorkgroupTest, NoAuthorizerRefusesAndOwnChangesNeedTheStoredPassword)
{
    setAuthorizer(nullptr);
    // With no authorizer set the answer is no, so a program that forgets to set one can administer
    // nothing.
    EXPECT_FALSE(isAuthorized(op::SetPassword));
    EXPECT_EQ(errorOf([&] { wg->newPassword(QStringLiteral("alice"), QString(), QStringLiteral("x")); }), 3033);
    EXPECT_EQ(errorOf([&] { wg->append(wg->createUser(QStringLiteral("carol"), QStringLiteral("KWDRHoml"), {})); }),
              3033);

    setAuthorizer(allowEverything);
    // Everything is allowed here, and newPassword would take these same arguments as an
    // administrator's change. changeOwnPassword compares the empty old password with the stored
    // one and refuses.
    EXPECT_EQ(errorOf([&] { wg->changeOwnPassword(QStringLiteral("alice"), QString(), QStringLiteral("x")); }), 3031);
    EXPECT_TRUE(wg->validate(QStringLiteral("alice"), QStringLiteral("Alice-Pw1")));
    // Bob's stored password is empty, so an empty old one is the right one. Two lines on, the same
    // call fails because he now has a password.
    wg->changeOwnPassword(QStringLiteral("bob"), QString(), QStringLiteral("Bob-Pw1"));
    EXPECT_TRUE(wg->validate(QStringLiteral("bob"), QStringLiteral("Bob-Pw1")));
    EXPECT_EQ(errorOf([&] { wg->changeOwnPassword(QStringLiteral("bob"), QString(), QStringLiteral("x")); }), 3031);
    EXPECT_EQ(errorOf([&] { wg->changeOwnPassword(QStringLiteral("nobody"), QString(), QStringLiteral("x")); }),
              engine::err::ItemNotFound);
}

// User and group ids are one name when they fold alike, beyond ASCII too; other text keeps NOCASE.
TEST_F(WorkgroupTest, IdsCompareThroughCaseFolding)
{
    wg->append(wg->createUser(QStringLiteral("Zoë"), QStringLiteral("KWDRHoml"), QStringLiteral("Zoe-Pw1")));
    wg->append(wg->createGroup(QStringLiteral("Équipe")));
    wg->addMember(QStringLiteral("ÉQUIPE"), QStringLiteral("ZOË"));
    // The decomposed spelling (e + U+0308) is the same name.
    const QString decomposed = QString::fromUtf8("Zoe\xCC\x88");
    // Three differ in case and the last in how the letter is composed; all must lead to the one
    // user stored above.
    for (const QString& typed : {QStringLiteral("Zoë"), QStringLiteral("ZOË"), QStringLiteral("zoë"), decomposed}) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_TRUE(wg->hasUser(typed));
        // The answer is the name as it was stored, not as it was typed, so callers can use it to
        // get the proper spelling.
        EXPECT_EQ(wg->userName(typed), QStringLiteral("Zoë"));
        EXPECT_TRUE(wg->validate(typed, QStringLiteral("Zoe-Pw1")));
        EXPECT_TRUE(wg->isMember(QStringLiteral("équipe"), typed));
        EXPECT_EQ(errorOf([&] { wg->append(wg->createUser(typed, QStringLiteral("KWDRHoml"), {})); }), 3390);
        EXPECT_EQ(errorOf([&] { wg->append(wg->createGroup(typed)); }), 3390); // one name space
    }
    EXPECT_EQ(errorOf([&] { wg->append(wg->createGroup(QStringLiteral("équipe"))); }), 3390);
    // Folding evens out case and composition but keeps the accent: a plain "e" is another name.
    EXPECT_FALSE(wg->hasUser(QStringLiteral("Zoe")));
    // An unknown name gives an empty text here, where pid raises ItemNotFound.
    EXPECT_TRUE(wg->userName(QStringLiteral("nobody")).isEmpty());
    EXPECT_TRUE(engine::sameFolded(QStringLiteral("STRASSE"), QStringLiteral("strasse")));
    EXPECT_FALSE(engine::sameFolded(QStringLiteral("Zoë"), QStringLiteral("Zoe")));
}

TEST_F(WorkgroupTest, TheFileHoldsNoClearPassword)
{
    const QStringList passwords = {QStringLiteral("Zq8-Mellow"), QStringLiteral("TabKorm"), QStringLiteral("Wq-91x")};
    for (int i = 0; i < passwords.size(); ++i)
        wg->append(wg->createUser(QStringLiteral("user%1").arg(i), QStringLiteral("KWDRHoml"), passwords[i]));
    wg->newPassword(QStringLiteral("alice"), QStringLiteral("Alice-Pw1"), QStringLiteral("Changed-Pw9"));
    // The Workgroup is destroyed before the file is read as plain bytes, so that they are what it
    // leaves behind.
    wg.reset();

    QFile mdw(file);
    ASSERT_TRUE(mdw.open(QIODevice::ReadOnly));
    const QByteArray bytes = mdw.readAll();
    // Without this the searches below would also succeed on an empty file or one that holds no
    // passwords at all.
    ASSERT_TRUE(bytes.contains("$argon2id$"));
    for (const QString& password : passwords + QStringList{QStringLiteral("Alice-Pw1"), QStringLiteral("Changed-Pw9")}) {
        EXPECT_FALSE(bytes.contains(password.toUtf8())) << password.toStdString();
        // Text may also be stored as UTF-16, which the first search would miss. Each unit takes
        // two bytes, so "Zq8-Mellow" is looked for as 20 bytes.
        const QByteArray utf16(reinterpret_cast<const char*>(password.utf16()), password.size() * 2);
        EXPECT_FALSE(bytes.contains(utf16)) << password.toStdString();
    }
}

TEST_F(WorkgroupTest, ChangesStayOutOfTheEnginesTransactions)
{
    engine.defaultWorkspace().beginTrans();
    wg->append(wg->createUser(QStringLiteral("carol"), QStringLiteral("KWDRHoml"), QString()));
    // The user was added while this transaction was open, yet outlives its rollback: a caller
    // cannot undo account changes by rolling back its own work.
    engine.defaultWorkspace().rollback();
    // Asked of a newly opened Workgroup, so the answer does not rest on anything the first one
    // holds.
    EXPECT_TRUE(Workgroup(engine).hasUser(QStringLiteral("carol")));
}

TEST_F(WorkgroupTest, OpeningAndCreatingFiles)
{
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // An existing file is refused, not overwritten; its bytes are compared with those read before
    // the call.
    EXPECT_EQ(errorOf([&] { Workgroup::createFile(engine, file, workgroupScript()); }), engine::err::DatabaseExists);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    EXPECT_EQ(errorOf([&] { Workgroup(engine, path(QStringLiteral("missing.mdw"))); }), 3028);
    // An empty path gives the same error as a missing file and does not fall back to the file the
    // engine names.
    EXPECT_EQ(errorOf([&] { Workgroup(engine, QString()); }), 3028);
    EXPECT_EQ(engine.errors()[0].number, 3028);

    // A script that fails leaves no file behind.
    const QString broken = path(QStringLiteral("broken.mdw"));
    // Only that it fails is checked, not the number, which depends on how the engine reports the
    // faulty statement.
    EXPECT_NE(errorOf([&] { Workgroup::createFile(engine, broken, QStringLiteral("CREATE TABLE;")); }), 0);
    EXPECT_FALSE(QFileInfo::exists(broken));
    // The lock file made beside the new file has to go too.
    EXPECT_FALSE(QFileInfo::exists(broken + QStringLiteral(".lock")));
}

TEST_F(WorkgroupTest, TheEngineChecksSeparateWorkspacesAgainstTheFile)
{
    // From here on the engine checks the name and password of a workspace it creates; the
    // Workgroup object is not called by the test itself.
    installAuthenticator(engine);
    EXPECT_EQ(errorOf([&] { engine.createWorkspace(QString(), QStringLiteral("alice"), QStringLiteral("Alice-Pw1")).close(); }), 0);
    EXPECT_EQ(errorOf([&] { engine.createWorkspace(QString(), QStringLiteral("alice"), QStringLiteral("wrong")); }),
              engine::err::InvalidAccountOrPassword);
    // An unknown user and a wrong password give the same error, so the caller cannot tell from it
    // whether the name exists.
    EXPECT_EQ(errorOf([&] { engine.createWorkspace(QString(), QStringLiteral("nobody"), QString()); }),
              engine::err::InvalidAccountOrPassword);
    // The authenticator stays installed while the file's path changes, so the path is looked up at
    // each log-on. A missing file refuses even the right password, with the log-on error and not
    // the 3028 of opening it directly.
    engine.setSystemDB(path(QStringLiteral("gone.mdw")));
    EXPECT_EQ(errorOf([&] { engine.createWorkspace(QString(), QStringLiteral("alice"), QStringLiteral("Alice-Pw1")); }),
              engine::err::InvalidAccountOrPassword);
}

} // namespace
