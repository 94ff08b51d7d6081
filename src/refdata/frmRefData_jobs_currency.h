#pragma once

#include "refdata/RuleEditor.h"

class QLabel;

namespace zefra {

// The job currency editor: for each position, the other positions whose assignments also keep a
// qualification in it current (tbl_zefra_jobs_currency).
class frmRefData_jobs_Currency : public RuleEditor {
    Q_OBJECT
public:
    explicit frmRefData_jobs_Currency(QWidget* parent = nullptr);

    platform::ui::DataControl* datJobs_skills_Master = nullptr;
    platform::ui::RecordGrid* grdtJobs_skills = nullptr;
    platform::ui::DataControl* datJobs_Currency = nullptr;
    platform::ui::RecordGrid* grdtJobs_currency = nullptr;
    platform::ui::DataControl* datJobs_skills = nullptr;
    platform::ui::DropDownGrid* ddtJobs_skills = nullptr;
    platform::ui::DataControl* datStandards_picklist = nullptr;
    platform::ui::DropDownGrid* ddtStandards_picklist = nullptr;
    QLabel* Label1 = nullptr;

protected:
    void mFirstActivation() override;
};

} // namespace zefra
