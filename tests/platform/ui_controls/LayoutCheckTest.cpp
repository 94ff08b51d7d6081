#include "platform/ui/GridCellStyle.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/PathLabel.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A window "frmTest" holding one grid "grdTest" of the given rows and columns and size.
QTableWidget* testGrid(QWidget& window, int rows, int columns, QSize size)
{
    window.setObjectName(QStringLiteral("frmTest"));
    auto* grid = new QTableWidget(rows, columns, &window);
    grid->setObjectName(QStringLiteral("grdTest"));
    grid->setGeometry(QRect(QPoint(), size));
    return grid;
}

} // namespace

// A grid column must hold its heading's longest word and every cell that shows; hidden columns and
// rows scrolled out of sight do not count.
TEST(LayoutCheck, AGridColumnThatCutsACellOrItsHeadingIsAFault)
{
    QWidget window;
    auto* grid = testGrid(window, 40, 3, QSize(400, 200));
    grid->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("import_priority"), QStringLiteral("Hidden")});
    grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("04/25/2024")));
    grid->setItem(0, 2, new QTableWidgetItem(QStringLiteral("a text far too long for its narrow column")));
    grid->setItem(39, 1, new QTableWidgetItem(QStringLiteral("a text far too long for its narrow column")));
    grid->setColumnHidden(2, true);
    const QFontMetrics cells(grid->font());
    const QFontMetrics head(grid->horizontalHeader()->font());
    grid->setColumnWidth(0, cells.horizontalAdvance(QStringLiteral("04/25/2024")) + 2);
    grid->setColumnWidth(1, head.horizontalAdvance(QStringLiteral("import_priority")));
    window.resize(400, 200);
    window.show();
    QApplication::processEvents();

    const QStringList faults = ui::gridColumnFaults(&window);
    ASSERT_EQ(faults.size(), 2) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults[0].startsWith(QStringLiteral("grdTest[Date]: row 1 shows \"04/25/2024\" cut"))) << faults[0].toStdString();
    EXPECT_TRUE(faults[1].startsWith(QStringLiteral("grdTest[import_priority]: the heading's \"import_priority\" is cut")))
        << faults[1].toStdString();

    grid->resizeColumnToContents(0);
    grid->horizontalHeader()->resizeSection(1, head.horizontalAdvance(QStringLiteral("import_priority")) + 20);
    QApplication::processEvents();
    EXPECT_TRUE(ui::gridColumnFaults(&window).isEmpty()) << ui::gridColumnFaults(&window).join(u'\n').toStdString();
}

// Scrolling sideways shows a column from its left edge at most: a text wider than the grid's rows
// area never shows whole, though its column holds it. The rows area counts without the vertical
// scroll bar that more rows bring, unless the grid never shows one.
TEST(LayoutCheck, AGridCellWiderThanTheRowsAreaIsAFault)
{
    const QString unit = QStringLiteral("ZQLAKE; RG2; (Placeholder); (Placeholder); (Placeholder)");
    QWidget window;
    auto* grid = testGrid(window, 1, 2, QSize(600, 150));
    grid->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Org")});
    grid->setItem(0, 1, new QTableWidgetItem(unit));
    window.resize(800, 150);
    window.show();
    QApplication::processEvents();
    grid->setColumnWidth(1, 2000);
    const int need = ui::gridCellNeed(grid, grid->model()->index(0, 1));
    const int around = grid->width() - grid->viewport()->width();
    const int bar = grid->verticalScrollBar()->sizeHint().width();
    const struct {
        int rowsArea;
        Qt::ScrollBarPolicy policy;
        bool fault;
    } cases[] = {
        {need + bar - 1, Qt::ScrollBarAsNeeded, true}, // whole only until a scroll bar comes up
        {need + bar, Qt::ScrollBarAsNeeded, false},
        {need - 1, Qt::ScrollBarAlwaysOff, true},
        {need, Qt::ScrollBarAlwaysOff, false},
    };
    for (const auto& c : cases) {
        grid->setVerticalScrollBarPolicy(c.policy);
        grid->resize(c.rowsArea + around, 150);
        QApplication::processEvents();
        ASSERT_FALSE(grid->verticalScrollBar()->isVisible());
        ASSERT_EQ(grid->viewport()->width(), c.rowsArea);
        const int room = c.policy == Qt::ScrollBarAsNeeded ? c.rowsArea - bar : c.rowsArea;
        const QString cut = QStringLiteral("grdTest[Org]: row 1 shows \"%1\" cut (needs %2, has %3 in the rows area of the grid)")
                                .arg(unit)
                                .arg(need)
                                .arg(room);
        EXPECT_EQ(ui::gridColumnFaults(&window).join(u'\n').toStdString(), c.fault ? cut.toStdString() : "") << c.rowsArea;
    }
}

// A heading too wide for its column wraps at its blanks or its own line break; one that breaks
// inside a word (a date format after its "/") is a fault.
TEST(LayoutCheck, AHeadingThatBreaksInsideAWordIsAFault)
{
    QWidget window;
    auto* grid = testGrid(window, 1, 1, QSize(300, 150));
    grid->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    const QFontMetrics head(grid->horizontalHeader()->font());
    const int margin = grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid->horizontalHeader());
    // Room for "Inactive Date mm/" on a line, not for the whole format after "Date".
    grid->setColumnWidth(0, head.horizontalAdvance(QStringLiteral("Inactive Date mm/")) + 2 * margin + 2);
    window.resize(300, 150);
    window.show();
    const struct {
        const char* caption;
        const char* fault;
    } cases[] = {
        {"Inactive Date mm/dd/yyyy", "grdTest[Inactive Date mm/dd/yyyy]: the heading breaks inside \"mm/dd/yyyy\""},
        {"Inactive Date\nmm/dd/yyyy", nullptr},
    };
    for (const auto& c : cases) {
        grid->setHorizontalHeaderLabels({QString::fromLatin1(c.caption)});
        QApplication::processEvents();
        EXPECT_EQ(ui::gridColumnFaults(&window), c.fault ? QStringList{QString::fromLatin1(c.fault)} : QStringList()) << c.caption;
    }
}

// A multi-line box whose bottom edge runs through a line (a box a line and a half high) is a fault;
// one of whole lines is not.
TEST(LayoutCheck, AMultiLineBoxCutThroughALineIsAFault)
{
    QWidget window;
    window.setObjectName(QStringLiteral("frmTest"));
    auto* box = new QPlainTextEdit(QStringLiteral("first line\nsecond line\nthird line"), &window);
    box->setObjectName(QStringLiteral("txtTest"));
    window.resize(300, 200);
    window.show();
    const int line = QFontMetrics(box->font()).lineSpacing();
    const int around = box->height() - box->viewport()->height() + static_cast<int>(2 * box->document()->documentMargin());
    const struct {
        int height;
        bool fault;
    } cases[] = {{around + line + line / 2, true}, {around + line, false}, {around + 3 * line, false}, {around + line / 2, true}};
    for (const auto& c : cases) {
        box->setGeometry(0, 0, 200, c.height);
        QApplication::processEvents();
        const QStringList faults = ui::layoutFaults(&window);
        EXPECT_EQ(faults.size(), c.fault ? 1 : 0) << c.height << ": " << faults.join(u'\n').toStdString();
    }
}

// A scroll bar whose arrow lies under another control (a band laid over the grid's top) takes no
// click there: a fault of the grid.
TEST(LayoutCheck, AScrollBarArrowUnderAnotherControlIsAFault)
{
    QWidget window;
    auto* grid = testGrid(window, 40, 1, QSize(200, 150));
    auto* band = new QLabel(QStringLiteral("Band"), grid);
    band->setObjectName(QStringLiteral("lblBand"));
    window.resize(200, 150);
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
    band->setGeometry(0, 0, grid->width(), 20);
    band->show();
    band->raise();
    EXPECT_EQ(ui::layoutFaults(&window), QStringList{QStringLiteral("grdTest: its vertical scroll bar's arrow lies under lblBand")});
    band->setGeometry(0, 0, grid->verticalScrollBar()->mapTo(grid, QPoint()).x(), 20);
    EXPECT_EQ(ui::layoutFaults(&window), QStringList());
}

// A control of a titled frame stands inside its border (touching its line at most) or beside its
// title, not across the border.
TEST(LayoutCheck, AControlAcrossAFramesTopBorderIsAFault)
{
    QWidget window;
    window.setObjectName(QStringLiteral("frmTest"));
    auto* frame = new QGroupBox(QStringLiteral("Persons"), &window);
    frame->setObjectName(QStringLiteral("fraTest"));
    frame->setGeometry(0, 0, 300, 120);
    auto* button = new QPushButton(QStringLiteral("Cancel"), frame);
    button->setObjectName(QStringLiteral("cmdTest"));
    window.resize(300, 120);
    window.show();
    QApplication::processEvents();
    const int inside = frame->contentsRect().top();
    ASSERT_GT(inside, 4);
    const struct {
        int top;
        bool fault;
    } cases[] = {{inside - 8, true}, {inside - 3, true}, {inside - 2, false}, {inside + 10, false}};
    for (const auto& c : cases) {
        button->setGeometry(200, c.top, 80, 24);
        const QStringList faults = ui::layoutFaults(&window);
        EXPECT_EQ(faults.size(), c.fault ? 1 : 0) << c.top << ": " << faults.join(u'\n').toStdString();
        if (c.fault && !faults.isEmpty()) {
            EXPECT_TRUE(faults[0].startsWith(QStringLiteral("cmdTest: lies across the top border of fraTest"))) << faults[0].toStdString();
        }
    }
    // Beside the title, wholly above the border: no fault.
    button->setGeometry(200, 0, 80, inside - 1);
    EXPECT_EQ(ui::layoutFaults(&window), QStringList());
}

// The check agrees with what the grid draws to the pixel: a column one or two pixels short of the
// text's exact (fractional) width shows it elided and is a fault; the width the check asks for
// shows it whole. "Drawn elided" is told by drawing the cell again with eliding turned off.
TEST(LayoutCheck, AGridCellCutByAPixelOrTwoIsAFault)
{
    const QString id = QStringLiteral("900-00-0001");
    QWidget window;
    auto* grid = testGrid(window, 1, 1, QSize(300, 100));
    grid->setHorizontalHeaderLabels({QStringLiteral("ID")});
    grid->setItem(0, 0, new QTableWidgetItem(id));
    // A size whose advances are fractional, so that whole-pixel sums round the text's width down.
    QFont font = grid->font();
    bool fractional = false;
    for (qreal size = 8.0; size < 14.0 && !fractional; size += 0.25) {
        font.setPointSizeF(size);
        fractional = QFontMetricsF(font).horizontalAdvance(id) > QFontMetrics(font).horizontalAdvance(id);
    }
    ASSERT_TRUE(fractional) << "no font size rounds the text's width down";
    grid->setFont(font);
    window.resize(300, 100);
    window.show();
    QApplication::processEvents();

    const auto drawnElided = [&] {
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        grid->setTextElideMode(Qt::ElideRight);
        const QImage elided = grid->viewport()->grab(cell).toImage();
        grid->setTextElideMode(Qt::ElideNone);
        const QImage whole = grid->viewport()->grab(cell).toImage();
        grid->setTextElideMode(Qt::ElideRight);
        return elided != whole;
    };
    grid->setColumnWidth(0, 200);
    const int need = ui::gridCellNeed(grid, grid->model()->index(0, 0));
    // Whole pixels of advance would have let the column be a pixel narrower than the text needs.
    EXPECT_LT(QFontMetrics(font).horizontalAdvance(id) + 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 1, need);

    const struct {
        int shortBy;
        bool cut;
    } cases[] = {{2, true}, {1, true}, {0, false}};
    for (const auto& c : cases) {
        grid->setColumnWidth(0, need - c.shortBy);
        QApplication::processEvents();
        const QStringList faults = ui::gridColumnFaults(&window);
        EXPECT_EQ(drawnElided(), c.cut) << "short by " << c.shortBy;
        EXPECT_EQ(!faults.isEmpty(), c.cut) << "short by " << c.shortBy << ": " << faults.join(u'\n').toStdString();
        if (c.cut && !faults.isEmpty()) {
            EXPECT_TRUE(faults[0].startsWith(QStringLiteral("grdTest[ID]: row 1 shows \"900-00-0001\" cut"))) << faults[0].toStdString();
        }
    }
}

// A path label too narrow for its path leaves out the middle and keeps the start and the last
// folder; the whole path is its text and its tooltip, and the check takes the shortening as meant.
// A plain label with the same path is cut, and a fault.
TEST(LayoutCheck, APathLabelShortensALongPathInTheMiddle)
{
    const QString path = QStringLiteral("/srv/shared/a-folder-with-a-deliberately-long-name/corvantis-installation");
    QWidget window;
    window.setObjectName(QStringLiteral("frmTest"));
    auto* shortened = new ui::PathLabel(&window);
    shortened->setObjectName(QStringLiteral("lblFilePath"));
    shortened->setGeometry(0, 0, 160, 20);
    shortened->setPath(path);
    window.resize(800, 60);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(shortened->text(), path);
    EXPECT_EQ(shortened->toolTip(), path);
    const QString shown = shortened->shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/srv"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("installation"))) << shown.toStdString();
    EXPECT_LE(shortened->fontMetrics().horizontalAdvance(shown), 160);
    EXPECT_TRUE(ui::layoutFaults(&window).isEmpty()) << ui::layoutFaults(&window).join(u'\n').toStdString();
    shortened->setGeometry(0, 0, 790, 20);
    EXPECT_EQ(shortened->shownText(), path);

    auto* plain = new QLabel(path, &window);
    plain->setObjectName(QStringLiteral("lblPlain"));
    plain->setGeometry(0, 30, 160, 20);
    plain->show();
    QApplication::processEvents();
    EXPECT_EQ(ui::layoutFaults(&window).size(), 1);
}

// A caption stands above the control it stands for, or beside it on its line with its text within
// an inch of it; above a control of several lines. Each case places the caption "Contact:" (a label
// whose buddy is the box) against a one-line box or a box of several lines at 200,40.
TEST(LayoutCheck, ACaptionStandsAboveItsControlOrBesideItOnItsLine)
{
    QWidget window;
    window.setObjectName(QStringLiteral("frmTest"));
    window.resize(400, 200);
    auto* caption = new QLabel(QStringLiteral("Contact:"), &window);
    caption->setObjectName(QStringLiteral("lblContact"));
    auto* line = new QLineEdit(&window);
    line->setObjectName(QStringLiteral("txtLine"));
    auto* lines = new QPlainTextEdit(&window);
    lines->setObjectName(QStringLiteral("txtLines"));
    window.show();
    const int textWidth = caption->fontMetrics().horizontalAdvance(caption->text());
    const int inch = 96;
    const struct {
        const char* place;
        QWidget* control;
        QRect at; // the caption's
        Qt::Alignment align;
        const char* fault; // the start of the fault, or none
    } cases[] = {
        {"beside, close", line, {200 - textWidth - 10, 42, textWidth + 6, 17}, Qt::AlignLeft, nullptr},
        {"beside, in a wide column", line, {200 - textWidth - inch, 42, textWidth + inch - 4, 17}, Qt::AlignLeft, nullptr},
        {"beside, its text far off", line, {20, 42, 176, 17}, Qt::AlignLeft, "lblContact: its text ends"},
        {"beside, far off but set right", line, {20, 42, 176, 17}, Qt::AlignRight | Qt::AlignVCenter, nullptr},
        {"above", line, {200, 22, 120, 17}, Qt::AlignLeft, nullptr},
        {"under", line, {200, 64, 120, 17}, Qt::AlignLeft, "lblContact: stands neither above txtLine nor beside it"},
        {"far above", line, {200, 0, 120, 17}, Qt::AlignLeft, "lblContact: stands neither above txtLine nor beside it"},
        {"above, over its right part", line, {300, 22, 90, 17}, Qt::AlignLeft, "lblContact: stands neither above txtLine nor beside it"},
        {"beside a box of several lines", lines, {200 - textWidth - 10, 42, textWidth + 6, 17}, Qt::AlignLeft,
         "lblContact: stands beside txtLines, which shows several lines"},
        {"above a box of several lines", lines, {200, 22, 120, 17}, Qt::AlignLeft, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        line->setVisible(c.control == line);
        lines->setVisible(c.control == lines);
        c.control->setGeometry(200, 40, 180, c.control == line ? 21 : 80);
        caption->setBuddy(c.control);
        caption->setGeometry(c.at);
        caption->setAlignment(c.align);
        QApplication::processEvents();
        const QStringList faults = ui::layoutFaults(&window);
        if (!c.fault) {
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
            EXPECT_TRUE(faults[0].startsWith(QLatin1String(c.fault))) << faults[0].toStdString();
        }
    }
}

// A caption box in a toolbar (read-only, without a frame) stands for the control after it. Left to
// the toolbar, it takes all the room left and its text stands far from its combo; kept to its text,
// it stands beside it.
TEST(LayoutCheck, AToolbarCaptionBoxStandsBesideTheControlAfterIt)
{
    QWidget window;
    window.setObjectName(QStringLiteral("frmTest"));
    auto* bar = new QToolBar(&window);
    bar->setObjectName(QStringLiteral("tbDB"));
    auto* caption = new QLineEdit(QStringLiteral("Search:"));
    caption->setObjectName(QStringLiteral("txtSearch_Persons"));
    caption->setReadOnly(true);
    caption->setFrame(false);
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("cbosSearch"));
    combo->setFixedWidth(150);
    bar->addWidget(caption);
    bar->addWidget(combo);
    bar->setGeometry(0, 0, 600, 30);
    window.resize(600, 30);
    window.show();
    QApplication::processEvents();
    const QStringList faults = ui::layoutFaults(&window);
    ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults[0].startsWith(QStringLiteral("txtSearch_Persons: its text ends"))) << faults[0].toStdString();
    EXPECT_TRUE(faults[0].contains(QStringLiteral("before cbosSearch"))) << faults[0].toStdString();

    caption->setFixedWidth(caption->fontMetrics().horizontalAdvance(caption->text()) + 6);
    QApplication::processEvents();
    EXPECT_TRUE(ui::layoutFaults(&window).isEmpty()) << ui::layoutFaults(&window).join(u'\n').toStdString();
}
