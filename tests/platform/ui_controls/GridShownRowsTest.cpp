// A row counts as shown only when the grid paints it in sight (or bound boxes show it): a selected
// row out of sight that another workstation changed is refused however the grid reads it meanwhile
// (a measure, a re-read, an accessibility query), and a row painted again in sight after a re-read
// is judged by what it showed then.
#include "ControlsFixture.h"

#include "platform/ui/GridCellStyle.h"
#include "platform/ui/GridModel.h"
#include "support/GridDriver.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QLineEdit>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <set>

using namespace platform;

namespace {

// 300 rows C001 .. C300 and a grid of their code, name (grown to its data) and number, in a window
// that shows about fifteen of them.
class ShownRows : public ControlsFixture {
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        theirs = engine.openDatabase(file);
        freshRows();
        grid->columns().clear();
        grid->columns().add("*Code", "code", 900);
        grid->columns().add("Name", "name", 1500)->setGrowsToData(true);
        grid->columns().add("N", "n", 1200);
        dat->refresh();
    }
    void TearDown() override
    {
        theirs.close();
        ControlsFixture::TearDown();
    }
    void freshRows()
    {
        db.execute("DELETE FROM tbl_codes");
        db.execute("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 300) "
                   "INSERT INTO tbl_codes (code, name, n) SELECT printf('C%03d', i), 'Name ' || i, i FROM s");
    }
    // What the user sees now painted.
    void paint()
    {
        QCoreApplication::processEvents();
        grid->grab();
    }
    // How many of rows 1 and 251 are stored.
    int selectedLeft() { return db.lookup("SELECT count(*) FROM tbl_codes WHERE code IN ('C001', 'C251')").toInt(); }

    engine::Database theirs;
};

} // namespace

// Rows 1 and 251 selected, row 1 out of sight (seen when it was selected, or never on the screen)
// and held by no window; another workstation changes it; the grid reads it each way it can without
// painting it in sight: the delete of the selection is refused and nothing goes. Read again and
// painted in sight, the rows go.
TEST_F(ShownRows, ASelectedRowOutOfSightIsJudgedAsLastPaintedWhateverReadsIt)
{
    const auto nameColumn = [this] { return grid->columns().column("Name")->index(); };
    struct Case {
        const char* name;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"a width measure of every row", [&] {
             for (int row = 0; row < grid->model()->rowCount(); ++row)
                 ui::gridCellNeed(grid.get(), grid->model()->index(row, nameColumn()));
         }},
        {"a column-look change", [&] { grid->columns().column("Name")->setWidth(1700); }},
        {"a column fitted to its rows (its heading's divider double-clicked)", [&] { grid->resizeColumnToContents(nameColumn()); }},
        {"resizes", [&] {
             // Through the widths where the last column is narrowed to fit and measured on its rows.
             for (int width = 260; width <= 700; width += 3) {
                 grid->window()->resize(width, 400);
                 paint();
             }
         }},
        {"a refetch", [&] { grid->refetch(); }},
        {"the rows read again in place", [&] { dat->rereadRows({0, 250}); }},
        {"an accessibility read of every cell", [&] {
             QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid.get());
             ASSERT_NE(table, nullptr);
             ASSERT_NE(table->tableInterface(), nullptr);
             int read = 0;
             for (int row = 0; row < grid->dataRowCount(); ++row) {
                 for (int col = 0; col < grid->columnCount(); ++col) {
                     if (QAccessibleInterface* cell = table->tableInterface()->cellAt(row, col); cell && !cell->text(QAccessible::Name).isEmpty())
                         ++read;
                 }
             }
             EXPECT_EQ(read, 3 * grid->dataRowCount());
             // The next case's rows are other rows: its interface is made anew.
             QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(table));
         }},
    };
    for (const Case& c : cases) {
        for (const bool seen : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (seen ? ", row 1 seen when selected" : ", row 1 never on the screen"));
            freshRows();
            dat->refresh();
            grid->columns().column("Name")->setWidth(1500);
            GridInWindow shown(grid.get(), {});
            if (seen) {
                paint();
                ASSERT_TRUE(grid->selection().selectRows({0}));
                paint();
            } else {
                grid->scrollToBottom(); // before anything is painted
            }
            // The current row far below, as a click on row 251 leaves it: no window holds row 1.
            ASSERT_TRUE(grid->setCurrentCell(250, 0));
            paint();
            ASSERT_TRUE(grid->selection().selectRows(seen ? QList<int>{250} : QList<int>{0, 250}, seen));
            paint();
            ASSERT_EQ(grid->selection().bookmarks().size(), 2);
            ASSERT_GT(grid->verticalScrollBar()->value(), 10); // row 1 out of sight
            theirs.execute("UPDATE tbl_codes SET name = 'Theirs' WHERE code = 'C001'");

            c.read();
            paint();
            EXPECT_EQ(failure([&] { grid->deleteSelected(); }), engine::err::WriteConflict);
            EXPECT_EQ(selectedLeft(), 2);
            EXPECT_EQ(db.lookup("SELECT name FROM tbl_codes WHERE code = 'C001'").toString(), "Theirs");

            // Read again and painted in sight: what the user now saw is what the delete finds.
            grid->refetch();
            grid->scrollToTop();
            paint();
            EXPECT_EQ(grid->cellText(0, "Name"), "Theirs");
            EXPECT_EQ(failure([&] { grid->deleteSelected(); }), 0);
            EXPECT_EQ(selectedLeft(), 0);
            engine.errors().clear();
        }
    }
}

// The current row counts as kept like a selected one: out of sight (scrolled away, the selection on
// other rows), changed by another workstation, then read again without being painted, a write of it
// is refused and the other's value stays, whether set from code or typed into its cell (a paint of
// the row with its cell open, once the row is scrolled into sight, shows the edit, not the other's
// value). Painted in sight after the re-read, before the edit began, the write goes.
TEST_F(ShownRows, TheCurrentRowOutOfSightIsJudgedAsLastPainted)
{
    struct Case {
        const char* name;
        bool selectionElsewhere;
        std::function<void()> reread;
    };
    const Case cases[] = {
        {"scrolled away, a refetch", false, [&] { grid->refetch(); }},
        {"scrolled away, the rows read again in place", false, [&] { dat->rereadRows({0}); }},
        {"the selection on other rows, a refetch", true, [&] { grid->refetch(); }},
        {"the selection on other rows, the rows read again in place", true, [&] { dat->rereadRows({250, 260}); }},
    };
    for (const Case& c : cases) {
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (typed ? ", typed into its cell" : ", set from code"));
            freshRows();
            dat->refresh();
            grid->columns().column("Name")->setWidth(1500);
            GridInWindow shown(grid.get(), {});
            paint();
            ASSERT_TRUE(grid->setCurrentCell(0, grid->columns().column("Name")->index()));
            paint();
            if (c.selectionElsewhere) {
                grid->scrollToBottom();
                paint();
                ASSERT_TRUE(grid->selection().selectRows({250, 260}));
            }
            grid->scrollToBottom();
            paint();
            ASSERT_EQ(dat->position(), 0);
            ASSERT_GT(grid->verticalScrollBar()->value(), 10); // row 1 out of sight
            theirs.execute("UPDATE tbl_codes SET name = 'Theirs' WHERE code = 'C001'");

            c.reread();
            paint();
            const auto write = [&] {
                return failure([&] {
                    if (typed) {
                        // The keys a user types, to the grid: the first opens the cell. The row is
                        // then scrolled into sight (the user goes to the cell typed into): painted
                        // with its cell open, it shows the edit, not the other's value.
                        testsupport::gridsteps::typeText(*grid, QStringLiteral("Mine"));
                        ASSERT_TRUE(grid->cellEdit().active());
                        paint();
                        grid->scrollToTop();
                        paint();
                        const QModelIndex cell = grid->model()->index(0, grid->columns().column("Name")->index());
                        ASSERT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(cell)));
                    } else {
                        grid->rowEdit()->setCell(grid->columns().column("Name")->index(), QStringLiteral("Mine"));
                    }
                    grid->rowEdit()->commit();
                });
            };
            EXPECT_EQ(write(), engine::err::WriteConflict);
            grid->rowEdit()->takeBackRecord();
            EXPECT_EQ(db.lookup("SELECT name || '|' || n FROM tbl_codes WHERE code = 'C001'").toString(), "Theirs|1");

            // Painted in sight: what the user now saw is what the write finds.
            grid->refetch();
            grid->scrollToTop();
            paint();
            EXPECT_EQ(grid->cellText(0, "Name"), "Theirs");
            EXPECT_EQ(write(), 0);
            EXPECT_EQ(db.lookup("SELECT name || '|' || n FROM tbl_codes WHERE code = 'C001'").toString(), "Mine|1");
            engine.errors().clear();
        }
    }
}

// A row written here, then changed by another workstation: after this workstation's own add (the
// grid reads its rows anew) the row painted in sight shows the other's change, and an edit of it is
// judged by what it shows, no conflict. Not painted again, the write is refused.
TEST_F(ShownRows, ARowWrittenHereIsJudgedByWhatTheGridShowsOnceRepainted)
{
    for (const bool paintedAgain : {true, false}) {
        SCOPED_TRACE(paintedAgain ? "painted again" : "not painted again");
        freshRows();
        dat->refresh();
        GridInWindow shown(grid.get(), {});
        paint();
        ASSERT_TRUE(testsupport::editCell(*grid, 4, "Name", "Mine"));
        ASSERT_TRUE(grid->rowEdit()->commit());
        paint();
        theirs.execute("UPDATE tbl_codes SET n = 500 WHERE code = 'C005'");
        ASSERT_TRUE(grid->goToAddNewRow());
        ASSERT_TRUE(testsupport::editCell(*grid, grid->dataRowCount(), "*Code", "ZZ1"));
        ASSERT_TRUE(grid->rowEdit()->commit());
        paint(); // the rows at the end: row 5 is out of sight
        if (paintedAgain) {
            grid->scrollToTop();
            paint();
            EXPECT_EQ(grid->cellText(4, "N"), "500");
        }
        const int error = failure([&] {
            ASSERT_TRUE(dat->moveTo(4));
            grid->rowEdit()->setCell(grid->columns().column("Name")->index(), QStringLiteral("Again"));
            grid->rowEdit()->commit();
        });
        EXPECT_EQ(error, paintedAgain ? 0 : engine::err::WriteConflict);
        EXPECT_EQ(db.lookup("SELECT name || '|' || n FROM tbl_codes WHERE code = 'C005'").toString(),
                  paintedAgain ? "Again|500" : "Mine|500");
        grid->rowEdit()->takeBackRecord();
        engine.errors().clear();
    }
}

// A record shown again in bound boxes the user sees counts as shown, box by box: written here,
// changed elsewhere in its number, read again and shown in the boxes, a second save goes when the
// number's box is in sight (or comes into sight: its page shown), and is refused while that box is
// on a page not shown, which keeps what was written. Refused, then read again after the message,
// the next save goes.
TEST_F(ShownRows, ARecordShownInBoundBoxesIsJudgedBoxByBox)
{
    enum class Number { InSight, PageNotShown, PageShownLater };
    const struct {
        const char* name;
        Number number;
    } cases[] = {{"the number's box in sight", Number::InSight},
                 {"the number's box on a page not shown", Number::PageNotShown},
                 {"the number's page shown before the save", Number::PageShownLater}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshRows();
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* name = new QLineEdit(&window);
        auto* page = new QWidget(&window);
        auto* number = new QLineEdit(page);
        (new QVBoxLayout(page))->addWidget(number);
        layout->addWidget(name);
        layout->addWidget(page);
        dat->bindField(name, "name");
        dat->bindField(number, "n");
        dat->refresh();
        window.show();
        page->setVisible(c.number == Number::InSight);
        name->setText("Mine");
        ASSERT_TRUE(dat->update());
        theirs.execute("UPDATE tbl_codes SET n = 500 WHERE code = 'C001'");
        dat->showStoredRecord(); // read again (after a save, a move away and back)
        EXPECT_EQ(number->text(), "500");
        if (c.number == Number::PageShownLater)
            page->show();
        name->setText("Again");
        const int error = failure([&] { dat->update(); });
        EXPECT_EQ(error, c.number == Number::PageNotShown ? engine::err::WriteConflict : 0);
        if (error != 0) {
            EXPECT_EQ(db.lookup("SELECT name || '|' || n FROM tbl_codes WHERE code = 'C001'").toString(), "Mine|500");
            dat->showStoredRecord(); // the multi-user message's re-read
            name->setText("Again");
            EXPECT_EQ(failure([&] { dat->update(); }), 0);
        }
        EXPECT_EQ(db.lookup("SELECT name || '|' || n FROM tbl_codes WHERE code = 'C001'").toString(), "Again|500");
        dat->updateControls();
        dat->unbindField(name);
        dat->unbindField(number);
        engine.errors().clear();
    }
}

namespace {

// The same rows in a window showing about fifteen of them, with selectors to click as the mouse does.
class ShownBlocks : public ShownRows {
protected:
    void clickSelector(int row, Qt::KeyboardModifiers keys)
    {
        QHeaderView* selectors = grid->verticalHeader();
        QCoreApplication::processEvents();
        const QPoint at(selectors->width() / 2, selectors->sectionViewportPosition(row) + selectors->sectionSize(row) / 2);
        ASSERT_TRUE(selectors->viewport()->rect().contains(at)) << "row " << row << " in sight";
        QTest::mouseClick(selectors->viewport(), Qt::LeftButton, keys, at);
        QCoreApplication::processEvents();
    }
    void scrollTo(int top)
    {
        grid->verticalScrollBar()->setValue(top);
        paint();
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const engine::Bookmark& b : grid->selection().bookmarks())
            rows << grid->model()->rowOfBookmark(b);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Rows left of the first count from row index `from` (as code C001 is row 0).
    int storedOf(int from, int count)
    {
        return db.lookup(engine::SqlFragment("SELECT count(*) FROM tbl_codes WHERE code BETWEEN ? AND ?",
                                             {QStringLiteral("C%1").arg(from + 1, 3, 10, QLatin1Char('0')),
                                              QStringLiteral("C%1").arg(from + count, 3, 10, QLatin1Char('0'))}))
            .toInt();
    }
};

} // namespace

// A row joins a selection with what this workstation last painted of it, whichever way it joins:
// painted, then scrolled out of sight, then changed elsewhere, the block's delete is refused and
// nothing goes; never painted (scrolled past by the bar) when it joins after the change, it is taken
// as stored then and the block goes. The program's own selection and the view's selection model
// take the same path as the selectors.
TEST_F(ShownBlocks, ARowJoiningASelectionIsTakenAsLastPainted)
{
    struct Way {
        const char* name;
        std::function<void(int first, int last)> select; // the block from the anchor row to the last
    };
    const Way ways[] = {
        {"Shift+click on the last selector", [&](int, int last) { clickSelector(last, Qt::ShiftModifier); }},
        {"the program's own selection", [&](int first, int last) {
             QList<int> rows;
             for (int row = first; row <= last; ++row)
                 rows << row;
             ASSERT_TRUE(grid->selection().selectRows(rows));
         }},
        {"the view's selection model", [&](int first, int last) {
             grid->selectionModel()->select(QItemSelection(grid->model()->index(first, 0), grid->model()->index(last, 0)),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
         }},
    };
    for (const Way& way : ways) {
        for (const bool painted : {true, false}) {
            SCOPED_TRACE(testing::Message() << way.name << (painted ? ", the changed row painted before" : ", the changed row never painted"));
            freshRows();
            dat->refresh();
            GridInWindow shown(grid.get(), {});
            paint();
            // The anchor row clicked in sight; the grid then moved by its bar far below.
            clickSelector(1, Qt::NoModifier);
            scrollTo(40);
            ASSERT_GT(grid->verticalScrollBar()->value(), 20);
            const int changed = painted ? 4 : 25; // rows 0-14 were painted, 15-39 never
            theirs.execute(engine::SqlFragment("UPDATE tbl_codes SET name = 'Theirs' WHERE code = ?",
                                               {QStringLiteral("C%1").arg(changed + 1, 3, 10, QLatin1Char('0'))}));
            way.select(1, 45);
            ASSERT_EQ(selectedRows().size(), 45);
            const int error = failure([&] { grid->deleteSelected(); });
            EXPECT_EQ(error, painted ? engine::err::WriteConflict : 0);
            EXPECT_EQ(storedOf(1, 45), painted ? 45 : 0);
            EXPECT_EQ(db.lookup(engine::SqlFragment("SELECT count(*) FROM tbl_codes WHERE name = 'Theirs'")).toInt(), painted ? 1 : 0);
            engine.errors().clear();
        }
    }
}

// Only what the user could read counts as shown: a cell whose full height is in sight and whose
// full width (or the rows area's full width) is. Row 11 selected and seen whole; another
// workstation changes its first and last columns; read again, it is painted with the last column out
// of sight sideways, or with three pixels of it at the bottom edge: the block's delete is refused.
// Painted whole after the change, or seen cell by cell across a sideways scroll, it goes.
TEST_F(ShownBlocks, OnlyCellsReadWholeCountAsShown)
{
    enum class After { LastColumnOutOfSight, CutAtTheBottom, Whole, CellByCellSideways };
    const struct {
        const char* name;
        After after;
        bool refused;
    } cases[] = {
        {"the changed last column scrolled out of sight", After::LastColumnOutOfSight, true},
        {"the row cut at the bottom edge", After::CutAtTheBottom, true},
        {"painted whole after the change", After::Whole, false},
        {"seen cell by cell across a sideways scroll", After::CellByCellSideways, false},
    };
    grid->columns().column("Name")->setGrowsToData(false);
    grid->columns().column("Name")->setWidth(4000);
    const int row = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshRows();
        dat->refresh();
        GridInWindow shown(grid.get(), {});
        shown.window.resize(900, 400); // every column in sight
        paint();
        clickSelector(row, Qt::NoModifier);
        theirs.execute("UPDATE tbl_codes SET code = 'C011x', n = 500 WHERE code = 'C011'");
        grid->refetch();
        QScrollBar* across = grid->horizontalScrollBar();
        const QModelIndex number = grid->model()->index(row, grid->columns().column("N")->index());
        switch (c.after) {
        case After::LastColumnOutOfSight:
            shown.window.resize(250, 400); // the rows area narrower than its columns
            across->setValue(0);
            paint();
            ASSERT_FALSE(grid->viewport()->rect().contains(grid->visualRect(number)));
            break;
        case After::CutAtTheBottom: {
            // The rows area three pixels into the row.
            const int height = grid->viewport()->height();
            shown.window.resize(900, shown.window.height() - height + grid->rowViewportPosition(row) + 3);
            paint();
            ASSERT_EQ(grid->viewport()->height(), grid->rowViewportPosition(row) + 3);
            break;
        }
        case After::Whole:
            paint();
            break;
        case After::CellByCellSideways:
            shown.window.resize(250, 400);
            paint();
            ASSERT_GT(across->maximum(), 0);
            for (int at = 0; at <= across->maximum(); ++at) {
                across->setValue(at);
                paint();
            }
            ASSERT_TRUE(grid->viewport()->rect().contains(grid->visualRect(number)));
            break;
        }
        // Row 251 joins the selection (the grid far below, its selector Shift+clicked).
        ASSERT_TRUE(grid->selection().selectRows({row, 250}));
        const int error = failure([&] { grid->deleteSelected(); });
        EXPECT_EQ(error, c.refused ? engine::err::WriteConflict : 0);
        EXPECT_EQ(db.lookup("SELECT count(*) FROM tbl_codes WHERE code IN ('C011x', 'C251')").toInt(), c.refused ? 2 : 0);
        engine.errors().clear();
    }
}

namespace {

// Notes each cell the grid draws whole in its rows area, with the text drawn: what a user could
// have read, cell by cell.
class PaintedCells : public QProxyStyle {
public:
    PaintedCells(ui::RecordGrid* grid, std::function<void(const QModelIndex& index, const QString& text)> read)
        : QProxyStyle(grid->style()->name()), mGrid(grid), mRead(std::move(read))
    {
        setParent(grid);
        grid->setStyle(this);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        if (element != CE_ItemViewItem || !item || widget != mGrid)
            return;
        const QRect area = mGrid->viewport()->rect();
        const QRect cell = item->rect;
        const bool tall = cell.top() >= area.top() && cell.bottom() <= area.bottom();
        const bool wide = (cell.left() >= area.left() && cell.right() <= area.right()) || (cell.left() <= area.left() && cell.right() >= area.right());
        if (tall && wide)
            mRead(item->index, item->text);
    }

private:
    ui::RecordGrid* mGrid;
    std::function<void(const QModelIndex&, const QString&)> mRead;
};

} // namespace

// Random sequences of what a screen does with its grid and data control while another workstation
// writes, against a small model of each cell's base: what the grid last painted of it whole (the
// delegate notes it), or what this workstation wrote, whichever came last; a cell never painted
// takes what is stored when its row joins the selection or becomes current. The grid scrolls up,
// down and sideways and is resized so that rows and columns are cut at its edges; rows are selected
// by the selectors (click, Ctrl, a Shift+click block from the anchor), by ranges and all at once by
// the program; the selected rows are deleted or written over by a statement checked first; the
// current row is written, in a savepoint rolled back too; the rows are read again. Every delete,
// write and check is refused exactly when a selected (or the current) row's stored cell differs
// from its base; after a refusal the handler reads the rows again and they take what is stored.
TEST_F(ShownBlocks, RandomSequencesMatchTheModel)
{
    grid->columns().column("Name")->setGrowsToData(false);
    grid->columns().column("Name")->setWidth(3600);
    for (const quint32 seed : {11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        db.execute("DELETE FROM tbl_codes");
        db.execute("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 120) "
                   "INSERT INTO tbl_codes (code, name, n) SELECT printf('C%03d', i), 'Name ' || i, i FROM s");
        dat->refresh();
        GridInWindow shown(grid.get(), {});
        QRandomGenerator random(seed);
        // Each row's cells as this workstation last showed or wrote them (by key; a missing cell: no
        // base); the rows a refusal named, until the rows are read again.
        QHash<qint64, QHash<int, QString>> base;
        std::set<qint64> refusedRows;
        // What each cell painted whole showed, as the grid's style draws it.
        PaintedCells painted(grid.get(), [&](const QModelIndex& index, const QString& text) {
            if (const engine::Bookmark b = grid->model()->bookmarkAt(index.row()); b.valid)
                base[b.key][index.column()] = text;
        });
        const auto storedCells = [&](qint64 key) {
            QHash<int, QString> cells;
            const QStringList row = db.lookup(engine::SqlFragment("SELECT code || '|' || name || '|' || n FROM tbl_codes WHERE rowid = ?", {key}))
                                        .toString()
                                        .split(u'|');
            if (row.size() == 3) {
                for (int c = 0; c < 3; ++c)
                    cells[c] = row.at(c);
            }
            return cells;
        };
        const auto changedSinceBase = [&](qint64 key) {
            const QHash<int, QString> now = storedCells(key);
            for (auto it = base.value(key).cbegin(); it != base.value(key).cend(); ++it) {
                if (now.value(it.key()) != it.value())
                    return true;
            }
            return false;
        };
        const auto selectedKeys = [&] {
            std::set<qint64> keys;
            for (const engine::Bookmark& b : grid->selection().bookmarks())
                keys.insert(b.key);
            return keys;
        };
        // The rows the grid keeps: its selection and its current row; a cell without a base
        // takes what is stored now (the grid told its rows when they joined, nothing changed since).
        const auto kept = [&] {
            std::set<qint64> keys = selectedKeys();
            if (const engine::Bookmark current = grid->bookmark(); current.valid)
                keys.insert(current.key);
            return keys;
        };
        const auto join = [&] {
            for (const qint64 key : kept()) {
                const QHash<int, QString> now = storedCells(key);
                for (int c = 0; c < 3; ++c) {
                    if (!base[key].contains(c) && now.contains(c))
                        base[key][c] = now.value(c);
                }
            }
        };
        const auto readAgain = [&](bool afresh) {
            if (afresh) {
                dat->refreshKeepingRecord();
                base.clear();
            } else {
                dat->rereadRows({});
                for (const qint64 key : refusedRows)
                    base[key] = storedCells(key);
            }
            refusedRows.clear();
        };
        int refused = 0;
        int done = 0;
        const auto expectJudged = [&](int error, bool changed, const std::set<qint64>& rows, const char* what) {
            if (changed) {
                EXPECT_EQ(error, engine::err::WriteConflict) << what << ": a row changed elsewhere was written";
                ++refused;
                refusedRows.insert(rows.begin(), rows.end());
            } else {
                EXPECT_EQ(error, 0) << what << ": refused, nothing changed elsewhere";
                ++done;
            }
        };
        const auto randomRow = [&] { return static_cast<int>(random.bounded(static_cast<quint32>(grid->dataRowCount()))); };
        shown.window.resize(700, 400);
        paint();
        int added = 0;
        for (int step = 0; step < 250; ++step) {
            if (grid->dataRowCount() < 60) { // rows another workstation added, read afresh
                theirs.execute(engine::SqlFragment("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 60) "
                                                   "INSERT INTO tbl_codes (code, name, n) SELECT printf('D%03d', ? + i), 'New ' || i, i FROM s",
                                                   {added}));
                added += 60;
                readAgain(true);
                paint();
            }
            const quint32 what = random.bounded(100u);
            SCOPED_TRACE(testing::Message() << "step " << step << ", " << what);
            if (what < 25) { // scrolled up or down, sideways, the window resized: painted
                if (random.bounded(3u) == 0)
                    shown.window.resize(static_cast<int>(220 + random.bounded(500u)), static_cast<int>(150 + random.bounded(300u)));
                grid->verticalScrollBar()->setValue(static_cast<int>(random.bounded(static_cast<quint32>(grid->verticalScrollBar()->maximum() + 1))));
                grid->horizontalScrollBar()->setValue(static_cast<int>(random.bounded(static_cast<quint32>(grid->horizontalScrollBar()->maximum() + 1))));
                paint();
            } else if (what < 40) { // rows selected
                const quint32 how = random.bounded(10u);
                const int top = grid->verticalScrollBar()->value();
                const int inSight = std::max(1, grid->viewport()->height() / grid->rowHeight(0) - 1);
                const int row = std::min(grid->dataRowCount() - 1, top + static_cast<int>(random.bounded(static_cast<quint32>(inSight))));
                if (how == 0) {
                    clickSelector(row, Qt::NoModifier);
                } else if (how == 1) {
                    clickSelector(row, Qt::ControlModifier);
                } else if (how == 2) {
                    clickSelector(row, Qt::ShiftModifier); // a block from the anchor, scrolled away or not
                } else if (how < 9) {
                    const int from = randomRow();
                    QList<int> rows;
                    for (int r = from; r < std::min(grid->dataRowCount(), from + 1 + static_cast<int>(random.bounded(12u))); ++r)
                        rows << r;
                    grid->selection().selectRows(rows);
                } else {
                    QList<int> rows;
                    for (int r = 0; r < grid->dataRowCount(); ++r)
                        rows << r;
                    grid->selection().selectRows(rows); // Select All
                }
            } else if (what < 62) { // another workstation writes a row, a selected or painted one half the time
                qint64 key = 0;
                const QList<engine::Bookmark> selected = grid->selection().bookmarks();
                if (!selected.isEmpty() && random.bounded(2u) == 0)
                    key = selected.at(static_cast<qsizetype>(random.bounded(static_cast<quint32>(selected.size())))).key;
                else
                    key = grid->model()->bookmarkAt(std::min(grid->dataRowCount() - 1, grid->verticalScrollBar()->value() + static_cast<int>(random.bounded(20u)))).key;
                if (random.bounded(2u) == 0)
                    theirs.execute(engine::SqlFragment("UPDATE tbl_codes SET n = n + 1000 WHERE rowid = ?", {key}));
                else
                    theirs.execute(engine::SqlFragment("UPDATE tbl_codes SET name = ? WHERE rowid = ?", {QStringLiteral("theirs %1").arg(step), key}));
            } else if (what < 70) { // the selected rows deleted
                if (grid->selection().bookmarks().isEmpty())
                    continue;
                const std::set<qint64> selected = selectedKeys();
                const bool changed = std::any_of(selected.begin(), selected.end(), changedSinceBase);
                const int before = count();
                const int error = failure([&] { grid->deleteSelected(); });
                expectJudged(error, changed, selected, "delete of the selected rows");
                if (error != 0) {
                    EXPECT_EQ(count(), before) << "all or none";
                    readAgain(true); // the grid's handler, once the user was told: the rows as they stand
                } else {
                    for (const qint64 key : selected)
                        base.remove(key);
                }
            } else if (what < 80) { // a statement writes the selected rows, checked first in its unit
                if (grid->selection().bookmarks().isEmpty())
                    continue;
                const std::set<qint64> selected = selectedKeys();
                const bool changed = std::any_of(selected.begin(), selected.end(), changedSinceBase);
                const int error = failure([&] {
                    engine::Transaction tx(db.workspace());
                    dat->recordset().checkUnchanged(grid->selection().bookmarks());
                    for (const qint64 key : selected)
                        db.execute(engine::SqlFragment("UPDATE tbl_codes SET n = n + 1 WHERE rowid = ?", {key}));
                    tx.commit();
                });
                expectJudged(error, changed, selected, "propagation over the selected rows");
                if (error == 0) {
                    for (const qint64 key : selected) // the program's own change is carried
                        base[key] = storedCells(key);
                }
                readAgain(false);
            } else if (what < 88) { // the current row written, in a savepoint rolled back after a first write
                const engine::Bookmark current = grid->bookmark();
                if (!current.valid || current != dat->recordset().bookmark())
                    continue;
                const bool savepoint = random.bounded(2u) == 0;
                const bool changed = changedSinceBase(current.key);
                const int name = grid->columns().column("Name")->index();
                const int error = failure([&] {
                    engine::Transaction tx(db.workspace());
                    grid->rowEdit()->setCell(name, QStringLiteral("mine %1").arg(step));
                    if (!grid->rowEdit()->commit())
                        throw engine::RaisedError(engine::err::WriteConflict, QStringLiteral("commit refused"));
                    if (savepoint) {
                        db.workspace().beginTrans();
                        grid->rowEdit()->setCell(name, QStringLiteral("inside %1").arg(step));
                        grid->rowEdit()->commit();
                        db.workspace().rollback();
                    }
                    tx.commit();
                });
                grid->rowEdit()->takeBackRecord();
                expectJudged(error, changed, {current.key}, "a write of the current row");
                if (error == 0)
                    base[current.key] = storedCells(current.key);
                else
                    readAgain(false);
                paint();
            } else if (what < 95) { // the rows read again in place
                grid->refetch();
                for (const qint64 key : refusedRows)
                    base[key] = storedCells(key);
                refusedRows.clear();
                paint();
            } else { // the rows read afresh (a refresh keeping the record)
                readAgain(true);
                paint();
            }
            join();
        }
        EXPECT_GT(refused, 2);
        EXPECT_GT(done, 5);
    }
}
