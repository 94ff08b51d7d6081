/*
 * Drives the access screen as a user would and checks the grid, the messages and the stored rows.
 * Most tests store rows, open the screen and choose a user, then edit cells or click toolbar keys.
 * An answer is queued in the recorder before the step that raises a message, and the message is
 * taken out and compared afterwards. Several tests follow the state left by a refused edit, since
 * pending changes and a cancelled column decide whether the screen may close.
 */
#include "access/OlaFixture.h"
#include "access/OlaTestNames.h"
#include "foundation/DataControlErrors.h"
#include "support/GridDriver.h"

#include <QApplication>
#include <QLineEdit>

namespace {

namespace ui = platform::ui;

using OlaScreenTest = OlaFixture;

// After Add the new row has the focus, on its Default: typing goes on there, not into the user's
// name. The toolbar stands at the bottom edge, across the window.
TEST_F(OlaScreenTest, AddPutsTheFocusOnTheNewRowAndTheToolbarStandsBelowTheGrid)
{
    open();
    screen->show();
    // Qt gives the keyboard focus to a widget in the active window, so without this the focus
    // checks below would have nothing to go by.
    QApplication::setActiveWindow(screen.get());
    choose(QStringLiteral("alice"));
    // The focus starts in the user list, so that finding it in the grid later proves that Add
    // moved it.
    screen->cboUser->setFocus();
    QCoreApplication::processEvents();
    click("Add");
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid().onAddNewRow());
    EXPECT_EQ(grid().col(), zefra::kOlaDefault);
    EXPECT_FALSE(screen->cboUser->hasFocus());
    // An open cell editor is a child of the grid and may hold the focus in its place, so both
    // count.
    EXPECT_TRUE(grid().hasFocus() || grid().isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(screen->cboUser->currentText(), QStringLiteral("alice"));

    const QRect bar = screen->toolbar()->geometry();
    // QRect's bottom() is top plus height minus 1: a grid from 0 with height 100 ends at 99, and a
    // bar directly below it starts at 100.
    EXPECT_GE(bar.top(), grid().geometry().bottom());
    EXPECT_EQ(bar.left(), 0);
    EXPECT_GE(bar.width(), grid().width());
    EXPECT_EQ(screen->toolbar()->orientation(), Qt::Horizontal);
    screen->hide();
}

} // namespace

namespace {

TEST_F(OlaScreenTest, ListsUsersWithoutTheExcludedOnesAndEditsNeedAChosenUser)
{
    // The name is stored in capitals while the user is bob, so the list must leave him out
    // whatever the case.
    sql("INSERT INTO tbl_zefra_uac_aug_Excluded_Users (augeu_user_id) VALUES ('BOB')");
    open();
    QStringList users;
    for (int i = 0; i < screen->cboUser->count(); ++i)
        users << screen->cboUser->itemText(i);
    EXPECT_EQ(users, (QStringList{"admin", "alice"}));
    choose(QStringLiteral("alice"));
    // A text that is not a listed user: no cell is edited.
    screen->cboUser->setEditText(QStringLiteral("nobody"));
    // The answer has to be waiting before the edit, because the message comes up while editCell is
    // still running.
    recorder.answer(platform::ui::OK);
    EXPECT_FALSE(testsupport::editCell(grid(), 0, QStringLiteral("State-NWCG"), QStringLiteral("AB123")));
    expectMessage(QStringLiteral("A User must be selected before you can edit "), QStringLiteral("Users' Organizations -- Warning"));
    // A refused edit must not leave the mark for ignoring the next error set.
    EXPECT_FALSE(screen->pairs().first()->mError_IgnoreNext.armed());
    // Typed, the unknown name empties the grid.
    emit screen->cboUser->lineEdit()->textEdited(QStringLiteral("nobody"));
    // setEditText does not raise textEdited, which Qt keeps for typing, so the signal was emitted
    // by hand to get here.
    EXPECT_FALSE(screen->datOla_User_Org->hasRecordset());
}

TEST_F(OlaScreenTest, ADefaultRowClearsTheUsersOtherDefaultsOnly)
{
    // Both users start with a default row, so bob's shows whether the clearing stays within
    // alice's rows.
    row(QStringLiteral("alice"), QStringLiteral("AB123"), {"R1", W, W, W}, true);
    row(QStringLiteral("bob"), QStringLiteral("AB123"), {"R1", W, W, W}, true);
    open();
    choose(QStringLiteral("alice"));
    click("Add");
    ASSERT_TRUE(typeRow(grid().row(), QStringLiteral("CD456"), {P, P, P, P}));
    ASSERT_TRUE(testsupport::editCell(grid(), grid().row(), QStringLiteral("Default"), QStringLiteral("True")));
    click("Update");
    // The results are read after the idle work has run, not directly after the click.
    platform::ui::waitIdle();
    EXPECT_TRUE(recorder.failures().isEmpty()) << recorder.failures().join(u'\n').toStdString();
    // The inner ORDER BY gives the joined text its order. True is stored as -1 and false as 0, so
    // alice's default has moved from AB123 to CD456 and bob's is untouched.
    EXPECT_EQ(lookup("SELECT group_concat(olauo_user_id || ':' || olauo_state_nwcg || ':' || olauo_default, ',') FROM "
                     "(SELECT * FROM tbl_zefra_uac_ola_user_org ORDER BY olauo_user_id, olauo_state_nwcg)")
                  .toString(),
              QStringLiteral("alice:AB123:0,alice:CD456:-1,bob:AB123:-1"));
    // The grid has to show the cleared default too, though this row was not the one edited.
    EXPECT_EQ(grid().cellText(0, QStringLiteral("Default")), QStringLiteral("False"));
    // A row written without Default leaves the others as they are.
    ASSERT_TRUE(testsupport::editCell(grid(), 0, QStringLiteral("Comment"), QStringLiteral("note")));
    click("Update");
    platform::ui::waitIdle();
    // Row 0 is AB123, whose Default is now false; writing its comment must not take the default
    // away from CD456.
    EXPECT_EQ(lookup("SELECT olauo_default FROM tbl_zefra_uac_ola_user_org WHERE olauo_user_id = 'alice' AND olauo_state_nwcg = 'CD456'").toInt(), -1);
}

TEST_F(OlaScreenTest, DuplicateUnchangedIsRefusedAsADuplicateKey)
{
    row(QStringLiteral("alice"), QStringLiteral("AB123"), {"R1", "D1", P, P});
    open();
    choose(QStringLiteral("alice"));
    // Nothing is selected yet, so the first click must end in the warning; the second one, with
    // row 0 selected, makes the copy.
    recorder.answer(platform::ui::OK);
    click("Duplicate");
    expectMessage(QStringLiteral("You must select the Record to be Duplicated."), QStringLiteral("Duplicate -- Warning"));
    ASSERT_TRUE(grid().selection().selectRows({0}));
    click("Duplicate");
    ASSERT_TRUE(grid().onAddNewRow());
    EXPECT_EQ(grid().col(), 0);
    // Level columns follow one another, so kOlaLevel1 + 1 is level 2.
    EXPECT_EQ(grid().column(zefra::kOlaLevel1 + 1)->text(), QStringLiteral("D1"));
    EXPECT_EQ(grid().column(zefra::kOlaUserId)->text(), QStringLiteral("alice"));
    recorder.answer(platform::ui::OK);
    click("Update");
    // The copy still has the user, state and levels of the stored row, so writing it unchanged
    // meets the existing key.
    expectMessage(QStringLiteral("This record already exists."), QStringLiteral("Users' Organizations -- Duplicate Key"));
    // One refusal gives one message, with no second one from the controls underneath.
    EXPECT_EQ(recorder.uncheckedCount(), 0);
    // The refused row stays pending, so the user can change it and update again, or undo it.
    EXPECT_TRUE(screen->mbPendingChanges());
}

TEST_F(OlaScreenTest, WildcardPickedFillsTheLaterLevelsAndConflictsAreRefused)
{
    row(QStringLiteral("alice"), QStringLiteral("AB123"), {"R1", "D1", P, P});
    open();
    choose(QStringLiteral("alice"));
    click("Add");
    const int r = grid().row();
    ASSERT_TRUE(testsupport::editCell(grid(), r, QStringLiteral("State-NWCG"), QStringLiteral("AB123")));
    // R2 differs from the stored row's R1, so the wildcard picked next at level 2 has no rival and
    // is accepted.
    ASSERT_TRUE(testsupport::editCell(grid(), r, QStringLiteral("Org Level 1 Abbrev"), QStringLiteral("R2")));
    ASSERT_TRUE(grid().setCol(zefra::kOlaLevel1 + 1));
    ASSERT_TRUE(testsupport::dropDownCurrent(grid()));
    ASSERT_TRUE(testsupport::chooseInDropDown(grid(), W));
    // The pick was made at level 2, yet the last level has changed as well: nothing but wildcards
    // may follow a wildcard.
    EXPECT_EQ(grid().column(zefra::kOlaLevel4)->text(), W);
    ASSERT_TRUE(grid().cellEdit().end());
    // Under the stored row's level 1, a wildcard level 2 conflicts with its D1.
    recorder.answer(platform::ui::OK);
    EXPECT_FALSE(testsupport::editCell(grid(), r, QStringLiteral("Org Level 1 Abbrev"), QStringLiteral("R1")));
    auto m = recorder.takeNext();
    ASSERT_TRUE(m.has_value());
    EXPECT_TRUE(m->text.startsWith(QStringLiteral("This OLA entry 'Org Level 2 Abbrev' has a '(Wildcard)' conflict")));
    EXPECT_EQ(m->title, QStringLiteral("Users' Organizations -- Edit Warning"));
    // The refusal is remembered beyond the message, and the close below is held back.
    EXPECT_TRUE(screen->mbColUpdate_Cancelled());
    // The refused column keeps the screen open; Undo lets it close.
    screen->show();
    recorder.answer(platform::ui::OK);
    EXPECT_FALSE(screen->close());
    expectMessage(QStringLiteral("You cannot Exit this screen until the pending changes are either committed/Updated or Undone."),
                  QStringLiteral("Zefra  Organization Level Access"));
    click("Undo");
    EXPECT_TRUE(screen->close());
}

// A refused column commit holds the next close back with the guard's message, once, even after
// the refused text is taken back and nothing is pending; the close after it goes.
TEST_F(OlaScreenTest, ARefusedColumnHoldsTheCloseBackOnceThenLetsItGo)
{
    row(QStringLiteral("alice"), QStringLiteral("AB123"), {"R1", "D1", P, P});
    open();
    choose(QStringLiteral("alice"));
    recorder.answer(platform::ui::OK);
    // ZZ999 is not among the fixture's units, so the column is refused on its own, before any row
    // is written.
    EXPECT_FALSE(testsupport::editCell(grid(), 0, QStringLiteral("State-NWCG"), QStringLiteral("ZZ999")));
    expectMessage(QStringLiteral("You must enter or select a valid 'State-NWCG' value."),
                  QStringLiteral("Users' Organizations -- Edit Warning"));
    EXPECT_TRUE(screen->mbColUpdate_Cancelled());
    testsupport::typeKeys(grid(), QStringLiteral("{Esc}"));
    // After Esc no edit is pending, so the refused close below can come only from the remembered
    // cancellation.
    EXPECT_FALSE(screen->datOla_User_Org->rowEdit()->holdsPending());
    screen->show();
    recorder.answer(platform::ui::OK);
    EXPECT_FALSE(screen->close());
    expectMessage(QStringLiteral("You cannot Exit this screen until the pending changes are either committed/Updated or Undone."),
                  QStringLiteral("Zefra  Organization Level Access"));
    // The refused close has cleared the flag, which is why the second close goes through without
    // Undo.
    EXPECT_FALSE(screen->mbColUpdate_Cancelled());
    EXPECT_TRUE(screen->close());
    EXPECT_EQ(recorder.uncheckedCount(), 0);
}

TEST_F(OlaScreenTest, AnotherWorkstationsChangeIsReportedOnTheGridAndReread)
{
    row(QStringLiteral("alice"), QStringLiteral("AB123"), {"R1", "D1", P, P});
    open();
    choose(QStringLiteral("alice"));
    // The edit stays pending here, as Update is not clicked; this gives the other change time to
    // come in between.
    ASSERT_TRUE(testsupport::editCell(grid(), 0, QStringLiteral("Comment"), QStringLiteral("mine")));
    // Written to the database file by its path, past the screen, as another workstation would do
    // it.
    sqlOn(install.applicationMdb, "UPDATE tbl_zefra_uac_ola_user_org SET olauo_org_comment = 'theirs'");
    recorder.answer(platform::ui::OK);
    // Leaving the grid writes the pending row, and that is when the changed record is noticed.
    testsupport::leave(grid());
    expectMessage(zefra::gsMsg_MultiUserConflict(), QStringLiteral("Users' Organizations -- Multi-User Data Conflict"));
    // The other change wins: the row is read again, the user's own text is dropped and nothing
    // remains pending.
    EXPECT_EQ(grid().cellText(0, QStringLiteral("Comment")), QStringLiteral("theirs"));
    EXPECT_FALSE(screen->mbPendingChanges());
}

TEST_F(OlaScreenTest, ReadOnlyPermissionKeepsTheScreenToViewing)
{
    // The permission is replaced before open(), so the screen is loaded with it.
    zefra::gaAGO.first().sPermission = QStringLiteral("RO");
    row(QStringLiteral("alice"), QStringLiteral("AB123"), {"R1", "D1", P, P});
    open();
    choose(QStringLiteral("alice"));
    recorder.answer(platform::ui::OK);
    click("Add");
    expectMessage(QStringLiteral("You only have View privileges for this table."), QStringLiteral("Zefra"));
    EXPECT_FALSE(testsupport::editCell(grid(), 0, QStringLiteral("Comment"), QStringLiteral("x")));
    // Deleting from the keyboard does not go through the toolbar, so it is tried separately from
    // Add and from cell editing; the row count shows that nothing was removed.
    ASSERT_TRUE(grid().selection().selectRows({0}));
    testsupport::typeKeys(grid(), QStringLiteral("{Del}"));
    EXPECT_EQ(lookup("SELECT COUNT(*) FROM tbl_zefra_uac_ola_user_org").toInt(), 1);
}

// The controls that only feed lists report their failures to the screen, named as the screen's
// parts: a level table that cannot be read, an error of a drop-down list.
TEST_F(OlaScreenTest, ListFailuresAreReportedUnderTheirControlsNames)
{
    sql("DROP TABLE tbl_zefra_orgs_level2");
    // The level tables are read while the screen loads, so the answer is queued before open().
    recorder.answer(platform::ui::OK);
    open();
    auto m = recorder.takeNext();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->title, QStringLiteral("Zefra  Organization Level Access.datOrgs_Level2_Error -- Error"));
    // The array counts from 0: index 1 is level 2, whose table is gone, and index 2 is level 3,
    // which must still load after that failure.
    EXPECT_FALSE(screen->datOrgs_Level[1]->hasRecordset());
    EXPECT_TRUE(screen->datOrgs_Level[2]->hasRecordset());

    recorder.answer(platform::ui::OK);
    // Reported by the screen, the list shows no message of its own.
    EXPECT_FALSE(screen->ddtOrgs_Level[3]->showsOwnMessage(3078));
    m = recorder.takeNext();
    ASSERT_TRUE(m.has_value());
    // Index 3 of the lists appears in the title as Level4, the number the user sees.
    EXPECT_EQ(m->title, QStringLiteral("Zefra  Organization Level Access.ddtOrgs_Level4_Error -- Error"));
}

} // namespace
