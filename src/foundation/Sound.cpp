/*
 * Rings the platform's beep in a loop, unless the global sounds switch is off.
 */
#include "foundation/Sound.h"

#include "foundation/Globals.h"
#include "platform/ui/Prompts.h"

namespace zefra {

void gSound_Beep(int count)
{
    if (!gbSounds)
        return;
    for (int i = 0; i < count; ++i)
        platform::ui::beep();
}

} // namespace zefra
