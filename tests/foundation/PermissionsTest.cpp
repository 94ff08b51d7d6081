/*
 * Checks how a user's group names become rights on screens and SQL conditions that limit the rows
 * the user sees. glAGO_LoadGroups fills gaAGO and the flags gbAGO_DataEntry and gbOLA_Required,
 * returning false on success, and the functions that look up a permission or filter are asked
 * after such a load. The filter builders take the user from gsUser_Id, so tests that check the
 * bound value set it first. Tests add their own groups beside those the fixture's database already
 * holds, and run the finished fragments against real tables. Messages and beeps are collected in
 * recorder, where messages are read back in the order they were shown.
 */
#include "foundation/AppDatabaseFixture.h"

#include "foundation/AppDatabase.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"

#include <QSet>

using namespace zefra;
namespace eng = platform::engine;

class Permissions : public AppDatabaseFixture {};

// The rows pin down combinations rather than single groups. Users with ZefraView requires OLA,
// while adding ZefraViewPrivate to the same two lifts it. ZefraDataEntry sets the data entry flag
// with or without Users, but OLA is required just in the row that has Users. The lower-case and
// upper-case names show that group names match without case.
TEST_F(Permissions, GroupNamesDecideTheTwoFlags)
{
    struct Case {
        QStringList groups;
        bool dataEntry;
        bool olaRequired;
    };
    const Case cases[] = {
        {{"Users", "ZefraView"}, false, true},
        {{"ZefraDataEntry", "Trainers"}, true, false},
        {{"Users", "ZefraDataEntry"}, true, true},
        {{"zeframanager"}, true, false},
        {{"USERS", "zefraview", "ZefraViewPrivate"}, false, false},
    };
    for (const Case& c : cases) {
        // Both flags are globals, so each row also proves that a load replaces what the row before
        // it left: the second row has to turn gbOLA_Required off again after the first turned it
        // on.
        EXPECT_FALSE(glAGO_LoadGroups(c.groups)) << c.groups.join(u',').toStdString();
        EXPECT_EQ(gbAGO_DataEntry, c.dataEntry) << c.groups.join(u',').toStdString();
        EXPECT_EQ(gbOLA_Required, c.olaRequired) << c.groups.join(u',').toStdString();
    }
    EXPECT_TRUE(recorder.uncheckedCount() == 0);
}

TEST_F(Permissions, TheGroupWithTheLowestPriorityDecidesEachObject)
{
    // The values are group, permission, data filter and priority. The two new priorities, 9 and 0,
    // lie on either side of ZefraView's 4, so that neither the order of insertion nor the order of
    // the names passed in could give the expected winner by chance.
    sql("INSERT INTO tbl_zefra_uac_ago_groups VALUES ('Trainers', 'RO', 'Self', 9), ('Leads', 'Full', 'OLA', 0)");
    sql("INSERT INTO tbl_zefra_uac_ago_groups_objects VALUES ('Trainers', 'frmCertifications'), "
        "('Trainers', 'frmTrainersOnly'), ('Leads', 'frmCertifications')");
    ASSERT_FALSE(glAGO_LoadGroups({"Trainers", "ZefraView", "Leads"}));

    struct Case {
        const char* object;
        const char* permission;
        const char* filter;
    };
    // frmCertifications is listed for all three loaded groups, and the lowest number wins, so
    // Leads supplies both the permission and the filter. frmTrainersOnly belongs to Trainers
    // alone, whose priority of 9 then does not matter. An object that none of the loaded groups
    // lists gets None for both values, exactly like a name that does not exist.
    const Case cases[] = {
        {"frmCertifications", "Full", "OLA"}, // Leads (0) before ZefraView (4) and Trainers (9)
        {"FRMCERTIFICATIONS", "Full", "OLA"}, // names compare without case
        {"frmTrainersOnly", "RO", "Self"},
        {"frmPersonOrgInfo", "RO", "OLA"},    // ZefraView's
        {"frmUsersAndGroups", "None", "None"}, // listed only for the manager group
        {"frmNoSuchScreen", "None", "None"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gsAGO_ObtainPermission(c.object), QLatin1String(c.permission)) << c.object;
        EXPECT_EQ(gsAGO_ObtainDataFilter(c.object), QLatin1String(c.filter)) << c.object;
    }
    // One entry per object.
    QSet<QString> names;
    // The names are lowered before they enter the set, so two entries differing just in case would
    // collapse into one and make the set smaller than gaAGO. Equal sizes therefore mean that
    // frmCertifications, reached through three groups, was stored once.
    for (const AGO& entry : gaAGO)
        names.insert(entry.sObj_Name.toLower());
    EXPECT_EQ(names.size(), gaAGO.size());
}

TEST_F(Permissions, ValuesCompareWithoutCase)
{
    struct Case {
        const char* permission;
        bool none;
        bool readOnly;
    };
    // An empty permission is neither None nor read-only, so code that needs to tell a missing
    // value from full access cannot rely on these two functions alone.
    const Case cases[] = {{"None", true, false}, {"NONE", true, false}, {"none", true, false},
                          {"RO", false, true},   {"ro", false, true},   {"Full", false, false},
                          {"", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(gbAGO_IsNone(QLatin1String(c.permission)), c.none) << c.permission;
        EXPECT_EQ(gbAGO_IsReadOnly(QLatin1String(c.permission)), c.readOnly) << c.permission;
    }
    // The lower-case 'none' has to win by its priority of 0 and still be understood as a refusal.
    // ZefraManager is loaded as well, so frmPersonOrgInfo stays allowed and shows that the refusal
    // covers the one object listed for Lower.
    sql("INSERT INTO tbl_zefra_uac_ago_groups VALUES ('Lower', 'none', 'none', 0)");
    sql("INSERT INTO tbl_zefra_uac_ago_groups_objects VALUES ('Lower', 'frmCertifications')");
    ASSERT_FALSE(glAGO_LoadGroups({"Lower", "ZefraManager"}));
    EXPECT_FALSE(gbAGO_Allows(QStringLiteral("frmCertifications")));
    EXPECT_TRUE(gbAGO_Allows(QStringLiteral("frmPersonOrgInfo")));
}

TEST_F(Permissions, AGroupNameWithAnApostropheIsAValueNotSql)
{
    // Doubled quotes are SQL's way of writing one apostrophe, so the stored name is O'Brien's) OR
    // (1=1, the same text that is passed to the load below. Were that text pasted into the query,
    // its apostrophe would end the string literal early.
    sql("INSERT INTO tbl_zefra_uac_ago_groups VALUES ('O''Brien''s) OR (1=1', 'Full', 'None', 0)");
    sql("INSERT INTO tbl_zefra_uac_ago_groups_objects VALUES ('O''Brien''s) OR (1=1', 'frmQuoted')");
    ASSERT_FALSE(glAGO_LoadGroups({"O'Brien's) OR (1=1"}));
    // One entry means that the name matched its own row and nothing else. Had the OR been read as
    // a condition, the objects of other groups would have come along.
    EXPECT_EQ(gaAGO.size(), 1);
    EXPECT_EQ(gsAGO_ObtainPermission(QStringLiteral("frmQuoted")), QStringLiteral("Full"));
    EXPECT_TRUE(recorder.uncheckedCount() == 0);
}

TEST_F(Permissions, AFailedLoadLeavesNoRightsOfThePreviousUser)
{
    // The manager's rights are loaded first because an empty gaAGO after a failure proves
    // something only if it was filled before.
    ASSERT_FALSE(glAGO_LoadGroups({"ZefraManager"}));
    ASSERT_TRUE(gbAGO_Allows(QStringLiteral("frmUsersAndGroups")));
    // Sounds are switched on so that the beeps can be counted at the end, and the title is set
    // because it becomes the first part of the error title, giving "Corvantis -- Error".
    gbSounds = true;
    gsTitle = QStringLiteral("Corvantis");

    // No group at all, then a database that cannot answer.
    EXPECT_TRUE(glAGO_LoadGroups({}));
    EXPECT_TRUE(gaAGO.isEmpty());
    // The rights are loaded again between the two failures. Otherwise the second failure would
    // find gaAGO already empty from the first and could not show that it clears anything.
    ASSERT_FALSE(glAGO_LoadGroups({"ZefraManager"}));
    sql("DROP TABLE tbl_zefra_uac_ago_groups_objects");
    EXPECT_TRUE(glAGO_LoadGroups({"ZefraManager"}));
    EXPECT_TRUE(gaAGO.isEmpty());
    // After a failure the state is the most restrictive one: no screen allowed, no data entry, and
    // OLA required. gbOLA_Required thus ends as true, unlike the other flag, so resetting both to
    // false would be wrong.
    EXPECT_FALSE(gbAGO_Allows(QStringLiteral("frmZefra_Main")));
    EXPECT_FALSE(gbAGO_DataEntry);
    EXPECT_TRUE(gbOLA_Required);

    // One message was raised for each failed load, in that order. The empty group list comes
    // first, the dropped table second, and the two beeps match them.
    const auto first = *recorder.takeNext();
    EXPECT_TRUE(first.text.contains(QStringLiteral(" -- "))) << first.text.toStdString();
    EXPECT_EQ(first.title, QStringLiteral("Corvantis -- Error"));
    EXPECT_EQ(first.icon(), QStringLiteral("Exclamation"));
    const auto second = *recorder.takeNext();
    EXPECT_TRUE(second.text.startsWith(QStringLiteral("3078 -- "))) << second.text.toStdString();
    EXPECT_EQ(recorder.takeBeeps(), 2);
}

TEST_F(Permissions, ThePersonClauseHasTheUserBound)
{
    // The apostrophe in the user's name shows that the name travels as a bound value: the clause
    // text holds a question mark, and the name appears unquoted in values().
    gsUser_Id = QStringLiteral("o'hara");
    AGO_DataFilter filter;
    filter.sCol_Person_Id = QStringLiteral("p_person_id");
    gAGO_DataFilter_AUG(filter);
    const QString condition = QStringLiteral("       Exists           (SELECT *         FROM   "
                                             "tbl_zefra_uac_aug_user_persons         WHERE  augup_user_id    = ?"
                                             "           AND  augup_person_id  =  p_person_id ) ");
    // The three fragments differ just in what stands before the condition: nothing, " WHERE " or a
    // single space. The spacing inside the text is compared exactly, so reformatting the SQL in
    // the builder breaks this test.
    EXPECT_EQ(filter.sClause.text(), condition);
    EXPECT_EQ(filter.sWhere_Clause.text(), QStringLiteral(" WHERE ") + condition);
    EXPECT_EQ(filter.sClause_Append.text(), QStringLiteral(" ") + condition);
    for (const eng::SqlFragment* f : {&filter.sClause, &filter.sWhere_Clause, &filter.sClause_Append})
        EXPECT_EQ(f->values(), QVariantList{QStringLiteral("o'hara")});

    sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, "
        "p_org_level2, p_org_level3, p_org_level4) VALUES "
        "('111111111', 'A', 'A', 'CA', 'X', 'X', 'X', 'X'), ('222222222', 'B', 'B', 'CA', 'X', 'X', 'X', 'X')");
    // The link is stored as O'HARA while gsUser_Id is o'hara, so the user must match without case.
    // The other person is linked to someone else and has to be filtered out, leaving 222222222 as
    // the single row.
    sql("INSERT INTO tbl_zefra_uac_aug_user_persons (augup_user_id, augup_person_id) VALUES "
        "('O''HARA', '222222222'), ('other', '111111111')");
    eng::Recordset rs = gdbApplication.openRecordset(
        eng::SqlFragment("SELECT p_person_id FROM tbl_zefra_persons") + filter.sWhere_Clause, eng::dbOpenForwardOnly);
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("222222222"));
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
}

TEST_F(Permissions, TheOrganisationClausePassesRecordsOfTheUsersUnits)
{
    gsUser_Id = QStringLiteral("clerk");
    AGO_DataFilter filter;
    filter.sCol_State_nwcg = QStringLiteral("r_state");
    filter.sCol_Org_Level1 = QStringLiteral("r_l1");
    filter.sCol_Org_Level2 = QStringLiteral("r_l2");
    filter.sCol_Org_Level3 = QStringLiteral("r_l3");
    filter.sCol_Org_Level4 = QStringLiteral("r_l4");
    gAGO_DataFilter_OLA(filter);
    EXPECT_TRUE(filter.sClause.text().startsWith(QStringLiteral("    EXISTS           (SELECT *         FROM   "
                                                                "tbl_zefra_uac_ola_user_org         WHERE  olauo_user_id     =  ?"
                                                                "           AND  olauo_state_nwcg  =   r_state ")))
        << filter.sClause.text().toStdString();
    EXPECT_TRUE(filter.sClause.text().endsWith(QStringLiteral(")")));
    // Here the append form equals the plain clause, with no extra space in front as the person
    // clause has. The clause text itself already begins with spaces.
    EXPECT_EQ(filter.sClause_Append.text(), filter.sClause.text());
    EXPECT_EQ(filter.sWhere_Clause.text(), QStringLiteral(" WHERE ") + filter.sClause.text());
    EXPECT_EQ(filter.sClause.values(), QVariantList{QStringLiteral("clerk")});

    // Each row grants a unit by state and four levels. The first covers all of FOR in CANOR, the
    // second uses the pattern S* at level 3, and the third belongs to another user, so its
    // wildcards must not help clerk.
    sql("INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_state_nwcg, olauo_org_level1, olauo_org_level2, "
        "olauo_org_level3, olauo_org_level4) VALUES "
        "('clerk', 'CANOR', 'FOR', '(Wildcard)', '(Wildcard)', '(Wildcard)'), "
        "('clerk', 'ORRSF', 'BLM', 'D1', 'S*', '(Placeholder)'), "
        "('other', 'WAOKF', '(Wildcard)', '(Wildcard)', '(Wildcard)', '(Wildcard)')");
    gdbApplication.executeScript(QStringLiteral("CREATE TABLE rec (r_state TEXT, r_l1 TEXT, r_l2 TEXT, r_l3 TEXT, r_l4 TEXT)"));
    struct Case {
        const char* state;
        const char* l1;
        const char* l2;
        const char* l3;
        const char* l4;
        bool passes;
    };
    const Case cases[] = {
        {"CANOR", "FOR", "ANY", "THING", "AT ALL", true}, // wildcards below level 1
        {"canor", "for", "x", "y", "z", true},            // text compares without case
        {"CANOR", "BLM", "x", "y", "z", false},           // another level-1 unit
        {"CANORX", "FOR", "x", "y", "z", false},          // the state must be equal, not alike
        {"ORRSF", "BLM", "D1", "Sxyz", "(Placeholder)", true}, // a level is a LIKE pattern
        {"ORRSF", "BLM", "D1", "Txyz", "(Placeholder)", false},
        {"ORRSF", "BLM", "D2", "S1", "(Placeholder)", false},
        {"WAOKF", "A", "B", "C", "D", false},              // another user's unit
    };
    for (const Case& c : cases) {
        sql("DELETE FROM rec");
        sql("INSERT INTO rec VALUES (?, ?, ?, ?, ?)", {c.state, c.l1, c.l2, c.l3, c.l4});
        // rec holds exactly one row at this point, so the count is 1 when the filter passes it and
        // 0 when it does not. For ORRSF, BLM, D1, the third level Sxyz fits S* and counts 1, while
        // Txyz counts 0.
        const int count =
            gdbApplication.lookup(eng::SqlFragment("SELECT count(*) FROM rec") + filter.sWhere_Clause).toInt();
        EXPECT_EQ(count, c.passes ? 1 : 0) << c.state << " " << c.l1 << " " << c.l2 << " " << c.l3 << " " << c.l4;
    }
}

TEST_F(Permissions, UserHasPersonAsksOnlyWhenToldTo)
{
    sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, "
        "p_org_level2, p_org_level3, p_org_level4) VALUES ('111111111', 'A', 'A', 'CA', 'X', 'X', 'X', 'X')");
    sql("INSERT INTO tbl_zefra_uac_aug_user_persons (augup_user_id, augup_person_id) VALUES ('linked', '111111111')");
    gbSounds = true;

    gsUser_Id = QStringLiteral("linked");
    // The first argument says whether a missing person is reported, the second is the message and
    // the third its title. Passing "0" as the message selects the standard text.
    EXPECT_TRUE(gbAUG_UserHasPerson(true, QStringLiteral("0"), QStringLiteral("Person/Org")));
    gsUser_Id = QStringLiteral("loner");
    EXPECT_FALSE(gbAUG_UserHasPerson(false, QStringLiteral("0"), QStringLiteral("User-Person Does Not Exist")));
    // This has to be checked before the next call, which does show a message. Up to here the
    // linked user and the silent question must have left nothing in the recorder.
    EXPECT_TRUE(recorder.uncheckedCount() == 0);
    EXPECT_FALSE(gbAUG_UserHasPerson(true, QStringLiteral("0"), QStringLiteral("Certifications")));
    const auto standard = *recorder.takeNext();
    EXPECT_EQ(standard.text, QStringLiteral("You Must be Associated with a Person before you can utilize this function."));
    EXPECT_EQ(standard.title, QStringLiteral("Certifications"));
    EXPECT_EQ(standard.icon(), QStringLiteral("Information"));
    EXPECT_FALSE(gbAUG_UserHasPerson(true, QStringLiteral("Own words."), QStringLiteral("T")));
    EXPECT_EQ(recorder.takeNext()->text, QStringLiteral("Own words."));
    // Two beeps for two messages: the linked user and the call told not to report made no sound.
    EXPECT_EQ(recorder.takeBeeps(), 2);
    // A database that cannot answer: false, silently.
    sql("DROP TABLE tbl_zefra_uac_aug_user_persons");
    EXPECT_FALSE(gbAUG_UserHasPerson(true, QStringLiteral("0"), QStringLiteral("T")));
    EXPECT_TRUE(recorder.uncheckedCount() == 0);
}

// A group's filter in any letter case limits as the named filter does: "ola" is no way around "OLA".
TEST_F(Permissions, DataFilterValuesCompareWithoutCase)
{
    // The three groups share priority 0, which causes no tie because each object is listed for a
    // single group.
    sql("INSERT INTO tbl_zefra_uac_ago_groups VALUES ('Lower', 'Full', 'ola', 0), ('Upper', 'Full', 'SELF', 0), "
        "('Other', 'Full', 'Everything', 0)");
    sql("INSERT INTO tbl_zefra_uac_ago_groups_objects VALUES ('Lower', 'frmA'), ('Upper', 'frmB'), ('Other', 'frmC')");
    ASSERT_FALSE(glAGO_LoadGroups({"Lower", "Upper", "Other"}));
    // The stored 'ola' and 'SELF' come back in the spelling of the constants, so callers can
    // compare the result directly. 'Everything' matches neither constant, comes back as stored and
    // yields an empty clause.
    EXPECT_EQ(gsAGO_ObtainDataFilter(QStringLiteral("frmA")), gsAGO_FilterOLA);
    EXPECT_EQ(gsAGO_ObtainDataFilter(QStringLiteral("frmB")), gsAGO_FilterSelf);
    EXPECT_EQ(gsAGO_ObtainDataFilter(QStringLiteral("frmC")), QStringLiteral("Everything"));
    EXPECT_FALSE(gAGO_DataFilter_Persons(gsAGO_ObtainDataFilter(QStringLiteral("frmA"))).sClause.isEmpty());
    EXPECT_FALSE(gAGO_DataFilter_Persons(gsAGO_ObtainDataFilter(QStringLiteral("frmB"))).sClause.isEmpty());
    EXPECT_TRUE(gAGO_DataFilter_Persons(gsAGO_ObtainDataFilter(QStringLiteral("frmC"))).sClause.isEmpty());
}

// Rows of another table keyed by a person pass when their person does; a row whose person is
// missing passes no filter.
TEST_F(Permissions, PersonRowsKeepToTheirPersonsFilter)
{
    gsUser_Id = QStringLiteral("clerk");
    // Each person fits a different rule for clerk. 111111111 is in CANOR and FOR, the granted
    // unit; 222222222 has the right state but the wrong level 1; 333333333 is outside the unit but
    // linked to clerk as their own person.
    sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, "
        "p_org_level2, p_org_level3, p_org_level4) VALUES "
        "('111111111', 'A', 'A', 'CANOR', 'FOR', 'X', 'X', 'X'), ('222222222', 'B', 'B', 'CANOR', 'BLM', 'X', 'X', 'X'), "
        "('333333333', 'C', 'C', 'ORRSF', 'FOR', 'X', 'X', 'X')");
    sql("INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_state_nwcg, olauo_org_level1, olauo_org_level2, "
        "olauo_org_level3, olauo_org_level4) VALUES ('clerk', 'CANOR', 'FOR', '(Wildcard)', '(Wildcard)', '(Wildcard)')");
    sql("INSERT INTO tbl_zefra_uac_aug_user_persons (augup_user_id, augup_person_id) VALUES ('clerk', '333333333')");
    gdbApplication.executeScript(QStringLiteral("CREATE TABLE rows_of (r_person TEXT)"));
    // 111111111 appears twice to show that filtering neither merges nor multiplies rows, and
    // 999999999 has no persons row, so it turns up just under None.
    sql("INSERT INTO rows_of VALUES ('111111111'), ('222222222'), ('333333333'), ('999999999'), ('111111111')");
    struct Case {
        const char* filter;
        const char* passing;
    };
    const Case cases[] = {
        {"OLA", "111111111,111111111"},
        {"Self", "333333333"},
        {"None", "111111111,111111111,222222222,333333333,999999999"},
    };
    for (const Case& c : cases) {
        const eng::SqlFragment condition = gsAGO_DataFilter_PersonRows(QLatin1String(c.filter), QStringLiteral("r_person"));
        eng::SqlFragment query("SELECT r_person FROM rows_of");
        // None gives an empty condition, and a WHERE with nothing after it would not be valid SQL,
        // so the keyword is added together with the condition.
        if (!condition.isEmpty())
            query += eng::SqlFragment(" WHERE ") + condition;
        // The result is compared as one joined string, so the rows need a fixed order.
        query.append(QStringLiteral(" ORDER BY 1"));
        QStringList got;
        eng::Recordset rs = gdbApplication.openRecordset(query, eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            got << rs.value(0).toString();
        EXPECT_EQ(got.join(u','), QLatin1String(c.passing)) << c.filter;
        // qstrcmp returns 0 for equal strings, so clerk is expected among the bound values for OLA
        // and Self and absent for None.
        EXPECT_EQ(condition.values().contains(QStringLiteral("clerk")), qstrcmp(c.filter, "None") != 0) << c.filter;
    }
}
