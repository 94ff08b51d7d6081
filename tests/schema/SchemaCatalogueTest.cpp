#include <gtest/gtest.h>

#include "SchemaDb.h"

#include <cstdio>
#include <map>
#include <regex>
#include <set>

using namespace schematest;

namespace {

struct Database {
    const char* name;
    // Run in this order: the tables must exist before the second script can fill them.
    std::vector<std::string> scripts;
};

const std::vector<Database> kDatabases = {
    {"application", {"application.sql", "application_rows.sql"}},
    {"reports", {"reports.sql", "reports_rows.sql"}},
};

// ASSERT_EQ leaves only this function when a script fails, not the test that called it, so the
// caller goes on with whatever was loaded up to then. The function returns void because the fatal
// assertions of GoogleTest require it.
void load(Db& db, const Database& database)
{
    for (const auto& name : database.scripts)
        ASSERT_EQ(db.exec(script(name)), "") << name;
}

// rfind with position 0 tests for a prefix: TEXT(50) matches, while LONGTEXT does not begin with
// TEXT( and needs its own comparison.
bool isText(const std::string& type)
{
    return type == "LONGTEXT" || type.rfind("TEXT(", 0) == 0;
}

}  // namespace

// Loading without an error is not enough: foreign_key_check also finds rows with a missing parent
// that were inserted while enforcement was off.
TEST(SchemaScripts, LoadIntoFreshDatabasesWithForeignKeysOn)
{
    for (const auto& database : kDatabases) {
        SCOPED_TRACE(database.name);
        Db db;
        load(db, database);
        // SQLite keeps this setting per connection, so the check is about the connection that Db
        // opens.
        EXPECT_EQ(db.scalar("PRAGMA foreign_keys"), "1");
        EXPECT_TRUE(db.rows("PRAGMA foreign_key_check").empty());
        EXPECT_EQ(db.scalar("PRAGMA integrity_check"), "ok");
    }
}

// SQLite accepts nearly any word as the type of an ordinary column, so a misspelled type could
// load without an error; this test holds the scripts to the agreed list.
TEST(SchemaScripts, ColumnsUseTheAgreedTypesAndTextIgnoresCase)
{
    // regex_match has to cover the whole type: TEXT(50) passes, while TEXT(0), a bare TEXT and
    // VARCHAR(50) fail. The regex is static so that it is compiled once.
    static const std::regex vocabulary(
        R"(TEXT\([1-9][0-9]*\)|LONGTEXT|TINYINT|SMALLINT|INTEGER|FLOAT|DOUBLE|CURRENCY|DATETIME|YESNO)");
    for (const auto& database : kDatabases) {
        Db db;
        load(db, database);
        const auto columns = db.columns();
        // An empty list would let the loop pass without checking anything.
        ASSERT_FALSE(columns.empty());
        for (const auto& column : columns) {
            SCOPED_TRACE(column.table + "." + column.name);
            EXPECT_TRUE(std::regex_match(column.declaredType, vocabulary)) << column.declaredType;
            if (isText(column.declaredType)) {
                // NOCASE makes keys and comparisons treat 'WORK' and 'work' as the same value; the
                // tests on refused duplicates below depend on it. It folds the ASCII letters only.
                EXPECT_EQ(column.collation, "NOCASE");
            }
            if (column.declaredType == "YESNO") {
                // The rule is looked for as literal text, for a column x as CHECK (x IN (-1, 0)),
                // so an equivalent rule with other spacing or order fails.
                const std::string check = "CHECK (" + column.name + " IN (-1, 0))";
                EXPECT_NE(db.tableSql(column.table).find(check), std::string::npos) << check;
            }
        }
    }
}

// Without such an index SQLite has to scan the child table when a parent row is deleted or its key
// changes. The test gathers the columns of each foreign key and looks for an index of the same
// table that begins with them.
TEST(SchemaScripts, EveryForeignKeyHasAnIndexLeadingWithItsColumns)
{
    // Codes of small, rarely changed tables on the large qualification table: a change of such a
    // code scans the qualifications once, which costs less than keeping an index on every row.
    const std::set<std::string> unindexed = {"tbl_zefra_persons_quals.pq_qual_type",
                                             "tbl_zefra_persons_quals.pq_certifier",
                                             "tbl_zefra_persons_quals.pq_qualification_level"};
    Db db;
    db.loadApplication();
    int foreignKeys = 0;
    for (const auto& table : db.rows("SELECT name FROM sqlite_schema WHERE type = 'table'")) {
        std::map<std::string, std::vector<std::string>> keys;  // id -> child columns in order
        for (const auto& fk : db.rows("SELECT id, \"from\" FROM pragma_foreign_key_list('" + table[0] +
                                      "') ORDER BY id, seq"))
            keys[fk[0]].push_back(fk[1]);
        for (const auto& [id, fkColumns] : keys) {
            ++foreignKeys;
            bool covered = false;
            // The list includes the indexes SQLite makes itself for unique constraints and for
            // most primary keys, so a foreign key whose columns open such a key needs no index of
            // its own.
            for (const auto& index : db.rows("SELECT name FROM pragma_index_list('" + table[0] + "')")) {
                const auto indexed =
                    db.rows("SELECT name FROM pragma_index_info('" + index[0] + "') ORDER BY seqno");
                // A shorter index cannot cover the key, and the loop below would read past the end
                // of its columns.
                if (indexed.size() < fkColumns.size())
                    continue;
                // Compared as sets because the order within the leading columns does not matter
                // for an equality search: a key on (a, b) is covered by an index on (b, a, c), but
                // not by one on (a, c, b).
                std::set<std::string> leading;
                for (std::size_t i = 0; i < fkColumns.size(); ++i)
                    leading.insert(indexed[i][0]);
                covered = covered || leading == std::set<std::string>(fkColumns.begin(), fkColumns.end());
            }
            // The first column stands for the whole key, so an entry in unindexed must name that
            // column.
            const std::string name = table[0] + "." + fkColumns.front();
            // Passes when exactly one side is true: indexed and not listed, or listed and not
            // indexed. A listed key that gains an index therefore fails too, which keeps the
            // exception list exact.
            EXPECT_NE(covered, unindexed.count(name) == 1) << name << (covered ? " is indexed" : " has no index");
        }
    }
    // A lower bound, so that the loop cannot pass by finding no keys or just a few.
    EXPECT_GE(foreignKeys, 50);
}

// Compares the primary key of each listed table, column by column and in key order; a table that
// is not listed is not looked at.
TEST(SchemaScripts, EveryTableHasItsKey)
{
    const std::map<std::string, std::vector<std::string>> keys = {
        {"tbl_zefra_risk_types", {"risk_type"}},
        {"tbl_zefra_exp_types", {"exp_type"}},
        {"tbl_zefra_evaluations", {"eval_code"}},
        {"tbl_zefra_qual_types", {"qual_type"}},
        {"tbl_zefra_fitness_levels", {"fitness_code"}},
        {"tbl_zefra_certifiers", {"certifier_name"}},
        {"tbl_zefra_issuers", {"issuer_name"}},
        {"tbl_zefra_training_locations", {"tl_facility_name"}},
        {"tbl_zefra_instructor_qualification_levels", {"iql_level"}},
        {"tbl_zefra_employment_statuses", {"employment_status_abbrev"}},
        {"tbl_zefra_jet_ports", {"jet_port_abbrev"}},
        {"tbl_zefra_phone_number_types", {"phone_number_type"}},
        {"tbl_zefra_incident_fuel_types", {"fuel_type_code"}},
        {"tbl_zefra_incident_size_classes", {"size_class_code"}},
        {"tbl_zefra_incident_mgmt_levels", {"mgmt_level"}},
        {"tbl_zefra_standards_picklist", {"standard_name"}},
        {"tbl_zefra_jobs_skills", {"job_code", "job_risk_type"}},
        {"tbl_zefra_courses", {"course_code", "risk_type"}},
        {"tbl_zefra_incidents", {"incident_no"}},
        {"tbl_zefra_courses_equivalencies",
         {"equiv_course_code", "equiv_course_risk_type", "equiv_course_eq_code", "equiv_course_eq_risk_type"}},
        {"tbl_zefra_courses_prereq_jobs", {"cpj_course_code", "cpj_risk_type", "cpj_p_job_code", "cpj_p_risk_type"}},
        {"tbl_zefra_courses_prereq_courses",
         {"cpc_course_code", "cpc_risk_type", "cpc_p_course_code", "cpc_p_course_risk_type"}},
        {"tbl_zefra_jobs_prereq_training",
         {"jpt_job_code", "jpt_risk_type", "jpt_p_course_code", "jpt_p_course_risk_type"}},
        {"tbl_zefra_jobs_prereq_experiences",
         {"jpe_job_code", "jpe_risk_type", "jpe_exp_group_no", "jpe_p_prereq_type", "jpe_p_job_code",
          "jpe_p_risk_type"}},
        {"tbl_zefra_jobs_currency", {"jc_job_code", "jc_risk_type", "jc_c_job_code", "jc_c_risk_type"}},
        {"tbl_zefra_station_info", {"si_station_id"}},
        {"tbl_zefra_orgs_stations",
         {"os_state_nwcg", "os_org_level1_abbrev", "os_org_level2_abbrev", "os_org_level3_abbrev",
          "os_org_level4_abbrev"}},
        {"tbl_zefra_persons_quals", {"pq_person_id", "pq_qual_type", "pq_qual_code", "pq_qual_risk_type"}},
        {"tbl_zefra_persons_training",
         {"ptra_person_id", "ptra_course_code", "ptra_course_risk_type", "ptra_planned_date"}},
        {"tbl_zefra_persons_experience",
         {"pe_person_id", "pe_exp_type", "pe_job_code", "pe_job_risk_type", "pe_incident_no", "pe_experience_date"}},
        {"tbl_zefra_persons_targets", {"ptar_person_id", "ptar_job_code", "ptar_job_risk_type"}},
        {"tbl_zefra_persons_taskbooks", {"ptas_person_id", "ptas_job_code", "ptas_job_risk_type"}},
        {"tbl_zefra_persons_phone_numbers", {"pph_person_id", "pph_phone_number_type", "pph_phone_number"}},
        {"tbl_zefra_training_scheduled", {"ts_course_code", "ts_risk_type", "ts_start_date", "ts_facility_name"}},
        {"tbl_zefra_persons_instructor_qualifications",
         {"piq_person_id", "piq_course_qualified_to_teach", "piq_course_risk_type", "piq_expiration_date"}},
        {"tbl_zefra_persons_instructor_history",
         {"pih_person_id", "pih_course_taught", "pih_course_risk_type", "pih_date_course_taught"}},
    };
    Db db;
    db.loadApplication();
    for (const auto& [table, expected] : keys) {
        std::vector<std::string> key;
        // pk is the place of a column within the primary key, counted from 1, and 0 outside it, so
        // the filter and the sort give the key in its own order and not in that of the table's
        // columns. An unknown table yields an empty key and fails the comparison.
        for (const auto& row : db.rows("SELECT name FROM pragma_table_info('" + table + "') WHERE pk > 0 ORDER BY pk"))
            key.push_back(row[0]);
        EXPECT_EQ(key, expected) << table;
    }
    // Person tables carry the audit columns of the save that added a row and of the last one.
    for (const auto& [table, prefix] : std::vector<std::pair<std::string, std::string>>{
             {"tbl_zefra_persons_quals", "pq"}, {"tbl_zefra_persons_training", "ptra"},
             {"tbl_zefra_persons_experience", "pe"}, {"tbl_zefra_persons_targets", "ptar"},
             {"tbl_zefra_persons_taskbooks", "ptas"}, {"tbl_zefra_persons_instructor_qualifications", "piq"},
             {"tbl_zefra_persons_instructor_history", "pih"}}) {
        // Prefix and suffix join to the column name: pq and _created_by give pq_created_by.
        for (const char* audit : {"_created_by", "_created_date", "_modified_by", "_modified_date"})
            EXPECT_EQ(db.scalar("SELECT count(*) FROM pragma_table_info('" + table + "') WHERE name = '" + prefix +
                                audit + "'"),
                      "1")
                << table << " " << prefix << audit;
    }
}

// Each case makes sure a first value is present and then inserts a variant whose key differs at
// most in letter case. Many variants also change a column outside the key, to show that the key
// alone decides: the second schedule row ends a day later, on 2026-05-09, and is still refused.
TEST(SchemaScripts, KeysRefuseAValueThatDiffersOnlyInCase)
{
    const char* person = "INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg,"
                         " p_org_level1, p_org_level2, p_org_level3, p_org_level4)"
                         " VALUES ('%s', 'Doe', 'Jo', 'ZQNOR', 'RG1', 'DST01', 'CRW01', 'SQD1')";
    // The person id fills the one %s of the template. snprintf cuts off what exceeds the buffer;
    // with the nine-character ids used here the statement takes little more than half of its 400
    // characters.
    auto personRow = [person](const char* id) {
        char sql[400];
        std::snprintf(sql, sizeof sql, person, id);
        return std::string(sql);
    };
    struct Case {
        const char* what;
        std::string setup;  // kSample: the sample rows of loadSample()
        std::string first;  // empty: the reference or sample rows already hold the first value
        // Must be refused, and by a primary key or unique constraint, not for another reason.
        std::string variant;
    };
    // A marker and not SQL: the loop below compares setup with it and does not pass it to exec.
    const std::string kSample = "sample";
    // Where both setup and first are empty, the reference rows already hold the value, as with the
    // phone type WORK that 'work' repeats. The station link case needs two statements: its second
    // station must exist first, so that the link meets its foreign key and the key of the unit is
    // what refuses it.
    const std::vector<Case> cases = {
        {"person id", "", personRow("abc123def"), personRow("ABC123DEF")},
        {"State-NWCG", "", "INSERT INTO tbl_zefra_nwcgs VALUES ('zqnor', 'A', NULL)",
         "INSERT INTO tbl_zefra_nwcgs VALUES ('ZQNOR', 'B', NULL)"},
        {"level special row", "", "", "INSERT INTO tbl_zefra_orgs_level3 VALUES ('(PLACEHOLDER)', 'x')"},
        {"level code", "", "INSERT INTO tbl_zefra_orgs_level1 VALUES ('rg1', 'x')",
         "INSERT INTO tbl_zefra_orgs_level1 VALUES ('RG1', 'y')"},
        {"group", "", "", "INSERT INTO tbl_zefra_uac_ago_groups VALUES ('ZEFRAVIEW', 'RO', 'OLA', 9)"},
        {"group object", "", "",
         "INSERT INTO tbl_zefra_uac_ago_groups_objects VALUES ('zeframanager', 'FRMZEFRA_MAIN')"},
        {"excluded user", "", "", "INSERT INTO tbl_zefra_uac_aug_Excluded_Users VALUES ('zefraowner')"},
        {"parameter", "", "", "INSERT INTO tbl_zefra_parameters VALUES ('SI_STATION_ID', '5')"},
        {"phone number", personRow("abc123def"),
         "INSERT INTO tbl_zefra_persons_phone_numbers VALUES ('abc123def', 'Work', '208-555-0100')",
         "INSERT INTO tbl_zefra_persons_phone_numbers VALUES ('ABC123DEF', 'WORK', '208-555-0100')"},
        {"user-person link", personRow("abc123def"),
         "INSERT INTO tbl_zefra_uac_aug_user_persons VALUES ('jdoe', 'abc123def', NULL)",
         "INSERT INTO tbl_zefra_uac_aug_user_persons VALUES ('JDOE', 'ABC123DEF', NULL)"},
        {"access row", "",
         "INSERT INTO tbl_zefra_uac_ola_user_org VALUES ('jdoe', 0, 'zqnor', 'rg1', '(Wildcard)',"
         " '(Wildcard)', '(Wildcard)', NULL)",
         "INSERT INTO tbl_zefra_uac_ola_user_org VALUES ('JDoe', -1, 'ZQNOR', 'RG1', '(WILDCARD)',"
         " '(wildcard)', '(Wildcard)', 'x')"},
        {"roster", "",
         "INSERT INTO tbl_zefra_persons_instructors (pi_person_id, pi_last_name, pi_first_name)"
         " VALUES ('abc123def', 'Doe', 'Jo')",
         "INSERT INTO tbl_zefra_persons_instructors (pi_person_id, pi_last_name, pi_first_name)"
         " VALUES ('ABC123def', 'Roe', 'Al')"},
        {"schedule key",
         "INSERT INTO tbl_zefra_risk_types VALUES ('WF', NULL);"
         "INSERT INTO tbl_zefra_courses (course_code, risk_type) VALUES ('S-130', 'WF');"
         "INSERT INTO tbl_zefra_training_locations (tl_facility_name) VALUES ('Demo Hall')",
         "INSERT INTO tbl_zefra_training_scheduled (ts_course_code, ts_risk_type, ts_start_date,"
         " ts_end_date, ts_facility_name) VALUES ('s-130', 'wf', '2026-05-04', '2026-05-08', 'Demo Hall')",
         "INSERT INTO tbl_zefra_training_scheduled (ts_course_code, ts_risk_type, ts_start_date,"
         " ts_end_date, ts_facility_name) VALUES ('S-130', 'WF', '2026-05-04', '2026-05-09', 'DEMO HALL')"},
        {"reference entry", "", "",
         "INSERT INTO tbl_zefra_refdata_objects VALUES ('FRMREFDATA_NWCGS', 't', 'c', 1)"},
        {"look-up code", "", "", "INSERT INTO tbl_zefra_phone_number_types VALUES ('work')"},
        {"standard", "", "", "INSERT INTO tbl_zefra_standards_picklist VALUES ('NATIONAL')"},
        {"position", kSample, "", "INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type) VALUES ('fft2', 'wf')"},
        {"course", kSample, "", "INSERT INTO tbl_zefra_courses (course_code, risk_type) VALUES ('s-130', 'wf')"},
        // The person-detail keys: a second row differing only in case or in a column outside the key.
        {"qualification", kSample, "",
         "INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type,"
         " pq_effective_date, pq_expiration_date) VALUES ('900000001', 'job', 'fft2', 'wf', '2025-01-01', '2030-01-01')"},
        {"training", kSample, "",
         "INSERT INTO tbl_zefra_persons_training (ptra_person_id, ptra_course_code, ptra_course_risk_type,"
         " ptra_planned_date, ptra_score) VALUES ('900000001', 's-130', 'WF', '2024-03-01', '90')"},
        {"experience", kSample, "",
         "INSERT INTO tbl_zefra_persons_experience (pe_person_id, pe_exp_type, pe_job_code, pe_job_risk_type,"
         " pe_incident_no, pe_experience_date, pe_evaluation) VALUES ('900000001', 'job', 'FFT2', 'WF', 'zq-1',"
         " '2026-07-02', 'U')"},
        {"target position", kSample, "",
         "INSERT INTO tbl_zefra_persons_targets (ptar_person_id, ptar_job_code, ptar_job_risk_type,"
         " ptar_target_created_date) VALUES ('900000001', 'engb', 'WF', '2026-01-01')"},
        {"task book", kSample, "",
         "INSERT INTO tbl_zefra_persons_taskbooks (ptas_person_id, ptas_job_code, ptas_job_risk_type,"
         " ptas_initiated_date) VALUES ('900000001', 'ENGB', 'wf', '2026-01-01')"},
        {"station link of a unit", kSample, "",
         "INSERT INTO tbl_zefra_station_info VALUES ('0000000002', '2 Demo Lane', 'Demo Town', 'ZQ', '99002');"
         "INSERT INTO tbl_zefra_orgs_stations VALUES ('0000000002', 'zqnor', 'rg1', '(placeholder)',"
         " '(Placeholder)', '(Placeholder)')"},
        // Rules: one per pair, whatever the standard or type.
        {"equivalency", kSample, "", "INSERT INTO tbl_zefra_courses_equivalencies VALUES ('s-190', 'WF', 'S-130', 'wf', 'State')"},
        {"training prerequisite", kSample, "",
         "INSERT INTO tbl_zefra_jobs_prereq_training VALUES ('ENGB', 'WF', 's-130', 'WF', 'ST', 'Agency')"},
        {"experience prerequisite", kSample, "",
         "INSERT INTO tbl_zefra_jobs_prereq_experiences VALUES ('engb', 'WF', 'job', 'FFT2', 'WF', 1, 'State')"},
        {"currency rule", kSample, "", "INSERT INTO tbl_zefra_jobs_currency VALUES ('FFT2', 'wf', 'engb', 'WF', 'State')"},
        {"course prerequisite", kSample, "",
         "INSERT INTO tbl_zefra_courses_prereq_courses VALUES ('S-190', 'WF', 'S-130', 'WF', 'ST', 'State')"},
        {"position prerequisite of a course", kSample, "",
         "INSERT INTO tbl_zefra_courses_prereq_jobs VALUES ('S-190', 'WF', 'fft2', 'WF', 2, 1, 'OR', 'SJ', 'State')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new database per case, since several cases insert the same person id abc123def.
        Db db;
        if (c.setup == kSample) {
            db.loadSample();
        } else {
            db.loadApplication();
        }
        if (!c.setup.empty() && c.setup != kSample) {
            ASSERT_EQ(db.exec(c.setup), "");
        }
        // The first value must go in; otherwise the refusal of the variant would prove nothing
        // about a clash between the two.
        if (!c.first.empty()) {
            ASSERT_EQ(db.exec(c.first), "");
        }
        EXPECT_NE(db.exec(c.variant), "");
        // Read before anything else runs on the handle, because SQLite keeps just the result of
        // the latest call. The code tells a key clash from a refusal by a foreign key or a CHECK,
        // which would give an error text as well.
        const int code = sqlite3_extended_errcode(db.handle());
        EXPECT_TRUE(code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE) << code;
    }
}

TEST(SchemaScripts, LinkTableOfTheReportsDatabaseIgnoresCaseInItsNames)
{
    Db db;
    ASSERT_EQ(db.exec(script("reports.sql")), "");
    ASSERT_EQ(db.exec("INSERT INTO engine_links VALUES ('tbl_zefra_persons', ';DATABASE=/x/Zefra.db',"
                      " 'tbl_zefra_persons')"),
              "");
    // The other two values differ from the first row, so the table name is what clashes, although
    // its letters are in the other case.
    EXPECT_NE(db.exec("INSERT INTO engine_links VALUES ('TBL_ZEFRA_PERSONS', ';DATABASE=/y', 't')"), "");
    // Leaves out one of the three columns that the first insert fills, and must be refused.
    EXPECT_NE(db.exec("INSERT INTO engine_links (local_name, source_table) VALUES ('a', 'b')"), "");
}

// The tables that hold rows of one person, with their person-id columns.
const std::vector<std::pair<std::string, std::string>> kPersonTables = {
    {"tbl_zefra_persons_phone_numbers", "pph_person_id"}, {"tbl_zefra_uac_aug_user_persons", "augup_person_id"},
    {"tbl_zefra_persons_quals", "pq_person_id"},          {"tbl_zefra_persons_training", "ptra_person_id"},
    {"tbl_zefra_persons_experience", "pe_person_id"},     {"tbl_zefra_persons_targets", "ptar_person_id"},
    {"tbl_zefra_persons_taskbooks", "ptas_person_id"},
};

// Changes one person's id, deletes that person and then tries rows for an unknown person, in that
// order on one database. The second sample person, 900000002, is left alone throughout: its rows
// show that the delete is confined to one person, and they serve as patterns for the last step.
TEST(SchemaScripts, PersonRowsFollowAChangedIdAndGoWithTheirPerson)
{
    Db db;
    db.loadSample();
    // A roster row with the id of the person who is renamed and deleted later, so that the test
    // can see it stay.
    ASSERT_EQ(db.exec("INSERT INTO tbl_zefra_persons_instructors (pi_person_id, pi_last_name, pi_first_name,"
                      " pi_instructor) VALUES ('900000001', 'Doe', 'Jo', -1)"),
              "");
    auto count = [&db](const std::string& table, const std::string& column, const std::string& id) {
        return db.scalar("SELECT count(*) FROM " + table + " WHERE " + column + " = '" + id + "'");
    };

    // One statement on the parent; the seven child tables have to follow through their foreign
    // keys. Counting both ids tells a moved row from a copied or a lost one.
    ASSERT_EQ(db.exec("UPDATE tbl_zefra_persons SET p_person_id = '900000009' WHERE p_person_id = '900000001'"), "");
    for (const auto& [table, column] : kPersonTables) {
        EXPECT_EQ(count(table, column, "900000009"), "1") << table;
        EXPECT_EQ(count(table, column, "900000001"), "0") << table;
    }

    ASSERT_EQ(db.exec("DELETE FROM tbl_zefra_persons WHERE p_person_id = '900000009'"), "");
    for (const auto& [table, column] : kPersonTables) {
        EXPECT_EQ(count(table, column, "900000009"), "0") << table;
        EXPECT_EQ(count(table, column, "900000002"), "1") << table << " lost the other person's row";
    }
    // The roster keeps its own copy of the deleted person.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_instructors"), "1");
    EXPECT_TRUE(db.rows("PRAGMA foreign_key_check").empty());

    // A row for a person that does not exist is refused in every person table.
    for (const auto& [table, column] : kPersonTables) {
        // CREATE TABLE AS copies the data without the constraints, so the id can be changed in the
        // copy. The other values still come from an accepted row, which leaves the unknown person
        // as the point under test.
        ASSERT_EQ(db.exec("CREATE TEMP TABLE copy AS SELECT * FROM " + table + " WHERE " + column + " = '900000002';"
                          "UPDATE copy SET " + column + " = '999999999'"),
                  "");
        // Relies on the copy having the same columns in the same order as the table.
        EXPECT_NE(db.exec("INSERT INTO " + table + " SELECT * FROM copy"), "") << table;
        ASSERT_EQ(db.exec("DROP TABLE copy"), "");
    }
}

// Each case runs an action on fresh sample rows in one transaction, undoes it if it must be
// refused and keeps it otherwise, and then reads one value. For a refused action that value is the
// count from before: two phone numbers stay two after MOBILE, while 'home' makes them three.
TEST(SchemaScripts, CodesFollowTheirTablesAndCodesInUseStay)
{
    struct Case {
        const char* what;
        std::string action;
        // Whether the action must end in an error; decides between rollback and commit.
        bool refused;
        std::string check;  // a query whose first value must equal expected afterwards
        std::string expected;
    };
    // Some actions first clear what stands in the way. ENGB can go once targets, task books and
    // currency rules are emptied, and its training and experience rules go with it. The next case
    // leaves the currency rules in place, and the delete is refused. The first case adds up seven
    // counts, so a code that stayed behind in one table brings the sum below 11.
    const std::vector<Case> cases = {
        {"renamed position reaches qualifications, targets, task books, experience and rules",
         "UPDATE tbl_zefra_jobs_skills SET job_code = 'FFT2X' WHERE job_code = 'FFT2';"
         "UPDATE tbl_zefra_jobs_skills SET job_code = 'ENGBX' WHERE job_code = 'ENGB'",
         false,
         "SELECT (SELECT count(*) FROM tbl_zefra_persons_quals WHERE pq_qual_code = 'FFT2X')"
         " + (SELECT count(*) FROM tbl_zefra_persons_experience WHERE pe_job_code = 'FFT2X')"
         " + (SELECT count(*) FROM tbl_zefra_persons_targets WHERE ptar_job_code = 'ENGBX')"
         " + (SELECT count(*) FROM tbl_zefra_persons_taskbooks WHERE ptas_job_code = 'ENGBX')"
         " + (SELECT count(*) FROM tbl_zefra_jobs_currency WHERE jc_job_code = 'FFT2X' AND jc_c_job_code = 'ENGBX')"
         " + (SELECT count(*) FROM tbl_zefra_jobs_prereq_experiences WHERE jpe_p_job_code = 'FFT2X')"
         " + (SELECT count(*) FROM tbl_zefra_courses_prereq_jobs WHERE cpj_p_job_code = 'FFT2X')",
         "11"},
        {"position a person holds cannot be deleted", "DELETE FROM tbl_zefra_jobs_skills WHERE job_code = 'FFT2'",
         true, "SELECT count(*) FROM tbl_zefra_jobs_skills WHERE job_code = 'FFT2'", "1"},
        {"position named only by its own rules goes with them",
         "DELETE FROM tbl_zefra_persons_targets; DELETE FROM tbl_zefra_persons_taskbooks;"
         "DELETE FROM tbl_zefra_jobs_currency; DELETE FROM tbl_zefra_jobs_skills WHERE job_code = 'ENGB'",
         false,
         "SELECT (SELECT count(*) FROM tbl_zefra_jobs_prereq_training)"
         " + (SELECT count(*) FROM tbl_zefra_jobs_prereq_experiences)",
         "0"},
        {"position another position's currency rule names cannot be deleted",
         "DELETE FROM tbl_zefra_persons_targets; DELETE FROM tbl_zefra_persons_taskbooks;"
         "DELETE FROM tbl_zefra_jobs_skills WHERE job_code = 'ENGB'",
         true, "SELECT count(*) FROM tbl_zefra_jobs_currency", "1"},
        {"course a person took cannot be deleted", "DELETE FROM tbl_zefra_courses WHERE course_code = 'S-130'", true,
         "SELECT count(*) FROM tbl_zefra_courses", "2"},
        {"course goes with its own rules", "DELETE FROM tbl_zefra_courses WHERE course_code = 'S-190'", false,
         "SELECT (SELECT count(*) FROM tbl_zefra_courses_equivalencies)"
         " + (SELECT count(*) FROM tbl_zefra_courses_prereq_courses)"
         " + (SELECT count(*) FROM tbl_zefra_courses_prereq_jobs)",
         "0"},
        {"renamed risk type reaches courses, training, rules and incidents",
         "UPDATE tbl_zefra_risk_types SET risk_type = 'WLF' WHERE risk_type = 'WF'", false,
         "SELECT (SELECT count(*) FROM tbl_zefra_courses WHERE risk_type = 'WLF')"
         " + (SELECT count(*) FROM tbl_zefra_persons_training WHERE ptra_course_risk_type = 'WLF')"
         " + (SELECT count(*) FROM tbl_zefra_jobs_prereq_training WHERE jpt_p_course_risk_type = 'WLF')"
         " + (SELECT count(*) FROM tbl_zefra_incidents WHERE incident_risk_type = 'WLF')",
         "6"},
        {"renamed standard reaches rules and qualifications",
         "UPDATE tbl_zefra_standards_picklist SET standard_name = 'Nation' WHERE standard_name = 'National'", false,
         "SELECT (SELECT count(*) FROM tbl_zefra_jobs_currency WHERE jc_standard = 'Nation')"
         " + (SELECT count(*) FROM tbl_zefra_persons_quals WHERE pq_qualification_level = 'Nation')",
         "2"},
        {"certifier in use cannot be deleted", "DELETE FROM tbl_zefra_certifiers", true,
         "SELECT count(*) FROM tbl_zefra_certifiers", "1"},
        {"phone type in use cannot be deleted", "DELETE FROM tbl_zefra_phone_number_types WHERE phone_number_type = 'WORK'",
         true, "SELECT count(*) FROM tbl_zefra_phone_number_types", "4"},
        {"deleted incident takes its experience", "DELETE FROM tbl_zefra_incidents", false,
         "SELECT count(*) FROM tbl_zefra_persons_experience", "0"},
        {"deleted station takes its links", "DELETE FROM tbl_zefra_station_info", false,
         "SELECT count(*) FROM tbl_zefra_orgs_stations", "0"},
        {"a code missing from its table is refused",
         "INSERT INTO tbl_zefra_persons_phone_numbers VALUES ('900000001', 'MOBILE', '208-555-0199')", true,
         "SELECT count(*) FROM tbl_zefra_persons_phone_numbers", "2"},
        {"a code found apart from case is accepted",
         "INSERT INTO tbl_zefra_persons_phone_numbers VALUES ('900000001', 'home', '208-555-0199')", false,
         "SELECT count(*) FROM tbl_zefra_persons_phone_numbers", "3"},
        {"qualification of a position that does not exist",
         "INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type,"
         " pq_effective_date, pq_expiration_date) VALUES ('900000001', 'JOB', 'FFT2', 'AH', '2025-01-01', '2028-01-01')",
         true, "SELECT count(*) FROM tbl_zefra_persons_quals", "2"},
        {"qualification without its expiry date",
         "INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type,"
         " pq_effective_date) VALUES ('900000001', 'TRN', 'FFT2', 'WF', '2025-01-01')",
         true, "SELECT count(*) FROM tbl_zefra_persons_quals", "2"},
        {"course may be its own equivalent",
         "INSERT INTO tbl_zefra_courses_equivalencies VALUES ('S-130', 'WF', 's-130', 'wf', 'National')", false,
         "SELECT count(*) FROM tbl_zefra_courses_equivalencies", "2"},
        {"course as its own prerequisite",
         "INSERT INTO tbl_zefra_courses_prereq_courses VALUES ('S-130', 'WF', 'S-130', 'WF', 'RT', 'National')", true,
         "SELECT count(*) FROM tbl_zefra_courses_prereq_courses", "1"},
        {"position may keep itself current",
         "INSERT INTO tbl_zefra_jobs_currency VALUES ('ENGB', 'WF', 'ENGB', 'WF', 'National')", false,
         "SELECT count(*) FROM tbl_zefra_jobs_currency", "2"},
        {"training rule type outside the list",
         "INSERT INTO tbl_zefra_jobs_prereq_training VALUES ('FFT2', 'WF', 'S-130', 'WF', 'Required', 'National')",
         true, "SELECT count(*) FROM tbl_zefra_jobs_prereq_training", "1"},
        {"rule without its standard",
         "INSERT INTO tbl_zefra_jobs_prereq_training VALUES ('FFT2', 'WF', 'S-130', 'WF', 'RT', NULL)", true,
         "SELECT count(*) FROM tbl_zefra_jobs_prereq_training", "1"},
        {"rule naming a standard that does not exist",
         "INSERT INTO tbl_zefra_jobs_prereq_training VALUES ('FFT2', 'WF', 'S-130', 'WF', 'RT', 'Galactic')", true,
         "SELECT count(*) FROM tbl_zefra_jobs_prereq_training", "1"},
        {"station id that is not ten digits",
         "INSERT INTO tbl_zefra_station_info VALUES ('12345', '2 Demo Lane', 'Demo Town', 'ZQ', '99002')", true,
         "SELECT count(*) FROM tbl_zefra_station_info", "1"},
        {"station without a street",
         "INSERT INTO tbl_zefra_station_info VALUES ('0000000002', NULL, 'Demo Town', 'ZQ', '99002')", true,
         "SELECT count(*) FROM tbl_zefra_station_info", "1"},
        {"fitness ranking above a byte",
         "INSERT INTO tbl_zefra_fitness_levels VALUES ('X', 'Extreme', 12, 256)", true,
         "SELECT count(*) FROM tbl_zefra_fitness_levels", "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Db db;
        db.loadSample();
        // An action may hold several statements. When a constraint stops the last one, SQLite by
        // default undoes that statement alone and leaves the transaction open, so the deletes
        // before it still need the rollback.
        ASSERT_EQ(db.exec("BEGIN"), "");
        const std::string error = db.exec(c.action);
        if (c.refused) {
            EXPECT_NE(error, "");
            ASSERT_EQ(db.exec("ROLLBACK"), "");
        } else {
            EXPECT_EQ(error, "");
            // Commit is also where SQLite checks deferred foreign keys, so an accepted action must
            // get past this step without an error.
            ASSERT_EQ(db.exec("COMMIT"), "");
        }
        // Read after the transaction has ended, so it shows what stays in the database.
        EXPECT_EQ(db.scalar(c.check), c.expected);
        EXPECT_TRUE(db.rows("PRAGMA foreign_key_check").empty());
    }
}

// Tries both permitted values and two others, and then the value a row gets when the column is
// left out.
TEST(SchemaScripts, YesNoColumnsTakeOnlyMinusOneAndZero)
{
    Db db;
    db.loadApplication();
    // The value is used twice: for olauo_default and within the level code, giving L-1, L0, L1 and
    // L2. The rows therefore differ in their level code, and a refusal is not down to a repeated
    // unit.
    const std::string row = "INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_default,"
                            " olauo_state_nwcg, olauo_org_level1, olauo_org_level2, olauo_org_level3,"
                            " olauo_org_level4) VALUES ('u', %d, 'ZQNOR', 'L%d', 'x', 'x', 'x')";
    for (int value : {-1, 0, 1, 2}) {
        char sql[300];
        std::snprintf(sql, sizeof sql, row.c_str(), value, value);
        // An empty error text means accepted, which must be so for -1 and 0 and not for 1 and 2.
        EXPECT_EQ(db.exec(sql).empty(), value == -1 || value == 0) << value;
    }
    // olauo_default is not named here, so the row takes the column's default, which must be 0 and
    // not null.
    ASSERT_EQ(db.exec("INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_state_nwcg, olauo_org_level1,"
                      " olauo_org_level2, olauo_org_level3, olauo_org_level4) VALUES ('v', 'S', 'a', 'b', 'c', 'd')"),
              "");
    EXPECT_EQ(db.scalar("SELECT olauo_default FROM tbl_zefra_uac_ola_user_org WHERE olauo_user_id = 'v'"), "0");
}

// Gives one roster person dependants of several kinds, changes the id, and then removes the
// dependants kind by kind until the person can be deleted.
TEST(SchemaScripts, InstructorRowsFollowAChangedRosterId)
{
    Db db;
    db.loadSample();
    // Parents come before the rows that refer to them: level, location and roster, then
    // qualifications, history and schedule. Each of the two people is instructor of one course and
    // coordinator of the other, so the id change has to reach both schedule columns.
    ASSERT_EQ(db.exec("INSERT INTO tbl_zefra_instructor_qualification_levels (iql_level) VALUES ('Lead');"
                      "INSERT INTO tbl_zefra_training_locations (tl_facility_name) VALUES ('North Hall');"
                      "INSERT INTO tbl_zefra_persons_instructors (pi_person_id, pi_last_name, pi_first_name, pi_instructor)"
                      " VALUES ('111111111', 'Abel', 'Cyd', -1), ('222222222', 'Bell', 'Dee', -1);"
                      "INSERT INTO tbl_zefra_persons_instructor_qualifications (piq_person_id, piq_course_qualified_to_teach,"
                      " piq_course_risk_type, piq_expiration_date, piq_level) VALUES ('111111111', 'S-130', 'WF', '2030-01-01', 'Lead');"
                      "INSERT INTO tbl_zefra_persons_instructor_history (pih_person_id, pih_course_taught, pih_course_risk_type,"
                      " pih_date_course_taught) VALUES ('111111111', 'S-130', 'WF', '2020-01-01'), ('111111111', 'S-130', 'WF', '2021-01-01');"
                      "INSERT INTO tbl_zefra_training_scheduled (ts_course_code, ts_risk_type, ts_start_date, ts_end_date,"
                      " ts_facility_name, ts_instructor_id, ts_coordinator_id) VALUES"
                      " ('S-130', 'WF', '2027-01-01', '2027-01-02', 'North Hall', '111111111', '222222222'),"
                      " ('S-130', 'WF', '2027-02-01', '2027-02-02', 'North Hall', '222222222', '111111111')"),
              "");
    // The same course taught twice on one day is one row: the key refuses the second.
    EXPECT_NE(db.exec("INSERT INTO tbl_zefra_persons_instructor_history (pih_person_id, pih_course_taught,"
                      " pih_course_risk_type, pih_date_course_taught) VALUES ('111111111', 'S-130', 'WF', '2020-01-01')"),
              "");

    ASSERT_EQ(db.exec("UPDATE tbl_zefra_persons_instructors SET pi_person_id = '999999999' WHERE pi_person_id = '111111111'"), "");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_instructor_qualifications WHERE piq_person_id = '999999999'"), "1");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_instructor_history WHERE pih_person_id = '999999999'"), "2");
    // The subquery sorts by start date, so the January course comes first. The text reads
    // instructor/coordinator, and the new id 999999999 must stand on the left in January and on
    // the right in February.
    EXPECT_EQ(db.scalar("SELECT group_concat(ts_instructor_id || '/' || ts_coordinator_id, ' ') FROM"
                        " (SELECT * FROM tbl_zefra_training_scheduled ORDER BY ts_start_date)"),
              "999999999/222222222 222222222/999999999");

    // A roster person is not deleted while qualifications, teaching history or scheduled courses
    // name them; each refusal says which, and nothing is lost.
    const char* const deleteRoster = "DELETE FROM tbl_zefra_persons_instructors WHERE pi_person_id = '999999999'";
    const struct {
        // Labels the failure trace; the check below looks just for the beginning that the refusals
        // share.
        const char* refusal;
        // Removes one kind of dependant, so that the next pass meets those still left.
        const char* clear;
    } dependants[] = {
        {"instructor qualifications are recorded", "DELETE FROM tbl_zefra_persons_instructor_qualifications"},
        {"courses they taught are recorded", "DELETE FROM tbl_zefra_persons_instructor_history"},
        {"scheduled courses name them", "UPDATE tbl_zefra_training_scheduled SET ts_instructor_id = NULL"
                                        " WHERE ts_instructor_id = '999999999'"},
        {"scheduled courses name them", "UPDATE tbl_zefra_training_scheduled SET ts_coordinator_id = NULL"
                                        " WHERE ts_coordinator_id = '999999999'"},
    };
    // The delete is tried before each clearing step, four times in all, and at least the kind
    // about to be cleared still blocks it. After the last step none of these rows refers to the
    // person any more.
    for (const auto& d : dependants) {
        SCOPED_TRACE(d.refusal);
        // Which refusal speaks first when several apply is the database's choice.
        EXPECT_NE(db.exec(deleteRoster).find("This person cannot be deleted while"), std::string::npos);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_instructors WHERE pi_person_id = '999999999'"), "1");
        ASSERT_EQ(db.exec(d.clear), "");
    }
    ASSERT_EQ(db.exec(deleteRoster), "");
    // Both courses remain, because the last two steps set the ids to null and did not delete the
    // rows.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_training_scheduled"), "2");
    EXPECT_TRUE(db.rows("PRAGMA foreign_key_check").empty());
}
