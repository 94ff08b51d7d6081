#include "app/ScreenTable.h"

#include "access/AccessScreens.h"
#include "shell/ShellScreens.h"

namespace zefra {

void gRegisterScreens()
{
    for (const ScreenTable& table : {accessScreens(), shellScreens()})
        registerScreens(table);
}

} // namespace zefra
