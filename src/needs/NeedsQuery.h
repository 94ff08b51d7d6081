#pragma once

#include "foundation/OrgFilterPanel.h"
#include "platform/engine/SqlFragment.h"

#include <QDate>
#include <QString>

#include <functional>

namespace platform::engine {
class Database;
}

// The training-needs analysis as SQL: a unit's requirement rows set against its qualified, trainee
// and targeting persons. Every count is worked out in one grouped statement per unit; the screens
// only read its result.
namespace zefra {

// The unit's persons: the state by equality ("*" in it: every state); a level "(Wildcard)" matches
// every value, a stored code with pattern characters keeps its pattern meaning, any other code
// matches itself. Every value is bound.
platform::engine::SqlFragment gsNeeds_UnitPersonsWhere(const OrgUnitChoice& unit);

// The requirement rows stored for exactly this unit (five columns by equality).
platform::engine::SqlFragment gsNeeds_UnitRowsWhere(const OrgUnitChoice& unit, const QString& prefix = QString());

// One row per requirement of the unit: xRowId (the requirement's rowid) and the six computed
// columns xTotal_Qualified, xTotal_Priority1_Not, xTotal_Priority1, xNeedToTrain,
// xTotal_PositionAsTarget, xTotal_QualAsTrainee. A qualification is current when it expires after
// `today`. Only the persons that pass the data filter's condition on tbl_zefra_persons (empty: no
// filter) are counted, here and in the person lists below.
platform::engine::SqlFragment gsNeeds_CountsSql(const OrgUnitChoice& unit, const QDate& today,
                                                const platform::engine::SqlFragment& dataFilter);

// The same counts as correlated subqueries per requirement row (kept for comparison only).
platform::engine::SqlFragment gsNeeds_CorrelatedCountsSql(const OrgUnitChoice& unit, const QDate& today);

// The computed columns as the grid reads them: requirement rows with the position's title and
// functional area and the counts last stored by gNeeds_StoreCounts for the row's position (none for a
// position counted since), Need To Train from the row's own total. With counts a requirement whose
// position is missing from the jobs table is left out; without them it keeps its row (title and area
// empty) and no temporary table is read.
platform::engine::SqlFragment gsNeeds_GridSql(const OrgUnitChoice& unit, bool withCounts = true);

// Works the counts out for the unit into the connection's temporary table the grid reads, in one
// statement; `progress` hears the requirements counted of all the unit's, and is called every few
// milliseconds while the statement works.
void gNeeds_StoreCounts(platform::engine::Database db, const OrgUnitChoice& unit, const QDate& today,
                        const platform::engine::SqlFragment& dataFilter,
                        const std::function<void(qint64 done, qint64 total)>& progress = {});

// The persons behind a count, by name: current qualifications of the type ('JOB' or 'TRN') in the
// position, or the persons with the position as a target.
platform::engine::SqlFragment gsNeeds_PersonsQualifiedSql(const OrgUnitChoice& unit, const QString& qualType,
                                                          const QString& jobCode, const QString& riskType,
                                                          const QDate& today, const platform::engine::SqlFragment& dataFilter);
platform::engine::SqlFragment gsNeeds_PersonsTargetSql(const OrgUnitChoice& unit, const QString& jobCode,
                                                       const QString& riskType, const platform::engine::SqlFragment& dataFilter);

} // namespace zefra
