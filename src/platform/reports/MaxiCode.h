#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform::reports {

// A MaxiCode symbol (mode 4, any bytes) of `payload` as a black-on-white picture with its quiet
// zone, unrotated; a null image with `error` set when the payload does not fit one symbol.
QImage maxiCodeImage(const QByteArray& payload, QString* error = nullptr);

} // namespace platform::reports
