#pragma once

class QWidget;

namespace platform::ui {

// The frame of a dialog window: a title bar, the close box (and its menu) only with a control
// box, never a minimise or maximise button. A fixed dialog keeps the size its code gives it
// (setFixedSize): the user neither resizes nor maximises it. Some window managers draw a minimise
// button on every window whatever the window asks for; a dialog minimised so is shown again at
// once, since a modal one would leave the program waiting behind nothing.
void setDialogFrame(QWidget* window, bool controlBox, bool fixedSize);

} // namespace platform::ui
