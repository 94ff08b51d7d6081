/*
 * Builds the SQL behind a scheduled course's roster and writes the roster's changes to
 * tbl_zefra_persons_training. The query functions only assemble SqlFragments, text together with
 * its parameters, so the order in which pieces are appended is also the order in which the
 * question marks are filled. CandidateList holds a snapshot of the persons who could be added; its
 * ticked ids are in the form gRoster_AddStudents takes, and that function checks each id against
 * the table again. Adding students and propagating a completion date each run in one transaction,
 * while selecting a row is a single update that hands back the key under which the row is then
 * found.
 */
#include "rosters/RosterRules.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Recordset.h"

#include <QSet>

namespace eng = platform::engine;

namespace zefra {

// Both forms fetch the instructor's name by a subquery instead of a join, so a course without a
// matching person is still listed, with a null name. The name's column is called ts_instructor in
// one form and p_name_last_first_mi in the other, so readers of the two results can't share a
// column name.
eng::SqlFragment gsRoster_CoursesSql(bool results)
{
    const QString instructor = QStringLiteral(
        "(SELECT b.p_name_last_first_mi FROM tbl_zefra_persons b WHERE b.p_person_id = a.ts_instructor_id)");
    if (results)
        return eng::SqlFragment(QStringLiteral("SELECT a.*, ") + instructor +
                                QStringLiteral(" AS ts_instructor FROM tbl_zefra_training_scheduled a"));
    // ORDER BY goes by column position: 2, 1, 3, 4 means course code, risk type, start date,
    // facility. Inserting or moving a column among the first four changes the sorting without an
    // error.
    return eng::SqlFragment(
        QStringLiteral("SELECT a.ts_risk_type, a.ts_course_code, a.ts_start_date, a.ts_facility_name, a.ts_sponsor_agency, "
                       "a.ts_start_time, a.ts_end_date, a.ts_end_time, a.ts_size, a.ts_instructor_id, a.ts_hours, a.ts_tuition, "
                       "a.ts_priority, a.ts_coordinator_id, a.ts_comment, ") +
        instructor + QStringLiteral(" AS p_name_last_first_mi FROM tbl_zefra_training_scheduled a ORDER BY 2, 1, 3, 4"));
}

// The 1 = 1 keeps the parentheses valid SQL even if the unit contributes no text. The result has
// no leading AND, so the caller supplies one.
eng::SqlFragment gsRoster_UnitCondition(const OrgUnitChoice& unit)
{
    eng::SqlFragment sql(" (1 = 1");
    sql += gsOrgUnit_PersonsCondition(unit);
    sql.append(QStringLiteral(") "));
    return sql;
}

namespace {

// The data filter's condition appended with AND (nothing when there is none).
eng::SqlFragment andFilter(const eng::SqlFragment& dataFilter)
{
    if (dataFilter.isEmpty())
        return {};
    eng::SqlFragment sql(" AND (");
    sql += dataFilter;
    sql.append(QStringLiteral(") "));
    return sql;
}

// The roster reads its table alone, so that its rows can be written; the persons' conditions and
// the name order are subqueries on tbl_zefra_persons (a row whose person is missing is not listed).
const char* const kRosterColumns = "SELECT tbl_zefra_persons_training.* FROM tbl_zefra_persons_training ";

// The conditions go straight after the person match, so they must be empty or begin with AND.
eng::SqlFragment personExists(const eng::SqlFragment& personConditions)
{
    eng::SqlFragment sql(" AND EXISTS (SELECT 1 FROM tbl_zefra_persons WHERE p_person_id = ptra_person_id ");
    sql += personConditions;
    sql.append(QStringLiteral(") "));
    return sql;
}

// The person id comes last so that persons of the same name keep a fixed order.
QString nameOrder(bool middle)
{
    QString order = QStringLiteral(" ORDER BY (SELECT p_last_name FROM tbl_zefra_persons WHERE p_person_id = ptra_person_id), "
                                   "(SELECT p_first_name FROM tbl_zefra_persons WHERE p_person_id = ptra_person_id)");
    if (middle)
        order += QStringLiteral(", (SELECT p_middle_initial FROM tbl_zefra_persons WHERE p_person_id = ptra_person_id)");
    return order + QStringLiteral(", ptra_person_id");
}

} // namespace

// Lists the course's uncompleted rows whatever their planned date or location, so rows planned for
// another session show up too; gbRoster_IsSelected tells which of them belong to this one.
eng::SqlFragment gsRoster_SelectionsSql(const ScheduledCourse& course, const OrgUnitChoice& unit,
                                        const eng::SqlFragment& dataFilter)
{
    eng::SqlFragment sql(QString::fromLatin1(kRosterColumns));
    sql += eng::SqlFragment(" WHERE ptra_course_code = ? AND ptra_course_risk_type = ? AND ptra_completed_date IS NULL ",
                            {course.code, course.riskType});
    eng::SqlFragment persons(" AND ");
    persons += gsRoster_UnitCondition(unit);
    persons += andFilter(dataFilter);
    sql += personExists(persons);
    sql.append(nameOrder(false));
    return sql;
}

// Narrower than the selections: start date and facility must match as well, so rows with a null
// location drop out. No unit condition applies here, and an empty data filter leaves only the test
// that the person exists.
eng::SqlFragment gsRoster_ResultsSql(const ScheduledCourse& course, const eng::SqlFragment& dataFilter)
{
    eng::SqlFragment sql(QString::fromLatin1(kRosterColumns));
    sql += eng::SqlFragment(" WHERE ptra_course_code = ? AND ptra_course_risk_type = ? AND ptra_completed_date IS NULL "
                            "AND ptra_planned_date = ? AND ptra_course_location = ? ",
                            {course.code, course.riskType, course.start, course.facility});
    sql += personExists(andFilter(dataFilter));
    sql.append(nameOrder(true));
    return sql;
}

// Counts by the same four course fields and the same null completion date as the results query,
// but without its data filter or person test, so the number can exceed the rows listed there. A
// course nobody is planned for gets 0.
eng::SqlFragment gsRoster_NumStudentsSql()
{
    return eng::SqlFragment(
        "SELECT ts_course_code, ts_risk_type, ts_start_date, ts_facility_name, "
        "(SELECT COUNT(*) FROM tbl_zefra_persons_training WHERE ptra_course_code = ts_course_code "
        "AND ptra_course_risk_type = ts_risk_type AND ptra_planned_date = ts_start_date "
        "AND ptra_course_location = ts_facility_name AND ptra_completed_date IS NULL) AS xNumStudents "
        "FROM tbl_zefra_training_scheduled");
}

// All four parts must match, and text is compared case-sensitively. A null location means not
// selected, which is the state gRoster_SetSelected leaves after deselecting, even though the
// planned date is still there.
bool gbRoster_IsSelected(const QVariant& plannedDate, const QVariant& location, const QString& code,
                         const QString& riskType, const ScheduledCourse& course)
{
    if (plannedDate.isNull() || !plannedDate.isValid() || location.isNull() || !location.isValid())
        return false;
    if (!course.start.isValid() || course.facility.isNull())
        return false;
    return plannedDate.toDate() == course.start && location.toString() == course.facility && code == course.code
        && riskType == course.riskType;
}

// A person qualifies through a target job that has this course as a prerequisite, as long as no
// training row for the course exists, completed or not. Someone with two such target jobs comes
// back twice, once per job.
eng::SqlFragment gsRoster_CandidatesSql(const ScheduledCourse& course, const OrgUnitChoice& unit,
                                        const eng::SqlFragment& dataFilter)
{
    eng::SqlFragment sql(
        "SELECT p_name_last_first_mi, ptar_person_id, ptar_job_risk_type, ptar_job_code, ptar_priority, jpt_p_type "
        "FROM tbl_zefra_persons "
        "INNER JOIN tbl_zefra_persons_targets ON tbl_zefra_persons.p_person_id = ptar_person_id "
        "INNER JOIN tbl_zefra_jobs_prereq_training ON ptar_job_risk_type = jpt_risk_type AND ptar_job_code = jpt_job_code "
        "WHERE NOT EXISTS (SELECT 1 FROM tbl_zefra_persons_training WHERE ptra_person_id = ptar_person_id "
        "AND ptra_course_code = jpt_p_course_code AND ptra_course_risk_type = jpt_p_course_risk_type) ");
    // The trailing AND is completed by the parenthesised unit condition appended next.
    sql += eng::SqlFragment(" AND jpt_p_course_code = ? AND jpt_p_course_risk_type = ? AND ", {course.code, course.riskType});
    sql += gsRoster_UnitCondition(unit);
    sql += andFilter(dataFilter);
    sql.append(QStringLiteral(" ORDER BY p_last_name, p_first_name, p_middle_initial, ptar_job_code, ptar_job_risk_type"));
    return sql;
}

void CandidateList::load(eng::Database db, const eng::SqlFragment& query, const std::function<void(qint64)>& progress)
{
    QList<Candidate> rows;
    // Read through once into the list: the list is the snapshot.
    eng::Recordset rs = db.openRecordset(query, eng::dbOpenForwardOnly);
    for (; !rs.eof(); rs.moveNext()) {
        // The fields are read by position, so their order must stay that of the SELECT list in
        // gsRoster_CandidatesSql.
        rows.append({rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString(), rs.value(3).toString(),
                     rs.value(4).toString(), rs.value(5).toString(), false});
        if (progress)
            progress(rows.size());
    }
    rs.close();
    // The member is replaced only after the last row is read; until then, also during progress
    // calls, it holds the former list.
    mRows = std::move(rows);
}

// Ticking works per person, not per row. If rows 0 and 2 are the same person under two jobs,
// toggling row 2 gives both the opposite of row 2's old state. An index out of range changes
// nothing and returns false.
bool CandidateList::toggle(int row)
{
    if (row < 0 || row >= mRows.size())
        return false;
    const QString person = mRows[row].personId;
    const bool ticked = !mRows[row].ticked;
    for (Candidate& c : mRows)
        if (c.personId.compare(person, Qt::CaseInsensitive) == 0)
            c.ticked = ticked;
    return true;
}

// Gives each ticked person once, in list order and in the spelling of the first row; upper-casing
// serves only the comparison.
QStringList CandidateList::tickedPersonIds() const
{
    QStringList ids;
    QSet<QString> seen;
    for (const Candidate& c : mRows)
        if (c.ticked && !seen.contains(c.personId.toUpper())) {
            seen.insert(c.personId.toUpper());
            ids << c.personId;
        }
    return ids;
}

int CandidateList::tickedPersons() const { return static_cast<int>(tickedPersonIds().size()); }

// With three ids of which one already has a row for the course, added is 2 and skipped holds that
// one id. The inserts are committed together after the loop.
AddResult gRoster_AddStudents(eng::Database db, const ScheduledCourse& course, const QStringList& personIds,
                              const QString& user, const QDateTime& now)
{
    AddResult result;
    eng::Transaction tx(db.workspace());
    for (const QString& id : personIds) {
        // The list is a snapshot: a person who meanwhile received a row for the course is left out.
        const QVariant has = db.lookup(eng::SqlFragment(
            "SELECT COUNT(*) FROM tbl_zefra_persons_training WHERE ptra_person_id = ? AND ptra_course_code = ? "
            "AND ptra_course_risk_type = ?",
            {id, course.code, course.riskType}));
        if (has.toInt() > 0) {
            result.skipped << id;
            continue;
        }
        // NULLIF stores an empty instructor as NULL.
        db.execute(eng::SqlFragment(
            "INSERT INTO tbl_zefra_persons_training (ptra_person_id, ptra_course_code, ptra_course_risk_type, "
            "ptra_planned_date, ptra_course_location, ptra_instructor, ptra_created_by, ptra_created_date, "
            "ptra_modified_by, ptra_modified_date) VALUES (?, ?, ?, ?, ?, NULLIF(?, ''), ?, ?, ?, ?)",
            {id, course.code, course.riskType, course.start, course.facility, course.instructor, user, now, user, now}));
        ++result.added;
    }
    tx.commit();
    return result;
}

// The planned date is part of the row's key, and selecting overwrites it. The WHERE clause
// therefore uses the old date, and the returned key carries the new one, which the caller needs
// for its next write to this row.
RosterKey gRoster_SetSelected(eng::Database db, const RosterKey& row, const ScheduledCourse& course, bool select,
                              const QString& user, const QDateTime& now)
{
    RosterKey key = row;
    if (select) {
        db.execute(eng::SqlFragment(
            "UPDATE tbl_zefra_persons_training SET ptra_planned_date = ?, ptra_course_location = ?, ptra_modified_by = ?, "
            "ptra_modified_date = ? WHERE ptra_person_id = ? AND ptra_course_code = ? AND ptra_course_risk_type = ? "
            "AND ptra_planned_date = ?",
            {course.start, course.facility, user, now, row.personId, row.code, row.riskType, row.planned}));
        key.planned = course.start;
    } else {
        // Only the location is cleared; the planned date stays, so the key is unchanged.
        db.execute(eng::SqlFragment(
            "UPDATE tbl_zefra_persons_training SET ptra_course_location = NULL, ptra_modified_by = ?, ptra_modified_date = ? "
            "WHERE ptra_person_id = ? AND ptra_course_code = ? AND ptra_course_risk_type = ? AND ptra_planned_date = ?",
            {user, now, row.personId, row.code, row.riskType, row.planned}));
    }
    return key;
}

// Returns an empty string on success, otherwise the message to show.
QString gsRoster_PropagateCompleted(eng::Database db, const QDate& completed, const RosterKey& source,
                                    const QList<RosterKey>& rows, const QString& user, const QDateTime& now, int* written,
                                    const std::function<void(qint64, qint64)>& progress)
{
    // Zeroed first, so the caller reads 0 when the date is rejected.
    if (written)
        *written = 0;
    if (!completed.isValid())
        return QStringLiteral("You cannot propagate an empty date field.");
    int count = 0;
    eng::Transaction tx(db.workspace());
    qint64 done = 0;
    for (const RosterKey& row : rows) {
        // Reported before each row, skipped ones included: three rows give 0, 1 and 2 of 3, and
        // the call after the loop gives 3 of 3.
        if (progress)
            progress(done++, rows.size());
        if (row.personId.compare(source.personId, Qt::CaseInsensitive) == 0 && row.planned == source.planned
            && row.code.compare(source.code, Qt::CaseInsensitive) == 0)
            continue;
        db.execute(eng::SqlFragment(
            "UPDATE tbl_zefra_persons_training SET ptra_completed_date = ?, ptra_modified_by = ?, ptra_modified_date = ? "
            "WHERE ptra_person_id = ? AND ptra_course_code = ? AND ptra_course_risk_type = ? AND ptra_planned_date = ?",
            {completed, user, now, row.personId, row.code, row.riskType, row.planned}));
        ++count;
    }
    if (progress)
        progress(rows.size(), rows.size());
    tx.commit();
    // Set only after the commit. Skipped rows are not counted, so three rows with one skipped give
    // 2.
    if (written)
        *written = count;
    return {};
}

} // namespace zefra
