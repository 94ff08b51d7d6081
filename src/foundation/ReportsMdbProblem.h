#pragma once

#include <QString>

namespace zefra {

// What keeps the start from using the reports database at `path`, judged without opening it, in
// the one sentence the start and --check-start give ("The file '<path>' that ReportsMdb names ...",
// without valueName "The file '<path>' ..."); "" when a regular file this account may read stands
// there (its contents are judged by the version check, gsVersion_ReadRefusal).
enum class ReportsMdbFault {
    None,
    // Nothing the start can take stands there: nothing, a link to nothing, a loop of links, a path it
    // cannot reach, a folder, a FIFO or a device. The start asks for the file (when the configuration
    // may be written) and goes on without reports when that is declined.
    NotFound,
    // A file this account may not read: the start's version check ends it.
    Unreadable,
};
QString gsReportsMdb_Problem(const QString& path, const QString& valueName = QString(), ReportsMdbFault* rFault = nullptr);

} // namespace zefra
