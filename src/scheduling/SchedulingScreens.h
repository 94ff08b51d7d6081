#pragma once

#include "foundation/ScreenFactories.h"

namespace zefra {

// The screens of course scheduling and instructors that others open by name.
ScreenTable schedulingScreens();

} // namespace zefra
