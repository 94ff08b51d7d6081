/*
 * Describes the program's reports as data: where each takes its rows, how they are grouped and
 * sorted, and which columns are shown with what caption and width. Small helpers fill in what
 * reports of one shape share, and definitions() puts the finished entries in one list.
 * gReportDefinition looks an entry up by name and gReportNames gives the names in list order, each
 * from a static value built on its first call. Nothing here reads a database: field names are
 * plain text that must match the columns of the report's rows, and the compiler cannot check them.
 */
#include "reports/ReportDefinitions.h"

#include "reports/IncidentCard.h"

namespace zefra {

namespace {

using platform::reports::ReportColumn;
using platform::reports::ReportDefinition;
using platform::reports::ReportItem;

// The group and its caption below are one-element lists that belong together: groupBy and
// groupCaptions are filled side by side, so a change to one calls for the same change to the
// other.
const QStringList kUnitGroup{QStringLiteral("org_unit")};
const QStringList kUnitCaption{QStringLiteral("Organization")};

// A report grouped by organization unit, which is why the callers' column lists leave org_unit
// out. The default order is by name and then by person id, so that two persons with the same name
// do not have their rows mixed. A caller whose report has several rows for one person passes a
// longer order, such as one ending in pq_qual_code, or one that starts with a date.
ReportDefinition personReport(const char* name, const char* title, QList<ReportColumn> columns,
                              QStringList orderBy = {QStringLiteral("p_name_last_first_mi"), QStringLiteral("p_person_id")})
{
    // What is not set here, such as sectionBy and landscape, keeps the default of
    // ReportDefinition; sectioned and needsReport change those afterwards.
    ReportDefinition d;
    d.name = QString::fromLatin1(name);
    d.title = QString::fromLatin1(title);
    // The report's name is also the name of its record source, so renaming a report means renaming
    // what it reads as well. For the two needs reports, gsReport_RowsStatement compares the same
    // name.
    d.recordSource = d.name;
    d.groupBy = kUnitGroup;
    d.groupCaptions = kUnitCaption;
    d.orderBy = std::move(orderBy);
    d.columns = std::move(columns);
    return d;
}

// A report with groups of its own choosing. `groupBy` and `captions` pair up by position and must
// have the same length, which nothing here checks: course_code and risk_type go with Course and
// Risk Type. Two empty lists give a report without groups, as rptTrainingScheduleList does. There
// is no default order, so each caller states one.
ReportDefinition groupedReport(const char* name, const char* title, QStringList groupBy, QStringList captions,
                               QStringList orderBy, QList<ReportColumn> columns)
{
    ReportDefinition d;
    d.name = QString::fromLatin1(name);
    d.title = QString::fromLatin1(title);
    d.recordSource = d.name;
    d.groupBy = std::move(groupBy);
    d.groupCaptions = std::move(captions);
    d.orderBy = std::move(orderBy);
    d.columns = std::move(columns);
    return d;
}

// The definition with its rows in sections, each under a heading of its own.
ReportDefinition sectioned(const char* field, ReportDefinition d)
{
    // `d` is taken by value and handed back, so the call can wrap another helper inside the list:
    // rptQualsToExpire is a personReport whose rows are then divided by expire_section.
    d.sectionBy = QString::fromLatin1(field);
    return d;
}

// A needs report: grouped by the requirement's unit (then by what extraGroups add), wide enough for
// the counts.
ReportDefinition needsReport(const char* name, const char* title, const QStringList& extraGroups, QStringList orderBy,
                             QList<ReportColumn> columns)
{
    // The first caption belongs to org_unit, which kUnitGroup puts first among the groups.
    QStringList captions{QStringLiteral("Organization")};
    // One caption for each extra group keeps the two lists equally long. For the detail,
    // need_heading gives the groups org_unit and need_heading with the captions Organization and
    // Position; for the summary the loop does not run. An extra group of any other kind would also
    // be captioned Position.
    for (qsizetype i = 0; i < extraGroups.size(); ++i)
        captions << QStringLiteral("Position");
    // The sum of the two lists is a new list, so the shared kUnitGroup stays as it is for the
    // other reports.
    ReportDefinition d = groupedReport(name, title, kUnitGroup + extraGroups, captions, std::move(orderBy), std::move(columns));
    // Set after groupedReport because that helper has no parameter for it. The summary's eleven
    // columns add up to a width of 9.8: 4.9 for the first four and seven counts of 0.7 each.
    d.landscape = true;
    return d;
}

// Makes a column from plain literals. fromLatin1 turns each byte into one character, so field
// names and captions should stay ASCII; an accented letter in a UTF-8 source would come out as two
// characters.
ReportColumn reportColumn(const char* field, const char* caption, double width)
{
    return {QString::fromLatin1(field), QString::fromLatin1(caption), width};
}

// Shows person_id_display, the id written for reading, while the sort lists use the plain
// p_person_id. A source that uses this column therefore has to give person_id_display, even where
// its other person columns have other names, as in rptTrainingCourseInstructors.
const ReportColumn kId = reportColumn("person_id_display", "Person ID", 1.1);
const ReportColumn kName = reportColumn("p_name_last_first_mi", "Name (Last, First, Mid)", 2.2);
// The same order as the default of personReport, for the grouped reports, which have to state
// theirs.
const QStringList kByName{QStringLiteral("p_name_last_first_mi"), QStringLiteral("p_person_id")};

// Builds the whole list anew on each call, so it is meant to be called through the two functions
// at the end, which keep what they need from it. Names must be unique, because the lookup stops at
// the first match.
QList<ReportDefinition> definitions()
{
    // Shared by rptPersonsQual and rptQualsToExpire: a column changed here changes in both, and
    // both sources must supply it.
    const QList<ReportColumn> qualColumns{kId,
                                          kName,
                                          reportColumn("pq_qual_code", "Position", 1),
                                          reportColumn("pq_qual_risk_type", "Risk", 0.6),
                                          reportColumn("pq_qual_type", "Type", 0.6),
                                          reportColumn("pq_effective_date", "Effective", 1),
                                          reportColumn("pq_expiration_date", "Expires", 1)};
    // Shared by rptTrainingPlanned and rptTrainingCompleted, so each shows the planned and the
    // completed date.
    const QList<ReportColumn> trainingColumns{kId,
                                              kName,
                                              reportColumn("course_code", "Course", 0.9),
                                              reportColumn("risk_type", "Risk", 0.6),
                                              reportColumn("course_title", "Title", 2.2),
                                              reportColumn("ptra_planned_date", "Planned", 1),
                                              reportColumn("ptra_completed_date", "Completed", 1)};
    // The order fields follow what a reader looks for. Lists of persons sort by name and id, then
    // by the code that tells a person's rows apart. The lists of what is due, rptQualsToExpire,
    // rptTaskBooksToExpire and rptTrainingRefresher, put the date first, so the earliest stands at
    // the top of each unit or section. Reports grouped by position, course or incident have no
    // unit heading, so several of them show org_unit as a column instead. rptTrainingNeedsDetail
    // sorts by person_kind_order and not by the text of person_kind, which gives Qualified,
    // Trainee, Target instead of the alphabet's order.
    QList<ReportDefinition> list{
        personReport("rptPersons", "Persons",
                     {kId, kName, reportColumn("p_job_title", "Job Title", 2), reportColumn("p_employment_status", "Status", 1),
                      reportColumn("p_primary_jet_port", "Jetport", 0.8)}),
        personReport("rptPersonsCerts", "Person Certifications",
                     {kId, kName, reportColumn("pq_qual_code", "Position", 1), reportColumn("pq_qual_risk_type", "Risk", 0.6),
                      reportColumn("pq_qual_type", "Type", 0.6), reportColumn("pq_qualification_level", "Level", 1),
                      reportColumn("pq_certifier", "Certified By", 1.6), reportColumn("pq_effective_date", "Certified", 1),
                      reportColumn("pq_expiration_date", "Expires", 1)},
                     {QStringLiteral("p_name_last_first_mi"), QStringLiteral("p_person_id"), QStringLiteral("pq_qual_code")}),
        personReport("rptCheckQualifications", "Check Qualifications",
                     {kId, kName, reportColumn("pq_qual_code", "Position", 1), reportColumn("pq_qual_risk_type", "Risk", 0.6),
                      reportColumn("pq_qual_type", "Type", 0.6), reportColumn("pq_expiration_date", "Expires", 1),
                      reportColumn("qual_status", "Status", 1)},
                     {QStringLiteral("p_name_last_first_mi"), QStringLiteral("p_person_id"), QStringLiteral("pq_qual_code")}),
        personReport("rptPersonsCrewList", "Crew List",
                     {kId, kName, reportColumn("p_primary_jet_port", "Jetport", 0.8), reportColumn("p_fitness_level", "Fitness", 0.7),
                      reportColumn("phone_numbers", "Phone Numbers", 3)}),
        personReport("rptPersonsFitness", "Fitness",
                     {kId, kName, reportColumn("p_fitness_level", "Fitness Level", 1), reportColumn("p_fitness_certifier", "Certifier", 1.6),
                      reportColumn("p_fitness_effective_date", "Effective", 1), reportColumn("p_fitness_expiration_date", "Expires", 1)}),
        personReport("rptPersonsFitnessExpire", "Fitness To Expire",
                     {kId, kName, reportColumn("p_fitness_level", "Fitness Level", 1), reportColumn("p_fitness_expiration_date", "Expires", 1)}),
        personReport("rptPersonsNeedingReview", "Persons Needing Review",
                     {kId, kName, reportColumn("p_review_date", "Review Date", 1), reportColumn("p_quals_updated", "Quals Updated", 1)}),
        personReport("rptPersonsQual", "Person Qualifications", qualColumns,
                     {QStringLiteral("p_name_last_first_mi"), QStringLiteral("p_person_id"), QStringLiteral("pq_qual_code")}),
        groupedReport("rptPersonsQualSummary", "Qualification Summary",
                      {QStringLiteral("pq_qual_code"), QStringLiteral("pq_qual_risk_type")},
                      {QStringLiteral("Position"), QStringLiteral("Risk Type")},
                      {QStringLiteral("org_unit"), QStringLiteral("p_name_last_first_mi"), QStringLiteral("p_person_id")},
                      {kId, kName, reportColumn("org_unit", "Organization", 3), reportColumn("pq_qual_type", "Type", 0.6),
                       reportColumn("pq_expiration_date", "Expires", 1)}),
        sectioned("expire_section",
                  personReport("rptQualsToExpire", "Qualifications To Expire", qualColumns,
                               {QStringLiteral("pq_expiration_date"), QStringLiteral("p_name_last_first_mi"),
                                QStringLiteral("p_person_id")})),
        personReport("rptPersonsTargets", "Target Positions",
                     {kId, kName, reportColumn("ptar_job_code", "Position", 1), reportColumn("ptar_job_risk_type", "Risk", 0.6),
                      reportColumn("job_title", "Title", 2.2), reportColumn("ptar_target_created_date", "Targeted", 1)},
                     {QStringLiteral("p_name_last_first_mi"), QStringLiteral("p_person_id"), QStringLiteral("ptar_job_code")}),
        personReport("rptTargetPrerequisites", "Target Position Prerequisites",
                     {kId, kName, reportColumn("ptar_job_code", "Position", 1), reportColumn("ptar_job_risk_type", "Risk", 0.6),
                      reportColumn("prereq_course_code", "Course", 1), reportColumn("prereq_risk_type", "Course Risk", 0.6),
                      reportColumn("jpt_p_type", "Kind", 0.5),
                      reportColumn("prereq_completed_date", "Completed", 1)},
                     {QStringLiteral("p_name_last_first_mi"), QStringLiteral("p_person_id"), QStringLiteral("ptar_job_code"),
                      QStringLiteral("prereq_course_code")}),
        personReport("rptPersonsTaskBooks", "Position Task Books",
                     {kId, kName, reportColumn("ptas_job_code", "Position", 1), reportColumn("ptas_job_risk_type", "Risk", 0.6),
                      reportColumn("ptas_initiated_date", "Initiated", 1), reportColumn("ptas_expiration_date", "Expires", 1),
                      reportColumn("ptas_completed_date", "Completed", 1)},
                     {QStringLiteral("p_name_last_first_mi"), QStringLiteral("p_person_id"), QStringLiteral("ptas_job_code")}),
        personReport("rptTaskBooksToExpire", "Task Books To Expire",
                     {kId, kName, reportColumn("ptas_job_code", "Position", 1), reportColumn("ptas_job_risk_type", "Risk", 0.6),
                      reportColumn("ptas_expiration_date", "Expires", 1)},
                     {QStringLiteral("ptas_expiration_date"), QStringLiteral("p_name_last_first_mi"), QStringLiteral("p_person_id")}),
        personReport("rptTrainingPlanned", "Training Planned", trainingColumns,
                     {QStringLiteral("p_name_last_first_mi"), QStringLiteral("p_person_id"), QStringLiteral("course_code")}),
        personReport("rptTrainingCompleted", "Training Completed", trainingColumns,
                     {QStringLiteral("p_name_last_first_mi"), QStringLiteral("p_person_id"), QStringLiteral("course_code")}),
        personReport("rptTrainingRefresher", "Training Refresher",
                     {kId, kName, reportColumn("course_code", "Course", 0.9), reportColumn("risk_type", "Risk", 0.6),
                      reportColumn("ptra_completed_date", "Completed", 1), reportColumn("refresher_due_date", "Refresher Due", 1)},
                     {QStringLiteral("refresher_due_date"), QStringLiteral("p_name_last_first_mi"), QStringLiteral("p_person_id")}),
        groupedReport("rptTrainingCandidates", "Training Candidates",
                      {QStringLiteral("course_code"), QStringLiteral("risk_type")},
                      {QStringLiteral("Course"), QStringLiteral("Risk Type")}, kByName,
                      {kId, kName, reportColumn("org_unit", "Organization", 3), reportColumn("ptar_job_code", "Target Position", 1.2)}),
        groupedReport("rptTrainingCoursesNeeded", "Training Courses Needed By Position",
                      {QStringLiteral("pq_qual_code"), QStringLiteral("pq_qual_risk_type")},
                      {QStringLiteral("Position"), QStringLiteral("Risk Type")},
                      {QStringLiteral("course_code"), QStringLiteral("p_name_last_first_mi"), QStringLiteral("p_person_id")},
                      {reportColumn("course_code", "Course", 1), reportColumn("course_title", "Title", 2.5), kId, kName}),
        groupedReport("rptTrainingScheduleList", "Training Schedule", {}, {},
                      {QStringLiteral("ts_start_date"), QStringLiteral("ts_course_code"), QStringLiteral("ts_facility_name")},
                      {reportColumn("ts_course_code", "Course", 0.9), reportColumn("ts_risk_type", "Risk", 0.6),
                       reportColumn("course_title", "Title", 2.2), reportColumn("ts_start_date", "Start", 1), reportColumn("ts_end_date", "End", 1),
                       reportColumn("ts_facility_name", "Facility", 1.8), reportColumn("ts_instructor", "Instructor", 1.6)}),
        groupedReport("rptTrainingCourseInstructors", "Course Instructors",
                      {QStringLiteral("piq_course_qualified_to_teach"), QStringLiteral("piq_course_risk_type")},
                      {QStringLiteral("Course"), QStringLiteral("Risk Type")},
                      {QStringLiteral("pi_name_last_first_mi"), QStringLiteral("pi_person_id")},
                      {kId, reportColumn("pi_name_last_first_mi", "Name (Last, First, Mid)", 2.2),
                       reportColumn("piq_level", "Level", 1), reportColumn("piq_expiration_date", "Expires", 1),
                       reportColumn("org_unit", "Organization", 3)}),
        groupedReport("rptTrainingCourseRoster", "Course Roster",
                      {QStringLiteral("ts_course_code"), QStringLiteral("ts_risk_type"), QStringLiteral("ts_start_date"),
                       QStringLiteral("ts_facility_name")},
                      {QStringLiteral("Course"), QStringLiteral("Risk Type"), QStringLiteral("Start"), QStringLiteral("Facility")},
                      kByName, {kId, kName, reportColumn("org_unit", "Organization", 3), reportColumn("ptra_completed_date", "Completed", 1)}),
        groupedReport("rptTrainingNominationForm", "Training Nomination Form",
                      {QStringLiteral("ts_course_code"), QStringLiteral("ts_risk_type"), QStringLiteral("ts_start_date"),
                       QStringLiteral("ts_facility_name")},
                      {QStringLiteral("Course"), QStringLiteral("Risk Type"), QStringLiteral("Start"), QStringLiteral("Facility")},
                      kByName, {kId, kName, reportColumn("p_job_title", "Job Title", 2), reportColumn("org_unit", "Organization", 3)}),
        groupedReport("rptPersonsByIncident", "Persons By Incident",
                      {QStringLiteral("incident_no"), QStringLiteral("incident_name")},
                      {QStringLiteral("Incident"), QStringLiteral("Name")}, kByName,
                      {kId, kName, reportColumn("pe_job_code", "Position", 1), reportColumn("pe_exp_type", "Type", 0.6),
                       reportColumn("pe_experience_date", "Date", 1), reportColumn("pe_evaluation", "Evaluation", 0.8)}),
        // Training needs: the requirements of each unit with their counts, and the persons behind them.
        needsReport("rptTrainingNeedsSummary", "Training Needs Summary", {},
                    {QStringLiteral("tn_job_code"), QStringLiteral("tn_risk_type")},
                    {reportColumn("tn_job_code", "Position", 0.9), reportColumn("tn_risk_type", "Risk", 0.5),
                     reportColumn("job_title", "Title", 2.2), reportColumn("job_functional_area", "Functional Area", 1.3),
                     reportColumn("tn_total_needs", "Total Needs", 0.7), reportColumn("xTotal_PositionAsTarget", "Pos As Target", 0.7),
                     reportColumn("xTotal_Qualified", "Qualified", 0.7), reportColumn("xTotal_Priority1", "#1 Qualified", 0.7),
                     reportColumn("xTotal_Priority1_Not", "Not #1 Target", 0.7),
                     reportColumn("xTotal_QualAsTrainee", "Trainees", 0.7), reportColumn("xNeedToTrain", "Need To Qualify", 0.7)}),
        needsReport("rptTrainingNeedsDetail", "Training Needs Details", {QStringLiteral("need_heading")},
                    {QStringLiteral("person_kind_order"), QStringLiteral("p_name_last_first_mi"), QStringLiteral("p_person_id")},
                    {reportColumn("person_kind", "Standing", 1), kId, kName, reportColumn("person_priority", "Priority", 0.7)}),
        personReport("rptTest", "Report Test",
                     {kId, kName, reportColumn("p_job_title", "Job Title", 2), reportColumn("p_employment_status", "Status", 1)}),
        gIncidentCardDefinition(),
    };
    // An entry in this list is all that the two functions below need to know a new report, and its
    // place here is its place in gReportNames. The incident card, whose layout is made elsewhere,
    // is found by name like the others.
    return list;
}

} // namespace

// Finds a report by its exact name, letter case included: 'rptTest' is found and 'rpttest' is not.
// Returns nullptr for an unknown name, so callers must test the result before using it. The
// pointer leads into a list that lasts as long as the program; the caller neither owns nor deletes
// it. The lists above are themselves set up at program start, so this must not be called from the
// initializer of a global object in another file, which may run earlier.
const ReportDefinition* gReportDefinition(const QString& name)
{
    // Built on the first call only, and the language makes other threads wait until it is
    // complete. Being const it does not change afterwards, which keeps the pointers handed out
    // valid.
    static const QList<ReportDefinition> all = definitions();
    // The reference matters: the address returned must be that of the list's own element. With a
    // copy as loop variable it would point to an object that is gone once the function returns.
    for (const ReportDefinition& d : all)
        if (d.name == name)
            return &d;
    return nullptr;
}

// The names of all reports in the order of the list, the incident card and rptTest among them.
// Each name given here is one that gReportDefinition finds, since both start from definitions().
QStringList gReportNames()
{
    // The lambda runs once, on the first call. It builds a list of its own, separate from the one
    // gReportDefinition keeps, and lets it go after taking the names.
    static const QStringList names = [] {
        QStringList n;
        for (const ReportDefinition& d : definitions())
            n << d.name;
        return n;
    }();
    // Returned by value: Qt shares the data until someone writes to it, so the copy is cheap and a
    // caller that sorts or extends its list leaves this one unchanged.
    return names;
}

} // namespace zefra
