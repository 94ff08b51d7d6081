#pragma once

#include "platform/engine/Database.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

// What a task book does to the person's qualifications and target positions: while it is open the
// person holds a trainee ("TRN") qualification of the position (an expired qualified one is turned
// back into it), its certification makes that qualification "JOB", and its deletion takes the
// trainee qualification (and, when the user wants, the target position) with it. Every value is
// bound; each change is one transaction.
namespace zefra {

struct TaskBookFacts {
    QString personId;
    QString jobCode;
    QString jobRiskType;
    QDate initiated;
    QString certifier;
    QDate certification;
};

// The person holds a "JOB" qualification of the position expiring after today.
bool gbTaskBook_AlreadyQualified(platform::engine::Database db, const TaskBookFacts& f, const QDate& today);

// Makes sure a trainee qualification exists: none is written when one exists; an existing "JOB" row
// becomes the trainee row (beforeConvert runs first; its old dates go into its comment, and a row
// without both dates cannot be converted: error 94, nothing written); otherwise a new row. The row
// runs three years from the initiated date, with new creation and modification stamps.
enum class TraineeOutcome { Existed, Converted, Created };
TraineeOutcome gTaskBook_MakeTrainee(platform::engine::Database db, const TaskBookFacts& f, const QString& user,
                                     const QDateTime& now, const std::function<void()>& beforeConvert);

// The person holds a qualification of the position, trainee or qualified.
bool gbTaskBook_QualificationExists(platform::engine::Database db, const TaskBookFacts& f);

// The number of other risk types of the position's job code.
int giTaskBook_OtherRiskTypes(platform::engine::Database db, const TaskBookFacts& f);

bool gbTaskBook_TargetExists(platform::engine::Database db, const TaskBookFacts& f);
// A target position of today, without priority, comments or modification stamps.
void gTaskBook_AddTarget(platform::engine::Database db, const TaskBookFacts& f, const QString& user, const QDateTime& now);

void gTaskBook_DeleteTarget(platform::engine::Database db, const TaskBookFacts& f);

// Certification: the trainee row (when no "JOB" row exists) becomes "JOB" with the certifier, the
// certification date and that date plus the period; with neither row, askAdd decides whether a new
// "JOB" row is added (no modification stamps); with a "JOB" row nothing changes.
enum class CertifyOutcome { Converted, Added, Declined, AlreadyQualified };
CertifyOutcome gTaskBook_Certify(platform::engine::Database db, const TaskBookFacts& f, int certPeriod, const QString& user,
                                 const QDateTime& now, const std::function<bool()>& askAdd);

// The deletion: the task book, its trainee qualification (never a "JOB" one) and, with withTarget,
// the target position, in one transaction; a failure leaves all three.
void gTaskBook_Delete(platform::engine::Database db, const TaskBookFacts& f, bool withTarget);

} // namespace zefra
