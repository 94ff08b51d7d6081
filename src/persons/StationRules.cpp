/*
 * Reads, sets and removes the link between an organisation unit and its station address. A link
 * row holds the unit's five codes and a station id; the query and the link statement both take the
 * codes from unitValues(), so they agree on the form of the state.
 */
#include "persons/StationRules.h"

#include "foundation/AppDatabase.h"
#include "foundation/OrgUnitPickLists.h"
#include "platform/engine/Database.h"
#include "platform/engine/DBEngine.h"

namespace zefra {

namespace eng = platform::engine;

namespace {

// The order must match the placeholders in both statements: state first, then levels 1 to 4.
QVariantList unitValues(const OrgUnit& unit)
{
    return {gsStateNwcg_RemoveDash(unit.state), unit.levels[0], unit.levels[1], unit.levels[2], unit.levels[3]};
}

} // namespace

// The inner join gives no row for a unit without a link.
eng::SqlFragment gsStation_OfUnitSql(const OrgUnit& unit)
{
    return eng::SqlFragment(" SELECT tbl_zefra_station_info.* "
                            " FROM   tbl_zefra_station_info "
                            " INNER JOIN tbl_zefra_orgs_stations "
                            "         ON tbl_zefra_station_info.si_station_id = tbl_zefra_orgs_stations.os_station_id "
                            " WHERE  os_state_nwcg        = ? "
                            "   AND  os_org_level1_abbrev = ? "
                            "   AND  os_org_level2_abbrev = ? "
                            "   AND  os_org_level3_abbrev = ? "
                            "   AND  os_org_level4_abbrev = ? ",
                            unitValues(unit));
}

void gStation_LinkUnit(const OrgUnit& unit, const QString& stationId)
{
    // One statement whether or not the unit has a link already: the opener's idea of the unit's
    // station may be out of date.
    QVariantList values = unitValues(unit);
    // The station id comes last, as the sixth placeholder.
    values.append(stationId);
    gdbApplication.execute(eng::SqlFragment(
        " INSERT INTO tbl_zefra_orgs_stations "
        "    (os_state_nwcg, os_org_level1_abbrev, os_org_level2_abbrev, os_org_level3_abbrev, os_org_level4_abbrev,"
        "     os_station_id) "
        " VALUES (?, ?, ?, ?, ?, ?) "
        " ON CONFLICT (os_state_nwcg, os_org_level1_abbrev, os_org_level2_abbrev, os_org_level3_abbrev, os_org_level4_abbrev)"
        " DO UPDATE SET os_station_id = excluded.os_station_id",
        values));
}

bool gbStation_Delete(const QString& stationId)
{
    // Links go before the station they point to, and both deletes are committed together.
    eng::Transaction tx(gdbApplication.workspace());
    gdbApplication.execute(eng::SqlFragment("DELETE FROM tbl_zefra_orgs_stations WHERE os_station_id = ?", {stationId}));
    const int deleted =
        gdbApplication.execute(eng::SqlFragment("DELETE FROM tbl_zefra_station_info WHERE si_station_id = ?", {stationId}));
    tx.commit();
    // Only the station row counts: removed links alone still give false.
    return deleted > 0;
}


} // namespace zefra
