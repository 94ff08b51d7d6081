#include "platform/reports/MaxiCode.h"

#include <QPainter>
#include <QPaintDevice>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

#include <zint.h>

namespace platform::reports {

namespace {

using Symbol = std::unique_ptr<zint_symbol, void (*)(zint_symbol*)>;

// The quiet zone around a symbol, in modules: the picture read back gets a wide one; the drawn
// symbol the ISO minimum and one more, so that symbols side by side on a card keep their size.
constexpr int kImageQuietModules = 4;
constexpr int kDrawnQuietModules = 2;

// The symbol encoded (not yet drawn); null with `error` set when the payload does not fit.
Symbol encode(const QByteArray& payload, MaxiCodePart part, QString* error, int quietModules = kImageQuietModules)
{
    Symbol symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        if (error)
            *error = QStringLiteral("No memory for the bar code.");
        return Symbol(nullptr, ZBarcode_Delete);
    }
    symbol->symbology = BARCODE_MAXICODE;
    symbol->option_1 = 4; // standard symbol: free text, no postal structure
    symbol->input_mode = DATA_MODE;
    symbol->scale = 2;
    symbol->whitespace_width = quietModules;
    symbol->whitespace_height = quietModules;
    if (part.count >= 2) {
        symbol->structapp.index = part.index;
        symbol->structapp.count = part.count;
    }
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(payload.constData()),
                                   static_cast<int>(payload.size()));
    if (rc >= ZINT_ERROR) {
        if (error)
            *error = QString::fromLatin1(symbol->errtxt);
        return Symbol(nullptr, ZBarcode_Delete);
    }
    return symbol;
}

bool fits(const QByteArray& payload, MaxiCodePart part) { return encode(payload, part, nullptr) != nullptr; }

} // namespace

QImage maxiCodeImage(const QByteArray& payload, QString* error, MaxiCodePart part)
{
    Symbol symbol = encode(payload, part, error);
    if (!symbol)
        return {};
    if (ZBarcode_Buffer(symbol.get(), 0) >= ZINT_ERROR || !symbol->bitmap) {
        if (error)
            *error = QString::fromLatin1(symbol->errtxt);
        return {};
    }
    QImage image(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_RGB888);
    for (int y = 0; y < symbol->bitmap_height; ++y)
        memcpy(image.scanLine(y), symbol->bitmap + size_t(y) * symbol->bitmap_width * 3, size_t(symbol->bitmap_width) * 3);
    return image;
}

QSizeF maxiCodeFixedSize(double unitsPerInch)
{
    // Every symbol has the same size: one encoded once gives its drawing's proportions.
    static const std::pair<QSizeF, double> units = [] {
        Symbol symbol = encode(QByteArray("0"), {}, nullptr, kDrawnQuietModules);
        if (!symbol || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector)
            return std::pair<QSizeF, double>{};
        const zint_vector& v = *symbol->vector;
        double left = double(v.width);
        double right = 0;
        for (const zint_vector_hexagon* h = v.hexagons; h; h = h->next) {
            left = std::min(left, double(h->x - h->diameter / 2));
            right = std::max(right, double(h->x + h->diameter / 2));
        }
        return std::pair{QSizeF(v.width, v.height), right - left};
    }();
    if (units.second <= 0)
        return {};
    return units.first * (kMaxiCodeWidthInches * unitsPerInch / units.second);
}

bool drawMaxiCode(QPainter& painter, const QRectF& target, const QByteArray& payload, QString* error, MaxiCodePart part)
{
    Symbol symbol = encode(payload, part, error, kDrawnQuietModules);
    if (!symbol)
        return false;
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector) {
        if (error)
            *error = QString::fromLatin1(symbol->errtxt);
        return false;
    }
    const zint_vector& v = *symbol->vector;
    const QSizeF size = QSizeF(v.width, v.height).scaled(target.size(), Qt::KeepAspectRatio);
    const double k = size.width() / v.width;
    // The symbol's units straight to the device: the hexagons are written in device coordinates
    // on a grid of 1/1200 inch, so a PDF at that resolution gets whole numbers (a third of the
    // bytes of full-precision ones: most of a card's file and of its writing time).
    const QTransform toDevice =
        QTransform::fromScale(k, k) * QTransform::fromTranslate(target.left(), target.top()) * painter.combinedTransform();
    const double grid = painter.device() ? painter.device()->logicalDpiX() / 1200.0 : 1.0;
    const auto onGrid = [&](const QPointF& p) {
        const QPointF d = toDevice.map(p);
        return grid > 0 ? QPointF(std::round(d.x() / grid) * grid, std::round(d.y() / grid) * grid) : d;
    };
    painter.save();
    painter.resetTransform();
    painter.setWorldTransform(toDevice);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRectF(0, 0, v.width, v.height), Qt::white);
    // All hexagons as one filled path: one drawing operation per symbol keeps the file small. Each
    // shape is left open: the fill closes it, and a closing point would only add bytes.
    QPainterPath dark;
    const auto addShape = [&](std::initializer_list<QPointF> corners) {
        auto corner = corners.begin();
        dark.moveTo(onGrid(*corner));
        while (++corner != corners.end())
            dark.lineTo(onGrid(*corner));
    };
    for (const zint_vector_hexagon* h = v.hexagons; h; h = h->next) {
        const double r = h->diameter / 2;
        const double across = std::sqrt(3.0) / 2 * r;
        const bool pointUp = h->rotation == 0 || h->rotation == 180;
        const auto at = [&](double along, double side) {
            return pointUp ? QPointF(h->x + side, h->y + along) : QPointF(h->x + along, h->y + side);
        };
        addShape({at(r, 0), at(r / 2, across), at(-r / 2, across), at(-r, 0), at(-r / 2, -across), at(r / 2, -across)});
    }
    for (const zint_vector_rect* rect = v.rectangles; rect; rect = rect->next) {
        const QRectF box(rect->x, rect->y, rect->width, rect->height);
        addShape({box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()});
    }
    painter.resetTransform();
    painter.fillPath(dark, Qt::black);
    painter.setWorldTransform(toDevice);
    // The bull's-eye in the order given: rings (or discs) in the bar or the space colour.
    for (const zint_vector_circle* c = v.circles; c; c = c->next) {
        const QColor colour = c->colour ? Qt::white : Qt::black;
        const QPointF centre(c->x, c->y);
        if (c->width > 0) {
            painter.setPen(QPen(colour, c->width));
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
        }
        painter.drawEllipse(centre, c->diameter / 2, c->diameter / 2);
    }
    painter.restore();
    return true;
}

QList<QByteArray> maxiCodeParts(const QByteArray& payload, char separator, QString* error)
{
    if (fits(payload, {}))
        return {payload};
    // Every part carries the same sequence header, whatever its place: measure with the largest.
    const MaxiCodePart probe{kMaxiCodeMaxSymbols, kMaxiCodeMaxSymbols};
    QList<QByteArray> parts;
    QByteArray rest = payload;
    while (!rest.isEmpty()) {
        if (parts.size() == kMaxiCodeMaxSymbols) {
            if (error)
                *error = QStringLiteral("The data does not fit %1 MaxiCode symbols.").arg(kMaxiCodeMaxSymbols);
            return {};
        }
        // The longest head that fits (what fits shrinks as the head grows, so halve the range).
        qsizetype low = 0, high = rest.size();
        while (low < high) {
            const qsizetype mid = (low + high + 1) / 2;
            if (fits(rest.left(mid), probe))
                low = mid;
            else
                high = mid - 1;
        }
        if (low == 0) {
            if (error)
                *error = QStringLiteral("The data does not fit a MaxiCode symbol.");
            return {};
        }
        qsizetype cut = low;
        if (cut < rest.size()) {
            const qsizetype at = rest.lastIndexOf(separator, cut - 1);
            if (at >= cut / 2)
                cut = at + 1; // the field goes whole into the next symbol
        }
        parts << rest.left(cut);
        rest = rest.mid(cut);
    }
    return parts;
}

} // namespace platform::reports
