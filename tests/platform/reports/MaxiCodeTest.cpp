/*
 * Checks that MaxiCode symbols survive a round trip: a payload is encoded, drawn as a picture, as
 * painter shapes or into a PDF page, then decoded and compared byte for byte. Payloads are fields
 * joined by the byte 0x1d, which has to come back intact too. The last test covers payloads too
 * long for one symbol, which are cut into pieces that must join back to the original. Refusals are
 * expected as an empty result together with an error text.
 */
#include <gtest/gtest.h>

#include "platform/reports/MaxiCode.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include "support/MaxiCodeReader.h"

using namespace platform::reports;

TEST(MaxiCode, DecodesBackToItsPayload)
{
    const char sep = '\x1d';
    // The second payload has an empty field (two separators in a row), which must not collapse on
    // the way; the third has no separator at all.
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
    // A new QImage holds uninitialised pixels, so the background has to be painted before the
    // symbol is drawn.
    page.fill(Qt::white);
    {
        // The inner block ends the painter before the page is decoded.
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        QString error;
        ASSERT_TRUE(drawMaxiCode(painter, QRectF(0, 0, 600, 580), payload, &error)) << error.toStdString();
    }
    EXPECT_EQ(decodeMaxiCode(page), payload);
}

// Written into a PDF as reports write them (shapes on the device grid, scaled like a page) and
// printed back by poppler at printer resolution, the symbol still reads, with or without a sequence.
TEST(MaxiCode, DrawnIntoAPdfItPrintsReadably)
{
    const QByteArray payload = QByteArray("XXX-XX-0026") + '\x1d' + "Ashbramble, Anselm J" + '\x1d' + "ZQ-SOU" + '\x1d' +
                               "ZQN" + '\x1d' + "JENGB" + '\x1d' + "JSTEN" + '\x1d' + "JDIVS";
    // A default part has count 0 and stands for a symbol outside any sequence; {2, 3} is the
    // second of three.
    const QList<MaxiCodePart> parts{MaxiCodePart{}, MaxiCodePart{2, 3}};
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("symbol.pdf"));
    // Points of a Letter page; each symbol in a square of 146 pt, a card's size.
    const QRectF cell(100, 100, 146, 146);
    {
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        // One factor serves both axes, so the symbol keeps its proportions. With no margins,
        // Letter at 1200 dpi is 10200 units wide, and 10200 / 612 gives about 16.67 units per
        // point.
        painter.scale(writer.width() / 612.0, writer.width() / 612.0);
        for (int i = 0; i < parts.size(); ++i) {
            QString error;
            ASSERT_TRUE(drawMaxiCode(painter, cell.translated(0, i * 200), payload, &error, parts[i])) << error.toStdString();
        }
    }
    QProcess poppler;
    poppler.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                   dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(poppler.waitForFinished(60000) && poppler.exitCode() == 0) << poppler.readAllStandardError().toStdString();
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // Pixels per point at the 300 dpi asked of pdftoppm: the 146 pt cell becomes a crop of about
    // 608 pixels.
    const double k = 300.0 / 72;
    for (int i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        const QRectF at = cell.translated(0, i * 200);
        const QImage symbol = page.copy(QRectF(at.topLeft() * k, at.size() * k).toRect());
        const ZXing::Result read = decodeMaxiCodeResult(symbol);
        ASSERT_TRUE(read.isValid());
        EXPECT_EQ(QByteArray::fromStdString(read.text()), payload);
        // Part indexes count from 1 but the reader's from 0, so {2, 3} reads as 1; a symbol
        // without a sequence reads as -1.
        EXPECT_EQ(read.sequenceIndex(), parts[i].count ? parts[i].index - 1 : -1);
    }
}

TEST(MaxiCode, LongPayloadsSplitIntoAStructuredAppendSequence)
{
    // The literal is split because "\x1dB" would take the B as another hex digit.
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
