/*
 * Opens the station screen for an organisation unit, or refuses with a beep and a message while
 * changes are pending. The unit and the station id travel as named arguments, and the result of
 * openScreen() goes back to the caller.
 */
#include "persons/PersonStation.h"

#include "foundation/OrgUnitPickLists.h"
#include "foundation/ScreenFactories.h"
#include "foundation/Sound.h"
#include "platform/ui/Prompts.h"

namespace zefra {

namespace ui = platform::ui;

bool gbStation_Maintenance(QWidget* owner, const OrgUnit& shownUnit, const QString& stationId, bool levelsPending,
                           bool addingPerson)
{
    // Either state alone is enough to refuse, and the test comes before anything is opened.
    if (levelsPending || addingPerson) {
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("This function cannot be performed until the pending changes are either committed/Updated or Undone."),
                   ui::OKOnly | ui::Information, QStringLiteral("Station Address Maintenance"));
        return false;
    }
    ScreenOpen open;
    // The name must match the one under which personsScreens() lists the screen.
    open.name = QStringLiteral("frmStation_info");
    // The unit is linked without the State-NWCG display dash.
    open.args = {{QStringLiteral("State_nwcg"), gsStateNwcg_RemoveDash(shownUnit.state)},
                 {QStringLiteral("Org_Level1"), shownUnit.levels[0]},
                 {QStringLiteral("Org_Level2"), shownUnit.levels[1]},
                 {QStringLiteral("Org_Level3"), shownUnit.levels[2]},
                 {QStringLiteral("Org_Level4"), shownUnit.levels[3]},
                 {QStringLiteral("Station_id"), stationId}};
    open.owner = owner;
    open.title = QStringLiteral("Station Address Maintenance");
    return openScreen(open);
}

} // namespace zefra
