#pragma once

#include "platform/engine/SqlFragment.h"

#include <QString>

#include <array>

// The station of an organisation unit (tbl_zefra_orgs_stations, one per unit) and its address
// (tbl_zefra_station_info): the look-up a person's record shows, the link the station screen's
// Select writes and the deletion of a station with its links.
namespace zefra {

struct OrgUnit {
    QString state;                // State-NWCG code; a display dash is dropped before use
    std::array<QString, 4> levels; // Org Levels 1 to 4
};

// The station address of the unit (no row or one).
platform::engine::SqlFragment gsStation_OfUnitSql(const OrgUnit& unit);

// Links the unit to the station: a new link, or the unit's existing link moved to the station.
// Failures go to the caller (engine errors); nothing is written then.
void gStation_LinkUnit(const OrgUnit& unit, const QString& stationId);

// Deletes the station and every link to it in one transaction: all or nothing. Returns whether the
// station row was there. Failures go to the caller, with nothing deleted.
bool gbStation_Delete(const QString& stationId);


} // namespace zefra
