/*
 * Runs reports in this process through a ReportProcessor opened on the fixture's reports database
 * and checks the text it gets back against ids queried from the base tables. The fixture's
 * produce() takes the report, a condition with ? marks, the values for them, an optional answer
 * map for the outcome, and a flag for criteria the user typed. Later tests change rows through
 * exec() before producing, so the order of the statements in a test decides what the next report
 * shows. The typed criteria limit, the clock and the prompt handler are process-wide, so the tests
 * that change them put them back before they end.
 */
#include "reports/ReportsFixture.h"

#include "reports/ReportDefinitions.h"
#include "reports/ReportMode.h"

#include "platform/reports/ReportOutput.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/Prompts.h"
#include "support/HomeFolder.h"

#include <QDir>
#include <QPushButton>
#include <QRegularExpression>

// For each report: a condition as the request screen builds it, the persons that must be listed
// (worked out from the base tables, not from the report's view) and whether every other person
// must be missing.
TEST_F(ReportsFixture, EveryReportListsTheRowsItsConditionSelects)
{
    // One row of the table. The same values are bound twice, once to the marks in where and once
    // to those in expectedSql, so both must have the same number of marks in the same order, even
    // where the column names differ. For rptPersons the one value is the lowest state, used in the
    // report's condition and again in the query on the persons table.
    struct Case {
        const char* report;
        const char* where;      // with ? marks
        const char* valuesSql;  // one row: the values of the marks
        const char* expectedSql; // ids (or texts with idsAreText) that must show, with the same marks
        bool othersMissing;
        bool idsAreText = false;
    };
    // These queries pick their values from the fixture's data by sort order, so the cases hold no
    // fixed codes and give the same choice on each run.
    const char* firstState = "SELECT min(p_state_nwcg) FROM tbl_zefra_persons";
    const char* firstQual = "SELECT pq_qual_code, pq_qual_risk_type FROM tbl_zefra_persons_quals ORDER BY 1, 2 LIMIT 1";
    const char* hasQual = "SELECT DISTINCT pq_person_id FROM tbl_zefra_persons_quals WHERE pq_qual_code = ? AND pq_qual_risk_type = ?";
    const char* firstTarget = "SELECT ptar_job_code, ptar_job_risk_type FROM tbl_zefra_persons_targets ORDER BY 1, 2 LIMIT 1";
    // A course with at least one row not yet completed, so the planned report has somebody to list
    // for it.
    const char* firstPlanned = "SELECT ptra_course_code, ptra_course_risk_type FROM tbl_zefra_persons_training "
                               "WHERE ptra_completed_date IS NULL ORDER BY 1, 2 LIMIT 1";
    const char* firstCompleted = "SELECT ptra_course_code, ptra_course_risk_type FROM tbl_zefra_persons_training "
                                 "WHERE ptra_completed_date IS NOT NULL ORDER BY 1, 2 LIMIT 1";
    // The four columns come in the order of the marks in tsWhere, and the roster's expected query
    // takes the same four as course, risk type, planned date and location.
    const char* firstScheduled = "SELECT ts_course_code, ts_risk_type, ts_start_date, ts_facility_name FROM "
                                 "tbl_zefra_training_scheduled ORDER BY ts_start_date, ts_course_code LIMIT 1";
    const char* tsWhere = "ts_course_code = ? AND ts_risk_type = ? AND ts_start_date = ? AND ts_facility_name = ?";
    // Persons with a target position that requires the given course and who have no completed row
    // for it. The completed date is tested inside NOT EXISTS, so a person who has merely planned
    // the course still counts as missing it.
    const char* missingPrereq =
        "SELECT DISTINCT t.ptar_person_id FROM tbl_zefra_persons_targets t JOIN tbl_zefra_jobs_prereq_training r "
        "ON r.jpt_job_code = t.ptar_job_code AND r.jpt_risk_type = t.ptar_job_risk_type "
        "WHERE r.jpt_p_course_code = ? AND r.jpt_p_course_risk_type = ? AND NOT EXISTS (SELECT 1 FROM "
        "tbl_zefra_persons_training x WHERE x.ptra_person_id = t.ptar_person_id AND x.ptra_course_code = r.jpt_p_course_code "
        "AND x.ptra_course_risk_type = r.jpt_p_course_risk_type AND x.ptra_completed_date IS NOT NULL)";
    // Uses the same NOT EXISTS test as missingPrereq, so the course it picks is lacking for at
    // least one person and the candidates case can't end up with an empty expectation.
    const char* prereqCourse = "SELECT r.jpt_p_course_code, r.jpt_p_course_risk_type FROM tbl_zefra_persons_targets t "
                               "JOIN tbl_zefra_jobs_prereq_training r ON r.jpt_job_code = t.ptar_job_code AND "
                               "r.jpt_risk_type = t.ptar_job_risk_type WHERE NOT EXISTS (SELECT 1 FROM "
                               "tbl_zefra_persons_training x WHERE x.ptra_person_id = t.ptar_person_id AND "
                               "x.ptra_course_code = r.jpt_p_course_code AND x.ptra_course_risk_type = "
                               "r.jpt_p_course_risk_type AND x.ptra_completed_date IS NOT NULL) ORDER BY 1, 2 LIMIT 1";
    // A null valuesSql goes with an empty condition: there the limit comes from the report itself,
    // such as three months ahead for the expiry reports, and expectedSql repeats that limit on the
    // base table. The two cases with idsAreText expect course codes instead of person ids, so they
    // turn othersMissing off, because that check compares against the list of persons.
    const QList<Case> cases{
        {"rptPersons", "p_state_nwcg = ?", firstState, "SELECT p_person_id FROM tbl_zefra_persons WHERE p_state_nwcg = ?", true},
        {"rptPersonsCrewList", "p_state_nwcg = ?", firstState,
         "SELECT p_person_id FROM tbl_zefra_persons WHERE p_state_nwcg = ?", true},
        {"rptPersonsCerts", "pq_qual_code = ? AND pq_qual_risk_type = ?", firstQual, hasQual, true},
        {"rptPersonsQual", "pq_qual_code = ? AND pq_qual_risk_type = ?", firstQual, hasQual, true},
        {"rptPersonsQualSummary", "pq_qual_code = ? AND pq_qual_risk_type = ?", firstQual, hasQual, true},
        {"rptCheckQualifications", "p_state_nwcg = ?", firstState,
         "SELECT DISTINCT p_person_id FROM tbl_zefra_persons JOIN tbl_zefra_persons_quals ON pq_person_id = p_person_id "
         "WHERE p_state_nwcg = ?",
         true},
        {"rptQualsToExpire", "", nullptr,
         "SELECT DISTINCT pq_person_id FROM tbl_zefra_persons_quals WHERE pq_expiration_date <= date('now', '+3 months')", true},
        {"rptPersonsFitness", "", nullptr, "SELECT p_person_id FROM tbl_zefra_persons WHERE p_fitness_level IS NOT NULL", true},
        {"rptPersonsFitnessExpire", "", nullptr,
         "SELECT p_person_id FROM tbl_zefra_persons WHERE p_fitness_expiration_date <= date('now', '+3 months')", true},
        {"rptPersonsNeedingReview", "", nullptr,
         "SELECT p_person_id FROM tbl_zefra_persons WHERE p_review_date <= date('now')", true},
        {"rptPersonsTargets", "ptar_job_code = ? AND ptar_job_risk_type = ?", firstTarget,
         "SELECT ptar_person_id FROM tbl_zefra_persons_targets WHERE ptar_job_code = ? AND ptar_job_risk_type = ?", true},
        {"rptTargetPrerequisites", "ptar_job_code = ? AND ptar_job_risk_type = ?", firstTarget,
         "SELECT t.ptar_person_id FROM tbl_zefra_persons_targets t WHERE t.ptar_job_code = ? AND t.ptar_job_risk_type = ?",
         true},
        {"rptPersonsTaskBooks", "ptas_job_code = ? AND ptas_job_risk_type = ?", firstTarget,
         "SELECT ptas_person_id FROM tbl_zefra_persons_taskbooks WHERE ptas_job_code = ? AND ptas_job_risk_type = ?", true},
        {"rptTaskBooksToExpire", "", nullptr,
         "SELECT ptas_person_id FROM tbl_zefra_persons_taskbooks WHERE ptas_completed_date IS NULL AND "
         "ptas_expiration_date <= date('now', '+3 months')",
         true},
        {"rptTrainingPlanned", "course_code = ? AND risk_type = ?", firstPlanned,
         "SELECT ptra_person_id FROM tbl_zefra_persons_training WHERE ptra_course_code = ? AND ptra_course_risk_type = ? "
         "AND (ptra_planned_date IS NOT NULL OR ptra_completed_date IS NULL)",
         true},
        {"rptTrainingCompleted", "course_code = ? AND risk_type = ?", firstCompleted,
         "SELECT ptra_person_id FROM tbl_zefra_persons_training WHERE ptra_course_code = ? AND ptra_course_risk_type = ? "
         "AND ptra_completed_date IS NOT NULL",
         true},
        {"rptTrainingRefresher", "course_code = ? AND risk_type = ?", firstCompleted,
         "SELECT ptra_person_id FROM tbl_zefra_persons_training WHERE ptra_course_code = ? AND ptra_course_risk_type = ? "
         "AND ptra_completed_date IS NOT NULL",
         true},
        {"rptTrainingCandidates", "course_code = ? AND risk_type = ?", prereqCourse, missingPrereq, true},
        {"rptTrainingCourseRoster", tsWhere, firstScheduled,
         "SELECT ptra_person_id FROM tbl_zefra_persons_training WHERE ptra_course_code = ? AND ptra_course_risk_type = ? "
         "AND ptra_planned_date = ? AND ptra_course_location = ?",
         true},
        {"rptTrainingNominationForm", "p_state_nwcg = ?", firstState,
         "SELECT p_person_id FROM tbl_zefra_persons WHERE p_state_nwcg = ?", true},
        {"rptPersonsByIncident", "incident_no = ?", "SELECT min(pe_incident_no) FROM tbl_zefra_persons_experience",
         "SELECT pe_person_id FROM tbl_zefra_persons_experience WHERE pe_incident_no = ?", true},
        {"rptTrainingCourseInstructors", "piq_course_qualified_to_teach = ? AND piq_course_risk_type = ?",
         "SELECT piq_course_qualified_to_teach, piq_course_risk_type FROM tbl_zefra_persons_instructor_qualifications "
         "ORDER BY 1, 2 LIMIT 1",
         "SELECT piq_person_id FROM tbl_zefra_persons_instructor_qualifications WHERE piq_course_qualified_to_teach = ? "
         "AND piq_course_risk_type = ?",
         true},
        {"rptTrainingScheduleList", "", nullptr, "SELECT DISTINCT ts_course_code FROM tbl_zefra_training_scheduled", false, true},
        {"rptTrainingCoursesNeeded", "pq_qual_code = ? AND pq_qual_risk_type = ?", firstTarget,
         "SELECT DISTINCT r.jpt_p_course_code FROM tbl_zefra_jobs_prereq_training r WHERE r.jpt_job_code = ? AND "
         "r.jpt_risk_type = ?",
         false, true},
    };
    // One processor produces the whole table of cases in turn, so a report that left something
    // behind in it could show up as a failure in a later case.
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(install.reportsMdb), QString());
    const QStringList everybody = column(QStringLiteral("SELECT p_person_id FROM tbl_zefra_persons"));
    QStringList covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        covered << QLatin1String(c.report);
        QVariantList values;
        // The first row of valuesSql supplies the values, one field for each mark from left to
        // right.
        if (c.valuesSql) {
            platform::engine::Recordset rs =
                app.openRecordset(platform::engine::SqlFragment(c.valuesSql), platform::engine::dbOpenForwardOnly);
            // A min() query gives a row even on an empty table, holding null. That passes here,
            // but a comparison with null matches nothing, so the check for an empty expectation
            // below catches it.
            ASSERT_FALSE(rs.eof());
            for (int i = 0; i < rs.fieldCount(); ++i)
                values << rs.value(i);
            rs.close();
        }
        const QStringList expected = column(QLatin1String(c.expectedSql), values);
        // With nobody expected, the loop over the expected ids would check nothing and the case
        // would pass without proving anything.
        ASSERT_FALSE(expected.isEmpty()) << "the fixture must give this report something to list";
        const QString text = produce(processor, QLatin1String(c.report), QLatin1String(c.where), values);
        // Text that starts with '<' stands for a refused or failed report. Stopping here matters
        // because such text holds no person ids, so the checks for missing persons would all pass
        // on it.
        ASSERT_FALSE(text.startsWith(u'<')) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of ")));
        for (const QString& e : expected)
            EXPECT_TRUE(text.contains(c.idsAreText ? e : idText(e))) << e.toStdString();
        // Finding the expected ids shows that the report lists enough; this part shows that it
        // doesn't list too much.
        if (c.othersMissing) {
            int missing = 0;
            for (const QString& id : everybody) {
                if (!expected.contains(id)) {
                    ++missing;
                    EXPECT_FALSE(text.contains(idText(id))) << id.toStdString();
                }
            }
            // A condition that selects everybody would prove nothing about filtering. Without a
            // condition this isn't demanded, since the report's own limit may rightly take in all
            // persons.
            if (QLatin1String(c.where).size() > 0) {
                EXPECT_GT(missing, 0) << "the condition must leave someone out";
            }
        }
    }
    // Every defined report but the card and the needs reports (their own tests) has a case.
    for (const QString& name : zefra::gReportNames()) {
        // A report newly added to gReportNames() fails here until it gets a case above or joins
        // these exceptions.
        if (name != u"rptIncidentQualCard" && name != u"rptTest" && !name.startsWith(u"rptTrainingNeeds")) {
            EXPECT_TRUE(covered.contains(name)) << name.toStdString();
        }
    }
}

// What the paper must carry besides the right rows.
TEST_F(ReportsFixture, ReportsCarryTheColumnsAndSectionsTheirNamesPromise)
{
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(install.reportsMdb), QString());
    // Two qualifications or more are needed for each person: one is moved into the expiry window
    // below while another stays far in the future, which shows that the report picks by
    // qualification and not by person.
    const QStringList ids = column(QStringLiteral("SELECT pq_person_id FROM tbl_zefra_persons_quals GROUP BY pq_person_id "
                                                  "HAVING count(*) >= 2 ORDER BY 1 LIMIT 2"));
    ASSERT_EQ(ids.size(), 2);
    // The names tell what the two become once the dates are changed below; at this point their
    // qualifications are still as the fixture made them.
    const QString expired = ids[0], expiring = ids[1];
    // Check Qualifications tells the risk types of a position apart.
    const QString risk = column(QStringLiteral("SELECT pq_qual_risk_type FROM tbl_zefra_persons_quals WHERE pq_person_id = ? LIMIT 1"),
                                {expired}).value(0);
    QString text = produce(processor, QStringLiteral("rptCheckQualifications"), QStringLiteral("p_person_id = ?"), {expired});
    EXPECT_TRUE(text.contains(QStringLiteral("Risk")));
    // The blanks on both sides keep a short risk type from being found inside a longer word.
    EXPECT_TRUE(text.contains(QStringLiteral(" ") + risk + QStringLiteral(" "))) << text.toStdString();
    // Qualifications To Expire: those expiring soon, and those already expired under "Expired".
    exec("UPDATE tbl_zefra_persons_quals SET pq_expiration_date = date('now', 'localtime', '+10 years') WHERE pq_person_id IN (?, ?)",
         {expired, expiring});
    // The statement before has put all qualifications of both persons ten years ahead, out of the
    // report's reach. It has to run first, as it would otherwise wipe out the two dates set from
    // here on: the lowest code of the first person goes two years back, that of the second one
    // month ahead.
    exec("UPDATE tbl_zefra_persons_quals SET pq_expiration_date = date('now', 'localtime', '-2 years') WHERE pq_person_id = ? "
         "AND pq_qual_code = (SELECT min(pq_qual_code) FROM tbl_zefra_persons_quals WHERE pq_person_id = ?)", {expired, expired});
    exec("UPDATE tbl_zefra_persons_quals SET pq_expiration_date = date('now', 'localtime', '+1 month') WHERE pq_person_id = ? "
         "AND pq_qual_code = (SELECT min(pq_qual_code) FROM tbl_zefra_persons_quals WHERE pq_person_id = ?)", {expiring, expiring});
    text = produce(processor, QStringLiteral("rptQualsToExpire"), QStringLiteral("p_person_id IN (?, ?)"), {expired, expiring});
    const qsizetype expiredHead = text.indexOf(QStringLiteral("Expired"));
    const qsizetype expiringHead = text.indexOf(QStringLiteral("Expiring Within 3 Months"));
    ASSERT_GE(expiredHead, 0) << text.toStdString();
    ASSERT_GE(expiringHead, 0) << text.toStdString();
    // One appearance each shows that the qualifications left ten years ahead are not listed, and
    // that nobody appears under both headings.
    EXPECT_EQ(text.count(idText(expired)), 1);
    EXPECT_EQ(text.count(idText(expiring)), 1);
    const qsizetype expiredRow = text.indexOf(idText(expired));
    const qsizetype expiringRow = text.indexOf(idText(expiring));
    // The order of positions ties each person to a section: the expired one stands between the two
    // headings, the expiring one after the second.
    EXPECT_TRUE(expiredHead < expiredRow && expiredRow < expiringHead && expiringHead < expiringRow) << text.toStdString();
    // "Expired" heads its section once, on a line of its own, with the organisations under it.
    EXPECT_EQ(text.count(QStringLiteral("Expired")), 1) << text.toStdString();
    const QStringList expiredLines = text.mid(expiredHead).split(u'\n');
    EXPECT_EQ(expiredLines.value(0).trimmed(), QStringLiteral("Expired"));
    EXPECT_TRUE(expiredLines.value(1).trimmed().startsWith(QStringLiteral("Organization: "))) << text.toStdString();
    // A target position without prerequisites shows, saying so.
    const QStringList job = column(QStringLiteral("SELECT job_code || '|' || job_risk_type FROM tbl_zefra_jobs_skills j WHERE NOT EXISTS "
                                                  "(SELECT 1 FROM tbl_zefra_jobs_prereq_training r WHERE r.jpt_job_code = j.job_code "
                                                  "AND r.jpt_risk_type = j.job_risk_type) ORDER BY 1 LIMIT 1")).value(0).split(u'|');
    // If no position lacks prerequisites, the query gives no row and splitting the empty string
    // yields one part, so the test stops here before job[1] is read.
    ASSERT_EQ(job.size(), 2);
    exec("INSERT INTO tbl_zefra_persons_targets (ptar_person_id, ptar_job_code, ptar_job_risk_type, ptar_target_created_date) "
         "VALUES (?, ?, ?, date('now'))", {expired, job[0], job[1]});
    // The condition names the position just given to the person, so other targets that person may
    // have don't come into the report.
    text = produce(processor, QStringLiteral("rptTargetPrerequisites"), QStringLiteral("ptar_job_code = ? AND ptar_job_risk_type = ?"),
                   {job[0], job[1]});
    EXPECT_TRUE(text.contains(idText(expired))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("no prerequisites")));
    // The target position shows with its risk type.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("%1\\s+%2\\s+no prerequisites")
                                                     .arg(QRegularExpression::escape(job[0]), QRegularExpression::escape(job[1])))))
        << text.toStdString();
    // ... and is no reason to train.
    EXPECT_FALSE(produce(processor, QStringLiteral("rptTrainingCandidates"), QString(), {}).contains(QStringLiteral("no prerequisites")));
    // Training Planned: a planned course since taken shows when it was completed; one still open shows no date.
    exec("DELETE FROM tbl_zefra_persons_training WHERE ptra_person_id = ?", {expiring});
    // The person's training rows were deleted just before, so the two inserted here are the only
    // ones. This one takes the first course by code and risk type, planned for 3 February and
    // completed on the 5th.
    exec("INSERT INTO tbl_zefra_persons_training (ptra_person_id, ptra_course_code, ptra_course_risk_type, ptra_planned_date, "
         "ptra_completed_date) SELECT ?, course_code, risk_type, '2026-02-03', '2026-02-05' FROM tbl_zefra_courses ORDER BY 1, 2 "
         "LIMIT 1", {expiring});
    // OFFSET 1 in the same sort order takes the second course, so the open row never collides with
    // the completed one.
    exec("INSERT INTO tbl_zefra_persons_training (ptra_person_id, ptra_course_code, ptra_course_risk_type, ptra_planned_date) "
         "SELECT ?, course_code, risk_type, '2026-09-10' FROM tbl_zefra_courses ORDER BY 1, 2 LIMIT 1 OFFSET 1", {expiring});
    text = produce(processor, QStringLiteral("rptTrainingPlanned"), QStringLiteral("p_person_id = ?"), {expiring});
    EXPECT_TRUE(text.contains(QStringLiteral("Completed")));
    // Dates are stored as year-month-day and printed as month/day/year: 2026-02-03 must show as
    // 02/03/2026.
    EXPECT_TRUE(text.contains(QStringLiteral("02/03/2026")) && text.contains(QStringLiteral("02/05/2026"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("09/10/2026"))) << text.toStdString();
    // One line for each of the two courses: completing a planned course neither drops its line nor
    // adds a second.
    EXPECT_EQ(text.count(idText(expiring)), 2);
    // Person Certifications shows who certified.
    const QString certifier = column(QStringLiteral("SELECT pq_certifier FROM tbl_zefra_persons_quals WHERE pq_person_id = ? "
                                                    "AND pq_certifier <> '' LIMIT 1"), {expiring}).value(0);
    text = produce(processor, QStringLiteral("rptPersonsCerts"), QStringLiteral("p_person_id = ?"), {expiring});
    EXPECT_TRUE(text.contains(QStringLiteral("Certified By")));
    // The fixture may hold no certifier for this person, and then the column heading alone is
    // checked. Looking for the first word of the name lets a name that is broken across lines
    // still match.
    if (!certifier.isEmpty()) {
        EXPECT_TRUE(text.contains(certifier.split(u' ').front())) << certifier.toStdString();
    }
    // The qualifications report for the same person must not carry the column, so the heading
    // tells the two reports apart.
    EXPECT_FALSE(produce(processor, QStringLiteral("rptPersonsQual"), QStringLiteral("p_person_id = ?"), {expiring}).contains(QStringLiteral("Certified By")));
}

TEST_F(ReportsFixture, PersonReportsGroupByOrganisationUnit)
{
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(install.reportsMdb), QString());
    const QString text = produce(processor, QStringLiteral("rptPersons"), QString(), {});
    // Builds the unit's label as the report prints it, with a dash after the first two characters
    // of the state: ZQ123 with R1, D1, C1 and S1 becomes "ZQ-123 / R1 / D1 / C1 / S1". Sorting by
    // the finished label gives the order in which the headers must follow.
    const QStringList units = column(QStringLiteral(
        "SELECT DISTINCT substr(p_state_nwcg, 1, 2) || '-' || substr(p_state_nwcg, 3) || ' / ' || p_org_level1 || ' / ' || "
        "p_org_level2 || ' / ' || p_org_level3 || ' / ' || p_org_level4 FROM tbl_zefra_persons ORDER BY 1"));
    ASSERT_GT(units.size(), 1);
    // Starts below any valid position. indexOf gives -1 for a header that isn't found, which is
    // never greater than the position before, so one comparison catches both a missing header and
    // one out of order.
    qsizetype at = -1;
    for (const QString& unit : units) {
        const qsizetype header = text.indexOf(QStringLiteral("Organization: ") + unit);
        EXPECT_GT(header, at) << unit.toStdString();
        at = header;
    }
}

// Pasted between quotes, this value would close the string, add OR 1=1 and comment out the rest,
// and the report would list everybody. Bound to the mark, it is just a state that no person has.
TEST_F(ReportsFixture, ConditionValuesAreBoundNeverPasted)
{
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(install.reportsMdb), QString());
    // A value that would end the statement if it were pasted only matches nobody.
    QVariantMap answer;
    const QString text = produce(processor, QStringLiteral("rptPersons"), QStringLiteral("p_state_nwcg = ?"),
                                 {QStringLiteral("x' OR 1=1 --")}, &answer);
    // A condition that matches nobody is not an error: the report succeeds and consists of a
    // single page without persons.
    EXPECT_TRUE(answer.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(answer.value(QStringLiteral("pages")).toInt(), 1);
    for (const QString& id : column(QStringLiteral("SELECT p_person_id FROM tbl_zefra_persons")))
        EXPECT_FALSE(text.contains(idText(id)));
}

// The last argument of produce() marks the condition as typed by the user, which sends it through
// the checks for typed criteria. The value is part of the text here, as typed criteria come
// without marks.
TEST_F(ReportsFixture, TypedCriteriaOnlyRead)
{
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(install.reportsMdb), QString());
    const QString first = column(QStringLiteral("SELECT min(p_person_id) FROM tbl_zefra_persons")).value(0);
    const QString text =
        produce(processor, QStringLiteral("rptTest"), QStringLiteral("p_person_id = '%1'").arg(first), {}, nullptr, true);
    EXPECT_TRUE(text.contains(idText(first))) << text.toStdString();
    // One condition only; a ";" inside quotes is a value.
    QVariantMap answer;
    // Both semicolons stand inside quotes, one in a string and one in a bracketed name. Just the
    // message is compared, because the request may still fail for another reason, such as a column
    // of that name not existing.
    produce(processor, QStringLiteral("rptTest"), QStringLiteral("p_job_title <> 'a;b' OR [p;x] = 1"), {}, &answer, true);
    EXPECT_NE(answer.value(QStringLiteral("message")).toString(), QStringLiteral("The criteria must be one condition, without ';'."));
    produce(processor, QStringLiteral("rptTest"), QStringLiteral("1=1); DELETE FROM tbl_zefra_persons; --"), {}, &answer, true);
    EXPECT_EQ(answer.value(QStringLiteral("message")).toString(), QStringLiteral("The criteria must be one condition, without ';'."));
    // Attempts to end the condition early, load an extension, attach a database or join on a
    // second query. What each one answers is left open; the count of persons afterwards must still
    // be the fixture's 30.
    for (const char* criteria : {"1=1); DELETE FROM tbl_zefra_persons; --", "p_person_id IN (SELECT load_extension('x'))",
                                 "1=1); ATTACH DATABASE 'x.db' AS x; --", "1=1) UNION SELECT * FROM rptPersons WHERE (1=1"}) {
        SCOPED_TRACE(criteria);
        produce(processor, QStringLiteral("rptTest"), QLatin1String(criteria), {}, nullptr, true);
    }
    // Whatever was typed, nothing was written.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM tbl_zefra_persons")).value(0), QStringLiteral("30"));
}

// Typed criteria that would run forever (a recursive query) are stopped at the limit, with a message
// that names it; the next request runs as usual.
TEST_F(ReportsFixture, TypedCriteriaRunningPastTheLimitAreStopped)
{
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(install.reportsMdb), QString());
    // The limit is a global, so it is saved for the tests that follow. The checks up to the
    // restoring line are EXPECTs, which don't leave the test when they fail, so the old value is
    // put back either way.
    const int limitBefore = zefra::gnReports_TypedCriteriaLimitMs;
    // The message below gives this value in seconds, so 2000 here and "2 seconds" there must
    // change together.
    zefra::gnReports_TypedCriteriaLimitMs = 2000;
    QVariantMap answer;
    // Endless without the limit: the test ends at all only because the limit stops it.
    produce(processor, QStringLiteral("rptTest"),
            QStringLiteral("p_person_id IN (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                           "SELECT 'x' || i FROM n)"),
            {}, &answer, true);
    EXPECT_FALSE(answer.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(answer.value(QStringLiteral("message")).toString(),
              QStringLiteral("The criteria ran longer than 2 seconds and were stopped. Please make them simpler."));
    // The same processor is used again on purpose: stopping the endless query must not leave its
    // database connection or its limit in a state that breaks an ordinary request.
    const QString first = column(QStringLiteral("SELECT min(p_person_id) FROM tbl_zefra_persons")).value(0);
    EXPECT_TRUE(produce(processor, QStringLiteral("rptTest"), QStringLiteral("p_person_id = '%1'").arg(first), {}, nullptr, true)
                    .contains(idText(first)));
    zefra::gnReports_TypedCriteriaLimitMs = limitBefore;
}

// An unknown name must come back as an answer with ok false and a message naming the report, not
// as an empty report.
TEST_F(ReportsFixture, UnknownReportIsRefused)
{
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(install.reportsMdb), QString());
    QVariantMap answer;
    produce(processor, QStringLiteral("rptNoSuch"), QString(), {}, &answer);
    EXPECT_FALSE(answer.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(answer.value(QStringLiteral("message")).toString(), QStringLiteral("The report 'rptNoSuch' does not exist."));
}

namespace {
// Takes the save dialog's proposal and cancels it.
class ProposedFile : public platform::ui::PromptHandler {
public:
    // Answers at once, so a message box can't hold up the test waiting for a user.
    platform::ui::MsgResult messageBox(const QString&, int, const QString&) override { return platform::ui::OK; }
    std::optional<QString> openFile(const platform::ui::FileOpenRequest& request) override
    {
        // Despite its name, initialDir carries the full proposal with the file name, which is what
        // the test compares at its end.
        proposed = request.initialDir;
        // An empty file name inside the optional is the answer of a user who cancelled, so no PDF
        // is written.
        return QString();
    }
    QString proposed;
};
} // namespace

// The run date is the clock's; the preview's Save as PDF proposes a file named after the report and
// that date in the user's own documents folder, not in the installation's reports folder, which the
// installation's whole group reads.
TEST_F(ReportsFixture, RunDateFromTheClockNamesThePreviewsFile)
{
    // Has to stay alive until the last check, which still asks it for the expected path.
    const HomeFolder home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    // Passed as the processor's reports folder, where the other tests pass an empty string, so
    // that a proposal wrongly placed in it would differ from the expected path.
    const QString folder = dir.filePath(QStringLiteral("Reports"));
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(install.reportsMdb), folder);
    // Fixed before both the print and the preview, so the two take their date from the same
    // moment: 15 March 2026 prints as 03/15/2026 and becomes 20260315 in the file name.
    platform::runtime::Clock::set(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    EXPECT_TRUE(produce(processor, QStringLiteral("rptPersons"), QString(), {}).contains(QStringLiteral("Run Date: 03/15/2026")));
    const QVariantMap answer = processor.handle({{QStringLiteral("cmd"), QStringLiteral("open")},
                                                 {QStringLiteral("report"), QStringLiteral("rptPersons")},
                                                 {QStringLiteral("view"), zefra::kViewPreview}});
    // Comes before the ASSERTs below, which leave the test at once when they fail and would
    // otherwise keep the clock fixed for later tests.
    platform::runtime::Clock::useRealTime();
    ASSERT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << answer.value(QStringLiteral("message")).toString().toStdString();
    QWidget* preview = platform::reports::currentPreview();
    ASSERT_TRUE(preview);
    ProposedFile dialog;
    // The handler is a local object, so it must be taken out again before the test returns. No
    // ASSERT stands between the two calls, so nothing can leave the test with the pointer still
    // set.
    platform::ui::setPromptHandler(&dialog);
    // click() runs the button's slots before it returns, so the proposal has been recorded by the
    // time the handler is removed.
    preview->findChild<QPushButton*>(QStringLiteral("cmdSavePdf"))->click();
    platform::ui::setPromptHandler(nullptr);
    platform::reports::closePreview();
    EXPECT_EQ(dialog.proposed, home.filePath(QStringLiteral("Documents/rptPersons_20260315.pdf")));
}
