/*
 * Drives the Users And Groups screen and the functions behind it against an installation set up
 * anew for each test, and checks who may administer accounts and what happens to the rows kept by
 * user id. Rights come from two places that must agree: group membership, held in the workgroup,
 * and the permission rows of the application database. Tests either call the functions directly or
 * load the screen, type a name and click a command. The message boxes go through the recorder,
 * whose answers have to be queued before the click that opens them and whose records are then
 * taken in the order shown. The logged-on user, the authorizer and the permission list are
 * globals, so the fixture sets what the tests share and clears it afterwards.
 */
#include "foundation/InstalledFixture.h"

#include "access/UserAdministration.h"
#include "access/frmUsersAndGroups.h"
#include "foundation/Configuration.h"
#include "foundation/Permissions.h"
#include "foundation/ScreenFactories.h"
#include "foundation/TextHelpers.h"
#include "platform/ui/Forms.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace zefra;
namespace eng = platform::engine;
namespace sec = platform::security;

namespace {

// The one person that links can point at. A link to a person who is not stored is refused, so a
// test runs this before its first glAUG_InsertUserPerson for 123456789.
const char* kPerson =
    "INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, p_org_level2, "
    "p_org_level3, p_org_level4) VALUES ('123456789', 'Hara', 'Olga', '*', '(Placeholder)', '(Placeholder)', "
    "'(Placeholder)', '(Placeholder)')";

} // namespace

// An installation with gdbApplication open and a few accounts: viewer (ZefraView), auditor
// (ZefraManager and Auditors, a group whose "RO" for the screen comes first), manager (ZefraManager)
// and ghost, hidden by its only group, which is not "Users".
class UsersAndGroups : public InstalledFixture {
protected:
    void SetUp() override
    {
        // The base comes first because it provides the installation whose application database is
        // opened next. The rows added at the end of this method need that database open.
        InstalledFixture::SetUp();
        gOpenApplicationDatabase(install.applicationMdb);
        // The screen itself refuses a user without its permission.
        gaAGO = {{gsUsersAndGroups_Object, QStringLiteral("Full"), QStringLiteral("None"), QStringLiteral("ZefraManager"), 1}};
        // Lifts the permission check for the rest of this method only, so that the groups and
        // accounts can be made while nobody is logged on.
        const sec::ScopedAuthorizer allowAll(sec::allowEverything);
        sec::Workgroup wg;
        // Only the two groups that this fixture adds are created here. Users, ZefraView and
        // ZefraManager are used below without being created, so the installation has to bring
        // them.
        wg.append(wg.createGroup(QStringLiteral("Auditors")));
        wg.append(wg.createGroup(QStringLiteral("Hidden")));
        const QList<QPair<QString, QStringList>> users = {
            {QStringLiteral("viewer"), {QStringLiteral("Users"), QStringLiteral("ZefraView")}},
            {QStringLiteral("auditor"), {QStringLiteral("Users"), QStringLiteral("ZefraManager"), QStringLiteral("Auditors")}},
            {QStringLiteral("manager"), {QStringLiteral("Users"), QStringLiteral("ZefraManager")}},
            {QStringLiteral("ghost"), {QStringLiteral("Hidden")}},
        };
        for (const auto& [name, groups] : users) {
            wg.append(wg.createUser(name, QStringLiteral("KWDRHoml"), QStringLiteral("pw")));
            // The account is appended before its memberships are added, and addMember takes the
            // group first and the user second. Swapping the two strings would still compile.
            for (const QString& group : groups)
                wg.addMember(group, name);
        }
        // The last value, 0, ranks this group ahead of ZefraManager. Auditor belongs to both
        // groups, so "RO" decides for that account although the other group would give full
        // access. The next row ties the group to this screen; without it the "RO" would not
        // concern the screen at all.
        sql("INSERT INTO tbl_zefra_uac_ago_groups VALUES ('Auditors', 'RO', 'None', 0)");
        sql("INSERT INTO tbl_zefra_uac_ago_groups_objects VALUES ('Auditors', 'frmUsersAndGroups')");
        sql("INSERT INTO tbl_zefra_uac_aug_excluded_groups VALUES ('Hidden')");
    }
    void TearDown() override
    {
        // Takes away the authorizer that some tests install. It and the globals below outlive the
        // fixture object, so a value left here would reach the next test in the same process.
        sec::setAuthorizer(nullptr);
        gsUser_Id.clear();
        gvUser_Password.clear();
        gaAGO.clear();
        InstalledFixture::TearDown();
    }
    // Runs a fixed statement without parameters. Statements that carry a user id pass it as a
    // bound value through execute instead, because ids here may contain quotes.
    static void sql(const char* statement) { gdbApplication.execute(eng::SqlFragment(statement)); }
    // Joins the first column of the result with semicolons, so two rows O and O'Brien2 give
    // "O;O'Brien2". The text follows the order of the query, so a query that may return several
    // rows needs its own ORDER BY. No rows give an empty text.
    static QString rows(const char* query)
    {
        QStringList out;
        eng::Recordset rs = gdbApplication.openRecordset(eng::SqlFragment(query), eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        rs.close();
        return out.join(u';');
    }
};

TEST_F(UsersAndGroups, FullPermissionIsTheDecidingGroupsNeitherNoneNorReadOnly)
{
    // ZefraView does not list the screen in the fixture. With this row it does, so viewer is
    // turned down for its read-only permission and not merely because no group of its own names
    // the screen.
    sql("INSERT INTO tbl_zefra_uac_ago_groups_objects VALUES ('ZefraView', 'frmUsersAndGroups')");
    struct Case {
        const char* user;
        bool full;
    };
    const Case cases[] = {
        {"manager", true},   // ZefraManager lists the screen with full access
        {"MANAGER", true},   // account names ignore case
        {"admin", true},
        {"viewer", false},   // "RO" for the screen
        {"auditor", false},  // Auditors' "RO" has the lower priority value than the manager group
        {"ghost", false},    // no application group
        {"nobody", false},   // no such account
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gbUsersAndGroups_FullPermission(QLatin1String(c.user)), c.full) << c.user;

    // Manager had full permission in the table above, and ZefraManager is its only group that
    // lists the screen. The value is written in lower case on purpose: "none" has to count the
    // same as the "None" used elsewhere, or it would pass as something other than None and give
    // full access.
    sql("UPDATE tbl_zefra_uac_ago_groups SET agog_Permission = 'none' WHERE agog_Group_Id = 'ZefraManager'");
    EXPECT_FALSE(gbUsersAndGroups_FullPermission(QStringLiteral("manager")));
    // Admin was granted above, so the change to false comes from the closed database alone: when
    // the permission rows cannot be read, the answer is no.
    gCloseApplicationDatabase();
    EXPECT_FALSE(gbUsersAndGroups_FullPermission(QStringLiteral("admin")));
}

TEST_F(UsersAndGroups, TheAuthorizerAsksForTheLoggedOnUserAtEachOperation)
{
    gUsersAndGroups_InstallAuthorizer();
    sec::Workgroup wg;
    // True only when the operation raises the permission error. The engine's error list is emptied
    // first, so the entry found in it belongs to this operation. Any other raised error also
    // breaks the expectation inside the handler, so a false result cannot hide a different
    // failure.
    auto refused = [&](const std::function<void()>& operation) {
        eng::DBEngine::instance().errors().clear();
        try {
            operation();
        } catch (const eng::RaisedError& e) {
            EXPECT_TRUE(eng::DBEngine::instance().errors().contains(kErr_NoPermission));
            return e.number() == kErr_NoPermission;
        }
        return false;
    };
    // The authorizer was installed while no user was set. Only the global changes here and again
    // further down, with no second install, so the refusals show that the id is read when an
    // operation runs.
    gsUser_Id = QStringLiteral("viewer");
    EXPECT_TRUE(refused([&] { wg.addMember(QStringLiteral("ZefraManager"), QStringLiteral("viewer")); }));
    EXPECT_TRUE(refused([&] { wg.newPassword(QStringLiteral("ghost"), QString(), QString()); }));
    EXPECT_TRUE(refused([&] { wg.deleteUser(QStringLiteral("ghost")); }));
    // A user's own change with the right old password is not administration.
    EXPECT_FALSE(refused([&] { wg.newPassword(QStringLiteral("viewer"), QStringLiteral("pw"), QStringLiteral("pw2")); }));

    // Log on as another user: that user's permission counts.
    gsUser_Id = QStringLiteral("manager");
    EXPECT_FALSE(refused([&] { wg.addMember(QStringLiteral("ZefraDataEntry"), QStringLiteral("viewer")); }));
    // The manager leaves the manager group; the very next operation is refused.
    EXPECT_FALSE(refused([&] { wg.removeMember(QStringLiteral("ZefraManager"), QStringLiteral("manager")); }));
    // Manager is still the logged-on user, but the membership that gave the right is gone, so the
    // account cannot put itself back. The check after it makes sure that the refused call changed
    // nothing.
    EXPECT_TRUE(refused([&] { wg.addMember(QStringLiteral("ZefraManager"), QStringLiteral("manager")); }));
    EXPECT_FALSE(wg.isMember(QStringLiteral("ZefraManager"), QStringLiteral("manager")));
}

// The text is compared whole, since line breaks, labels and date format are all part of it. The
// time 14:05:09 becomes 2:05:09 PM, and the month is written without a leading zero, as 3/15/2026.
TEST_F(UsersAndGroups, TheLinkCommentNamesWhoWhereAndWhen)
{
    const QDateTime when(QDate(2026, 3, 15), QTime(14, 5, 9));
    EXPECT_EQ(gsAUG_Comment(QStringLiteral("admin"), QStringLiteral("WS-7"), when),
              QStringLiteral("Association made by User: admin\r\nAt Workstation: WS-7\r\nOn this Date: 3/15/2026 2:05:09 PM"));
    // A null workstation keeps its line with nothing after the label. Splitting at the line break
    // and taking index 1 gives the second line, so the date stays on the third.
    EXPECT_EQ(gsAUG_Comment(QStringLiteral("admin"), QVariant(), when).split(gsCrLf(1)).at(1),
              QStringLiteral("At Workstation: "));
}

TEST_F(UsersAndGroups, AUsersRowsAreItsOwnOnly)
{
    sql(kPerson);
    // Each id is picked to be confused with another by a loose comparison: O is the start of
    // O'Brien, O'Brien2 continues it, % would match everything as a pattern, and the last one
    // contains quotes and an OR. Each gets one row in both tables.
    for (const char* user : {"O'Brien", "O", "O'Brien2", "%", "x' OR 'a'='a"}) {
        EXPECT_EQ(glAUG_InsertUserPerson(gdbApplication, QLatin1String(user), QStringLiteral("123456789"), QString()), 1);
        gdbApplication.execute(eng::SqlFragment("INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_state_nwcg, "
                                                "olauo_org_level1, olauo_org_level2, olauo_org_level3, olauo_org_level4) "
                                                "VALUES (?, '*', 'a', 'b', 'c', 'd')",
                                                {QLatin1String(user)}));
    }
    // Each delete has to report exactly one row. The lower-case o'brien finds O'Brien, so case is
    // ignored, yet O'Brien2 and O stay. The two tables lose different ids, which shows that
    // neither function touches the other's table.
    EXPECT_EQ(glAUG_DeleteUserPersons(gdbApplication, QStringLiteral("o'brien")), 1);
    EXPECT_EQ(glOLA_DeleteUserOrgs(gdbApplication, QStringLiteral("O'Brien")), 1);
    EXPECT_EQ(glAUG_DeleteUserPersons(gdbApplication, QStringLiteral("x' OR 'a'='a")), 1);
    EXPECT_EQ(glOLA_DeleteUserOrgs(gdbApplication, QStringLiteral("%")), 1);
    // Five ids less O'Brien and the quoted one leave three here. The organisation table lost
    // O'Brien and % instead, so its list differs in the remaining id.
    EXPECT_EQ(rows("SELECT augup_user_id FROM tbl_zefra_uac_aug_user_persons ORDER BY 1"), QStringLiteral("%;O;O'Brien2"));
    EXPECT_EQ(rows("SELECT olauo_user_id FROM tbl_zefra_uac_ola_user_org ORDER BY 1"),
              QStringLiteral("O;O'Brien2;x' OR 'a'='a"));
}

TEST_F(UsersAndGroups, ALinkGoesWithItsPerson)
{
    sql(kPerson);
    glAUG_InsertUserPerson(gdbApplication, QStringLiteral("viewer"), QStringLiteral("123456789"), QString());
    // Only the person is deleted by this statement. The count of 0 below shows that the database
    // removes the link along with it, without a call to glAUG_DeleteUserPersons.
    sql("DELETE FROM tbl_zefra_persons WHERE p_person_id = '123456789'");
    EXPECT_EQ(rows("SELECT count(*) FROM tbl_zefra_uac_aug_user_persons"), QStringLiteral("0"));
    // And a link to no person is refused.
    EXPECT_THROW(glAUG_InsertUserPerson(gdbApplication, QStringLiteral("viewer"), QStringLiteral("999999999"), QString()),
                 eng::RaisedError);
}

TEST_F(UsersAndGroups, NewClearsLeftRowsOnlyForANameNoAccountHas)
{
    gUsersAndGroups_InstallAuthorizer();
    gsUser_Id = QStringLiteral("admin");
    sql(kPerson);
    // Both names get a person link and an organisation row before either is entered on the screen.
    // For fresh they are leftovers of an id without an account; for ghost they belong to an
    // account that the screen does not show.
    for (const char* user : {"ghost", "fresh"}) {
        glAUG_InsertUserPerson(gdbApplication, QLatin1String(user), QStringLiteral("123456789"), QString());
        gdbApplication.execute(eng::SqlFragment("INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_state_nwcg, "
                                                "olauo_org_level1, olauo_org_level2, olauo_org_level3, olauo_org_level4) "
                                                "VALUES (?, '*', 'a', 'b', 'c', 'd')",
                                                {QLatin1String(user)}));
    }
    frmUsersAndGroups screen;
    ASSERT_TRUE(screen.ensureLoaded());
    // ghost has a hidden account outside "Users": creation fails, and its rows are kept.
    auto typeUser = [&](const QString& name) {
        // Selecting everything first makes the insert replace the previous text. Otherwise the
        // second name would be added to the first.
        screen.cboUser->lineEdit()->selectAll();
        screen.cboUser->lineEdit()->insert(name);
    };
    typeUser(QStringLiteral("ghost"));
    // Queued before the click, because the box opens and is answered while click is still running.
    // The same holds for the other answers in these tests.
    recorder.answer(platform::ui::No);
    screen.cmdUser_New->click();
    auto box = recorder.takeNext();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text.contains(QStringLiteral("Number:      3390"))) << box->text.toStdString();
    EXPECT_EQ(box->title, QStringLiteral("Zefra  Users And Groups.cmdUser_New_Click_Error -- Error"));
    typeUser(QStringLiteral("fresh"));
    recorder.answer(platform::ui::OK);
    screen.cmdUser_New->click();
    box = recorder.takeNext();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, QStringLiteral("User 'fresh' has been created."));
    // One row is left in each table, and it is ghost's. The rows of fresh were removed when its
    // account was made, so a new account does not take over the links and organisations of an
    // earlier holder of the same id.
    EXPECT_EQ(rows("SELECT augup_user_id FROM tbl_zefra_uac_aug_user_persons"), QStringLiteral("ghost"));
    EXPECT_EQ(rows("SELECT olauo_user_id FROM tbl_zefra_uac_ola_user_org"), QStringLiteral("ghost"));
    EXPECT_EQ(sec::Workgroup().pid(QStringLiteral("fresh")), gSecurity_Settings().newUserPid);
    EXPECT_TRUE(recorder.failures().isEmpty());
}

// An id may not hold the joiners a stored text keeps: "Crew" and "Crew" with a joiner would look
// alike. The refusal names the character, and no account is made.
TEST_F(UsersAndGroups, AnIdWithAJoinerIsRefusedNamingTheCharacter)
{
    gUsersAndGroups_InstallAuthorizer();
    gsUser_Id = QStringLiteral("admin");
    frmUsersAndGroups screen;
    ASSERT_TRUE(screen.ensureLoaded());
    // The joiner is added by its code because it would be invisible in the source. Crew has four
    // characters, so the joiner is the fifth, and the message counts from one: position 5.
    const QString name = QStringLiteral("Crew") + QChar(0x200D);
    screen.cboUser->lineEdit()->selectAll();
    screen.cboUser->lineEdit()->insert(name);
    recorder.answer(platform::ui::OK);
    screen.cmdUser_New->click();
    const auto box = recorder.takeNext();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, QStringLiteral("This User Id is invalid.\r\n\r\nValid User Id's are from 1 to 20 characters in "
                                        "length and may include any value except a NULL(char(0)) character.\r\n\r\n"
                                        "The User Id cannot hold the character U+200D at position 5.\r\n\r\n"
                                        "Enter a valid User Id and try again."));
    EXPECT_EQ(box->title, QStringLiteral("Create New User -- Error"));
    // The message alone would not prove that the command stopped, so the workgroup is asked as
    // well, with the same text including the joiner.
    EXPECT_FALSE(sec::Workgroup().hasUser(name));
    EXPECT_TRUE(recorder.failures().isEmpty());
}

TEST_F(UsersAndGroups, TheScreenIsNotOfferedWhenItsListsCannotBeRead)
{
    // The tables go before the screen is opened, so its lists fail while it loads. Two loads fail,
    // and each shows the database error followed by a stop message, which makes four boxes in all.
    sql("DROP TABLE tbl_zefra_uac_aug_Excluded_Users");
    sql("DROP TABLE tbl_zefra_uac_ago_groups_objects");
    sql("DROP TABLE tbl_zefra_uac_ago_groups");
    // The caller learns of the failure from the false result, and the next check makes sure that
    // no half-loaded form can still be found under the screen's name.
    EXPECT_FALSE(openScreen({QStringLiteral("frmUsersAndGroups"), {}, QString(), QStringLiteral("Users"), nullptr, true, false}));
    EXPECT_FALSE(platform::ui::findForm(QStringLiteral("frmUsersAndGroups")));
    const QString tail = gsCrLf(2) + QStringLiteral("Cannot continue.") + gsCrLf(2) +
                         QStringLiteral("If this problem persists, contact the Zefra Technical Support Staff.");
    auto first = recorder.takeNext();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->text.startsWith(QStringLiteral("3078 -- "))) << first->text.toStdString();
    // Titled and naming the database even before any screen has set the shared title.
    EXPECT_EQ(first->title, platform::ui::applicationTitle() + QStringLiteral(" -- Error"));
    EXPECT_FALSE(platform::ui::applicationTitle().isEmpty());
    EXPECT_TRUE(first->text.contains(QStringLiteral("A table is missing from the application database '%1'.")
                                         .arg(gsApplicationMdb)))
        << first->text.toStdString();
    auto stop = recorder.takeNext();
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->text, QStringLiteral("mbObtain_AUG_Excluded_Users -- failed ") + tail);
    EXPECT_EQ(stop->title, QStringLiteral("System Admin -- Users and Groups"));
    EXPECT_EQ(stop->icon(), QStringLiteral("Critical"));
    // Passes over the third box, the database error of the second failed load, to reach the stop
    // message that follows it.
    recorder.takeNext();
    stop = recorder.takeNext();
    ASSERT_TRUE(stop);
    // A second failure keeps the first one's line in front.
    EXPECT_EQ(stop->text, QStringLiteral("mbObtain_AUG_Excluded_Users -- failed ") + gsCrLf(1) +
                              QStringLiteral("mbObtain_AGO_Groups -- failed ") + tail);
    // No fifth box: after the second stop message the screen reports nothing more.
    EXPECT_FALSE(recorder.takeNext());
}

// Neither Delete nor Remove Group leaves the installation without an account that can log on and
// administer Users and Groups, whichever group gives that right; the logged-on user is never
// deleted. Each refusal says why in the command's error box, and nothing changes.
TEST_F(UsersAndGroups, NoChangeLeavesTheInstallationWithoutAnAdministrator)
{
    gUsersAndGroups_InstallAuthorizer();
    gsUser_Id = QStringLiteral("admin");
    const QString advice = QStringLiteral("\r\n\r\nFirst make another User a 'Member Of' the Group 'ZefraManager', then try again.");
    const QString nobody = QStringLiteral("no User could then open Users and Groups with full permission, and nobody could "
                                          "administer the Users any more.");
    // One row is one attempt. The optional step before it shapes the accounts, the group chooses
    // between Delete (null) and Remove Group, and an empty box text means that the change must
    // succeed.
    struct Case {
        const char* name;
        std::function<void(sec::Workgroup&)> before; // with every operation allowed
        const char* user;
        const char* group; // none: Delete
        QString box;       // the refusal; empty: the change is made
        QString title;
    };
    // Auditor never counts as a remaining administrator here, although it is in ZefraManager,
    // because the "RO" of Auditors decides for it. In the fixture that leaves admin and manager,
    // so taking the right from one of them makes the other the last.
    const Case cases[] = {
        {"delete self", {}, "admin", nullptr,
         QStringLiteral("User 'admin' is the User you are logged on as, and cannot be deleted.\r\n\r\nLog on as another User "
                        "who may administer Users and Groups to delete it."),
         QStringLiteral("Delete User -- Error")},
        // The logged-on administrator can no longer log on: the other one is the last.
        {"delete last admin",
         [](sec::Workgroup& wg) { wg.removeMember(QStringLiteral("Users"), QStringLiteral("admin")); }, "manager", nullptr,
         QStringLiteral("User 'manager' cannot be deleted: ") + nobody + advice, QStringLiteral("Delete User -- Error")},
        {"remove last admin from group",
         [](sec::Workgroup& wg) { wg.removeMember(QStringLiteral("ZefraManager"), QStringLiteral("manager")); }, "admin",
         "ZefraManager", QStringLiteral("User 'admin' cannot be removed from the 'ZefraManager' Group: ") + nobody + advice,
         QStringLiteral("Remove Group -- Error")},
        {"delete one of two admins", {}, "manager", nullptr, QString(), QString()},
        {"remove self from admin group while another admin remains", {}, "admin", "ZefraManager", QString(), QString()},
        {"remove group membership of a non-admin", {}, "viewer", "ZefraView", QString(), QString()},
        // The right comes from the permission rows, not from a group's name.
        {"another admin by a group of another name",
         [](sec::Workgroup& wg) {
             // Viewer becomes the remaining administrator through Keepers, which lists the screen
             // with Full. Manager loses its right in the same step, so admin may leave
             // ZefraManager only if Keepers is counted.
             wg.append(wg.createGroup(QStringLiteral("Keepers")));
             wg.addMember(QStringLiteral("Keepers"), QStringLiteral("viewer"));
             wg.removeMember(QStringLiteral("ZefraManager"), QStringLiteral("manager"));
             gdbApplication.execute(eng::SqlFragment("INSERT INTO tbl_zefra_uac_ago_groups VALUES ('Keepers', 'Full', 'None', 0)"));
             gdbApplication.execute(
                 eng::SqlFragment("INSERT INTO tbl_zefra_uac_ago_groups_objects VALUES ('Keepers', 'frmUsersAndGroups')"));
         },
         "admin", "ZefraManager", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes accounts, so the installation is torn down and built again to keep one
        // case from deciding the next. The authorizer and the logged-on user are set again after
        // that, before the case's own step runs.
        InstalledFixture::TearDown();
        SetUp();
        gUsersAndGroups_InstallAuthorizer();
        gsUser_Id = QStringLiteral("admin");
        if (c.before) {
            // Limited to this block, so that the case can be prepared freely while the screen
            // below works under the authorizer of the logged-on user.
            const sec::ScopedAuthorizer allowAll(sec::allowEverything);
            sec::Workgroup wg;
            c.before(wg);
        }
        const QString user = QLatin1String(c.user);
        const QString group = c.group ? QLatin1String(c.group) : QString();
        frmUsersAndGroups screen;
        ASSERT_TRUE(screen.ensureLoaded());
        screen.cboUser->lineEdit()->selectAll();
        screen.cboUser->lineEdit()->insert(user);
        // Stops the case if the box did not take the name, since the commands would then act on
        // another user or on none.
        ASSERT_EQ(screen.cboUser->currentText(), user);
        if (group.isEmpty()) {
            // An allowed delete shows two boxes, the question and the report, so Yes and then OK
            // are queued. A refused one shows only the refusal and never reaches the question, so
            // a single OK is enough.
            if (c.box.isEmpty()) {
                recorder.answer(platform::ui::Yes);
                recorder.answer(platform::ui::OK);
            } else {
                recorder.answer(platform::ui::OK);
            }
            screen.cmdUser_Delete->click();
        } else {
            // The list has to show the group exactly once for the chosen user. This also proves
            // that choosing the user filled the list before the command reads its current item.
            const auto items = screen.lstGroups_MemberOf->findItems(group, Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            screen.lstGroups_MemberOf->setCurrentItem(items.first());
            // An allowed removal asks and reports nothing, so an answer is queued only for a
            // refusal.
            if (!c.box.isEmpty())
                recorder.answer(platform::ui::OK);
            screen.cmdGroup_Remove->click();
        }
        // Built after the click, so that the checks below ask about the accounts as the command
        // left them.
        const sec::Workgroup wg;
        if (c.box.isEmpty()) {
            if (group.isEmpty()) {
                EXPECT_EQ(recorder.takeNext()->title, QStringLiteral("Delete User -- Confirmation"));
                EXPECT_EQ(recorder.takeNext()->text, QStringLiteral("User '%1' has been deleted.").arg(user));
                EXPECT_FALSE(wg.hasUser(user));
            } else {
                EXPECT_FALSE(wg.isMember(group, user));
            }
        } else {
            const auto box = recorder.takeNext();
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text, c.box);
            EXPECT_EQ(box->title, c.title);
            EXPECT_EQ(box->icon(), QStringLiteral("Exclamation"));
            EXPECT_TRUE(wg.hasUser(user));
            if (!group.isEmpty()) {
                EXPECT_TRUE(wg.isMember(group, user));
            }
        }
        // Any box beyond those taken above fails the case, such as a question shown after a
        // refusal.
        EXPECT_FALSE(recorder.takeNext());
        EXPECT_TRUE(recorder.failures().isEmpty());
        recorder.reset();
    }
}

// The accounts may change at another workstation while the question is open: they are judged again
// after Yes.
TEST_F(UsersAndGroups, ADeleteIsJudgedAgainAfterTheQuestion)
{
    gUsersAndGroups_InstallAuthorizer();
    gsUser_Id = QStringLiteral("admin");
    frmUsersAndGroups screen;
    ASSERT_TRUE(screen.ensureLoaded());
    screen.cboUser->lineEdit()->selectAll();
    screen.cboUser->lineEdit()->insert(QStringLiteral("manager"));
    // Runs while the confirmation is open. When Delete was clicked, admin could still take over,
    // so the question was asked; once admin leaves Users it can no longer log on, and manager is
    // the last administrator.
    recorder.whileNextBoxOpen([] {
        const sec::ScopedAuthorizer allowAll(sec::allowEverything);
        sec::Workgroup().removeMember(QStringLiteral("Users"), QStringLiteral("admin"));
        return QString();
    });
    // Yes answers the question and OK the refusal that follows it. If the accounts were judged
    // only before the question, the second box would report the deletion instead.
    recorder.answer(platform::ui::Yes);
    recorder.answer(platform::ui::OK);
    screen.cmdUser_Delete->click();
    EXPECT_EQ(recorder.takeNext()->title, QStringLiteral("Delete User -- Confirmation"));
    const auto box = recorder.takeNext();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->text.startsWith(QStringLiteral("User 'manager' cannot be deleted: "))) << box->text.toStdString();
    // The refusal has to come before the deletion, so the account must still be there after Yes.
    EXPECT_TRUE(sec::Workgroup().hasUser(QStringLiteral("manager")));
    EXPECT_TRUE(recorder.failures().isEmpty());
}
