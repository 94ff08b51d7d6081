#pragma once

#include "foundation/ScreenFactories.h"

namespace zefra {

// The screens of the data exchange that the main window opens by name.
ScreenTable exchangeScreens();

} // namespace zefra
