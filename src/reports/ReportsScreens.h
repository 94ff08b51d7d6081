#pragma once

#include "foundation/ScreenFactories.h"

namespace zefra {

// The report request window by its name.
ScreenTable reportsScreens();

} // namespace zefra
