#pragma once

#include <QWidget>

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

// A window's own pointer: the hourglass over that window, or its normal pointer again. Not nested,
// as a window's pointer is one setting.
void setWindowHourglass(QWidget* window, bool on);
bool windowHourglass(const QWidget* window);

} // namespace platform::ui
