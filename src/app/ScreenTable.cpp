#include "app/ScreenTable.h"

#include "access/AccessScreens.h"
#include "exchange/ExchangeScreens.h"
#include "persons/PersonsScreens.h"
#include "refdata/RefDataScreens.h"
#include "scheduling/SchedulingScreens.h"
#include "shell/ShellScreens.h"

namespace zefra {

void gRegisterScreens()
{
    for (const ScreenTable& table : {accessScreens(), exchangeScreens(), personsScreens(), refdataScreens(), schedulingScreens(), shellScreens()})
        registerScreens(table);
}

} // namespace zefra
