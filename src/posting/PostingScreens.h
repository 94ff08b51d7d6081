#pragma once

#include "foundation/ScreenFactories.h"

namespace zefra {

// The posting screens the main window opens by name.
ScreenTable postingScreens();

} // namespace zefra
