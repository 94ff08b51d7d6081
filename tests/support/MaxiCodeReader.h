#pragma once

// Reads a MaxiCode symbol back with zxing-cpp, a decoder independent of the encoder that drew it:
// the picture as drawn (unrotated, with its quiet zone), pure-image reading on.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QByteArray>
#include <QImage>

inline QByteArray decodeMaxiCode(const QImage& picture)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(gray.bytesPerLine()));
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::MaxiCode).setIsPure(true));
    return result.isValid() ? QByteArray::fromStdString(result.text()) : QByteArray("<not decoded>");
}
