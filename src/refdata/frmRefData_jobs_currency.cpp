/*
 * Builds a master and detail screen: a grid of positions on top, and below it the jobs that
 * maintain currency for the chosen one, next to a label that explains the rule to the user. The
 * constructor builds the controls from controls(), fills in the label, links master and detail by
 * job code and risk type, and adds the menus. The label and grids can be used only after
 * forms::build, which sets their pointers.
 */
#include "refdata/frmRefData_jobs_currency.h"

#include "refdata/RuleControls.h"

#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/RecordGrid.h"

#include <QLabel>

namespace zefra {

namespace ui = platform::ui;

namespace {

using S = frmRefData_jobs_Currency;

QList<forms::Control> controls()
{
    // positionsMaster supplies the datJobs_skills_Master and grdtJobs_skills that the constructor
    // passes to setMaster, while positionsList supplies the separate list behind the Job Code
    // column. The grid and the label share top and height: the grid ends at 120 + 4560 = 4680, the
    // label starts 120 further at 4800 and ends at 7470, level with the master (120 + 7350).
    return rules::positionsMaster<S>(QStringLiteral("Job"), {120, 0, 7350, 2640}) + rules::positionsList<S>() +
           rules::standardsList<S>() +
           QList<forms::Control>{
               forms::control(&S::datJobs_Currency, {.name = "datJobs_Currency", .table = "tbl_zefra_jobs_currency"}),
               forms::control(&S::grdtJobs_currency,
                              {.name = "grdtJobs_currency", .at = {120, 2760, 4560, 2940}, .caption = "Other Jobs that Maintain Currency",
                               .data = "datJobs_Currency",
                               .columns = forms::copiedWhole({{.caption = "", .field = "jc_job_code", .width = 900},
                                           {.caption = "", .field = "jc_risk_type", .width = 900},
                                           {.caption = "*Job Code", .field = "jc_c_job_code", .width = 1100,
                                            .dropDown = "ddtJobs_skills", .autoDropDown = true},
                                           {.caption = "*Risk Type", .field = "jc_c_risk_type", .width = 1000},
                                           {.caption = "*Standard", .field = "jc_standard", .width = 1500,
                                            .dropDown = "ddtStandards_picklist", .autoDropDown = true}})}),
               forms::control(&S::Label1,
                              {.name = "Label1", .at = {4800, 2760, 2670, 2940}}),
           };
}

} // namespace

frmRefData_jobs_Currency::frmRefData_jobs_Currency(QWidget* parent) : RuleEditor(ScreenGuard::object(QStringLiteral("frmRefData_jobs_currency")), parent)
{
    setObjectName(QStringLiteral("frmRefData_jobs_Currency"));
    setWindowTitle(QStringLiteral("Zefra  Reference Data"));
    forms::build(this, controls());
    // Several lines: set on the label itself, which wraps it.
    Label1->setWordWrap(true);
    // The wording points at places on the screen, with "listed here" for the grid beside the label
    // and "highlighted above" for the master's current row, so it must change if the layout does.
    Label1->setText(QStringLiteral("If an employee satisfactorily completes an assignment in any of the positions listed here, "
                                          "currency will also be maintained for the position highlighted above.  These positions "
                                          "include those stated in the PMS 310-1 under \"Other Positions that will Maintain "
                                          "Currency\" and also includes any position for which the above position is a prerequisite."));
    // The order of these fields must match keyFields below: job_code with jc_job_code,
    // job_risk_type with jc_risk_type. The jc_c_ columns hold the other job and are no part of the
    // link.
    setMaster(datJobs_skills_Master, grdtJobs_skills, {QStringLiteral("job_code"), QStringLiteral("job_risk_type")});
    addDetail(datJobs_Currency, grdtJobs_currency,
              {.table = "tbl_zefra_jobs_currency", .keyFields = {"jc_job_code", "jc_risk_type"}, .orderBy = {},
               .obtainName = "mObtain_Jobs_currency", .validName = "mbJobs_currency_IsValid",
               .pickName = "m_grdtJobs_currency_DescriptionAndCode_Fmt", .checks = gaJobs_currency_Checks()},
              QStringLiteral("Toolbar1"), -1, ui::RecordTooltips::A, 0, 5820, 7710, 480);
    mMakeMenus(7710, 6700);
}

void frmRefData_jobs_Currency::mFirstActivation() { mPrep_grdt_RequiredColumns(grdtJobs_currency, QStringLiteral("QualsStyle")); }

} // namespace zefra
