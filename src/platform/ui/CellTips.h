#pragma once

#include "platform/ui/GridCellStyle.h"
#include "platform/ui/RecordGrid.h"

#include <QString>

namespace platform::ui {

// The grid's own tip for a cell: a text its column cuts off is shown whole; a text shown whole has
// none (a cell tip fetch starts from it and may replace it).
inline QString gridCutOffTip(const RecordGrid* grid, int col, const QString& text)
{
    return textNeed(grid->font(), text) > cellTextRoom(grid, grid->columnWidth(col)) ? text : QString();
}

} // namespace platform::ui
