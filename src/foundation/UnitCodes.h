#pragma once

#include "platform/engine/Database.h"

#include <QString>
#include <QStringList>

namespace zefra {

// The five unit tables (State-NWCG and Org Levels 1 to 4) and the rows that carry a whole unit:
// persons, organisation-level access rows, station links and workforce requirements. Triggers of
// the unit tables keep a code in use (its delete is refused as a foreign key refuses) and carry a
// changed code into every row that holds it. The rows are written as they come: the screens check
// their codes, and an import puts back the codes its persons name that no table of its file brings.

// The codes every unit table holds beside the real units: a level that matches any unit, and a level
// a unit has not filled.
inline const QString gsUnitCode_Wildcard = QStringLiteral("(Wildcard)");
inline const QString gsUnitCode_Placeholder = QStringLiteral("(Placeholder)");

// The name a code gets when it is put back because rows named it while its table lacked it.
inline const QString gsUnitCode_RestoredName = QStringLiteral("Restored (was missing)");

// Puts back every unit code that rows name and its table lacks: a system row ("*", "(Wildcard)",
// "(Placeholder)") as a new database holds it, any other code with gsUnitCode_RestoredName. Returns
// each code put back as "<table caption> <code>" ("State-NWCG ZQLAKE", "Org Level 1 DST01"), the
// tables in order, the codes of each sorted.
QStringList gaUnitCodes_RestoreMissing(platform::engine::Database& db);

struct UnitCodesUpgrade {
    bool upgraded = false;
    QStringList restored; // as gaUnitCodes_RestoreMissing gives them
};

// Gives a database made before the unit tables kept their codes the triggers a new one has, once
// (the triggers there say it is done), and first puts back the codes its rows name that are missing.
// One transaction; an error (a read-only file, a busy database) leaves the database as it was, for
// the next opening.
UnitCodesUpgrade gApplicationDb_UpgradeUnitCodes(platform::engine::Database& db);

// What the opening that put codes back tells the user, once.
QString gsUnitCodes_RestoredMessage(const QStringList& restored);

} // namespace zefra
