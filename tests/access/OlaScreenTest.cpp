#include "access/OlaFixture.h"

namespace {

namespace ui = platform::ui;

using OlaScreenTest = OlaFixture;

TEST_F(OlaScreenTest, AddWritesTheChosenUsersRow)
{
    open();
    EXPECT_FALSE(grid().isEnabled());
    EXPECT_EQ(screen->cboUser->count(), 3); // admin, alice, bob
    EXPECT_EQ(screen->cboUser->currentIndex(), -1);
    choose(QStringLiteral("alice"));
    EXPECT_TRUE(grid().isEnabled());
    click("Add");
    EXPECT_TRUE(grid().onAddNewRow());
    EXPECT_EQ(grid().col(), 1);
    EXPECT_EQ(grid().cellValue(grid().row(), QStringLiteral("Default")).toBool(), false);
    ASSERT_TRUE(typeRow(grid().row(), QStringLiteral("AB123"), {"R1", "(Wildcard)", "(Wildcard)", "(Wildcard)"}));
    click("Update");
    EXPECT_TRUE(recorder.failures().isEmpty()) << recorder.failures().join(u'\n').toStdString();
    EXPECT_EQ(lookup("SELECT olauo_user_id || '|' || olauo_default || '|' || olauo_org_level4 || '|' || "
                     "(olauo_org_comment IS NULL) FROM tbl_zefra_uac_ola_user_org")
                  .toString(),
              QStringLiteral("alice|0|(Wildcard)|1"));
    EXPECT_EQ(grid().dataRowCount(), 1);
}

} // namespace
