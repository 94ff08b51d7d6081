#pragma once

#include "platform/engine/Database.h"
#include "platform/engine/SqlFragment.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace zefra {

// Where a single-value lookup runs: an open database (callers pass the application database), a
// database file opened for the one call, or, when neither is given, the application database file
// (gsApplicationMdb) opened for the call. A closed database handle counts as none.
class LookupDatabase {
public:
    LookupDatabase() = default;
    LookupDatabase(platform::engine::Database open) : mOpen(std::move(open)) {} // NOLINT: reads as the original's argument
    LookupDatabase(const QString& path) : mPath(path) {}                          // NOLINT

    const platform::engine::Database* open() const { return mOpen && mOpen->isOpen() ? &*mOpen : nullptr; }
    const QString& path() const { return mPath; }

private:
    std::optional<platform::engine::Database> mOpen;
    QString mPath;
};

// The column xGenVal of the query's first row, or an invalid (empty) variant when the query returns
// no row. A Null in the row comes back as a valid variant that isNull(), so the two stay apart. Values travel bound in the fragment. With trapErrors a failure is
// reported through gError_DataAccess under the title and the result so far (empty) is returned;
// without, the engine's error goes to the caller.
QVariant gsSQL_Obtain_xGenVal(const platform::engine::SqlFragment& sql, const LookupDatabase& database = {},
                              bool trapErrors = false, const QString& title = QStringLiteral("gsSQL_Obtain_xGenVal"));

// The number of scheduled courses in the database. Failures go to the caller.
int glCount_TrainingScheduled(const platform::engine::Database& database);

} // namespace zefra
