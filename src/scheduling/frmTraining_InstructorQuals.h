#pragma once

#include "foundation/RecordScreen.h"
#include "platform/ui/TabStrip.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;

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

// The Instructor Quals screen: one roster person at a time in a read-only header, found by name or
// id, with that person's teaching history (tab 0) and qualifications to teach (tab 1) in two grids;
// the record verbs act on the grid of the current tab.
class frmTraining_InstructorQuals : public RecordScreen, private platform::ui::TabEvents {
    Q_OBJECT
public:
    explicit frmTraining_InstructorQuals(QWidget* parent = nullptr);

    // The tab shown first (0 Teaching History, 1 Instructor Quals; anything else 0).
    int InitialTab = 0;

    // Teaching history columns by position.
    enum HistoryCol { kHPersonId = 0, kHCourse, kHRisk, kHDescription, kHDate, kHHours, kHLevel, kHComments };
    // Qualification columns by position.
    enum QualsCol { kQPersonId = 0, kQCourse, kQRisk, kQDescription, kQExpiration, kQLevel, kQComments };

    // Header.
    QGroupBox* fraPersonOrg = nullptr;
    QGroupBox* fraFitness = nullptr;
    QLabel* lblPerson_Id = nullptr;
    QLabel* lblName = nullptr;
    platform::ui::MaskedEdit* medPerson_Id = nullptr;
    QLineEdit* txtLast_Name = nullptr;
    QLineEdit* txtFirst_Name = nullptr;
    QLineEdit* txtMiddle_Initial = nullptr;
    QCheckBox* chkInst = nullptr;
    QCheckBox* chkCoord = nullptr;
    QLabel* lblAgency = nullptr;
    QLabel* lblEmail = nullptr;
    QLabel* lblPhone = nullptr;
    QLabel* lblFax = nullptr;
    QLabel* lblPager = nullptr;
    QLineEdit* txtAgency = nullptr;
    QLineEdit* txtEmail = nullptr;
    QLineEdit* txtPhone = nullptr;
    QLineEdit* txtFax = nullptr;
    QLineEdit* txtPager = nullptr;
    // The toolbar's search.
    QLabel* txtSearch_Persons = nullptr;
    QLabel* Text1 = nullptr;
    platform::ui::DataCombo* cbosSearch_Persons = nullptr;
    platform::ui::DataCombo* SSDBCombo1 = nullptr;
    // Tabs and grids.
    platform::ui::TabStrip* tabvTraining = nullptr;
    platform::ui::RecordGrid* grdtTeachingHistory = nullptr;
    platform::ui::RecordGrid* grdtInstructorQuals = nullptr;
    platform::ui::DropDownGrid* ddtCourses = nullptr;
    platform::ui::DropDownGrid* ddtInstructor_qualification_levels = nullptr;
    // Data controls.
    platform::ui::DataControl* datPersons = nullptr;
    platform::ui::DataControl* datPersonsSSN = nullptr;
    platform::ui::DataControl* datTeachingHistory = nullptr;
    platform::ui::DataControl* datInstructorQuals = nullptr;
    platform::ui::DataControl* datCourses = nullptr;
    platform::ui::DataControl* datCourses_Filtered = nullptr;
    platform::ui::DataControl* datInstructor_qualification_levels = nullptr;
    // Menus.
    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuDescription = nullptr;
    QAction* mnuDescription_Refresh = nullptr;
    QAction* mnuFile_Exit = nullptr;
    QAction* mnuReports = nullptr;
    QAction* mnu_refdata = nullptr;

    bool mbTeachingHistory_IsValid(int Sel);
    bool mbInstructorQuals_IsValid(int Sel);
    void mObtain_TeachingHistory(bool vbProcessError, bool vbClear);
    void mObtain_InstructorQuals(bool vbProcessError, bool vbClear);

    void mTB_Update() override;
    void mTB_Undo() override;
    // Record Position moves the header to another instructor, not the grid's rows.
    void mProcess_mnuTB_DataControl(const QString& vsMove_Action) override;

protected:
    void mLoad() override;
    void firstActivation() override;
    bool mbIsValid(GridPair& pair, int sel) override;
    void mNewRowKeys(GridPair& pair, bool adding) override;
    void grdt_Left(GridPair& pair) override;
    // Both grids: their column checks, no other instructor while a row is edited, the Tab and Enter
    // of a row.
    platform::ui::Answer beforeColUpdate(platform::ui::RecordGrid& grid, int col, const QVariant& oldValue) override;
    platform::ui::Answer beforeColEdit(platform::ui::RecordGrid& grid, int col, int keyAscii) override;
    int keyDown(platform::ui::RecordGrid& grid, int keyCode, int shift) override;
    // The instructor header (shown, never written) and the two course lists, answered here.
    platform::ui::Validation validate(platform::ui::DataControl& dat, int action, bool save) override;
    int listError(platform::ui::DropDownGrid& list, int dataErr) override;

private:
    // The current grid's pending row keeps its tab: refused before the change.
    platform::ui::Answer beforeTabChange(platform::ui::TabStrip& tabs, int newTab) override;
    struct Check {
        enum What { Course, Risk, Date, Hours, Level } what;
        int col;
    };
    QList<Check> mChecks(const GridPair& pair) const;
    bool mbDetail_IsValid(GridPair& pair, int Sel);
    void connectEvents();
    void connectGrid(GridPair& pair, int tab);
    void mAGO_Apply_DataFilter();
    void datPersons_Validate(int& action, bool& save);
    void datPersons_Reposition();
    void mObtain(GridPair& pair, const QString& table, const QString& idColumn, bool vbProcessError, bool vbClear);
    void mDescription_SearchFmt(GridPair& pair);
    void mDescriptionAndCode_Fmt(GridPair& pair, const platform::ui::ListRow& course);
    void mSearch_Enable(bool on);
    void mTab_Changed();
    void mnu_refdata_Click();
    QString mTabName() const;
    GridPair& mPairOfTab(int tab) const;
    // The pair of one of the two grids (none for another grid).
    GridPair* mPairOfGrid(const platform::ui::RecordGrid& grid) const;
    QString mCurrentPersonId() const;

    GridPair* mHistory = nullptr;
    GridPair* mQuals = nullptr;
    platform::ui::SortColumnMenu* mSortMenu = nullptr;
    platform::ui::ColumnSort* mSortHistory = nullptr;
    platform::ui::ColumnSort* mSortQuals = nullptr;
    PersonSearchCombos* mSearch = nullptr;
    QString msDataFilter;
    // The row was refused as its grid was left: the focus going back and forth does not ask again
    // until the row is edited.
    GridPair* mRefusedOnLeave = nullptr;
};

} // namespace zefra
