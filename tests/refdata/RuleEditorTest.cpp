#include "refdata/frmRefData_jobs_currency.h"
#include "foundation/AppDatabaseFixture.h"
#include "platform/engine/EngineError.h"
#include "platform/ui/DataControl.h"

namespace {

namespace eng = platform::engine;
namespace ui = platform::ui;

class RuleEditorTest : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        zefra::gsUser_Id = QStringLiteral("admin");
        zefra::gaAGO = {{QStringLiteral("frmRefData_jobs_currency"), QStringLiteral("Full"), QStringLiteral("None"),
                         QStringLiteral("ZefraManager"), 1}};
        sql("INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type) VALUES ('FFT2', 'WF')");
    }
};

// The list of positions behind the job pick list and the checks reports its failures like the
// other lists of the screen, rather than swallowing them.
TEST_F(RuleEditorTest, FailuresOfThePositionListAreReported)
{
    zefra::frmRefData_jobs_Currency screen;
    ASSERT_TRUE(screen.ensureLoaded());
    recorder.answer(ui::OK);
    screen.datJobs_skills->reportError(eng::RaisedError(3078, QStringLiteral("The table cannot be found.")));
    ASSERT_EQ(recorder.records().size(), 1);
    EXPECT_TRUE(recorder.records().first().title.startsWith(QStringLiteral("Zefra  Reference Data.datJobs_skills_Error")))
        << recorder.records().first().title.toStdString();
    EXPECT_TRUE(recorder.records().first().text.contains(QStringLiteral("3078")));
}

} // namespace
