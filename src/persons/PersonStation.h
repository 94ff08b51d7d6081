#pragma once

#include "persons/StationRules.h"

class QWidget;

// The station address a person's record shows and the way from there to the station screen.
namespace zefra {

// The address boxes read gsStation_OfUnitSql of the person's saved unit: the stored fields of the
// person, never the combos' texts.

// "&Station Address Maintenance": refused with the pending-changes message while a level has an
// unsaved change or a new person is being added; otherwise the station screen opens modally in
// select mode for the unit the combos show, with the station now shown. Returns whether it opened;
// the caller reads the address of the saved unit again afterwards.
bool gbStation_Maintenance(QWidget* owner, const OrgUnit& shownUnit, const QString& stationId, bool levelsPending,
                           bool addingPerson);

} // namespace zefra
