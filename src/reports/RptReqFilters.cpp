/*
 * Turns the choices made in the report wizard into the condition a report runs with. One table
 * gives the tabs of each report, and small name lists tell which columns a report filters on. Each
 * filter function builds a fragment twice over, as SQL with bound values and as Jet text for
 * display, so a change to one form needs the same change in the other. gRptReq_ReportWhere comes
 * last: it picks the fragments that belong to the report, joins them with AND and puts the current
 * user's data filter on top. The name lists, the step table and the branches there must agree
 * about each report.
 */
#include "reports/RptReqFilters.h"

#include "foundation/Globals.h"
#include "foundation/OrgFilterPanel.h"
#include "foundation/Permissions.h"
#include "foundation/UnitCodes.h"

#include <QHash>

namespace zefra {

namespace eng = platform::engine;

namespace {


// A value as the Jet text shows it: between single quotes, as typed (display only, never run).
QString quoted(const QString& value) { return u'\'' + value + u'\''; }

// Lets the lists below be written as plain literals; QLatin1String reads one byte as one
// character, so the names must stay Latin-1.
QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list)
        out << QLatin1String(n);
    return out;
}

// Names the reports whose rows can be held to p_person_id. gRptReq_ReportWhere refuses any other
// report to a "Self" user, so a report left out here is closed to such users, and one added here
// must be able to take that condition.
const QStringList& selfReports()
{
    static const QStringList r = names({"rptPersons", "rptPersonsCerts", "rptPersonsCrewList", "rptIncidentQualCard",
                                        "rptPersonsQual", "rptPersonsTargets", "rptPersonsQualSummary", "rptTrainingPlanned",
                                        "rptTrainingCourseRoster", "rptTrainingNominationForm", "rptTrainingCourseInstructors",
                                        "rptTrainingCandidates", "rptTargetPrerequisites", "rptPersonsFitness",
                                        "rptPersonsFitnessExpire", "rptTrainingNeedsSummary", "rptTrainingNeedsDetail",
                                        "rptCheckQualifications", "rptTrainingCoursesNeeded"});
    return r;
}

// Reports whose unit is the person's own, in the p_ columns. Together with kNeedsColumnReports
// this covers each report that has tab 3 in the step table; a report with that tab but in neither
// list would show the step and get an empty fragment from it.
const QStringList& personColumnStateOrgReports()
{
    static const QStringList r = names(
        {"rptPersons", "rptPersonsCerts", "rptPersonsCrewList", "rptIncidentQualCard", "rptPersonsQual", "rptPersonsTargets",
         "rptPersonsQualSummary", "rptTrainingPlanned", "rptTrainingNominationForm", "rptTrainingCourseInstructors",
         "rptTargetPrerequisites", "rptPersonsFitness", "rptPersonsFitnessExpire", "rptCheckQualifications",
         "rptTrainingCoursesNeeded", "rptPersonsNeedingReview", "rptTrainingCompleted", "rptPersonsTaskBooks",
         "rptTrainingRefresher", "rptTaskBooksToExpire", "rptQualsToExpire"});
    return r;
}

// Reports filtered by the unit of the requirement, in the tn_ columns. The list also picks the
// column prefix of the data filter and the separate persons condition for "Self". Like the two
// lists after it, it is filled during static initialisation and not on first use, so no
// initialiser in another source file may depend on it.
const QStringList kNeedsColumnReports = names({"rptTrainingNeedsSummary", "rptTrainingNeedsDetail"});
// These are the reports with tab 4 in the step table, whether required or optional there; keep the
// two in step, since gRptReq_PersonsFilter drops the ticked ids for any other report.
const QStringList kPersonFilterReports = names({"rptPersons", "rptPersonsCerts", "rptIncidentQualCard",
                                                "rptTrainingNominationForm", "rptTargetPrerequisites",
                                                "rptCheckQualifications"});
// Reports that name the course in course_code and risk_type. rptTrainingCourseInstructors also has
// tab 8 but uses other columns, so it is handled by name beside this list.
const QStringList kCourseColumnReports = names({"rptTrainingPlanned", "rptTrainingCandidates", "rptTrainingCompleted",
                                                "rptTrainingRefresher"});

// Step lists written as the table gives them: a tab number, "o" after it for an optional step.
QList<RptStep> steps(const char* spec)
{
    // Order is kept, as it is the order of the steps. For "0 3 10o" the parts are "0", "3" and
    // "10o": the first two become required steps 0 and 3, and the last loses its "o" and becomes
    // step 10 with bStep_Required false. A part that is no number would turn into 0, the reports
    // tab, because toInt gives 0 on failure.
    QList<RptStep> out;
    for (const QString& s : QString::fromLatin1(spec).split(u' ', Qt::SkipEmptyParts)) {
        const bool optional = s.endsWith(u'o');
        out.append({static_cast<qint16>(QStringView(s).left(optional ? s.size() - 1 : s.size()).toInt()), !optional});
    }
    return out;
}

// The steps of each report for a user without the "Self" limit, and by its keys also the
// definition of a known report. Tab 2, the finish, stands last in each list although its number is
// low: "0 3 10o 4o 2" goes from the report choice to the unit, the optional employment status, the
// optional persons and then the finish. A new report needs a row here before any other rule in the
// code will let it through.
const QHash<QString, const char*>& fullLists()
{
    static const QHash<QString, const char*> lists{
        {QStringLiteral("rptPersons"), "0 3 10o 4o 2"},
        {QStringLiteral("rptPersonsCerts"), "0 3 10o 4o 2"},
        {QStringLiteral("rptTargetPrerequisites"), "0 3 10o 4 2"},
        {QStringLiteral("rptCheckQualifications"), "0 3 10o 4 2"},
        {QStringLiteral("rptPersonsCrewList"), "0 3 10o 2"},
        {QStringLiteral("rptPersonsFitnessExpire"), "0 3 10o 2"},
        {QStringLiteral("rptPersonsFitness"), "0 3 2"},
        {QStringLiteral("rptPersonsNeedingReview"), "0 3 2"},
        {QStringLiteral("rptIncidentQualCard"), "0 3 10o 4o 5o 2"},
        {QStringLiteral("rptPersonsQual"), "0 3 6o 10o 2"},
        {QStringLiteral("rptPersonsTargets"), "0 3 6o 10o 2"},
        {QStringLiteral("rptPersonsQualSummary"), "0 3 6o 10o 2"},
        {QStringLiteral("rptPersonsTaskBooks"), "0 3 6o 10o 2"},
        {QStringLiteral("rptTaskBooksToExpire"), "0 3 6o 10o 2"},
        {QStringLiteral("rptQualsToExpire"), "0 3 6o 10o 2"},
        {QStringLiteral("rptTrainingCoursesNeeded"), "0 3 6o 2"},
        {QStringLiteral("rptTrainingPlanned"), "0 3 8o 2"},
        {QStringLiteral("rptTrainingCourseInstructors"), "0 3 8o 2"},
        {QStringLiteral("rptTrainingCompleted"), "0 3 8o 2"},
        {QStringLiteral("rptTrainingRefresher"), "0 3 8o 2"},
        {QStringLiteral("rptTrainingCandidates"), "0 8o 2"},
        {QStringLiteral("rptTrainingCourseRoster"), "0 7 2"},
        {QStringLiteral("rptTrainingNominationForm"), "0 3 4 7 2"},
        {QStringLiteral("rptTrainingNeedsSummary"), "0 3 9o 2"},
        {QStringLiteral("rptTrainingNeedsDetail"), "0 3 9o 2"},
        {QStringLiteral("rptPersonsByIncident"), "0 11 2"},
        {QStringLiteral("rptTrainingScheduleList"), "0 2"},
        {QStringLiteral("rptTest"), "0 1o 2"},
    };
    return lists;
}

// Leaves `persons` at its empty default; only gRptReq_ReportWhere fills that member.
WhereCondition fragment(eng::SqlFragment sql, QString jet) { return {std::move(sql), std::move(jet)}; }

// "(column IN (?, ?))" with the values bound; the Jet text is the quoted values joined by the separator.
WhereCondition inList(const QString& column, const QStringList& values, const QString& jetSeparator)
{
    // One mark is added for each bound value, so their numbers agree: two ids give "(p_person_id
    // IN (?, ?))" and two values. The column name goes into the SQL as text and must therefore be
    // a fixed name, never input. An empty list would leave "IN ()", so callers with a list return
    // early when it is empty.
    QStringList jet;
    QStringList marks;
    QVariantList bound;
    for (const QString& v : values) {
        jet << quoted(v);
        marks << QStringLiteral("?");
        bound << v;
    }
    return fragment(eng::SqlFragment(u'(' + column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QStringLiteral("))"),
                                     bound),
                    jet.join(jetSeparator));
}

} // namespace

const QStringList& gRptReq_KnownReports()
{
    static const QStringList known = [] {
        // QHash gives its keys in no fixed order; sorting makes the list the same on each run.
        QStringList k = fullLists().keys();
        k.sort();
        return k;
    }();
    return known;
}

bool gbRptReq_IsSelfReport(const QString& report) { return selfReports().contains(report); }

// The self flag shortens the wizard because a "Self" user is already held to certain persons,
// which leaves the unit, person and job tabs nothing to do. An unknown report gives nullopt, which
// a caller must tell apart from a list of steps.
std::optional<QList<RptStep>> gRptReq_BuiltInSteps(const QString& report, bool self)
{
    const auto it = fullLists().constFind(report);
    if (it == fullLists().constEnd())
        return std::nullopt;
    // rptTest keeps its optional criteria tab in "Self" mode as well; the short list would drop
    // it.
    if (!self || report == u"rptTest" || report == u"rptTrainingScheduleList")
        return steps(it.value());
    // The qualification level is the one choice that stays open to a "Self" user here: tab 5,
    // optional, between the report choice and the finish.
    if (report == u"rptIncidentQualCard")
        return steps("0 5o 2");
    return steps("0 2");
}

// Compares display names, not the rpt names used elsewhere, with exact case. Three titles count
// here while kNeedsColumnReports holds two reports, so neither test can stand in for the other.
bool gbRptReq_IsNeedsReport(const QString& displayName)
{
    return displayName == u"Training Needs Details" || displayName == u"Training Needs Summary" ||
           displayName == u"Training Courses Needed By Position";
}

QString gsRptReq_StepNotDefined()
{
    return QStringLiteral("An Unexpected Error has occured -- this step in the Report Request process is not properly "
                          "defined.\r\n\r\nIf this problem persists, contact the Zefra Technical Support Staff.");
}

// Must answer true for exactly the two groups that gRptReq_StateOrgsFilter has a branch for.
bool gbRptReq_HasStateOrgsFilter(const QString& report)
{
    return personColumnStateOrgReports().contains(report) || kNeedsColumnReports.contains(report);
}

// Levels are numbered 1 to 4 in the column names but 0 to 3 in the array, hence the n - 1. In the
// person form the running condition comes whole from gsOrgUnit_ChoiceCondition and the loop writes
// only the display text; in the training-needs form the loop writes both.
WhereCondition gRptReq_StateOrgsFilter(const QString& report, const RptStateOrgs& unit)
{
    QStringList conditions;
    QVariantList values;
    QString jet = QStringLiteral("  (     ");
    if (personColumnStateOrgReports().contains(report)) {
        // Jet's LIKE '*' takes any value but Null; a code is otherwise matched as it is: the unit
        // choice's own condition.
        if (!unit.state.contains(u'*'))
            jet += QStringLiteral("p_state_nwcg      =  ") + quoted(unit.state) + QStringLiteral("    AND  ");
        for (int n = 1; n <= 4; ++n) {
            const QString& level = unit.levels[static_cast<size_t>(n - 1)];
            if (n > 1)
                jet += QStringLiteral("    AND  ");
            // The number is put in by arg before the level is appended, so a percent sign in the
            // level text is not taken for a place marker. A wildcard level shows as LIKE '*'.
            jet += QStringLiteral("p_org_level%1 LIKE  ").arg(n) + quoted(level == gsUnitCode_Wildcard ? QStringLiteral("*") : level);
        }
        return fragment(gsOrgUnit_ChoiceCondition({unit.state, unit.levels}), jet + QStringLiteral("   )"));
    } else if (kNeedsColumnReports.contains(report)) {
        // State first, then the four levels, gives five conditions and five values in the same
        // order. A wildcard level is bound as its own text here, so it matches only requirement
        // rows that hold that same text.
        jet += QStringLiteral("tn_state_nwcg      =  ") + quoted(unit.state);
        conditions << QStringLiteral("tn_state_nwcg = ?");
        values << unit.state;
        for (int n = 1; n <= 4; ++n) {
            const QString column = QStringLiteral("tn_org_level%1").arg(n);
            jet += QStringLiteral("    AND  ") + column + QStringLiteral(" =  ") + quoted(unit.levels[static_cast<size_t>(n - 1)]);
            conditions << column + QStringLiteral(" = ?");
            values << unit.levels[static_cast<size_t>(n - 1)];
        }
    } else {
        return {};
    }
    jet += QStringLiteral("   )");
    return fragment(eng::SqlFragment(u'(' + conditions.join(QStringLiteral(" AND ")) + u')', values), jet);
}

bool gbRptReq_HasPersonsFilter(const QString& report) { return kPersonFilterReports.contains(report); }

// No ticked person means no limit on persons, not a report without persons: the empty fragment
// adds nothing when joined. Ids "7" and "9" show as p_person_id IN ( '7' , '9' ).
WhereCondition gRptReq_PersonsFilter(const QString& report, const QStringList& personIds)
{
    if (!gbRptReq_HasPersonsFilter(report) || personIds.isEmpty())
        return {};
    const WhereCondition in = inList(QStringLiteral("p_person_id"), personIds, QStringLiteral(" , "));
    return fragment(in.sql, QStringLiteral(" ( p_person_id IN ( ") + in.jetText + QStringLiteral("  ) ) "));
}

WhereCondition gRptReq_QualificationLevelFilter(const QString& level)
{
    return fragment(eng::SqlFragment("(pq_qualification_level = ?)", {level}),
                    QStringLiteral(" ( pq_qualification_level = ") + quoted(level) + QStringLiteral(" ) "));
}

// The same job and risk type are written against three pairs of columns, because the reports read
// them from different places; gRptReq_ReportWhere then takes the one that fits the report.
RptJobFilters gRptReq_JobFilters(const QString& jobCode, const QString& riskType)
{
    const auto one = [&](const char* code, const char* risk, const char* spaceAfterCode) {
        const QString c = QLatin1String(code);
        const QString r = QLatin1String(risk);
        return fragment(eng::SqlFragment(QStringLiteral("(%1 = ? AND %2 = ?)").arg(c, r), {jobCode, riskType}),
                        QStringLiteral(" (     ") + c + QLatin1String(spaceAfterCode) + QStringLiteral("= ") + quoted(jobCode) +
                            QStringLiteral("    AND ") + r + QStringLiteral(" = ") + quoted(riskType) + QStringLiteral("  ) "));
    };
    // The order must follow the members of RptJobFilters (quals, targets, taskBooks), as they are
    // filled by position.
    return {one("pq_qual_code", "pq_qual_risk_type", "      "), one("ptar_job_code", "ptar_job_risk_type", "      "),
            one("ptas_job_code", "ptas_job_risk_type", "      ")};
}

// The date is bound in ISO form, 2024-03-05, while the Jet text shows it as #03/05/2024#. A
// missing facility shows there as '', though the condition that runs compares with Null.
WhereCondition gRptReq_ScheduledCourseFilter(const QString& courseCode, const QString& riskType, const QDate& startDate,
                                              const QVariant& facility)
{
    // A course without a facility is still that course (IS compares Null with Null).
    return fragment(eng::SqlFragment("(ts_course_code = ? AND ts_risk_type = ? AND ts_start_date = ? AND ts_facility_name IS ?)",
                                     {courseCode, riskType, startDate.toString(Qt::ISODate), facility}),
                    QStringLiteral("(     ts_course_code      =  ") + quoted(courseCode) +
                        QStringLiteral("   AND ts_risk_type        =  ") + quoted(riskType) +
                        QStringLiteral("   AND ts_start_date       =  #") + startDate.toString(QStringLiteral("MM/dd/yyyy")) +
                        QStringLiteral("#   AND ts_facility_name    =  ") + quoted(facility.toString()) + QStringLiteral(" ) "));
}

// Must stay true for the same reports that gRptReq_CourseCodeFilter has a branch for.
bool gbRptReq_HasCourseCodeFilter(const QString& report)
{
    return kCourseColumnReports.contains(report) || report == u"rptTrainingCourseInstructors";
}

WhereCondition gRptReq_CourseCodeFilter(const QString& report, const QString& courseCode, const QString& riskType)
{
    if (kCourseColumnReports.contains(report))
        return fragment(eng::SqlFragment("(course_code = ? AND risk_type = ?)", {courseCode, riskType}),
                        QStringLiteral(" (     course_code      = ") + quoted(courseCode) + QStringLiteral("    AND risk_type = ") +
                            quoted(riskType) + QStringLiteral("  ) "));
    if (report == u"rptTrainingCourseInstructors")
        return fragment(eng::SqlFragment("(piq_course_qualified_to_teach = ? AND piq_course_risk_type = ?)", {courseCode, riskType}),
                        QStringLiteral(" (     piq_course_qualified_to_teach  = ") + quoted(courseCode) +
                            QStringLiteral("    AND piq_course_risk_type           = ") + quoted(riskType) + QStringLiteral("  ) "));
    return {};
}

WhereCondition gRptReq_TrainingNeedsFilter(const RptNeedsRow& row)
{
    // The order of the values is that of the seven marks in the SQL below: job, risk type, state,
    // then levels 1 to 4. Swapping two would still run, but compare the wrong columns.
    QVariantList values{row.jobCode, row.riskType, row.state};
    for (const QString& l : row.levels)
        values << l;
    QString jet = QStringLiteral("(     tn_job_code    =  ") + quoted(row.jobCode) + QStringLiteral("   AND tn_risk_type   =  ") +
                  quoted(row.riskType) + QStringLiteral("   AND tn_state_nwcg  =  ") + quoted(row.state);
    for (int n = 1; n <= 4; ++n)
        jet += QStringLiteral("   AND tn_org_level%1  =  ").arg(n) + quoted(row.levels[static_cast<size_t>(n - 1)]);
    jet += QStringLiteral(" ) ");
    return fragment(eng::SqlFragment("(tn_job_code = ? AND tn_risk_type = ? AND tn_state_nwcg = ? AND tn_org_level1 = ? AND "
                                     "tn_org_level2 = ? AND tn_org_level3 = ? AND tn_org_level4 = ?)",
                                     values),
                    jet);
}

WhereCondition gRptReq_EmploymentStatusFilter(const QStringList& codes)
{
    // No status chosen means every status, so the fragment stays empty.
    if (codes.isEmpty())
        return {};
    const WhereCondition in = inList(QStringLiteral("p_employment_status"), codes, QStringLiteral(","));
    return fragment(in.sql, QStringLiteral(" ( p_employment_status in (") + in.jetText + QStringLiteral("))"));
}

WhereCondition gRptReq_IncidentsFilter(const QString& incidentNo)
{
    return fragment(eng::SqlFragment("(incident_no IN (?))", {incidentNo}),
                    QStringLiteral(" ( incident_no in (") + quoted(incidentNo) + QStringLiteral("))"));
}

WhereCondition gRptReq_SelfFilter(const QString& userId)
{
    // The column must be set before gAGO_DataFilter_AUG is called, and sClause is read after it.
    // The userId argument goes into the Jet text only; the clause that runs is built without it,
    // so a caller has to pass the current user for the two to agree, as gRptReq_DataFilter does.
    AGO_DataFilter filter;
    filter.sCol_Person_Id = QStringLiteral("p_person_id");
    gAGO_DataFilter_AUG(filter);
    return fragment(eng::SqlFragment(u'(' + filter.sClause.text() + u')', filter.sClause.values()),
                    QStringLiteral("        Exists           (SELECT *         FROM   tbl_zefra_uac_aug_user_persons         "
                                   "WHERE  augup_user_id    = ") +
                        quoted(userId) + QStringLiteral("           AND  augup_person_id  =  p_person_id ) "));
}

// An empty result means that no limit applies. gRptReq_ReportWhere has therefore turned away the
// reports "Self" cannot limit before it calls this.
WhereCondition gRptReq_DataFilter(const QString& report, const QString& dataFilter)
{
    if (dataFilter == gsAGO_FilterSelf)
        return gRptReq_SelfFilter(gsUser_Id);
    if (dataFilter != gsAGO_FilterOLA || report == u"rptTrainingScheduleList")
        return {};
    // The prefix decides whose unit is checked: tn_state_nwcg for the two training-needs reports,
    // p_state_nwcg for the rest. All five columns and the Jet text take it, so they cannot drift
    // apart.
    const QString prefix = kNeedsColumnReports.contains(report) ? QStringLiteral("tn_") : QStringLiteral("p_");
    AGO_DataFilter filter;
    filter.sCol_State_nwcg = prefix + QStringLiteral("state_nwcg");
    filter.sCol_Org_Level1 = prefix + QStringLiteral("org_level1");
    filter.sCol_Org_Level2 = prefix + QStringLiteral("org_level2");
    filter.sCol_Org_Level3 = prefix + QStringLiteral("org_level3");
    filter.sCol_Org_Level4 = prefix + QStringLiteral("org_level4");
    gAGO_DataFilter_OLA(filter);
    QString jet = QStringLiteral("    EXISTS           (SELECT *         FROM   tbl_zefra_uac_ola_user_org         WHERE  "
                                 "olauo_user_id     =  ") +
                  quoted(gsUser_Id) + QStringLiteral("           AND  olauo_state_nwcg  =   ") + filter.sCol_State_nwcg +
                  u' ';
    // The first arg fills %1 with the whole column name and the second fills both places of %2.
    // For n = 1 and the p_ prefix this gives p_org_level1 LIKE IIF(olauo_org_level1 =
    // '(Wildcard)', '*', olauo_org_level1). The bracket opened before SELECT is closed in the
    // return.
    for (int n = 1; n <= 4; ++n)
        jet += QStringLiteral("          AND  %1 LIKE IIF(olauo_org_level%2 = '(Wildcard)', '*', olauo_org_level%2) ")
                   .arg(prefix + QStringLiteral("org_level%1").arg(n))
                   .arg(n);
    return fragment(eng::SqlFragment(u'(' + filter.sClause.text() + u')', filter.sClause.values()), jet + u')');
}

std::optional<WhereCondition> gRptReq_ReportWhere(const QString& report, const QString& dataFilter, bool stepsFromTable,
                                                   const RptFragments& f)
{
    // Nothing and an empty condition are different answers: nullopt says the report must not run
    // this way, while an empty WhereCondition says it runs without a filter.
    if (report == u"rptTest" || !fullLists().contains(report))
        return std::nullopt;
    WhereCondition where;
    if (dataFilter == gsAGO_FilterSelf) {
        // A person-limited user gets no report the persons filter cannot limit.
        if (!gbRptReq_IsSelfReport(report))
            return std::nullopt;
        // For the training-needs reports this join matters for its Jet text only, as the block
        // below sets `sql` anew and moves the limit on persons into `persons`.
        gPrepWhereCondition(where, gRptReq_DataFilter(report, dataFilter));
        if (kNeedsColumnReports.contains(report)) {
            if (!stepsFromTable)
                gPrepWhereCondition(where, f.qualsJob);
            // The counts stay those of every person: the user's persons are only the ones listed.
            where.sql = stepsFromTable ? eng::SqlFragment() : f.qualsJob.sql;
            where.persons = gsAGO_DataFilter_AUG_In(QStringLiteral("p_person_id"));
        }
        return where;
    }
    // Steps from the steps table apply as the built-in ones do: a step the report did not show has
    // left its fragment empty, and an empty fragment adds nothing.
    QList<const WhereCondition*> parts;
    // The parts point into `f`, so nothing is copied before the join. A report may list a fragment
    // it has no step for, such as employment status for rptPersonsFitness; it is simply empty
    // then. For the training-needs reports a chosen needs row replaces the unit, since it already
    // names state and levels. rptTrainingScheduleList is the one report to reach this chain
    // without a branch, so its parts stay empty.
    if (names({"rptPersons", "rptPersonsCerts", "rptTargetPrerequisites", "rptCheckQualifications", "rptIncidentQualCard"})
            .contains(report))
        parts = {&f.stateOrgs, &f.employmentStatus, &f.persons};
    else if (names({"rptPersonsCrewList", "rptPersonsFitness", "rptPersonsFitnessExpire"}).contains(report))
        parts = {&f.stateOrgs, &f.employmentStatus};
    else if (names({"rptPersonsQual", "rptPersonsQualSummary", "rptQualsToExpire"}).contains(report))
        parts = {&f.stateOrgs, &f.employmentStatus, &f.qualsJob};
    else if (report == u"rptPersonsTargets")
        parts = {&f.stateOrgs, &f.employmentStatus, &f.targetsJob};
    else if (names({"rptTrainingPlanned", "rptTrainingCourseInstructors", "rptTrainingCompleted", "rptTrainingRefresher"})
                 .contains(report))
        parts = {&f.stateOrgs, &f.courseCode};
    else if (report == u"rptTrainingCourseRoster")
        parts = {&f.scheduledCourse};
    else if (report == u"rptTrainingNominationForm")
        parts = {&f.stateOrgs, &f.persons, &f.scheduledCourse};
    else if (report == u"rptTrainingCandidates")
        parts = {&f.courseCode};
    else if (kNeedsColumnReports.contains(report))
        parts = {f.trainingNeeds.isEmpty() ? &f.stateOrgs : &f.trainingNeeds, &f.qualsJob};
    else if (report == u"rptTrainingCoursesNeeded")
        parts = {&f.stateOrgs, &f.qualsJob};
    else if (report == u"rptPersonsByIncident")
        parts = {&f.incidents};
    else if (report == u"rptPersonsNeedingReview")
        parts = {&f.stateOrgs};
    else if (names({"rptPersonsTaskBooks", "rptTaskBooksToExpire"}).contains(report))
        parts = {&f.stateOrgs, &f.taskBooksJob, &f.employmentStatus};
    // Joining with AND means each further part can only narrow the rows; the order of the parts
    // sets the order of the text.
    for (const WhereCondition* p : parts)
        gPrepWhereCondition(where, *p);
    // Applied whatever the parts were, so a user limited to certain units stays limited even when
    // every step was left empty.
    gPrepWhereCondition(where, gRptReq_DataFilter(report, dataFilter));
    return where;
}


} // namespace zefra
