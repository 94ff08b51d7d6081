#pragma once

// The application database as installations made it before the unit tables kept their codes: the
// same schema without the unit tables' triggers (trg_nwcgs_..., trg_orgs_level<n>_...).

#include <QString>

#include <sqlite3.h>

#include <string>
#include <vector>

namespace testsupport {

// Runs on `path` (not open elsewhere). Empty, or what failed.
inline QString removeUnitTriggers(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot open ") + path;
    }
    std::vector<std::string> names;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT name FROM sqlite_schema WHERE type = 'trigger' AND (name GLOB 'trg_nwcgs_*' OR name GLOB "
                       "'trg_orgs_level[1-4]_*')",
                       -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    QString failed = names.size() == 10 ? QString() : QStringLiteral("%1 unit triggers, not 10").arg(names.size());
    for (const std::string& name : names) {
        char* error = nullptr;
        if (failed.isEmpty() && sqlite3_exec(db, ("DROP TRIGGER " + name).c_str(), nullptr, nullptr, &error) != SQLITE_OK)
            failed = QString::fromUtf8(error ? error : "failed");
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return failed;
}

} // namespace testsupport
