#pragma once

#include "platform/ui/RecordGrid.h"

#include <QFontMetrics>
#include <QString>

namespace platform::ui {

// The grid's own tip for a cell: a text its column cuts off is shown whole; a text shown whole has
// none (a cell tip fetch starts from it and may replace it).
inline QString gridCutOffTip(const RecordGrid* grid, int col, const QString& text)
{
    const int room = grid->columnWidth(col) - 8;
    return grid->fontMetrics().horizontalAdvance(text) > room ? text : QString();
}

} // namespace platform::ui
