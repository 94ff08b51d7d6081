#pragma once

#include "foundation/ScreenFactories.h"

namespace zefra {

// The certification screens other windows open by name.
ScreenTable certificationsScreens();

} // namespace zefra
