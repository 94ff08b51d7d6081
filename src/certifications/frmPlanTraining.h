#pragma once

#include "foundation/ShellDialog.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/GridEvents.h"

#include <QString>
#include <QVariant>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::ui {
class DataControl;
class MaskedEdit;
class RecordGrid;
} // namespace platform::ui

namespace zefra {

// Plans the missing training of one person for one target position: the position's prerequisite
// courses the person has neither planned nor completed (nor covered by an equivalent) are listed;
// the selected ones get training rows with one planned date. The close box only hides the dialog,
// so that the caller can read TrainingActuallyPlanned before it unloads it.
class frmPlanTraining : public ShellDialog, private platform::ui::GridEvents, private platform::ui::DataEvents {
    Q_OBJECT
    Q_PROPERTY(QString Person_id MEMBER Person_id)
    Q_PROPERTY(QString Job_Code MEMBER Job_Code)
    Q_PROPERTY(QString Job_risk_type MEMBER Job_risk_type)
    Q_PROPERTY(bool TrainingActuallyPlanned READ trainingActuallyPlanned)
public:
    explicit frmPlanTraining(QWidget* parent = nullptr);

    QString Person_id;
    QString Job_Code;
    QString Job_risk_type;
    bool trainingActuallyPlanned() const { return mbTrainingActuallyPlanned; }

    QGroupBox* fraTargetPosition = nullptr;
    QLabel* lblJob_Code = nullptr;
    QLineEdit* txtJob_Code = nullptr;
    QLabel* lblJob_risk_type = nullptr;
    QLineEdit* txtJob_risk_type = nullptr;
    platform::ui::DataControl* datJobs_prereq_training = nullptr;
    platform::ui::RecordGrid* grdtJobs_prereq_training = nullptr;
    ClickLabel* lblPlanned_Date = nullptr;
    platform::ui::MaskedEdit* txtPlanned_Date = nullptr;
    QPushButton* cmdPlanSelectedTraining = nullptr;

    void cmdPlanSelectedTraining_Click();

protected:
    bool load() override;

private:
    // The prerequisites' grid reports its failures as the dialog's.
    int error(platform::ui::RecordGrid& grid, int dataErr) override;
    // So do the prerequisites' own.
    int dataError(platform::ui::DataControl& dat, int dataErr) override;
    void mAGO_Apply();
    void mObtain_Jobs_prereq_training();
    bool mbPlanned_Date_IsValid();
    bool mbPlannedBoxEmpty() const;
    void txtPlanned_Date_LostFocus();

    bool mbTrainingActuallyPlanned = false;
    bool mbPlannedDateRefused = false;
};

// Opens the plan-training dialog by its window name for the person's target position, modally over
// the owner (refused when the user's permission for it is "None"); true when training was planned.
bool gbPlanTraining_Open(QWidget* owner, const QVariant& personId, const QString& jobCode, const QString& riskType);

} // namespace zefra
