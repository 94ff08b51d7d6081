#pragma once

class QStyle;

namespace platform::ui {

// The style the data grids draw their cells with: a classic data grid leaves about a pixel
// between a cell's text and its borders, so a date or an id fits the column widths the screens
// were designed for. Headings, scroll bars and editors keep the application's style.
QStyle* gridCellStyle();

} // namespace platform::ui
