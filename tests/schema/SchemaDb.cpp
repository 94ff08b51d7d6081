#include "SchemaDb.h"

#include <gtest/gtest.h>

#include <QFile>

namespace schematest {

std::string script(const std::string& name)
{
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
    sqlite3_close(m_db);
}

std::string Db::exec(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
        return {};
    std::string text = error ? error : "unknown error";
    sqlite3_free(error);
    return text;
}

std::string Db::run(const std::string& sql, const std::map<std::string, sqlite3_int64>& params)
{
    const char* tail = sql.c_str();
    while (tail && *tail) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, tail, -1, &stmt, &tail) != SQLITE_OK)
            return sqlite3_errmsg(m_db);
        if (!stmt)  // only blanks or comments were left
            continue;
        for (const auto& [name, value] : params) {
            if (int index = sqlite3_bind_parameter_index(stmt, name.c_str()); index > 0)
                sqlite3_bind_int64(stmt, index, value);
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            return sqlite3_errmsg(m_db);
    }
    return {};
}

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

std::string Db::scalar(const std::string& sql)
{
    const auto result = rows(sql);
    return result.empty() || result.front().empty() ? kNull : result.front().front();
}

std::vector<Column> Db::columns()
{
    std::vector<Column> result;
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

std::string Db::tableSql(const std::string& table)
{
    return scalar("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = '" + table + "'");
}

void Db::loadApplication()
{
    ASSERT_EQ(exec(script("application.sql")), "");
    ASSERT_EQ(exec(script("application_rows.sql")), "");
}

}  // namespace schematest
