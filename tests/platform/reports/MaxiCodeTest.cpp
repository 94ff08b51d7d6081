#include <gtest/gtest.h>

#include "platform/reports/MaxiCode.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

using namespace platform::reports;

namespace {

// Decoded by zxing-cpp, an encoder-independent reader, from the picture as drawn (unrotated, with
// its quiet zone).
QByteArray decodeMaxiCode(const QImage& picture)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(gray.bytesPerLine()));
    const ZXing::DecodeHints hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::MaxiCode).setIsPure(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return QByteArray("<not decoded>");
    return QByteArray::fromStdString(result.text());
}

} // namespace

TEST(MaxiCode, DecodesBackToItsPayload)
{
    const char sep = '\x1d';
    const QList<QByteArray> payloads{
        QByteArray("123-45-6789") + sep + "DOE, JANE Q" + sep + "ZQABC" + sep + "BOI" + sep + "FFT2" + sep + "JOB",
        QByteArray("XXX-XX-6789") + sep + "Smith, John" + sep + "ZX" + sep + sep + "ENGB" + sep + "TRN" + sep + "CRWB" + sep +
            "JOB" + sep + "FFT1" + sep + "JOB",
        QByteArray("A"),
    };
    for (const QByteArray& payload : payloads) {
        SCOPED_TRACE(payload.toStdString());
        QString error;
        const QImage image = maxiCodeImage(payload, &error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        EXPECT_EQ(decodeMaxiCode(image), payload);
    }
}

TEST(MaxiCode, TooLongAPayloadIsRefusedWithAReason)
{
    QString error;
    EXPECT_TRUE(maxiCodeImage(QByteArray(400, 'x'), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}
