#include "foundation/AppDatabaseFixture.h"

#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/RecordGrid.h"
#include "rosters/frmTraining_PostCourseResults.h"
#include "rosters/frmTraining_StudentSelections.h"

#include <QApplication>

#include <memory>

namespace {

// What a scenario cannot see of the roster screens: the program's pointer while Student Selections
// loads, and the roster's cell tips.
class RosterScreensTest : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        zefra::gsUser_Id = QStringLiteral("admin");
        sql("INSERT INTO tbl_zefra_risk_types (risk_type) VALUES ('WF')");
        sql("INSERT INTO tbl_zefra_courses (course_code, risk_type, course_title) VALUES ('S-130', 'WF', 'A')");
        sql("INSERT INTO tbl_zefra_training_locations (tl_facility_name) VALUES ('North Hall')");
        sql("INSERT INTO tbl_zefra_training_scheduled (ts_course_code, ts_risk_type, ts_start_date, ts_end_date, "
            "ts_facility_name) VALUES ('S-130', 'WF', '2027-03-01', '2027-03-03', 'North Hall')");
    }
};

// The hourglass shows from the start of the load to the end of the first activation, and a screen
// the permission refuses leaves none behind.
TEST_F(RosterScreensTest, HourglassFromLoadToActivation)
{
    const int before = platform::ui::hourglassDepth();
    {
        zefra::gaAGO = {{QStringLiteral("FRMTRAINING_STUDENTSELECTIONS"), QStringLiteral("Full"), QStringLiteral("None"),
                         QStringLiteral("G"), 1}};
        auto screen = std::make_unique<zefra::frmTraining_StudentSelections>();
        ASSERT_TRUE(screen->ensureLoaded());
        EXPECT_EQ(platform::ui::hourglassDepth(), before + 1);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        QCoreApplication::processEvents();
        EXPECT_EQ(platform::ui::hourglassDepth(), before);
        screen->unload();
    }
    {
        zefra::gaAGO = {{QStringLiteral("FRMTRAINING_STUDENTSELECTIONS"), QStringLiteral("None"), QStringLiteral("None"),
                         QStringLiteral("G"), 1}};
        auto refused = std::make_unique<zefra::frmTraining_StudentSelections>();
        EXPECT_FALSE(refused->ensureLoaded());
        EXPECT_EQ(platform::ui::hourglassDepth(), before);
    }
    {
        // Loaded, never shown, closed: the hourglass goes with it.
        zefra::gaAGO = {{QStringLiteral("FRMTRAINING_STUDENTSELECTIONS"), QStringLiteral("Full"), QStringLiteral("None"),
                         QStringLiteral("G"), 1}};
        auto unshown = std::make_unique<zefra::frmTraining_StudentSelections>();
        ASSERT_TRUE(unshown->ensureLoaded());
        unshown->unload();
        EXPECT_EQ(platform::ui::hourglassDepth(), before);
    }
}

// A cell cut by its column offers its whole text as a tip, one shown in full none; every completed
// date cell tells what a double-click does.
TEST_F(RosterScreensTest, RosterCellTipsShowCutTextsAndTheCompletedDateHint)
{
    zefra::gaAGO = {{QStringLiteral("FRMTRAINING_POSTCOURSERESULTS"), QStringLiteral("Full"), QStringLiteral("None"),
                     QStringLiteral("G"), 1}};
    sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_name_last_first_mi, p_state_nwcg, "
        "p_org_level1, p_org_level2, p_org_level3, p_org_level4) "
        "VALUES ('111111111', 'Abel', 'Cyd', 'Abel, Cyd', 'ID001', 'A', 'X', 'Y', 'Z')");
    const QString longNote = QStringLiteral("A long note that no column of this width can show in full, however it is drawn");
    sql("INSERT INTO tbl_zefra_persons_training (ptra_person_id, ptra_course_code, ptra_course_risk_type, "
        "ptra_planned_date, ptra_course_location, ptra_score, ptra_comments) "
        "VALUES ('111111111', 'S-130', 'WF', '2027-03-01', 'North Hall', 'A', ?)",
        {longNote});
    auto screen = std::make_unique<zefra::frmTraining_PostCourseResults>();
    ASSERT_TRUE(screen->ensureLoaded());
    screen->show();
    QCoreApplication::processEvents();
    platform::ui::RecordGrid* grid = screen->grdtPersons_training;
    ASSERT_EQ(grid->dataRowCount(), 1);
    auto tip = [grid](const char* caption) {
        return grid->model()->index(0, grid->columns().column(QLatin1String(caption))->index()).data(Qt::ToolTipRole).toString();
    };
    EXPECT_EQ(tip("Comments"), longNote);
    EXPECT_EQ(tip("Score"), QString());
    EXPECT_EQ(tip("Completed Date"), QStringLiteral("Double-click to apply/clear 'Completed Date'"));
    screen->unload();
}

} // namespace
