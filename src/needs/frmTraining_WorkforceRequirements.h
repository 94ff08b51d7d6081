#pragma once

#include "needs/TrainingNeedsScreen.h"

namespace platform::ui {
class DataCombo;
}
class QLineEdit;

namespace zefra {

// Workforce Requirements: how many persons the unit chosen in the filter panel needs qualified in
// each position.
class frmTraining_WorkforceRequirements : public TrainingNeedsScreen {
    Q_OBJECT
public:
    explicit frmTraining_WorkforceRequirements(QWidget* parent = nullptr);

    platform::ui::RecordGrid* grdtTraining_needs = nullptr;
    platform::ui::DataControl* datTraining_needs_ = nullptr;
    platform::ui::DataControl* datJobs_skills = nullptr;
    platform::ui::DropDownGrid* ddtJobs_skills = nullptr;
    QLineEdit* txtSearch_Persons = nullptr;
    platform::ui::DataCombo* cbosSearch = nullptr;

protected:
    void mLoad() override;
    void firstActivation() override;
};

} // namespace zefra
