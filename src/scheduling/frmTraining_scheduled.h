#pragma once

#include "foundation/RecordScreen.h"
#include "scheduling/ScheduleRules.h"

#include <array>
#include <optional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;

namespace platform::engine {
class Recordset;
}
namespace platform::ui {
class DataCombo;
class DataControl;
class DropDownGrid;
class ListRow;
class MaskedEdit;
class RecordGrid;
class Timer;
} // namespace platform::ui

namespace zefra {

class SearchCombo;

// The Schedule Training screen: the scheduled courses (tbl_zefra_training_scheduled) in a grid with
// their class times, sponsor, tuition, hours, priority, comment, instructor and coordinator in boxes
// below it. When a stored course moves to another start date or facility, or is deleted from the
// grid, the planned trainees of the course may follow; their rows change in the same transaction as
// the course. The toolbar's and the menu's Delete leave them as they are.
class frmTraining_scheduled : public RecordScreen {
    Q_OBJECT
public:
    explicit frmTraining_scheduled(QWidget* parent = nullptr);

    // Grid columns by position.
    enum Col {
        kCourse = 0, kRisk, kDescription, kStartDate, kEndDate, kFacility, kAddress, kSponsor, kSize, kHours,
        kTuition, kPriority, kComment, kInstructorId, kCoordinatorId, kStartTime, kEndTime
    };

    // Data controls.
    platform::ui::DataControl* datTrainingScheduled = nullptr;
    platform::ui::DataControl* datGridCourse = nullptr;
    platform::ui::DataControl* datGridCourse_Filtered = nullptr;
    platform::ui::DataControl* datTraining_Locations = nullptr;
    platform::ui::DataControl* datInstructor = nullptr;
    platform::ui::DataControl* datCoordinator = nullptr;
    // The grid and its lists.
    platform::ui::RecordGrid* grdtScheduledTraining = nullptr;
    platform::ui::DropDownGrid* ddtCourses = nullptr;
    platform::ui::DropDownGrid* ddtFacility = nullptr;
    // Scheduled training data.
    QGroupBox* fraScheduledData = nullptr;
    QLabel* lblSponsor = nullptr;
    QLabel* lblTuition = nullptr;
    QLabel* lblHours = nullptr;
    QLabel* lblPriority = nullptr;
    QLineEdit* txtSponsorAgency = nullptr;
    platform::ui::MaskedEdit* medTuition = nullptr;
    platform::ui::MaskedEdit* medHours = nullptr;
    platform::ui::MaskedEdit* medPriority = nullptr;
    QGroupBox* fraClassTimes = nullptr;
    QLabel* lblStart = nullptr;
    QLabel* lblEnd = nullptr;
    std::array<QLineEdit*, 2> txtClassTimes{};
    // Instructor and coordinator frames.
    QGroupBox* fraInstructor = nullptr;
    QCheckBox* chkInstr = nullptr;
    QLabel* lblInstructor = nullptr;
    platform::ui::DataCombo* cboInstructors = nullptr;
    QLabel* lblInstructors_agency = nullptr;
    QLabel* lblInstructors_phone = nullptr;
    QLabel* lblInstructors_fax = nullptr;
    QLabel* lblInstructors_pager = nullptr;
    QLabel* lblInstructors_email = nullptr;
    QLineEdit* txtInstructors_agency = nullptr;
    platform::ui::MaskedEdit* txtInstructors_phone = nullptr;
    platform::ui::MaskedEdit* txtInstructors_fax = nullptr;
    platform::ui::MaskedEdit* txtInstructors_pager = nullptr;
    QLineEdit* txtInstructors_email = nullptr;
    QGroupBox* fraCoordinator = nullptr;
    QCheckBox* chkCoord = nullptr;
    QLabel* lblCoordinator = nullptr;
    platform::ui::DataCombo* cboCoord = nullptr;
    QLabel* lblCoordinators_agency = nullptr;
    QLabel* lblCoordinators_phone = nullptr;
    QLabel* lblCoordinators_fax = nullptr;
    QLabel* lblCoordinators_pager = nullptr;
    QLabel* lblCoordinators_email = nullptr;
    QLineEdit* txtCoordinators_agency = nullptr;
    platform::ui::MaskedEdit* txtCoordinators_phone = nullptr;
    platform::ui::MaskedEdit* txtCoordinators_fax = nullptr;
    platform::ui::MaskedEdit* txtCoordinators_pager = nullptr;
    QLineEdit* txtCoordinators_email = nullptr;
    QLabel* lblComments = nullptr;
    QPlainTextEdit* txtComments = nullptr;
    // The search on the record toolbar.
    QLabel* lblSearch = nullptr;
    platform::ui::DataControl* datSearch_TrainingScheduled = nullptr;
    platform::ui::DataCombo* cbosSearch_TrainingScheduled = nullptr;
    platform::ui::Timer* tmrPopUpMenu = nullptr;
    // Menus.
    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFile_Exit = nullptr;
    QAction* mnuReports = nullptr;
    QAction* mnuStudentSelections = nullptr;
    QAction* mnu_refdata = nullptr;
    QMenu* mnuCourseDates = nullptr;
    QAction* mnuStartDate = nullptr;
    QAction* mnuEndDate = nullptr;

    // The row checks (selector 0: the whole row; 1 to 6: one column).
    bool mbTrainingScheduled_IsValid(int Sel);

    void mTB_Add() override;
    void mTB_Update() override;
    void mTB_Duplicate() override;
    void mTB_Undo() override;

    // The instructor and coordinator pick lists: the whole roster, or those qualified to teach the
    // current row's course.
    void mObtain_Instructors(bool all);
    void mObtain_Coordinators(bool all);

protected:
    // The toolbar buttons' own steps around the verbs.
    bool mbBeforeVerb(Verb verb) override;
    void mAfterVerb(Verb verb, bool ran) override;
    void mLoad() override;
    void firstActivation() override;
    bool mbIsValid(GridPair& pair, int sel) override;
    platform::ui::Validation dat_Validate(GridPair& pair, int action, bool save) override;
    void mNormalise(GridPair& pair) override;
    void grdt_LostFocus(GridPair& pair) override;
    // The course grid: its column checks, and Del on a stored row holding changes, none selected,
    // refused as a delete of a selected row is (rather than nothing at all).
    platform::ui::Answer beforeColUpdate(platform::ui::RecordGrid& grid, int col, const QVariant& oldValue) override;
    int keyDown(platform::ui::RecordGrid& grid, int keyCode, int shift) override;
    // The course list's failures, reported under its name.
    int listError(platform::ui::DropDownGrid& list, int dataErr) override;
    int dataError(platform::ui::DataControl& dat, int dataErr) override;
    // A course's write carries its planned trainees: they move in its unit.
    void writeWithRecord(platform::ui::DataControl& dat, platform::ui::WriteUnit& unit) override;

private:
    // One of the two frames.
    struct PersonFrame {
        platform::ui::DataControl* dat = nullptr;
        platform::ui::DataCombo* combo = nullptr;
        QCheckBox* all = nullptr;
        int idCol = 0;
        QLineEdit* agency = nullptr;
        platform::ui::MaskedEdit* phone = nullptr;
        platform::ui::MaskedEdit* fax = nullptr;
        platform::ui::MaskedEdit* pager = nullptr;
        QLineEdit* email = nullptr;
        QString refusal;     // the "All" box refused while changes are pending
        QString invalidName; // a typed name that is not in the list
    };
    void connectEvents();
    void mMakeMenus();
    void mObtain(PersonFrame& frame, bool all);
    void mPersonInfo_SearchAndFmt(PersonFrame& frame);
    void mPerson_Empty(PersonFrame& frame);
    void mPerson_Chosen(PersonFrame& frame);
    void mAllBox_Click(PersonFrame& frame);
    void mShowContact(PersonFrame& frame, const platform::engine::ReadRecordset& row);
    bool mbPersonName_Valid(PersonFrame& frame);
    void mPersonId_Normalise(PersonFrame& frame);
    void datTrainingScheduled_Reposition();
    void m_grdtScheduledTraining_DescriptionAndCode_Fmt(const platform::ui::ListRow& course);
    void m_grdtScheduledTraining_DescriptionAndCode_Fmt2(const platform::ui::ListRow& facility);
    void grdtScheduledTraining_MouseDown(int button);
    void mEditDate_InPanel(int col);
    void mRefData_Click();
    void mStudentSelections_Click();
    bool mbSaveBeforeMenu();
    void mRefresh_Lists();
    void cbosSearch_Click();
    SearchCombo* mSearch = nullptr;
    void mSearch_MoveTo();
    void mSearch_Refresh();
    void mOpenScreen(const QString& name, const QString& title);
    // A stored course is current (not the new-row line, not a row being added).
    bool mbStoredRowCurrent() const;
    // The stored values of the current row (before any pending edit).
    bool mbStoredKey(ScheduleKey& key) const;
    // After the Del key's question, around the delete of the current course: when wanted, its
    // planned trainees lose their location in the same transaction. False when the delete failed
    // (reported).
    bool mbDelete_WithTrainees(const std::function<bool()>& remove);
    void mAfterDelete_Reposition();
    bool mbHasRows() const;
    // The planned trainees' move that the questions before a write decided, run in that write's
    // unit (the grid's after-update) and taken there.
    struct TraineesFollow {
        ScheduleKey stored;
        TraineeMove move;
    };
    std::optional<TraineesFollow> mTraineesFollow;
    void mTrainees_Follow(platform::ui::WriteUnit& unit);

    GridPair* mPair = nullptr;
    PersonFrame mInstr;
    PersonFrame mCoord;
    QString msDataFilter;
    int miUndoPosition = -1;
    bool mbSkipAllBoxClick = false;
};

} // namespace zefra
