#pragma once

namespace zefra {

// The warning beep before a message: count beeps when the sounds switch is on; nothing when it is
// off or count is below 1.
void gSound_Beep(int count = 1);

} // namespace zefra
