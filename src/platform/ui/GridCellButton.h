#pragma once

#include <QRect>

class QPainter;

namespace platform::ui {

// The "..." button a grid column can show in its current cell: where it sits in the cell and how
// it is drawn. The record grid and the array grid share it.
QRect gridCellButtonRect(const QRect& cell);
void paintGridCellButton(QPainter* painter, const QRect& cell);

} // namespace platform::ui
