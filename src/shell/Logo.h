#pragma once

#include <QPixmap>
#include <QSize>

namespace zefra {

// The program's emblem, drawn here: a badge with a flame over the name, on a transparent ground
// (the main window's picture area and the about box show it).
QPixmap gLogoPicture(const QSize& size);

} // namespace zefra
