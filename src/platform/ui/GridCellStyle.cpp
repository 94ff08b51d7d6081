/*
 * Measures whether text fits a table's cells and headings, and supplies the style that narrows the
 * cell margin. Two kinds of figure meet here: the room a column leaves for text once grid line and
 * margins are taken off, and the pixels a text needs in its font. The need functions for a cell
 * and a heading add the two together into a column width. Margins are read from the widget's own
 * style, so the figures follow whatever style the view or header was given.
 */
#include "platform/ui/GridCellStyle.h"

#include "platform/ui/AppProxyStyle.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// The item view draws a cell's text PM_FocusFrameHMargin + 1 pixels in from either side.
class GridCellProxyStyle : public AppProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // With 0 here the delegate's margin comes down to its fixed 1 pixel on either side, which
        // cellTextRoom counts as well.
        if (metric == PM_FocusFrameHMargin)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

QStyle* gridCellStyle() { return gAppProxyStyle<GridCellProxyStyle>(); }

int cellTextRoom(const QAbstractItemView* view, int columnWidth)
{
    // A table's cell leaves its last pixel to the grid line.
    const auto* table = qobject_cast<const QTableView*>(view);
    const int gridLine = table && table->showGrid() ? 1 : 0;
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // With a grid line and a margin of 1, a column of 100 leaves 100 - 1 - 2 = 97 pixels.
    return columnWidth - gridLine - 2 * margin;
}

int headingTextRoom(const QHeaderView* header, int sectionWidth)
{
    return sectionWidth - 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

int textNeed(const QFont& font, const QString& text)
{
    if (text.isEmpty())
        return 0;
    // Laid out as the item view lays out a cell's text, one line per line break.
    QString lines = text;
    // QTextLayout starts a new line at a line separator, not at a newline character, so without
    // this a text of several lines would measure as one long line.
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(lines, font);
    QTextOption option;
    // Lines break only at the separators, so a long line is measured whole and never folded.
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1e6);
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(widest));
}

// A cell's text as its delegate shows it (a date or a number in the view's locale).
QString gridCellText(const QTableView* table, const QModelIndex& index)
{
    const QVariant value = table->model()->data(index, Qt::DisplayRole);
    if (const auto* delegate = qobject_cast<const QStyledItemDelegate*>(table->itemDelegateForIndex(index)))
        return value.isValid() ? delegate->displayText(value, table->locale()) : QString();
    return value.toString();
}

// A header that marks the selection's columns draws their headings bold.
QFont gridHeadingFont(const QHeaderView* header, int col)
{
    QFont font = header->font();
    const QItemSelectionModel* selection = header->selectionModel();
    if (header->highlightSections() && selection && selection->columnIntersectsSelection(col, header->rootIndex()))
        font.setBold(true);
    return font;
}

int gridCellNeed(const QTableView* table, const QModelIndex& index)
{
    if (table->model()->data(index, Qt::CheckStateRole).isValid())
        return 0;
    const QString text = gridCellText(table, index);
    if (text.isEmpty())
        return 0;
    const QVariant font = table->model()->data(index, Qt::FontRole);
    // Attributes the model's font leaves unset come from the table's font, so a font that only
    // asks for bold keeps the table's family and size.
    const QFont shown = font.isValid() ? font.value<QFont>().resolve(table->font()) : table->font();
    const int width = table->columnWidth(index.column());
    // Width less room is the fixed cost of grid line and margins, so the present width cancels
    // out: a text of 50 in a column of 100 with room 97 needs 53.
    return textNeed(shown, text) + width - cellTextRoom(table, width);
}

int gridHeadingNeed(const QTableView* table, int col)
{
    const QHeaderView* header = table->horizontalHeader();
    const QString caption = table->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    const int need = textNeed(gridHeadingFont(header, col), caption);
    const int width = header->sectionSize(col);
    return need == 0 ? 0 : need + width - headingTextRoom(header, width);
}

int gridColumnShownWidth(const QTableView* table, int col)
{
    int rows = table->viewport()->width();
    const QScrollBar* bar = table->verticalScrollBar();
    // A bar not yet showing still has its width taken off, so the answer holds when rows are
    // added: a viewport of 300 and a bar of 16 cap a column at 284.
    if (table->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && !bar->isVisibleTo(table))
        rows -= bar->sizeHint().width();
    return std::min(table->columnWidth(col), rows);
}

} // namespace platform::ui
