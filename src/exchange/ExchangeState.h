#pragma once

#include <QString>

#include <array>

// What the exchange screens hand each other while the program runs (the main window's modes are in
// foundation/ExchangeModes.h).
namespace zefra {

// True while the file being imported is an individual export: the unit screen then only asks.
inline bool gbImport_IndividualExport = false;
// The unit chosen on the unit screen: State-NWCG, then Org Levels 1 to 4; element 0 empty: none.
inline std::array<QString, 5> gaExport_OrgSelection;

} // namespace zefra
