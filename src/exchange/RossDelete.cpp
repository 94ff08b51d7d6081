#include "exchange/RossDelete.h"

#include "exchange/RossExport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StatementTurns.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/WorkFiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zefra::exchange {

namespace eng = platform::engine;

namespace {

// The audit file opened for appending before anything is deleted, so that a deletion never goes
// without its lines; made shared with the installation's group when it is new. Anything but the
// program's own file at its name (a link, a FIFO, a folder, a hard link) is named and left as it is.
int openAudit(const QString& path)
{
    const platform::runtime::OwnFile audit = platform::runtime::gOwnFile_Open(path, O_WRONLY | O_APPEND, true);
    if (audit.fd >= 0)
        return audit.fd;
    if (!audit.unfit.isEmpty())
        throw eng::RaisedError(75, QStringLiteral("The deletion audit file %1 could not be opened: %2.")
                                       .arg(path, platform::runtime::gsOwnFile_Unfitness(audit.unfit)));
    struct stat st = {};
    QString owner;
    if (audit.error == EACCES && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid != ::geteuid())
        owner = QStringLiteral(" Its owner (user id %1) must give the installation's group write access to it, "
                               "or delete persons once, which does so.").arg(st.st_uid);
    throw eng::RaisedError(75, QStringLiteral("The deletion audit file %1 could not be opened: %2.%3")
                                   .arg(path, platform::runtime::gsSystemReason(audit.error), owner));
}

// One write, so that lines of deletions on several workstations never interleave; empty or why not.
QString appendAudit(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return QString::fromLocal8Bit(::strerror(errno));
        done += n;
    }
    return ::fsync(fd) == 0 ? QString() : QString::fromLocal8Bit(::strerror(errno));
}

} // namespace

QString gsDeleteLog_Path(const QString& folder)
{
    return QDir(folder.trimmed()).filePath(QStringLiteral("ZefraDeletes.txt"));
}

QString gsDeleteLog_Line(const QString& lastName, const QVariant& middleInitial, const QString& firstName,
                         const QDateTime& when, const QString& user)
{
    const QString mi = middleInitial.isNull() ? QStringLiteral(" ") : middleInitial.toString().trimmed();
    return QStringLiteral("Last Name: ") + lastName.trimmed() + QStringLiteral("  MI = ") + mi +
           QStringLiteral("  First Name = ") + firstName.trimmed() + QStringLiteral("  Date Deleted = ") +
           platform::runtime::formatDate(when, QStringLiteral("General Date")) + QStringLiteral("  Deleted By = ") + user;
}

DeleteOutcome gDelete_Persons(eng::Database& db, const eng::SqlFragment& personsWhere, const QString& auditPath,
                              const QString& user, const QDateTime& now,
                              const std::function<void(qint64 done, qint64 total)>& progress)
{
    DeleteOutcome outcome;
    outcome.auditPath = auditPath;
    if (personsWhere.isEmpty())
        return outcome;

    // A unit's cascade changes pages all over the file: they go to it as they are changed.
    eng::SpillEarly spill(db);
    eng::Transaction transaction(db.workspace());
    // Read inside the transaction: the rows audited are the rows deleted, whatever another
    // workstation does meanwhile.
    QStringList ids;
    QString lines;
    eng::Recordset rs = db.openRecordset(
        eng::SqlFragment("SELECT p_person_id, p_last_name, p_middle_initial, p_first_name FROM tbl_zefra_persons WHERE ") +
            personsWhere,
        eng::dbOpenForwardOnly);
    for (; !rs.eof(); rs.moveNext()) {
        ids << rs.value(0).toString();
        lines += gsDeleteLog_Line(rs.value(1).toString(), rs.value(2), rs.value(3).toString(), now, user) +
                 QStringLiteral("\r\n");
    }
    rs.close();
    if (ids.isEmpty())
        return outcome;

    const int audit = openAudit(auditPath);
    try {
        // Still one statement: the persons deleted so far are counted as it runs.
        const qint64 total = ids.size();
        std::optional<eng::StatementTurns> turns;
        if (progress) {
            progress(0, total);
            turns.emplace(db, [&](qint64 rows) { progress(rows, total); }, QStringLiteral("main"),
                          QStringLiteral("tbl_zefra_persons"));
        }
        outcome.deleted = db.execute(eng::SqlFragment("DELETE FROM tbl_zefra_persons WHERE ") +
                                     gsPersonIds_In(QStringLiteral("p_person_id"), ids));
        transaction.commit();
    } catch (...) {
        ::close(audit);
        throw;
    }
    // Written only once the deletion is committed: a deletion rolled back (or killed) leaves no line.
    if (const QString why = appendAudit(audit, gRoss_EncodeCp1252(lines, false)); !why.isEmpty())
        outcome.auditProblem = QStringLiteral("The deletion audit file %1 could not be written: %2").arg(auditPath, why);
    ::close(audit);
    return outcome;
}

eng::SqlFragment gsDelete_UnitWhere(const OrgUnitChoice& unit, const eng::SqlFragment& dataFilter)
{
    eng::SqlFragment where = gsOrgUnit_ChoiceCondition(unit);
    if (!dataFilter.isEmpty())
        where += eng::SqlFragment(" AND (") + dataFilter + eng::SqlFragment(")");
    return where;
}

} // namespace zefra::exchange
