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
const std::set<std::string> kAdministrationObjects = {
    "frmUsersAndGroups", "frmOLA_User_Org", "frmImpExp", "frmCompact", "frmPreferences"};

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
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_uac_ago_groups"), "5");

    for (const auto& group : groups) {
        SCOPED_TRACE(group.id);
        const auto row = db.rows(std::string("SELECT agog_Permission, agog_data_filter FROM tbl_zefra_uac_ago_groups"
                                             " WHERE agog_Group_Id = '") + group.id + "'");
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0], (Row{group.permission, group.filter}));

        auto expected = kScreenObjects;
        expected.insert(referenceObjects.begin(), referenceObjects.end());
        if (group.administration)
            expected.insert(kAdministrationObjects.begin(), kAdministrationObjects.end());
        EXPECT_EQ(column(db, std::string("SELECT agogo_obj_name FROM tbl_zefra_uac_ago_groups_objects"
                                         " WHERE agogo_group_id = '") + group.id + "'"),
                  expected);
    }
}

TEST_F(ReferenceRows, WiderGroupDecidesWhenAUserIsInSeveral)
{
    // The permission load: per object the row of the lowest priority among the user's groups.
    auto decide = [this](const std::string& groupList, const std::string& object) {
        const auto rows = db.rows(
            "SELECT agogo_obj_name, agog_Permission, agog_data_filter, agogo_group_id"
            " FROM tbl_zefra_uac_ago_groups INNER JOIN tbl_zefra_uac_ago_groups_objects"
            " ON tbl_zefra_uac_ago_groups.agog_Group_Id = tbl_zefra_uac_ago_groups_objects.agogo_group_id"
            " WHERE agog_Group_Id IN (" + groupList + ") ORDER BY agogo_obj_name, agog_MemberShip_Priority");
        for (const auto& row : rows) {
            if (row[0] == object)
                return Row{row[1], row[2], row[3]};
        }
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
    const auto digit = application.find_first_of("0123456789");
    ASSERT_NE(digit, std::string::npos);
    EXPECT_EQ(application[digit] - '0', ZEFRA_VERSION_MAJOR);

    // The reports database: its first three digits, as a number, are not above the program's.
    Db reports;
    ASSERT_EQ(reports.exec(script("reports.sql")), "");
    ASSERT_EQ(reports.exec(script("reports_rows.sql")), "");
    std::string digits;
    for (char c : reports.scalar("SELECT * FROM tbl_zefra_version_rpts LIMIT 1")) {
        if (std::isdigit(static_cast<unsigned char>(c)) && digits.size() < 3)
            digits += c;
    }
    const std::string program = std::to_string(ZEFRA_VERSION_MAJOR) + std::to_string(ZEFRA_VERSION_MINOR) +
                                std::to_string(ZEFRA_VERSION_REVISION);
    ASSERT_EQ(digits.size(), 3u);
    EXPECT_EQ(std::stoi(digits), std::stoi(program));
}

TEST_F(ReferenceRows, CodeTablesHoldTheirSystemRows)
{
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
        EXPECT_EQ(cols, fields);
    }
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT rdo_menu_seq) = count(*) FROM tbl_zefra_refdata_objects"), "1");
}
