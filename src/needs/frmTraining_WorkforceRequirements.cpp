/*
 * Lets the user enter how many persons a unit needs for each position, a position being a job code
 * together with a risk type. Job title and functional area are not stored with the requirement.
 * For painted rows mTitleFunction_Fetch finds them in the jobs data control, while for the row
 * being edited they are written into its cells, either from the picked drop-down row or by a
 * database lookup of the typed codes. The reference data menu first checks the filter and saves a
 * pending row, then re-reads the panel lists and the jobs so that both ways of finding a title
 * agree again.
 */
#include "needs/frmTraining_WorkforceRequirements.h"

#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/AppDatabase.h"
#include "foundation/ErrorReporting.h"
#include "foundation/RecordMenus.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

using forms::control;
using S = frmTraining_WorkforceRequirements;

const QString kCaption = QStringLiteral("Zefra     Training - Workforce Requirements");

// The first ten grid columns must follow the base's Col enum, since the code below indexes them by
// it. Area and title have no field, which makes them unbound: their text comes from the fetch
// callback set in the constructor. The jobs data control feeds both the drop-down and that
// callback.
QList<forms::Control> controls(S* s)
{
    const eng::SqlFragment none("SELECT *, '' AS job_functional_area, '' AS job_title FROM tbl_zefra_training_needs WHERE 0 = 1");
    QList<forms::Control> out = gOrgFilterPanel_Controls(s->panel, 240, 330, QStringLiteral("Filter Values"));
    out += QList<forms::Control>{
        control(&S::datTraining_needs_, {.name = "datTraining_needs", .table = "tbl_zefra_training_needs", .source = none}),
        control(&S::datJobs_skills, {.name = "datJobs_skills", .table = "tbl_zefra_jobs_skills",
                                     .source = eng::SqlFragment("SELECT * FROM tbl_zefra_jobs_skills ORDER BY job_code, job_risk_type")}),
        control(&S::ddtJobs_skills, {.name = "ddtJobs_skills", .data = "datJobs_skills",
                                     .columns = {{.caption = "Job", .field = "job_code", .width = 900},
                                                 {.caption = "Risk", .field = "job_risk_type", .width = 700},
                                                 {.caption = "Job Title", .field = "job_title", .width = 2800},
                                                 {.caption = "Functional Area", .field = "job_functional_area", .width = 1800}},
                                     .listField = "job_code"}),
        control(&S::grdtTraining_needs,
                {.name = "grdtTraining_needs", .at = {240, 1500, 11175, 5085}, .caption = "Workforce Requirements",
                 .data = "datTraining_needs",
                 .columns = {{.caption = "*Job Code", .field = "tn_job_code", .width = 1100, .dropDown = "ddtJobs_skills"},
                             {.caption = "*Risk Type", .field = "tn_risk_type", .width = 1000},
                             // Looked up from the row's position, never stored with the requirement.
                             {.caption = "Functional Area", .width = 1800, .locked = true},
                             {.caption = "Job Title", .width = 3000, .locked = true},
                             {.caption = "*Total Needs", .field = "tn_total_needs", .width = 1100, .copy = true},
                             {.caption = "tn_state_nwcg", .field = "tn_state_nwcg", .width = 1500},
                             {.caption = "tn_org_level1", .field = "tn_org_level1", .width = 1500},
                             {.caption = "tn_org_level2", .field = "tn_org_level2", .width = 1500},
                             {.caption = "tn_org_level3", .field = "tn_org_level3", .width = 1500},
                             {.caption = "tn_org_level4", .field = "tn_org_level4", .width = 1500},
                             {.caption = "Comments", .field = "tn_comment", .width = 2800}}}),
    };
    out += s->mSearch_Controls();
    return out;
}

} // namespace

frmTraining_WorkforceRequirements::frmTraining_WorkforceRequirements(QWidget* parent)
    : TrainingNeedsScreen({.objectName = QStringLiteral("frmTraining_WorkforceRequirements"),
                           .caption = kCaption,
                           .rule = {.testState = false, .focusOnLevelFailure = false, .testOla = true},
                           .withCounts = false,
                           .dashInText = true,
                           .stateFirstMessage = QStringLiteral("Please enter a State-NWCG"),
                           .levelFocusToRefusedState = true,
                           .everyVerbNeedsFilter = true,
                           .searchRemembers = true},
                          parent)
{
    // Fills the control members, which are null before, so it has to precede everything that uses
    // them.
    forms::build(this, controls(this));
    resize(platform::twipsToPixels(11835), platform::twipsToPixels(7215));
    menus = gRecordMenuBar_Make(this, 11835);
    ui::KeyedToolbar* tb = toolbar();
    // Grid and toolbar meet without a gap: the grid ends at 1500 + 5085 = 6585, where the toolbar
    // starts, and 6585 + 630 = 7215 is the window height.
    placeTwips(tb, 0, 6585, 11835, 630);
    tb->addSeparator();
    datTraining_needs_->setVisible(true);
    datTraining_needs_->setCaption(QStringLiteral("Training Needs"));
    tb->addWidget(datTraining_needs_);
    datJobs_skills->setVisible(false);
    // Hidden but still bound, so each row goes on carrying its unit.
    for (int c = cState; c <= cLevel4; ++c)
        grdtTraining_needs->column(c)->setVisible(false);
    grdtTraining_needs->column(cJob)->setAutoDropDown(true);
    mAttach(datTraining_needs_, grdtTraining_needs);
    // A read-only user's delete key stays: the read-only data control refuses and says so.
    grdtTraining_needs->permissions().setLockKeepsDeleteKey(true);
    // A press on the navigator (an arrow or its caption) drops the grid's selected rows.
    connect(datTraining_needs_, &ui::DataControl::mouseDown, this, [this] { gGrid_SelBookmarks_Clear(grdtTraining_needs); });
    mSearch_Attach(tb);

    mnuTitleAndFunction = gMenu_Make(this, "mnuTitleAndFunction", QStringLiteral("Job Title And Function"));
    mnuTitleAndFunction->addAction(gAction_Make(this, "mnuTitleAndFunction_Cancel", QStringLiteral("&Cancel")));
    mnuTitleAndFunction->addSeparator();
    mnuTitleAndFunction_Refresh = gAction_Make(this, "mnuTitleAndFunction_Refresh",
                                               QStringLiteral("&Refresh 'Job Title' And 'Functional Area'"));
    mnuTitleAndFunction->addAction(mnuTitleAndFunction_Refresh);
    connect(mnuTitleAndFunction_Refresh, &QAction::triggered, this, [this] { mTitleFunction_SearchAndFmt(); });
    grdtTraining_needs->fetches().setUnboundColumnFetch([this](int, const eng::Bookmark& b, int col, QVariant& value) {
        // Only these two columns are looked up; any other unbound column would keep the value it
        // came with.
        if (col == cTitle || col == cArea)
            mTitleFunction_Fetch(b, col, value);
    }, [this](const eng::RaisedError& e, int col) {
        gGridFetch_Failure(windowTitle() + QStringLiteral(".grdtTraining_needs_UnboundColumnFetch_Error"))(e, col);
    });
    // A changed position shows its title and area once the cell is left.
    connect(grdtTraining_needs, &ui::RecordGrid::rowColChange, this, [this](const eng::Bookmark&, int) {
        // Without a pending edit the fetch callback already supplies title and area. The check
        // also keeps a mere move through stored rows from querying the database or writing into
        // cells.
        if (grdtTraining_needs->rowEdit()->holdsPending())
            mTitleFunction_SearchAndFmt();
    });
    // A picked job brings its risk type, title and area along.
    connect(ddtJobs_skills, &ui::DropDownGrid::picked, this, [this](const ui::ListRow& job) { mTitleFunctionCode_Fmt(job); });
    // Brings the drop-down's failures to listError below.
    ddtJobs_skills->setEvents(this);
    connect(grdtTraining_needs, &ui::RecordGrid::mouseDown, this, [this](int button, int, int x, int y) {
        grdtTraining_needs->setFocus();
        if (button != 2)
            return;
        // On the current cell of a position column, or on the current row's title or area.
        const QModelIndex at =
            grdtTraining_needs->indexAt(QPoint(platform::twipsToPixels(x), platform::twipsToPixels(y)));
        // The menu's refresh works on the current row, so a press on another row must not offer
        // it.
        if (!at.isValid() || at.row() != grdtTraining_needs->row())
            return;
        // A code column counts only where it is the current cell, a title or area column only
        // where it is not. With the current cell on the job code, a press there or on the row's
        // title opens the menu, but one on its risk type does not.
        const bool onPosition = at.column() == grdtTraining_needs->col() && (at.column() == cJob || at.column() == cRisk);
        const bool onLookup = at.column() != grdtTraining_needs->col() && (at.column() == cTitle || at.column() == cArea);
        if (onPosition || onLookup)
            gGrid_PopupMenu(this, grdtTraining_needs, mnuTitleAndFunction);
    });
}

// The display columns are written into the row itself: the new-record row has no stored row that
// a re-read could fill them from.
int frmTraining_WorkforceRequirements::listError(ui::DropDownGrid& list, int dataErr)
{
    // Only the jobs drop-down is handled here, reported under its own name and answered with
    // kDataErrContinue; any other list is left to the base class.
    if (&list != ddtJobs_skills)
        return TrainingNeedsScreen::listError(list, dataErr);
    gError_Handler(dataErr, windowTitle() + QStringLiteral(".ddtJobs_skills_Error"));
    return ui::kDataErrContinue;
}

int frmTraining_WorkforceRequirements::keyDown(ui::RecordGrid& g, int keyCode, int shift)
{
    // The base class may change the key, so the test below uses what it returns and not the key
    // that came in.
    keyCode = TrainingNeedsScreen::keyDown(g, keyCode, shift);
    const int col = g.col();
    // A read-only user is left out because both branches below write into the row. The key is
    // returned unchanged in every case, so Return still does its usual work afterwards.
    if (&g != grdtTraining_needs || mbAGO_ReadOnly() || (keyCode != Qt::Key_Return && keyCode != Qt::Key_Enter) ||
        (col != cJob && col != cRisk))
        return keyCode;
    // With the list open, its highlighted row is the job being chosen and already holds risk type,
    // title and area. With it closed, only the codes in the cells are known and they have to be
    // looked up.
    if (ddtJobs_skills->isOpen())
        mTitleFunctionCode_Fmt(ddtJobs_skills->currentRow());
    else
        mTitleFunction_SearchAndFmt();
    return keyCode;
}

// The position's columns are checked as they are left.
ui::Answer frmTraining_WorkforceRequirements::beforeColUpdate(ui::RecordGrid& g, int col, const QVariant& oldValue)
{
    const ui::Answer answer = TrainingNeedsScreen::beforeColUpdate(g, col, oldValue);
    if (&g != grdtTraining_needs)
        return answer;
    // For the two code columns the row check alone decides, 1 testing the job code and 2 the risk
    // type. For any other column, such as total needs, the base's Cancel is passed on. Cancel
    // keeps the refused value from being taken over.
    const bool refused = col == cJob ? !mbValidate(*mPair, 1) : col == cRisk ? !mbValidate(*mPair, 2) : answer == ui::Answer::Cancel;
    return refused ? ui::Answer::Cancel : ui::Answer::GoOn;
}

// Writes a cell only when its text differs, so showing the same position twice leaves the row
// untouched. Empty text is written as a null value, and a null cell compares equal to empty text,
// so an already blank cell is not written again.
void frmTraining_WorkforceRequirements::mTitleFunction_Show(const QVariant& title, const QVariant& area)
{
    const auto show = [this](int col, const QVariant& value) {
        ui::RowEdit* edit = grdtTraining_needs->rowEdit();
        if (edit->cell(col).toString() != value.toString())
            edit->setCell(col, value.toString().isEmpty() ? QVariant() : value);
    };
    show(cTitle, title);
    show(cArea, area);
}

// Looks up title and area for the codes in the current row. It asks the database itself rather
// than the jobs data control, so it also finds a position added since that control was last read.
void frmTraining_WorkforceRequirements::mTitleFunction_SearchAndFmt()
{
    if (grdtTraining_needs->row() < 0)
        return;
    const QString job = grdtTraining_needs->column(cJob)->value().toString().trimmed();
    const QString risk = grdtTraining_needs->column(cRisk)->value().toString().trimmed();
    QVariant title;
    QVariant area;
    try {
        // With either code missing, title and area stay null and the call below blanks both cells,
        // so no text of an earlier position remains beside an incomplete one.
        if (!job.isEmpty() && !risk.isEmpty()) {
            // Both lookups share this condition and its two bound values, so title and area are
            // read for the same pair of codes.
            const eng::SqlFragment where(" FROM tbl_zefra_jobs_skills WHERE job_code = ? AND job_risk_type = ?", {job, risk});
            title = gdbApplication.lookup(eng::SqlFragment("SELECT job_title") + where);
            area = gdbApplication.lookup(eng::SqlFragment("SELECT job_functional_area") + where);
        }
        mTitleFunction_Show(title, area);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, windowTitle() + QStringLiteral(".mTitleFunction_SearchAndFmt_Error"));
    }
}

// Takes everything from the list row and needs no query. The risk type is set along with the texts
// because one job code can stand in the list with several risk types. The job code itself is not
// written here.
void frmTraining_WorkforceRequirements::mTitleFunctionCode_Fmt(const ui::ListRow& job)
{
    try {
        // There may be no highlighted row when Return is pressed in an open list, and no grid row
        // to write to.
        if (!job.isValid() || grdtTraining_needs->row() < 0)
            return;
        const QVariant risk = job.value(QStringLiteral("job_risk_type"));
        ui::RowEdit* edit = grdtTraining_needs->rowEdit();
        if (edit->cell(cRisk).toString() != risk.toString())
            edit->setCell(cRisk, risk);
        mTitleFunction_Show(job.value(QStringLiteral("job_title")), job.value(QStringLiteral("job_functional_area")));
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, windowTitle() + QStringLiteral(".mTitleFunctionCode_Fmt_Error"));
    }
}

// Runs for each painted title or area cell. The value is left as it came when a code is blank, the
// jobs are not loaded or no position matches.
void frmTraining_WorkforceRequirements::mTitleFunction_Fetch(const eng::Bookmark& bookmark, int col, QVariant& value)
{
    // Read through the bookmark, because the row being painted is usually not the current one.
    const QString job = grdtTraining_needs->column(cJob)->cellValue(bookmark).toString().trimmed();
    const QString risk = grdtTraining_needs->column(cRisk)->cellValue(bookmark).toString().trimmed();
    if (job.isEmpty() || risk.isEmpty() || !datJobs_skills->hasRecordset())
        return;
    // Through the screen's jobs data control, as its drop-down reads them; every painted cell asks.
    eng::ReadRecordset jobs = datJobs_skills->cloneRecordset();
    // The search moves only the clone, so the drop-down's own position is not disturbed. Both
    // codes must match, as the job code alone may fit several positions.
    if (jobs.findFirst(eng::Criteria::equal(QStringLiteral("job_code"), job) &&
                       eng::Criteria::equal(QStringLiteral("job_risk_type"), risk)))
        value = jobs.value(col == cTitle ? QStringLiteral("job_title") : QStringLiteral("job_functional_area"));
}

// Opens the reference data menu only when the filter entries pass their checks and a pending row,
// if there is one, is valid. From the point where the flag is set, each way out has to go through
// done().
void frmTraining_WorkforceRequirements::mnu_refdata_Click()
{
    OrgFilterPanel* p = filterPanel();
    if (!panel.cbosState_nwcg->text().isEmpty() && !p->mbState_nwcg_LeaveCheck())
        return;
    bool anyLevel = false;
    for (ui::DataCombo* combo : panel.cbosOrg_Level)
        anyLevel = anyLevel || !combo->text().isEmpty();
    // The levels are tested only if at least one is filled in; a wholly empty set passes without a
    // message.
    if (anyLevel && !p->mb_cbosOrg_Level_AllInList()) {
        ui::msgBox(QStringLiteral("Please enter correct org level data."), ui::OKOnly);
        return;
    }
    // Stays set while the row is saved and the menu is up; only done() clears it, so a return
    // added below without that call would leave it on.
    p->mbRefDataMenu_Active = true;
    auto done = [this, p] {
        p->mRefreshLists();
        // Caught here so that a failed refresh is reported and the flag is still cleared on the
        // next step. The refresh itself is what lets painted titles and the drop-down show changed
        // jobs.
        try {
            datJobs_skills->refresh();
        } catch (const eng::RaisedError& e) {
            gError_Handler(e, windowTitle() + QStringLiteral(".datJobs_skills_Error"));
        }
        p->mbRefDataMenu_Active = false;
    };
    // A pending row is checked and saved first, into the unit the list shows.
    if (mbListLoaded() && mbPairPending(*mPair)) {
        // The argument 0 checks every field. If the row fails, the menu is not opened and the row
        // stays pending for the user to correct.
        if (!mbTraining_needs_IsValid(0)) {
            done();
            return;
        }
        mTB_Update();
    }
    // The row has been dealt with by now, so the menu's screens do not open over an unsaved
    // requirement. The lists are read again afterwards, since the reference data may have changed.
    gRefDataMenu_Popup(this);
    done();
}

void frmTraining_WorkforceRequirements::mLoad()
{
    gCenterForm(this);
    filterPanel()->mAGO_Apply_DataFilter();
    // The grid starts empty, and the default unit is filled into the panel only after the data
    // filter has been applied to it and the list cleared.
    mObtain_Training_needs_Clear();
    filterPanel()->mPrefillFromDefault();
}

void frmTraining_WorkforceRequirements::firstActivation()
{
    gMainWindow_NormalPointer(this);
    // Done once, on first activation, for the grid whose required columns carry an asterisk in
    // their captions.
    mPrep_grdt_RequiredColumns(grdtTraining_needs, QStringLiteral("Training_needsStyle"));
}

} // namespace zefra
