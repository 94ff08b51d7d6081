/*
 * Shows how far a unit's training needs are met: a grid of requirements with counts, and below it
 * three lists of the persons qualified, qualified as trainee, and aiming at the current
 * requirement's position. The base screen's filter panel decides which unit is applied. Everything
 * below the needs grid then hangs on its current row: a move, a re-query or a finished load leads
 * to mObtain_PersonLists, which reads the row's job code and risk type and re-queries the three
 * lists, or empties them when no stored requirement is current. The constructor builds the
 * controls first, since the toolbar, events and base-class wiring all use the pointers that step
 * fills.
 */
#include "needs/frmTraining_NeedsAnalysis.h"

#include "foundation/AppDatabase.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/RecordMenus.h"
#include "foundation/ScreenFactories.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "needs/NeedsQuery.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/ColumnSort.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"
#include "platform/ui/Timer.h"

#include <QAction>
#include <QMenuBar>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

using forms::control;
using S = frmTraining_NeedsAnalysis;

// Serves as the window title and as the prefix of the error contexts below, so a new title changes
// those too.
const QString kCaption = QStringLiteral("Zefra     Training - Needs Analysis");
// Three person lists side by side, each with room for a whole unit in its rows area; the needs
// grid above runs across them.
constexpr int kPersonListWidth = 5100;
// Left edge of list i in twips. Each list starts its own width plus a gap of 100 after the one
// before: 240, 5440 and 10640.
constexpr int personListLeft(int i) { return 240 + i * (kPersonListWidth + 100); }
// Index 3 is the place after the last list, so taking the gap off gives the last list's right
// edge: 15840 - 100 = 15740. The needs grid ends there too, and the window comes to 16100.
constexpr int kListsRight = personListLeft(3) - 100;
constexpr int kWindowWidth = kListsRight + 360;

// The qualification and target tables name their id and priority columns differently, so the
// caller passes those two; name and unit have the same alias in both queries. The widths add up to
// 9100 against a list width of 5100, hence the sideways scrolling.
QList<forms::Column> personColumns(const char* idField, const char* priorityField)
{
    // Wide enough for a whole unit of five codes, and no wider than the list shows: the grids
    // scroll sideways to it and show it whole.
    return {{.caption = "ID", .field = idField, .width = 1300, .format = "000-00-0000", .locked = true},
            {.caption = "Name", .field = "xName_LFM", .width = 2400, .locked = true},
            {.caption = "Org", .field = "xStateOrgLevels", .width = 4500, .locked = true},
            {.caption = "Priority", .field = priorityField, .width = 900, .locked = true}};
}

// Ties each control to the member that will point to it. A grid finds its data control by the name
// string, so .data says "datTraining_needs" although the member is datTraining_needs_, the plain
// name being taken by the base class. The first ten needs columns must keep the order of the
// base's Col enum, which is used to index them.
QList<forms::Control> controls(S* s)
{
    // WHERE 0 = 1 yields no rows but all the column names, so the grid's fields can be bound
    // before a unit is applied. A field added to the grid that is not a table column needs an
    // alias here as well.
    const eng::SqlFragment none("SELECT *, '' AS job_functional_area, '' AS job_title, 0 AS xTotal_Qualified, 0 AS xTotal_Priority1_Not, 0 AS xTotal_Priority1, 0 AS xNeedToTrain, 0 AS xTotal_PositionAsTarget, 0 AS xTotal_QualAsTrainee FROM tbl_zefra_training_needs WHERE 0 = 1");
    // The spelling of pq_preferrred_position must stay the same here and in the personColumns
    // calls, as the grid finds the field by that name.
    const eng::SqlFragment noQuals("SELECT pq_person_id, pq_preferrred_position, '' AS xStateOrgLevels, '' AS xName_LFM "
                                   "FROM tbl_zefra_persons_quals WHERE 0 = 1");
    const eng::SqlFragment noTargets("SELECT ptar_person_id, ptar_priority, '' AS xStateOrgLevels, '' AS xName_LFM "
                                     "FROM tbl_zefra_persons_targets WHERE 0 = 1");
    // The longer design captions need the width to wrap on two lines.
    auto count = [](const char* caption, const char* field, int width = 1000) {
        // Every field passed to this helper starts with x, and the constructor's sort test goes by
        // that letter. A count named otherwise would be offered as a sort column.
        return forms::Column{.caption = caption, .field = field, .width = width, .locked = true};
    };
    QList<forms::Control> out = gOrgFilterPanel_Controls(s->panel, 240, 330);
    out += QList<forms::Control>{
        control(&S::datTraining_needs_, {.name = "datTraining_needs", .table = "tbl_zefra_training_needs", .source = none}),
        control(&S::grdtTraining_Needs,
                {.name = "grdtTraining_Needs", .at = {240, 1500, kListsRight - 240, 3000}, .caption = "Training Needs",
                 .data = "datTraining_needs",
                 .columns = {{.caption = "Job Code", .field = "tn_job_code", .width = 900},
                             {.caption = "Risk Type", .field = "tn_risk_type", .width = 700},
                             // The position's own columns: editing them here would change the position.
                             {.caption = "Funct. Area", .field = "job_functional_area", .width = 1450, .locked = true},
                             {.caption = "Job Title", .field = "job_title", .width = 4650, .locked = true},
                             {.caption = "Total Needs", .field = "tn_total_needs", .width = 800, .copy = true},
                             {.caption = "tn_state_nwcg", .field = "tn_state_nwcg", .width = 1500},
                             {.caption = "tn_org_level1", .field = "tn_org_level1", .width = 1500},
                             {.caption = "tn_org_level2", .field = "tn_org_level2", .width = 1500},
                             {.caption = "tn_org_level3", .field = "tn_org_level3", .width = 1500},
                             {.caption = "tn_org_level4", .field = "tn_org_level4", .width = 1500},
                             count("Total Pos As Target", "xTotal_PositionAsTarget"),
                             count("Total Qualified", "xTotal_Qualified"),
                             count("Total #1 Priority", "xTotal_Priority1"),
                             count("Total Not #1 Priority", "xTotal_Priority1_Not", 1200),
                             count("Total Qual As Trainee", "xTotal_QualAsTrainee", 1200),
                             count("Need To Train", "xNeedToTrain")}}),
        control(&S::datPersons_Qualified, {.name = "datPersons_Qualified", .table = "tbl_zefra_persons_quals", .source = noQuals}),
        control(&S::datPersons_QualifiedAsTrainee,
                {.name = "datPersons_QualifiedAsTrainee", .table = "tbl_zefra_persons_quals", .source = noQuals}),
        control(&S::datPersons_WithPositionAsTarget,
                {.name = "datPersons_WithPositionAsTarget", .table = "tbl_zefra_persons_targets", .source = noTargets}),
        control(&S::grdtPersons_Qualified, {.name = "grdtPersons_Qualified", .at = {personListLeft(0), 4600, kPersonListWidth, 2200},
                                            .caption = "Persons Qualified", .data = "datPersons_Qualified",
                                            .columns = personColumns("pq_person_id", "pq_preferrred_position")}),
        control(&S::grdtPersons_QualifiedAsTrainee,
                {.name = "grdtPersons_QualifiedAsTrainee", .at = {personListLeft(1), 4600, kPersonListWidth, 2200},
                 .caption = "Persons Qualified As Trainee",
                 .data = "datPersons_QualifiedAsTrainee", .columns = personColumns("pq_person_id", "pq_preferrred_position")}),
        control(&S::grdtPersons_WithPositionAsTarget,
                {.name = "grdtPersons_WithPositionAsTarget", .at = {personListLeft(2), 4600, kPersonListWidth, 2200},
                 .caption = "Persons with Positions as Target", .data = "datPersons_WithPositionAsTarget",
                 .columns = personColumns("ptar_person_id", "ptar_priority")}),
    };
    out += s->mSearch_Controls();
    return out;
}

} // namespace

frmTraining_NeedsAnalysis::frmTraining_NeedsAnalysis(QWidget* parent)
    : TrainingNeedsScreen({.objectName = QStringLiteral("frmTraining_NeedsAnalysis"),
                           .caption = kCaption,
                           .rule = {.testState = false, .focusOnLevelFailure = false, .testOla = true},
                           .withCounts = true,
                           .reportsNeedsOnly = true,
                           .lightPanel = true},
                          parent)
{
    // The control members are null until this has run, so nothing that touches a grid or data
    // control may move above it.
    forms::build(this, controls(this));
    resize(platform::twipsToPixels(kWindowWidth), platform::twipsToPixels(7600));
    menus = gRecordMenuBar_Make(this, kWindowWidth);
    menus.mnuReports->setText(QStringLiteral("&Training Reports"));
    mnuCertsTarget = gAction_Make(this, "mnuCertsTarget", QStringLiteral("&Certs/Target Pos"));
    mnuCertsTarget->setEnabled(false);
    menus.menuBar->addAction(mnuCertsTarget);
    // The menu click only arms this timer. The screen is opened from the timeout, about a
    // millisecond later, when the click's own handler has returned.
    tmrPopUpMenu = new ui::Timer(this);
    tmrPopUpMenu->setObjectName(QStringLiteral("tmrPopUpMenu"));
    tmrPopUpMenu->setInterval(1);
    tmrPopUpMenu->setEnabled(false);
    connect(mnuCertsTarget, &QAction::triggered, this, [this] { tmrPopUpMenu->setEnabled(true); });
    connect(tmrPopUpMenu, &ui::Timer::timeout, this, [this] {
        // Switched off before the screen is opened, so that one click gives one opening and the
        // timer does not fire again meanwhile.
        tmrPopUpMenu->setEnabled(false);
        ui::Hourglass busy;
        ScreenOpen request;
        request.name = QStringLiteral("frmCertifications");
        request.args.insert(QStringLiteral("InitialTab"), 3);
        request.owner = this;
        openScreen(request);
    });

    ui::KeyedToolbar* tb = toolbar();
    // Sits at the bottom edge: 6970 + 630 = 7600, the window height set above. The person lists
    // end at 4600 + 2200 = 6800, just clear of it.
    placeTwips(tb, 0, 6970, kWindowWidth, 630);
    tb->addSeparator();
    datTraining_needs_->setVisible(true);
    datTraining_needs_->setCaption(QStringLiteral("Training Needs"));
    tb->addWidget(datTraining_needs_);
    for (ui::DataControl* d : {datPersons_Qualified, datPersons_QualifiedAsTrainee, datPersons_WithPositionAsTarget})
        d->setVisible(false);
    // The unit columns stay bound to their fields and are only hidden; the applied unit is the
    // same for every row shown.
    for (int c = cState; c <= cLevel4; ++c)
        grdtTraining_Needs->column(c)->setVisible(false);
    mAttach(datTraining_needs_, grdtTraining_Needs);
    mSearch_Attach(tb);
    mMenuVerbs_Off();
    // The signal's arguments are ignored, so each one re-reads all three lists, whether or not the
    // requirement differs from the last one.
    connect(grdtTraining_Needs, &ui::RecordGrid::rowColChange, this, [this](const eng::Bookmark&, int) { mObtain_PersonLists(); });
    // A re-query (a sort) moves the needs to their first row: the lists follow it.
    connect(datTraining_needs_, &ui::DataControl::reposition, this, [this] { mObtain_PersonLists(); });
    // The counts are worked out per load: no order is offered on them.
    mSort->sortable = [this](int col) { return !grdtTraining_Needs->column(col)->dataField().startsWith(u'x'); };
    // Sends the events of the three lists to this screen, which is how their failures reach
    // error() below.
    for (ui::RecordGrid* g : {grdtPersons_Qualified, grdtPersons_QualifiedAsTrainee, grdtPersons_WithPositionAsTarget})
        g->setEvents(this);
}

int frmTraining_NeedsAnalysis::error(ui::RecordGrid& g, int dataErr)
{
    // The base class sees every failure first, and its answer stands for any grid other than the
    // three person lists.
    const int response = TrainingNeedsScreen::error(g, dataErr);
    if (&g != grdtPersons_Qualified && &g != grdtPersons_QualifiedAsTrainee && &g != grdtPersons_WithPositionAsTarget)
        return response;
    // The grid's own name goes into the context, for example "grdtPersons_Qualified_Error", so the
    // report tells which list failed. The base's answer is then replaced by kDataErrContinue.
    gError_Handler(dataErr, kCaption + QLatin1Char('.') + g.objectName() + QStringLiteral("_Error"));
    return ui::kDataErrContinue;
}

void frmTraining_NeedsAnalysis::mLoad()
{
    gCenterForm(this);
    filterPanel()->mAGO_Apply_DataFilter();
    mObtain_Training_needs_Clear();
    // With the needs just cleared there is no current requirement, so this leaves all three lists
    // empty and disabled until a unit is applied.
    mObtain_PersonLists();
    filterPanel()->mPrefillFromDefault();
}

void frmTraining_NeedsAnalysis::firstActivation()
{
    gMainWindow_NormalPointer(this);
    // Two-line headings over the narrow columns.
    const QList<std::pair<int, const char*>> headings{{1, "Risk\rType"},           {2, "Funct.\rArea"},
                                                      {4, "Total\rNeeds"},         {10, "Total Pos\rAs Target"},
                                                      {11, "Total\rQualified"},    {12, "Total #1\rQualified"},
                                                      {13, "Total Not\r#1 Target"}, {14, "Total\rTrainees"},
                                                      {15, "Need To\r Qualify"}};
    // The \r in a caption starts its second line, which needs this head height. The numbers are
    // column positions from controls(), so a column inserted there shifts them. Columns 0 and 3
    // keep their built captions, and 5 to 9 are hidden.
    grdtTraining_Needs->columns().setHeadLines(2);
    for (const auto& [col, caption] : headings)
        grdtTraining_Needs->column(col)->setCaption(QLatin1String(caption));
}

void frmTraining_NeedsAnalysis::mAfterLoad()
{
    // Off from the constructor until the first load; nothing in this class turns it off again.
    mnuCertsTarget->setEnabled(true);
    mObtain_PersonLists();
}

// Works in two steps: first it settles whether a stored requirement is current and takes its
// codes, then it loads or clears each list. Failures are reported here and not passed on, so the
// signal handlers can call it freely.
void frmTraining_NeedsAnalysis::mObtain_PersonLists()
{
    struct List {
        ui::DataControl* dat;
        ui::RecordGrid* grdt;
        const char* type; // nullptr: the target list
        const char* name;
    };
    const List lists[] = {{datPersons_Qualified, grdtPersons_Qualified, "JOB", "mObtain_Persons_Qualified"},
                          {datPersons_QualifiedAsTrainee, grdtPersons_QualifiedAsTrainee, "TRN", "mObtain_Persons_QualifiedAsTrainee"},
                          {datPersons_WithPositionAsTarget, grdtPersons_WithPositionAsTarget, nullptr,
                           "mObtain_PersonsWithPositionAsTarget"}};
    QString job;
    QString risk;
    bool current = false;
    try {
        // The order matters: hasRecordset() is asked before eof() and bof(). A row still being
        // added counts as no requirement, so its half-typed codes are not searched for.
        current = mApplied && datTraining_needs_->hasRecordset() && !datTraining_needs_->eof() && !datTraining_needs_->bof() &&
                  datTraining_needs_->editMode() != eng::dbEditAdd;
        if (current) {
            job = grdtTraining_Needs->column(cJob)->value().toString();
            risk = grdtTraining_Needs->column(cRisk)->value().toString();
        }
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".datTraining_needs_Reposition_Error"));
        // A failed read is treated like having no current row: the lists are emptied rather than
        // left showing the persons of another requirement.
        current = false;
    }
    ui::Hourglass busy;
    // Each list has its own try block, so a failure in one is reported under its name and the next
    // is still loaded.
    for (const List& l : lists) {
        try {
            if (!current) {
                l.dat->setRecordSource({});
                l.dat->refresh();
                l.grdt->setEnabled(false);
                continue;
            }
            const QDate today = platform::runtime::Clock::today();
            // The type picks the query: "JOB" and "TRN" go to the qualification query together
            // with today's date, and a null type goes to the target query, which takes no date.
            // mApplied can be dereferenced because current is true only when it holds a unit.
            l.dat->setRecordSource(l.type ? gsNeeds_PersonsQualifiedSql(*mApplied, QLatin1String(l.type), job, risk, today,
                                                                        mPersonsFilter())
                                          : gsNeeds_PersonsTargetSql(*mApplied, job, risk, mPersonsFilter()));
            l.dat->refresh();
            // Reached only after a successful refresh. If the query fails, the grid keeps the
            // state it had, so a list that was disabled stays so.
            l.grdt->setEnabled(true);
        } catch (const eng::RaisedError& e) {
            gError_Handler(e, kCaption + QLatin1Char('.') + QLatin1String(l.name) + QStringLiteral("_Error"));
        }
    }
}

} // namespace zefra
