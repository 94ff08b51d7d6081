/*
 * Hands the screen tables of eleven subsystems, one after another, to registerScreens. Main runs
 * this before it creates the splash, so the names are registered before the first window is shown.
 */
#include "app/ScreenTable.h"

#include "access/AccessScreens.h"
#include "certifications/CertificationsScreens.h"
#include "exchange/ExchangeScreens.h"
#include "needs/NeedsScreens.h"
#include "persons/PersonsScreens.h"
#include "posting/PostingScreens.h"
#include "refdata/RefDataScreens.h"
#include "reports/ReportsScreens.h"
#include "rosters/RostersScreens.h"
#include "scheduling/SchedulingScreens.h"
#include "shell/ShellScreens.h"

namespace zefra {

void gRegisterScreens()
{
    // A subsystem whose table is absent from this list gets none of its screens registered here.
    for (const ScreenTable& table : {accessScreens(), personsScreens(), refdataScreens(), certificationsScreens(),
                                    schedulingScreens(), shellScreens(), postingScreens(), needsScreens(),
                                    exchangeScreens(), rostersScreens(), reportsScreens()})
        registerScreens(table);
}

} // namespace zefra
