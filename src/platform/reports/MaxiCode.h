#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace platform::reports {

// Where a symbol stands in a structured-append sequence (1-based); count 0 for a lone symbol.
struct MaxiCodePart {
    int index = 0;
    int count = 0;
};

// The most symbols one structured-append sequence may have.
constexpr int kMaxiCodeMaxSymbols = 8;

// MaxiCode is a symbol of one size (ISO/IEC 16023): 28.14 mm across its hexagons (about 1.11 by
// 1.05 inches). A reader looks for that size; a symbol printed smaller may not scan.
constexpr double kMaxiCodeWidthInches = 28.14 / 25.4;

// The rectangle a symbol drawn at its fixed size takes, its quiet zone included, in units of which
// `unitsPerInch` make an inch (72 for points). drawMaxiCode into a target of that size draws it so.
QSizeF maxiCodeFixedSize(double unitsPerInch);

// A MaxiCode symbol (mode 4, any bytes) of `payload` as a black-on-white picture with its quiet
// zone, unrotated; a null image with `error` set when the payload does not fit one symbol.
QImage maxiCodeImage(const QByteArray& payload, QString* error = nullptr, MaxiCodePart part = {});

// Draws the same symbol as vector shapes (hexagons and the bull's-eye rings), scaled into `target`
// with its aspect kept; false with `error` set when the payload does not fit one symbol.
bool drawMaxiCode(QPainter& painter, const QRectF& target, const QByteArray& payload, QString* error = nullptr,
                  MaxiCodePart part = {});

// The payload split into the fewest symbols that hold it: one part when it fits one symbol, else
// the parts of a structured-append sequence, each cut after a `separator` where one lets it fill
// the symbol. Empty with `error` set when even kMaxiCodeMaxSymbols do not hold it.
QList<QByteArray> maxiCodeParts(const QByteArray& payload, char separator, QString* error = nullptr);

} // namespace platform::reports
