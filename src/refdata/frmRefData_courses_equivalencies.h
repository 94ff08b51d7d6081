#pragma once

#include "refdata/RuleEditor.h"

namespace zefra {

// The course equivalencies editor: one grid over every row of tbl_zefra_courses_equivalencies, a
// course whose completion also counts for another course.
class frmRefData_courses_equivalencies : public RuleEditor {
    Q_OBJECT
public:
    explicit frmRefData_courses_equivalencies(QWidget* parent = nullptr);

    platform::ui::DataControl* datCourses = nullptr;
    platform::ui::DropDownGrid* ddtCourses = nullptr;
    platform::ui::DataControl* datStandards_picklist = nullptr;
    platform::ui::DropDownGrid* ddtStandards_picklist = nullptr;
    platform::ui::DataControl* datCourses_equivalencies = nullptr;
    platform::ui::RecordGrid* grdtCourses_equivalencies = nullptr;

protected:
    void mFirstActivation() override;
};

} // namespace zefra
