#include <gtest/gtest.h>

#include "platform/reports/MaxiCode.h"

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
