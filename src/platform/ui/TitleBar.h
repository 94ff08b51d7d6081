#pragma once

#include <QString>

namespace platform::ui {

// A title as a title bar shows it: a title bar has one line, so each line break (CR LF, CR or LF,
// as in a two-line column caption) becomes a blank.
QString titleBarText(const QString& title);

} // namespace platform::ui
