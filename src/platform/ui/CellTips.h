#pragma once

#include "platform/ui/RecordGrid.h"

#include <QFontMetrics>
#include <QStyle>
#include <QString>

namespace platform::ui {

// The grid's own tip for a cell: a text its column cuts off is shown whole; a text shown whole has
// none (a cell tip fetch starts from it and may replace it).
inline QString gridCutOffTip(const RecordGrid* grid, int col, const QString& text)
{
    // The room the item delegate leaves for text: the focus frame's margin and one pixel, each side.
    const int margin = grid->QWidget::style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const int room = grid->columnWidth(col) - 2 * margin;
    return grid->fontMetrics().horizontalAdvance(text) > room ? text : QString();
}

} // namespace platform::ui
