#pragma once

#include "certifications/TaskBookService.h"
#include "foundation/Permissions.h"
#include "foundation/RecordScreen.h"
#include "foundation/ScreenFactories.h"
#include "platform/ui/TabStrip.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <exception>
#include <functional>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

namespace platform::engine {
class RaisedError;
}
namespace platform::ui {
class ColumnSort;
class DataCombo;
class DataControl;
class DropDownGrid;
class ListRow;
class MaskedEdit;
class RecordGrid;
class SortColumnMenu;
class TabStrip;
} // namespace platform::ui

namespace zefra {

class PersonSearchCombos;
struct QualVerdict;

// The certifications workspace: one person at a time (chosen by name or id among the persons the
// user's data filter allows), the person's header, and the person's rows on five tabs. The record
// verbs, the save guard and the delete confirmation act on the grid of the current tab; a tab
// without its grid yet lets every verb pass.
class frmCertifications : public RecordScreen, private platform::ui::TabEvents {
    Q_OBJECT
    Q_PROPERTY(int InitialTab READ initialTab WRITE setInitialTab)
public:
    explicit frmCertifications(const ScreenArgs& args = {}, QWidget* parent = nullptr);

    int initialTab() const { return miInitialTab; }
    void setInitialTab(int tab) { miInitialTab = tab; }

    // Menus.
    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFile_Exit = nullptr;
    QAction* mnuReports = nullptr;
    QAction* mnu_RefData = nullptr;
    QMenu* mnuEffectiveDate = nullptr;
    QAction* mnuEffectiveDate_Select = nullptr;
    QAction* mnuEffectiveDate_Recalc = nullptr;
    QMenu* mnuExpirationDate = nullptr;
    QAction* mnuExpirationDate_Recalc = nullptr;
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

    // Tabs and their grids.
    platform::ui::TabStrip* tabvCertifications = nullptr;
    QWidget* fraTab_Quals = nullptr;
    QWidget* fraTab_Training = nullptr;
    QWidget* fraTab_Experience = nullptr;
    QWidget* fraTab_Targets = nullptr;
    QWidget* fraTab_TaskBooks = nullptr;
    platform::ui::RecordGrid* grdtPersons_Quals = nullptr;
    QPushButton* cmdTargetPositions_PlanTraining = nullptr;

    // The current target position's check-lists (frmCertifications_Prereqs.cpp); display only.
    QLabel* lblPrerequisites = nullptr;
    platform::ui::DataControl* datPrereq_Training = nullptr;
    platform::ui::DataControl* datPrereq_Fitness = nullptr;
    platform::ui::DataControl* datPrereq_Experience = nullptr;
    platform::ui::RecordGrid* grdtPrereq_training = nullptr;
    platform::ui::RecordGrid* grdtPrereq_Fitness = nullptr;
    platform::ui::RecordGrid* grdtPrereq_Experience = nullptr;
    void mObtain_Prereq_Training(bool vbProcessError, bool vbClear);
    void mObtain_Prereq_Fitness(bool vbProcessError, bool vbClear);
    void mObtain_Prereq_Experience(bool vbProcessError, bool vbClear);
    void cmdTargetPositions_PlanTraining_Click();

    // Data controls and drop-down lists.
    platform::ui::DataControl* datPersons = nullptr;
    platform::ui::DataControl* datPersonsSSN = nullptr;
    platform::ui::DataControl* datPersons_Quals = nullptr;
    platform::ui::DataControl* datQual_types = nullptr;
    platform::ui::DataControl* datJobs_skills = nullptr;
    platform::ui::DataControl* datCertifiers = nullptr;
    platform::ui::DataControl* datStandards_picklist = nullptr;
    platform::ui::DropDownGrid* ddtQual_Types = nullptr;
    platform::ui::DropDownGrid* ddtJobs_skills = nullptr;
    platform::ui::DropDownGrid* ddtCertifiers = nullptr;
    platform::ui::DropDownGrid* ddtStandards_picklist = nullptr;

    // Training tab (frmCertifications_Training.cpp).
    platform::ui::RecordGrid* grdtPersons_training = nullptr;
    platform::ui::DataControl* datPersons_training = nullptr;
    platform::ui::DataControl* datCourses = nullptr;
    platform::ui::DataControl* datCourses_Filtered = nullptr;
    platform::ui::DropDownGrid* ddtCourses = nullptr;
    bool mbPersons_training_IsValid(int Sel);
    void mObtain_Persons_training(bool vbProcessError, bool vbClear);
    // A course picked (or listed) in the course list: its risk type, title and hours into the row.
    void m_grdtPersons_training_DescriptionAndCode_Fmt(const platform::ui::ListRow& course);
    void m_grdtPersons_Training_DescriptionOnly_SearchFmt();

    // Experience, target position and task book tabs.
    platform::ui::RecordGrid* grdtPersons_experience = nullptr;
    platform::ui::RecordGrid* grdtPersons_targets = nullptr;
    platform::ui::RecordGrid* grdtPersons_taskbooks = nullptr;
    platform::ui::DataControl* datPersons_experience = nullptr;
    platform::ui::DataControl* datPersons_Targets = nullptr;
    platform::ui::DataControl* datPersons_taskbooks = nullptr;
    platform::ui::DataControl* datExp_types = nullptr;
    platform::ui::DataControl* datIncidents = nullptr;
    platform::ui::DataControl* datEvaluations = nullptr;
    platform::ui::DataControl* datIssuers = nullptr;
    platform::ui::DropDownGrid* ddtExp_types = nullptr;
    platform::ui::DropDownGrid* ddtIncidents = nullptr;
    platform::ui::DropDownGrid* ddtEvaluations = nullptr;
    platform::ui::DropDownGrid* ddtIssuers = nullptr;
    QMenu* mnuIncident = nullptr;
    QMenu* mnuPtasInitiatedDate = nullptr;
    QMenu* mnuPtasExpirationDate = nullptr;

    bool mbPersons_experience_IsValid(int Sel);
    bool mbPersons_targets_IsValid(int Sel);
    bool mbPersons_taskbooks_IsValid(int Sel);
    void mObtain_Persons_experience(bool vbProcessError, bool vbClear);
    void mObtain_Persons_targets(bool vbProcessError, bool vbClear);
    void mObtain_Persons_taskbooks(bool vbProcessError, bool vbClear);
    void mRecalc_ptas_expiration_date();

    // The tabs, numbered as InitialTab.
    enum Tab { kTabQuals = 0, kTabTraining = 1, kTabExperience = 2, kTabTargets = 3, kTabTaskBooks = 4, kTabCount = 5 };
    // The width the tabs' grids and check-lists take on their page, in twips.
    static constexpr int kTabPageWidth = 14320;

    // The verbs on the current tab, and the save guard: true only when the row was valid, not a
    // duplicate of another row of the person, and is written.
    void mTB_Add() override;
    void mTB_Update() override;
    void mTB_Duplicate() override;
    void mTB_Undo() override;
    bool mbUpdate_CurrentTab();
    // The Record Position items: the first, previous, next or last person of the list.
    void mProcess_mnuTB_DataControl(const QString& vsMove_Action) override;

    // The qualification row check (selector 0: all, in order; 1..7 one column).
    bool mbPersons_Quals_IsValid(int Sel);
    void mRecalc_pe_expiration_date();
    void mObtain_Persons_Quals(bool vbProcessError, bool vbClear);
    void mUpdate_p_quals_updated();
    void mRefresh_LookupDataControls();
    void mSetfocusAccordingToTab();
    bool mb_grdtPersons_NoPendingChanges() const;
    bool mb_datPersons_NotEditing() const;

    // Form state other Parts read.
    bool mbReadOnly() const { return mbAGO_ReadOnly(); }
    bool mbSkipCertifierCheck() const { return mbSkipCertifierCheck_; }
    const QString& msAGO_DataFilter() const { return msAGO_DataFilter_; }
    const platform::ui::ColumnSort* sortOf(int tab) const { return mTabs[static_cast<size_t>(tab)].sort; }

protected:
    // Each tab's grid: its kept key as a cell's edit begins, its column checks, Enter in its code
    // and date columns, the task book's check before its write.
    platform::ui::Answer beforeColEdit(platform::ui::RecordGrid& grid, int col, int keyAscii) override;
    platform::ui::Answer beforeColUpdate(platform::ui::RecordGrid& grid, int col, const QVariant& oldValue) override;
    platform::ui::Answer beforeUpdate(platform::ui::RecordGrid& grid) override;
    int keyDown(platform::ui::RecordGrid& grid, int keyCode, int shift) override;
    int error(platform::ui::RecordGrid& grid, int dataErr) override;
    // The person header's data control and the positions' list, answered here.
    platform::ui::Validation validate(platform::ui::DataControl& dat, int action, bool save) override;
    int dataError(platform::ui::DataControl& dat, int dataErr) override;
    int listError(platform::ui::DropDownGrid& list, int dataErr) override;
    // An experience row's qualifications follow it, and a certified task book's trainee
    // qualification is qualified, in the unit of the row's write.
    void writeWithRecord(platform::ui::DataControl& dat, platform::ui::WriteUnit& unit) override;
protected:
    // The toolbar buttons' own steps around the verbs.
    bool mbBeforeVerb(Verb verb) override;
    bool mbBeforeMenuVerb(Verb verb) override;
    void mAfterVerb(Verb verb, bool ran) override;
    void mLoad() override;
    void firstActivation() override;
    bool queryUnload() override;
    bool mbIsValid(GridPair& pair, int sel) override;
    void dat_Validate(GridPair& pair, int& action, bool& save) override;
    void mNewRowKeys(GridPair& pair, bool adding) override;
    void mError_ByControl(QObject* rocControl, const ReportedError& error) override;
    void grdt_Left(GridPair& pair) override;

private:
    // What each tab brings: its caption in messages, its pair (none until the tab is built), its
    // sort, the table and key columns of the save guard, the kept-key slots it compares.
    struct TabSlot {
        QString caption;
        GridPair* pair = nullptr;
        platform::ui::ColumnSort* sort = nullptr;
        QString table;
        QString personColumn;
        QList<std::pair<int, QString>> keys; // grid column, table column
    };
    TabSlot* mCurrentTab();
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
    void mEmptyKeptKeys() { masKeptKeys.fill(QString()); }
    bool mbSaveBeforeMenu();
    void mnuReports_Click();
    void mnu_RefData_Click();
    void m_grdt_AfterDelete(GridPair& pair);

    // Qualifications grid.
    void mQuals_Configure();
    void quals_BeforeColEdit(int col);
    platform::ui::Answer quals_BeforeColUpdate(int col);
    void quals_KeyDown(int keyCode);
    void quals_RowColChange();
    void quals_MouseDown(int button, int x, int y);
    void quals_ButtonClick(int col);
    void m_grdt_DescriptionAndCode_FmtFromJobSkills(const platform::ui::ListRow& job);
    void m_grdt_DescriptionOnly_SearchAndFmtFromJobSkills();
    QString mJobTitle(const QString& code, const QString& risk);
    std::optional<QVariant> mJobCertPeriod(const QString& code, const QString& risk);
    bool mbCertifierListed(const QString& name);

    // What every tab grid does alike (frmCertifications_TabGrid.cpp).
    void mTab_KeepKey(int tab, int col);
    platform::ui::Answer mTab_ColumnCheck(GridPair& pair, int col, const QHash<QString, int>& selectors);
    void mTab_EnterInCode(int keyCode, int col, const QList<int>& codeCols, platform::ui::DropDownGrid* list,
                          const std::function<void()>& picked, const std::function<void()>& typed);
    void mTab_RowColChange(GridPair& pair, const std::function<void()>& describe = {});
    void mTab_EditComments(GridPair& pair, int col, int commentsCol);

    // Training grid (frmCertifications_Training.cpp).
    void mTraining_Build();
    void mTraining_Connect();
    void mTraining_NewRowKeys(GridPair& pair, bool adding);
    void mTraining_RefreshCourses();
    void training_BeforeColEdit(int col);
    platform::ui::Answer training_BeforeColUpdate(int col);
    void training_KeyDown(int keyCode);
    void training_RowColChange();
    void training_MouseDown(int button, int x, int y);
    void training_ButtonClick(int col);
    struct CourseFacts {
        QString title;
        QVariant hours;
    };
    std::optional<CourseFacts> mCourse(const QString& code, const QString& risk);
    QStringList mCourseRiskTypes(const QString& code);
    GridPair* mTraining = nullptr;
    QHash<QString, CourseFacts> mCourses; // "CODE|RISK" (upper case); read once per refresh
    bool mbCoursesRead = false;
    QString mTraining_StoredKey() const;
    QString msTrainingHoursKey; // the course key whose hours the current row's Hrs cell got

    // Experience, target position and task book tabs (one file each).
    void mExperience_Build();
    void mTargets_Build();
    void mTaskBooks_Build();
    void mRefreshSingleTarget();
    void mPrereq_Build();
    void mObtain_Prereqs(bool vbClear);
    void mPrereq_FollowTargetGrid();
    void mPrereq_TabEntered();
    void mPrereq_Refresh();
    // The position columns (code, risk type, Description) of a tab's grid, for the Description helpers.
    struct PositionColumns {
        platform::ui::RecordGrid* grid = nullptr;
        int code = -1, risk = -1, description = -1;
    };
    PositionColumns mPositionColumns(int tab) const;
    // Whether the list holds the name exactly as typed (letter case included).
    bool mbListedExactly(platform::ui::DataControl* list, const QString& field, const QString& name);
    void mDescription_Refresh(int tab);
    void mObtain_Tab(int tab, bool vbProcessError, bool vbClear, const char* procedure);
    bool mbTab_Check(GridPair& pair, const char* procedure, const std::function<QualVerdict()>& check);
    bool mbTab_MouseCell(platform::ui::RecordGrid* g, int button, int x, int y, int& col, bool& current);
    QString mIncidentName(const QString& incident, QVariant* startDate = nullptr);
    void m_grdt_IncidentInfo_FmtFromIncidents(const platform::ui::ListRow& incident);
    void m_grdt_IncidentInfo_SearchAndFmtFromIncidents(bool setDate);
    void m_grdtPersons_experience_CurrencyUpdate_pq(platform::ui::WriteUnit& unit);
    void mExperience_WriteCommitted();
    platform::ui::Answer mTaskBooks_BeforeUpdate();
    platform::ui::Answer mTaskBooks_BeforeColUpdate(int col);
    void mTaskBooks_KeyDown(int keyCode);
    platform::ui::Answer mExperience_BeforeColUpdate(int col);
    void mExperience_KeyDown(int keyCode);
    platform::ui::Answer mTargets_BeforeColUpdate(int col);
    void mTargets_KeyDown(int keyCode);
    void mTaskBooks_AfterUpdate();
    // The task book as written (its columns at the recordset's last-modified row).
    TaskBookFacts mTaskBooks_WrittenFacts() const;
    void mTaskBooks_CertifyInUnit(platform::ui::WriteUnit& unit);
    bool mbTaskBooks_Delete();
    void mTaskBook_Failed(const platform::engine::RaisedError& e, const char* procedure, const QString& message, const QString& title);
    QHash<QString, std::pair<QString, QVariant>> mIncidents; // upper-cased number -> name, start date
    bool mbIncidentsRead = false;
    GridPair* mExperience = nullptr;
    GridPair* mTargets = nullptr;
    GridPair* mTaskBooks = nullptr;
    bool mbCurrencyWarningShown = false;
    bool mbTaskBooks_NewlyCertified = false;
    // What the task book's unit did to its trainee qualification (none: nothing tried there), or
    // the failure it met, told after the unit as the rule's own.
    std::optional<CertifyOutcome> mTaskBooks_CertifiedInUnit;
    std::exception_ptr mTaskBooks_CertifyFailure;

    std::array<TabSlot, kTabCount> mTabs;
    GridPair* mQuals = nullptr;
    platform::ui::SortColumnMenu* mSortMenu = nullptr;
    PersonSearchCombos* mSearch = nullptr;
    AGO_DataFilter mDataFilter;
    QString msAGO_DataFilter_;
    QHash<QString, QString> mJobTitles; // "CODE|RISK" (upper case) -> title; read once per refresh
    bool mbJobTitlesRead = false;

    int miInitialTab = 0;
    bool mbActivated = false;
    bool mbSkipPersonSync = false;
    bool mbColumnCheckFailed = false;
    bool mbSkipNextColumnCheck = false;
    // The person record's own errors (its data control is no pair of the base).
    SkipOnce mSkipError_datPersons;
    bool mbSkipCertifierCheck_ = false;
    std::array<QString, 8> masKeptKeys; // slots 1..7
    double mdPq_Expire_Warn_mm = 0;
    double mdPtas_Expire_Warn_mm = 0;
};

} // namespace zefra
