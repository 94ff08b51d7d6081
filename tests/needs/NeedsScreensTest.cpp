#include "foundation/AppDatabaseFixture.h"

#include "foundation/Globals.h"
#include "needs/frmTraining_NeedsAnalysis.h"
#include "needs/frmTraining_WorkforceRequirements.h"
#include "platform/engine/Engine.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/RecordGrid.h"
#include "support/GridDriver.h"

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

#include <functional>
#include <memory>

namespace eng = platform::engine;

namespace {

// What a scenario cannot reach on the Workforce Requirements screen: its panel changed without the
// grid losing the focus, and the panel's own options.
class WorkforceRequirementsTest : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        zefra::gsUser_Id = QStringLiteral("entry");
        zefra::gaAGO = {{QStringLiteral("FRMTRAINING_WORKFORCEREQUIREMENTS"), QStringLiteral("Full"), QStringLiteral("None"),
                         QStringLiteral("G"), 1}};
        sql("INSERT INTO tbl_zefra_nwcgs (state_nwcg) VALUES ('ID001'), ('MT002')");
        sql("INSERT INTO tbl_zefra_orgs_level1 (org_level1_abbrev) VALUES ('A'), ('B')");
        sql("INSERT OR IGNORE INTO tbl_zefra_risk_types (risk_type) VALUES ('WF')");
        sql("INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type, job_title, job_functional_area) "
            "VALUES ('FFT1', 'WF', 'Squad Boss', 'Ops'), ('ENGB', 'WF', 'Engine Boss', 'Ops')");
        screen = std::make_unique<zefra::frmTraining_WorkforceRequirements>();
        EXPECT_TRUE(screen->ensureLoaded());
    }
    void TearDown() override
    {
        screen.reset();
        AppDatabaseFixture::TearDown();
    }
    // The panel's texts as a person leaves them (the state accepted by its leave check).
    void choose(const QString& state, const QString& level1)
    {
        screen->panel.cbosState_nwcg->setText(state);
        screen->panel.cbosOrg_Level[0]->setText(level1);
        for (size_t n = 1; n < 4; ++n)
            screen->panel.cbosOrg_Level[n]->setText(QStringLiteral("(Wildcard)"));
        screen->filterPanel()->mbState_nwcg_Accepted = true;
    }
    QStringList rows(const char* query)
    {
        QStringList out;
        eng::Recordset rs = zefra::gdbApplication.openRecordset(eng::SqlFragment(query), eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        return out;
    }
    std::unique_ptr<zefra::frmTraining_WorkforceRequirements> screen;
};

// A row still pending when the panel is changed, and saved by the Reference Data menu before the
// change is applied, belongs to the unit the list shows: the list shows it, no other unit holds it.
TEST_F(WorkforceRequirementsTest, ARowSavedBeforeTheNewUnitIsAppliedKeepsTheListedUnit)
{
    zefra::frmTraining_WorkforceRequirements& s = *screen;
    choose(QStringLiteral("ID001"), QStringLiteral("A"));
    s.filterPanel()->cmdApplyFilter_Click();
    ASSERT_FALSE(s.filterPanel()->mbPending());
    s.mTB_Add();
    const int added = s.grdtTraining_needs->dataRowCount();
    ASSERT_TRUE(testsupport::editCell(*s.grdtTraining_needs, added, QStringLiteral("*Job Code"), QStringLiteral("ENGB")));
    ASSERT_TRUE(testsupport::editCell(*s.grdtTraining_needs, added, QStringLiteral("*Risk Type"), QStringLiteral("WF")));
    ASSERT_TRUE(testsupport::editCell(*s.grdtTraining_needs, added, QStringLiteral("*Total Needs"), QStringLiteral("3")));
    ASSERT_TRUE(s.grdtTraining_needs->rowEdit()->cellsChanged());

    // Another unit typed into the panel, not applied; the menu saves the pending row first.
    s.panel.cbosOrg_Level[0]->setText(QStringLiteral("B"));
    emit s.panel.cbosOrg_Level[0]->change();
    ASSERT_TRUE(s.filterPanel()->mbPending());
    s.mnu_refdata_Click();
    EXPECT_FALSE(s.grdtTraining_needs->rowEdit()->cellsChanged());
    EXPECT_EQ(rows("SELECT tn_state_nwcg || '|' || tn_org_level1 || '|' || tn_job_code FROM tbl_zefra_training_needs"),
              QStringList{"ID001|A|ENGB"});
    EXPECT_FALSE(s.filterPanel()->mbRefDataMenu_Active);
}

// The panel of this screen: the dash stands in the State-NWCG text, the unit goes on without it;
// Apply before a State-NWCG was accepted asks for one; the Reference Data menu wants every Org Level
// in its list.
TEST_F(WorkforceRequirementsTest, PanelDashStateRequestAndLevelsInTheirLists)
{
    zefra::frmTraining_WorkforceRequirements& s = *screen;
    recorder.answer(platform::ui::OK);
    s.filterPanel()->cmdApplyFilter_Click();
    ASSERT_EQ(recorder.records().size(), 1);
    EXPECT_EQ(recorder.records().last().text, "Please enter a State-NWCG");
    EXPECT_EQ(recorder.records().last().title, "Zefra");
    EXPECT_FALSE(s.mbListLoaded());

    s.panel.cbosState_nwcg->setText(QStringLiteral("MT002"));
    emit s.panel.cbosState_nwcg->change();
    EXPECT_EQ(s.panel.cbosState_nwcg->text(), "MT-002");
    choose(s.panel.cbosState_nwcg->text(), QStringLiteral("A"));
    EXPECT_EQ(s.panel.cbosState_nwcg->text(), "MT-002");
    s.filterPanel()->cmdApplyFilter_Click();
    ASSERT_TRUE(s.filterPanel()->mApplied().has_value());
    EXPECT_EQ(s.filterPanel()->mApplied()->state, "MT002");

    EXPECT_TRUE(s.filterPanel()->mb_cbosOrg_Level_AllInList());
    s.panel.cbosOrg_Level[2]->setText(QStringLiteral("NOPE"));
    EXPECT_FALSE(s.filterPanel()->mb_cbosOrg_Level_AllInList());
    recorder.answer(platform::ui::OK);
    s.mnu_refdata_Click();
    EXPECT_EQ(recorder.records().last().text, "Please enter correct org level data.");
}

// Both needs screens lay out their menu bar, filter panel, grids and record toolbar one below the
// other: the toolbar sits along the window's bottom edge, over nothing else.
TEST_F(AppDatabaseFixture, NeedsScreensPlaceTheirToolbarAlongTheBottom)
{
    const QList<std::pair<const char*, std::function<QWidget*()>>> screens{
        {"frmTraining_WorkforceRequirements", [] { return new zefra::frmTraining_WorkforceRequirements; }},
        {"frmTraining_NeedsAnalysis", [] { return new zefra::frmTraining_NeedsAnalysis; }},
    };
    for (const auto& [name, make] : screens) {
        SCOPED_TRACE(name);
        std::unique_ptr<QWidget> w(make());
        w->show();
        QApplication::processEvents();
        auto* tb = w->findChild<QToolBar*>(QStringLiteral("tbDB"));
        ASSERT_NE(tb, nullptr);
        EXPECT_TRUE(tb->isVisibleTo(w.get()));
        EXPECT_EQ(tb->geometry().bottom(), w->rect().bottom());
        EXPECT_EQ(tb->width(), w->width());
        QList<QWidget*> parts{w->findChild<QMenuBar*>(QStringLiteral("menuBar")), w->findChild<QWidget*>(QStringLiteral("fraPersonOrg"))};
        for (auto* g : w->findChildren<platform::ui::RecordGrid*>())
            if (g->isVisibleTo(w.get()) && g->parentWidget() == w.get())
                parts << g;
        parts << tb;
        ASSERT_GE(parts.size(), 4);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            ASSERT_NE(parts[i], nullptr);
            EXPECT_TRUE(w->rect().contains(parts[i]->geometry())) << parts[i]->objectName().toStdString();
            for (qsizetype j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                    << parts[i]->objectName().toStdString() << " and " << parts[j]->objectName().toStdString();
        }
    }
}

} // namespace

