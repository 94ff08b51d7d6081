#include <gtest/gtest.h>

#include "platform/reports/MaxiCode.h"

#include <QPainter>

#include "support/MaxiCodeReader.h"

using namespace platform::reports;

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

// The symbol as drawn on a page (vector shapes) reads back like the picture does.
TEST(MaxiCode, VectorDrawingDecodesBackToItsPayload)
{
    const QByteArray payload = QByteArray("123-45-6789") + '\x1d' + "DOE, JANE Q" + '\x1d' + "JFFT2" + '\x1d' + "TENGB";
    QImage page(600, 580, QImage::Format_RGB888);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        QString error;
        ASSERT_TRUE(drawMaxiCode(painter, QRectF(0, 0, 600, 580), payload, &error)) << error.toStdString();
    }
    EXPECT_EQ(decodeMaxiCode(page), payload);
}

TEST(MaxiCode, LongPayloadsSplitIntoAStructuredAppendSequence)
{
    QByteArray shortOne("A\x1d" "B");
    EXPECT_EQ(maxiCodeParts(shortOne, '\x1d'), QList<QByteArray>{shortOne});
    QByteArray longOne;
    for (int i = 0; i < 14; ++i)
        longOne += QByteArray("FIELD") + QByteArray::number(i * 7919) + '\x1d';
    QString error;
    const QList<QByteArray> parts = maxiCodeParts(longOne, '\x1d', &error);
    ASSERT_GE(parts.size(), 2) << error.toStdString();
    EXPECT_EQ(parts.join(), longOne);
    for (int i = 0; i + 1 < parts.size(); ++i)
        EXPECT_TRUE(parts[i].endsWith('\x1d')) << "fields are kept whole where they can be";
    EXPECT_EQ(decodeMaxiCodeSequence(parts), longOne);
    // More than eight symbols hold: refused with a reason.
    EXPECT_TRUE(maxiCodeParts(QByteArray(2000, 'x'), '\x1d', &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}
