#include "exchange/RossDelete.h"

#include "exchange/RossExport.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Format.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace zefra::exchange {

namespace eng = platform::engine;

namespace {

// Appends the lines and gets them onto the disk; the size the file had comes back, to cut it back to.
qint64 appendAudit(QFile& file, const QByteArray& bytes)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw eng::RaisedError(75, QStringLiteral("The deletion audit file %1 could not be opened: %2")
                                       .arg(file.fileName(), file.errorString()));
    const qint64 before = file.size();
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        const QString why = file.errorString();
        file.resize(before);
        file.close();
        throw eng::RaisedError(75, QStringLiteral("The deletion audit file %1 could not be written: %2")
                                       .arg(file.fileName(), why));
    }
    return before;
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
                              const QString& user, const QDateTime& now)
{
    DeleteOutcome outcome;
    outcome.auditPath = auditPath;
    if (personsWhere.isEmpty())
        return outcome;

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

    QFile audit(auditPath);
    const qint64 before = appendAudit(audit, gRoss_EncodeCp1252(lines, false));
    try {
        outcome.deleted = db.execute(eng::SqlFragment("DELETE FROM tbl_zefra_persons WHERE ") +
                                     gsPersonIds_In(QStringLiteral("p_person_id"), ids));
        transaction.commit();
    } catch (...) {
        // Nobody was deleted: the file must not say otherwise.
        audit.resize(before);
        audit.close();
        throw;
    }
    audit.close();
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
