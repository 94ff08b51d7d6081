/*
 * Tests GridArray, a two-dimensional store whose bounds the caller chooses, and ArrayGrid, the
 * view that shows one. The grid works from a pointer to the array, so a test changes the array
 * first and then calls refreshRow or rebind to bring the view up to date. Display, current row,
 * selection and cell buttons are checked through the grid's own calls, and clicks and keys again
 * through QTest events. The grid's calls count rows as the array does, while model indexes count
 * from zero.
 */
#include <gtest/gtest.h>

#include "platform/ui/ArrayGrid.h"
#include "platform/ui/GridCellButton.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using platform::ui::ArrayGrid;
using platform::ui::GridArray;

namespace {
// Takes the button's place from the platform's own geometry function, so the clicks below need no
// pixel offsets that could drift from it.
QPoint gridCellButtonRectCenter(const QRect& cell) { return platform::ui::gridCellButtonRect(cell).center(); }
} // namespace

TEST(GridArrayTest, BoundsReadWriteAndOutOfRange)
{
    // First and last row, then first and last column, all inclusive: rows 1 to 3 and columns 0 to
    // 1.
    GridArray a(1, 3, 0, 1);
    EXPECT_EQ(a.lowerBound(1), 1);
    EXPECT_EQ(a.upperBound(1), 3);
    EXPECT_EQ(a.lowerBound(2), 0);
    EXPECT_EQ(a.upperBound(2), 1);
    a.setValue(1, 0, 10);
    a.setValue(3, 1, QStringLiteral("last"));
    EXPECT_EQ(a.value(1, 0).toInt(), 10);
    EXPECT_EQ(a.value(3, 1).toString(), QStringLiteral("last"));
    // A cell inside the bounds that was never written reads as an invalid QVariant; only a place
    // outside them throws.
    EXPECT_FALSE(a.value(2, 0).isValid());
    // One step past each edge: above the first row, below the last, left of the first column,
    // right of the last.
    const std::pair<int, int> outside[] = {{0, 0}, {4, 0}, {1, -1}, {1, 2}};
    for (auto [r, c] : outside) {
        EXPECT_THROW(a.value(r, c), std::out_of_range) << r << "," << c;
        EXPECT_THROW(a.setValue(r, c, 1), std::out_of_range) << r << "," << c;
    }
    // Dimension 1 is the rows and 2 the columns; there is no third.
    EXPECT_THROW(a.lowerBound(3), std::out_of_range);
}

TEST(GridArrayTest, RedimDropsAndPreserveKeepsContent)
{
    GridArray a(0, 2, 0, 1);
    for (int r = 0; r <= 2; ++r)
        a.setValue(r, 1, r * 10);
    // The argument is the new upper bound, not a count: rows 0 to 4 make five. Old rows keep their
    // values and added ones start invalid.
    a.redimPreserveRows(4); // grow
    EXPECT_EQ(a.rowCount(), 5);
    EXPECT_EQ(a.value(2, 1).toInt(), 20);
    EXPECT_FALSE(a.value(4, 1).isValid());
    a.redimPreserveRows(0); // cut
    EXPECT_EQ(a.rowCount(), 1);
    EXPECT_EQ(a.value(0, 1).toInt(), 0);
    EXPECT_THROW(a.value(1, 1), std::out_of_range);
    // Row 0 lies within both the old and the new bounds, yet its value goes: redim starts afresh.
    a.redim(0, 1, 0, 1);
    EXPECT_FALSE(a.value(0, 1).isValid());
    // An upper bound one below the lower is the empty form: -1 - 0 + 1 = 0 rows.
    a.redim(0, -1, 0, 6); // no rows
    EXPECT_EQ(a.rowCount(), 0);
    EXPECT_EQ(a.upperBound(1), -1);
}

class ArrayGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        array.redim(0, 2, 0, 2);
        const char* names[] = {"Abel", "Baker", "Cole"};
        for (int r = 0; r < 3; ++r) {
            array.setValue(r, 0, 0);
            array.setValue(r, 1, QString::fromLatin1(names[r]));
            array.setValue(r, 2, QDate(2025, 1, r + 1));
        }
        // Shown as a check box: 0 in the array is unchecked and -1 is checked.
        grid.addColumn("Selected", 0, 700, true);
        grid.addColumn("Name", 1);
        // The carriage return marks where the heading may break. With one heading line it shows as
        // a space, with two as a line break.
        grid.addColumn("Suggested\rRequired", 2);
        grid.setArray(&array);
    }
    // Declared before the grid, so it is destroyed after it and the grid's pointer stays good for
    // the grid's whole life.
    GridArray array;
    ArrayGrid grid;
};

TEST_F(ArrayGridTest, ShowsTheArrayAndFollowsItsChanges)
{
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.row(), 0);
    EXPECT_EQ(grid.cellText(1, 1), QStringLiteral("Baker"));
    EXPECT_EQ(grid.cellText(2, 2), QStringLiteral("01/03/2025"));
    EXPECT_EQ(grid.cellText(0, 0), QStringLiteral("0"));
    EXPECT_EQ(grid.model()->data(grid.model()->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    array.setValue(0, 0, -1);
    // The array does not tell the grid about a write, so the changed row is refreshed by hand.
    grid.refreshRow(0);
    EXPECT_EQ(grid.model()->data(grid.model()->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Suggested Required"));
    grid.setHeadLines(2);
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Suggested\nRequired"));
    // The grid never writes the array.
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);

    array.redim(0, 0, 0, 2);
    array.setValue(0, 1, QStringLiteral("Dunn"));
    // Selected before the rebind, so that the empty selection afterwards shows that rebind clears
    // it.
    grid.selectRows({0});
    grid.rebind();
    EXPECT_EQ(grid.model()->rowCount(), 1);
    EXPECT_TRUE(grid.selectedRows().isEmpty());
    EXPECT_EQ(grid.cellText(0, 1), QStringLiteral("Dunn"));
    EXPECT_EQ(grid.cellText(1, 1), QString()); // outside: nothing, no throw
    array.clear();
    grid.rebind();
    // With no rows left there is no current row, which row() reports as -1.
    EXPECT_EQ(grid.row(), -1);
}

TEST_F(ArrayGridTest, DoubleClickAndSelectionRaiseTheirEvents)
{
    QSignalSpy dbl(&grid, &ArrayGrid::dblClick);
    QSignalSpy up(&grid, &ArrayGrid::mouseUp);
    EXPECT_TRUE(grid.doubleClickRow(2));
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(dbl.count(), 1);
    EXPECT_FALSE(grid.doubleClickRow(3)); // below the last row: nothing
    EXPECT_EQ(dbl.count(), 1);

    // The repeated 2 and row 7, outside the array, are dropped; the others keep the order given,
    // not the order shown.
    grid.selectRows({2, 0, 2, 7});
    EXPECT_EQ(grid.selectedRows(), (QList<int>{2, 0}));
    EXPECT_EQ(grid.selectionModel()->selectedRows().size(), 2);
    // With true the rows join the selection instead of replacing it.
    grid.selectRows({1}, true);
    EXPECT_EQ(grid.selectedRows(), (QList<int>{2, 0, 1}));
    grid.releaseMouse(Qt::LeftButton, 2);
    ASSERT_EQ(up.count(), 1);
    // The second argument of mouseUp is the key state: 2 here, as for the Ctrl click in the mouse
    // test, and 0 for a plain click.
    EXPECT_EQ(up.at(0).at(1).toInt(), 2);
    grid.clearSelectedRows();
    EXPECT_TRUE(grid.selectedRows().isEmpty());
}

TEST_F(ArrayGridTest, ColumnButtonRaisesButtonClickFromItsCurrentCellOnly)
{
    grid.setColumnButton(1, true);
    QSignalSpy pressed(&grid, &ArrayGrid::buttonClick);
    // Driven: a column without a button, or a row outside the array, raises nothing.
    EXPECT_FALSE(grid.clickCellButton(1, QStringLiteral("Selected")));
    EXPECT_FALSE(grid.clickCellButton(3, QStringLiteral("Name")));
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_TRUE(grid.clickCellButton(2, QStringLiteral("Name")));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(grid.col(), 1);

    // By the mouse: the button sits at the right of the current cell; a press elsewhere in the
    // cell, or on the same place of another row, only moves.
    grid.resize(600, 300);
    // Shown at a fixed size before any cell rectangle is read, since the clicks are aimed by them.
    grid.show();
    const QRect current = grid.visualRect(grid.model()->index(2, 1));
    // Row 2 is still current from the driven click, so this press meets its button.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, gridCellButtonRectCenter(current));
    EXPECT_EQ(pressed.count(), 2);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, current.topLeft() + QPoint(2, 2));
    EXPECT_EQ(pressed.count(), 2);
    const QRect other = grid.visualRect(grid.model()->index(0, 1));
    // Row 2 is current when the press comes, so row 0 has no button yet: the press makes row 0
    // current and raises nothing.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, gridCellButtonRectCenter(other));
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_EQ(grid.row(), 0);
}

// As the mouse uses the grid: a click makes its row current and selects nothing; a double-click
// raises DblClick once on its row; a row selector selects its row (Ctrl adds one, as a Ctrl click on
// a cell does) and its release is the grid's mouse-up; moving the current row by the program selects
// nothing.
TEST_F(ArrayGridTest, ClicksMoveTheCurrentRowAndRowSelectorsSelect)
{
    grid.resize(600, 300);
    grid.show();
    QSignalSpy dbl(&grid, &ArrayGrid::dblClick);
    QSignalSpy up(&grid, &ArrayGrid::mouseUp);
    QWidget* rows = grid.viewport();
    auto middle = [&](int row) { return grid.visualRect(grid.model()->index(row, 1)).center(); };

    QTest::mouseClick(rows, Qt::LeftButton, {}, middle(1));
    EXPECT_EQ(grid.row(), 1);
    EXPECT_TRUE(grid.selectedRows().isEmpty());
    EXPECT_FALSE(grid.selectionModel()->hasSelection());
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(up.at(0).at(1).toInt(), 0);

    // The mouse's double-click: press, release, press, double-click, release.
    QTest::mousePress(rows, Qt::LeftButton, {}, middle(2));
    QTest::mouseRelease(rows, Qt::LeftButton, {}, middle(2));
    QTest::mousePress(rows, Qt::LeftButton, {}, middle(2));
    QTest::mouseDClick(rows, Qt::LeftButton, {}, middle(2));
    QTest::mouseRelease(rows, Qt::LeftButton, {}, middle(2));
    EXPECT_EQ(dbl.count(), 1);
    EXPECT_EQ(grid.row(), 2);
    EXPECT_TRUE(grid.selectedRows().isEmpty());
    // One release from the single click and two from the double-click.
    EXPECT_EQ(up.count(), 3);

    QHeaderView* heads = grid.verticalHeader();
    ASSERT_TRUE(heads->isVisible());
    // A point just inside the top of the row's selector, in the header's own viewport coordinates.
    auto head = [&](int row) { return QPoint(heads->width() / 2, heads->sectionViewportPosition(row) + 4); };
    QTest::mouseClick(heads->viewport(), Qt::LeftButton, {}, head(0));
    EXPECT_EQ(grid.selectedRows(), (QList<int>{0}));
    EXPECT_EQ(up.count(), 4);
    QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, middle(2));
    EXPECT_EQ(grid.selectedRows(), (QList<int>{0, 2}));
    ASSERT_EQ(up.count(), 5);
    EXPECT_EQ(up.at(4).at(1).toInt(), 2);
    // Ctrl on a row already selected takes it out and leaves the others.
    QTest::mouseClick(heads->viewport(), Qt::LeftButton, Qt::ControlModifier, head(0));
    EXPECT_EQ(grid.selectedRows(), (QList<int>{2}));
    // A plain click leaves the selection as it stands.
    QTest::mouseClick(rows, Qt::LeftButton, {}, middle(1));
    EXPECT_EQ(grid.selectedRows(), (QList<int>{2}));
    EXPECT_EQ(grid.row(), 1);
    // Without Ctrl a row selector replaces the whole selection, unlike a plain click on a cell.
    QTest::mouseClick(heads->viewport(), Qt::LeftButton, {}, head(1));
    EXPECT_EQ(grid.selectedRows(), (QList<int>{1}));

    grid.clearSelectedRows();
    EXPECT_TRUE(grid.setRow(0));
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.row(), 1);
    EXPECT_FALSE(grid.selectionModel()->hasSelection());
    // The row selector shows the current row.
    EXPECT_EQ(grid.model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("\u25B8"));
    EXPECT_FALSE(grid.model()->headerData(0, Qt::Vertical).isValid());
}

// The type-ahead's look-up: a name as it shows (trailing blanks and case not counted); the current
// row first among equal names; nothing for a name no row shows.
TEST(ArrayGridFindTest, FindsTheRowANameShownNames)
{
    GridArray array(0, 3, 0, 0);
    const char* names[] = {"Abel, Cyd Q", "Fernhollow, Ebba ", "Same, Name", "Same, Name"};
    for (int r = 0; r < 4; ++r)
        array.setValue(r, 0, QString::fromLatin1(names[r]));
    ArrayGrid grid;
    grid.addColumn("Name", 0);
    grid.setArray(&array);
    struct Case {
        const char* typed;
        int row;
    };
    const Case cases[] = {
        {"Fernhollow, Ebba", 1}, {"Fernhollow, Ebba ", 1}, {"fernhollow, ebba", 1}, {"Abel, Cyd Q", 0},
        {"Abel, Cyd", -1},       {"Fernhollow, Eb", -1},   {"", -1},                 {"  ", -1},
        {"Same, Name", 2},
    };
    // Row 0 is current here, so the equal names give the first of them, row 2. Only a whole name
    // matches: "Abel, Cyd" finds nothing although row 0 begins with it.
    for (const Case& c : cases)
        EXPECT_EQ(grid.findRow(0, QString::fromLatin1(c.typed)), c.row) << c.typed;
    grid.setRow(3);
    // The same name now gives 3, because that row is current.
    EXPECT_EQ(grid.findRow(0, QStringLiteral("same, name")), 3);
}

TEST(ArrayGridBoundsTest, NonZeroLowerBoundRowsMapToViewRows)
{
    // Rows 5 to 6 and the single column 1.
    GridArray array(5, 6, 1, 1);
    array.setValue(5, 1, QStringLiteral("first"));
    array.setValue(6, 1, QStringLiteral("second"));
    ArrayGrid grid;
    grid.addColumn("Name", 1);
    grid.setArray(&array);
    EXPECT_EQ(grid.row(), 5);
    EXPECT_TRUE(grid.setRow(6));
    // Array row 6 is view row 6 - 5 = 1, and array column 1 is view column 0, the only column
    // added.
    EXPECT_EQ(grid.model()->data(grid.model()->index(1, 0)).toString(), QStringLiteral("second"));
    EXPECT_FALSE(grid.setRow(4));
}
