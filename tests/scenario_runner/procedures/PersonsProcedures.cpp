// The entry points of the persons subsystem that scenarios call where the person screen would.
#include "scenario_runner/Procedures.h"

#include "persons/PersonStation.h"

namespace {

QString text(const QVariantList& a, int i) { return zefra::scenario::argText(a, i); }
bool flag(const QVariantList& a, int i) { return zefra::scenario::argFlag(a, i); }

} // namespace

// Station Address Maintenance from a person's record: the unit the combos show, the station shown,
// whether a level holds an unsaved change and whether a new person is being added.
ZEFRA_SCENARIO_PROCEDURE(gbStation_Maintenance, "STATE L1 L2 L3 L4 STATION-ID LEVELS-PENDING ADDING", [](const QVariantList& a) {
    return QVariant(zefra::gbStation_Maintenance(nullptr, {text(a, 0), {text(a, 1), text(a, 2), text(a, 3), text(a, 4)}},
                                                 text(a, 5), flag(a, 6), flag(a, 7)));
}, 8, 8);
