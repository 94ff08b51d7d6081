// A bare SQLite connection for the schema tests, so the scripts are checked without the engine.
#pragma once

#include <sqlite3.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace schematest {

// Shown for SQL NULL in result rows.
inline const std::string kNull = "<NULL>";

using Row = std::vector<std::string>;

// One column of a table as the catalogue declares it.
struct Column {
    std::string table;
    std::string name;
    std::string declaredType;  // as written, e.g. "TEXT(9)"
    std::string collation;     // e.g. "NOCASE"
};

// The text of an embedded script, e.g. script("application.sql") reads ":/schema/application.sql".
std::string script(const std::string& name);

class Db {
public:
    Db();  // fresh in-memory database with foreign keys on
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    sqlite3* handle() const { return m_db; }

    // Runs the text as sqlite3_exec does; the error message, empty on success.
    std::string exec(const std::string& sql);

    // Runs the text statement by statement, binding each named parameter a statement declares
    // (":persons", ":today") from params; unknown names stay NULL. The error message, empty on success.
    using Value = std::variant<sqlite3_int64, std::string>;
    std::string run(const std::string& sql, const std::map<std::string, Value>& params = {});

    // All rows of one query, every value as text (NULL as kNull); fails the test on error.
    std::vector<Row> rows(const std::string& sql);
    // First column of the first row, or kNull when there is none.
    std::string scalar(const std::string& sql);

    // Every column of every table of the main database (the engine's own tables left out).
    std::vector<Column> columns();
    // The CREATE statement of a table.
    std::string tableSql(const std::string& table);

    // The application database with its reference rows (application.sql, application_rows.sql).
    void loadApplication();
    // loadApplication() plus a small sample: a few codes, positions, courses, rules, an incident,
    // a station and the persons 900000001 and 900000002 with one row in every person table.
    void loadSample();

private:
    sqlite3* m_db = nullptr;
};

}  // namespace schematest
