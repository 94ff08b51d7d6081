/*
 * Builds a master and detail screen: a grid of positions on top, with one grid of experience
 * prerequisites and one of training prerequisites for the chosen position below it. Shared
 * templates supply the master and the four drop-down lists, and controls() adds the two details.
 * The constructor builds them, names the master's key, and registers each detail with its table,
 * checks, toolbar and the message that asks the user to finish editing. Captions and required
 * columns are finished in mFirstActivation.
 */
#include "refdata/frmRefData_jobs_prereq.h"

#include "refdata/RuleControls.h"

#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/RecordGrid.h"

namespace zefra {

namespace ui = platform::ui;

namespace {

using S = frmRefData_jobs_prereq;

QList<forms::Control> controls()
{
    // Each name in a dropDown entry has to be supplied by one of the list templates joined here;
    // leaving out qualTypesList, for instance, would leave the Type column of the experience grid
    // pointing at a list that is not there. The training grid needs no such list for its Type,
    // because its two choices are given in place as valueItems.
    return rules::positionsMaster<S>(QStringLiteral("Jobs"), {120, 0, 10800, 2400}) + rules::positionsList<S>() +
           rules::coursesList<S>() + rules::standardsList<S>() + rules::qualTypesList<S>() +
           QList<forms::Control>{
               forms::control(&S::datJobs_prereq_experiences, {.name = "datJobs_prereq_experiences", .table = "tbl_zefra_jobs_prereq_experiences"}),
               forms::control(&S::grdtJobs_prereq_experiences,
                              {.name = "grdtJobs_prereq_experiences", .at = {120, 2520, 7800, 2280}, .caption = "Experience Prerequisites",
                               .data = "datJobs_prereq_experiences",
                               .columns = forms::copiedWhole({{.caption = "", .field = "jpe_job_code", .width = 900},
                                           {.caption = "", .field = "jpe_risk_type", .width = 900},
                                           {.caption = "*Type", .field = "jpe_p_prereq_type", .width = 900,
                                            .dropDown = "ddtQual_Types", .autoDropDown = true},
                                           {.caption = "*Job Code", .field = "jpe_p_job_code", .width = 1100,
                                            .dropDown = "ddtJobs_skills", .autoDropDown = true},
                                           {.caption = "*Risk Type", .field = "jpe_p_risk_type", .width = 1000},
                                           {.caption = "*Group Number", .field = "jpe_exp_group_no", .width = 1400},
                                           {.caption = "*Standard", .field = "jpe_standard", .width = 1500,
                                            .dropDown = "ddtStandards_picklist", .autoDropDown = true}})}),
               forms::control(&S::datJobs_prereq_training, {.name = "datJobs_prereq_training", .table = "tbl_zefra_jobs_prereq_training"}),
               forms::control(&S::grdtJobs_prereq_training,
                              {.name = "grdtJobs_prereq_training", .at = {120, 5340, 6600, 2100}, .caption = "Training Prerequisites",
                               .data = "datJobs_prereq_training",
                               .columns = forms::copiedWhole({{.caption = "", .field = "jpt_job_code", .width = 900},
                                           {.caption = "", .field = "jpt_risk_type", .width = 900},
                                           {.caption = "*Course Code", .field = "jpt_p_course_code", .width = 1300,
                                            .dropDown = "ddtCourses", .autoDropDown = true},
                                           {.caption = "*Risk Type", .field = "jpt_p_course_risk_type", .width = 1000},
                                           {.caption = "*Type", .field = "jpt_p_type", .width = 1100,
                                            .valueItems = {{"Required", "RT"}, {"Suggested", "ST"}}},
                                           {.caption = "*Standard", .field = "jpt_standard", .width = 1500,
                                            .dropDown = "ddtStandards_picklist", .autoDropDown = true}})}),
           };
}

} // namespace

frmRefData_jobs_prereq::frmRefData_jobs_prereq(QWidget* parent) : RuleEditor(ScreenGuard::object(QStringLiteral("frmRefData_jobs_prereq")), parent)
{
    setObjectName(QStringLiteral("frmRefData_jobs_prereq"));
    setWindowTitle(QStringLiteral("Zefra  Reference Data"));
    forms::build(this, controls());
    // A position is identified by job code and risk type together, and the keyFields of both
    // details follow the same order. The jpe_p_ and jpt_p_ columns describe the prerequisite
    // itself, not the position that needs it.
    setMaster(datJobs_skills_Master, grdtJobs_skills, {QStringLiteral("job_code"), QStringLiteral("job_risk_type")});
    // Sorting by group number puts the alternatives entered under one number next to each other.
    // The toolbar starts at 4860, 60 below the end of the grid (2520 + 2280 = 4800), and ends at
    // 5235, above the training grid at 5340.
    addDetail(datJobs_prereq_experiences, grdtJobs_prereq_experiences,
              {.table = "tbl_zefra_jobs_prereq_experiences", .keyFields = {"jpe_job_code", "jpe_risk_type"},
               .orderBy = "ORDER BY jpe_exp_group_no", .obtainName = "mObtain_Jobs_prereq_experiences",
               .validName = "mbJobs_prereq_experiences_IsValid", .pickName = "m_grdtJobs_prereq_experiences_DescriptionAndCode_Fmt",
               .checks = gaJobs_prereq_experiences_Checks(), .finishEditing = "Please finish editing of Experience Prerequisites."},
              QStringLiteral("Toolbar1(0)"), 0, ui::RecordTooltips::A, 120, 4860, 2280, 375);
    // Column 4, counted from 0 with the two blank key columns included, is jpt_p_type, so the
    // default RT is the code that valueItems pairs with "Required". Adding or moving a column
    // before it means changing defaultCol as well. Each detail has its own finishEditing text, so
    // the user is told which of the two grids is meant.
    addDetail(datJobs_prereq_training, grdtJobs_prereq_training,
              {.table = "tbl_zefra_jobs_prereq_training", .keyFields = {"jpt_job_code", "jpt_risk_type"}, .orderBy = {},
               .obtainName = "mObtain_Jobs_prereq_training", .validName = "mbJobs_prereq_training_IsValid",
               .pickName = "m_grdtJobs_prereq_training_DescriptionAndCode_Fmt", .checks = gaJobs_prereq_training_Checks(),
               .finishEditing = "Please finish editing of Training Prerequisites.", .defaultCol = 4, .defaultValue = QStringLiteral("RT")},
              QStringLiteral("Toolbar1(1)"), 1, ui::RecordTooltips::A, 120, 7500, 2280, 375);
    mMakeMenus(11105, 8355);
}

void frmRefData_jobs_prereq::mFirstActivation()
{
    // Column 3, counted from 0, is jpt_p_course_risk_type. The new caption keeps the leading star
    // that the other captions of this grid have.
    grdtJobs_prereq_training->column(3)->setCaption(QStringLiteral("*Risk\rType"));
    mPrep_grdt_RequiredColumns(grdtJobs_prereq_experiences, QStringLiteral("QualsStyle"));
    mPrep_grdt_RequiredColumns(grdtJobs_prereq_training, QStringLiteral("TrainingStyle"));
}

} // namespace zefra
