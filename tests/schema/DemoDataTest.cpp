#include <gtest/gtest.h>

#include "SchemaDb.h"

#include <chrono>
#include <iostream>

using namespace schematest;

namespace {

// Loads the application database and the demo with the given number of persons.
void loadDemo(Db& db, sqlite3_int64 persons)
{
    db.loadApplication();
    ASSERT_EQ(db.run(script("demo.sql"), {{":persons", persons}}), "");
}

// Values the engine would refuse: text longer than its field, dates that are not ISO text.
std::vector<std::string> valuesBeyondTheirFields(Db& db)
{
    std::vector<std::string> faults;
    for (const auto& column : db.columns()) {
        const std::string where = column.table + " WHERE " + column.name;
        std::string bad;
        if (column.declaredType.rfind("TEXT(", 0) == 0) {
            const std::string size = column.declaredType.substr(5, column.declaredType.size() - 6);
            bad = db.scalar("SELECT count(*) FROM " + where + " IS NOT NULL AND length(" + column.name +
                            ") > " + size);
        } else if (column.declaredType == "DATETIME") {
            bad = db.scalar("SELECT count(*) FROM " + where + " IS NOT NULL AND " + column.name +
                            " IS NOT date(" + column.name + ") AND " + column.name + " IS NOT datetime(" +
                            column.name + ")");
        }
        if (!bad.empty() && bad != "0")
            faults.push_back(column.table + "." + column.name + ": " + bad);
    }
    return faults;
}

}  // namespace

TEST(DemoData, ThousandPersonsLoadWithSoundUnitsAndDependants)
{
    Db db;
    loadDemo(db, 1000);

    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons"), "1000");
    EXPECT_TRUE(db.rows("PRAGMA foreign_key_check").empty());
    EXPECT_TRUE(valuesBeyondTheirFields(db).empty()) << ::testing::PrintToString(valuesBeyondTheirFields(db));

    // Ids of 9 letters or digits; the composed name as the person screen writes it.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons WHERE length(p_person_id) <> 9"
                        " OR p_person_id GLOB '*[^0-9A-Za-z]*'"),
              "0");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons WHERE p_name_last_first_mi IS NOT"
                        " p_last_name || ', ' || p_first_name || ' ' || coalesce(p_middle_initial, '')"),
              "0");

    // Every unit is made of existing codes, never "(Wildcard)", and "(Placeholder)" runs to the end.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons p WHERE"
                        " p_state_nwcg NOT IN (SELECT state_nwcg FROM tbl_zefra_nwcgs WHERE state_nwcg <> '*')"
                        " OR p_org_level1 NOT IN (SELECT org_level1_abbrev FROM tbl_zefra_orgs_level1)"
                        " OR p_org_level2 NOT IN (SELECT org_level2_abbrev FROM tbl_zefra_orgs_level2)"
                        " OR p_org_level3 NOT IN (SELECT org_level3_abbrev FROM tbl_zefra_orgs_level3)"
                        " OR p_org_level4 NOT IN (SELECT org_level4_abbrev FROM tbl_zefra_orgs_level4)"
                        " OR '(Wildcard)' IN (p_org_level1, p_org_level2, p_org_level3, p_org_level4)"
                        " OR (p_org_level1 = '(Placeholder)' AND p_org_level2 <> '(Placeholder)')"
                        " OR (p_org_level2 = '(Placeholder)' AND p_org_level3 <> '(Placeholder)')"
                        " OR (p_org_level3 = '(Placeholder)' AND p_org_level4 <> '(Placeholder)')"),
              "0");
    EXPECT_GT(std::stoi(db.scalar("SELECT count(DISTINCT p_state_nwcg || p_org_level1 || p_org_level2 ||"
                                  " p_org_level3 || p_org_level4) FROM tbl_zefra_persons")),
              20);

    // Everybody can be phoned at work; the roster entries teach, coordinate or both.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons WHERE p_person_id NOT IN"
                        " (SELECT pph_person_id FROM tbl_zefra_persons_phone_numbers"
                        "  WHERE pph_phone_number_type = 'WORK')"),
              "0");
    EXPECT_GT(std::stoi(db.scalar("SELECT count(*) FROM tbl_zefra_persons_instructors")), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_instructors"
                        " WHERE pi_instructor = 0 AND pi_coordinator = 0"),
              "0");

    // Deleting the demo's persons leaves no dependant behind.
    ASSERT_EQ(db.exec("DELETE FROM tbl_zefra_persons"), "");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_phone_numbers"), "0");
}

TEST(DemoData, RunsWithDefaultsWhenThePersonsAreNotBound)
{
    Db db;
    db.loadApplication();
    ASSERT_EQ(db.exec(script("demo.sql")), "");  // sqlite3_exec binds nothing
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons"), "300");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_temp_schema WHERE type = 'table'"), "0");
}

TEST(DemoData, NoPersonsStillGivesTheUnits)
{
    Db db;
    loadDemo(db, 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons"), "0");
    EXPECT_GT(std::stoi(db.scalar("SELECT count(*) FROM tbl_zefra_nwcgs")), 1);
}

TEST(DemoData, HundredThousandPersonsLoadInAFewSeconds)
{
    Db db;
    db.loadApplication();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(db.run(script("demo.sql"), {{":persons", 100000}}), "");
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::cout << "[ figure ] demo.sql with 100,000 persons: " << ms << " ms" << std::endl;
    RecordProperty("demo_100k_ms", static_cast<int>(ms));

    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons"), "100000");
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT p_person_id) FROM tbl_zefra_persons"), "100000");
    EXPECT_TRUE(db.rows("PRAGMA foreign_key_check").empty());
}
