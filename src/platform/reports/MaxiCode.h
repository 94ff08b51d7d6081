#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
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
