/*
 * Describes shared controls as data, so that several screens can declare the same lists and master
 * grid. Each template takes the screen class S and points at its members, so a screen that uses
 * one must have members of exactly those names or it does not compile. A data control comes before
 * the grid or drop-down that shows its rows, and the two are tied by text: the data entry of the
 * second repeats the name of the first. RuleEditor later finds some columns by caption or field,
 * so these strings are more than labels.
 */
#pragma once

#include "foundation/FormBuilder.h"

// The controls the rule editors share, declared once for every screen that has them: the read-only
// lists of positions, courses, standards and qualification types with their drop-downs, and the
// master grids over positions and courses.
namespace zefra::rules {

// RuleEditor::connectDetail looks for a column called "Risk" to decide whether a pick also fills
// the risk type, so renaming that caption stops the fill. RuleEditor::mMakeMenus hides the
// job_cert_period column by its field name.
template <class S>
QList<forms::Control> positionsList()
{
    return {forms::control(&S::datJobs_skills, {.name = "datJobs_skills", .table = "tbl_zefra_jobs_skills",
                                                .source = "SELECT * FROM tbl_zefra_jobs_skills"}),
            forms::control(&S::ddtJobs_skills, {.name = "ddtJobs_skills", .data = "datJobs_skills",
                                                .columns = {{.caption = "Job", .field = "job_code", .width = 900},
                                                            {.caption = "Risk", .field = "job_risk_type", .width = 700},
                                                            {.caption = "Job Title", .field = "job_title", .width = 3000},
                                                            {.caption = "Cert Period", .field = "job_cert_period", .width = 900}},
                                                .listField = "job_code"})};
}

// The caption "Risk" is the same as in the positions list although the field differs, which lets
// one pick handler serve both: it finds the column by "Risk" and then reads the value through that
// column's field, here risk_type.
template <class S>
QList<forms::Control> coursesList()
{
    return {forms::control(&S::datCourses, {.name = "datCourses", .table = "tbl_zefra_courses", .source = "SELECT * FROM tbl_zefra_courses"}),
            forms::control(&S::ddtCourses, {.name = "ddtCourses", .data = "datCourses",
                                            .columns = {{.caption = "Course", .field = "course_code", .width = 900},
                                                        {.caption = "Risk", .field = "risk_type", .width = 700},
                                                        {.caption = "Course Title", .field = "course_title", .width = 3000}},
                                            .listField = "course_code"})};
}

// With no "Risk" column, a pick from this list leaves the column to its right alone.
template <class S>
QList<forms::Control> standardsList()
{
    return {forms::control(&S::datStandards_picklist, {.name = "datStandards_picklist", .table = "tbl_zefra_standards_picklist",
                                                       .source = "SELECT * FROM tbl_zefra_standards_picklist"}),
            forms::control(&S::ddtStandards_picklist, {.name = "ddtStandards_picklist", .data = "datStandards_picklist",
                                                       .columns = {{.caption = "standard_name", .field = "standard_name", .width = 1800}},
                                                       .listField = "standard_name"})};
}

template <class S>
QList<forms::Control> qualTypesList()
{
    // The list field is the code that the QualTypes lookup in RuleChecks.cpp searches for; the
    // description is there only to help the user choose.
    return {forms::control(&S::datQual_types, {.name = "datQual_types", .table = "tbl_zefra_qual_types",
                                               .source = "SELECT * FROM tbl_zefra_qual_types"}),
            forms::control(&S::ddtQual_Types, {.name = "ddtQual_Types", .data = "datQual_types",
                                               .columns = {{.caption = "Type", .field = "qual_type", .width = 700},
                                                           {.caption = "Description", .field = "qual_type_description", .width = 2500}},
                                               .listField = "qual_type"})};
}

// The positions master ("Job" or "Jobs"): every position, read-only.
template <class S>
QList<forms::Control> positionsMaster(const QString& caption, forms::Twips at)
{
    // The master has a data control of its own beside datJobs_skills, though both read the same
    // table. RuleEditor::setMaster reloads the details whenever its master's data control
    // repositions, so sharing one with the drop-down would tie the details to the list's position.
    return {forms::control(&S::datJobs_skills_Master, {.name = "datJobs_skills_Master", .table = "tbl_zefra_jobs_skills",
                                                       .source = "SELECT * FROM tbl_zefra_jobs_skills"}),
            forms::control(&S::grdtJobs_skills, {.name = "grdtJobs_skills", .at = at, .caption = caption, .data = "datJobs_skills_Master",
                                                 .columns = {{.caption = "Job Code", .field = "job_code", .width = 1000},
                                                             {.caption = "Risk Type", .field = "job_risk_type", .width = 900},
                                                             {.caption = "Job Title", .field = "job_title", .width = 3060},
                                                             {.caption = "Standard", .field = "job_standard", .width = 1000},
                                                             {.caption = "Cert Period", .field = "job_cert_period", .width = 900},
                                                             {.caption = "Fit Req", .field = "job_fitness_requirement", .width = 700}}})};
}

} // namespace zefra::rules
