/*
 * Tests ordering a record grid from its headings. ColumnSort keeps the base query and the order
 * chosen in the menu apart and joins them in recordSource, so a loader can change the rows without
 * losing the order. A heading click requeries by itself, but after a new base query the caller
 * must hand recordSource to the data control and refresh. PopupScript stands in for the user,
 * answering each menu as it opens.
 */
#include "ControlsFixture.h"

#include "platform/ui/ColumnSort.h"
#include "platform/ui/PopupMenu.h"
#include "support/ControlAnswers.h"
#include "support/GridDriver.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

using namespace platform;

namespace {

// The grid of the fixture sorted from its headings, with a window for the menu.
class ColumnSortTest : public ControlsFixture {
protected:
    void SetUp() override
    {
        // The base fixture must run first: it makes the grid and the data control used below.
        ControlsFixture::SetUp();
        grid->columns().add("Note"); // unbound
        menu = new ui::SortColumnMenu(&window);
        sort = new ui::ColumnSort(grid.get(), dat.get(), menu);
        // The condition lets all four rows through (n is 1 to 4), so only the order changes at
        // first.
        sort->setBaseQuery("SELECT * FROM tbl_codes WHERE n < 10 ");
        dat->setRecordSource(sort->recordSource());
        dat->refresh();
    }

    QStringList names()
    {
        QStringList out;
        for (int r = 0; r < grid->dataRowCount(); ++r)
            out << grid->cellText(r, "Name");
        return out;
    }

    QWidget window;
    ui::SortColumnMenu* menu = nullptr;
    ui::ColumnSort* sort = nullptr;
};

} // namespace

TEST_F(ColumnSortTest, ChosenOrderRequeriesAndHoldsForLaterLoads)
{
    ui::PopupScript script;
    // Answers are used in turn, one for each menu: Descending for the first click on Name,
    // Ascending for the second.
    script.choose("Descending").choose("Ascending");
    testsupport::clickHeading(*grid, "Name");
    EXPECT_EQ(names(), QStringList({"Gamma", "Delta", "Beta", "Alpha"}));
    EXPECT_EQ(sort->orderClause(), QStringLiteral(" ORDER BY    \"name\" DESC "));
    EXPECT_TRUE(menu->tag().isEmpty());

    // The loader reads other rows: the same order applies.
    sort->setBaseQuery(engine::SqlFragment("SELECT * FROM tbl_codes WHERE n > ? ", {1}));
    dat->setRecordSource(sort->recordSource());
    dat->refresh();
    // n > 1 leaves out Alpha; the other three still come in descending order.
    EXPECT_EQ(names(), QStringList({"Gamma", "Delta", "Beta"}));

    // The marks show the clicked column's direction; one column orders at a time.
    testsupport::clickHeading(*grid, "Name");
    EXPECT_EQ(names(), QStringList({"Beta", "Delta", "Gamma"}));
    ui::PopupScript again;
    // Dismissed menus choose nothing, so these clicks only show the marks and leave the order
    // alone.
    again.dismiss().dismiss();
    testsupport::clickHeading(*grid, "Name");
    EXPECT_TRUE(menu->ascending()->isChecked());
    EXPECT_FALSE(menu->descending()->isChecked());
    testsupport::clickHeading(*grid, "Number");
    EXPECT_FALSE(menu->ascending()->isChecked());
    EXPECT_FALSE(menu->descending()->isChecked());
    EXPECT_TRUE(again.failures().isEmpty());
}

TEST_F(ColumnSortTest, NoMenuForUnboundColumnsOrARefusedPendingRow)
{
    ui::PopupScript script;
    testsupport::clickHeading(*grid, "Note");
    EXPECT_TRUE(script.shown().isEmpty());

    testsupport::DataAnswers datAnswers(*dat);
    // Refuses to write the edited row. The heading click has to settle that row first, so no menu
    // opens, the edit stays pending and the database keeps "Alpha".
    datAnswers.validation = [](int, bool) { return ui::Validation{ui::DataActionCancel, false}; };
    ASSERT_TRUE(testsupport::editCell(*grid, 0, "Name", "Changed"));
    testsupport::clickHeading(*grid, "Name");
    EXPECT_TRUE(script.shown().isEmpty());
    EXPECT_TRUE(grid->rowEdit()->cellsChanged());
    EXPECT_EQ(stored("name", "AB123"), QVariant("Alpha"));
}

TEST_F(ColumnSortTest, OrderChosenWhileEmptyWaitsForTheNextLoad)
{
    // An empty base query loads no rows, yet the order chosen meanwhile is kept.
    sort->setBaseQuery({});
    dat->setRecordSource(sort->recordSource());
    dat->refresh();
    ui::PopupScript script;
    script.choose("Descending");
    testsupport::clickHeading(*grid, "Number");
    EXPECT_EQ(grid->dataRowCount(), 0);
    EXPECT_EQ(sort->orderClause(), QStringLiteral(" ORDER BY    \"n\" DESC "));
    sort->setBaseQuery("SELECT * FROM tbl_codes ");
    dat->setRecordSource(sort->recordSource());
    dat->refresh();
    // The waiting order on n applies to the new rows: 4, 3, 2, 1.
    EXPECT_EQ(names(), QStringList({"Delta", "Gamma", "Beta", "Alpha"}));
}
