/*
 * Checks the rows that the scripts deliver, mostly in the application database, against lists
 * written out in the tests. Each test queries its own freshly loaded database, which the fixture
 * prepares. Where order or repeats matter the tests compare rows or counts; elsewhere they fold
 * the first column into a set, so that both drop out. Values come back as text, which is why
 * numbers are expected as strings such as "5". Several checks read names from one table and look
 * them up in another table or in the SQLite catalogue.
 */
#include <gtest/gtest.h>

#include "SchemaDb.h"

#include <cctype>
#include <set>

using namespace schematest;

namespace {

// Every object the permission model names, and the administration objects among them.
const std::set<std::string> kScreenObjects = {
    "frmZefra_Main", "frmPersonOrgInfo", "frmCertifications", "frmPostFitnessResults",
    "frmPostExperience", "frmRptReq_Generic", "frmStation_info", "frmRefData_courses_equivalencies",
    "frmRefData_courses_prereq", "frmRefData_jobs_currency", "frmRefData_jobs_prereq",
    "frmTraining_WorkforceRequirements", "frmTraining_NeedsAnalysis", "frmTraining_StudentSelections",
    "frmTraining_InstructorQuals", "frmTraining_scheduled", "frmTraining_PostCourseResults",
    "frmInstrCoord", "frmPlanTraining", "frmIndividualRossSel", "frmGroupRossExport",
    "frmIndividualRossDelete", "frmGroupRossDelete"};
// Expected of a group only if its administration flag is set; for the others the exact set
// comparison fails when one of these names turns up.
const std::set<std::string> kAdministrationObjects = {
    "frmUsersAndGroups", "frmOLA_User_Org", "frmImpExp", "frmCompact", "frmPreferences"};

// Keeps the first value of each row, so repeated values collapse into one and the result order is
// lost; callers that must notice duplicates add a count. The set compares by exact case.
std::set<std::string> column(Db& db, const std::string& sql)
{
    std::set<std::string> values;
    for (const auto& row : db.rows(sql))
        values.insert(row.at(0));
    return values;
}

class ReferenceRows : public ::testing::Test {
protected:
    void SetUp() override { db.loadApplication(); }
    Db db;
};

}  // namespace

// The loop looks groups up by id and would not notice an extra one, so the count of five is
// checked first. Objects are then compared as whole sets: a missing grant and a surplus grant both
// fail.
TEST_F(ReferenceRows, GroupsCarryTheirPermissionFilterAndEveryObject)
{
    struct Group {
        const char* id;
        const char* permission;
        const char* filter;
        bool administration;
    };
    const Group groups[] = {
        {"ZefraManager", "Full", "None", true},
        {"ZefraDataEntry", "Full", "OLA", false},
        {"ZefraView", "RO", "OLA", false},
        {"ZefraDataEntryPrivate", "Full", "Self", false},
        {"ZefraViewPrivate", "RO", "Self", false},
    };
    const auto referenceObjects = column(db, "SELECT rdo_obj_name FROM tbl_zefra_refdata_objects");
    ASSERT_FALSE(referenceObjects.empty());
    // The reports the report window lists, for every group.
    const auto reportObjects = column(db, "SELECT agoo_obj_name FROM tbl_zefra_uac_ago_objects WHERE agoo_obj_type = 'acReport'");
    EXPECT_EQ(reportObjects.size(), 28u);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_uac_ago_groups"), "5");

    for (const auto& group : groups) {
        SCOPED_TRACE(group.id);
        const auto row = db.rows(std::string("SELECT agog_Permission, agog_data_filter FROM tbl_zefra_uac_ago_groups"
                                             " WHERE agog_Group_Id = '") + group.id + "'");
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0], (Row{group.permission, group.filter}));

        // A fresh copy for each group; otherwise the administration names added for ZefraManager,
        // the first group, would still be expected of ZefraDataEntry.
        auto expected = kScreenObjects;
        expected.insert(referenceObjects.begin(), referenceObjects.end());
        expected.insert(reportObjects.begin(), reportObjects.end());
        if (group.administration)
            expected.insert(kAdministrationObjects.begin(), kAdministrationObjects.end());
        EXPECT_EQ(column(db, std::string("SELECT agogo_obj_name FROM tbl_zefra_uac_ago_groups_objects"
                                         " WHERE agogo_group_id = '") + group.id + "'"),
                  expected);
    }
}

// Repeats the permission query and takes the first row for the wanted object. That row is used
// whole: ZefraView (RO, OLA) with ZefraDataEntryPrivate (Full, Self) gives Full with Self and not
// Full with OLA, because values of two groups are not mixed.
TEST_F(ReferenceRows, WiderGroupDecidesWhenAUserIsInSeveral)
{
    // The permission load: per object the row of the lowest priority among the user's groups.
    auto decide = [this](const std::string& groupList, const std::string& object) {
        // groupList goes into the IN list as it stands, so its ids need their own quotes. 'Users'
        // is not one of the five groups in the table, so the join yields nothing for it and the
        // other ids decide.
        const auto rows = db.rows(
            "SELECT agogo_obj_name, agog_Permission, agog_data_filter, agogo_group_id"
            " FROM tbl_zefra_uac_ago_groups INNER JOIN tbl_zefra_uac_ago_groups_objects"
            " ON tbl_zefra_uac_ago_groups.agog_Group_Id = tbl_zefra_uac_ago_groups_objects.agogo_group_id"
            " WHERE agog_Group_Id IN (" + groupList + ") ORDER BY agogo_obj_name, agog_MemberShip_Priority");
        // Rows of one object arrive by rising priority number, so the first match wins and later
        // ones are ignored. The match is by exact case.
        for (const auto& row : rows) {
            if (row[0] == object)
                return Row{row[1], row[2], row[3]};
        }
        // No group in the list grants the object, as for frmCompact with ZefraDataEntry.
        return Row{"None", "None", ""};
    };
    struct Case {
        const char* groups;
        const char* object;
        Row decided;
    };
    const Case cases[] = {
        {"'Users', 'ZefraView', 'ZefraManager'", "frmCertifications", {"Full", "None", "ZefraManager"}},
        {"'ZefraView', 'ZefraDataEntry'", "frmPersonOrgInfo", {"Full", "OLA", "ZefraDataEntry"}},
        {"'ZefraViewPrivate', 'ZefraDataEntryPrivate'", "frmCertifications", {"Full", "Self", "ZefraDataEntryPrivate"}},
        {"'ZefraView', 'ZefraDataEntryPrivate'", "frmPersonOrgInfo", {"Full", "Self", "ZefraDataEntryPrivate"}},
        {"'Users', 'ZefraView'", "frmZefra_Main", {"RO", "OLA", "ZefraView"}},
        {"'Users', 'ZefraView'", "frmUsersAndGroups", {"None", "None", ""}},
        {"'Users', 'ZefraDataEntry'", "frmCompact", {"None", "None", ""}},
        {"'ZefraManager'", "frmPreferences", {"Full", "None", "ZefraManager"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decide(c.groups, c.object), c.decided) << c.groups << " / " << c.object;
}

TEST_F(ReferenceRows, ParametersHoldTheSettingsAndTheCounter)
{
    // The whole table is compared, so an additional key fails too. The hyphen sorts before the
    // underscore, which puts ptas--duration_mm ahead of ptas_expire_warn_mm.
    EXPECT_EQ(db.rows("SELECT PT_Key, PT_Value FROM tbl_zefra_parameters ORDER BY PT_Key"),
              (std::vector<Row>{{"pq_expire_warn_mm", "3"},
                                {"ptas--duration_mm", "36"},
                                {"ptas_expire_warn_mm", "3"},
                                {"si_station_id", "0"}}));
}

TEST_F(ReferenceRows, VersionsSuitThisProgram)
{
    // The application database: its first digit is the program's major number.
    const std::string application = db.scalar("SELECT * FROM tbl_zefra_version_info LIMIT 1");
    // Skips any leading text: in "v2.1" the digit found is the 2. One digit is read, so this can
    // match a major number from 0 to 9.
    const auto digit = application.find_first_of("0123456789");
    ASSERT_NE(digit, std::string::npos);
    EXPECT_EQ(application[digit] - '0', ZEFRA_VERSION_MAJOR);

    // The reports database: its first three digits, as a number, are not above the program's.
    Db reports;
    ASSERT_EQ(reports.exec(script("reports.sql")), "");
    ASSERT_EQ(reports.exec(script("reports_rows.sql")), "");
    std::string digits;
    // Collects the first three digits and passes over the separators, so "1.2.3" becomes "123".
    // The cast is needed because isdigit is undefined for negative char values other than EOF.
    for (char c : reports.scalar("SELECT * FROM tbl_zefra_version_rpts LIMIT 1")) {
        if (std::isdigit(static_cast<unsigned char>(c)) && digits.size() < 3)
            digits += c;
    }
    const std::string program = std::to_string(ZEFRA_VERSION_MAJOR) + std::to_string(ZEFRA_VERSION_MINOR) +
                                std::to_string(ZEFRA_VERSION_REVISION);
    ASSERT_EQ(digits.size(), 3u);
    // The two numbers must be equal. The program side joins its three parts without padding, so 1,
    // 2 and 3 give 123, while 1, 10 and 0 would give 1100 and match no three-digit number.
    EXPECT_EQ(std::stoi(digits), std::stoi(program));
}

TEST_F(ReferenceRows, CodeTablesHoldTheirSystemRows)
{
    // The level number forms both the column and the table name: level 2 reads org_level2_abbrev
    // from tbl_zefra_orgs_level2. Values other than the two special ones fail the comparison.
    for (int level = 1; level <= 4; ++level) {
        const std::string n = std::to_string(level);
        EXPECT_EQ(column(db, "SELECT org_level" + n + "_abbrev FROM tbl_zefra_orgs_level" + n),
                  (std::set<std::string>{"(Placeholder)", "(Wildcard)"}))
            << "level " << level;
    }
    EXPECT_EQ(db.rows("SELECT state_nwcg, state_nwcg_name FROM tbl_zefra_nwcgs"),
              (std::vector<Row>{{"*", "wildcard"}}));
    EXPECT_EQ(column(db, "SELECT augeu_user_id FROM tbl_zefra_uac_aug_Excluded_Users"),
              (std::set<std::string>{"ZefraOwner"}));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_uac_aug_excluded_groups"), "0");
}

TEST_F(ReferenceRows, ReferenceEditorEntriesNameRealTablesAndFields)
{
    const auto entries = db.rows("SELECT rdo_obj_name, rdo_table_name FROM tbl_zefra_refdata_objects");
    ASSERT_FALSE(entries.empty());
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry[0]);
        const auto fields = column(db, "SELECT name FROM pragma_table_info('" + entry[1] + "')");
        ASSERT_FALSE(fields.empty()) << "no table " << entry[1];
        const auto cols = column(db, "SELECT rdoc_datafield FROM tbl_zefra_refdata_object_cols"
                                     " WHERE rdoc_obj_name = '" + entry[0] + "'");
        // Both directions count: a field the editor omits fails just like an entry for a field the
        // table lacks.
        EXPECT_EQ(cols, fields);
    }
    // count(DISTINCT) skips nulls while count(*) does not, so a missing menu number fails here as
    // well as a repeated one.
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT rdo_menu_seq) = count(*) FROM tbl_zefra_refdata_objects"), "1");
}

TEST_F(ReferenceRows, CodesTheProgramTestsAreDelivered)
{
    struct Case {
        const char* query;
        std::vector<Row> expected;
    };
    // Queries without WHERE pin the whole table; those with WHERE ask just for the one code, and
    // other codes may stand beside it. Fitness rows must sort by number, so that 255 follows 3.
    const Case cases[] = {
        {"SELECT qual_type FROM tbl_zefra_qual_types ORDER BY 1", {{"JOB"}, {"TRN"}}},
        {"SELECT exp_type FROM tbl_zefra_exp_types WHERE exp_type = 'TRN'", {{"TRN"}}},
        {"SELECT eval_code FROM tbl_zefra_evaluations WHERE eval_code = 'U'", {{"U"}}},
        {"SELECT phone_number_type FROM tbl_zefra_phone_number_types ORDER BY 1",
         {{"FAX"}, {"HOME"}, {"PAGER"}, {"WORK"}}},
        // Periods in months; a smaller ranking is the harder level and "N" meets only itself.
        {"SELECT fitness_code, fitness_period, fitness_ranking FROM tbl_zefra_fitness_levels ORDER BY fitness_ranking",
         {{"A", "12", "1"}, {"M", "12", "2"}, {"L", "12", "3"}, {"N", "0", "255"}}},
        {"SELECT standard_name FROM tbl_zefra_standards_picklist ORDER BY 1",
         {{"Agency"}, {"National"}, {"Region"}, {"State"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db.rows(c.query), c.expected) << c.query;
}

TEST_F(ReferenceRows, EveryReferenceTableHasOneEditorEntry)
{
    const std::set<std::string> tables = {
        "tbl_zefra_nwcgs", "tbl_zefra_orgs_level1", "tbl_zefra_orgs_level2", "tbl_zefra_orgs_level3",
        "tbl_zefra_orgs_level4", "tbl_zefra_jobs_skills", "tbl_zefra_courses", "tbl_zefra_standards_picklist",
        "tbl_zefra_risk_types", "tbl_zefra_exp_types", "tbl_zefra_evaluations", "tbl_zefra_qual_types",
        "tbl_zefra_fitness_levels", "tbl_zefra_certifiers", "tbl_zefra_issuers", "tbl_zefra_training_locations",
        "tbl_zefra_instructor_qualification_levels", "tbl_zefra_employment_statuses", "tbl_zefra_jet_ports",
        "tbl_zefra_phone_number_types", "tbl_zefra_incident_fuel_types", "tbl_zefra_incident_size_classes",
        "tbl_zefra_incident_mgmt_levels", "tbl_zefra_incidents"};
    EXPECT_EQ(column(db, "SELECT rdo_table_name FROM tbl_zefra_refdata_objects"), tables);
    // The set above hides a table entered twice; the count, which must equal the 24 names, reveals
    // it.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_refdata_objects"), std::to_string(tables.size()));
    // The unit code tables keep the first five menu places.
    EXPECT_EQ(db.rows("SELECT rdo_table_name FROM tbl_zefra_refdata_objects ORDER BY rdo_menu_seq LIMIT 5"),
              (std::vector<Row>{{"tbl_zefra_nwcgs"},
                                {"tbl_zefra_orgs_level1"},
                                {"tbl_zefra_orgs_level2"},
                                {"tbl_zefra_orgs_level3"},
                                {"tbl_zefra_orgs_level4"}}));
}

TEST_F(ReferenceRows, DropDownsOfTheEditorNameRealListsAndFields)
{
    // The LEFT JOIN keeps a column whose list has no definition and gives it a null table name,
    // which the kNull check below reports. An inner join would drop that row unseen.
    const auto used = db.rows("SELECT rdoc_obj_name, rdoc_datafield, rdoc_dropdown_name,"
                              " rdoc_dropdown_bound_column_name, rdoc_dropdown_LimitToList, rdd_table_name"
                              " FROM tbl_zefra_refdata_object_cols LEFT JOIN tbl_zefra_refdata_dropdowns"
                              " ON rdd_dropdown_name = rdoc_dropdown_name WHERE rdoc_dropdown_name IS NOT NULL");
    ASSERT_FALSE(used.empty());
    for (const auto& row : used) {
        SCOPED_TRACE(row[0] + "." + row[1]);
        ASSERT_NE(row[5], kNull) << "no definition " << row[2];
        EXPECT_TRUE(row[4] == "0" || row[4] == "-1" || row[4] == "-2") << row[4];
        const auto fields = column(db, "SELECT name FROM pragma_table_info('" + row[5] + "')");
        EXPECT_EQ(fields.count(row[3]), 1u) << row[3];
        const auto listFields =
            column(db, "SELECT rddc_datafield FROM tbl_zefra_refdata_dropdown_cols WHERE rddc_dropdown_name = '" +
                           row[2] + "'");
        ASSERT_FALSE(listFields.empty());
        for (const auto& field : listFields)
            EXPECT_EQ(fields.count(field), 1u) << field;
    }
    // The editor owns five lists.
    EXPECT_EQ(db.scalar("SELECT max(n) FROM (SELECT count(*) AS n FROM tbl_zefra_refdata_object_cols"
                        " WHERE rdoc_dropdown_name IS NOT NULL GROUP BY rdoc_obj_name)"),
              "4");
    // A column the database ties to a code table checks its list; none is left unchecked by mistake.
    EXPECT_EQ(column(db, "SELECT rdoc_datafield FROM tbl_zefra_refdata_object_cols"
                         " WHERE rdoc_dropdown_LimitToList <> 0"),
              (std::set<std::string>{"risk_type", "job_fitness_requirement", "incident_risk_type",
                                     "incident_fuel_type", "incident_size_class", "incident_mgmt_level"}));
}
