#pragma once

#include "refdata/RuleEditor.h"

namespace zefra {

// The course prerequisites editor: for each course, the positions (in groups and sub-groups) and the
// courses required or suggested before it. Reached only through a menu item that is never shown.
class frmRefData_courses_prereq : public RuleEditor {
    Q_OBJECT
public:
    explicit frmRefData_courses_prereq(QWidget* parent = nullptr);

    platform::ui::DataControl* datCourses_Master = nullptr;
    platform::ui::RecordGrid* grdtCourses = nullptr;
    platform::ui::DataControl* datCourses_prereq_jobs = nullptr;
    platform::ui::RecordGrid* grdtCourses_prereq_jobs = nullptr;
    platform::ui::DataControl* datCourses_prereq_courses = nullptr;
    platform::ui::RecordGrid* grdtCourses_prereq_courses = nullptr;
    platform::ui::DataControl* datJobs_skills = nullptr;
    platform::ui::DropDownGrid* ddtJobs_skills = nullptr;
    platform::ui::DataControl* datCourses = nullptr;
    platform::ui::DropDownGrid* ddtCourses = nullptr;
    platform::ui::DataControl* datStandards_picklist = nullptr;
    platform::ui::DropDownGrid* ddtStandards_picklist = nullptr;
};

} // namespace zefra
