/*
 * Builds the statements that compare what a position asks for with what one person has, and writes
 * planned dates for the training still missing. The check-list functions run nothing themselves:
 * each returns a fragment that carries its text and bound values together, and the xCheckValue
 * column of its result holds the verdict. gsPrereq_TrainingTip turns the coded cells of the
 * training list into words, so the codes in the SQL and in that function must stay the same. Only
 * glPlanTraining_Plan touches the database, with two writes in one transaction on the workspace of
 * gdbApplication.
 */
#include "certifications/PrereqRules.h"

#include "foundation/AppDatabase.h"
#include "platform/engine/Engine.h"

namespace zefra {

namespace eng = platform::engine;

namespace {

// A completed row of the person for the prerequisite course (p) itself, or for one of its
// equivalents; the person's id is the one bound value of each.
const char* const kCompletedOwn = " EXISTS (SELECT 1 FROM tbl_zefra_persons_training t "
                                  "   WHERE t.ptra_person_id = ? "
                                  "     AND t.ptra_course_code = p.jpt_p_course_code "
                                  "     AND t.ptra_course_risk_type = p.jpt_p_course_risk_type "
                                  "     AND t.ptra_completed_date IS NOT NULL) ";
// The match runs in one direction: equiv_course_code is the course asked for and
// equiv_course_eq_code the one taken. A pair stored as A to B lets B stand in for A, but not A for
// B unless a second row says so. The alias p belongs to the enclosing statement, so this text
// works only inside a query that names the prerequisite table p.
const char* const kCompletedEquivalent = " EXISTS (SELECT 1 FROM tbl_zefra_courses_equivalencies e "
                                         "   INNER JOIN tbl_zefra_persons_training t "
                                         "      ON t.ptra_course_code = e.equiv_course_eq_code "
                                         "     AND t.ptra_course_risk_type = e.equiv_course_eq_risk_type "
                                         "   WHERE e.equiv_course_code = p.jpt_p_course_code "
                                         "     AND e.equiv_course_risk_type = p.jpt_p_course_risk_type "
                                         "     AND t.ptra_person_id = ? "
                                         "     AND t.ptra_completed_date IS NOT NULL) ";

} // namespace

// Put together piece by piece because the values are matched to the question marks by position.
// They must be added in the order in which they appear in the text: person, person, job code, risk
// type. Moving a piece of the SQL means moving its value too.
eng::SqlFragment gsPrereq_TrainingSql(const PrereqTarget& target)
{
    eng::SqlFragment own(kCompletedOwn, {target.personId});
    eng::SqlFragment equivalent(kCompletedEquivalent, {target.personId});
    eng::SqlFragment text(" SELECT  CASE WHEN ");
    // The course's own completion is tested first, so a person who has done both the course and an
    // equivalent gets -1; -2 is left for those who have only the equivalent.
    text += own;
    text.append(QStringLiteral(" THEN -1 WHEN "));
    text += equivalent;
    // The LEFT JOIN keeps a prerequisite whose course is missing from the courses table: the row
    // still appears with its check value, while title, code and risk type are Null. The ifnull is
    // needed because joining Null with || gives Null; a missing type therefore shows as "()".
    text.append(QStringLiteral(
        " THEN -2 ELSE 0 END AS xCheckValue "
        "    ,CASE WHEN EXISTS (SELECT 1 FROM tbl_zefra_courses_equivalencies q "
        "                        WHERE q.equiv_course_code = p.jpt_p_course_code "
        "                          AND q.equiv_course_risk_type = p.jpt_p_course_risk_type) THEN '*' ELSE ' ' END AS xEquivalencies "
        "    ,c.course_title AS xDescription "
        "    ,c.course_code  AS xCourse_code "
        "    ,c.risk_type    AS xRisk_type "
        "    ,CASE upper(p.jpt_p_type) WHEN 'RT' THEN '(R)' WHEN 'ST' THEN '(S)' "
        "          ELSE '(' || ifnull(p.jpt_p_type, '') || ')' END AS xPrereq_type "
        " FROM      tbl_zefra_jobs_prereq_training p "
        " LEFT JOIN tbl_zefra_courses c "
        "        ON c.course_code = p.jpt_p_course_code AND c.risk_type = p.jpt_p_course_risk_type "
        " WHERE  p.jpt_job_code = "));
    text.bind(target.jobCode);
    text.append(QStringLiteral(" AND p.jpt_risk_type = "));
    text.bind(target.riskType);
    return text;
}

// The inner SELECT finds the person's ranking and the outer one compares it with the position's.
// With a required ranking of 3, a person at 2 gets -1 and a person at 4 gets 0; a person at 2
// whose fitness expires today counts as 255 and gets 0 as well. A Null ranking or expiration date
// makes the inner condition untrue, so it also ends at 255.
eng::SqlFragment gsPrereq_FitnessSql(const PrereqTarget& target, const QDate& today)
{
    // The person's ranking: the level's, while it is above 0 and the fitness runs past today; 255
    // (no fitness) otherwise, and for a person not found.
    eng::SqlFragment sql(
        " SELECT CASE WHEN ifnull((SELECT CASE WHEN l.fitness_ranking > 0 "
        "                                       AND date(p.p_fitness_expiration_date) > date(?) "
        "                                      THEN l.fitness_ranking ELSE 255 END "
        "                            FROM tbl_zefra_persons p "
        "                            LEFT JOIN tbl_zefra_fitness_levels l ON l.fitness_code = p.p_fitness_level "
        "                           WHERE p.p_person_id = ?), 255) <= f.fitness_ranking "
        "             THEN -1 ELSE 0 END AS xCheckValue "
        "       ,f.fitness_description AS xDescription "
        " FROM       tbl_zefra_jobs_skills s "
        " INNER JOIN tbl_zefra_fitness_levels f ON f.fitness_code = s.job_fitness_requirement "
        " WHERE s.job_code = ? AND s.job_risk_type = ? ",
        {today, target.personId, target.jobCode, target.riskType});
    return sql;
}

// The ifnull inside max() matters: max() skips Nulls, so without it a person whose only row has no
// evaluation would look like one with no rows. Rows evaluated U and S give 0 and 1, the maximum is
// 1 and the check value -1. The task book branch needs no ifnull because IS NOT NULL already
// yields 0 or 1. Each branch has its own placeholder for the person, hence the id bound twice.
eng::SqlFragment gsPrereq_ExperienceSql(const PrereqTarget& target)
{
    // max() over the person's rows of the earlier position: 1 when any is satisfactory, 0 when none
    // is, Null when there are no rows; negated into the check value.
    return eng::SqlFragment(
        " SELECT CASE WHEN e.jpe_p_prereq_type = 'JOB' THEN "
        "               -(SELECT max(ifnull(x.pe_evaluation IN ('S', 'N'), 0)) FROM tbl_zefra_persons_experience x "
        "                  WHERE x.pe_person_id = ? AND x.pe_exp_type = 'JOB' "
        "                    AND x.pe_job_code = e.jpe_p_job_code AND x.pe_job_risk_type = e.jpe_p_risk_type) "
        "             WHEN e.jpe_p_prereq_type = 'TRN' THEN "
        "               -(SELECT max(b.ptas_completed_date IS NOT NULL) FROM tbl_zefra_persons_taskbooks b "
        "                  WHERE b.ptas_person_id = ? "
        "                    AND b.ptas_job_code = e.jpe_p_job_code AND b.ptas_job_risk_type = e.jpe_p_risk_type) "
        "             ELSE 0 END AS xCheckValue "
        "       ,'(' || ifnull(e.jpe_exp_group_no, '') || ') ' || ifnull(e.jpe_p_job_code, '') || ' ' || "
        "        ifnull(e.jpe_p_risk_type, '') || ' Satisfactory ' || "
        "        CASE WHEN e.jpe_p_prereq_type = 'JOB' THEN 'Perf.' "
        "             WHEN e.jpe_p_prereq_type = 'TRN' THEN 'Pos. Perf.' ELSE '?\?\?' END || "
        "        ' as  ' || ifnull(s.job_title, '') AS xDescription "
        " FROM      tbl_zefra_jobs_prereq_experiences e "
        " LEFT JOIN tbl_zefra_jobs_skills s "
        "        ON s.job_code = e.jpe_p_job_code AND s.job_risk_type = e.jpe_p_risk_type "
        " WHERE e.jpe_job_code = ? AND e.jpe_risk_type = ? "
        " ORDER BY e.jpe_exp_group_no ",
        {target.personId, target.personId, target.jobCode, target.riskType});
}

// The course's own row takes it off the list only when it has a planned or completed date, while a
// row of an equivalent does so even without dates. A course with just an undated row therefore
// stays on the list, and glPlanTraining_Plan then dates that row. The INNER JOIN leaves out
// prerequisites whose course is not in the courses table, which the training check-list does show.
eng::SqlFragment gsPlanTraining_ListSql(const PrereqTarget& target)
{
    return eng::SqlFragment(
        " SELECT p.jpt_job_code, p.jpt_risk_type, p.jpt_p_course_code, p.jpt_p_course_risk_type, "
        "        c.course_title, p.jpt_p_type, p.jpt_standard "
        " FROM       tbl_zefra_jobs_prereq_training p "
        " INNER JOIN tbl_zefra_courses c "
        "         ON c.course_code = p.jpt_p_course_code AND c.risk_type = p.jpt_p_course_risk_type "
        " WHERE p.jpt_job_code = ? AND p.jpt_risk_type = ? "
        "   AND NOT EXISTS (SELECT 1 FROM tbl_zefra_persons_training t "
        "                    WHERE t.ptra_person_id = ? "
        "                      AND (t.ptra_planned_date IS NOT NULL OR t.ptra_completed_date IS NOT NULL) "
        "                      AND t.ptra_course_code = p.jpt_p_course_code "
        "                      AND t.ptra_course_risk_type = p.jpt_p_course_risk_type) "
        "   AND NOT EXISTS (SELECT 1 FROM tbl_zefra_courses_equivalencies e "
        "                    INNER JOIN tbl_zefra_persons_training t "
        "                       ON t.ptra_course_code = e.equiv_course_eq_code "
        "                      AND t.ptra_course_risk_type = e.equiv_course_eq_risk_type "
        "                    WHERE t.ptra_person_id = ? "
        "                      AND e.equiv_course_code = p.jpt_p_course_code "
        "                      AND e.equiv_course_risk_type = p.jpt_p_course_risk_type) "
        " ORDER BY p.jpt_p_course_code, p.jpt_p_course_risk_type ",
        {target.jobCode, target.riskType, target.personId, target.personId});
}

// The UPDATE must run before the INSERT: the INSERT's test then sees the rows just dated and does
// not add the same course again. With courses A and B chosen and an undated row of A present, the
// UPDATE writes one row, the INSERT adds one for B, and the result is 2.
int glPlanTraining_Plan(const QVariant& personId, const QList<CourseKey>& courses, const QDate& planned, const QString& user,
                        const QDateTime& now)
{
    // Without a course the VALUES list built below would be empty, which is not valid SQL.
    if (courses.isEmpty())
        return 0;
    // The chosen courses as a bound table of values.
    eng::SqlFragment chosen(" (SELECT DISTINCT column1 COLLATE NOCASE AS k, column2 COLLATE NOCASE AS r FROM (VALUES ");
    // Each course becomes a pair of placeholders, so two courses give "(?, ?), (?, ?)". SQLite
    // calls the columns of VALUES column1 and column2, which the surrounding SELECT renames k and
    // r. DISTINCT under NOCASE folds the same course given in different letter case into one, so
    // the INSERT cannot add it twice.
    for (qsizetype i = 0; i < courses.size(); ++i) {
        chosen.append(i == 0 ? QStringLiteral("(") : QStringLiteral(", ("));
        chosen.bind(courses[i].first);
        chosen.append(QStringLiteral(", "));
        chosen.bind(courses[i].second);
        chosen.append(QStringLiteral(")"));
    }
    chosen.append(QStringLiteral(")) "));

    // Opened before the first write so that both statements stand or fall together: if the INSERT
    // raises, the commit is not reached and the dates set by the UPDATE are not kept.
    eng::Transaction tx(gdbApplication.workspace());
    // Code and risk type are compared as a pair, so choosing A with X and B with Y does not touch
    // a row of A with Y.
    eng::SqlFragment dateUndated(" UPDATE tbl_zefra_persons_training "
                                 "    SET ptra_planned_date = ?, ptra_modified_by = ?, ptra_modified_date = ? "
                                 "  WHERE ptra_person_id = ? AND ptra_planned_date IS NULL "
                                 "    AND (ptra_course_code, ptra_course_risk_type) IN (SELECT k, r FROM ",
                                 {planned, user, now, personId});
    dateUndated += chosen;
    // The first parenthesis closes the IN list opened above. The rest leaves an undated row alone
    // when the person already has the course on that day; date() drops a time of day, so a stored
    // date with a time still matches.
    dateUndated.append(QStringLiteral(") AND NOT EXISTS (SELECT 1 FROM tbl_zefra_persons_training d "
                                      "  WHERE d.ptra_person_id = tbl_zefra_persons_training.ptra_person_id "
                                      "    AND d.ptra_course_code = tbl_zefra_persons_training.ptra_course_code "
                                      "    AND d.ptra_course_risk_type = tbl_zefra_persons_training.ptra_course_risk_type "
                                      "    AND date(d.ptra_planned_date) = date("));
    dateUndated.bind(planned);
    dateUndated.append(QStringLiteral(")) "));
    int written = gdbApplication.execute(dateUndated);

    // Code and risk type come from the chosen courses, the other columns from the bound values in
    // column order. A new row gets the same user and moment as both its creation and its last
    // change.
    eng::SqlFragment add(" INSERT INTO tbl_zefra_persons_training "
                         "   (ptra_person_id, ptra_course_code, ptra_course_risk_type, ptra_planned_date, "
                         "    ptra_modified_by, ptra_modified_date, ptra_created_by, ptra_created_date) "
                         " SELECT ?, v.k, v.r, ?, ?, ?, ?, ? FROM ",
                         {personId, planned, user, now, user, now});
    add += chosen;
    // Only a row on the same day holds the INSERT back. A row of the course planned for another
    // day does not, so the person can end up with two planned rows of one course.
    add.append(QStringLiteral(" v WHERE NOT EXISTS (SELECT 1 FROM tbl_zefra_persons_training t "
                              "                      WHERE t.ptra_person_id = "));
    add.bind(personId);
    add.append(QStringLiteral(" AND t.ptra_course_code = v.k AND t.ptra_course_risk_type = v.r "
                              " AND date(t.ptra_planned_date) = date("));
    add.bind(planned);
    add.append(QStringLiteral(")) "));
    written += gdbApplication.execute(add);
    tx.commit();
    return written;
}

// Column names are matched in any letter case, but the cell values must be exactly those that
// gsPrereq_TrainingSql produces.
QString gsPrereq_TrainingTip(const QString& field, const QVariant& value)
{
    const QString text = value.toString();
    if (field.compare(QLatin1String("xPrereq_type"), Qt::CaseInsensitive) == 0) {
        if (text == u"(S)")
            return QStringLiteral("Suggested Training");
        if (text == u"(R)")
            return QStringLiteral("Required Training");
        return text + QStringLiteral(" = ?????");
    }
    if (field.compare(QLatin1String("xEquivalencies"), Qt::CaseInsensitive) == 0)
        return text == u"*" ? QStringLiteral("This 'Training' has Equivalent(s)")
                            : QStringLiteral("This 'Training' does NOT have Equivalent(s)");
    if (field.compare(QLatin1String("xCheckValue"), Qt::CaseInsensitive) == 0) {
        bool number = false;
        const int check = value.isNull() ? 1 : text.toInt(&number);
        if (number && check == 0)
            return QStringLiteral("Person has NOT completed this Training");
        if (number && check == -1)
            return QStringLiteral("Person has completed this Training");
        if (number && check == -2)
            return QStringLiteral("Person has completed Equivalent Training");
        return QStringLiteral("?????");
    }
    return {};
}

} // namespace zefra
