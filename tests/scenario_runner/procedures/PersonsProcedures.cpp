// The entry points of the persons subsystem that scenarios call where the person screen would.
#include "scenario_runner/Procedures.h"

#include "persons/PersonStation.h"

// Station Address Maintenance from a person's record: the unit the combos show, the station shown,
// whether a level holds an unsaved change and whether a new person is being added.
ZEFRA_SCENARIO_PROCEDURE(gbStation_Maintenance, "STATE L1 L2 L3 L4 STATION-ID LEVELS-PENDING ADDING", [](const QVariantList& a) {
    using zefra::scenario::argFlag;
    using zefra::scenario::argText;
    return QVariant(zefra::gbStation_Maintenance(nullptr, {argText(a, 0), {argText(a, 1), argText(a, 2), argText(a, 3), argText(a, 4)}},
                                                 argText(a, 5), argFlag(a, 6), argFlag(a, 7)));
}, 8, 8);
