// The start opens an installation made before the unit columns were tied to the unit tables, ties
// them, and says once which codes its rows named that were missing and are put back.
#include <gtest/gtest.h>

#include "app/Startup.h"
#include "foundation/AppDatabase.h"
#include "foundation/InstalledFixture.h"
#include "support/UnitTriggersRemoved.h"

using namespace zefra;
namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

class UnitTiesAtStart : public InstalledFixture {};

} // namespace

TEST_F(UnitTiesAtStart, AnInstallationMadeBeforeOpensWithItsMissingCodesPutBackAndSaysSoOnce)
{
    const QString mdb = install.applicationMdb;
    sqlOn(mdb, "INSERT INTO tbl_zefra_nwcgs VALUES ('ZQLAKE', 'Lakeview Demo Station', 'Demo Area North')");
    sqlOn(mdb, "INSERT INTO tbl_zefra_orgs_level1 VALUES ('DST01', 'District 1')");
    sqlOn(mdb, "INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1,"
               " p_org_level2, p_org_level3, p_org_level4) VALUES ('900000001', 'Doe', 'Jo', 'ZQLAKE', 'DST01',"
               " '(Placeholder)', '(Placeholder)', '(Placeholder)')");
    ASSERT_EQ(testsupport::removeUnitTriggers(mdb), QString());
    // Deleted while nothing kept them: the person still names both.
    sqlOn(mdb, "DELETE FROM tbl_zefra_nwcgs WHERE state_nwcg = 'ZQLAKE'");
    sqlOn(mdb, "DELETE FROM tbl_zefra_orgs_level1 WHERE org_level1_abbrev = 'DST01'");

    recorder.answer(ui::OK);
    gInit_OpenApplicationDatabase();
    ASSERT_FALSE(ended());
    const auto told = recorder.takeNext();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->title, u"Zefra");
    EXPECT_EQ(told->icon(), u"Information");
    EXPECT_TRUE(ui::PromptRecorder::sameText(
        told->text, QStringLiteral("Records of this database name unit codes that were missing from their tables. These "
                                   "codes have been put back:\n\n   State-NWCG ZQLAKE\n   Org Level 1 DST01\n\nEach unit "
                                   "code put back, other than the system rows, is named 'Restored (was missing)'; please give "
                                   "it its name under "
                                   "Reference Data.")))
        << qPrintable(told->text);
    EXPECT_EQ(gdbApplication.lookup(eng::SqlFragment("SELECT state_nwcg_name FROM tbl_zefra_nwcgs WHERE state_nwcg = "
                                                     "'ZQLAKE'"))
                  .toString(),
              u"Restored (was missing)");
    // The person can be saved again, and the code in use can no longer go.
    gdbApplication.execute(eng::SqlFragment("UPDATE tbl_zefra_persons SET p_job_title = 'Crew' WHERE p_person_id = '900000001'"));
    EXPECT_THROW(gdbApplication.execute(eng::SqlFragment("DELETE FROM tbl_zefra_nwcgs WHERE state_nwcg = 'ZQLAKE'")),
                 eng::RaisedError);

    // Said once: the next start opens without a word.
    gCloseApplicationDatabase();
    gInit_OpenApplicationDatabase();
    ASSERT_FALSE(ended());
    EXPECT_EQ(recorder.uncheckedCount(), 0);
    EXPECT_TRUE(recorder.failures().isEmpty()) << qPrintable(recorder.failures().join(u'\n'));
}
