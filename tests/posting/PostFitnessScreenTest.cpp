/*
 * Checks which persons the Post Fitness screen lists and stands on, and what it does when a reload
 * fails or a close is refused. SetUp stores three persons and a user whose access row covers one
 * state; a test then calls open() to build and load the screen, which the fixture keeps, and
 * apply() where it needs a unit. The lists are read back from the data controls, through ids() or
 * their recordsets. Message boxes take answers from a queue, so an answer has to be given before
 * the step that raises its box.
 */
#include "foundation/AppDatabaseFixture.h"

#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "platform/engine/Engine.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/RecordGrid.h"
#include "posting/frmPostFitnessResults.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

// What a scenario cannot see of the Post Fitness screen: which person the grid stands on, the id
// search's list before a unit is applied, and a reload that fails.
class PostFitnessScreenTest : public AppDatabaseFixture {
protected:
    // The user, the permission entry and the rows are all in place before a test calls open(),
    // because the screen loads from them.
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        zefra::gsUser_Id = QStringLiteral("entry");
        zefra::gaAGO = {{QStringLiteral("FRMPOSTFITNESSRESULTS"), QStringLiteral("Full"), QStringLiteral("OLA"),
                         QStringLiteral("G"), 1}};
        sql("INSERT INTO tbl_zefra_nwcgs (state_nwcg) VALUES ('ID001'), ('MT002')");
        sql("INSERT INTO tbl_zefra_orgs_level1 (org_level1_abbrev) VALUES ('A'), ('B')");
        // Two persons share a name; a third lies outside the user's unit.
        for (const auto& [id, name, state] : {std::tuple{"111111111", "Same, Name ", "ID001"}, {"222222222", "Same, Name ", "ID001"},
                                              {"333333333", "Other, One ", "MT002"}})
            sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_name_last_first_mi, "
                "p_state_nwcg, p_org_level1, p_org_level2, p_org_level3, p_org_level4) "
                "VALUES (?, 'Same', 'Name', ?, ?, 'A', 'C', 'D', 'E')",
                {id, name, state});
        // One access row for 'entry': state ID001 with a wildcard at each level. It takes in
        // 111111111 and 222222222 and leaves out 333333333, who is in MT002.
        sql("INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_default, olauo_state_nwcg, olauo_org_level1, "
            "olauo_org_level2, olauo_org_level3, olauo_org_level4) "
            "VALUES ('entry', 0, 'ID001', '(Wildcard)', '(Wildcard)', '(Wildcard)', '(Wildcard)')");
    }
    void TearDown() override
    {
        // The screen goes before the base class tears down what the screen was built on.
        screen.reset();
        AppDatabaseFixture::TearDown();
    }
    // The fixture owns the screen, so the reference holds until the next open() or TearDown. The
    // load is checked with EXPECT because a gtest ASSERT cannot stand in a function that returns a
    // value.
    zefra::frmPostFitnessResults& open()
    {
        screen = std::make_unique<zefra::frmPostFitnessResults>();
        EXPECT_TRUE(screen->ensureLoaded());
        return *screen;
    }
    // Walks a clone, not the control's own recordset, and keeps the list's order, which the
    // comparisons in the tests depend on.
    static QStringList ids(platform::ui::DataControl* dat)
    {
        QStringList out;
        eng::ReadRecordset rs = dat->cloneRecordset();
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.value(QStringLiteral("p_person_id")).toString();
        return out;
    }
    // The state is fixed to ID001 and levels two to four to the wildcard; only level one varies.
    // The accepted flag and the button are set by hand and the click handler is called directly,
    // so the button is enabled going in and a test can see what the handler made of it.
    void apply(zefra::frmPostFitnessResults& s, const QString& level1)
    {
        s.panel.cbosState_nwcg->setText(QStringLiteral("ID001"));
        s.panel.cbosOrg_Level[0]->setText(level1);
        for (int n = 1; n < 4; ++n)
            s.panel.cbosOrg_Level[static_cast<size_t>(n)]->setText(QStringLiteral("(Wildcard)"));
        s.filterPanel()->mbState_nwcg_Accepted = true;
        s.panel.cmdApplyFilter->setEnabled(true);
        s.filterPanel()->cmdApplyFilter_Click();
    }
    std::unique_ptr<zefra::frmPostFitnessResults> screen;
};

TEST_F(PostFitnessScreenTest, IdSearchBeforeTheFirstUnitKeepsToTheFilter)
{
    zefra::frmPostFitnessResults& s = open();
    EXPECT_EQ(ids(s.datPersonsSSN), (QStringList{"111111111", "222222222"}));
    // hasRecordset() is asked first, so no count is read from a control that has no recordset yet.
    EXPECT_FALSE(s.datPersons->hasRecordset() && s.datPersons->recordCount() > 0);
}

TEST_F(PostFitnessScreenTest, APersonChosenByIdIsTheOneShown)
{
    zefra::frmPostFitnessResults& s = open();
    apply(s, QStringLiteral("A"));
    ASSERT_EQ(s.datPersons->recordCount(), 2);
    s.SSDBCombo1->enter(); // the focus arms the combo
    // Both persons carry the same name, so only the id tells them apart. Choosing the second and
    // then the first shows the list moving both ways.
    ASSERT_TRUE(s.SSDBCombo1->choose(QStringLiteral("222222222")));
    EXPECT_EQ(s.datPersons->recordset().value(QStringLiteral("p_person_id")).toString(), "222222222");
    s.SSDBCombo1->enter(); // the focus arms the combo
    ASSERT_TRUE(s.SSDBCombo1->choose(QStringLiteral("111111111")));
    EXPECT_EQ(s.datPersons->recordset().value(QStringLiteral("p_person_id")).toString(), "111111111");
}

// A reload that fails leaves the unit the list shows and Apply Filter enabled, and says so.
TEST_F(PostFitnessScreenTest, AFailedReloadKeepsThePreviousUnit)
{
    zefra::frmPostFitnessResults& s = open();
    apply(s, QStringLiteral("A"));
    ASSERT_TRUE(s.filterPanel()->mApplied().has_value());
    // A unit that loads leaves the button disabled, which is what the failed apply below is
    // measured against.
    EXPECT_FALSE(s.panel.cmdApplyFilter->isEnabled());
    const QStringList shown = ids(s.datPersons);

    // The persons table cannot be read for the moment: the list stays as it was.
    zefra::gdbApplication.executeScript("ALTER TABLE tbl_zefra_persons RENAME TO tbl_zefra_persons_away;");
    // Two answers are queued because the failed load raises two boxes: the engine's error first,
    // the screen's own message last.
    recorder.answer(platform::ui::No); // the engine's error list is not opened
    recorder.answer(platform::ui::OK);
    apply(s, QStringLiteral("(Wildcard)"));
    zefra::gdbApplication.executeScript("ALTER TABLE tbl_zefra_persons_away RENAME TO tbl_zefra_persons;");
    EXPECT_TRUE(s.panel.cmdApplyFilter->isEnabled());
    // The level one combo now reads "(Wildcard)", but the applied unit is still the one that last
    // loaded.
    EXPECT_EQ(s.filterPanel()->mApplied()->levels[0], "A");
    ASSERT_GE(recorder.records().size(), 2);
    EXPECT_EQ(recorder.records().last().text,
              "The list could not be loaded for the chosen organisation unit; it still shows the one applied before.");
    s.datPersons->refresh();
    EXPECT_EQ(ids(s.datPersons), shown);
}

// A refused Certifier keeps its editor open; the first Exit is refused silently, the second shows
// the pending-changes box alone: the box coming to the front does not check the cell again.
TEST_F(PostFitnessScreenTest, ExitAfterARefusedCellShowsOneBoxAtATime)
{
    sql("UPDATE tbl_zefra_persons SET p_fitness_level = 'A'");
    zefra::frmPostFitnessResults& s = open();
    apply(s, QStringLiteral("A"));
    ASSERT_EQ(s.datPersons->recordCount(), 2);
    ui::RecordGrid* grid = s.grdtPersons;
    s.show();
    // Qt reports a focus widget only in the active window, and focusWidget() below has to find the
    // cell's editor.
    QApplication::setActiveWindow(&s);
    // Found by caption, so the test does not depend on the column order; -1 stays when no column
    // matches and stops the test.
    int certifier = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->column(c)->caption() == u"Certifier")
            certifier = c;
    ASSERT_GE(certifier, 0);
    ASSERT_TRUE(grid->setCurrentCell(0, certifier));
    grid->setFocus();
    ui::PromptRecorder boxes;
    boxes.setBoxesTakeActivation(true);
    // The first Q goes to the grid and opens the editor, the second goes to the editor that now
    // has the focus. Together they make the "QQ" expected at the end.
    QTest::keyClick(grid, 'Q');
    ASSERT_TRUE(grid->cellEdit().active());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid);
    QTest::keyClick(editor, 'Q');
    boxes.answer(ui::OK);
    // Tab tries to leave the cell, which runs the check on its value; the OK for its box is queued
    // just before.
    QTest::keyClick(editor, Qt::Key_Tab);
    ASSERT_EQ(boxes.records().size(), 1);
    EXPECT_EQ(boxes.records()[0].text, "If you enter a  'Certifier' value, it must exist in the drop-down list.");
    ASSERT_TRUE(grid->cellEdit().active());

    // close() returns false when the screen refuses it. The count of boxes stays at 1, so this
    // refusal showed none.
    EXPECT_FALSE(s.close());
    EXPECT_EQ(boxes.records().size(), 1);
    boxes.answer(ui::OK);
    EXPECT_FALSE(s.close());
    ASSERT_EQ(boxes.records().size(), 2);
    EXPECT_EQ(boxes.records()[1].text,
              "You cannot Exit this screen until the pending changes are either committed/Updated or Undone.");
    EXPECT_TRUE(boxes.failures().isEmpty());
    EXPECT_TRUE(s.isVisible());
    EXPECT_TRUE(grid->cellEdit().active());
    // The refused text survives both attempts to close.
    EXPECT_EQ(grid->cellEdit().text(), "QQ");
}

} // namespace
