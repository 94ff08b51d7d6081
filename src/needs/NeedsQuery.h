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

// The counting of any set of requirement rows, shared by the Needs Analysis screen and the training-needs
// reports: each row against the persons of its own unit as stored, the state by equality ("*" in it:
// every state), a level "(Wildcard)" every value, a code with pattern characters as its pattern, any
// other code itself. A qualification is current when it expires after `today`. Its cost follows the
// persons the rows reach, not the installation: the units are found from the start of each row's unit
// that is plain codes (idx_p_unit), each unit's persons by the same index, each current qualification
// and target of theirs once (in stored order instead, once the persons asked are most of them).
struct NeedsCounting {
    // Prefixes every name the statements define: <p>Needs ... <p>Counts.
    QString prefix = QStringLiteral("x");
    // The requirement rows asked: xRowId (the row's rowid) and the columns of tbl_zefra_training_needs
    // (at least its unit, position and total); the unit given is the one its persons are matched to.
    platform::engine::SqlFragment rows;
    QDate today;
    // A condition on tbl_zefra_persons: only the persons it lets through are counted (empty: all).
    platform::engine::SqlFragment persons;
    // Only the persons `persons` lets through are looked at, found through it rather than through
    // the units (a person filter that names its persons: the rows they stand behind, no others).
    bool personsFirst = false;
    // The persons behind each row are listed (<p>Behind), and the counts taken from them.
    bool behind = false;
};

// The named statements of a counting, to follow "WITH " (each ends with ", " but the last):
// <p>Needs, the rows asked; <p>Units, the units the rows reach that persons stand in (xUnit, xState,
// xLevel1 ... xLevel4); <p>Reach, each row (xRowId, xCode, xRisk) with each unit it reaches; <p>People,
// the persons counted (xUnit, xPersonId, xName); with `behind`, <p>Behind, each row's persons (xRowId,
// xPersonId, xName, xKind "Qualified", "Trainee" or "Target", xPriority, xKindOrder 1, 2 or 3); and
// <p>Counts: xRowId, xQ (current 'JOB'), xQ1 (of them with the position first), xT (current 'TRN'),
// xAim (targets), xAimNot1 (targets not first), for each row asked that reaches a unit (with `behind`,
// only for those somebody stands behind; a row without counts has none of them).
platform::engine::SqlFragment gsNeeds_CountingWith(const NeedsCounting& counting);

// The six computed columns of a requirement row `n` (its tn_total_needs) from its counts `c` of
// gsNeeds_CountingWith (none: zero), each as named: xTotal_Qualified ... xTotal_QualAsTrainee.
QString gsNeeds_CountColumns(const QString& n, const QString& c);

// One row per requirement of the unit (letter case aside), each counted against the persons of `unit`
// as given: xRowId (the requirement's rowid) and the six computed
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
