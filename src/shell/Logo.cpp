/*
 * Paints the emblem into a transparent pixmap of the requested size. The width and height first
 * settle the badge's diameter, the badge's centre and radius then scale the flame, and the strip
 * below the diameter takes the name.
 */
#include "shell/Logo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace zefra {

QPixmap gLogoPicture(const QSize& size)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    // The badge takes the upper three quarters, the name the rest.
    const qreal d = std::min(w, h * 0.72);
    const QRectF badge((w - d) / 2, 2, d - 4, d - 4);
    QRadialGradient ground(badge.center(), d / 2);
    ground.setColorAt(0, QColor(0x3C, 0x6E, 0x91));
    ground.setColorAt(1, QColor(0x1F, 0x3A, 0x5F));
    p.setPen(QPen(QColor(0xE8, 0xC0, 0x40), std::max<qreal>(2, d / 40)));
    p.setBrush(ground);
    p.drawEllipse(badge);

    // A flame rising from the badge's lower third.
    const QPointF c = badge.center();
    const qreal r = badge.width() / 2;
    // Three curves, with offsets as fractions of the badge's radius, so the flame scales with it:
    // up the left side to the tip, across to a lower second tip on the right, and back to the
    // starting point, which closes the shape.
    QPainterPath flame;
    flame.moveTo(c.x(), c.y() + r * 0.55);
    flame.cubicTo(c.x() - r * 0.55, c.y() + r * 0.45, c.x() - r * 0.35, c.y() - r * 0.05, c.x() - r * 0.05, c.y() - r * 0.6);
    flame.cubicTo(c.x() + r * 0.05, c.y() - r * 0.2, c.x() + r * 0.45, c.y() - r * 0.15, c.x() + r * 0.3, c.y() - r * 0.45);
    flame.cubicTo(c.x() + r * 0.6, c.y() - r * 0.05, c.x() + r * 0.5, c.y() + r * 0.45, c.x(), c.y() + r * 0.55);
    QLinearGradient fire(c.x(), c.y() - r * 0.6, c.x(), c.y() + r * 0.55);
    fire.setColorAt(0, QColor(0xFF, 0xD8, 0x4A));
    fire.setColorAt(1, QColor(0xE0, 0x4A, 0x1A));
    p.setPen(Qt::NoPen);
    p.setBrush(fire);
    p.drawPath(flame);

    QFont name(QStringLiteral("DejaVu Sans"));
    name.setBold(true);
    // At 400 x 200, d is 144 and the strip 56, so the name gets 33 pixels. The floor of 10 keeps
    // the size positive on a tiny picture.
    name.setPixelSize(std::max(10, static_cast<int>((h - d) * 0.6)));
    p.setFont(name);
    p.setPen(QColor(0x1F, 0x3A, 0x5F));
    p.drawText(QRectF(0, d, w, h - d), Qt::AlignCenter, QStringLiteral("Corvantis"));
    return picture;
}

} // namespace zefra
