#pragma once

#include "platform/engine/SqlFragment.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform::engine {
class Database;
}

// The rules of a scheduled course that need no window: the checks of single fields, the pick-list
// queries of the instructor and coordinator frames, and the statements that keep the planned
// trainees of a scheduled course in step with it.
namespace zefra {

// The four columns that name one scheduled course.
struct ScheduleKey {
    QString course;
    QString risk;
    QDate start;
    QString facility;
};

// A grid or stored value read as a day: a date, a date and time, or a text as the grid's date cells
// hold it ("mm/dd/yyyy"); nullopt for blanks, the empty mask and anything else.
std::optional<QDate> gdtSchedule_Day(const QVariant& value);

// Class size: blank passes; otherwise numeric with a whole part from 0 to 255.
bool gbClassSize_IsValid(const QString& text);
// A class time: blank passes; otherwise 4 characters once trimmed, numeric, whole part 0 to 2400.
bool gbClassTime_IsValid(const QString& text);
// The number a numeric box holds ("$1,250.00", "1,200", "(5)"); nullopt when blank or not numeric.
std::optional<double> gdSchedule_Number(const QString& text);

// The instructor or coordinator pick list: the whole roster by name, or only the persons whose
// qualification to teach the course has not expired by today (a Null expiration never counts).
platform::engine::SqlFragment gsInstructors_ListSql(bool all, const QString& course, const QString& risk, const QDate& today);

// What the planned trainees of a changed scheduled course get: the new start date, the new
// facility, or both. The trainees are those tied to the course as it was stored.
struct TraineeMove {
    std::optional<QDate> start;
    std::optional<QString> facility;
    bool any() const { return start.has_value() || facility.has_value(); }
};
// Moves the planned trainees of the stored course (course key, planned date = start, location =
// facility, not completed), and only them, to the date and the facility the move names, each row
// once. Returns the rows changed. Every value is bound.
int glSchedule_MoveTrainees(platform::engine::Database& db, const ScheduleKey& stored, const TraineeMove& move);
// Releases the planned trainees of a scheduled course that is going away: their location becomes
// Null. Returns the rows changed.
int glSchedule_ReleaseTrainees(platform::engine::Database& db, const ScheduleKey& key);
// The planned trainees of a scheduled course.
int glSchedule_CountTrainees(platform::engine::Database& db, const ScheduleKey& key);

} // namespace zefra
