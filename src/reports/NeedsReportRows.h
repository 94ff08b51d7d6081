#pragma once

#include "platform/engine/SqlFragment.h"

namespace platform::engine {
class Database;
}

#include <QDate>
#include <QString>

// The rows of the two training-needs reports, made for each request so that a report costs what its
// requirements and their persons cost, not what the installation holds. Each gives the columns the
// reports read: the requirement's (xRowId, tn_state_nwcg ... tn_comment), its position's job_title and
// job_functional_area, org_unit, the six counts of the Needs Analysis screen (xTotal_Qualified ...
// xTotal_QualAsTrainee), the position also as pq_qual_code / pq_qual_risk_type, and p_person_id.
// `where` holds to the requirement rows: their columns and pq_qual_code / pq_qual_risk_type (a unit, a
// requirement, a position, the units of a user's access rows). `persons` holds to the persons a row
// lists (p_person_id, a Self user's persons; empty: every person).
namespace zefra {

// One row per requirement with its counts. A summary lists no person: with `persons` it lists only
// what `persons` lets through without one.
platform::engine::SqlFragment gsRptNeeds_SummaryRows(const platform::engine::SqlFragment& where,
                                                     const platform::engine::SqlFragment& persons, const QDate& today);

// Each requirement with the persons behind its counts, and need_heading (position, title, total and
// need to train), person_kind ("Qualified", "Trainee", "Target"), person_kind_order (1, 2, 3),
// person_priority, person_id_display and p_name_last_first_mi; a requirement nobody stands behind
// keeps one row without a person (kind order 0). With `persons`, only their rows, each under the
// counts of all the requirement's persons (every requirement `where` chooses is counted: narrow it to
// gsRptNeeds_ListedRequirements first).
platform::engine::SqlFragment gsRptNeeds_DetailRows(const platform::engine::SqlFragment& where,
                                                    const platform::engine::SqlFragment& persons, const QDate& today);

// The requirement rows (xRowId) `where` chooses that one of `persons` stands behind, found from those
// persons.
platform::engine::SqlFragment gsRptNeeds_ListedRequirements(const platform::engine::SqlFragment& where,
                                                            const platform::engine::SqlFragment& persons, const QDate& today);

// A report whose rows are made for each request (the two above), which has no view.
bool gbReport_HasRowsStatement(const QString& report);

// The statement a report reads its rows from for a request, for a report whose rows are made for the
// request; empty for a report read from its view with the condition. The detail for
// `persons` first looks up in `db` the requirements they stand behind, and counts only those.
platform::engine::SqlFragment gsReport_RowsStatement(platform::engine::Database& db, const QString& report,
                                                     const platform::engine::SqlFragment& where,
                                                     const platform::engine::SqlFragment& persons, const QDate& today);

} // namespace zefra
