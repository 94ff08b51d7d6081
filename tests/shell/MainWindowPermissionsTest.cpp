/*
 * Takes the permission for one screen at a time out of the database, builds a new main window and
 * compares the state of its items and buttons with a table of what that screen switches. SetUp
 * keeps a copy of the permission rows, from which withoutScreen fills the real table again for
 * each round. The table of gates and the list from gatedControls are joined by object name, so a
 * control has to stand in both to be tested as switched off.
 */
#include "foundation/InstalledFixture.h"

#include "foundation/Permissions.h"
#include "shell/frmZefra_Main.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <memory>
#include <vector>

using namespace zefra;
namespace eng = platform::engine;

namespace {

// The main window switches each item and button by the user's permission for the screen it opens:
// with no permission for one screen, exactly that screen's items go off and every other stays on.
class MainWindowPermissions : public InstalledFixture {
protected:
    void SetUp() override
    {
        InstalledFixture::SetUp();
        gsUser_Id = QStringLiteral("admin");
        gOpenApplicationDatabase(gsApplicationMdb);
        // The untouched copy has to be made before the first withoutScreen, which empties the real
        // table and has no other source to fill it from.
        gdbApplication.execute(eng::SqlFragment(
            "CREATE TABLE kept_objects AS SELECT * FROM tbl_zefra_uac_ago_groups_objects"));
    }
    void TearDown() override
    {
        // The permissions and the user are globals; cleared here, they do not reach the next test.
        gaAGO.clear();
        gsUser_Id.clear();
        InstalledFixture::TearDown();
    }
    // Every group's permission for the screen taken away (none given back for the others).
    static void withoutScreen(const QString& screen)
    {
        // Emptied and filled from the copy each time, so that removals do not add up: when
        // frmCompact's rows are taken away, those of frmImpExp from the round before are back.
        gdbApplication.execute(eng::SqlFragment("DELETE FROM tbl_zefra_uac_ago_groups_objects"));
        eng::SqlFragment restore("INSERT INTO tbl_zefra_uac_ago_groups_objects SELECT * FROM kept_objects "
                                 "WHERE agogo_obj_name <> ");
        restore.bind(screen);
        gdbApplication.execute(restore);
    }
};

struct Gate {
    const char* screen;
    // A misspelt name matches no control, so the real one is expected to be on and the test fails
    // when it is off.
    std::vector<const char*> controls; // the items and buttons it switches, by object name
};

// Each gated control's handle, by its object name: the window's own typed members (Course
// Prerequisites' item is hidden, which keeps it off whatever the permission).
std::vector<std::pair<QString, QObject*>> gatedControls(const frmZefra_Main& m)
{
    // The pointers belong to the window and are good only while `m` lives. A control left out here
    // is not checked, even if a gate names it. The instructor qualifications entry is a menu, so
    // its menuAction() stands for it: that is the item which the parent menu shows.
    return {
        {QStringLiteral("mnuOptions_SA_UsersAndGroups"), m.mnuOptions_SA_UsersAndGroups},
        {QStringLiteral("mnuOptions_SA_OLA"), m.mnuOptions_SA_OLA},
        {QStringLiteral("mnuOptions_SA_IMPORT"), m.mnuOptions_SA_IMPORT},
        {QStringLiteral("mnuOptions_SA_EXPORT"), m.mnuOptions_SA_EXPORT},
        {QStringLiteral("mnuOptions_SA_EXP_INDIVIDUAL"), m.mnuOptions_SA_EXP_INDIVIDUAL},
        {QStringLiteral("mnuOptions_SA_COMPACT"), m.mnuOptions_SA_COMPACT},
        {QStringLiteral("mnuOptions_Preferences"), m.mnuOptions_Preferences},
        {QStringLiteral("mnuOptions_EXP_ROSS"), m.mnuOptions_EXP_ROSS},
        {QStringLiteral("mnuOptions_DeleteIndividuals"), m.mnuOptions_DeleteIndividuals},
        {QStringLiteral("mnuOptions_Deletegroup"), m.mnuOptions_Deletegroup},
        {QStringLiteral("mnuRefData_courses_equivalencies"), m.mnuRefData_courses_equivalencies},
        {QStringLiteral("mnuRefData_jobs_currency"), m.mnuRefData_jobs_currency},
        {QStringLiteral("mnuRefData_jobs_prereq"), m.mnuRefData_jobs_prereq},
        {QStringLiteral("mnuRefData_Station_Info"), m.mnuRefData_Station_Info},
        {QStringLiteral("mnuTraining_WorkforceRequirements"), m.mnuTraining_WorkforceRequirements},
        {QStringLiteral("mnuTraining_NeedsAnalysis"), m.mnuTraining_NeedsAnalysis},
        {QStringLiteral("mnuTraining_InstructorQuals"), m.mnuTraining_InstructorQuals->menuAction()},
        {QStringLiteral("mnuTraining_InstructorQuals_TeachingHistory"), m.mnuTraining_InstructorQuals_TeachingHistory},
        {QStringLiteral("mnuTraining_InstructorQuals_InstructorQuals"), m.mnuTraining_InstructorQuals_InstructorQuals},
        {QStringLiteral("mnuTraining_Scheduled"), m.mnuTraining_Scheduled},
        {QStringLiteral("mnuTraining_StudentSelections"), m.mnuTraining_StudentSelections},
        {QStringLiteral("mnuTraining_PostCourseResults"), m.mnuTraining_PostCourseResults},
        {QStringLiteral("mnuTraining_InstructorsCoord"), m.mnuTraining_InstructorsCoord},
        {QStringLiteral("cmdPersonOrgInfo"), m.cmdPersonOrgInfo},
        {QStringLiteral("cmdCertifications"), m.cmdCertifications},
        {QStringLiteral("cmdPostFitnessResults"), m.cmdPostFitnessResults},
        {QStringLiteral("cmdPostExperience"), m.cmdPostExperience},
        {QStringLiteral("cmdReports"), m.cmdReports},
    };
}

// Menu items are QActions, which are not widgets, so that cast is tried first; whatever else is
// passed must be a QWidget. A null control would be dereferenced in the last line, so the caller
// checks for null before.
bool enabled(QObject* control)
{
    if (auto* action = qobject_cast<QAction*>(control))
        return action->isEnabled();
    return qobject_cast<QWidget*>(control)->isEnabled();
}

TEST_F(MainWindowPermissions, EachScreensPermissionSwitchesItsOwnItemsAndNoOther)
{
    // One screen may switch several controls. A gate with an empty list expects every listed
    // control to be on, as the first one does.
    const Gate gates[] = {
        {"", {}},
        {"frmUsersAndGroups", {"mnuOptions_SA_UsersAndGroups"}},
        {"frmOLA_User_Org", {"mnuOptions_SA_OLA"}},
        {"frmImpExp", {"mnuOptions_SA_IMPORT", "mnuOptions_SA_EXPORT", "mnuOptions_SA_EXP_INDIVIDUAL"}},
        {"frmCompact", {"mnuOptions_SA_COMPACT"}},
        {"frmPreferences", {"mnuOptions_Preferences", "mnuOptions_EXP_ROSS"}},
        {"frmIndividualRossDelete", {"mnuOptions_DeleteIndividuals"}},
        {"frmGroupRossDelete", {"mnuOptions_Deletegroup"}},
        {"frmRefData_courses_equivalencies", {"mnuRefData_courses_equivalencies"}},
        {"frmRefData_courses_prereq", {}}, // its item is hidden, and so never on
        {"frmRefData_jobs_currency", {"mnuRefData_jobs_currency"}},
        {"frmRefData_jobs_prereq", {"mnuRefData_jobs_prereq"}},
        {"frmStation_info", {"mnuRefData_Station_Info"}},
        {"frmTraining_WorkforceRequirements", {"mnuTraining_WorkforceRequirements"}},
        {"frmTraining_NeedsAnalysis", {"mnuTraining_NeedsAnalysis"}},
        {"frmTraining_InstructorQuals",
         {"mnuTraining_InstructorQuals", "mnuTraining_InstructorQuals_TeachingHistory",
          "mnuTraining_InstructorQuals_InstructorQuals"}},
        {"frmTraining_scheduled", {"mnuTraining_Scheduled"}},
        {"frmTraining_StudentSelections", {"mnuTraining_StudentSelections"}},
        {"frmTraining_PostCourseResults", {"mnuTraining_PostCourseResults"}},
        {"frmInstrCoord", {"mnuTraining_InstructorsCoord"}},
        {"frmPersonOrgInfo", {"cmdPersonOrgInfo"}},
        {"frmCertifications", {"cmdCertifications"}},
        {"frmPostFitnessResults", {"cmdPostFitnessResults"}},
        {"frmPostExperience", {"cmdPostExperience"}},
        {"frmRptReq_Generic", {"cmdReports"}},
    };
    for (const Gate& gate : gates) {
        SCOPED_TRACE(gate.screen);
        // The rows must be changed before the window is built; a new window each round keeps no
        // state from the gate before.
        withoutScreen(QLatin1String(gate.screen));
        const auto main = std::make_unique<frmZefra_Main>();
        ASSERT_FALSE(ended());
        for (const auto& [name, control] : gatedControls(*main)) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_NE(control, nullptr);
            // Compares the names' characters, not the addresses of the literals.
            const bool gated = std::any_of(gate.controls.begin(), gate.controls.end(),
                                           [&name](const char* c) { return name == QLatin1String(c); });
            // Tests both directions: without frmImpExp its three items must be off and the other
            // 25 of the 28 controls on.
            EXPECT_EQ(enabled(control), !gated);
        }
    }
    EXPECT_TRUE(recorder.failures().isEmpty());
}

} // namespace
