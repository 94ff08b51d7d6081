#pragma once

class QAbstractItemView;
class QFont;
class QHeaderView;
class QModelIndex;
class QString;
class QStyle;
class QTableView;

namespace platform::ui {

// The style the data grids draw their cells with: a classic data grid leaves about a pixel
// between a cell's text and its borders, so a date or an id fits the column widths the screens
// were designed for. Headings, scroll bars and editors keep the application's style.
QStyle* gridCellStyle();

// The width a cell's text has in a column of the view as the item delegate draws it: the cell
// less the grid line, less the text margin the view's style keeps on either side.
int cellTextRoom(const QAbstractItemView* view, int columnWidth);

// The width a heading's line has in a section of the header: the section less its margins.
int headingTextRoom(const QHeaderView* header, int sectionWidth);

// The whole pixels text needs in the font to be drawn uncut, its widest line counted. The
// delegate cuts a line whose exact (fractional) width is over its room, so this rounds up.
int textNeed(const QFont& font, const QString& text);

// A cell's text as the table's delegate shows it (a date or a number in the view's locale).
QString gridCellText(const QTableView* table, const QModelIndex& index);
// The font of a heading: a header that marks the selection's columns draws their headings bold.
QFont gridHeadingFont(const QHeaderView* header, int col);

// The width a column of the table needs to show a cell's text whole as its delegate draws it
// (0 for an empty or check-box cell), and to show its heading on one line.
int gridCellNeed(const QTableView* table, const QModelIndex& index);
int gridHeadingNeed(const QTableView* table, int col);

// The width in which a column can show a cell's text whole: the column, or, where the column is
// wider, the grid's rows area, in which scrolling sideways shows the column from its left edge at
// most. The rows area is taken beside its vertical scroll bar, which more rows bring.
int gridColumnShownWidth(const QTableView* table, int col);

} // namespace platform::ui
