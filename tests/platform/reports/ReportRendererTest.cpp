#include <gtest/gtest.h>

#include "platform/reports/ReportDocument.h"
#include "platform/reports/ReportOutput.h"
#include "support/PdfText.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

using namespace platform::reports;

namespace {

// Rows of persons in three units, `count` in all, named so that each is one word.
ReportRows unitRows(int count)
{
    ReportRows rows;
    rows.fields = {QStringLiteral("unit"), QStringLiteral("name"), QStringLiteral("born")};
    for (int i = 0; i < count; ++i)
        rows.rows << QVariantList{QStringLiteral("Unit%1").arg(i * 3 / count + 1), QStringLiteral("Person%1").arg(i, 3, 10, QChar(u'0')),
                                  QStringLiteral("1980-02-%1").arg(i % 28 + 1, 2, 10, QChar(u'0'))};
    return rows;
}

ReportDefinition tableDefinition()
{
    ReportDefinition d;
    d.name = QStringLiteral("rptSample");
    d.title = QStringLiteral("Sample Persons");
    d.groupBy = {QStringLiteral("unit")};
    d.groupCaptions = {QStringLiteral("Unit")};
    d.columns = {{QStringLiteral("name"), QStringLiteral("Name"), 2}, {QStringLiteral("born"), QStringLiteral("Born"), 1}};
    return d;
}

QStringList pages(const QString& text)
{
    QStringList p = text.split(QChar(u'\f'));
    if (!p.isEmpty() && p.back().trimmed().isEmpty())
        p.removeLast();
    return p;
}

} // namespace

TEST(ReportRenderer, TableReportShowsEveryRowOnceGroupedWithPageNumbers)
{
    struct Case {
        int rows;
        int minPages;
    };
    for (const Case c : {Case{0, 1}, Case{5, 1}, Case{150, 3}}) {
        SCOPED_TRACE(c.rows);
        QTemporaryDir dir;
        const ReportDocument doc(tableDefinition(), unitRows(c.rows), QDate(2026, 12, 13));
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        ASSERT_TRUE(writePdf(doc, pdf));
        const QString text = pdfText(pdf);
        const QStringList sheets = pages(text);
        ASSERT_EQ(sheets.size(), doc.pageCount());
        EXPECT_GE(doc.pageCount(), c.minPages);
        for (int p = 0; p < sheets.size(); ++p) {
            EXPECT_TRUE(sheets[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(sheets.size()))) << p;
            EXPECT_TRUE(sheets[p].contains(QStringLiteral("Sample Persons")));
            EXPECT_TRUE(sheets[p].contains(QStringLiteral("Run Date: 12/13/2026")));
            EXPECT_TRUE(sheets[p].contains(QStringLiteral("Name")));
        }
        for (int i = 0; i < c.rows; ++i)
            EXPECT_EQ(text.count(QStringLiteral("Person%1 ").arg(i, 3, 10, QChar(u'0'))), 1) << i;
        // Each group starts once; a page that goes on with a group repeats its header as continued.
        for (int u = 1; u <= 3 && c.rows >= 3; ++u)
            EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("Unit: Unit%1\\s*\\n").arg(u))), 1) << u;
        if (c.rows == 150) {
            EXPECT_TRUE(text.contains(QStringLiteral("(continued)")));
            EXPECT_TRUE(text.contains(QStringLiteral("02/01/1980"))) << "ISO dates show as mm/dd/yyyy";
        }
        // Rows keep their order: Person000 comes before Person001 and so on.
        qsizetype at = -1;
        for (int i = 0; i < c.rows; ++i) {
            const qsizetype next = text.indexOf(QStringLiteral("Person%1").arg(i, 3, 10, QChar(u'0')));
            EXPECT_GT(next, at) << i;
            at = next;
        }
    }
}

TEST(ReportRenderer, FreeLayoutDrawsOneBandPerRecordWithItsPicture)
{
    ReportDefinition d;
    d.name = QStringLiteral("rptCards");
    d.title = QStringLiteral("Cards");
    d.bandHeight = 150;
    d.items = {{QStringLiteral("Holder: "), QStringLiteral("name"), QRectF(8, 8, 200, 13), true, 11, false},
               {QString(), QString(), QRectF(300, 8, 100, 100), false, 9, true}};
    int pictures = 0;
    d.picture = [&pictures](const ReportRecord& r) {
        ++pictures;
        QImage image(10, 10, QImage::Format_RGB888);
        image.fill(r.text(QStringLiteral("name")).isEmpty() ? Qt::white : Qt::black);
        return image;
    };
    QTemporaryDir dir;
    const ReportDocument doc(d, unitRows(9), QDate(2026, 1, 2));
    ASSERT_TRUE(writePdf(doc, dir.filePath(QStringLiteral("c.pdf"))));
    const QString text = pdfText(dir.filePath(QStringLiteral("c.pdf")));
    EXPECT_EQ(doc.pageCount(), 3); // four bands of 150 points fit a Letter page
    EXPECT_EQ(pictures, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(text.contains(QStringLiteral("Holder: Person%1").arg(i, 3, 10, QChar(u'0')))) << i;
    EXPECT_TRUE(text.contains(QStringLiteral("Page 3 of 3")));
}

TEST(ReportRenderer, PdfIsReplacedWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const ReportDocument doc(tableDefinition(), unitRows(3), QDate(2026, 1, 2));
    QString error;
    EXPECT_FALSE(writePdf(doc, dir.filePath(QStringLiteral("missing/folder/r.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing/folder/r.pdf"))));
}

TEST(ReportRenderer, OnePreviewAtATimeTheNextClosesTheLast)
{
    const ReportDocument doc(tableDefinition(), unitRows(4), QDate(2026, 1, 2));
    QPointer<QWidget> first = showPreview(doc);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Sample Persons"));
    QPointer<QWidget> second = showPreview(doc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(currentPreview(), second.data());
    closePreview();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(currentPreview(), nullptr);
}
