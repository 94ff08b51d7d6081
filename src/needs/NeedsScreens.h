#pragma once

#include "foundation/ScreenFactories.h"

namespace zefra {

// The training-needs screens by window name.
ScreenTable needsScreens();

} // namespace zefra
