#pragma once

#include <QString>

class QWidget;

namespace platform::ui {

// Delivers keys written in the key notation ("%" Alt, "^" Ctrl, "+" Shift for the next key or the
// keys in parentheses; {DOWN}, {ENTER} ...) to the window as key events: to its focus widget when
// the focus is inside it.
void gSendKeys(QWidget* window, const QString& keys);

} // namespace platform::ui
