#pragma once

#include <QWidget>

class QEvent;

namespace platform::ui {

// The program-wide hourglass (the screen's pointer). Nestable: shown while at least one is on.
void pushHourglass();
void popHourglass();
int hourglassDepth();
bool hourglassShown();

// Shows the hourglass for the life of the object.
class Hourglass {
public:
    Hourglass() { pushHourglass(); }
    ~Hourglass() { popHourglass(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

// Whether the event is input a person makes (a click, a key, the wheel, a touch), as the window
// system delivers it; shortcuts and the close box are not counted.
bool isPersonsInput(const QEvent* event);

// Drops the mouse and key input that the window system has queued so far: it was made while the
// program could not take it (a click during a long check), and would otherwise reach whatever window
// shows under the pointer once the program takes input again.
void discardQueuedInput();

// The hourglass for a wait in which the program takes no input (a password check of a third of a
// second and more): shown at once, not only when the wait is over, and the mouse and key input made
// meanwhile is dropped when it ends (discardQueuedInput), before the hourglass goes.
class InputBlockingHourglass {
public:
    InputBlockingHourglass();
    ~InputBlockingHourglass();
    InputBlockingHourglass(const InputBlockingHourglass&) = delete;
    InputBlockingHourglass& operator=(const InputBlockingHourglass&) = delete;
};

// A window's own pointer: the hourglass over that window, or its normal pointer again. Not nested,
// as a window's pointer is one setting.
void setWindowHourglass(QWidget* window, bool on);
bool windowHourglass(const QWidget* window);

} // namespace platform::ui
