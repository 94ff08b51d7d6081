/*
 * Paints small button pictures in code, for use where the desktop theme has no icon. themeIcon
 * asks the theme first and falls back to drawnIcon, which prepares one painter with a thin dark
 * pen and lets the chosen case draw with it.
 */
#include "platform/ui/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace platform::ui {

namespace {

// Outline and text lines use the painter's current pen; the brush is left white for whatever is
// drawn next.
void drawPage(QPainter& p, const QRectF& r)
{
    p.setBrush(Qt::white);
    p.drawRect(r);
    // For a page from 3 to 17 the lines fall at 7, 10 and 13; 16 is too near the bottom edge.
    for (qreal y = r.top() + 4; y < r.bottom() - 2; y += 3)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

} // namespace

QIcon drawnIcon(DrawnIcon kind)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.4));
    switch (kind) {
    case DrawnIcon::Cut: // scissors: two blades crossing, two rings
        p.drawLine(QPointF(7, 2), QPointF(16, 15));
        p.drawLine(QPointF(17, 2), QPointF(8, 15));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 14, 7, 7));
        p.drawEllipse(QRectF(14, 14, 7, 7));
        break;
    case DrawnIcon::Copy: // two pages, one over the other
        drawPage(p, QRectF(3, 3, 11, 14));
        // Drawn second, so that its white fill covers the corner of the first page.
        drawPage(p, QRectF(10, 7, 11, 14));
        break;
    case DrawnIcon::Paste: // a clipboard with a page on it
        p.setBrush(QColor(0xB0, 0x80, 0x40));
        p.drawRoundedRect(QRectF(3, 4, 14, 18), 2, 2);
        p.setBrush(QColor(0x90, 0x90, 0x90));
        p.drawRect(QRectF(7, 2, 6, 4));
        drawPage(p, QRectF(10, 9, 11, 13));
        break;
    case DrawnIcon::Delete: // a red cross
        p.setPen(QPen(QColor(0xC0, 0x10, 0x10), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(19, 19));
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
        break;
    case DrawnIcon::Font: { // a large serif A
        QFont f(QStringLiteral("serif"));
        f.setPixelSize(20);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    }
    // Painting must be finished before the pixmap is handed to the icon.
    p.end();
    return QIcon(pm);
}

QIcon themeIcon(const QString& themeName, DrawnIcon fallback)
{
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return drawnIcon(fallback);
}

} // namespace platform::ui
