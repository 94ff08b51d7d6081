#pragma once

#include "foundation/ScreenFactories.h"

namespace zefra {

// The screens of persons, organisations and stations that others open by name.
ScreenTable personsScreens();

} // namespace zefra
