#pragma once

#include "platform/engine/DBEngine.h"

#include <QLabel>
#include <QMainWindow>

#include <functional>

class QAction;
class QMenu;
class QPushButton;

namespace platform::ui {
class ProgressLine;
class Timer;
} // namespace platform::ui

namespace zefra {

// A panel of the main window's status bar: a Key (its object name too, by which the scenario runner
// finds it), a Tag and a double-click.
class StatusPanel : public QLabel {
    Q_OBJECT
public:
    StatusPanel(const QString& key, const QString& text, const QString& tag, const QString& toolTip, QWidget* parent);
    QString tag() const { return property("Tag").toString(); }

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The program's main window: its buttons and menus open every working screen, gated by the user's
// permissions; its operations change the user, the password and the database files; unloading it
// ends the program.
class frmZefra_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit frmZefra_Main(QWidget* parent = nullptr);
    ~frmZefra_Main() override;

    // The buttons.
    QWidget* Picture1 = nullptr;
    QPushButton* cmdCertifications = nullptr;
    QPushButton* cmdPersonOrgInfo = nullptr;
    QPushButton* cmdTraining = nullptr;
    QPushButton* cmdPostFitnessResults = nullptr;
    QPushButton* cmdPostExperience = nullptr;
    QPushButton* cmdReports = nullptr;
    QPushButton* cmdRefData = nullptr;
    QPushButton* cmdSysAdmin = nullptr;
    QPushButton* cmdIncidentQuals = nullptr;

    // The menus; the hidden ones serve as popups (mnuRefData also for other screens).
    QMenu* mnuFile = nullptr;
    QMenu* mnuOptions = nullptr;
    QMenu* mnuOptions_SA = nullptr;
    QMenu* mnuHelp = nullptr;
    QMenu* mnuCertifications = nullptr;
    QMenu* mnuTraining = nullptr;
    QMenu* mnuTraining_InstructorQuals = nullptr;
    QMenu* mnuRefData = nullptr;
    QList<QAction*> mnuRefData_Array; // element 0 is the hidden design element

    // The items, each kept as it is made: the permissions switch them by these handles, so an item
    // renamed can never slip out of its gate.
    QAction* mnuFile_Exit = nullptr;
    QAction* mnuOptions_ChangeDatabase = nullptr;
    QAction* mnuOptions_ChangeReportsDatabase = nullptr;
    QAction* mnuOptions_ChangeUser_ID = nullptr;
    QAction* mnuOptions_ChangePassword = nullptr;
    QAction* mnuOptions_Sounds = nullptr;
    QAction* mnuOptions_SA_UsersAndGroups = nullptr;
    QAction* mnuOptions_SA_OLA = nullptr;
    QAction* mnuOptions_SA_IMPORT = nullptr;
    QAction* mnuOptions_SA_EXPORT = nullptr;
    QAction* mnuOptions_SA_EXP_INDIVIDUAL = nullptr;
    QAction* mnuOptions_EXP_ROSS = nullptr;
    QAction* mnuOptions_DeleteIndividuals = nullptr;
    QAction* mnuOptions_Deletegroup = nullptr;
    QAction* mnuOptions_SA_COMPACT = nullptr;
    QAction* mnuOptions_Preferences = nullptr;
    QAction* mnuHelp_About = nullptr;
    QAction* mnuCertifications_Qualifications = nullptr;
    QAction* mnuCertifications_Training = nullptr;
    QAction* mnuCertifications_Experience = nullptr;
    QAction* mnuCertifications_TargetPositions = nullptr;
    QAction* mnuCertifications_TaskBooks = nullptr;
    QAction* mnuTraining_WorkforceRequirements = nullptr;
    QAction* mnuTraining_NeedsAnalysis = nullptr;
    QAction* mnuTraining_Scheduled = nullptr;
    QAction* mnuTraining_StudentSelections = nullptr;
    QAction* mnuTraining_PostCourseResults = nullptr;
    QAction* mnuTraining_InstructorsCoord = nullptr;
    QAction* mnuTraining_InstructorQuals_TeachingHistory = nullptr;
    QAction* mnuTraining_InstructorQuals_InstructorQuals = nullptr;
    QAction* mnuRefData_courses_equivalencies = nullptr;
    QAction* mnuRefData_courses_prereq = nullptr;
    QAction* mnuRefData_jobs_currency = nullptr;
    QAction* mnuRefData_jobs_prereq = nullptr;
    QAction* mnuRefData_Station_Info = nullptr;

    // The status-bar panels, each kept as it is made, as the menu items are.
    StatusPanel* sbMain_Message = nullptr;
    platform::ui::ProgressLine* prgJob = nullptr; // a compact's pages, while it runs
    StatusPanel* sbMain_Version = nullptr;
    StatusPanel* sbMain_Database = nullptr;
    StatusPanel* sbMain_User_Id = nullptr;
    StatusPanel* sbMain_CurrentDate = nullptr;
    StatusPanel* sbMain_CurrentTime = nullptr;

    platform::ui::Timer* tmrPopupMenuPatch = nullptr;
    platform::ui::Timer* tmrDateTime = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Load, permissions and the reference-data menu.
    void mBuildMenus();
    void mBuildButtons();
    void mBuildStatusBar();
    void mRefData_LoadMenuEntries();
    void mAGO_Apply();
    void mAGO_Apply_mnuOptions_SA();
    void mAGO_Apply_mnuRefData();
    void mAGO_Apply_mnuRefData_Array();
    void mAGO_Apply_mnuTraining();
    bool mbZefra_Main_Only(const QString& vsOperation);
    void mActivate();
    void mClock();

    // Commands and dispatch.
    void mPopup(QMenu* menu, QPushButton* button);
    bool mbSelfCheck(const QString& objName, const QString& title);
    void mCertifications_Click();
    void mPersonOrgInfo_Click();
    void mOpen(const QString& name, const QString& title, bool hourglass);
    void mDispatchKey(const QString& key);
    void mTraining_Dispatch();
    void mRefData_Array_Click(int index);
    void mExport(bool ross, bool individual);
    void mExportPlain();
    void mImport();

    // User and database operations.
    void mChangeUser_ID();
    void mChangePassword();
    void mChangeDatabase();
    void mChangeReportsDatabase();
    bool mbReportsMdb_CheckVersion(bool& rbRetry, const QString& sPath);
    void mSounds_Click();
    void mPanelDblClick(const StatusPanel* panel);
    void mCompact();
    void mRunPages(const std::function<void(const platform::engine::TakenDatabase::PageProgress&)>& copy);

    int miRefData_Count = 0;
    bool mbActivated = false;
    bool mbUnloading = false;
};

} // namespace zefra
