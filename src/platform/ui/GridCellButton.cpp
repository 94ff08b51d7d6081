/*
 * Places and paints the "..." button at a cell's right edge; the painter takes its rectangle from
 * gridCellButtonRect, so both functions agree on where it sits.
 */
#include "platform/ui/GridCellButton.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionButton>

namespace platform::ui {

namespace {
constexpr int kCellButtonWidth = 18;
} // namespace

QRect gridCellButtonRect(const QRect& cell)
{
    // QRect::right() is the last pixel inside, hence the + 1: a cell spanning 100 to 199 gives 182
    // to 199.
    return QRect(cell.right() - kCellButtonWidth + 1, cell.top(), kCellButtonWidth, cell.height());
}

void paintGridCellButton(QPainter* painter, const QRect& cell)
{
    QStyleOptionButton b;
    b.rect = gridCellButtonRect(cell);
    b.text = QStringLiteral("...");
    b.state = QStyle::State_Enabled;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &b, painter);
}

} // namespace platform::ui
