#pragma once

#include "foundation/ScreenFactories.h"

namespace zefra {

// The main window's own dialogs that it opens by name.
ScreenTable shellScreens();

} // namespace zefra
