#pragma once

#include "foundation/ScreenFactories.h"

class QWidget;

namespace zefra {

// The screens of course scheduling and instructors that others open by name.
ScreenTable schedulingScreens();

// The report request window, shown modally over the window with the hourglass meanwhile.
void gReports_ShowOver(QWidget* window);

} // namespace zefra
