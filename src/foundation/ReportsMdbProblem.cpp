/*
 * Runs two checks on the path, the kind of entry first and this account's read access second, and
 * stops at the first that fails, so the fault and the sentence always tell of the same problem.
 */
#include "foundation/ReportsMdbProblem.h"

#include "platform/runtime/RegularFile.h"

namespace zefra {

namespace rt = platform::runtime;

QString gsReportsMdb_Problem(const QString& path, const QString& valueName, ReportsMdbFault* rFault)
{
    // Both values go in through one arg call, so a path that itself holds "%2" is kept as it is.
    const QString file = valueName.isEmpty() ? QStringLiteral("The file '%1'").arg(path)
                                             : QStringLiteral("The file '%1' that %2 names").arg(path, valueName);
    ReportsMdbFault fault = ReportsMdbFault::None;
    QString sentence;
    if (const QString why = rt::gsRegularFile_KindProblem(path); !why.isEmpty()) {
        fault = ReportsMdbFault::NotFound;
        sentence = QStringLiteral("%1 %2.").arg(file, why);
    } else if (const QString denied = rt::gsPath_ReadDenied(path); !denied.isEmpty()) {
        fault = ReportsMdbFault::Unreadable;
        sentence = QStringLiteral("%1 cannot be read by this account (%2); every user of the installation needs read and write "
                                  "access to its folders and files: ask its owner to give them to the installation's group.")
                       .arg(file, denied);
    }
    // Written on success too, as None, so a caller's earlier value never lingers; null when only
    // the sentence is wanted.
    if (rFault)
        *rFault = fault;
    return sentence;
}

} // namespace zefra
