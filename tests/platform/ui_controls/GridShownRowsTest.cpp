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
#include <QScrollBar>

#include <functional>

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

// A record shown again in bound boxes the user sees counts as shown: written here, changed
// elsewhere, refused, then read again and shown in the boxes (the multi-user message's re-read), a
// second save goes. Boxes that do not show it leave it judged by what was written.
TEST_F(ShownRows, ARecordShownAgainInBoundBoxesIsJudgedByWhatTheyShow)
{
    for (const bool boxesShown : {true, false}) {
        SCOPED_TRACE(boxesShown ? "boxes shown" : "boxes hidden");
        freshRows();
        QWidget window;
        auto* name = new QLineEdit(&window);
        dat->bindField(name, "name");
        dat->refresh();
        if (boxesShown)
            window.show();
        name->setText("Mine");
        ASSERT_TRUE(dat->update());
        theirs.execute("UPDATE tbl_codes SET n = 500 WHERE code = 'C001'");
        name->setText("Again");
        EXPECT_EQ(failure([&] { dat->update(); }), engine::err::WriteConflict);
        dat->showStoredRecord();
        EXPECT_EQ(name->text(), "Mine");
        name->setText("Again");
        EXPECT_EQ(failure([&] { dat->update(); }), boxesShown ? 0 : engine::err::WriteConflict);
        EXPECT_EQ(db.lookup("SELECT name || '|' || n FROM tbl_codes WHERE code = 'C001'").toString(),
                  boxesShown ? "Again|500" : "Mine|500");
        dat->updateControls();
        dat->unbindField(name);
        engine.errors().clear();
    }
}
