/*
 * Builds the screen that edits tbl_zefra_courses_equivalencies as one flat grid with no master
 * above it. controls() describes the data controls, drop-down lists and grid. The constructor
 * hands that list to forms::build, which fills the pointer members, and then ties data control and
 * grid to their table, checks and toolbar with addDetail. The build has to come first, because
 * addDetail takes the pointers by value and they start as null. Two-line captions and the required
 * columns are left to mFirstActivation.
 */
#include "refdata/frmRefData_courses_equivalencies.h"

#include "refdata/RuleControls.h"

#include "platform/engine/Engine.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/RecordGrid.h"

namespace zefra {

namespace ui = platform::ui;

namespace {

using S = frmRefData_courses_equivalencies;

QList<forms::Control> controls()
{
    // Both course code columns, the course and its equivalent, drop down the same ddtCourses list.
    // Grid and columns refer to data controls and lists by string, so renaming one of those means
    // changing the strings too.
    return rules::coursesList<S>() + rules::standardsList<S>() +
           QList<forms::Control>{
               forms::control(&S::datCourses_equivalencies, {.name = "datCourses_equivalencies", .table = "tbl_zefra_courses_equivalencies",
                                                             .source = "SELECT * FROM tbl_zefra_courses_equivalencies"}),
               forms::control(&S::grdtCourses_equivalencies,
                              {.name = "grdtCourses_equivalencies", .at = {120, 120, 7560, 3840}, .caption = "Course Equivalencies",
                               .data = "datCourses_equivalencies",
                               .columns = forms::copiedWhole({{.caption = "*Course Code", .field = "equiv_course_code", .width = 1300,
                                            .dropDown = "ddtCourses", .autoDropDown = true},
                                           {.caption = "*Risk Type", .field = "equiv_course_risk_type", .width = 1100},
                                           {.caption = "*Equivalent Course Code", .field = "equiv_course_eq_code", .width = 1600,
                                            .dropDown = "ddtCourses", .autoDropDown = true},
                                           {.caption = "*Equivalent Risk Type", .field = "equiv_course_eq_risk_type", .width = 1600},
                                           {.caption = "*Standard", .field = "equiv_course_standard", .width = 1500,
                                            .dropDown = "ddtStandards_picklist", .autoDropDown = true}})}),
           };
}

} // namespace

frmRefData_courses_equivalencies::frmRefData_courses_equivalencies(QWidget* parent) : RuleEditor(ScreenGuard::object(QStringLiteral("frmRefData_courses_equivalencies")), parent)
{
    setObjectName(QStringLiteral("frmRefData_courses_equivalencies"));
    setWindowTitle(QStringLiteral("Zefra Reference Data"));
    forms::build(this, controls());
    // There is no setMaster call, so keyFields stays empty and the grid covers the whole table,
    // like the SELECT in controls(). The toolbar starts at 4080, which is 120 below the end of the
    // grid at 120 + 3840 = 3960.
    addDetail(datCourses_equivalencies, grdtCourses_equivalencies,
              {.table = "tbl_zefra_courses_equivalencies", .keyFields = {}, .orderBy = {}, .obtainName = {},
               .validName = "mbCourses_equivalencies_IsValid", .pickName = "m_grdtCourses_equivalencies_DescriptionAndCode_Fmt",
               .checks = gaCourses_equivalencies_Checks()},
              QStringLiteral("Toolbar1"), -1, ui::RecordTooltips::B, 0, 4080, 7800, 480);
    // An empty table has no close guard: its first row typed is written on closing.
    details().front()->pair->mbCloseWritesFirstRow = true;
    mMakeMenus(7800, 4995);
}

void frmRefData_courses_equivalencies::mFirstActivation()
{
    // Columns count from 0, so 2 and 3 are the code and risk type of the equivalent course; a
    // column put in before them would shift both numbers.
    grdtCourses_equivalencies->column(2)->setCaption(QStringLiteral("*Equivalent\r Course Code"));
    grdtCourses_equivalencies->column(3)->setCaption(QStringLiteral("*Equivalent\r Risk Type"));
    mPrep_grdt_RequiredColumns(grdtCourses_equivalencies, QStringLiteral("QualsStyle"));
}


} // namespace zefra
