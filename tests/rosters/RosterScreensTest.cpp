#include "foundation/AppDatabaseFixture.h"

#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "platform/ui/Hourglass.h"
#include "rosters/frmTraining_StudentSelections.h"

#include <QApplication>

#include <memory>

namespace {

// What a scenario cannot see of Student Selections: the program's pointer while it loads.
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

} // namespace
