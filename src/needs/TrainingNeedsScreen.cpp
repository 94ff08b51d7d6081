/*
 * Runs the requirement list of one organisational unit: a filter panel picks the unit, a grid
 * edits its rows, and a Setup value switches counts, search memory and verb checks on or off. The
 * panel's reload enters mObtain_Training_needs, which stores the counts when wanted, loads the
 * grid through the sort's query and then records the unit in mApplied. Recounting on a sort and
 * filling a new row both take the unit from mApplied, not from the panel. mAttach has to run
 * before loading, checking or searching, because it sets the grid, pair, panel and sort they
 * dereference.
 */
#include "needs/TrainingNeedsScreen.h"

#include "foundation/AppDatabase.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/RecordValidation.h"
#include "foundation/SearchCombo.h"
#include "foundation/modGridHelpers.h"
#include "foundation/TextHelpers.h"
#include "foundation/Sound.h"
#include "needs/NeedsQuery.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/ColumnSort.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

// The base class is initialised before mSetup, so setup.objectName is still intact when the guard
// reads it; the move happens afterwards. From then on only mSetup may be used, as the parameter
// has been emptied.
TrainingNeedsScreen::TrainingNeedsScreen(Setup setup, QWidget* parent)
    : RecordScreen(ScreenGuard::object(setup.objectName), parent), mSetup(std::move(setup))
{
    setObjectName(mSetup.objectName);
    setWindowTitle(mSetup.caption);
}

// Wires the data control and grid handed in to the panel, menus and sort. The members are assigned
// first because the callbacks set up below reach the controls through them.
void TrainingNeedsScreen::mAttach(ui::DataControl* dat, ui::RecordGrid* grdt)
{
    datTraining_needs = dat;
    grid = grdt;
    mPair = &addPair(dat, grdt);
    mPair->mDelete.namesGrid = true;

    OrgFilterOptions options;
    options.objectName = mSetup.objectName;
    options.caption = mSetup.caption;
    options.rule = mSetup.rule;
    options.dashInText = mSetup.dashInText;
    options.stateFirstMessage = mSetup.stateFirstMessage;
    options.levelFocusToRefusedState = mSetup.levelFocusToRefusedState;
    // One setting drives both options in opposite directions: a light panel gets lightChecks
    // without leaveChecks, a full panel the reverse.
    options.leaveChecks = !mSetup.lightPanel;
    options.lightChecks = mSetup.lightPanel;
    mPanel = new OrgFilterPanel(this, panel, options);
    mPanel->mnu_refdata = menus.mnu_refdata;
    // The panel learns from the returned bool whether the unit was really loaded; on false the
    // list and mApplied were not switched to it.
    mPanel->reload = [this](const OrgUnitChoice& unit) { return mObtain_Training_needs(unit); };
    mPanel->attach();

    connect(menus.mnuFile_Exit, &QAction::triggered, this, [this] { close(); });
    connect(menus.mnuReports, &QAction::triggered, this, [this] { gReports_Show(this, mSetup.reportsNeedsOnly); });
    connect(menus.mnu_refdata, &QAction::triggered, this, [this] { mnu_refdata_Click(); });
    mnuSortColumn = new ui::SortColumnMenu(this);
    mSort = new ui::ColumnSort(grdt, dat, mnuSortColumn);
    mSort->onError = [this](const eng::RaisedError& e) { mError_ByControl(datTraining_needs, e); };
    // A sort reads the counts again, as of today.
    if (mSetup.withCounts)
        mSort->beforeRequery = [this] {
            if (mApplied)
                mStoreCounts(*mApplied);
        };
}

// The base class decides first, and its answer stands for any other grid or while no filter change
// is pending. With a change pending the edit is cancelled, since the rows shown belong to the
// applied unit and not to the one now in the panel.
ui::Answer TrainingNeedsScreen::beforeColEdit(ui::RecordGrid& grdt, int col, int keyAscii)
{
    const ui::Answer answer = RecordScreen::beforeColEdit(grdt, col, keyAscii);
    if (&grdt != grid || !mPanel->mbPending())
        return answer;
    gSound_Beep(1);
    ui::msgBox(QStringLiteral("You must '") + panel.cmdApplyFilter->toolTip() + QStringLiteral("'  before editing '") +
                   grid->caption() + QStringLiteral("'. "),
               ui::OKOnly | ui::Exclamation, grid->caption() + QStringLiteral(".BeforeColEdit"));
    mPair->mError_IgnoreNext.skipNext();
    return ui::Answer::Cancel;
}

QList<forms::Control> TrainingNeedsScreen::mSearch_Controls()
{
    using forms::control;
    using S = TrainingNeedsScreen;
    // The combo lists the rows of datTraining_needs, the data control the grid also uses, so the
    // bookmark of a chosen row can be passed straight to that control to move there.
    return {control(&S::txtSearch_Persons, {.name = "txtSearch_Persons", .at = {0, 0, 800, 300}}),
            control(&S::cbosSearch, {.name = "cbosSearch", .at = {0, 0, 2000, 300}, .data = "datTraining_needs",
                                     .columns = {{.caption = "Job Code", .field = "tn_job_code", .width = 1000},
                                                 {.caption = "Risk", .field = "tn_risk_type", .width = 700},
                                                 {.caption = "Total Needs", .field = "tn_total_needs", .width = 1000}},
                                     .listField = "tn_job_code"})};
}

// Places the caption and combo on the toolbar and gives the search its callbacks. The caption is a
// read-only, frameless text box, so it looks like a label. The callbacks use mPair and the grid
// only when they run.
void TrainingNeedsScreen::mSearch_Attach(ui::KeyedToolbar* tb)
{
    txtSearch_Persons->setText(QStringLiteral("Search:"));
    txtSearch_Persons->setReadOnly(true);
    txtSearch_Persons->setFrame(false);
    gToolbarCaption_Fit(txtSearch_Persons);
    tb->addWidget(txtSearch_Persons);
    tb->addWidget(cbosSearch);
    // Its list only searches; Enter or a choice moves to the chosen need.
    mSearch = new SearchCombo(cbosSearch, {.move = [this] {
        try {
            // An invalid bookmark ends here before any move is tried, and a move that did not
            // succeed leaves the remembered bookmark and the grid's selection as they were.
            if (!cbosSearch->bookmark().valid || !datTraining_needs->moveToBookmark(cbosSearch->bookmark()))
                return;
            // Without searchRemembers the work ends with the move itself: selection and focus stay
            // untouched and no bookmark is kept.
            if (!mSetup.searchRemembers)
                return;
            mSearchBookmark = cbosSearch->bookmark();
            gGrid_SelBookmarks_Clear(grid);
            // After Enter the focus stays where it is, so typing can go on; a choice made any
            // other way hands the focus to the grid.
            if (!mSearch->movingByEnter())
                grid->setFocus();
        } catch (const eng::RaisedError& e) {
            mError_ByControl(datTraining_needs, e);
        }
    },
                                           .pending = [this] { return mbPairPending(*mPair); },
                                           .typingDisarms = mSetup.searchRemembers,
                                           .escape = {},
                                           .refused = [this] { mSearch_Refused(QStringLiteral("Training Need")); }});
    // The list opens at the need chosen last.
    if (mSetup.searchRemembers)
        connect(cbosSearch, &ui::DataCombo::gotFocus, this, [this] { cbosSearch->setBookmark(mSearchBookmark); });
}

// The lists are read again once the menu call returns, so that entries changed in an editor opened
// from it appear in the panel.
void TrainingNeedsScreen::mnu_refdata_Click()
{
    // A pending row stays as it is: the editors opened from the menu are modal over this window.
    gRefDataMenu_Popup(this, QPoint(4000, 50));
    mPanel->mRefreshLists();
}

// True means refused: the user has been told to set a filter and the caller must stop. False means
// a list is loaded and the verb may go on.
bool TrainingNeedsScreen::mbNeedsFilter()
{
    if (mbListLoaded())
        return false;
    ui::msgBox(QStringLiteral("Please set filter before modifying data."), ui::OKOnly | ui::Information, QStringLiteral("Zefra"));
    return true;
}

// Empties the list and forgets the applied unit, so a later sort recounts nothing and a new row
// gets no unit keys. A failing refresh is reported but does not stop the grid from being disabled.
void TrainingNeedsScreen::mObtain_Training_needs_Clear()
{
    mApplied.reset();
    mSort->setBaseQuery({});
    datTraining_needs->setRecordSource({});
    try {
        datTraining_needs->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, mSetup.caption + QStringLiteral(".mObtain_Training_needs_Error"));
    }
    grid->setEnabled(false);
}

// Shows a progress line along the bottom edge of the window while the counts are worked out. An
// error from the counting is not caught here but passes to the caller.
void TrainingNeedsScreen::mStoreCounts(const OrgUnitChoice& unit)
{
    // Held by a unique_ptr although it has a parent, so the line disappears when this method ends,
    // also by an exception, rather than staying until the window is destroyed. It is declared
    // before the job that uses it and therefore outlives it.
    const auto line = std::make_unique<ui::ProgressLine>(QStringLiteral("requirements"), this);
    line->setGeometry(0, height() - line->sizeHint().height(), width(), line->sizeHint().height());
    ui::LongJob job(line->shower());
    gNeeds_StoreCounts(gdbApplication, unit, platform::runtime::Clock::today(), mPersonsFilter(),
                       [&job](qint64 done, qint64 total) { job.step(done, total); });
}

// Read from the panel at each call rather than kept, so every count uses the data filter the panel
// holds at that moment.
eng::SqlFragment TrainingNeedsScreen::mPersonsFilter() const { return gAGO_DataFilter_Persons(mPanel->msAGO_DataFilter).sClause; }

// Loads the rows of a unit and returns whether that worked. On failure the error is reported and
// the previous record source is put back and refreshed, with a second error swallowed because the
// user has already been told of the first.
bool TrainingNeedsScreen::mObtain_Training_needs(const OrgUnitChoice& unit)
{
    const eng::SqlFragment previous = datTraining_needs->recordSource();
    try {
        // The counts come first because the grid's query reads the table they are stored in;
        // refreshing before this would show the counts of an earlier run.
        if (mSetup.withCounts)
            mStoreCounts(unit);
        // Kept so that a failed refresh can hand the sort its old base query again; otherwise the
        // next sort would be built on the unit that did not load.
        const eng::SqlFragment previousBase = mSort->baseQuery();
        mSort->setBaseQuery(gsNeeds_GridSql(unit, mSetup.withCounts));
        datTraining_needs->setRecordSource(mSort->recordSource());
        try {
            datTraining_needs->refresh();
        } catch (const eng::RaisedError&) {
            mSort->setBaseQuery(previousBase);
            throw;
        }
        // Set only after the refresh succeeded, so up to that point a failure leaves the former
        // unit in force for sorts and new rows.
        mApplied = unit;
        grid->setEnabled(true);
        mAfterLoad();
        return true;
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, mSetup.caption + QStringLiteral(".mObtain_Training_needs_Error"));
        try {
            datTraining_needs->setRecordSource(previous);
            datTraining_needs->refresh();
        } catch (const eng::RaisedError&) {
        }
        return false;
    }
}

bool TrainingNeedsScreen::mbIsValid(GridPair&, int sel) { return mbTraining_needs_IsValid(sel); }

// Checks a row before it is saved or a single column after editing: sel 0 runs every check, 1 the
// job, 2 the job and risk together, 3 the total. The pending-filter check comes before all of
// them. The first failure shows its message and returns false.
bool TrainingNeedsScreen::mbTraining_needs_IsValid(int sel)
{
    const QString title = gsStr_RemoveEach(grid->caption(), {QStringLiteral("&")}) + QStringLiteral(" -- Edit Warning");
    auto col = [this](int c) { return grid->column(c); };
    // Headings may stand on two lines; the messages name them on one.
    auto caption = [this](int c) { return grid->column(c)->caption().replace(u'\r', u' '); };
    try {
        // While the Reference Data menu saves a pending row, the row keeps the unit the list shows.
        if (mPanel->mbPending() && !mPanel->mbRefDataMenu_Active) {
            gSound_Beep(1);
            ui::msgBox(QStringLiteral("You must '") + panel.cmdApplyFilter->toolTip() + QStringLiteral("'  before editing '") +
                           grid->caption() + QStringLiteral("'. "),
                       ui::OKOnly | ui::Exclamation, title);
            return false;
        }
        // Trimmed, so a value of blanks alone counts as empty and surrounding blanks do not spoil
        // the lookups.
        const QString job = col(cJob)->text().trimmed();
        const QString risk = col(cRisk)->text().trimmed();
        if (sel == 0 || sel == 1) {
            if (job.isEmpty())
                return mbRefuse(*mPair, cJob, QStringLiteral("You must enter a '") + caption(cJob) + QStringLiteral("' value."),
                                title);
            // The query yields a value only when the job exists, so an invalid result means that
            // no such code is stored.
            if (!gdbApplication.lookup(eng::SqlFragment("SELECT 1 FROM tbl_zefra_jobs_skills WHERE job_code = ?", {job})).isValid())
                return mbRefuse(*mPair, cJob,
                                QStringLiteral("You must enter or select an existing '") + caption(cJob) +
                                    QStringLiteral("' value."),
                                title);
            if (sel == 1)
                return true;
        }
        if (sel == 0 || sel == 2) {
            if (risk.isEmpty())
                return mbRefuse(*mPair, cRisk,
                                QStringLiteral("You must enter a '") + caption(cRisk) + QStringLiteral("' value."), title);
            // The pair must exist as one row. If job A1 is stored with risk X only, A1 passes the
            // job check, but A1 with risk Y is refused here.
            if (!gdbApplication
                     .lookup(eng::SqlFragment("SELECT 1 FROM tbl_zefra_jobs_skills WHERE job_code = ? AND job_risk_type = ?",
                                              {job, risk}))
                     .isValid())
                return mbRefuse(*mPair, cRisk,
                                QStringLiteral("You must enter or select an existing combination of '") + caption(cJob) +
                                    QStringLiteral(" / ") + caption(cRisk) + QStringLiteral("' values."),
                                title);
            if (sel == 2)
                return true;
        }
        if (sel == 0 || sel == 3) {
            bool numeric = false;
            col(cTotal)->text().trimmed().toDouble(&numeric);
            if (!numeric)
                return mbRefuse(*mPair, cTotal,
                                QStringLiteral("You must enter a '") + caption(cTotal) +
                                    QStringLiteral("' value.  The value entered must be numeric."),
                                title);
        }
    } catch (const eng::RaisedError& e) {
        // A lookup that fails counts as not valid, so a row that could not be checked is not let
        // through.
        gError_Handler(e, mSetup.caption + QStringLiteral(".mbTraining_needs_IsValid_Error"));
        return false;
    }
    return true;
}

// Writes the applied unit into a row being added. Existing rows keep the unit they were stored
// with, and without an applied unit nothing is written.
void TrainingNeedsScreen::mNewRowKeys(GridPair&, bool adding)
{
    // The unit the list shows, never the panel's text that may since have changed.
    if (!adding || !mApplied)
        return;
    gRecord_SetField(datTraining_needs, grid, QStringLiteral("tn_state_nwcg"), mApplied->state);
    // The columns count from 1 and the array from 0: tn_org_level1 takes levels[0] and
    // tn_org_level4 takes levels[3].
    for (int n = 1; n <= 4; ++n)
        gRecord_SetField(datTraining_needs, grid, QStringLiteral("tn_org_level%1").arg(n),
                         mApplied->levels[static_cast<size_t>(n - 1)]);
}

// Adding needs a loaded list whatever the setup says, because the new row takes its unit from it.
void TrainingNeedsScreen::mTB_Add()
{
    if (mbNeedsFilter())
        return;
    RecordScreen::mTB_Add();
}

// Unlike adding, this asks for a loaded list only when everyVerbNeedsFilter is set; duplicate and
// undo follow the same rule. The setting is tested first, so no message appears when it is off.
void TrainingNeedsScreen::mTB_Update()
{
    if (mSetup.everyVerbNeedsFilter && mbNeedsFilter())
        return;
    RecordScreen::mTB_Update();
}

// Delete, from the toolbar and the menu alike, first needs the applied unit's list.
bool TrainingNeedsScreen::mbBeforeVerb(Verb verb)
{
    // Delete is answered here alone and does not reach the base class's check; every other verb
    // does.
    if (verb == Verb::Delete)
        return mbBeforeMenuVerb(verb);
    return RecordScreen::mbBeforeVerb(verb);
}

// Verbs other than Delete pass at once. For Delete the message can appear only with
// everyVerbNeedsFilter set and no list loaded, and only then is the answer false.
bool TrainingNeedsScreen::mbBeforeMenuVerb(Verb verb) { return verb != Verb::Delete || !(mSetup.everyVerbNeedsFilter && mbNeedsFilter()); }

void TrainingNeedsScreen::mTB_Duplicate()
{
    if (mSetup.everyVerbNeedsFilter && mbNeedsFilter())
        return;
    RecordScreen::mTB_Duplicate();
}

void TrainingNeedsScreen::mTB_Undo()
{
    if (mSetup.everyVerbNeedsFilter && mbNeedsFilter())
        return;
    RecordScreen::mTB_Undo();
}

} // namespace zefra
