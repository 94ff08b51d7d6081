// The entry points of the persons subsystem that scenarios call where the person screen would.
#include "scenario_runner/Procedures.h"

#include "persons/PersonStation.h"

namespace {

QString stationArgText(const QVariantList& a, int i) { return zefra::scenario::argText(a, i); }
bool stationArgFlag(const QVariantList& a, int i) { return zefra::scenario::argFlag(a, i); }

} // namespace

// Station Address Maintenance from a person's record: the unit the combos show, the station shown,
// whether a level holds an unsaved change and whether a new person is being added.
ZEFRA_SCENARIO_PROCEDURE(gbStation_Maintenance, "STATE L1 L2 L3 L4 STATION-ID LEVELS-PENDING ADDING", [](const QVariantList& a) {
    return QVariant(zefra::gbStation_Maintenance(nullptr, {stationArgText(a, 0), {stationArgText(a, 1), stationArgText(a, 2), stationArgText(a, 3), stationArgText(a, 4)}},
                                                 stationArgText(a, 5), stationArgFlag(a, 6), stationArgFlag(a, 7)));
}, 8, 8);
