#include "app/ScreenTable.h"

#include "access/AccessScreens.h"
#include "refdata/RefDataScreens.h"
#include "shell/ShellScreens.h"

namespace zefra {

void gRegisterScreens()
{
    for (const ScreenTable& table : {accessScreens(), refdataScreens(), shellScreens()})
        registerScreens(table);
}

} // namespace zefra
