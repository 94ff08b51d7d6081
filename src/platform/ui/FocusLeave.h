#pragma once

#include <Qt>

#include <functional>

class QWidget;

namespace platform::ui {

// The one rule for leaving a control: the focus going from it to a box, a popup or another window
// (a message box, a menu or the menu bar taking the keys, the calendar, another of the program's
// windows) does not leave it, and the focus coming back from them does not enter it. Checks run on
// such a loss would run again while their own message is shown, or check a control the user has
// not left.
// The first form judges a focus event of the control; the second a loss seen after the event (a
// grid's lost-focus signal), from where the focus and the activation are now.
bool focusCrossesWindows(const QWidget* control, Qt::FocusReason reason);
bool focusCrossesWindows(const QWidget* control);

// Runs onLeave each time the focus leaves the control for another control of its window.
void onFocusLeave(QWidget* control, std::function<void()> onLeave);

} // namespace platform::ui
