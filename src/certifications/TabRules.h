#pragma once

#include "certifications/QualRules.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

// The row rules of the workspace's experience, target position and task book tabs, without a
// window: the row checks field by field (the selectors), the task book's certification rules, its
// expiry date and colouring, and the comment a converted qualification keeps of its old dates.
namespace zefra {

using RowVerdict = QualVerdict;

// ---- experience ----

enum ExperienceColumn {
    kExpColPersonId = 0,
    kExpColType = 1,
    kExpColQual = 2,
    kExpColRisk = 3,
    kExpColDescription = 4,
    kExpColIncident = 5,
    kExpColIncidentName = 6,
    kExpColDate = 7,
    kExpColOP = 8,
    kExpColEval = 9,
    kExpColQuality = 10,
    kExpColComments = 11,
};

// The selectors; 0 runs them all in this order (the evaluation before the position).
enum ExperienceCheck {
    kExpCheckAll = 0,
    kExpCheckType = 1,
    kExpCheckEval = 2,
    kExpCheckQual = 3,
    kExpCheckRisk = 4,
    kExpCheckIncident = 5,
    kExpCheckDate = 6,
    kExpCheckOP = 7,
};

struct ExperienceEntry {
    QString type;
    QString qual;
    QString risk;
    QString incident;
    QString date; // mm/dd/yyyy
    QString op;   // trimmed by the caller
    QString eval;
};

struct ExperienceLists {
    std::function<bool(const QString&)> typeExists;
    std::function<bool(const QString&)> evalExists;
    std::function<bool(const QString&)> qualExists;
    std::function<bool(const QString& qual, const QString& risk)> positionExists;
    std::function<bool(const QString&)> incidentExists;
};

RowVerdict gExperience_Check(const ExperienceEntry& row, int sel, const ExperienceLists& lists);

// ---- target positions ----

enum TargetColumn {
    kTarColPersonId = 0,
    kTarColTarget = 1,
    kTarColRisk = 2,
    kTarColDescription = 3,
    kTarColCreated = 4,
    kTarColPriority = 5,
    kTarColComments = 6,
};

enum TargetCheck { kTarCheckAll = 0, kTarCheckTarget = 1, kTarCheckRisk = 2, kTarCheckCreated = 3 };

struct TargetEntry {
    QString target;
    QString risk;
    QString created;
};

struct PositionLists {
    std::function<bool(const QString&)> qualExists;
    std::function<bool(const QString& qual, const QString& risk)> positionExists;
};

RowVerdict gTarget_Check(const TargetEntry& row, int sel, const PositionLists& lists);

// ---- task books ----

enum TaskBookColumn {
    kTbkColPersonId = 0,
    kTbkColQual = 1,
    kTbkColRisk = 2,
    kTbkColDescription = 3,
    kTbkColInitiated = 4,
    kTbkColExpires = 5,
    kTbkColIssuer = 6,
    kTbkColCompleted = 7,
    kTbkColCertifier = 8,
    kTbkColCertification = 9,
    kTbkColComments = 10,
};

enum TaskBookCheck {
    kTbkCheckAll = 0,
    kTbkCheckQual = 1,
    kTbkCheckRisk = 2,
    kTbkCheckInitiated = 3,
    kTbkCheckCompleted = 4,
    kTbkCheckIssuer = 5,
    kTbkCheckCertifier = 6,
    kTbkCheckExpires = 7,
    kTbkCheckCertification = 8,
};

struct TaskBookEntry {
    QString qual;
    QString risk;
    QString initiated;
    QString expires;
    QString issuer;
    QString completed;
    QString certifier;
    QString certification;
};

// Issuer and certifier must be listed exactly as typed (letter case included).
struct TaskBookLists : PositionLists {
    std::function<bool(const QString&)> issuerListed;
    std::function<bool(const QString&)> certifierListed;
};

RowVerdict gTaskBook_Check(const TaskBookEntry& row, int sel, const TaskBookLists& lists);

// A date cell left empty: no text, or the blank edit mask.
bool gbDateCell_Blank(const QString& text);

// Before a task book is written: a certifier or certification date asks for all three of completed
// date, certifier and certification date, and the completed date may not follow the certification.
enum class Certification { Ok, Incomplete, CompletedAfterCertified };
Certification gTaskBook_Certification(const TaskBookEntry& row);
QString gsTaskBook_CertificationMessage(Certification verdict);

// The Expires date: the initiated date plus the duration in months (halves to the even month, a
// missing day becoming the month's last). nullopt when the duration is not a number.
std::optional<QDate> gdTaskBook_Expires(const QDate& initiated, const QString& durationMonths);

// The Expires colour: white once completed; red on or before today; yellow after today and before
// today plus the warning months; none otherwise and for no date.
enum class TaskBookExpiry { None, Completed, Warning, Expired };
TaskBookExpiry gTaskBook_Expiry(const std::optional<QDate>& expires, bool completed, const QDate& today, double warnMonths);

// The comment of an expired qualification turned back into a trainee one: the old dates are added
// to it (four blanks after an earlier comment) and only its last 255 characters are kept.
QString gsTaskBook_ConvertedComment(const QString& comment, const QString& oldEffective, const QString& oldExpiration);

} // namespace zefra
