#pragma once

#include "reports/ReportProgram.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The report wizard's rules without a window: the steps of each report, the filter fragments each
// step builds (the Jet text the display switch shows, and the same condition with bound values that
// runs) and which fragments each report receives.
namespace zefra {

// The wizard's tabs, by index.
enum RptReqTab : qint16 {
    kTabReports = 0,
    kTabCriteria = 1,
    kTabFinish = 2,
    kTabStateOrgs = 3,
    kTabPersons = 4,
    kTabQualLevel = 5,
    kTabJobCode = 6,
    kTabScheduledCourse = 7,
    kTabCourseCode = 8,
    kTabTrainingNeeds = 9,
    kTabEmploymentStatus = 10,
    kTabIncidents = 11,
};

struct RptStep {
    qint16 iStep_Id = 0;
    bool bStep_Required = false;
    bool operator==(const RptStep&) const = default;
};

// The reports the wizard knows by name (case counts).
const QStringList& gRptReq_KnownReports();
// The reports whose persons a "Self" filter can limit.
bool gbRptReq_IsSelfReport(const QString& report);
// The built-in steps of a known report (the short list in Self mode); nothing for another name.
std::optional<QList<RptStep>> gRptReq_BuiltInSteps(const QString& report, bool self);

// The display names of the reports the needs-only mode lists.
bool gbRptReq_IsNeedsReport(const QString& displayName);

// "An Unexpected Error has occured -- this step ... not properly defined." and its second line.
QString gsRptReq_StepNotDefined();

// ---- fragments: the Jet text as the original shows it, the condition with its values bound ----

// The unit of the State-NWCG / Org step as the combos hold it ("*" in the state: every state).
struct RptStateOrgs {
    QString state;
    std::array<QString, 4> levels;
};
// The person-column form ("(Wildcard)" read as any non-empty level), or the training-needs form
// (every value compared as it is). Empty when the report is in neither group.
WhereCondition gRptReq_StateOrgsFilter(const QString& report, const RptStateOrgs& unit);
bool gbRptReq_HasStateOrgsFilter(const QString& report);
// The ticked persons' ids, in list order. Empty when the report takes no person filter.
WhereCondition gRptReq_PersonsFilter(const QString& report, const QStringList& personIds);
bool gbRptReq_HasPersonsFilter(const QString& report);
WhereCondition gRptReq_QualificationLevelFilter(const QString& level);
struct RptJobFilters {
    WhereCondition quals;
    WhereCondition targets;
    WhereCondition taskBooks;
};
RptJobFilters gRptReq_JobFilters(const QString& jobCode, const QString& riskType);
WhereCondition gRptReq_ScheduledCourseFilter(const QString& courseCode, const QString& riskType, const QDate& startDate,
                                              const QVariant& facility);
// The course-column form or the instructors' form; empty for another report.
WhereCondition gRptReq_CourseCodeFilter(const QString& report, const QString& courseCode, const QString& riskType);
bool gbRptReq_HasCourseCodeFilter(const QString& report);
struct RptNeedsRow {
    QString jobCode;
    QString riskType;
    QString state;
    std::array<QString, 4> levels;
};
WhereCondition gRptReq_TrainingNeedsFilter(const RptNeedsRow& row);
WhereCondition gRptReq_EmploymentStatusFilter(const QStringList& codes);
WhereCondition gRptReq_IncidentsFilter(const QString& incidentNo);
// The persons associated with the user.
WhereCondition gRptReq_SelfFilter(const QString& userId);
// The current user's data filter on the report's rows: "Self" the persons associated with the user,
// "OLA" the rows of the units the user's access rows open (a training-needs report by the
// requirement's unit, any other by the person's). Nothing for another value, and for the schedule
// list, whose rows are courses.
WhereCondition gRptReq_DataFilter(const QString& report, const QString& dataFilter);

// What Produce Report joins for a report.
struct RptFragments {
    WhereCondition stateOrgs;
    WhereCondition persons;
    WhereCondition employmentStatus;
    WhereCondition qualsJob;
    WhereCondition targetsJob;
    WhereCondition taskBooksJob;
    WhereCondition scheduledCourse;
    WhereCondition courseCode;
    WhereCondition trainingNeeds;
    WhereCondition incidents;
};
// The WhereCondition of a report for a user with the data filter `dataFilter`; nothing for a report
// the wizard does not know (rptTest takes the typed criteria elsewhere), nor for a report the "Self"
// filter cannot limit. The fragments the report's steps built apply (also when the steps came from
// the steps table; "Self" skips the filter steps), and the data filter always applies on top of
// them: a step never widens what the user may see.
std::optional<WhereCondition> gRptReq_ReportWhere(const QString& report, const QString& dataFilter, bool stepsFromTable,
                                                   const RptFragments& f);

} // namespace zefra
