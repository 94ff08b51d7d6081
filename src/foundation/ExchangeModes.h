#pragma once

#include <QStringList>

// The program-wide modes the data-exchange screens read when they load; the main window sets them.
namespace zefra {

// On for the ROSS export, off for the ordinary and the individual export.
inline bool gbROSS_Mode = false;
// On only while the individual export's selection window is open.
inline bool gbExport_IndividualMode = false;
// The tables of an individual export database, in their order; filled by the main window.
inline QStringList gaExport_IndividualTables;

} // namespace zefra
