#include "ControlsFixture.h"

#include "platform/ui/DropDownGrid.h"
#include "platform/ui/GridCellStyle.h"
#include "platform/ui/GridModel.h"

#include "platform/engine/StatementTurns.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/LongJob.h"
#include "support/GridAnswers.h"
#include "support/GridDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

using namespace platform;

TEST_F(ControlsFixture, ValueItemsShowTheirTextAndStoreTheirValue)
{
    grid->columns().column("Kind")->setValueItems({{"RT", "Required"}, {"ST", "Suggested"}});
    EXPECT_EQ(grid->cellText(0, "Kind"), "Required");
    EXPECT_EQ(grid->cellText(1, "Kind"), "Suggested");
    EXPECT_EQ(grid->cellText(2, "Kind"), "");
    ASSERT_TRUE(testsupport::editCell(*grid, 2, "Kind", "required"));
    EXPECT_EQ(grid->columns().column("Kind")->value().toString(), "RT");
    ASSERT_TRUE(grid->rowEdit()->commit());
    EXPECT_EQ(stored("kind", "BX001").toString(), "RT");
    EXPECT_EQ(grid->model()->data(grid->model()->index(2, 2)).toString(), "Required");
}

TEST_F(ControlsFixture, RequiredColumnsGetTheNamedHeadingStyle)
{
    grid->columns().column("Number")->setCaption("*Effective\rNumber");
    grid->columns().setRequiredHeadingStyle("QualsStyle", QColor(192, 255, 192));
    auto* m = grid->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(192, 255, 192));
    EXPECT_EQ(m->headerData(3, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(192, 255, 192));
    EXPECT_FALSE(m->headerData(1, Qt::Horizontal, Qt::BackgroundRole).isValid());
    EXPECT_EQ(grid->columns().required().size(), 2);
    EXPECT_EQ(grid->column(0)->headingStyle(), "QualsStyle");

    // The caption's own break breaks the heading with one heading line or two.
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "*Effective\nNumber");
    grid->columns().setHeadLines(2);
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "*Effective\nNumber");
    EXPECT_EQ(grid->columns().column("*Effective Number"), grid->column(3)); // found by caption either way
}

TEST_F(ControlsFixture, FormatsMasksAndCellCallbacks)
{
    auto* d = grid->columns().add("Date", "d", 1200);
    d->setEditMask("##/##/####");
    auto* flag = grid->columns().add("Flag", "flag", 400);
    flag->setCheckBox(true);
    grid->columns().column("Number")->setNumberFormat("000");
    EXPECT_EQ(grid->cellText(0, "Date"), "03/15/2004");
    EXPECT_EQ(grid->cellText(0, "Number"), "001");
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 5), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(grid->model()->data(grid->model()->index(1, 5), Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // An emptied masked cell reads as blanks between the literals.
    ASSERT_TRUE(grid->setCurrentCell(0, 4));
    testsupport::typeKeys(*grid, "{F2}{Del}");
    ASSERT_TRUE(grid->cellEdit().active());
    EXPECT_EQ(grid->cellEdit().text(), "  /  /    ");
    ASSERT_TRUE(grid->cellEdit().end());
    EXPECT_EQ(grid->columns().column("Date")->value().toString(), "  /  /    ");
    grid->rowEdit()->dropCells();

    grid->fetches().setCellStyleFetch([](int row, const engine::Bookmark&, int col, ui::GridStyle& style) {
        if (row == 1 && col == 1)
            style.foreColor = Qt::red;
    });
    grid->fetches().setCellTipFetch([](int row, const engine::Bookmark&, int, QString& tip) { tip = QStringLiteral("row %1").arg(row); });
    EXPECT_EQ(grid->model()->data(grid->model()->index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(grid->model()->data(grid->model()->index(2, 1), Qt::ForegroundRole).isValid());
    EXPECT_EQ(grid->model()->data(grid->model()->index(3, 0), Qt::ToolTipRole).toString(), "row 3");

    // Space toggles a check-box cell.
    ASSERT_TRUE(grid->setCurrentCell(1, 5));
    testsupport::typeKeys(*grid, " ");
    ASSERT_TRUE(grid->rowEdit()->commit());
    EXPECT_EQ(stored("flag", "AC200").toInt(), -1);
}

TEST_F(ControlsFixture, UnboundColumnsComeFromTheFetchCallbackByBookmark)
{
    grid->columns().add("Description");
    grid->fetches().setUnboundColumnFetch([&](int, const engine::Bookmark& b, int, QVariant& value) {
        value = grid->columns().column("Name")->cellText(b).toUpper();
    });
    EXPECT_EQ(grid->cellText(2, "Description"), "GAMMA");
    EXPECT_EQ(grid->cellText(0, "Description"), "ALPHA");
}

// While a long job's statement turns the event loop its connection reads nothing else: a repaint
// of rows the grid has not read shows what the grid had and tells no failure, and once the job is
// over the grid reads them and shows them.
TEST_F(ControlsFixture, RowsARepaintCannotReadDuringALongStatementShowOnceItIsOver)
{
    db.execute("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 3000) "
               "INSERT INTO tbl_codes (code, name, n) SELECT printf('Z%04d', k), 'Name ' || k, k FROM n");
    dat->refresh();
    grid->columns().add("Description");
    int told = 0;
    grid->fetches().setUnboundColumnFetch(
        [&](int, const engine::Bookmark& b, int, QVariant& value) {
            value = db.lookup(engine::SqlFragment("SELECT upper(name) FROM tbl_codes WHERE code = ?",
                                                  {grid->column(0)->cellText(b)}));
        },
        [&](const engine::RaisedError&, int) { ++told; });
    GridInWindow shown(grid.get(), {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    ASSERT_EQ(grid->cellText(1, "Description"), "BETA");
    const int far = count() - 10;
    QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);
    QStringList during;
    ui::LongJob::setTurnInterval(0);
    const auto restore = qScopeGuard([] { ui::LongJob::setTurnInterval(100); });
    {
        ui::LongJob job;
        const engine::StatementTurns turns(db, [&](qint64) {
            if (during.isEmpty()) {
                // The rows read anew, as after a write, and rows far from those read so far.
                grid->refetchRow(1);
                during << grid->cellText(1, "Name") << grid->cellText(1, "Description") << grid->cellText(far, "Name")
                       << grid->cellText(far, "Description");
            }
            job.turn();
        });
        db.lookup("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 300000) SELECT count(*) FROM n");
        changed.clear();
    }
    EXPECT_EQ(during, QStringList({"Beta", "BETA", "", ""}));
    QCoreApplication::processEvents();
    EXPECT_GE(changed.count(), 1) << "the rows are shown again once the job is over";
    EXPECT_EQ(grid->cellText(far, "Name"), QStringLiteral("Name %1").arg(far - 3));
    EXPECT_EQ(grid->cellText(far, "Description"), QStringLiteral("NAME %1").arg(far - 3));
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(prompts.records().isEmpty());
}

TEST_F(ControlsFixture, EventsOfClicksKeysAndButtons)
{
    QStringList log;
    grid->columns().column("Name")->setButton(true);
    QObject::connect(grid.get(), &ui::RecordGrid::headClick, [&](int col) { log << QStringLiteral("HeadClick %1").arg(col); });
    QObject::connect(grid.get(), &ui::RecordGrid::buttonClick, [&](int col) { log << QStringLiteral("ButtonClick %1").arg(col); });
    QObject::connect(grid.get(), &ui::RecordGrid::rowColChange, [&](const engine::Bookmark& b, int col) {
        log << QStringLiteral("RowColChange %1 %2").arg(b.valid).arg(col);
    });
    testsupport::GridAnswers answers(*grid);
    answers.press = [&](int ascii) {
        log << QStringLiteral("KeyPress %1").arg(ascii);
        return ascii == 'x' ? 0 : ascii; // x consumed
    };
    answers.colEdit = [&](int col, int ascii) {
        log << QStringLiteral("BeforeColEdit %1 %2").arg(col).arg(ascii);
        return ui::Answer::GoOn;
    };
    QObject::connect(grid.get(), &ui::RecordGrid::mouseDown, [&](int button, int, int, int) { log << QStringLiteral("MouseDown %1").arg(button); });
    QObject::connect(grid.get(), &ui::RecordGrid::dblClick, [&] { log << "DblClick"; });

    testsupport::clickHeading(*grid, "Name");
    EXPECT_TRUE(testsupport::clickCellButton(*grid, 1, "Name"));
    testsupport::typeKeys(*grid, "x");
    testsupport::typeKeys(*grid, "Z{Esc}");
    EXPECT_TRUE(testsupport::rightClickCell(*grid, 2, "Kind"));
    EXPECT_TRUE(testsupport::doubleClickCell(*grid, 1, "Kind"));
    EXPECT_EQ(log, (QStringList{"HeadClick 1", "RowColChange 1 0", "ButtonClick 1", "KeyPress 120", "KeyPress 90",
                                "BeforeColEdit 1 90", "KeyPress 27", "MouseDown 2", "MouseDown 1", "RowColChange 1 1",
                                "DblClick"}));
    EXPECT_FALSE(grid->rowEdit()->cellsChanged());
}

TEST_F(ControlsFixture, DropDownOpensOnATypedKeyOrAltDownAndPicksByFirstColumn)
{
    CodeList list(db);
    ui::DropDownGrid& ddt = list.ddt;
    ddt.setObjectName("ddtCodes");
    ui::ListRow picked;
    QObject::connect(&ddt, &ui::DropDownGrid::picked, [&](const ui::ListRow& row) { picked = row; });
    auto* kind = grid->columns().column("Kind");
    kind->setDropDown(&ddt);
    kind->setAutoDropDown(true);

    ASSERT_TRUE(grid->setCurrentCell(1, 2));
    testsupport::typeKeys(*grid, "B");
    ASSERT_EQ(grid->openDropDown(), &ddt);
    EXPECT_EQ(ddt.list()->row(), 2); // positioned on BX001
    testsupport::typeKeys(*grid, "{Enter}");
    EXPECT_FALSE(ddt.isOpen());
    EXPECT_EQ(grid->columns().column("Kind")->text(), "BX001");
    // The pick hands on the row's values; the listed data control never moved.
    EXPECT_EQ(picked.row(), 2);
    EXPECT_EQ(picked.value("CODE").toString(), "BX001");
    EXPECT_EQ(list.dat.position(), 0);
    // The pick ended the cell's edit: the next key starts the cell anew, not after the code.
    EXPECT_FALSE(grid->cellEdit().active());
    testsupport::typeKeys(*grid, "C");
    EXPECT_EQ(grid->cellEdit().text(), "C");
    EXPECT_EQ(ddt.list()->row(), 3); // CA001
    ddt.close();
    grid->cellEdit().cancel();
    grid->rowEdit()->dropCells();

    ASSERT_TRUE(grid->setCurrentCell(2, 2));
    testsupport::typeKeys(*grid, "%{Down}");
    ASSERT_TRUE(ddt.isOpen());
    EXPECT_TRUE(testsupport::chooseInDropDown(*grid, "ca001"));
    EXPECT_EQ(grid->cellEdit().text(), "CA001");
    EXPECT_FALSE(testsupport::chooseInDropDown(*grid, "CA001")); // closed now
    ASSERT_TRUE(grid->cellEdit().end());
    EXPECT_EQ(grid->columns().column("Kind")->value().toString(), "CA001");
}

// On a display a list opened by typing holds the keyboard and hands the cell its keys. Enter picks
// the row the typed text begins or the arrows moved to; a typed code that begins no row picks
// nothing: the list closes, the code stays in the cell's edit, typing on opens the list again and
// Enter with the list closed ends the edit. Leaving
// the cell by Tab closes the list, so the keys typed next go into the next cell; a list whose cell
// the grid left another way writes nothing.
TEST_F(ControlsFixture, OpenListServesOnlyItsCellAndEnterPicksOnlyTheRowMeant)
{
    CodeList list(db);
    ui::DropDownGrid& ddt = list.ddt;
    int picks = 0;
    QObject::connect(&ddt, &ui::DropDownGrid::picked, [&](const ui::ListRow&) { ++picks; });
    auto* kind = grid->columns().column("Kind");
    kind->setDropDown(&ddt);
    kind->setAutoDropDown(true);
    grid->resize(700, 300);
    grid->show();
    QApplication::setActiveWindow(grid.get());
    grid->setFocus();
    const auto startIn = [&](int row) {
        grid->rowEdit()->dropCells();
        ASSERT_TRUE(grid->setCurrentCell(row, 2));
        grid->setFocus();
    };

    // A code that begins no row: nothing picked or meant, the typed text stays.
    startIn(0);
    sendKeyAsDelivered(Qt::Key_Z, 'z');
    ASSERT_TRUE(ddt.isOpen());
    EXPECT_FALSE(ddt.currentRow().isValid());
    sendKeyAsDelivered(Qt::Key_Return);
    EXPECT_FALSE(ddt.isOpen());
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(grid->cellEdit().text(), "z");
    // Typing on in the open cell opens the list again; Esc closes it, Enter ends the edit.
    sendKeyAsDelivered(Qt::Key_Q, 'q');
    EXPECT_TRUE(ddt.isOpen());
    sendKeyAsDelivered(Qt::Key_Escape);
    EXPECT_FALSE(ddt.isOpen());
    sendKeyAsDelivered(Qt::Key_Return);
    EXPECT_FALSE(grid->cellEdit().active());
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(grid->cellText(0, "Kind"), "zq");

    // Arrowed to after typing: picked; typed and found: picked.
    startIn(1);
    sendKeyAsDelivered(Qt::Key_A, 'a');
    ASSERT_TRUE(ddt.isOpen());
    sendKeyAsDelivered(Qt::Key_Down);
    sendKeyAsDelivered(Qt::Key_Return);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(grid->cellText(1, "Kind"), "AC200");
    startIn(1);
    sendKeyAsDelivered(Qt::Key_B, 'b');
    sendKeyAsDelivered(Qt::Key_Return);
    EXPECT_EQ(picks, 2);
    EXPECT_EQ(grid->cellText(1, "Kind"), "BX001");

    // Tab leaves the cell: the list closes and the next keys go into the next cell.
    startIn(2);
    sendKeyAsDelivered(Qt::Key_C, 'c');
    ASSERT_TRUE(ddt.isOpen());
    sendKeyAsDelivered(Qt::Key_Tab);
    EXPECT_FALSE(ddt.isOpen());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(grid->col(), 3);
    sendKeyAsDelivered(Qt::Key_7, '7');
    sendKeyAsDelivered(Qt::Key_Return);
    EXPECT_EQ(picks, 2);
    EXPECT_EQ(grid->cellText(2, "Kind"), "c");
    EXPECT_EQ(grid->cellText(2, "Number"), "7");

    // The grid moved to another row under the open list (its data control moved): Enter in the
    // list writes into no row.
    startIn(0);
    sendKeyAsDelivered(Qt::Key_A, 'a');
    ASSERT_TRUE(ddt.isOpen());
    grid->cellEdit().cancel();
    ASSERT_TRUE(dat->moveTo(3));
    ASSERT_EQ(grid->row(), 3);
    ddt.pickCurrent();
    EXPECT_FALSE(ddt.isOpen());
    EXPECT_EQ(picks, 2);
    EXPECT_FALSE(grid->rowEdit()->cellsChanged());
    EXPECT_EQ(grid->cellText(3, "Kind"), "RT");
}

// The grid reads only the rows it shows: 100,000 rows open at once and scrolling to the end reads
// the last rows, not the ones between.
TEST(GridLarge, HundredThousandRowsAreFetchedAsTheyComeIntoView)
{
    QTemporaryDir dir;
    engine::DBEngine eng;
    engine::Database db = eng.createDatabase(dir.filePath("big.db"));
    db.executeScript("CREATE TABLE big (id LONG PRIMARY KEY, name TEXT(20));"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
                     " INSERT INTO big SELECT i, 'row ' || i FROM n;");
    ui::DataControl dat;
    dat.setDatabase(db);
    dat.setRecordSource("SELECT * FROM big ORDER BY id");
    ui::RecordGrid grid;
    grid.columns().add("Id", "id");
    grid.columns().add("Name", "name");
    grid.columns().add("Probe");
    QSet<int> fetched;
    grid.fetches().setUnboundColumnFetch([&](int row, const engine::Bookmark&, int, QVariant& value) {
        fetched.insert(row);
        value = row;
    });
    grid.setDataControl(&dat);
    dat.refresh();
    grid.resize(400, 300);
    grid.show();
    grid.grab(); // paints the rows in view
    EXPECT_EQ(grid.dataRowCount(), 100000);
    grid.scrollToBottom();
    grid.grab();
    EXPECT_LT(fetched.size(), 200);
    EXPECT_TRUE(fetched.contains(99999));
    EXPECT_EQ(grid.cellText(99999, "Name"), "row 100000");
    EXPECT_EQ(grid.cellText(50000, "Id"), "50001");
}

// A heading wider than its column wraps on two lines in a band tall enough for them (nothing cut or
// elided), and the grid's caption stands in a bar above the headings.
TEST_F(ControlsFixture, HeadingsWrapToFitAndTheCaptionStandsAboveThem)
{
    ui::installClassicFonts();
    grid->setFont(QApplication::font());
    grid->horizontalHeader()->setFont(QApplication::font());
    const QString heading = QStringLiteral("Org Level 1 Abbrev");
    grid->column(2)->setCaption(heading);
    grid->column(2)->setWidth(1400);
    grid->setCaption(QStringLiteral("Users' Organizations"));
    grid->resize(640, 300);
    grid->show();
    QCoreApplication::processEvents();

    QHeaderView* h = grid->horizontalHeader();
    const QFontMetrics fm(h->font());
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const int room = h->sectionSize(2) - 2 * margin;
    ASSERT_GT(fm.horizontalAdvance(heading), room) << "the heading would fit on one line: the case tests nothing";
    const QRect wrapped = fm.boundingRect(QRect(0, 0, room, 1000), Qt::AlignCenter | Qt::TextWordWrap, heading);
    EXPECT_LE(wrapped.width(), room);
    EXPECT_GE(wrapped.height(), 2 * fm.height());
    EXPECT_GE(h->height(), wrapped.height() + 2 * margin);
    EXPECT_EQ(h->textElideMode(), Qt::ElideNone);
    EXPECT_TRUE(h->defaultAlignment().toInt() & Qt::TextWordWrap);

    QLabel* bar = grid->captionBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->text(), "Users' Organizations");
    EXPECT_GE(bar->contentsRect().width(), fm.horizontalAdvance(bar->text()));
    EXPECT_LE(bar->geometry().bottom(), h->geometry().top());
    EXPECT_GE(grid->viewport()->geometry().top(), h->geometry().bottom());
    grid->setCaption(QString());
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
}

// A grid of two heading lines has a heading band two text lines high, whatever its captions; one of
// one heading line is one line high until a caption breaks on two.
TEST_F(ControlsFixture, TwoHeadingLinesMakeTheBandTwoLinesHigh)
{
    grid->resize(640, 300);
    grid->show();
    QHeaderView* h = grid->horizontalHeader();
    const QFontMetrics fm(h->font());
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const int twoLines = fm.lineSpacing() + fm.height() + 2 * margin;
    struct Case {
        int headLines;
        const char* caption; // of the last column
        bool twoLinesHigh;
    };
    const Case cases[] = {
        {1, "Number", false},
        {2, "Number", true},
        {1, "Phone\rNumber", true},
        {2, "Phone\rNumber", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.headLines << " line(s), " << c.caption);
        grid->column(3)->setCaption(QString::fromLatin1(c.caption));
        grid->columns().setHeadLines(c.headLines);
        QCoreApplication::processEvents();
        if (c.twoLinesHigh)
            EXPECT_GE(h->height(), twoLines);
        else
            EXPECT_LT(h->height(), twoLines);
        EXPECT_GE(grid->viewport()->geometry().top(), h->geometry().bottom()); // the rows start under it
    }
}

// A captioned grid too short for its rows: its vertical scroll bar starts under the caption bar, and
// a click where its up arrow shows scrolls the rows up.
TEST_F(ControlsFixture, TheCaptionBarLeavesTheScrollBarsUpArrowClear)
{
    grid->setCaption(QStringLiteral("Codes"));
    grid->resize(300, grid->captionBar()->sizeHint().height() + grid->horizontalHeader()->sizeHint().height() + 2 * grid->rowHeight(0));
    grid->show();
    QCoreApplication::processEvents();
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_GE(bar->mapTo(grid.get(), QPoint()).y(), grid->captionBar()->geometry().bottom());
    bar->setValue(bar->maximum());
    const QPoint arrow = bar->mapTo(grid.get(), QPoint(bar->width() / 2, bar->width() / 2));
    QWidget* hit = grid->childAt(arrow);
    ASSERT_TRUE(hit);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(grid.get(), arrow));
    EXPECT_EQ(bar->value(), bar->maximum() - bar->singleStep());
    grid->hide();
}

// Shown and resized again and again, a grid keeps its rows area inside itself and at least a row
// high, with a caption bar above the headings or without one.
TEST_F(ControlsFixture, RowsAreaStaysInsideTheGridThroughResizes)
{
    for (const QString& caption : {QStringLiteral("Users' Organizations"), QString()}) {
        SCOPED_TRACE(caption.isEmpty() ? "without a caption" : "with a caption");
        grid->setCaption(caption);
        grid->resize(400, 200);
        grid->show();
        QCoreApplication::processEvents();
        for (const QSize size : {QSize(420, 220), QSize(380, 160), QSize(500, 260), QSize(400, 200), QSize(400, 200)}) {
            grid->resize(size);
            QCoreApplication::processEvents();
            const QRect rows = grid->viewport()->geometry();
            EXPECT_TRUE(grid->rect().contains(rows)) << size.width() << 'x' << size.height();
            EXPECT_GE(rows.height(), grid->rowHeight(0)) << size.width() << 'x' << size.height();
            EXPECT_GE(rows.top(), grid->horizontalHeader()->geometry().bottom());
            if (!caption.isEmpty()) {
                EXPECT_GE(grid->horizontalHeader()->geometry().top(), grid->captionBar()->geometry().bottom());
            }
        }
        // The first rows show: the row at the top of the rows area is the first.
        EXPECT_EQ(grid->rowAt(0), 0);
        grid->hide();
    }
}

// Columns a scroll bar's width or less wider than the rows area: the last one gives up its spare
// room, so no scroll bar across the grid takes the rows' height; when they overflow by more, or once
// the grid is wide again, it keeps its own width, and a width the user dragged it to stays.
TEST_F(ControlsFixture, TheLastColumnGivesUpItsSpareRoomRatherThanABarAcross)
{
    grid->columns().add("Wide", "name", 3000);
    const int wide = grid->columnWidth(4);
    int others = 0;
    for (int c = 0; c < 4; ++c)
        others += grid->columnWidth(c);
    grid->show();
    const auto layOut = [&](int width) {
        grid->resize(width, 200);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    layOut(others + wide + grid->verticalHeader()->width() + 2 * grid->frameWidth() - 7);
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    EXPECT_EQ(grid->columnWidth(4), wide - 7);
    for (int row = 0; row < grid->dataRowCount(); ++row)
        EXPECT_LE(platform::ui::gridCellNeed(grid.get(), grid->model()->index(row, 4)), grid->columnWidth(4)) << row;
    layOut(others + grid->verticalHeader()->width() + 40);
    EXPECT_TRUE(grid->horizontalScrollBar()->isVisible());
    EXPECT_EQ(grid->columnWidth(4), wide);
    layOut(others + wide + 200);
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    EXPECT_EQ(grid->columnWidth(4), wide);
    grid->setColumnWidth(4, wide + 100);
    layOut(others + wide + 200);
    EXPECT_EQ(grid->columnWidth(4), wide + 100);
    grid->hide();
}

// A cell too narrow for its text shows it on one line, its end left out: an incident number is
// never broken at its dash, leaving only its first letters ("ZX-…"). Read from the cell as drawn:
// the text's ink runs on to the column's end.
TEST_F(ControlsFixture, ACellShowsItsTextOnOneLine)
{
    db.execute(engine::SqlFragment("UPDATE tbl_codes SET name = 'ZX-ABCDEF-GHIJKL' WHERE code = 'AB123'"));
    dat->refresh();
    grid->resize(500, 200);
    grid->show();
    const QFontMetrics fm(grid->font());
    const int column = grid->columns().column("Name")->index();
    grid->setColumnWidth(column, fm.horizontalAdvance(QStringLiteral("ZX-ABCDEF-GH")));
    QApplication::processEvents();
    const QImage cell = grid->viewport()->grab(grid->visualRect(grid->model()->index(0, column))).toImage();
    const QColor paper = cell.pixelColor(0, 0);
    int inkRight = -1;
    for (int x = 0; x < cell.width() - 1; ++x)
        for (int y = 1; y < cell.height() - 1; ++y)
            if (cell.pixelColor(x, y) != paper)
                inkRight = std::max(inkRight, x);
    EXPECT_GT(inkRight, fm.horizontalAdvance(QStringLiteral("ZX-ABCDEF"))) << "ink ends at " << inkRight;
}

// A drop-down list opens under its box, and over it where the screen has no room below; it never
// runs off the screen.
TEST_F(ControlsFixture, ADropDownListStaysOnTheScreen)
{
    CodeList list(db);
    ui::DropDownGrid& ddt = list.ddt;
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    auto* box = new QLabel(QStringLiteral("box"), &window);
    box->setGeometry(0, 0, 120, 20);
    for (const int top : {room.top() + 40, room.bottom() - 60}) {
        SCOPED_TRACE(top);
        window.setGeometry(room.left() + 20, top, 200, 20);
        window.show();
        QApplication::processEvents();
        ddt.openUnder(box);
        const QRect opened = ddt.frameGeometry();
        const QRect anchor(box->mapToGlobal(QPoint(0, 0)), box->size());
        EXPECT_TRUE(room.contains(opened)) << opened.top() << " " << opened.bottom();
        EXPECT_FALSE(opened.intersects(anchor));
        EXPECT_EQ(opened.top() > anchor.top(), top < room.center().y());
        ddt.close();
    }
}

// On a display a press outside an open list goes to the list first (it holds the mouse): the list
// closes and the press still reaches what it was aimed at, as with no list open. A search box takes
// the focus and the keys typed next, a button clicks, another cell of the grid becomes current;
// nothing typed after the click lands in the cell the list served. So whether the release comes
// after the press is handed on or before it, and when the button is still held as the press is
// handed on, so that the window system sends its release to the list's window, which took the press.
TEST_F(ControlsFixture, APressOutsideAnOpenListReachesWhatItWasAimedAt)
{
    CodeList list(db);
    ui::DropDownGrid& ddt = list.ddt;
    auto* kind = grid->columns().column("Kind");
    kind->setDropDown(&ddt);
    kind->setAutoDropDown(true);
    auto* search = new QLineEdit;
    auto* update = new QPushButton(QStringLiteral("Update"));
    auto* toolbar = new QToolBar;
    QAction* undo = toolbar->addAction(QStringLiteral("Undo"));
    GridInWindow shown(grid.get(), {search, update, toolbar});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    int clicks = 0;
    QObject::connect(update, &QPushButton::clicked, [&] { ++clicks; });
    QObject::connect(undo, &QAction::triggered, [&] { ++clicks; });
    const QModelIndex otherCell = grid->model()->index(3, 1);

    struct Case {
        const char* name;
        std::function<void(Tap)> click;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"the search box",
         [&](Tap tap) { clickThroughPopup(search, search->rect().center(), tap); },
         [&] {
             EXPECT_EQ(QApplication::focusWidget(), search);
             typeAsDelivered("hara");
             EXPECT_EQ(search->text(), "hara");
             EXPECT_EQ(grid->cellText(1, "Kind"), "b");
         }},
        {"a button",
         [&](Tap tap) { clickThroughPopup(update, update->rect().center(), tap); },
         [&] { EXPECT_EQ(clicks, 1); }},
        {"a toolbar's button",
         [&](Tap tap) {
             QWidget* button = toolbar->widgetForAction(undo);
             clickThroughPopup(button, button->rect().center(), tap);
         },
         [&] { EXPECT_EQ(clicks, 1); }},
        {"another cell",
         [&](Tap tap) { clickThroughPopup(grid->viewport(), grid->visualRect(otherCell).center(), tap); },
         [&] {
             EXPECT_EQ(grid->row(), 3);
             EXPECT_EQ(grid->col(), 1);
             EXPECT_EQ(grid->cellText(1, "Kind"), "b");
         }},
    };
    const std::pair<Tap, const char*> taps[] = {
        {Tap::Slow, ""}, {Tap::Quick, " (quick click)"}, {Tap::HeldPastTheHandOn, " (released on the list's window)"}};
    for (const auto& [tap, how] : taps) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + how);
            grid->rowEdit()->dropCells();
            search->clear();
            clicks = 0;
            ASSERT_TRUE(grid->setCurrentCell(1, 2));
            grid->setFocus(Qt::MouseFocusReason);
            sendKeyAsDelivered(Qt::Key_B, 'b');
            ASSERT_TRUE(ddt.isOpen());
            ASSERT_EQ(QApplication::activePopupWidget(), &ddt);
            c.click(tap);
            EXPECT_FALSE(ddt.isOpen());
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            c.check();
            grid->cellEdit().cancel();
        }
    }
}
