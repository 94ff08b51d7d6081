#include <gtest/gtest.h>

#include "platform/ui/ArrayGrid.h"

#include <QSignalSpy>

#include <stdexcept>

using platform::ui::ArrayGrid;
using platform::ui::GridArray;

TEST(GridArrayTest, BoundsReadWriteAndOutOfRange)
{
    GridArray a(1, 3, 0, 1);
    EXPECT_EQ(a.lowerBound(1), 1);
    EXPECT_EQ(a.upperBound(1), 3);
    EXPECT_EQ(a.lowerBound(2), 0);
    EXPECT_EQ(a.upperBound(2), 1);
    a.setValue(1, 0, 10);
    a.setValue(3, 1, QStringLiteral("last"));
    EXPECT_EQ(a.value(1, 0).toInt(), 10);
    EXPECT_EQ(a.value(3, 1).toString(), QStringLiteral("last"));
    EXPECT_FALSE(a.value(2, 0).isValid());
    const std::pair<int, int> outside[] = {{0, 0}, {4, 0}, {1, -1}, {1, 2}};
    for (auto [r, c] : outside) {
        EXPECT_THROW(a.value(r, c), std::out_of_range) << r << "," << c;
        EXPECT_THROW(a.setValue(r, c, 1), std::out_of_range) << r << "," << c;
    }
    EXPECT_THROW(a.lowerBound(3), std::out_of_range);
}

TEST(GridArrayTest, RedimDropsAndPreserveKeepsContent)
{
    GridArray a(0, 2, 0, 1);
    for (int r = 0; r <= 2; ++r)
        a.setValue(r, 1, r * 10);
    a.redimPreserveRows(4); // grow
    EXPECT_EQ(a.rowCount(), 5);
    EXPECT_EQ(a.value(2, 1).toInt(), 20);
    EXPECT_FALSE(a.value(4, 1).isValid());
    a.redimPreserveRows(0); // cut
    EXPECT_EQ(a.rowCount(), 1);
    EXPECT_EQ(a.value(0, 1).toInt(), 0);
    EXPECT_THROW(a.value(1, 1), std::out_of_range);
    a.redim(0, 1, 0, 1);
    EXPECT_FALSE(a.value(0, 1).isValid());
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
        grid.addColumn("Selected", 0, 700, true);
        grid.addColumn("Name", 1);
        grid.addColumn("Suggested\rRequired", 2);
        grid.setArray(&array);
    }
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
    grid.refreshRow(0);
    EXPECT_EQ(grid.model()->data(grid.model()->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Suggested Required"));
    grid.setHeadLines(2);
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Suggested\nRequired"));
    // The grid never writes the array.
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);

    array.redim(0, 0, 0, 2);
    array.setValue(0, 1, QStringLiteral("Dunn"));
    grid.selectRows({0});
    grid.rebind();
    EXPECT_EQ(grid.model()->rowCount(), 1);
    EXPECT_TRUE(grid.selectedRows().isEmpty());
    EXPECT_EQ(grid.cellText(0, 1), QStringLiteral("Dunn"));
    EXPECT_EQ(grid.cellText(1, 1), QString()); // outside: nothing, no throw
    array.clear();
    grid.rebind();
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
    // The item view's double-click signal is the same event, on the row it names.
    emit grid.doubleClicked(grid.model()->index(1, 1));
    EXPECT_EQ(dbl.count(), 2);
    EXPECT_EQ(grid.row(), 1);
    emit grid.doubleClicked(QModelIndex());
    EXPECT_EQ(dbl.count(), 2);

    grid.selectRows({2, 0, 2, 7});
    EXPECT_EQ(grid.selectedRows(), (QList<int>{2, 0}));
    EXPECT_EQ(grid.selectionModel()->selectedRows().size(), 2);
    grid.selectRows({1}, true);
    EXPECT_EQ(grid.selectedRows(), (QList<int>{2, 0, 1}));
    grid.releaseMouse(Qt::LeftButton, 2);
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(up.at(0).at(1).toInt(), 2);
    grid.clearSelectedRows();
    EXPECT_TRUE(grid.selectedRows().isEmpty());
}

TEST(ArrayGridBoundsTest, NonZeroLowerBoundRowsMapToViewRows)
{
    GridArray array(5, 6, 1, 1);
    array.setValue(5, 1, QStringLiteral("first"));
    array.setValue(6, 1, QStringLiteral("second"));
    ArrayGrid grid;
    grid.addColumn("Name", 1);
    grid.setArray(&array);
    EXPECT_EQ(grid.row(), 5);
    EXPECT_TRUE(grid.setRow(6));
    EXPECT_EQ(grid.model()->data(grid.model()->index(1, 0)).toString(), QStringLiteral("second"));
    EXPECT_FALSE(grid.setRow(4));
}
