#include <gtest/gtest.h>

#include "SchemaDb.h"

using namespace schematest;

namespace {

// The demo is dated by the program's clock, which binds the day and the time it is made: here the
// real day, as the checks below read it.
std::map<std::string, Db::Value> madeToday(Db& db)
{
    return {{":today", db.scalar("SELECT date('now')")}, {":stamp", db.scalar("SELECT datetime('now')")}};
}

// Loads the application database and the demo with the given number of persons.
void loadDemo(Db& db, sqlite3_int64 persons)
{
    db.loadApplication();
    std::map<std::string, Db::Value> params = madeToday(db);
    params[":persons"] = persons;
    ASSERT_EQ(db.run(script("demo.sql"), params), "");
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

    // Every scheduled course has planned trainees tied to it (course, start date, facility), and
    // some roster instructors are qualified to teach the courses, some no longer.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_training_scheduled AS ts WHERE NOT EXISTS"
                        " (SELECT * FROM tbl_zefra_persons_training WHERE ptra_course_code = ts.ts_course_code"
                        "  AND ptra_course_risk_type = ts.ts_risk_type AND ptra_planned_date = ts.ts_start_date"
                        "  AND ptra_course_location = ts.ts_facility_name AND ptra_completed_date IS NULL)"),
              "0");
    EXPECT_EQ(db.rows("SELECT count(*) > 0, sum(piq_expiration_date < date('now')) > 0, sum(piq_expiration_date >= date('now')) > 0"
                      " FROM tbl_zefra_persons_instructor_qualifications"),
              (std::vector<Row>{{"1", "1", "1"}}));
    // Every unit with a roster entry has an instructor qualified to teach in force, the
    // administrator's home unit (Lakeview) among them.
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT p.p_state_nwcg) FROM tbl_zefra_persons_instructors pi"
                        " JOIN tbl_zefra_persons p ON p.p_person_id = pi.pi_person_id WHERE NOT EXISTS"
                        " (SELECT 1 FROM tbl_zefra_persons_instructors i JOIN tbl_zefra_persons x ON x.p_person_id = i.pi_person_id"
                        "  JOIN tbl_zefra_persons_instructor_qualifications q ON q.piq_person_id = i.pi_person_id"
                        "  WHERE x.p_state_nwcg = p.p_state_nwcg AND q.piq_expiration_date >= date('now'))"),
              "0");
    EXPECT_NE(db.scalar("SELECT count(*) FROM tbl_zefra_persons_instructors pi JOIN tbl_zefra_persons p"
                        " ON p.p_person_id = pi.pi_person_id WHERE p.p_state_nwcg = 'ZQLAKE'"),
              "0");
    // The reports read the roster names of a course's instructor and coordinator.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM qry_zefra_training_scheduled AS q JOIN tbl_zefra_persons_instructors AS pi"
                        " ON pi.pi_person_id = q.ts_instructor_id WHERE q.ts_instructor IS NOT pi.pi_name_last_first_mi"),
              "0");
    EXPECT_GT(std::stoi(db.scalar("SELECT count(ts_instructor) FROM qry_zefra_training_scheduled")), 0);

    // Deleting the demo's persons leaves no dependant behind.
    ASSERT_EQ(db.exec("DELETE FROM tbl_zefra_persons"), "");
    for (const char* table : {"tbl_zefra_persons_phone_numbers", "tbl_zefra_persons_quals", "tbl_zefra_persons_training",
                              "tbl_zefra_persons_experience", "tbl_zefra_persons_targets",
                              "tbl_zefra_persons_taskbooks"})
        EXPECT_EQ(db.scalar(std::string("SELECT count(*) FROM ") + table), "0") << table;
}

TEST(DemoData, QualificationsGiveTheCertificationScreensSomethingToCompute)
{
    Db db;
    loadDemo(db, 1000);

    // About ten per person, every person some.
    EXPECT_EQ(db.rows("SELECT min(n) >= 8, max(n) <= 13, avg(n) BETWEEN 9 AND 11 FROM"
                      " (SELECT count(*) AS n FROM tbl_zefra_persons LEFT JOIN tbl_zefra_persons_quals"
                      "  ON pq_person_id = p_person_id GROUP BY p_person_id)"),
              (std::vector<Row>{{"1", "1", "1"}}));
    // Effective in the past; expiring by the position's period ("TRN": three years).
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_quals JOIN tbl_zefra_jobs_skills"
                        " ON job_code = pq_qual_code AND job_risk_type = pq_qual_risk_type"
                        " WHERE pq_effective_date > date('now') OR pq_expiration_date IS NOT date(pq_effective_date,"
                        " '+' || CASE pq_qual_type WHEN 'TRN' THEN 3 ELSE job_cert_period END || ' years')"),
              "0");
    // Some expired, some within the warning months, most current beyond them.
    const auto spread = db.rows(
        "SELECT sum(pq_expiration_date < date('now')),"
        " sum(pq_expiration_date >= date('now') AND pq_expiration_date < date('now', '+' ||"
        "     (SELECT PT_Value FROM tbl_zefra_parameters WHERE PT_Key = 'pq_expire_warn_mm') || ' months')),"
        " count(*) FROM tbl_zefra_persons_quals");
    ASSERT_EQ(spread.size(), 1u);
    const double expired = std::stod(spread[0][0]), soon = std::stod(spread[0][1]), all = std::stod(spread[0][2]);
    EXPECT_GT(expired / all, 0.05);
    EXPECT_GT(soon / all, 0.01);
    EXPECT_LT((expired + soon) / all, 0.5);

    // Trainees have the task book and target position that go with their "TRN" row.
    EXPECT_GT(std::stoi(db.scalar("SELECT count(*) FROM tbl_zefra_persons_quals WHERE pq_qual_type = 'TRN'")), 100);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_quals WHERE pq_qual_type = 'TRN' AND NOT EXISTS"
                        " (SELECT 1 FROM tbl_zefra_persons_taskbooks WHERE ptas_person_id = pq_person_id"
                        "  AND ptas_job_code = pq_qual_code AND ptas_job_risk_type = pq_qual_risk_type)"
                        " OR pq_qual_type = 'TRN' AND NOT EXISTS"
                        " (SELECT 1 FROM tbl_zefra_persons_targets WHERE ptar_person_id = pq_person_id"
                        "  AND ptar_job_code = pq_qual_code AND ptar_job_risk_type = pq_qual_risk_type)"),
              "0");

    // Training, experience, rules and the reference rows they name.
    struct AtLeast {
        const char* table;
        int rows;
    };
    for (const auto& [table, rows] : {AtLeast{"tbl_zefra_persons_training", 2000},
                                      AtLeast{"tbl_zefra_persons_experience", 400},
                                      AtLeast{"tbl_zefra_incidents", 20},
                                      AtLeast{"tbl_zefra_jobs_skills", 20},
                                      AtLeast{"tbl_zefra_courses", 20},
                                      AtLeast{"tbl_zefra_jobs_prereq_training", 10},
                                      AtLeast{"tbl_zefra_jobs_prereq_experiences", 10},
                                      AtLeast{"tbl_zefra_jobs_currency", 10},
                                      AtLeast{"tbl_zefra_courses_equivalencies", 1},
                                      AtLeast{"tbl_zefra_courses_prereq_courses", 1},
                                      AtLeast{"tbl_zefra_courses_prereq_jobs", 1},
                                      AtLeast{"tbl_zefra_training_scheduled", 1},
                                      AtLeast{"tbl_zefra_certifiers", 2},
                                      AtLeast{"tbl_zefra_employment_statuses", 2}})
        EXPECT_GE(std::stoi(db.scalar(std::string("SELECT count(*) FROM ") + table)), rows) << table;
    // Pending and completed training; experience that keeps qualifications current and some that does not.
    EXPECT_EQ(db.rows("SELECT count(ptra_completed_date) > 0, count(*) > count(ptra_completed_date)"
                      " FROM tbl_zefra_persons_training"),
              (std::vector<Row>{{"1", "1"}}));
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT pe_exp_type || pe_evaluation) FROM tbl_zefra_persons_experience"),
              "6");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_experience WHERE pe_experience_date > date('now')"),
              "0");
    // Persons of every fitness level, and none at "N" with dates.
    EXPECT_EQ(db.scalar("SELECT count(DISTINCT p_fitness_level) FROM tbl_zefra_persons"), "4");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons WHERE p_fitness_level = 'N'"
                        " AND (p_fitness_effective_date IS NOT NULL OR p_fitness_expiration_date IS NOT NULL)"),
              "0");
}

TEST(DemoData, UnitsHaveStationsAndTheDemoUsersTheirUnits)
{
    Db db;
    loadDemo(db, 1000);
    EXPECT_TRUE(db.rows("PRAGMA foreign_key_check").empty());
    // Stations: ids from the counter, which stands at the highest of them.
    EXPECT_GT(std::stoi(db.scalar("SELECT count(*) FROM tbl_zefra_orgs_stations")), 10);
    EXPECT_EQ(db.scalar("SELECT PT_Value FROM tbl_zefra_parameters WHERE PT_Key = 'si_station_id'"),
              db.scalar("SELECT CAST(max(CAST(si_station_id AS INTEGER)) AS TEXT) FROM tbl_zefra_station_info"));
    EXPECT_GT(std::stoi(db.scalar("SELECT count(*) FROM tbl_zefra_persons JOIN tbl_zefra_orgs_stations"
                                  " ON os_state_nwcg = p_state_nwcg AND os_org_level1_abbrev = p_org_level1"
                                  " AND os_org_level2_abbrev = p_org_level2 AND os_org_level3_abbrev = p_org_level3"
                                  " AND os_org_level4_abbrev = p_org_level4")),
              100);

    // The unit-filtered demo users see some persons but not all; each has one default row.
    for (const char* user : {"dataentry", "viewer"}) {
        SCOPED_TRACE(user);
        const std::string seen = db.scalar(
            "SELECT count(*) FROM tbl_zefra_persons WHERE EXISTS (SELECT 1 FROM tbl_zefra_uac_ola_user_org"
            " WHERE olauo_user_id = '" + std::string(user) + "' AND p_state_nwcg LIKE replace(olauo_state_nwcg, '*', '%')"
            " AND p_org_level1 LIKE replace(olauo_org_level1, '(Wildcard)', '%')"
            " AND p_org_level2 LIKE replace(olauo_org_level2, '(Wildcard)', '%')"
            " AND p_org_level3 LIKE replace(olauo_org_level3, '(Wildcard)', '%')"
            " AND p_org_level4 LIKE replace(olauo_org_level4, '(Wildcard)', '%'))");
        EXPECT_GT(std::stoi(seen), 50);
        EXPECT_LT(std::stoi(seen), 500);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_uac_ola_user_org WHERE olauo_default = -1"
                            " AND olauo_user_id = '" + std::string(user) + "'"),
                  "1");
    }
}

// The needs screens open on the demo users' default units and on any unit persons belong to with
// requirements of existing positions; every roster instructor has a teaching history.
TEST(DemoData, UnitsHaveWorkforceRequirementsAndInstructorsATeachingHistory)
{
    Db db;
    loadDemo(db, 1000);
    EXPECT_TRUE(db.rows("PRAGMA foreign_key_check").empty());
    EXPECT_TRUE(valuesBeyondTheirFields(db).empty()) << ::testing::PrintToString(valuesBeyondTheirFields(db));
    const std::string needsOf =
        " (SELECT count(*) FROM tbl_zefra_training_needs WHERE tn_state_nwcg = %1.s AND tn_org_level1 = %1.l1"
        " AND tn_org_level2 = %1.l2 AND tn_org_level3 = %1.l3 AND tn_org_level4 = %1.l4) ";
    auto needs = [&](const std::string& alias) {
        std::string q = needsOf;
        for (size_t at; (at = q.find("%1")) != std::string::npos;)
            q.replace(at, 2, alias);
        return q;
    };
    // The default unit of each unit-filtered demo user.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM (SELECT olauo_state_nwcg AS s, olauo_org_level1 AS l1, olauo_org_level2 AS l2,"
                        " olauo_org_level3 AS l3, olauo_org_level4 AS l4 FROM tbl_zefra_uac_ola_user_org"
                        " WHERE olauo_default = -1) AS u WHERE" + needs("u") + "< 4"),
              "0");
    // Every unit a person belongs to, and every whole state.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM (SELECT DISTINCT p_state_nwcg AS s, p_org_level1 AS l1, p_org_level2 AS l2,"
                        " p_org_level3 AS l3, p_org_level4 AS l4 FROM tbl_zefra_persons) AS u WHERE" + needs("u") + "< 4"),
              "0");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM (SELECT state_nwcg AS s, '(Wildcard)' AS l1, '(Wildcard)' AS l2,"
                        " '(Wildcard)' AS l3, '(Wildcard)' AS l4 FROM tbl_zefra_nwcgs WHERE state_nwcg <> '*') AS u"
                        " WHERE" + needs("u") + "< 4"),
              "0");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_training_needs LEFT JOIN tbl_zefra_jobs_skills"
                        " ON job_code = tn_job_code AND job_risk_type = tn_risk_type WHERE job_code IS NULL OR tn_total_needs < 1"),
              "0");
    // Teaching history: each instructor of the roster some courses, none in the future.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_instructors WHERE pi_instructor = -1 AND NOT EXISTS"
                        " (SELECT 1 FROM tbl_zefra_persons_instructor_history WHERE pih_person_id = pi_person_id)"),
              "0");
    EXPECT_GT(std::stoi(db.scalar("SELECT count(*) FROM tbl_zefra_persons_instructor_history")), 10);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_instructor_history WHERE pih_date_course_taught > date('now')"),
              "0");
}

// The record each screen opens on as the administrator has rows in its grids: the first person by
// name task books and targets, the newest incident its personnel, FFT2 its experience rules, and
// the first requirement of every whole state its trainees and targeting persons.
TEST(DemoData, TheRecordsTheScreensOpenOnHaveRows)
{
    Db db;
    db.loadApplication();
    ASSERT_EQ(db.run(script("demo.sql"), madeToday(db)), "");
    const std::string first = "(SELECT p_person_id FROM tbl_zefra_persons ORDER BY p_name_last_first_mi LIMIT 1)";
    EXPECT_NE(db.scalar("SELECT count(*) FROM tbl_zefra_persons_taskbooks WHERE ptas_person_id = " + first), "0");
    EXPECT_NE(db.scalar("SELECT count(*) FROM tbl_zefra_persons_targets WHERE ptar_person_id = " + first), "0");
    EXPECT_NE(db.scalar("SELECT count(*) FROM tbl_zefra_persons_experience WHERE pe_incident_no ="
                        " (SELECT incident_no FROM tbl_zefra_incidents ORDER BY incident_start_date DESC LIMIT 1)"),
              "0");
    EXPECT_NE(db.scalar("SELECT count(*) FROM tbl_zefra_jobs_prereq_experiences WHERE jpe_job_code = 'FFT2'"
                        " AND jpe_risk_type = 'WF'"),
              "0");
    EXPECT_EQ(db.scalar(
                  "SELECT count(*) FROM (SELECT state_nwcg AS s, (SELECT tn_job_code || '|' || tn_risk_type"
                  "  FROM tbl_zefra_training_needs WHERE tn_state_nwcg = state_nwcg AND tn_org_level1 = '(Wildcard)'"
                  "  AND tn_org_level2 = '(Wildcard)' AND tn_org_level3 = '(Wildcard)' AND tn_org_level4 = '(Wildcard)'"
                  "  ORDER BY tn_job_code, tn_risk_type LIMIT 1) AS pos FROM tbl_zefra_nwcgs WHERE state_nwcg <> '*') AS f"
                  " WHERE NOT EXISTS (SELECT 1 FROM tbl_zefra_persons_quals JOIN tbl_zefra_persons ON p_person_id = pq_person_id"
                  "  WHERE p_state_nwcg = f.s AND pq_qual_type = 'TRN' AND pq_qual_code || '|' || pq_qual_risk_type = f.pos"
                  "  AND pq_expiration_date > date('now'))"
                  " OR NOT EXISTS (SELECT 1 FROM tbl_zefra_persons_targets JOIN tbl_zefra_persons ON p_person_id = ptar_person_id"
                  "  WHERE p_state_nwcg = f.s AND ptar_job_code || '|' || ptar_job_risk_type = f.pos)"),
              "0");
    // Trainees of requirements are consistent too: no one trains for a position they hold.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_quals AS t JOIN tbl_zefra_persons_quals AS j"
                        " ON j.pq_person_id = t.pq_person_id AND j.pq_qual_code = t.pq_qual_code"
                        " AND j.pq_qual_risk_type = t.pq_qual_risk_type WHERE t.pq_qual_type = 'TRN' AND j.pq_qual_type = 'JOB'"),
              "0");
    EXPECT_TRUE(db.rows("PRAGMA foreign_key_check").empty());
}

TEST(DemoData, LeavesTheIndexesAsTheSchemaMakesThem)
{
    Db fresh;
    fresh.loadApplication();
    Db demo;
    loadDemo(demo, 50);
    const std::string indexes = "SELECT name, tbl_name, sql FROM sqlite_schema WHERE type = 'index' ORDER BY name";
    EXPECT_EQ(demo.rows(indexes), fresh.rows(indexes));
}

TEST(DemoData, RunsWithDefaultsWhenThePersonsAreNotBound)
{
    Db db;
    db.loadApplication();
    ASSERT_EQ(db.run(script("demo.sql"), madeToday(db)), ""); // no number of persons
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons"), "300");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_temp_schema WHERE type = 'table'"), "0");
}

TEST(DemoData, NoPersonsStillGivesTheUnits)
{
    Db db;
    loadDemo(db, 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons"), "0");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_quals"), "0");
    EXPECT_GT(std::stoi(db.scalar("SELECT count(*) FROM tbl_zefra_nwcgs")), 1);
    EXPECT_GT(std::stoi(db.scalar("SELECT count(*) FROM tbl_zefra_jobs_skills")), 1);
    EXPECT_TRUE(db.rows("PRAGMA foreign_key_check").empty());
}
