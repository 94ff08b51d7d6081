#pragma once

// Reads a MaxiCode symbol back with zxing-cpp, a decoder independent of the encoder that drew it:
// the picture as drawn (unrotated, with its quiet zone), pure-image reading on.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "platform/reports/MaxiCode.h"

#include <QByteArray>
#include <QImage>
#include <QList>

inline ZXing::Result decodeMaxiCodeResult(const QImage& picture)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(gray.bytesPerLine()));
    return ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::MaxiCode).setIsPure(true));
}

inline QByteArray decodeMaxiCode(const QImage& picture)
{
    const ZXing::Result result = decodeMaxiCodeResult(picture);
    return result.isValid() ? QByteArray::fromStdString(result.text()) : QByteArray("<not decoded>");
}

// The symbols of a structured-append sequence (or one lone symbol) drawn and read back, each on its
// own, then put together in the order their sequence numbers give.
inline QByteArray decodeMaxiCodeSequence(const QList<QByteArray>& parts)
{
    ZXing::Results results;
    const int n = static_cast<int>(parts.size());
    for (int i = 0; i < n; ++i) {
        const QImage picture = platform::reports::maxiCodeImage(
            parts[i], nullptr, n > 1 ? platform::reports::MaxiCodePart{i + 1, n} : platform::reports::MaxiCodePart{});
        ZXing::Result result = decodeMaxiCodeResult(picture);
        if (!result.isValid())
            return QByteArray("<not decoded>");
        if (n > 1 && (result.sequenceSize() != n || result.sequenceIndex() != i))
            return QByteArray("<out of sequence>");
        results.push_back(std::move(result));
    }
    if (n == 1)
        return QByteArray::fromStdString(results.front().text());
    const ZXing::Result merged = ZXing::MergeStructuredAppendSequence(results);
    return merged.isValid() ? QByteArray::fromStdString(merged.text()) : QByteArray("<not merged>");
}
