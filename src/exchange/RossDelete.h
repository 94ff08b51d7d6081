#pragma once

#include "foundation/OrgFilterPanel.h"
#include "platform/engine/Database.h"
#include "platform/engine/SqlFragment.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// Deleting persons for good, each one named first in the deletion audit file: the logic both
// deletion screens share.
namespace zefra::exchange {

// ZefraDeletes.txt in the given folder (the application database's: the program's own folder may not
// be writable).
QString gsDeleteLog_Path(const QString& folder);

// One audit line without its line end: "Last Name: <last>  MI = <mi>  First Name = <first>  Date
// Deleted = <when>  Deleted By = <user>"; a Null middle initial is one blank.
QString gsDeleteLog_Line(const QString& lastName, const QVariant& middleInitial, const QString& firstName,
                         const QDateTime& when, const QString& user);

// The outcome of a deletion: the persons deleted (each with its audit line).
struct DeleteOutcome {
    qint64 deleted = 0;
    QString auditPath;
    QString auditProblem; // why the committed deletion's lines could not be written; empty when they were
};

// Deletes the persons of tbl_zefra_persons that meet `personsWhere` (a condition, values bound; empty:
// none is deleted) inside one transaction: the persons are read and the audit file opened (a file that
// cannot be opened deletes nobody), exactly those persons are deleted by id and committed, and only
// then are their audit lines appended and flushed to the disk. Any failure before the commit rolls
// the deletion back and raises the error; the file then holds no line of it.
// `progress`, when given, hears the persons deleted so far of all while the one statement runs.
DeleteOutcome gDelete_Persons(platform::engine::Database& db, const platform::engine::SqlFragment& personsWhere,
                              const QString& auditPath, const QString& user, const QDateTime& now,
                              const std::function<void(qint64 done, qint64 total)>& progress = {});

// The persons of the chosen unit ("(Wildcard)" any value, every other text exactly as typed; a
// State-NWCG holding "*" every state) within the user's data filter (empty: no filter).
platform::engine::SqlFragment gsDelete_UnitWhere(const OrgUnitChoice& unit, const platform::engine::SqlFragment& dataFilter);

} // namespace zefra::exchange
