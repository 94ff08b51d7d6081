/*
 * Builds a master and detail screen: a grid of courses on top, and below it one grid of job
 * prerequisites and one of course prerequisites for the chosen course. controls() describes the
 * controls and forms::build makes them and fills the pointer members. setMaster then names the two
 * fields that identify a course, and each addDetail call names the matching pair of fields in its
 * own table. The build must stay first, since the later calls take pointers that are null until it
 * has run.
 */
#include "refdata/frmRefData_courses_prereq.h"

#include "refdata/RuleControls.h"

#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/RecordGrid.h"

namespace zefra {

namespace ui = platform::ui;

namespace {

using S = frmRefData_courses_prereq;

// The data controls of the two details get a table but no SELECT, unlike datCourses_Master,
// because their rows depend on the chosen course through the key fields given to addDetail. Those
// key fields are the first two columns of each detail grid and have blank captions, so a column
// added in front would move them from places 0 and 1.
QList<forms::Control> controls()
{
    // The two Type columns offer the same words with different codes: Required and Suggested go
    // with RJ and SJ for jobs, but with RT and ST for courses. A code copied from one grid to the
    // other would have no entry in its value list.
    return rules::positionsList<S>() + rules::coursesList<S>() + rules::standardsList<S>() +
           QList<forms::Control>{
               forms::control(&S::datCourses_Master, {.name = "datCourses_Master", .table = "tbl_zefra_courses",
                                                      .source = "SELECT * FROM tbl_zefra_courses"}),
               forms::control(&S::grdtCourses, {.name = "grdtCourses", .at = {270, 0, 7845, 1785}, .caption = "Courses",
                                                .data = "datCourses_Master",
                                                .columns = {{.caption = "Course Code", .field = "course_code", .width = 1100},
                                                            {.caption = "Risk Type", .field = "risk_type", .width = 900},
                                                            {.caption = "Course Title", .field = "course_title", .width = 4050},
                                                            {.caption = "Type", .field = "course_type", .width = 1000},
                                                            {.caption = "Hours", .field = "course_hours", .width = 700},
                                                            {.caption = "Standard", .field = "course_standard", .width = 1000}}}),
               forms::control(&S::datCourses_prereq_jobs, {.name = "datCourses_prereq_jobs", .table = "tbl_zefra_courses_prereq_jobs"}),
               forms::control(&S::grdtCourses_prereq_jobs,
                              {.name = "grdtCourses_prereq_jobs", .at = {270, 1920, 6720, 2205}, .caption = "Job Prerequisites",
                               .data = "datCourses_prereq_jobs",
                               .columns = forms::copiedWhole({{.caption = "", .field = "cpj_course_code", .width = 900},
                                           {.caption = "", .field = "cpj_risk_type", .width = 900},
                                           {.caption = "Job Code", .field = "cpj_p_job_code", .width = 900,
                                            .dropDown = "ddtJobs_skills", .autoDropDown = true},
                                           {.caption = "Risk Type", .field = "cpj_p_risk_type", .width = 600},
                                           {.caption = "Group Number", .field = "cpj_exp_group_no", .width = 1000},
                                           {.caption = "Sub Group Number", .field = "cpj_exp_sub_group_no", .width = 1200},
                                           {.caption = "Bool", .field = "cpj_exp_bool_operator", .width = 600,
                                            .valueItems = {{"And", "AND"}, {"Or", "OR"}}},
                                           {.caption = "Type", .field = "cpj_p_type", .width = 900,
                                            .valueItems = {{"Required", "RJ"}, {"Suggested", "SJ"}}},
                                           {.caption = "Standard", .field = "cpj_standard", .width = 1000,
                                            .dropDown = "ddtStandards_picklist", .autoDropDown = true}})}),
               forms::control(&S::datCourses_prereq_courses,
                              {.name = "datCourses_prereq_courses", .table = "tbl_zefra_courses_prereq_courses"}),
               forms::control(&S::grdtCourses_prereq_courses,
                              {.name = "grdtCourses_prereq_courses", .at = {2040, 4680, 4230, 2205}, .caption = "Course Prerequisites",
                               .data = "datCourses_prereq_courses",
                               .columns = forms::copiedWhole({{.caption = "", .field = "cpc_course_code", .width = 900},
                                           {.caption = "", .field = "cpc_risk_type", .width = 900},
                                           {.caption = "Course Code", .field = "cpc_p_course_code", .width = 1000,
                                            .dropDown = "ddtCourses", .autoDropDown = true},
                                           {.caption = "Risk Type", .field = "cpc_p_course_risk_type", .width = 600},
                                           {.caption = "Type", .field = "cpc_p_type", .width = 900,
                                            .valueItems = {{"Required", "RT"}, {"Suggested", "ST"}}},
                                           {.caption = "Standard", .field = "cpc_standard", .width = 1000,
                                            .dropDown = "ddtStandards_picklist", .autoDropDown = true}})}),
           };
}

} // namespace

// ScreenGuard::object is evaluated before the base class is constructed, so if it throws, no
// control has been made yet. Unlike its sister editors, this screen has no mFirstActivation of its
// own, and its captions carry no leading star.
frmRefData_courses_prereq::frmRefData_courses_prereq(QWidget* parent) : RuleEditor(ScreenGuard::object(QStringLiteral("frmRefData_courses_prereq")), parent)
{
    setObjectName(QStringLiteral("frmRefData_courses_prereq"));
    setWindowTitle(QStringLiteral("Zefra  Reference Data"));
    forms::build(this, controls());
    // A course is identified by code and risk type together. The keyFields of both details follow
    // this order: course_code pairs with cpj_course_code and cpc_course_code, risk_type with
    // cpj_risk_type and cpc_risk_type. Reordering one list alone would match codes against risk
    // types.
    setMaster(datCourses_Master, grdtCourses, {QStringLiteral("course_code"), QStringLiteral("risk_type")});
    // Sorting by group and then sub-group keeps the rows of a group together: rows (2,1), (1,2),
    // (1,1) come out as (1,1), (1,2), (2,1). The toolbar at 4200 sits 75 below the end of its grid
    // (1920 + 2205 = 4125) and ends at 4575, clear of the second grid at 4680.
    addDetail(datCourses_prereq_jobs, grdtCourses_prereq_jobs,
              {.table = "tbl_zefra_courses_prereq_jobs", .keyFields = {"cpj_course_code", "cpj_risk_type"},
               .orderBy = "ORDER BY cpj_exp_group_no, cpj_exp_sub_group_no", .obtainName = "mObtain_Courses_prereq_jobs",
               .validName = "mbCourses_prereq_Jobs_IsValid", .pickName = "m_grdtCourses_prereq_jobs_DescriptionAndCode_Fmt",
               .checks = gaCourses_prereq_Jobs_Checks()},
              QStringLiteral("Toolbar1(0)"), 0, ui::RecordTooltips::A, 240, 4200, 2280, 375);
    // With orderBy empty, the row order is not fixed here. The toolbar repeats the spacing of the
    // first: the grid ends at 4680 + 2205 = 6885 and the toolbar starts 75 below, at 6960. The
    // index 1 matches the number in its name, as 0 does for the jobs toolbar.
    addDetail(datCourses_prereq_courses, grdtCourses_prereq_courses,
              {.table = "tbl_zefra_courses_prereq_courses", .keyFields = {"cpc_course_code", "cpc_risk_type"}, .orderBy = {},
               .obtainName = "mObtain_Courses_prereq_courses", .validName = "mbCourses_prereq_courses_IsValid",
               .pickName = "m_grdtCourses_prereq_courses_DescriptionAndCode_Fmt", .checks = gaCourses_prereq_courses_Checks()},
              QStringLiteral("Toolbar1(1)"), 1, ui::RecordTooltips::A, 3120, 6960, 2280, 375);
    mMakeMenus(8505, 8250);
}

} // namespace zefra
