#pragma once

#include <functional>

class QWidget;

namespace platform::ui {

// Runs onLeave each time the focus leaves the control for another one. A message box, another
// window or a popup taking the focus for a while is no leaving: the check would otherwise run again
// while its own message is shown.
void onFocusLeave(QWidget* control, std::function<void()> onLeave);

} // namespace platform::ui
