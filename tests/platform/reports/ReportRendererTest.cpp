#include <gtest/gtest.h>

#include "platform/reports/ReportChannel.h"
#include "platform/reports/ReportDocument.h"
#include "platform/reports/ReportOutput.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Prompts.h"
#include "support/HomeFolder.h"
#include "support/PdfText.h"
#include "support/QtPrinters.h"

#include <QGuiApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QPainter>
#include <QProgressBar>
#include <QThread>
#include <QPointer>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <memory>

using namespace platform::reports;

namespace {

// Rows of persons in three units, `count` in all, named so that each is one word; with `unit`, all
// in that one.
ReportRows unitRows(int count, const QString& unit = QString())
{
    ReportRows rows;
    rows.fields = {QStringLiteral("unit"), QStringLiteral("name"), QStringLiteral("born")};
    for (int i = 0; i < count; ++i)
        rows.append({unit.isEmpty() ? QStringLiteral("Unit%1").arg(i * 3 / count + 1) : unit, QStringLiteral("Person%1").arg(i, 3, 10, QChar(u'0')),
                     QStringLiteral("1980-02-%1").arg(i % 28 + 1, 2, 10, QChar(u'0'))});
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
    d.picture = [&pictures](QPainter& p, const QRectF& area, const ReportRecord& r) {
        ++pictures;
        p.fillRect(area, r.text(QStringLiteral("name")).isEmpty() ? Qt::white : Qt::black);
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

// Every word of `text` in the PDF's text, in its order (a wrapped cell puts them on several lines).
static bool allWordsInOrder(const QString& pdf, const QString& text)
{
    qsizetype at = 0;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        at = pdf.indexOf(word, at);
        if (at < 0)
            return false;
        at += word.size();
    }
    return true;
}

TEST(ReportRenderer, LongCellsAndHeadingsWrapInsteadOfBeingCut)
{
    const QString title = QStringLiteral("Advanced Incident Management Organisation Leadership Course For Type One Teams In Complex Wildland Urban Interface");
    const QString org = QStringLiteral("Bureau Of Land Management Northern California District Fire And Aviation Office");
    ReportDefinition d;
    d.name = QStringLiteral("rptWide");
    d.title = QStringLiteral("Wide Cells");
    d.columns = {{QStringLiteral("id"), QStringLiteral("Person ID"), 1},
                 {QStringLiteral("title"), QStringLiteral("Course Title Of The Training Event"), 1},
                 {QStringLiteral("org"), QStringLiteral("Organization"), 1},
                 {QStringLiteral("n"), QStringLiteral("Need To Qualify"), 0.2}};
    ReportRows rows;
    rows.fields = {QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("org"), QStringLiteral("n")};
    rows.append({QStringLiteral("X1"), title, org, 3});
    rows.append({QStringLiteral("X2"), QStringLiteral("Short"), QStringLiteral("BLM"), 4});
    QTemporaryDir dir;
    const ReportDocument doc(d, rows, QDate(2026, 1, 2));
    const QString pdf = dir.filePath(QStringLiteral("w.pdf"));
    ASSERT_TRUE(writePdf(doc, pdf));
    const QString text = pdfText(pdf);
    EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
    for (const QString& whole : {title, org, QStringLiteral("Course Title Of The Training Event"), QStringLiteral("Need To Qualify")})
        EXPECT_TRUE(allWordsInOrder(text, whole)) << whole.toStdString() << "\n" << text.toStdString();
    // The second row starts below every line of the first.
    const QStringList lines = text.split(u'\n');
    int lastOfFirst = -1, second = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(QStringLiteral("Interface")))
            lastOfFirst = i;
        if (lines[i].contains(QStringLiteral("X2")))
            second = i;
    }
    EXPECT_GT(second, lastOfFirst);
}

// A group heading wider than the line (as a training need's heading with "(continued)" after it on
// the next page) wraps onto further lines instead of running off the page, on every page it heads.
TEST(ReportRenderer, LongGroupHeadingsWrapOnEveryPage)
{
    const QString need = QStringLiteral("ZQ-NOR / (Wildcard) / (Wildcard) / (Wildcard) / (Wildcard)   Position: SCKN / AH  Status "
                                        "Check-In Recorder  -  Total Needs: 10, Need To Train: 9");
    ReportDefinition d = tableDefinition();
    d.groupCaptions = {QStringLiteral("Organization")};
    const ReportRows rows = unitRows(90, need);
    QTemporaryDir dir;
    const ReportDocument doc(d, rows, QDate(2026, 1, 2));
    ASSERT_GE(doc.pageCount(), 2);
    const QString pdf = dir.filePath(QStringLiteral("g.pdf"));
    ASSERT_TRUE(writePdf(doc, pdf));
    const QStringList p = pages(pdfText(pdf));
    ASSERT_EQ(p.size(), doc.pageCount());
    EXPECT_TRUE(allWordsInOrder(p.front(), QStringLiteral("Organization: ") + need)) << p.front().toStdString();
    for (int i = 1; i < p.size(); ++i)
        EXPECT_TRUE(allWordsInOrder(p.at(i), QStringLiteral("Organization: ") + need + QStringLiteral(" (continued)")))
            << i << "\n" << p.at(i).toStdString();
    // Every row is still printed once, below its heading.
    const QString all = p.join(QString());
    for (int i = 0; i < 90; ++i)
        EXPECT_EQ(all.count(QStringLiteral("Person%1").arg(i, 3, 10, QChar(u'0'))), 1) << i;
}

// A line too short for every text whole: the columns that need little more than their longest word
// get all they need first, so only the widest text (a list of phone numbers) wraps, not the names.
TEST(ReportRenderer, OnlyTheWidestTextsWrapWhenTheLineIsShort)
{
    ReportDefinition d;
    d.name = QStringLiteral("rptCrew");
    d.title = QStringLiteral("Crew");
    d.columns = {{QStringLiteral("id"), QStringLiteral("Person ID"), 1.1},
                 {QStringLiteral("name"), QStringLiteral("Name (Last, First, Mid)"), 2.2},
                 {QStringLiteral("port"), QStringLiteral("Jetport"), 0.8},
                 {QStringLiteral("phones"), QStringLiteral("Phone Numbers"), 3}};
    const QStringList names{QStringLiteral("Quillby-Farrowdale, Jonathan Maximilian"), QStringLiteral("Abernathy, Pat Q"),
                            QStringLiteral("Westfield-Ridgeway, Annabel Christina")};
    ReportRows rows;
    rows.fields = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("port"), QStringLiteral("phones")};
    for (int i = 0; i < names.size(); ++i)
        rows.append({QStringLiteral("900-00-000%1").arg(i), names.at(i), QStringLiteral("ZQN"),
                     QStringLiteral("WORK 208-555-01%1; HOME 208-555-02%1; PAGER 208-555-03%1; FAX 208-555-04%1; "
                                    "CELL 208-555-05%1; WORK 208-555-06%1")
                         .arg(i, 2, 10, QChar(u'0'))});
    QTemporaryDir dir;
    const ReportDocument doc(d, rows, QDate(2026, 1, 2));
    const QString pdf = dir.filePath(QStringLiteral("crew.pdf"));
    ASSERT_TRUE(writePdf(doc, pdf));
    const QString text = pdfText(pdf);
    for (const QString& name : names)
        EXPECT_TRUE(text.contains(name)) << name.toStdString() << "\n" << text.toStdString();
    // The phone numbers do wrap: the line has no room for them whole.
    EXPECT_TRUE(allWordsInOrder(text, rows.text(0, 3)));
    EXPECT_FALSE(text.contains(rows.text(0, 3)));
}

TEST(ReportRenderer, EmptyResultSaysSoOnThePage)
{
    QTemporaryDir dir;
    const ReportDocument doc(tableDefinition(), unitRows(0), QDate(2026, 1, 2));
    ASSERT_TRUE(writePdf(doc, dir.filePath(QStringLiteral("e.pdf"))));
    EXPECT_TRUE(pdfText(dir.filePath(QStringLiteral("e.pdf"))).contains(QStringLiteral("No records match the chosen criteria.")));
    const ReportDocument some(tableDefinition(), unitRows(2), QDate(2026, 1, 2));
    ASSERT_TRUE(writePdf(some, dir.filePath(QStringLiteral("s.pdf"))));
    EXPECT_FALSE(pdfText(dir.filePath(QStringLiteral("s.pdf"))).contains(QStringLiteral("No records match")));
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

// The preview opens over the window that asked for it, centred on it as far as the screen allows.
TEST(ReportRenderer, APreviewOpensCentredOverTheWindowThatAsked)
{
    const ReportDocument doc(tableDefinition(), unitRows(4), QDate(2026, 1, 2));
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect middle(room.center() - QPoint(150, 100), QSize(300, 200));
    const QRect atRight(room.right() - 200, room.top() + 10, 200, 100);
    for (const QRect& over : {middle, atRight}) {
        QWidget* preview = showPreview(doc, over);
        ASSERT_TRUE(preview);
        const QRect at = preview->frameGeometry();
        EXPECT_GE(at.left(), room.left());
        EXPECT_GE(at.top(), room.top());
        EXPECT_LE(at.right(), room.right() + 1);
        if (over == middle)
            EXPECT_LE(std::abs(at.center().x() - over.center().x()), 4) << at.center().x() << " " << over.center().x();
        else
            EXPECT_GT(at.left(), room.left() + 20); // as far right as it fits, not at the corner
    }
    closePreview();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A preview shows its page's whole width, a landscape page's too: the window is as wide as the page
// where the screen has room for it, and only a window as wide as the screen allows shows the page
// below 100%. The window stays within the screen.
TEST(ReportRenderer, APreviewShowsThePagesWholeWidthWithinTheScreen)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        ReportDefinition d = tableDefinition();
        d.landscape = landscape;
        const ReportDocument doc(d, unitRows(90), QDate(2026, 1, 2));
        QWidget* preview = showPreview(doc, QRect(room.center() - QPoint(150, 100), QSize(300, 200)));
        ASSERT_TRUE(preview);
        QCoreApplication::sendPostedEvents();
        auto* scroll = preview->findChild<QScrollArea*>();
        auto* pages = preview->findChild<QWidget*>(QStringLiteral("pgPreview"));
        auto* zoom = preview->findChild<QLabel*>(QStringLiteral("lblZoom"));
        ASSERT_TRUE(scroll && pages && zoom);
        EXPECT_LE(pages->width(), scroll->viewport()->width());
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        const QRect at = preview->frameGeometry();
        EXPECT_TRUE(room.contains(at)) << at.width() << "x" << at.height() << " in " << room.width() << "x" << room.height();
        if (zoom->text() != QStringLiteral("100%")) {
            EXPECT_EQ(at.width(), room.width()) << zoom->text().toStdString();
        }
    }
    closePreview();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window with a frame goes where its whole frame stays within the room: a title bar 24 pixels high
// on an 800 x 600 screen leaves 572 for the inside, which starts 24 below the top.
TEST(ReportRenderer, APlacedWindowKeepsItsFrameWithinTheRoom)
{
    const QRect room(0, 0, 800, 600);
    const QMargins frame(4, 24, 4, 4);
    const struct {
        const char* what;
        QSize client;
        QRect over;
        QPoint at;
        QRect expected;
    } cases[] = {
        {"taller than the screen, over a window", {680, 800}, QRect(100, 100, 400, 300), {}, QRect(4, 24, 680, 572)},
        {"wider and taller than the screen", {1200, 900}, QRect(100, 100, 400, 300), {}, QRect(4, 24, 792, 572)},
        {"over a window at the right edge", {300, 200}, QRect(650, 10, 150, 100), {}, QRect(496, 24, 300, 200)},
        {"kept where it is", {300, 200}, QRect(), QPoint(40, 50), QRect(40, 50, 300, 200)},
        {"kept where it is, below the screen", {300, 200}, QRect(), QPoint(40, 500), QRect(40, 396, 300, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect placed = gPreview_Place(room, frame, c.client, c.over, c.at);
        EXPECT_EQ(placed, c.expected);
        EXPECT_TRUE(room.contains(placed.marginsAdded(frame)));
    }
}

// The preview counts the frame the window manager gives windows (the asking window's): shown on a
// small screen it stays within it, title bar and bottom edge too, landscape and portrait.
TEST(ReportRenderer, APreviewKeepsItsFrameOnASmallScreen)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QMargins frame(4, 24, 4, 4);
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        ReportDefinition d = tableDefinition();
        d.landscape = landscape;
        const ReportDocument doc(d, unitRows(90), QDate(2026, 1, 2));
        QWidget* preview = showPreview(doc, QRect(room.center() - QPoint(150, 100), QSize(300, 200)), frame);
        ASSERT_TRUE(preview);
        QCoreApplication::processEvents();
        const QRect whole = preview->geometry().marginsAdded(frame);
        EXPECT_TRUE(room.contains(whole)) << whole.x() << "," << whole.y() << " " << whole.width() << "x" << whole.height()
                                          << " in " << room.width() << "x" << room.height();
    }
    closePreview();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Zoomed out, the pages leave room in the view: the desk fills it, no white band beside or under them.
TEST(ReportRenderer, TheDeskFillsTheViewAroundSmallPages)
{
    const ReportDocument doc(tableDefinition(), unitRows(3), QDate(2026, 1, 2));
    QWidget* preview = showPreview(doc);
    ASSERT_TRUE(preview);
    auto* zoomOut = preview->findChild<QPushButton*>(QStringLiteral("cmdZoomOut"));
    ASSERT_TRUE(zoomOut);
    for (int i = 0; i < 5; ++i)
        zoomOut->click();
    QCoreApplication::processEvents();
    auto* scroll = preview->findChild<QScrollArea*>();
    auto* pages = preview->findChild<QWidget*>(QStringLiteral("pgPreview"));
    ASSERT_TRUE(scroll && pages);
    const QImage view = scroll->viewport()->grab().toImage();
    ASSERT_LT(pages->width(), view.width());
    ASSERT_LT(pages->height(), view.height());
    for (const QPoint at : {QPoint(view.width() - 2, view.height() / 2), QPoint(view.width() / 2, view.height() - 2),
                            QPoint(view.width() - 2, view.height() - 2)})
        EXPECT_EQ(view.pixelColor(at), QColor(Qt::gray)) << at.x() << "," << at.y();
    closePreview();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {
// Answers the save dialog with one path and records the messages.
class SaveAnswer : public platform::ui::PromptHandler {
public:
    explicit SaveAnswer(QString path) : mPath(std::move(path)) {}
    platform::ui::MsgResult messageBox(const QString& prompt, int, const QString&) override
    {
        messages << prompt;
        return platform::ui::OK;
    }
    std::optional<QString> openFile(const platform::ui::FileOpenRequest& request) override
    {
        requested = request.initialDir;
        return mPath;
    }
    QStringList messages;
    QString requested;

private:
    QString mPath;
};
} // namespace

TEST(ReportRenderer, PreviewZoomsAndSavesAsPdf)
{
    QTemporaryDir dir;
    const ReportDocument doc(tableDefinition(), unitRows(4), QDate(2026, 1, 2));
    QWidget* preview = showPreview(doc);
    ASSERT_TRUE(preview);
    auto* pages = preview->findChild<QWidget*>(QStringLiteral("pgPreview"));
    auto* zoomIn = preview->findChild<QPushButton*>(QStringLiteral("cmdZoomIn"));
    auto* zoomOut = preview->findChild<QPushButton*>(QStringLiteral("cmdZoomOut"));
    ASSERT_TRUE(pages && zoomIn && zoomOut && preview->findChild<QPushButton*>(QStringLiteral("cmdPrint")));
    const int width = pages->width();
    zoomIn->click();
    EXPECT_GT(pages->width(), width);
    zoomOut->click();
    zoomOut->click();
    EXPECT_LT(pages->width(), width);
    SaveAnswer answer(dir.filePath(QStringLiteral("saved")));
    platform::ui::setPromptHandler(&answer);
    preview->findChild<QPushButton*>(QStringLiteral("cmdSavePdf"))->click();
    platform::ui::setPromptHandler(nullptr);
    EXPECT_EQ(answer.messages, QStringList{QStringLiteral("The report was saved to\n") + dir.filePath(QStringLiteral("saved.pdf"))});
    EXPECT_TRUE(pdfText(dir.filePath(QStringLiteral("saved.pdf"))).contains(QStringLiteral("Person003")));
    closePreview();
}

namespace {
// Counts the paints a widget gets.
class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

// A long report saved from the preview is a long job: its progress line counts the pages as they are
// written, the window repaints meanwhile, and a request of the program that comes in the middle
// (which would close the preview) waits until the last page is written, then is answered.
TEST(ReportRenderer, SavingAPreviewCountsItsPagesAndRequestsWaitForIt)
{
    QTemporaryDir dir;
    const ReportDocument doc(tableDefinition(), unitRows(400), QDate(2026, 1, 2));
    ASSERT_GE(doc.pageCount(), 5);
    QWidget* preview = showPreview(doc);
    ASSERT_TRUE(preview);
    auto* line = preview->findChild<QProgressBar*>(QStringLiteral("prgJob"));
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->isVisible());
    const QString channel = QStringLiteral("zefra-test-%1-preview").arg(QCoreApplication::applicationPid());
    QList<bool> servedInJob;
    ReportChannelServer server(channel, QCoreApplication::applicationPid(), [&](const QVariantMap&, const ReportChannelServer::Progress&) {
        servedInJob << platform::ui::LongJob::running();
        return QVariantMap{{QStringLiteral("ok"), true}};
    });
    ASSERT_TRUE(server.listen());
    QVariantMap answer;
    std::unique_ptr<QThread> asking;
    QStringList shown;
    PaintCount paints;
    preview->installEventFilter(&paints);
    int paintsAtFirstTurn = -1;
    platform::ui::LongJob::setTurnInterval(0);
    platform::ui::LongJob::setAfterTurn([&] {
        if (line->isVisible() && (shown.isEmpty() || shown.last() != line->text()))
            shown << line->text();
        if (asking)
            return;
        paintsAtFirstTurn = paints.paints;
        preview->update();
        // The program asks while the pages are written: its request is read here, in the job.
        asking.reset(QThread::create([&] {
            ReportChannelClient client(channel);
            if (client.connectToServer(2000))
                answer = client.request({{QStringLiteral("cmd"), QStringLiteral("show")}}, 10000);
        }));
        asking->start();
        const QDeadlineTimer by(5000);
        while (!server.programConnected() && !by.hasExpired())
            QThread::msleep(5);
        for (QLocalSocket* socket : server.findChildren<QLocalSocket*>())
            socket->waitForReadyRead(5000);
    });
    SaveAnswer save(dir.filePath(QStringLiteral("saved.pdf")));
    platform::ui::setPromptHandler(&save);
    preview->findChild<QPushButton*>(QStringLiteral("cmdSavePdf"))->click();
    platform::ui::setPromptHandler(nullptr);
    platform::ui::LongJob::setAfterTurn({});
    platform::ui::LongJob::setTurnInterval(100);
    ASSERT_TRUE(asking);
    while (!asking->wait(5))
        QCoreApplication::processEvents();
    const QString all = QString::number(doc.pageCount());
    EXPECT_EQ(shown.first(), QStringLiteral("1 of ") + all + QStringLiteral(" pages"));
    EXPECT_EQ(shown.last(), all + QStringLiteral(" of ") + all + QStringLiteral(" pages"));
    EXPECT_EQ(shown.size(), doc.pageCount());
    EXPECT_FALSE(line->isVisible());
    EXPECT_GT(paints.paints, paintsAtFirstTurn);
    EXPECT_EQ(servedInJob, QList<bool>{false});
    EXPECT_TRUE(answer.value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(save.messages, QStringList{QStringLiteral("The report was saved to\n") + dir.filePath(QStringLiteral("saved.pdf"))});
    EXPECT_EQ(pages(pdfText(dir.filePath(QStringLiteral("saved.pdf")))).size(), doc.pageCount());
    closePreview();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Save as PDF starts in the user's own documents folder, or the home folder when there is none (never
// a folder of the installation, which its whole group reads), with the report's name and its run date
// as the file name.
TEST(ReportRenderer, PreviewProposesTheUsersDocumentsFolderAndANameWithTheRunDate)
{
    const ReportDocument doc(tableDefinition(), unitRows(2), QDate(2026, 1, 2));
    const struct {
        const char* what;
        QString folder;         // made in the home folder
        QString userDirs;       // user-dirs.dirs, when there is one
        QString proposedFolder; // in the home folder; "" for the home folder itself
    } cases[] = {
        {"the usual documents folder", QStringLiteral("Documents"), QString(), QStringLiteral("Documents")},
        {"the documents folder the user's folder settings name", QStringLiteral("Papers"),
         QStringLiteral("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"), QStringLiteral("Papers")},
        {"no documents folder", QString(), QString(), QString()},
        {"a documents folder named that does not exist", QString(), QStringLiteral("XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n"),
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HomeFolder home;
        if (!c.folder.isEmpty()) {
            ASSERT_TRUE(QDir(home.path()).mkpath(c.folder));
        }
        if (!c.userDirs.isEmpty()) {
            ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".config")));
            QFile dirs(home.filePath(QStringLiteral(".config/user-dirs.dirs")));
            ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
            dirs.write(c.userDirs.toUtf8());
        }
        QWidget* preview = showPreview(doc);
        ASSERT_TRUE(preview);
        SaveAnswer answer{QString()}; // cancels the dialog
        platform::ui::setPromptHandler(&answer);
        preview->findChild<QPushButton*>(QStringLiteral("cmdSavePdf"))->click();
        platform::ui::setPromptHandler(nullptr);
        closePreview();
        const QString folder = c.proposedFolder.isEmpty() ? home.path() : home.filePath(c.proposedFolder);
        EXPECT_EQ(answer.requested, folder + QStringLiteral("/rptSample_20260102.pdf"));
        EXPECT_TRUE(answer.messages.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(answer.requested));
    }
}
