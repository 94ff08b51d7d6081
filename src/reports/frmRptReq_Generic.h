#pragma once

#include "foundation/OrgFilterPanel.h"
#include "foundation/RecordScreen.h"
#include "platform/ui/ArrayGrid.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/TabStrip.h"
#include "reports/ReportProgram.h"
#include "reports/RptReqSteps.h"
#include "reports/RptRequest.h"

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace platform::ui {
class DataCombo;
class DataControl;
class RecordGrid;
class TabStrip;
class Timer;
} // namespace platform::ui

namespace zefra {

// The report request wizard: the reports the user may run, the filter steps of the chosen report
// on twelve tabs, and Produce Report through the report program. Each tab is a step of its own
// (RptReqSteps.h) that fills the request; the window moves between them and produces the report.
class frmRptReq_Generic : public RecordScreen, private platform::ui::TabEvents {
    Q_OBJECT
public:
    explicit frmRptReq_Generic(QWidget* parent = nullptr);
    ~frmRptReq_Generic() override;

    // Tabs and buttons.
    platform::ui::TabStrip* vstRptReq = nullptr;
    std::array<QWidget*, 12> fraRptReq{};
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdPrevious = nullptr;
    // Tab 0.
    platform::ui::ArrayGrid* grdtReports = nullptr;
    // Tab 1.
    QLabel* lblWhereCondition = nullptr;
    QPlainTextEdit* txtWhereCondition = nullptr;
    // Tab 2.
    QCheckBox* chkMaskSSN = nullptr;
    QRadioButton* optDisplayWhereconditionOnly = nullptr;
    QRadioButton* optPrint_Preview = nullptr;
    QRadioButton* optPrint_Printer = nullptr;
    QPushButton* cmdProduceReport = nullptr;
    // Tab 3: the organisation filter panel's controls.
    OrgFilterControls panel;
    // Tab 4.
    QLabel* lblPersonsCaption = nullptr;
    platform::ui::ArrayGrid* grdtPersons = nullptr;
    platform::ui::ArrayGrid* SelGrid = nullptr;
    QLabel* lblcboPC = nullptr;
    QComboBox* cboPC = nullptr;
    QLabel* lblSelGrid = nullptr;
    QPushButton* cmdClearAll = nullptr;
    // Tab 5.
    QLabel* lblQualification_level = nullptr;
    QLabel* lblQualification_note = nullptr;
    platform::ui::DataCombo* cbosQualification_level = nullptr;
    QLabel* lblApprovedBy = nullptr;
    QLineEdit* txtApprovedBy = nullptr;
    QLabel* lblDate = nullptr;
    QLineEdit* txtDate = nullptr;
    QLabel* lblTitle = nullptr;
    QLineEdit* txtTitle = nullptr;
    // Tab 6.
    QLabel* lblJob_code = nullptr;
    platform::ui::DataCombo* cbosJob_code = nullptr;
    QLabel* lblJob_risk_type = nullptr;
    QLineEdit* txtJob_risk_type = nullptr;
    QLabel* lblJob_title = nullptr;
    QLineEdit* txtJob_title = nullptr;
    // Tab 7.
    platform::ui::RecordGrid* grdtScheduled_training = nullptr;
    // Tab 8.
    QLabel* lblCourse_code = nullptr;
    platform::ui::DataCombo* cbosCourse_code = nullptr;
    QLabel* lblCourse_Risk_type = nullptr;
    QLineEdit* txtCourse_Risk_type = nullptr;
    QLabel* lblCourse_title = nullptr;
    QLineEdit* txtCourse_title = nullptr;
    // Tab 9.
    platform::ui::RecordGrid* grdtTraining_Needs = nullptr;
    // Tab 10.
    platform::ui::ArrayGrid* grdEmpStatus = nullptr;
    QPushButton* cmdClearEmpStatus = nullptr;
    // Tab 11.
    platform::ui::ArrayGrid* grdIncidents = nullptr;
    // Outside the tabs.
    QLabel* lblBarCode = nullptr;
    QLabel* LblBarCodeMsg = nullptr;
    QProgressBar* prgReport = nullptr; // pages drawn while a report is produced
    QPushButton* cmdCancelReport = nullptr;
    platform::ui::Timer* tmrBarCodeMsg = nullptr;
    platform::ui::Timer* tmrSelPersons = nullptr;
    platform::ui::Timer* tmrSelEmpStatus = nullptr;
    // Data controls.
    platform::ui::DataControl* datPersons = nullptr;
    platform::ui::DataControl* datStandards_picklist = nullptr;
    platform::ui::DataControl* datJobs_skills = nullptr;
    platform::ui::DataControl* datScheduled_training = nullptr;
    platform::ui::DataControl* datCourses = nullptr;
    platform::ui::DataControl* datTraining_needs = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mLoad() override;
    void firstActivation() override;
    // While a report is produced the close is held back: the run is cancelled and the window
    // closes once it has ended.
    bool queryUnload() override;
    void unloading() override;
    // One scheduled course, one training need; their lists' failures reported under their names.
    platform::ui::Answer selChange(platform::ui::RecordGrid& grid) override;
    int error(platform::ui::RecordGrid& grid, int dataErr) override;

private:
    // The tabs move only by code.
    platform::ui::Answer beforeTabChange(platform::ui::TabStrip& tabs, int newTab) override;

    void mReports_RowChange();
    bool mPrepSteps_AsPer_rptreq_rpt_steps();
    void mAGO_Apply_DataFilter_Self();
    void mValidate_DataFilter_Self();
    void mSetBlock(const QString& text);
    void mShowStep();
    void cmdNext_Click();
    void cmdPrevious_Click();
    bool mbNextStep_OK(bool showMessage);
    void mPrep_NextStep();
    void mTabChanged();
    void mSetfocusAccordingToTab();
    void cmdProduceReport_Click();
    // "Processing Bar Code Data" and its progress text, shown while a card's symbols are made.
    void mBarCodeLabels(bool show);
    // Runs `produce` with its progress on the window (pages drawn, Cancel), the rest of the window
    // locked meanwhile; says where a printing without a printer wrote its file.
    bool mProduce(const std::function<bool(const ReportProgram::Progress&)>& produce, int view);
    // A run that did not succeed: a cancelled one is a notice, a failure an error.
    void mReportNotProduced(const QString& message);

    // What the user chose so far, filled by the steps.
    RptRequest mRequest;
    OrgFilterPanel* mPanel = nullptr;
    // The steps, one per tab (on their pages).
    RptReportsStep* mReports = nullptr;
    RptCriteriaStep* mCriteria = nullptr;
    RptFinishStep* mFinish = nullptr;
    RptStateOrgsStep* mStateOrgs = nullptr;
    RptPersonsStep* mPersons = nullptr;
    RptQualLevelStep* mQualLevel = nullptr;
    RptJobCodeStep* mJobCode = nullptr;
    RptScheduledCourseStep* mScheduledCourse = nullptr;
    RptCourseCodeStep* mCourseCode = nullptr;
    RptTrainingNeedsStep* mTrainingNeeds = nullptr;
    RptEmploymentStatusStep* mEmploymentStatus = nullptr;
    RptIncidentsStep* mIncidents = nullptr;
    bool mbUnloadOnActivate = false;
    bool mbCancelReport = false;
    bool mbProducing = false;     // Produce Report runs
    bool mbCloseAfterRun = false; // the window was closed meanwhile
    int miBarCodeMsg_Ticks = 0;
};

} // namespace zefra
