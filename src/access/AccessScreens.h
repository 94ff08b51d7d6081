#pragma once

#include "foundation/ScreenFactories.h"

namespace zefra {

// The screens of log-on, users and access administration that others open by name.
ScreenTable accessScreens();

} // namespace zefra
