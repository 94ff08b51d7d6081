/*
 * Checks the single fields of a scheduled course, builds the instructor pick list and runs the
 * statements that act on a course's planned trainees. Moving, releasing and counting share one
 * condition, traineesOf, so they work on the same set of rows. That condition matches by value, so
 * the key must hold the course as it is stored; once a move or a release has changed a key column,
 * the old key no longer finds those rows.
 */
#include "scheduling/ScheduleRules.h"

#include "platform/engine/Database.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Numeric.h"

#include <cmath>

namespace zefra {

namespace eng = platform::engine;
namespace rt = platform::runtime;

std::optional<QDate> gdtSchedule_Day(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    // An untouched date mask is only slashes and blanks, as in "  /  /    ", so nothing is left of
    // it here and it never reaches the conversion.
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().remove(QLatin1Char('/')).trimmed().isEmpty())
        return std::nullopt;
    const auto when = rt::toDateTime(value);
    if (!when || !when->isValid())
        return std::nullopt;
    return when->date();
}

namespace {

// A numeric text whose whole part (rounded down) lies in the range.
bool wholePartWithin(const QString& text, double low, double high)
{
    const auto n = rt::toNumber(text);
    if (!n)
        return false;
    // Rounding down sets the edges: for 0 to 255, "255.9" gives 255 and passes, while "-0.5" gives
    // -1 and fails, where cutting off the fraction would let it in.
    const double whole = std::floor(*n);
    return whole >= low && whole <= high;
}

} // namespace

bool gbClassSize_IsValid(const QString& text) { return text.trimmed().isEmpty() || wholePartWithin(text, 0, 255); }

bool gbClassTime_IsValid(const QString& text)
{
    const QString t = text.trimmed();
    // The length is counted in characters, so "0900" passes and "900" is refused.
    return t.isEmpty() || (t.size() == 4 && wholePartWithin(text, 0, 2400));
}

std::optional<double> gdSchedule_Number(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return rt::toNumber(text);
}

eng::SqlFragment gsInstructors_ListSql(bool all, const QString& course, const QString& risk, const QDate& today)
{
    eng::SqlFragment sql("SELECT pi_name_last_first_mi AS Name, pi_person_id as ID, pi_Instructor AS Instructor,"
                         " pi_coordinator AS Coordinator, pi_electronic_address AS Email, pi_pager AS Pager,"
                         " pi_phone AS Phone, pi_fax AS FAX, pi_agency AS Agency from tbl_zefra_persons_instructors");
    if (all)
        return sql + eng::SqlFragment(" order by 1");
    // The bound values follow the question marks, risk before course, which is not the order of
    // the parameters. Both are texts, so a swap would compile and quietly find the wrong persons.
    return sql + eng::SqlFragment(" Where pi_person_id in (select piq_person_id from tbl_zefra_persons_instructor_qualifications"
                                  " where piq_course_risk_type = ? and piq_course_qualified_to_teach = ?"
                                  " and piq_expiration_date >= ?)",
                                  {risk, course, today});
}

namespace {

// The planned trainees of a scheduled course, as the rosters tie them to it.
eng::SqlFragment traineesOf(const ScheduleKey& key)
{
    // A completed training keeps its date and place, as it is left out here. A released trainee
    // has a Null location, which "=" does not match, so it is no longer found either.
    return eng::SqlFragment(" WHERE ptra_course_code = ? AND ptra_course_risk_type = ? AND ptra_planned_date = ?"
                            " AND ptra_course_location = ? AND ptra_completed_date IS NULL",
                            {key.course, key.risk, key.start, key.facility});
}

} // namespace

int glSchedule_MoveTrainees(eng::Database& db, const ScheduleKey& stored, const TraineeMove& move)
{
    // With neither value given the SET list would be empty and the statement not valid SQL.
    if (!move.any())
        return 0;
    // One statement over the stored course's trainees: a second one keyed on the new start would
    // also take another course's trainees planned on that day at the old facility.
    QList<eng::SqlFragment> sets;
    if (move.start)
        sets << eng::SqlFragment("ptra_planned_date = ?", {*move.start});
    if (move.facility)
        sets << eng::SqlFragment("ptra_course_location = ?", {*move.facility});
    return db.execute(eng::SqlFragment("UPDATE tbl_zefra_persons_training SET ") + eng::SqlFragment::join(sets, QStringLiteral(", ")) +
                      traineesOf(stored));
}

int glSchedule_ReleaseTrainees(eng::Database& db, const ScheduleKey& key)
{
    return db.execute(eng::SqlFragment("UPDATE tbl_zefra_persons_training SET ptra_course_location = NULL") + traineesOf(key));
}

int glSchedule_CountTrainees(eng::Database& db, const ScheduleKey& key)
{
    return db.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_zefra_persons_training") + traineesOf(key)).toInt();
}

} // namespace zefra
