#include "app/ScreenTable.h"

#include "access/AccessScreens.h"
#include "persons/PersonsScreens.h"
#include "posting/PostingScreens.h"
#include "refdata/RefDataScreens.h"
#include "scheduling/SchedulingScreens.h"
#include "shell/ShellScreens.h"

namespace zefra {

void gRegisterScreens()
{
    for (const ScreenTable& table : {accessScreens(), personsScreens(), refdataScreens(), schedulingScreens(), shellScreens(),
                                    postingScreens()})
        registerScreens(table);
}

} // namespace zefra
