#pragma once

#include <QLabel>
#include <QMainWindow>

class QAction;
class QMenu;
class QPushButton;

namespace platform::ui {
class Timer;
}

namespace zefra {

// A panel of the main window's status bar: a Key, a Tag and a double-click.
class StatusPanel : public QLabel {
    Q_OBJECT
public:
    StatusPanel(const QString& key, const QString& text, const QString& tag, const QString& toolTip, QWidget* parent);
    QString key() const { return property("Key").toString(); }
    QString tag() const { return property("Tag").toString(); }

signals:
    void doubleClicked(const QString& key);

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

    StatusPanel* panel(const QString& key) const;
    platform::ui::Timer* tmrPopupMenuPatch = nullptr;
    platform::ui::Timer* tmrDateTime = nullptr;

    // The item of that object name (menus and items).
    QAction* item(const QString& name) const;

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
    void mPanelDblClick(const QString& key);
    void mCompact();

    int miRefData_Count = 0;
    bool mbActivated = false;
    bool mbUnloading = false;
};

} // namespace zefra
