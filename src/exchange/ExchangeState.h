#pragma once

#include "platform/engine/SqlFragment.h"

#include <QString>

#include <array>

// What the exchange screens hand each other while the program runs (the main window's modes are in
// foundation/ExchangeModes.h).
namespace zefra {

// True while the file being imported is an individual export: the unit screen then only asks.
inline bool gbImport_IndividualExport = false;
// The unit chosen on the unit screen: State-NWCG, then Org Levels 1 to 4; element 0 empty: none.
inline std::array<QString, 5> gaExport_OrgSelection;
// How the current person selection was made: "", "Individuals" or "Organizations".
inline QString gsExport_SelectionKind;
// The condition of an "Organizations" selection on tbl_zefra_persons, its values bound.
inline platform::engine::SqlFragment gExport_OrgWhere;
// The Dispatch and Providing Organizations of the last ROSS export attempt; they stay for the session.
inline QString gsROSS_DispatchOrg;
inline QString gsROSS_ProvidingOrg;

// The current user's data filter for the exchange screens as a condition on tbl_zefra_persons
// (empty without one): "OLA" keeps the persons of the user's units, "Self" the user's own persons.
platform::engine::SqlFragment gExport_UserDataFilter();
// The same for the data filter of another exchange screen's object.
platform::engine::SqlFragment gExchange_UserDataFilter(const QString& objectName);

} // namespace zefra
