#pragma once

#include "platform/engine/SqlFragment.h"

#include <QString>

#include <optional>

namespace platform::engine {
class Database;
}

// The rules of the instructor roster and its detail rows that need no window: the header lists of
// the instructor screens, the numeric and level checks of a teaching history row, and the phone
// numbers Insert Person copies from a person.
namespace zefra {

// The roster as the Instructor Quals header and its id list read it: the shown columns, the search
// name a second time as xName_LastFirstMid, limited by the condition (empty: the whole roster),
// ordered by search name then id, or by id alone.
platform::engine::SqlFragment gsInstructors_HeaderSql(const platform::engine::SqlFragment& where, bool byId);

// Hours taught: blank passes; otherwise the text must be numeric.
bool gbHoursTaught_IsValid(const QString& text);

// A teaching history level: listed when a level of tbl_zefra_instructor_qualification_levels equals
// it exactly once both are trimmed, letter case included.
bool gbHistoryLevel_IsListed(platform::engine::Database& db, const QString& level);

// What Insert Person copies of a person's phone numbers: "FAX" to fax, "PAGER" to pager (as
// stored), "HOME" or "WORK" to phone (trimmed); the type is trimmed and compared exactly. A later
// row for the same box wins (rows read by type, so a WORK number wins over a HOME one); a Null
// number leaves the box as it was.
struct InstructorPhones {
    std::optional<QString> phone;
    std::optional<QString> fax;
    std::optional<QString> pager;
};
InstructorPhones gInstructor_PhonesOf(platform::engine::Database& db, const QString& personId);

} // namespace zefra
