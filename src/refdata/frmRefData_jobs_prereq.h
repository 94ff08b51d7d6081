#pragma once

#include "refdata/RuleEditor.h"

namespace zefra {

// The job prerequisites editor: for each position, the earlier positions it needs as holder or
// trainee, in numbered groups (tbl_zefra_jobs_prereq_experiences), and the courses it requires or
// suggests (tbl_zefra_jobs_prereq_training).
class frmRefData_jobs_prereq : public RuleEditor {
    Q_OBJECT
public:
    explicit frmRefData_jobs_prereq(QWidget* parent = nullptr);

    platform::ui::DataControl* datJobs_skills_Master = nullptr;
    platform::ui::RecordGrid* grdtJobs_skills = nullptr;
    platform::ui::DataControl* datJobs_prereq_experiences = nullptr;
    platform::ui::RecordGrid* grdtJobs_prereq_experiences = nullptr;
    platform::ui::DataControl* datJobs_prereq_training = nullptr;
    platform::ui::RecordGrid* grdtJobs_prereq_training = nullptr;
    platform::ui::DataControl* datJobs_skills = nullptr;
    platform::ui::DropDownGrid* ddtJobs_skills = nullptr;
    platform::ui::DataControl* datCourses = nullptr;
    platform::ui::DropDownGrid* ddtCourses = nullptr;
    platform::ui::DataControl* datStandards_picklist = nullptr;
    platform::ui::DropDownGrid* ddtStandards_picklist = nullptr;
    platform::ui::DataControl* datQual_types = nullptr;
    platform::ui::DropDownGrid* ddtQual_Types = nullptr;

protected:
    void mFirstActivation() override;
};

} // namespace zefra
