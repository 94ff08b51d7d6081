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
    std::vector<std::string> scripts;
};

const std::vector<Database> kDatabases = {
    {"application", {"application.sql", "application_rows.sql"}},
    {"reports", {"reports.sql", "reports_rows.sql"}},
};

void load(Db& db, const Database& database)
{
    for (const auto& name : database.scripts)
        ASSERT_EQ(db.exec(script(name)), "") << name;
}

bool isText(const std::string& type)
{
    return type == "LONGTEXT" || type.rfind("TEXT(", 0) == 0;
}

}  // namespace

TEST(SchemaScripts, LoadIntoFreshDatabasesWithForeignKeysOn)
{
    for (const auto& database : kDatabases) {
        SCOPED_TRACE(database.name);
        Db db;
        load(db, database);
        EXPECT_EQ(db.scalar("PRAGMA foreign_keys"), "1");
        EXPECT_TRUE(db.rows("PRAGMA foreign_key_check").empty());
        EXPECT_EQ(db.scalar("PRAGMA integrity_check"), "ok");
    }
}

TEST(SchemaScripts, ColumnsUseTheAgreedTypesAndTextIgnoresCase)
{
    static const std::regex vocabulary(
        R"(TEXT\([1-9][0-9]*\)|LONGTEXT|TINYINT|SMALLINT|INTEGER|FLOAT|DOUBLE|CURRENCY|DATETIME|YESNO)");
    for (const auto& database : kDatabases) {
        Db db;
        load(db, database);
        const auto columns = db.columns();
        ASSERT_FALSE(columns.empty());
        for (const auto& column : columns) {
            SCOPED_TRACE(column.table + "." + column.name);
            EXPECT_TRUE(std::regex_match(column.declaredType, vocabulary)) << column.declaredType;
            if (isText(column.declaredType)) {
                EXPECT_EQ(column.collation, "NOCASE");
            }
            if (column.declaredType == "YESNO") {
                const std::string check = "CHECK (" + column.name + " IN (-1, 0))";
                EXPECT_NE(db.tableSql(column.table).find(check), std::string::npos) << check;
            }
        }
    }
}

TEST(SchemaScripts, EveryForeignKeyHasAnIndexLeadingWithItsColumns)
{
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
            for (const auto& index : db.rows("SELECT name FROM pragma_index_list('" + table[0] + "')")) {
                const auto indexed =
                    db.rows("SELECT name FROM pragma_index_info('" + index[0] + "') ORDER BY seqno");
                if (indexed.size() < fkColumns.size())
                    continue;
                std::set<std::string> leading;
                for (std::size_t i = 0; i < fkColumns.size(); ++i)
                    leading.insert(indexed[i][0]);
                covered = covered || leading == std::set<std::string>(fkColumns.begin(), fkColumns.end());
            }
            EXPECT_TRUE(covered) << table[0] << "." << fkColumns.front() << " has no index";
        }
    }
    EXPECT_GE(foreignKeys, 4);
}

TEST(SchemaScripts, KeysRefuseAValueThatDiffersOnlyInCase)
{
    const char* person = "INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg,"
                         " p_org_level1, p_org_level2, p_org_level3, p_org_level4)"
                         " VALUES ('%s', 'Doe', 'Jo', 'ZQNOR', 'RG1', 'DST01', 'CRW01', 'SQD1')";
    auto personRow = [person](const char* id) {
        char sql[400];
        std::snprintf(sql, sizeof sql, person, id);
        return std::string(sql);
    };
    struct Case {
        const char* what;
        std::string setup;
        std::string first;  // empty: the reference rows already hold the first value
        std::string variant;
    };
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
        {"schedule key", "",
         "INSERT INTO tbl_zefra_training_scheduled (ts_course_code, ts_risk_type, ts_start_date,"
         " ts_end_date, ts_facility_name) VALUES ('s-130', 'wf', '2026-05-04', '2026-05-08', 'Demo Hall')",
         "INSERT INTO tbl_zefra_training_scheduled (ts_course_code, ts_risk_type, ts_start_date,"
         " ts_end_date, ts_facility_name) VALUES ('S-130', 'WF', '2026-05-04', '2026-05-09', 'DEMO HALL')"},
        {"reference entry", "", "",
         "INSERT INTO tbl_zefra_refdata_objects VALUES ('FRMREFDATA_NWCGS', 't', 'c', 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Db db;
        db.loadApplication();
        if (!c.setup.empty()) {
            ASSERT_EQ(db.exec(c.setup), "");
        }
        if (!c.first.empty()) {
            ASSERT_EQ(db.exec(c.first), "");
        }
        EXPECT_NE(db.exec(c.variant), "");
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
    EXPECT_NE(db.exec("INSERT INTO engine_links VALUES ('TBL_ZEFRA_PERSONS', ';DATABASE=/y', 't')"), "");
    EXPECT_NE(db.exec("INSERT INTO engine_links (local_name, source_table) VALUES ('a', 'b')"), "");
}

TEST(SchemaScripts, DeletingAPersonTakesItsDependantRowsWithIt)
{
    Db db;
    db.loadApplication();
    ASSERT_EQ(db.exec("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg,"
                      " p_org_level1, p_org_level2, p_org_level3, p_org_level4) VALUES"
                      " ('900000001', 'Doe', 'Jo', 'ZQNOR', 'RG1', '(Placeholder)', '(Placeholder)', '(Placeholder)'),"
                      " ('900000002', 'Roe', 'Al', 'ZQNOR', 'RG1', '(Placeholder)', '(Placeholder)', '(Placeholder)');"
                      "INSERT INTO tbl_zefra_persons_phone_numbers VALUES"
                      " ('900000001', 'WORK', '208-555-0101'), ('900000001', 'HOME', '208-555-0102'),"
                      " ('900000002', 'WORK', '208-555-0103');"
                      "INSERT INTO tbl_zefra_uac_aug_user_persons VALUES ('jdoe', '900000001', 'linked'),"
                      " ('aroe', '900000002', 'linked');"
                      "INSERT INTO tbl_zefra_persons_instructors (pi_person_id, pi_last_name, pi_first_name,"
                      " pi_instructor) VALUES ('900000001', 'Doe', 'Jo', -1);"),
              "");

    // A changed id is carried to the rows that hold it.
    ASSERT_EQ(db.exec("UPDATE tbl_zefra_persons SET p_person_id = '900000009' WHERE p_person_id = '900000001'"),
              "");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_phone_numbers WHERE pph_person_id = '900000009'"),
              "2");
    EXPECT_EQ(db.scalar("SELECT augup_person_id FROM tbl_zefra_uac_aug_user_persons WHERE augup_user_id = 'jdoe'"),
              "900000009");

    ASSERT_EQ(db.exec("DELETE FROM tbl_zefra_persons WHERE p_person_id = '900000009'"), "");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_phone_numbers WHERE pph_person_id = '900000009'"),
              "0");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_uac_aug_user_persons WHERE augup_user_id = 'jdoe'"), "0");
    // The other person keeps its rows; the roster keeps its own copy of the deleted person.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_phone_numbers"), "1");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_uac_aug_user_persons"), "1");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tbl_zefra_persons_instructors"), "1");

    // A link to a person that does not exist is refused.
    EXPECT_NE(db.exec("INSERT INTO tbl_zefra_uac_aug_user_persons VALUES ('x', '999999999', NULL)"), "");
}

TEST(SchemaScripts, YesNoColumnsTakeOnlyMinusOneAndZero)
{
    Db db;
    db.loadApplication();
    const std::string row = "INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_default,"
                            " olauo_state_nwcg, olauo_org_level1, olauo_org_level2, olauo_org_level3,"
                            " olauo_org_level4) VALUES ('u', %d, 'ZQNOR', 'L%d', 'x', 'x', 'x')";
    for (int value : {-1, 0, 1, 2}) {
        char sql[300];
        std::snprintf(sql, sizeof sql, row.c_str(), value, value);
        EXPECT_EQ(db.exec(sql).empty(), value == -1 || value == 0) << value;
    }
    ASSERT_EQ(db.exec("INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_state_nwcg, olauo_org_level1,"
                      " olauo_org_level2, olauo_org_level3, olauo_org_level4) VALUES ('v', 'S', 'a', 'b', 'c', 'd')"),
              "");
    EXPECT_EQ(db.scalar("SELECT olauo_default FROM tbl_zefra_uac_ola_user_org WHERE olauo_user_id = 'v'"), "0");
}
