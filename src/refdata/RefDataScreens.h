#pragma once

#include "foundation/ScreenFactories.h"

namespace zefra {

// The screens of the reference data that others open by name.
ScreenTable refdataScreens();

} // namespace zefra
