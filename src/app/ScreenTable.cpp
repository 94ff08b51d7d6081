#include "app/ScreenTable.h"

#include "access/AccessScreens.h"
#include "certifications/CertificationsScreens.h"
#include "persons/PersonsScreens.h"
#include "posting/PostingScreens.h"
#include "refdata/RefDataScreens.h"
#include "scheduling/SchedulingScreens.h"
#include "shell/ShellScreens.h"

namespace zefra {

void gRegisterScreens()
{
    for (const ScreenTable& table : {accessScreens(), personsScreens(), refdataScreens(), certificationsScreens(),
                                    schedulingScreens(), shellScreens(), postingScreens()})
        registerScreens(table);
}

} // namespace zefra
