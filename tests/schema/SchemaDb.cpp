/*
 * Gives schema tests a private in-memory SQLite database, along with ways to run SQL on it and
 * inspect the result. The calls share one connection, opened by the constructor, so what one call
 * changes the next one sees. Statements that a test may expect to fail go through exec or run,
 * which return the error text, or an empty string on success. Queries go through rows, which
 * records a test failure if the SQL doesn't prepare; scalar, columns and tableSql are built on it.
 * The load methods fill the database from scripts embedded as Qt resources, and loadSample adds
 * its rows on top of loadApplication.
 */
#include "SchemaDb.h"

#include <gtest/gtest.h>

#include <QFile>

namespace schematest {

std::string script(const std::string& name)
{
    // The ":/" prefix reads from resources compiled into the binary, so the working directory
    // doesn't matter. A missing script yields an empty string, which exec accepts as valid SQL;
    // the failure recorded here is what makes the test fail.
    QFile file(QStringLiteral(":/schema/") + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing resource :/schema/" << name;
        return {};
    }
    return file.readAll().toStdString();
}

Db::Db()
{
    if (sqlite3_open(":memory:", &m_db) != SQLITE_OK)
        ADD_FAILURE() << "cannot open an in-memory database";
    exec("PRAGMA foreign_keys = ON");
}

Db::~Db()
{
    // Closing discards the whole database. SQLite refuses to close while prepared statements are
    // open, so run and rows must finalize theirs.
    sqlite3_close(m_db);
}

std::string Db::exec(const std::string& sql)
{
    char* error = nullptr;
    // sqlite3_exec takes several statements and stops at the first error; earlier ones stay
    // applied unless the SQL opened a transaction.
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
        return {};
    std::string text = error ? error : "unknown error";
    // SQLite allocated the message, so it is released with sqlite3_free, after being copied into
    // text.
    sqlite3_free(error);
    return text;
}

std::string Db::run(const std::string& sql, const std::map<std::string, Value>& params)
{
    const char* tail = sql.c_str();
    while (tail && *tail) {
        sqlite3_stmt* stmt = nullptr;
        // Prepares just the first statement and moves tail past it. For "A; B" the first pass runs
        // A and leaves tail at " B", which the second pass runs.
        if (sqlite3_prepare_v2(m_db, tail, -1, &stmt, &tail) != SQLITE_OK)
            return sqlite3_errmsg(m_db);
        if (!stmt)  // only blanks or comments were left
            continue;
        // The index is 0 when this statement has no such parameter, so one map can serve a script
        // whose statements use different names. Keys must include the prefix, as in ":id".
        // Parameters without an entry stay NULL.
        for (const auto& [name, value] : params) {
            const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
            if (index > 0 && std::holds_alternative<sqlite3_int64>(value))
                sqlite3_bind_int64(stmt, index, std::get<sqlite3_int64>(value));
            else if (index > 0)
                sqlite3_bind_text(stmt, index, std::get<std::string>(value).c_str(), -1, SQLITE_TRANSIENT);
        }
        int rc;
        // Returned rows are dropped, but stepping on to the end is what lets the statement finish
        // or report its error.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            return sqlite3_errmsg(m_db);
    }
    return {};
}

// Values come back as text whatever their storage type, with kNull standing for SQL NULL.
std::vector<Row> Db::rows(const std::string& sql)
{
    std::vector<Row> result;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(m_db) << " in: " << sql;
        return result;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        Row row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            row.push_back(sqlite3_column_type(stmt, i) == SQLITE_NULL ? kNull : std::string(text));
        }
        result.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return result;
}

// A query without rows and a NULL in the first column both give kNull, so callers can't tell them
// apart.
std::string Db::scalar(const std::string& sql)
{
    const auto result = rows(sql);
    return result.empty() || result.front().empty() ? kNull : result.front().front();
}

std::vector<Column> Db::columns()
{
    std::vector<Column> result;
    // An underscore is a wildcard in LIKE, hence the escape: unescaped, 'engine_%' would also drop
    // a table called "engines".
    const auto tables = rows("SELECT name FROM sqlite_schema WHERE type = 'table'"
                             " AND name NOT LIKE 'sqlite!_%' ESCAPE '!'"
                             " AND name NOT LIKE 'engine!_%' ESCAPE '!' ORDER BY name");
    for (const auto& table : tables) {
        for (const auto& info : rows("SELECT name FROM pragma_table_info('" + table[0] + "')")) {
            const char* type = nullptr;
            const char* collation = nullptr;
            if (sqlite3_table_column_metadata(m_db, "main", table[0].c_str(), info[0].c_str(), &type,
                                              &collation, nullptr, nullptr, nullptr) != SQLITE_OK) {
                ADD_FAILURE() << sqlite3_errmsg(m_db);
                continue;
            }
            result.push_back({table[0], info[0], type ? type : "", collation ? collation : ""});
        }
    }
    return result;
}

// Returns the CREATE TABLE text as SQLite stores it, or kNull if there is no table of that name.
std::string Db::tableSql(const std::string& table)
{
    return scalar("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = '" + table + "'");
}

void Db::loadApplication()
{
    // ASSERT_EQ leaves this function on failure, so the second script runs only if the first
    // succeeded.
    ASSERT_EQ(exec(script("application.sql")), "");
    ASSERT_EQ(exec(script("application_rows.sql")), "");
}

void Db::loadSample()
{
    loadApplication();
    // Where a table declares foreign keys, the referenced rows must already exist, so lookup rows
    // such as risk types and jobs come before the persons and their records. The two persons
    // differ on purpose in their optional data: 900000001 has a certifier, a completed course and
    // a task book issuer, while 900000002 has NULL for each. Both FFT2 qualifications run from
    // 2024-05-01 to 2029-05-01, matching that job's job_cert_period of 5.
    ASSERT_EQ(exec(R"sql(
        INSERT INTO tbl_zefra_risk_types VALUES ('WF', 'Wildland fire'), ('AH', 'All hazard');
        INSERT INTO tbl_zefra_certifiers VALUES ('Board A', NULL);
        INSERT INTO tbl_zefra_issuers VALUES ('Issuer A', NULL);
        INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type, job_title, job_cert_period, job_fitness_requirement)
            VALUES ('FFT2', 'WF', 'Firefighter', 5, 'A'), ('ENGB', 'WF', 'Engine Boss', 3, 'A'),
                   ('SITL', 'AH', 'Situation Unit Leader', 3, NULL);
        INSERT INTO tbl_zefra_courses (course_code, risk_type, course_title, course_hours)
            VALUES ('S-130', 'WF', 'Firefighter Training', 32), ('S-190', 'WF', 'Fire Behavior', 8);
        INSERT INTO tbl_zefra_incidents (incident_no, incident_name, incident_risk_type, incident_start_date)
            VALUES ('ZQ-1', 'Ridge Fire', 'WF', '2026-07-01');
        INSERT INTO tbl_zefra_jobs_currency VALUES ('FFT2', 'WF', 'ENGB', 'WF', 'National');
        INSERT INTO tbl_zefra_jobs_prereq_training VALUES ('ENGB', 'WF', 'S-130', 'WF', 'RT', 'National');
        INSERT INTO tbl_zefra_jobs_prereq_experiences VALUES ('ENGB', 'WF', 'JOB', 'FFT2', 'WF', 1, 'National');
        INSERT INTO tbl_zefra_courses_equivalencies VALUES ('S-190', 'WF', 'S-130', 'WF', 'National');
        INSERT INTO tbl_zefra_courses_prereq_courses VALUES ('S-190', 'WF', 'S-130', 'WF', 'RT', 'National');
        INSERT INTO tbl_zefra_courses_prereq_jobs VALUES ('S-190', 'WF', 'FFT2', 'WF', 1, 1, NULL, 'RJ', 'National');
        INSERT INTO tbl_zefra_station_info VALUES ('0000000001', '1 Demo Lane', 'Demo Town', 'ZQ', '99001');
        INSERT INTO tbl_zefra_orgs_stations VALUES ('0000000001', 'ZQNOR', 'RG1', '(Placeholder)', '(Placeholder)',
            '(Placeholder)');
        INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1,
            p_org_level2, p_org_level3, p_org_level4, p_fitness_level, p_fitness_certifier) VALUES
            ('900000001', 'Doe', 'Jo', 'ZQNOR', 'RG1', '(Placeholder)', '(Placeholder)', '(Placeholder)', 'A', 'Board A'),
            ('900000002', 'Roe', 'Al', 'ZQNOR', 'RG1', '(Placeholder)', '(Placeholder)', '(Placeholder)', 'M', NULL);
        INSERT INTO tbl_zefra_persons_phone_numbers VALUES ('900000001', 'WORK', '208-555-0101'),
            ('900000002', 'WORK', '208-555-0102');
        INSERT INTO tbl_zefra_uac_aug_user_persons VALUES ('jdoe', '900000001', NULL), ('aroe', '900000002', NULL);
        INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type,
            pq_effective_date, pq_expiration_date, pq_certifier, pq_qualification_level) VALUES
            ('900000001', 'JOB', 'FFT2', 'WF', '2024-05-01', '2029-05-01', 'Board A', 'National'),
            ('900000002', 'JOB', 'FFT2', 'WF', '2024-05-01', '2029-05-01', NULL, NULL);
        INSERT INTO tbl_zefra_persons_training (ptra_person_id, ptra_course_code, ptra_course_risk_type,
            ptra_planned_date, ptra_completed_date) VALUES
            ('900000001', 'S-130', 'WF', '2024-03-01', '2024-03-05'), ('900000002', 'S-130', 'WF', '2024-03-01', NULL);
        INSERT INTO tbl_zefra_persons_experience (pe_person_id, pe_exp_type, pe_job_code, pe_job_risk_type,
            pe_incident_no, pe_experience_date, pe_evaluation) VALUES
            ('900000001', 'JOB', 'FFT2', 'WF', 'ZQ-1', '2026-07-02', 'S'),
            ('900000002', 'JOB', 'FFT2', 'WF', 'ZQ-1', '2026-07-02', 'S');
        INSERT INTO tbl_zefra_persons_targets (ptar_person_id, ptar_job_code, ptar_job_risk_type,
            ptar_target_created_date) VALUES ('900000001', 'ENGB', 'WF', '2025-01-01'),
            ('900000002', 'ENGB', 'WF', '2025-01-01');
        INSERT INTO tbl_zefra_persons_taskbooks (ptas_person_id, ptas_job_code, ptas_job_risk_type,
            ptas_initiated_date, ptas_issuer) VALUES ('900000001', 'ENGB', 'WF', '2025-01-01', 'Issuer A'),
            ('900000002', 'ENGB', 'WF', '2025-01-01', NULL);
    )sql"),
              "");
}

}  // namespace schematest
