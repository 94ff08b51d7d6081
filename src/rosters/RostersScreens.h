#pragma once

#include "foundation/ScreenFactories.h"

namespace zefra {

// The screens of course rosters and results, by window name.
ScreenTable rostersScreens();

} // namespace zefra
