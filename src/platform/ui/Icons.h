#pragma once

#include <QIcon>
#include <QString>

namespace platform::ui {

// Pictures drawn here, for buttons whose icon the desktop theme may lack.
enum class DrawnIcon { Cut, Copy, Paste, Delete, Font };

QIcon drawnIcon(DrawnIcon kind);
// The desktop theme's icon of that name, or the drawn one when the theme has none.
QIcon themeIcon(const QString& themeName, DrawnIcon fallback);

} // namespace platform::ui
