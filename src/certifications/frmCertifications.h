#pragma once

#include "certifications/frmCertifications_Tab.h"
#include "foundation/Permissions.h"
#include "foundation/RecordScreen.h"
#include "foundation/ScreenFactories.h"
#include "platform/ui/TabStrip.h"

#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <utility>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;

namespace platform::ui {
class DataCombo;
class DataControl;
class DropDownGrid;
class MaskedEdit;
class RecordGrid;
class SortColumnMenu;
class TabStrip;
} // namespace platform::ui

namespace zefra {

class ExperienceTab;
class PersonSearchCombos;
class QualificationsTab;
class TargetPositionsTab;
class TaskBooksTab;
class TrainingTab;

// The certifications workspace: one person at a time (chosen by name or id among the persons the
// user's data filter allows), the person's header, and the person's rows on five tabs, each a class
// of its own (CertificationsTab) that asks the workspace through CertificationsWorkspace. The record
// verbs, the save guard and the delete confirmation act on the grid of the current tab.
class frmCertifications : public RecordScreen, private CertificationsWorkspace, private platform::ui::TabEvents {
    Q_OBJECT
    Q_PROPERTY(int InitialTab READ initialTab WRITE setInitialTab)
public:
    explicit frmCertifications(const ScreenArgs& args = {}, QWidget* parent = nullptr);
    ~frmCertifications() override;

    int initialTab() const { return miInitialTab; }
    void setInitialTab(int tab) { miInitialTab = tab; }

    // Menus.
    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFile_Exit = nullptr;
    QAction* mnuReports = nullptr;
    QAction* mnu_RefData = nullptr;
    QMenu* mnuDescription = nullptr;
    QAction* mnuDescription_Refresh = nullptr;

    // Header.
    QGroupBox* fraPersonOrg = nullptr;
    QLabel* lblPerson_Id = nullptr;
    platform::ui::MaskedEdit* medPerson_Id = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* txtLast_Name = nullptr;
    QLineEdit* txtFirst_Name = nullptr;
    QLineEdit* txtMiddle_Initial = nullptr;
    QLabel* lblState_Orgs = nullptr;
    QLineEdit* txtState_Orgs = nullptr;
    QGroupBox* fraFitness = nullptr;
    QLabel* lblFitness_level = nullptr;
    QLineEdit* txtFitness_level = nullptr;
    QLabel* lblFitness_Effective_Date = nullptr;
    QLineEdit* txtFitness_Effective_Date = nullptr;
    QLabel* lblFitness_Expiration_Date = nullptr;
    QLineEdit* txtFitness_Expiration_Date = nullptr;
    QGroupBox* fraDates = nullptr;
    QLabel* lblAnt_Separation_Date = nullptr;
    QLineEdit* txtAnt_Separation_Date = nullptr;
    QLabel* lblReview_Date = nullptr;
    QLineEdit* txtReview_Date = nullptr;
    QLabel* lblQuals_Updated = nullptr;
    QLineEdit* txtQuals_Updated = nullptr;
    QLabel* lblSearch_Persons = nullptr;
    platform::ui::DataCombo* cbosSearch_Persons = nullptr;
    QLabel* lblSSDBCombo1 = nullptr;
    platform::ui::DataCombo* SSDBCombo1 = nullptr;

    // The tab strip and the tabs' pages.
    platform::ui::TabStrip* tabvCertifications = nullptr;
    QWidget* fraTab_Quals = nullptr;
    QWidget* fraTab_Training = nullptr;
    QWidget* fraTab_Experience = nullptr;
    QWidget* fraTab_Targets = nullptr;
    QWidget* fraTab_TaskBooks = nullptr;

    // The persons, and the look-up lists several tabs share.
    platform::ui::DataControl* datPersons = nullptr;
    platform::ui::DataControl* datPersonsSSN = nullptr;
    platform::ui::DataControl* datJobs_skills = nullptr;
    platform::ui::DataControl* datCertifiers = nullptr;
    platform::ui::DropDownGrid* ddtJobs_skills = nullptr;
    platform::ui::DropDownGrid* ddtCertifiers = nullptr;

    // The width the tabs' grids and check-lists take on their page, in twips.
    static constexpr int kTabPageWidth = kCertificationsPageWidth;

    // The verbs on the current tab, and the save guard: true only when the row was valid, not a
    // duplicate of another row of the person, and is written.
    void mTB_Add() override;
    void mTB_Update() override;
    void mTB_Duplicate() override;
    void mTB_Undo() override;
    bool mbUpdate_CurrentTab();
    // The Record Position items: the first, previous, next or last person of the list.
    void mProcess_mnuTB_DataControl(const QString& vsMove_Action) override;

    void mUpdate_p_quals_updated(platform::ui::WriteUnit& unit);
    void mShow_p_quals_updated();
    void mRefresh_LookupDataControls();
    void mSetfocusAccordingToTab();
    bool mb_grdtPersons_NoPendingChanges() const;
    bool mb_datPersons_NotEditing() const;

    bool mbReadOnly() const { return mbAGO_ReadOnly(); }
    const QString& msAGO_DataFilter() const { return msAGO_DataFilter_; }

protected:
    // Each tab's grid: its questions handed to its tab; the check-lists' failures to theirs.
    platform::ui::Answer beforeColEdit(platform::ui::RecordGrid& grid, int col, int keyAscii) override;
    platform::ui::Answer beforeColUpdate(platform::ui::RecordGrid& grid, int col, const QVariant& oldValue) override;
    platform::ui::Answer beforeUpdate(platform::ui::RecordGrid& grid) override;
    int keyDown(platform::ui::RecordGrid& grid, int keyCode, int shift) override;
    int error(platform::ui::RecordGrid& grid, int dataErr) override;
    // The person header's data control and the positions' list, answered here.
    platform::ui::Validation validate(platform::ui::DataControl& dat, int action, bool save) override;
    int dataError(platform::ui::DataControl& dat, int dataErr) override;
    int listError(platform::ui::DropDownGrid& list, int dataErr) override;
    // The rows a tab's row carries, written by its tab in the unit of the row's write.
    void writeWithRecord(platform::ui::DataControl& dat, platform::ui::WriteUnit& unit) override;
    void deleteWithRecord(platform::ui::DataControl& dat, platform::ui::WriteUnit& unit) override;
    // The toolbar buttons' own steps around the verbs.
    bool mbBeforeVerb(Verb verb) override;
    bool mbBeforeMenuVerb(Verb verb) override;
    void mAfterVerb(Verb verb, bool ran) override;
    void mLoad() override;
    void firstActivation() override;
    bool queryUnload() override;
    bool mbIsValid(GridPair& pair, int sel) override;
    platform::ui::Validation dat_Validate(GridPair& pair, int action, bool save) override;
    void mNewRowKeys(GridPair& pair, bool adding) override;
    void mError_ByControl(QObject* rocControl, const ReportedError& error) override;
    void grdt_Left(GridPair& pair) override;

private:
    // CertificationsWorkspace
    QWidget* windowWidget() override { return this; }
    GridPair& addPair(platform::ui::DataControl* dat, platform::ui::RecordGrid* grdt) override { return RecordScreen::addPair(dat, grdt); }
    void reportError(QObject* control, const ReportedError& error) override { mError_ByControl(control, error); }
    bool refuse(GridPair& pair, int column, const QString& message, const QString& title) override
    {
        return mbRefuse(pair, column, message, title);
    }
    void editCellText(GridPair& pair, int col, platform::ui::GridColumn* column) override { mEditCell_InGEWA(pair, col, column); }
    void editCellDate(GridPair& pair, platform::ui::GridColumn* column) override { mEditCell_InDatePanel(pair, column); }
    bool readOnly() const override { return mbAGO_ReadOnly(); }
    QVariant personId() const override { return mCurrentPersonId(); }
    CertificationLists& lists() override { return *mLists; }
    platform::ui::SortColumnMenu* sortMenu() const override { return mSortMenu; }
    QMenu* descriptionMenu() const override { return mnuDescription; }
    QString keptKey(int col) const override { return masKeptKeys[static_cast<size_t>(col)]; }
    void keepKey(int col, const QString& value) override { masKeptKeys[static_cast<size_t>(col)] = value; }
    void forgetKeptKeys() override { masKeptKeys.fill(QString()); }
    void setColumnCheckFailed(bool failed) override { mbColumnCheckFailed = failed; }
    void passNextColumnCheck(bool pass) override { mbSkipNextColumnCheck = pass; }
    bool takeColumnCheckPass() override { return std::exchange(mbSkipNextColumnCheck, false); }
    bool certifierCheckSkipped() const override { return mbSkipCertifierCheck; }
    void requery(CertificationsTabIndex tab, bool vbProcessError) override;
    void stampQualsUpdated(platform::ui::WriteUnit& unit) override { mUpdate_p_quals_updated(unit); }
    void showQualsUpdated() override { mShow_p_quals_updated(); }
    void rowsDeleted(GridPair& pair) override;

    CertificationsTab* mTab(int tab) const;
    CertificationsTab* mCurrentTab() const { return mTab(mCurrentTabIndex()); }
    CertificationsTab* mTabOf(const platform::ui::RecordGrid& grid) const;
    GridPair* mCurrentPair();
    int mCurrentTabIndex() const;
    QVariant mCurrentPersonId() const;
    bool mbPersonShown() const;
    bool mbTabPending(int tab) const;

    void connectEvents();
    void mAGO_Apply_Permissions_Workspace();
    void mAGO_Apply_DataFilter();
    void datPersons_Validate(int& action, bool& save);
    void datPersons_Reposition();
    void mShowHeader();
    void mObtain_Tabs(bool vbClear);
    platform::ui::Answer beforeTabChange(platform::ui::TabStrip& tabs, int newTab) override;
    void tab_Changed(int previousTab);
    bool mbSaveBeforeMenu();
    void mnuReports_Click();
    void mnu_RefData_Click();

    std::unique_ptr<CertificationLists> mLists;
    // The tabs, in their order on the strip.
    std::unique_ptr<QualificationsTab> mQuals;
    std::unique_ptr<TrainingTab> mTraining;
    std::unique_ptr<ExperienceTab> mExperience;
    std::unique_ptr<TargetPositionsTab> mTargets;
    std::unique_ptr<TaskBooksTab> mTaskBooks;
    std::array<CertificationsTab*, kTabCount> mTabs{};

    platform::ui::SortColumnMenu* mSortMenu = nullptr;
    PersonSearchCombos* mSearch = nullptr;
    AGO_DataFilter mDataFilter;
    QString msAGO_DataFilter_;

    int miInitialTab = 0;
    bool mbActivated = false;
    bool mbSkipPersonSync = false;
    bool mbColumnCheckFailed = false;
    bool mbSkipNextColumnCheck = false;
    // The person record's own errors (its data control is no pair of the base).
    SkipOnce mSkipError_datPersons;
    bool mbSkipCertifierCheck = false;
    std::array<QString, 8> masKeptKeys; // slots 1..7
};

} // namespace zefra
