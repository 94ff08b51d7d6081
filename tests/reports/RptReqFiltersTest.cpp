/*
 * Checks which steps a report request goes through and how the chosen values become the condition
 * a report runs with. A WhereCondition carries two forms: jetText, which shows the values in
 * quotes, and sql, which keeps them apart as bound values. The tests compare the shown form
 * character by character, spaces included, and check the bound form by running it on a small table
 * or by looking at its text and values. The last test joins single fragments into whole conditions
 * for each report and data filter.
 */
#include <gtest/gtest.h>

#include "foundation/Globals.h"
#include "platform/engine/Engine.h"
#include "reports/RptReqFilters.h"

#include <QTemporaryDir>

namespace engine = platform::engine;
using zefra::RptStep;
using zefra::WhereCondition;

namespace {

// Writes a step list in short form, with "o" after an optional step: "0 3 10o" is steps 0 and 3
// required and step 10 optional. A report without a list gives "none", which stays distinct from
// the empty string of an empty list.
QString stepsText(const std::optional<QList<RptStep>>& steps)
{
    if (!steps)
        return QStringLiteral("none");
    QStringList out;
    for (const RptStep& s : *steps)
        out << QString::number(s.iStep_Id) + (s.bStep_Required ? QString() : QStringLiteral("o"));
    return out.join(u' ');
}

// A table of persons whose columns the person fragments name, to run a fragment's bound form.
class Fragments : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GoogleTest makes a new fixture object for each test, so each one gets its own directory
        // and a table with just the rows below.
        db = engine::DBEngine::instance().createDatabase(dir.filePath(QStringLiteral("f.db")));
        // The INSERT below names no columns, so the order here and the order of the values in rows
        // must stay the same.
        db.execute(engine::SqlFragment("CREATE TABLE p (p_person_id TEXT, p_state_nwcg TEXT, p_org_level1 TEXT, p_org_level2 TEXT, "
                                       "p_org_level3 TEXT, p_org_level4 TEXT, p_employment_status TEXT, pq_qual_code TEXT, "
                                       "pq_qual_risk_type TEXT)"));
        // Each later row differs from row 1 where a fragment must tell them apart: row 2 has no
        // fourth level and a risk type without the apostrophe, row 3 another state, status and
        // code, and row 4 another second level.
        const char* rows[][9] = {
            {"1", "ID-BOF", "A", "B", "C", "D", "FT", "ENGB", "O'R"},
            {"2", "ID-BOF", "A", "B", "C", nullptr, "PT", "ENGB", "OR"},
            {"3", "MT-LNF", "A", "B", "C", "D", "O'Neil", "FFT1", "O'R"},
            {"4", "ID-BOF", "A", "X", "C", "D", "FT", "ENGB", "O'R"},
        };
        for (const auto& r : rows) {
            // A null pointer becomes an empty QVariant and is stored as Null, not as an empty
            // string. Row 2 needs that, since a wildcard has to match an empty string but not a
            // Null.
            QVariantList v;
            for (const char* c : r)
                v << (c ? QVariant(QString::fromLatin1(c)) : QVariant());
            db.execute(engine::SqlFragment("INSERT INTO p VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", v));
        }
    }
    // Runs the bound form of w and gives the ids it lets through, sorted so that the lists can be
    // compared. An empty condition gets no WHERE, because the bare keyword would not parse, and so
    // returns all four rows.
    QStringList ids(const WhereCondition& w)
    {
        engine::SqlFragment sql("SELECT p_person_id FROM p");
        if (!w.isEmpty())
            sql += engine::SqlFragment(" WHERE ") + w.sql;
        sql.append(QStringLiteral(" ORDER BY 1"));
        QStringList out;
        engine::Recordset rs = db.openRecordset(sql, engine::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        return out;
    }
    QTemporaryDir dir;
    engine::Database db;
};

} // namespace

// The lists are compared in order, and a step's number is not its place: step 2 closes each list
// here. The same report can have two lists, as rptIncidentQualCard does: self mode drops steps 3,
// 10 and 4 and keeps 0, 5 and 2.
TEST(RptReqSteps, BuiltInListsByReportAndMode)
{
    struct Case {
        const char* report;
        bool self;
        const char* steps;
    } cases[] = {
        {"rptPersons", false, "0 3 10o 4o 2"},
        {"rptTargetPrerequisites", false, "0 3 10o 4 2"},
        {"rptIncidentQualCard", false, "0 3 10o 4o 5o 2"},
        {"rptIncidentQualCard", true, "0 5o 2"},
        {"rptPersonsQualSummary", false, "0 3 6o 10o 2"},
        {"rptTrainingCoursesNeeded", false, "0 3 6o 2"},
        {"rptTrainingCandidates", false, "0 8o 2"},
        {"rptTrainingCourseRoster", false, "0 7 2"},
        {"rptTrainingNominationForm", false, "0 3 4 7 2"},
        {"rptTrainingNeedsDetail", false, "0 3 9o 2"},
        {"rptPersonsByIncident", false, "0 11 2"},
        {"rptPersonsByIncident", true, "0 2"},
        {"rptTrainingScheduleList", true, "0 2"},
        {"rptTest", true, "0 1o 2"},
        {"rptpersons", false, "none"}, // names compare with case
        {"rptSomethingElse", false, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stepsText(zefra::gRptReq_BuiltInSteps(QLatin1String(c.report), c.self)), QLatin1String(c.steps)) << c.report;
    // A fixed count, so a report added to or dropped from the known ones fails here until the
    // number is changed along with it.
    EXPECT_EQ(zefra::gRptReq_KnownReports().size(), 28);
}

TEST_F(Fragments, StateOrgsShowJetTextAndRunBound)
{
    // Person columns: "(Wildcard)" is LIKE '*', which takes any value but Null.
    WhereCondition w = zefra::gRptReq_StateOrgsFilter(QStringLiteral("rptPersons"), {QStringLiteral("ID-BOF"),
                                                      {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("(Wildcard)"),
                                                       QStringLiteral("(Wildcard)")}});
    EXPECT_EQ(w.jetText, QStringLiteral("  (     p_state_nwcg      =  'ID-BOF'    AND  p_org_level1 LIKE  'A'    AND  p_org_level2 "
                                        "LIKE  'B'    AND  p_org_level3 LIKE  '*'    AND  p_org_level4 LIKE  '*'   )"));
    // Row 2 fits the state and the first two levels but falls to the wildcard on its Null fourth
    // level. Row 3 fails on the state and row 4 on its second level, "X".
    EXPECT_EQ(ids(w), QStringList({QStringLiteral("1")}));
    // A "*" state leaves the state out.
    w = zefra::gRptReq_StateOrgsFilter(QStringLiteral("rptPersonsQual"), {QStringLiteral("*"),
                                       {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}});
    EXPECT_EQ(w.jetText, QStringLiteral("  (     p_org_level1 LIKE  'A'    AND  p_org_level2 LIKE  'B'    AND  p_org_level3 LIKE  'C'"
                                        "    AND  p_org_level4 LIKE  'D'   )"));
    // With the state left out, row 3 comes in beside row 1. Row 2 still fails, as its Null is not
    // like 'D', and so does row 4.
    EXPECT_EQ(ids(w), QStringList({QStringLiteral("1"), QStringLiteral("3")}));
    // Training-needs columns: equality with the values as they are.
    w = zefra::gRptReq_StateOrgsFilter(QStringLiteral("rptTrainingNeedsSummary"), {QStringLiteral("*"),
                                       {QStringLiteral("(Wildcard)"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}});
    EXPECT_EQ(w.jetText, QStringLiteral("  (     tn_state_nwcg      =  '*'    AND  tn_org_level1 =  '(Wildcard)'    AND  tn_org_level2 "
                                        "=  'B'    AND  tn_org_level3 =  'C'    AND  tn_org_level4 =  'D'   )"));
    // One value for the state and four for the levels: "*" and "(Wildcard)" are bound like any
    // other value here instead of dropping or loosening a condition. The fragment is not run,
    // because the table p has no tn_ columns.
    EXPECT_EQ(w.sql.values().size(), 5);
    // A report of neither group gets nothing.
    EXPECT_TRUE(zefra::gRptReq_StateOrgsFilter(QStringLiteral("rptTrainingCourseRoster"), {}).isEmpty());
}

// Each value is checked in both forms. jetText repeats an apostrophe without doubling it, so it
// serves for showing and comparing; ids runs the bound form, where the apostrophe is plain data.
TEST_F(Fragments, ApostrophesAreValuesNeverSql)
{
    // Risk types, levels and codes typed with apostrophes: shown quoted, bound when run.
    const zefra::RptJobFilters job = zefra::gRptReq_JobFilters(QStringLiteral("ENGB"), QStringLiteral("O'R"));
    EXPECT_EQ(job.quals.jetText, QStringLiteral(" (     pq_qual_code      = 'ENGB'    AND pq_qual_risk_type = 'O'R'  ) "));
    EXPECT_EQ(job.targets.jetText, QStringLiteral(" (     ptar_job_code      = 'ENGB'    AND ptar_job_risk_type = 'O'R'  ) "));
    // With no apostrophe in the text at all, neither value can have been written into it as a
    // literal.
    EXPECT_FALSE(job.quals.sql.text().contains(u'\''));
    // Rows 1 and 4 have both ENGB and O'R. Row 2 has the code but "OR" as its risk type, so it
    // shows that the apostrophe takes part in the comparison.
    EXPECT_EQ(ids(job.quals), QStringList({QStringLiteral("1"), QStringLiteral("4")}));
    const WhereCondition status = zefra::gRptReq_EmploymentStatusFilter({QStringLiteral("FT"), QStringLiteral("O'Neil")});
    EXPECT_EQ(status.jetText, QStringLiteral(" ( p_employment_status in ('FT','O'Neil'))"));
    // FT brings rows 1 and 4 and O'Neil brings row 3; only row 2, with PT, stays out.
    EXPECT_EQ(ids(status), QStringList({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));
    const WhereCondition unit = zefra::gRptReq_StateOrgsFilter(
        QStringLiteral("rptPersons"), {QStringLiteral("ID-BOF' OR '1'='1"), {QStringLiteral("A"), QStringLiteral("B"),
                                                                             QStringLiteral("C"), QStringLiteral("D")}});
    // Pasted between quotes, this state would read p_state_nwcg = 'ID-BOF' OR '1'='1' AND the
    // levels, and would let all four rows through. Bound, it is one long state name that no row
    // has.
    EXPECT_TRUE(ids(unit).isEmpty());
    const WhereCondition persons = zefra::gRptReq_PersonsFilter(QStringLiteral("rptPersons"), {QStringLiteral("2"), QStringLiteral("3')--")});
    EXPECT_EQ(persons.jetText, QStringLiteral(" ( p_person_id IN ( '2' , '3')--'  ) ) "));
    // Pasted, the second id would close the list after 3 and turn the rest into a comment. Bound,
    // it is an id nobody has, so only person 2 is found.
    EXPECT_EQ(ids(persons), QStringList({QStringLiteral("2")}));
    // The person filter depends on the report: this one takes no chosen persons, so the ids given
    // are left out and the condition is empty.
    EXPECT_TRUE(zefra::gRptReq_PersonsFilter(QStringLiteral("rptPersonsQual"), {QStringLiteral("2")}).isEmpty());
}

// Compares the shown texts to the last space, so a change in the padding of a fragment fails here
// even when its meaning stays the same.
TEST(RptReqFragments, FixedTexts)
{
    EXPECT_EQ(zefra::gRptReq_QualificationLevelFilter(QStringLiteral("National")).jetText,
              QStringLiteral(" ( pq_qualification_level = 'National' ) "));
    // The date is shown month first between # marks: 4 March 2026 becomes #03/04/2026#.
    EXPECT_EQ(zefra::gRptReq_ScheduledCourseFilter(QStringLiteral("S-130"), QStringLiteral("O"), QDate(2026, 3, 4),
                                                   QStringLiteral("Hall"))
                  .jetText,
              QStringLiteral("(     ts_course_code      =  'S-130'   AND ts_risk_type        =  'O'   AND ts_start_date       =  "
                             "#03/04/2026#   AND ts_facility_name    =  'Hall' ) "));
    // The same course and risk type go to different columns by report: the piq_ columns for the
    // instructors, course_code and risk_type for the planned training, and nothing for a report
    // that does not go by course, such as rptPersons below.
    EXPECT_EQ(zefra::gRptReq_CourseCodeFilter(QStringLiteral("rptTrainingCourseInstructors"), QStringLiteral("S-130"), QStringLiteral("O"))
                  .jetText,
              QStringLiteral(" (     piq_course_qualified_to_teach  = 'S-130'    AND piq_course_risk_type           = 'O'  ) "));
    EXPECT_EQ(zefra::gRptReq_CourseCodeFilter(QStringLiteral("rptTrainingPlanned"), QStringLiteral("S-130"), QStringLiteral("O")).jetText,
              QStringLiteral(" (     course_code      = 'S-130'    AND risk_type = 'O'  ) "));
    EXPECT_TRUE(zefra::gRptReq_CourseCodeFilter(QStringLiteral("rptPersons"), QStringLiteral("S-130"), QStringLiteral("O")).isEmpty());
    EXPECT_EQ(zefra::gRptReq_IncidentsFilter(QStringLiteral("AZ-123")).jetText, QStringLiteral(" ( incident_no in ('AZ-123'))"));
    // The fields are set by position: job code, risk type, state and then the four levels, which
    // is also the order in which the condition names them.
    zefra::RptNeedsRow row{QStringLiteral("ENGB"), QStringLiteral("O"), QStringLiteral("IDBOF"),
                           {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}};
    EXPECT_EQ(zefra::gRptReq_TrainingNeedsFilter(row).jetText,
              QStringLiteral("(     tn_job_code    =  'ENGB'   AND tn_risk_type   =  'O'   AND tn_state_nwcg  =  'IDBOF'   AND "
                             "tn_org_level1  =  'A'   AND tn_org_level2  =  'B'   AND tn_org_level3  =  'C'   AND tn_org_level4  =  'D' ) "));
    zefra::gsUser_Id = QStringLiteral("jdoe");
    // The subquery refers to p_person_id of the query around it, so this condition only works in a
    // query that has that column.
    const WhereCondition self = zefra::gRptReq_SelfFilter(zefra::gsUser_Id);
    EXPECT_EQ(self.jetText, QStringLiteral("        Exists           (SELECT *         FROM   tbl_zefra_uac_aug_user_persons         "
                                           "WHERE  augup_user_id    = 'jdoe'           AND  augup_person_id  =  p_person_id ) "));
    // The user id is the only bound value, although the shown text has it in quotes.
    EXPECT_EQ(self.sql.values(), QVariantList({QStringLiteral("jdoe")}));
    // The user id is global to the process, so it is cleared for the tests that run after this
    // one.
    zefra::gsUser_Id.clear();
}

// Gives each fragment a one-letter text, so that an expected condition such as "U AND E AND P"
// shows both which fragments a report takes and their order. All the fragments in f are filled for
// each case, so one that a report has no use for must be left out by gRptReq_ReportWhere itself.
TEST(RptReqFragments, ReportTableJoinsItsFragmentsInOrder)
{
    const auto frag = [](const char* jet) { return WhereCondition{engine::SqlFragment(QLatin1String(jet)), QLatin1String(jet)}; };
    // gRptReq_ReportWhere and gRptReq_DataFilter are not handed a user; the id they bind is this
    // global. A name found nowhere else in the fragments makes it easy to look for in the result.
    zefra::gsUser_Id = QStringLiteral("clerk");
    // trainingNeeds stays empty until after the loop, because it would change what the
    // training-needs reports join.
    zefra::RptFragments f;
    f.stateOrgs = frag("U");
    f.persons = frag("P");
    f.employmentStatus = frag("E");
    f.qualsJob = frag("Q");
    f.targetsJob = frag("T");
    f.taskBooksJob = frag("B");
    f.scheduledCourse = frag("C");
    f.courseCode = frag("K");
    f.incidents = frag("I");
    struct Case {
        const char* report;
        const char* filter; // the user's data filter for the report
        bool fromTable;
        const char* where;  // "S" and "O" stand for the Self and OLA conditions
    } cases[] = {
        {"rptPersons", "None", false, "U AND E AND P"},
        {"rptPersonsCrewList", "None", false, "U AND E"},
        {"rptIncidentQualCard", "None", false, "U AND E AND P"},
        {"rptPersonsQual", "None", false, "U AND E AND Q"},
        {"rptPersonsTargets", "None", false, "U AND E AND T"},
        {"rptTrainingPlanned", "None", false, "U AND K"},
        {"rptTrainingCourseRoster", "None", false, "C"},
        {"rptTrainingNominationForm", "None", false, "U AND P AND C"},
        {"rptTrainingCandidates", "None", false, "K"},
        {"rptTrainingNeedsSummary", "None", false, "U AND Q"},
        {"rptTrainingCoursesNeeded", "None", false, "U AND Q"},
        {"rptPersonsByIncident", "None", false, "I"},
        {"rptPersonsNeedingReview", "None", false, "U"},
        {"rptTaskBooksToExpire", "None", false, "U AND B AND E"},
        {"rptTrainingScheduleList", "None", false, ""},
        // Steps from the steps table: the fragments the steps built apply all the same.
        {"rptPersons", "None", true, "U AND E AND P"},
        // Self mode: the Self condition, also when the steps came from the steps table.
        {"rptPersons", "Self", false, "S"},
        {"rptPersons", "Self", true, "S"},
        {"rptTrainingNeedsDetail", "Self", false, "S AND Q"},
        {"rptTrainingCourseRoster", "Self", false, "S"},
        // "OLA" always holds to the user's units, on top of whatever the steps chose: also the
        // reports without a unit step.
        {"rptPersons", "OLA", false, "U AND E AND P AND O"},
        {"rptPersons", "OLA", true, "U AND E AND P AND O"},
        {"rptTrainingCandidates", "OLA", false, "K AND O"},
        {"rptTrainingCourseRoster", "OLA", false, "C AND O"},
        {"rptPersonsByIncident", "OLA", false, "I AND O"},
        {"rptTrainingNeedsSummary", "OLA", false, "U AND Q AND O"},
        // The schedule lists courses, not persons.
        {"rptTrainingScheduleList", "OLA", false, ""},
    };
    for (const Case& c : cases) {
        const QString filter = QLatin1String(c.filter);
        const std::optional<WhereCondition> w = zefra::gRptReq_ReportWhere(QLatin1String(c.report), filter, c.fromTable, f);
        ASSERT_TRUE(w.has_value()) << c.report;
        QString got = w->jetText;
        const QString limit = zefra::gRptReq_DataFilter(QLatin1String(c.report), filter).jetText;
        // Shortens the long data-filter text to its letter, so "U AND E AND P AND" followed by the
        // OLA condition compares as "U AND E AND P AND O". An empty limit, as the schedule list
        // has under OLA, must be skipped: replacing an empty string would put the letter around
        // each character.
        if (!limit.isEmpty())
            got.replace(limit, filter == u"Self" ? QStringLiteral("S") : QStringLiteral("O"));
        EXPECT_EQ(got, QLatin1String(c.where)) << c.report << " filter " << c.filter << " table " << c.fromTable;
        // The text that runs carries the user as a bound value, never pasted.
        const platform::engine::SqlFragment runs = w->sql + w->persons;
        // The user must be among the bound values exactly when the data filter limits this report.
        // Both parts are searched, since the training-needs reports carry a Self user's condition
        // in persons and not in sql.
        EXPECT_EQ(runs.values().contains(QStringLiteral("clerk")), filter != u"None" && !limit.isEmpty()) << c.report;
        EXPECT_FALSE(runs.text().contains(QStringLiteral("clerk"))) << c.report;
        // The training-needs reports keep a Self user's persons apart from the requirements' condition.
        EXPECT_EQ(!w->persons.isEmpty(), filter == u"Self" && QLatin1String(c.report).startsWith(u"rptTrainingNeeds")) << c.report;
    }
    f.trainingNeeds = frag("N");
    // A chosen needs row takes the place of the units instead of adding to them: f.stateOrgs is
    // still set, yet U is gone. The row's own condition already names the state and the four
    // levels.
    EXPECT_EQ(zefra::gRptReq_ReportWhere(QStringLiteral("rptTrainingNeedsDetail"), QStringLiteral("None"), false, f)->jetText,
              QStringLiteral("N AND Q"));
    // No value means that there is nothing to run. That differs from an empty condition, which the
    // schedule list gets and which runs without a limit.
    EXPECT_FALSE(zefra::gRptReq_ReportWhere(QStringLiteral("rptNoSuch"), QStringLiteral("None"), false, f).has_value());
    // Having built-in steps is not enough: rptTest has a list in the steps test above but no
    // condition here.
    EXPECT_FALSE(zefra::gRptReq_ReportWhere(QStringLiteral("rptTest"), QStringLiteral("None"), false, f).has_value());
    // A report the person filter cannot limit gives a "Self" user nothing to run.
    EXPECT_FALSE(zefra::gRptReq_ReportWhere(QStringLiteral("rptPersonsByIncident"), QStringLiteral("Self"), false, f).has_value());
    // The training-needs reports hold to the requirement's unit, the others to the person's.
    EXPECT_TRUE(zefra::gRptReq_DataFilter(QStringLiteral("rptTrainingNeedsDetail"), QStringLiteral("OLA")).sql.text().contains(
        QStringLiteral("olauo_state_nwcg  =   tn_state_nwcg")));
    // The two fragments differ in the column the user's units are matched with: tn_state_nwcg of
    // the requirement above, p_state_nwcg of the person here.
    EXPECT_TRUE(zefra::gRptReq_DataFilter(QStringLiteral("rptTrainingCandidates"), QStringLiteral("OLA")).sql.text().contains(
        QStringLiteral("olauo_state_nwcg  =   p_state_nwcg")));
    zefra::gsUser_Id.clear();
}
