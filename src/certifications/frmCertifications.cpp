#include "certifications/frmCertifications.h"

#include "certifications/frmCertifications_Experience.h"
#include "certifications/frmCertifications_Quals.h"
#include "certifications/frmCertifications_Targets.h"
#include "certifications/frmCertifications_TaskBooks.h"
#include "certifications/frmCertifications_Training.h"

#include "certifications/QualRules.h"
#include "foundation/AppDatabase.h"
#include "foundation/DataControlErrors.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/PersonSearchCombos.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordValidation.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Numeric.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/ColumnSort.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"
#include "platform/ui/TabStrip.h"

#include <optional>
#include <QAction>
#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

namespace {

const QString kCaption = gsCertifications_Caption;
const QString kPendingExit =
    QStringLiteral("You cannot Exit this screen until the pending changes are either committed/Updated or Undone.");
// The tabs' page with its margins: wide enough for the target position's three check-lists side by
// side, each showing its rows whole.
constexpr int kWindowWidth = frmCertifications::kTabPageWidth + 420;
// The person frame takes what the window has beyond the fitness frame: its unit and name search run
// to its right edge.
constexpr int kPersonFrameWidth = kWindowWidth - 5300 - 180;
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);

using forms::control;
using S = frmCertifications;

QString shownDate(const QVariant& v)
{
    const auto when = rt::toDateTime(v);
    return when ? rt::formatDate(when->date(), QStringLiteral("mm/dd/yyyy")) : QString();
}

QList<forms::Control> workspaceLists()
{
    return {
        control(&S::datPersons, {.name = "datPersons", .table = "tbl_zefra_persons", .source = gsPersons_RecordSource({}, false)}),
        control(&S::datPersonsSSN, {.name = "datPersonsSSN", .table = "tbl_zefra_persons", .source = gsPersons_RecordSource({}, true)}),
        control(&S::datJobs_skills, {.name = "datJobs_skills", .table = "tbl_zefra_jobs_skills",
                                     .source = eng::SqlFragment("SELECT * FROM tbl_zefra_jobs_skills")}),
        control(&S::datCertifiers, {.name = "datCertifiers", .table = "tbl_zefra_certifiers"}),
        control(&S::ddtJobs_skills, {.name = "ddtJobs_skills", .data = "datJobs_skills",
                                     .columns = {{.caption = "Qual", .field = "job_code", .width = 900},
                                                 {.caption = "Risk", .field = "job_risk_type", .width = 700},
                                                 {.caption = "Description", .field = "job_title", .width = 3000}},
                                     .listField = "job_code"}),
        control(&S::ddtCertifiers, {.name = "ddtCertifiers", .data = "datCertifiers",
                                    .columns = {{.caption = "certifier_name", .field = "certifier_name", .width = 2500}},
                                    .listField = "certifier_name"}),
    };
}

forms::Control label(QLabel* S::*member, const char* name, forms::Twips at, const char* caption, const char* parent)
{
    return control(member, {.name = name, .at = at, .caption = caption, .parent = parent});
}

QList<forms::Control> header()
{
    const char* p = "fraPersonOrg";
    const char* f = "fraFitness";
    const char* d = "fraDates";
    // The toolbar's position toggle moves the person frame, the fitness frame and the tabs only, so
    // the search combos ride in the person frame and the dates in the fitness frame.
    return {
        control(&S::fraPersonOrg, {.name = p, .at = {60, 360, kPersonFrameWidth, 1780}}),
        label(&S::lblPerson_Id, "lblPerson_Id", {60, 250, 1100, 255}, "Person Id:", p),
        control(&S::medPerson_Id, {.name = "medPerson_Id", .at = {1200, 220, 1320, 300}, .parent = p}),
        label(&S::lblName, "lblName", {2640, 250, 700, 255}, "Name:", p),
        control(&S::txtLast_Name, {.name = "txtLast_Name", .at = {3360, 220, 1500, 300}, .parent = p}),
        control(&S::txtFirst_Name, {.name = "txtFirst_Name", .at = {4900, 220, 1000, 300}, .parent = p}),
        control(&S::txtMiddle_Initial, {.name = "txtMiddle_Initial", .at = {5940, 220, 360, 300}, .parent = p}),
        label(&S::lblState_Orgs, "lblState_Orgs", {60, 620, 1460, 255}, "State-Orgs(1-4):", p),
        // Wide enough for a unit whose four levels are placeholders.
        control(&S::txtState_Orgs, {.name = "txtState_Orgs", .at = {1560, 590, kPersonFrameWidth - 1680, 300}, .parent = p}),
        control(&S::fraFitness, {.name = f, .at = {kPersonFrameWidth + 120, 360, 5300, 1780}}),
        label(&S::lblFitness_level, "lblFitness_level", {60, 250, 1300, 255}, "Fitness Level:", f),
        control(&S::txtFitness_level, {.name = "txtFitness_level", .at = {1400, 220, 900, 300}, .parent = f}),
        label(&S::lblFitness_Effective_Date, "lblFitness_Effective_Date", {60, 620, 1360, 255}, "Effective Date:", f),
        control(&S::txtFitness_Effective_Date, {.name = "txtFitness_Effective_Date", .at = {1440, 590, 1160, 300}, .parent = f}),
        label(&S::lblFitness_Expiration_Date, "lblFitness_Expiration_Date", {2680, 620, 800, 255}, "Expires:", f),
        control(&S::txtFitness_Expiration_Date, {.name = "txtFitness_Expiration_Date", .at = {3500, 590, 1160, 300}, .parent = f}),
        control(&S::fraDates, {.name = d, .at = {40, 900, 5220, 840}, .parent = f}),
        label(&S::lblAnt_Separation_Date, "lblAnt_Separation_Date", {60, 80, 2300, 255}, "Anticipated Separation:", d),
        control(&S::txtAnt_Separation_Date, {.name = "txtAnt_Separation_Date", .at = {2400, 50, 1160, 300}, .parent = d}),
        label(&S::lblReview_Date, "lblReview_Date", {60, 450, 1220, 255}, "Review Date:", d),
        control(&S::txtReview_Date, {.name = "txtReview_Date", .at = {1300, 420, 1160, 300}, .parent = d}),
        label(&S::lblQuals_Updated, "lblQuals_Updated", {2520, 450, 1420, 255}, "Quals Updated:", d),
        // The boxes keep clear of the frame's edge.
        control(&S::txtQuals_Updated, {.name = "txtQuals_Updated", .at = {3960, 420, 1160, 300}, .parent = d}),
        label(&S::lblSearch_Persons, "lblSearch_Persons", {60, 1020, 1400, 255}, "Name Search:", p),
        control(&S::cbosSearch_Persons,
                {.name = "cbosSearch_Persons", .at = {1500, 990, kPersonFrameWidth - 1960, 300}, .parent = p, .data = "datPersons",
                 .columns = {{.caption = "Name (Last, First Middle Initial)", .field = "xName_LastFirstMid", .width = 3000},
                             {.caption = "Person ID", .field = "p_person_id", .width = 1200, .format = "000-00-0000"}},
                 .listField = "xName_LastFirstMid"}),
        label(&S::lblSSDBCombo1, "lblSSDBCombo1", {60, 1390, 1400, 255}, "ID Search:", p),
        control(&S::SSDBCombo1, {.name = "SSDBCombo1", .at = {1500, 1360, 1700, 300}, .parent = p, .data = "datPersonsSSN",
                                 .columns = {{.caption = "Person ID", .field = "p_person_id", .width = 1200, .format = "000-00-0000"},
                                             {.caption = "Name (Last, First Middle Initial)", .field = "xName_LastFirstMid", .width = 3000}},
                                 .listField = "p_person_id"}),
    };
}

QList<forms::Control> tabs()
{
    return {
        control(&S::tabvCertifications, {.name = "tabvCertifications", .at = {60, 2280, S::kTabPageWidth + 240, 4900}}),
        control(&S::fraTab_Quals, {.name = "fraTab_Quals"}),
        control(&S::fraTab_Training, {.name = "fraTab_Training"}),
        control(&S::fraTab_Experience, {.name = "fraTab_Experience"}),
        control(&S::fraTab_Targets, {.name = "fraTab_Targets"}),
        control(&S::fraTab_TaskBooks, {.name = "fraTab_TaskBooks"}),
    };
}

QAction* popupItem(QMenu* m, const char* name, const QString& caption)
{
    QAction* a = gAction_Make(m, name, caption);
    m->addAction(a);
    return a;
}

} // namespace

frmCertifications::frmCertifications(const ScreenArgs& args, QWidget* parent)
    : RecordScreen(ScreenGuard::object(QStringLiteral("frmCertifications")), parent)
{
    setObjectName(QStringLiteral("frmCertifications"));
    setWindowTitle(kCaption);
    miInitialTab = args.value(QStringLiteral("InitialTab"), 0).toInt();
    forms::build(this, workspaceLists() + header() + tabs());
    mLists = std::make_unique<CertificationLists>(datJobs_skills, ddtJobs_skills, datCertifiers);
    // 8520 twips is the window's outer height, its title bar and borders counted: inside them the
    // window ends with the toolbar docked at its bottom.
    resize(platform::twipsToPixels(kWindowWidth), platform::twipsToPixels(7890));

    // Menus: File, Reports, T&oolbar, Reference Data; the popups of the tab grids.
    const RecordMenuBar bar = gRecordMenuBar_Make(this, kWindowWidth);
    menuBar = bar.menuBar;
    mnuFile = bar.mnuFile;
    mnuFile_Exit = bar.mnuFile_Exit;
    mnuReports = bar.mnuReports;
    mnu_RefData = bar.mnu_refdata;
    mnu_RefData->setObjectName(QStringLiteral("mnu_RefData"));

    mnuDescription = gMenu_Make(this, "mnuDescription", QStringLiteral("Description"));
    popupItem(mnuDescription, "mnuDescription_Cancel", QStringLiteral("&Cancel"));
    mnuDescription->addSeparator();
    mnuDescription_Refresh = popupItem(mnuDescription, "mnuDescription_Refresh", QStringLiteral("&Refresh Description"));
    mSortMenu = new ui::SortColumnMenu(this);

    // The toolbar sits at the bottom; its buttons run this window's dispatch.
    ui::KeyedToolbar* tb = toolbar();
    placeTwips(tb, 0, 7260, kWindowWidth, 630);
    connect(tb, &ui::KeyedToolbar::doubleClicked, this,
            [this] { gToolbar_TogglePosition(toolbar(), fraPersonOrg, fraFitness, tabvCertifications); });

    // The header shows the person; nothing typed into it is kept.
    medPerson_Id->setMask(QStringLiteral("AAA-AA-AAAA"));
    medPerson_Id->setFormat(QStringLiteral("000-00-0000"));
    medPerson_Id->setReadOnly(true);
    for (QLineEdit* box : {txtLast_Name, txtFirst_Name, txtMiddle_Initial, txtState_Orgs, txtFitness_level, txtFitness_Effective_Date,
                           txtFitness_Expiration_Date, txtAnt_Separation_Date, txtReview_Date, txtQuals_Updated})
        box->setReadOnly(true);
    datPersons->setReadOnly(true);
    datPersonsSSN->setReadOnly(true);

    // The tabs, numbered as InitialTab.
    tabvCertifications->addTab(fraTab_Quals, QStringLiteral("&Qualifications"));
    tabvCertifications->addTab(fraTab_Training, QStringLiteral("&Training"));
    tabvCertifications->addTab(fraTab_Experience, QStringLiteral("&Experience"));
    tabvCertifications->addTab(fraTab_Targets, QStringLiteral("Target &Positions"));
    tabvCertifications->addTab(fraTab_TaskBooks, QStringLiteral("Task &Books"));

    // The tabs, each with its controls on its page.
    CertificationsWorkspace& workspace = *this;
    mQuals = std::make_unique<QualificationsTab>(workspace);
    mTraining = std::make_unique<TrainingTab>(workspace);
    mExperience = std::make_unique<ExperienceTab>(workspace);
    mTargets = std::make_unique<TargetPositionsTab>(workspace);
    mTaskBooks = std::make_unique<TaskBooksTab>(workspace);
    mTabs = {mQuals.get(), mTraining.get(), mExperience.get(), mTargets.get(), mTaskBooks.get()};
    forms::build(this, mQuals->controls());
    mQuals->build();
    setTarget(*mQuals->pair());
    forms::build(this, mTraining->controls());
    mTraining->build();
    forms::build(this, mExperience->controls());
    mExperience->build();
    forms::build(this, mTargets->controls());
    mTargets->build();
    for (ui::RecordGrid* g : mTargets->prereqGrids())
        g->setEvents(this); // its failures are reported as the screen's (error)
    forms::build(this, mTaskBooks->controls());
    mTaskBooks->build();
    // A tab's delete names the tab.
    for (const CertificationsTab* tab : mTabs) {
        GridDelete& words = tab->pair()->mDelete;
        words.namesGrid = true;
        words.name = [tab] { return tab->caption(); };
        words.tryAgain = true;
        // Another person waits for the tab's row.
        mDetailOf(datPersons, *tab->pair(), WriteFailure::AsUpdate);
        // A pending row keeps the focus in its grid, its open cell as it stands, from every control
        // but the search boxes, where what is typed searches.
        GridPair* pair = tab->pair();
        pair->grdt->setHoldsFocus([pair](const QWidget* to) {
            return pair->dat->rowEdit()->holdsPending() && !pair->mGrid_LostFocus_Skip.armed() && !gbSearchBox(to);
        });
    }

    connectEvents();
}

frmCertifications::~frmCertifications() = default;

void frmCertifications::connectEvents()
{
    connect(mnuFile_Exit, &QAction::triggered, this, [this] { unloadWindow(); });
    connect(mnuReports, &QAction::triggered, this, [this] { mnuReports_Click(); });
    connect(mnu_RefData, &QAction::triggered, this, [this] { mnu_RefData_Click(); });
    datPersons->setEvents(this);
    connect(datPersons, &ui::DataControl::reposition, this, [this] { datPersons_Reposition(); });
    connect(datPersons, &ui::DataControl::actionCancelled, this, [this] { mSkipError_datPersons.clear(); });
    tabvCertifications->setEvents(this);
    connect(tabvCertifications, &ui::TabStrip::tabChanged, this, [this](int previous) { tab_Changed(previous); });

    // The person search: a choice moves both lists by the person id.
    PersonSearchControls p{cbosSearch_Persons, SSDBCombo1, datPersons, datPersonsSSN, kCaption};
    p.idListNameColumn = QStringLiteral("xName_LastFirstMid");
    mSearch = new PersonSearchCombos(this, p);
    mSearch->pendingChanges = [this] { return !mb_grdtPersons_NoPendingChanges() || !mb_datPersons_NotEditing(); };
    // A tab row refused on the way (its save guard) holds the person: the search's refused save.
    mSearch->validationFailed = [this] { return mbSkipPersonSync; };
    mSearch->clearValidationFailed = [this] { mbSkipPersonSync = false; };
    mSearch->afterSync = [this] { mSetfocusAccordingToTab(); };
    mSearch->attach();
    mSearch->nameSearch()->setCloseUp(SearchCombo::CloseUp::MovesOnChoice);
    mSearch->idSearch()->setCloseUp(SearchCombo::CloseUp::MovesOnChoice);
    // With a tab row pending the combos keep the focus they take, so what is typed there searches;
    // a choice then says why the person stays.
    mSearch->setRefused([this] { mSearch_Refused(QStringLiteral("Person")); });
    connect(cbosSearch_Persons, &ui::DataCombo::change, this, [this] { mbSkipPersonSync = false; });

    // Fitness expiry: red before today.
    connect(txtFitness_Expiration_Date, &QLineEdit::textChanged, this, [this](const QString& text) {
        const auto day = rt::parseDate(text.trimmed());
        setBackColour(txtFitness_Expiration_Date, day && *day < rt::Clock::today() ? kRed : kWhite);
    });

    // A pick in the positions list, and the description popup, act on the tab shown.
    connect(ddtJobs_skills, &ui::DropDownGrid::picked, this, [this](const ui::ListRow& job) {
        CertificationsTab* tab = mCurrentTab();
        if (tab && tab->positionColumns().code >= 0)
            tab->describeFromPick(job);
    });
    ddtJobs_skills->setEvents(this);
    connect(mnuDescription_Refresh, &QAction::triggered, this, [this] {
        if (CertificationsTab* tab = mCurrentTab())
            tab->refreshDescription();
    });
}

// ---- load and activation ----

void frmCertifications::mLoad()
{
    ui::setWindowHourglass(this, true);
    gCenterForm(this);
    // The active certifiers: no inactive date, or one today or later (the day of loading).
    datCertifiers->setRecordSource(
        eng::SqlFragment("SELECT * FROM tbl_zefra_certifiers WHERE certifier_inactive_date IS NULL OR "
                         "date(certifier_inactive_date) >= date(?) ORDER BY certifier_name",
                         {rt::Clock::today()}));
    try {
        datCertifiers->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".datCertifiers_Error"));
    }
    mAGO_Apply_Permissions_Workspace();
    mAGO_Apply_DataFilter();
    mObtain_Tabs(true);
    for (ui::DataControl* dat : {datPersons, datPersonsSSN}) {
        try {
            dat->refresh();
        } catch (const eng::RaisedError& e) {
            if (dat == datPersons)
                mError_ByControl(datPersons, e);
            else
                gError_Handler(e.number(), kCaption + QStringLiteral(".Form_Load_Error"));
        }
    }
}

void frmCertifications::mAGO_Apply_Permissions_Workspace()
{
    // "None" and "RO" are the framework's (load refuses, mSetReadOnly); the workspace adds its button.
    if (!mbAGO_ReadOnly())
        return;
    for (CertificationsTab* tab : mTabs)
        tab->applyReadOnly();
}

void frmCertifications::mAGO_Apply_DataFilter()
{
    msAGO_DataFilter_ = gsAGO_ObtainDataFilter(QStringLiteral("frmCertifications"));
    mDataFilter = gAGO_DataFilter_Persons(msAGO_DataFilter_);
    if (msAGO_DataFilter_ == gsAGO_FilterSelf)
        toolbar()->setButtonEnabled(QStringLiteral("Duplicate"), false);
    datPersons->setRecordSource(gsPersons_RecordSource(mDataFilter.sClause, false));
    datPersonsSSN->setRecordSource(gsPersons_RecordSource(mDataFilter.sClause, true));
}

void frmCertifications::firstActivation()
{
    const auto step = [this](const std::function<void()>& work) {
        try {
            work();
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), kCaption + QStringLiteral(".Form_Activate"));
        }
    };
    const bool noPersons = !datPersons->hasRecordset() || datPersons->recordCount() == 0;
    if (gbOLA_Required && noPersons) {
        ui::setWindowHourglass(this, false);
        ui::msgBox(QStringLiteral("There are no people in the database with your assigned OLA (Organizational Level Access)"),
                   ui::OKOnly, QStringLiteral("Zefra"));
        unloadWindow();
        return;
    }
    mbActivated = true;
    if (miInitialTab < 0 || miInitialTab >= kTabCount)
        miInitialTab = 0;
    if (tabvCertifications->tab() != miInitialTab)
        tabvCertifications->setTab(miInitialTab);
    if (!datPersons->hasRecordset())
        mObtain_Tabs(true);
    gMainWindow_NormalPointer(this);
    const char* styles[kTabCount] = {"QualsStyle", "TrainingStyle", "ExperienceStyle", "TargetsStyle", "TaskBooksStyle"};
    for (const CertificationsTab* tab : mTabs)
        mPrep_grdt_RequiredColumns(tab->grid(), QLatin1String(styles[tab->index()]));
    // The warning months; a missing, empty or non-numeric setting is reported and leaves 0 (expired
    // dates are still red).
    const auto warnMonths = [](const char* key) {
        eng::Recordset rs = gdbApplication.openRecordset(
            eng::SqlFragment("SELECT PT_Value FROM tbl_zefra_parameters WHERE PT_Key = ?", {QLatin1String(key)}),
            eng::dbOpenForwardOnly, eng::dbReadOnly);
        if (rs.eof())
            throw eng::RaisedError(eng::err::NoCurrentRecord, eng::standardDescription(eng::err::NoCurrentRecord));
        const QVariant v = rs.value(0);
        if (v.isNull())
            throw eng::RaisedError(eng::err::InvalidUseOfNull, eng::standardDescription(eng::err::InvalidUseOfNull));
        const auto months = rt::toNumber(v.toString());
        if (!months)
            throw eng::RaisedError(eng::err::TypeMismatch, eng::standardDescription(eng::err::TypeMismatch));
        return *months;
    };
    step([&] { mQuals->setWarnMonths(warnMonths("pq_expire_warn_mm")); });
    step([&] { mTaskBooks->setWarnMonths(warnMonths("ptas_expire_warn_mm")); });
    mQuals->grid()->refetch();
    mSetfocusAccordingToTab();
}

bool frmCertifications::queryUnload()
{
    const bool refused = !mb_datPersons_NotEditing() || !mb_grdtPersons_NoPendingChanges() || mbColumnCheckFailed;
    if (!refused)
        return true;
    if (!mbColumnCheckFailed) {
        gSound_Beep(1);
        ui::msgBox(kPendingExit, ui::OKOnly | ui::Information, kCaption);
    }
    mbColumnCheckFailed = false;
    return false;
}

// ---- state ----

int frmCertifications::mCurrentTabIndex() const { return tabvCertifications->tab(); }

CertificationsTab* frmCertifications::mTab(int tab) const { return tab >= 0 && tab < kTabCount ? mTabs[static_cast<size_t>(tab)] : nullptr; }

CertificationsTab* frmCertifications::mTabOf(const ui::RecordGrid& grid) const
{
    for (CertificationsTab* tab : mTabs) {
        if (tab->grid() == &grid)
            return tab;
    }
    return nullptr;
}

GridPair* frmCertifications::mCurrentPair()
{
    CertificationsTab* tab = mCurrentTab();
    if (!tab)
        return nullptr;
    setTarget(*tab->pair());
    return tab->pair();
}

bool frmCertifications::mbPersonShown() const
{
    try {
        return datPersons->hasRecordset() && datPersons->recordCount() > 0 && !datPersons->bof() && !datPersons->eof();
    } catch (const eng::RaisedError&) {
        return false;
    }
}

QVariant frmCertifications::mCurrentPersonId() const
{
    if (!mbPersonShown())
        return {};
    return datPersons->recordset().value(QStringLiteral("p_person_id"));
}

bool frmCertifications::mbTabPending(int tab) const
{
    const GridPair* pair = mTab(tab)->pair();
    return mbPairPending(*pair) || pair->dat->rowEdit()->isAdding();
}

bool frmCertifications::mb_grdtPersons_NoPendingChanges() const
{
    for (int t : {kTabTaskBooks, kTabTargets, kTabQuals, kTabTraining, kTabExperience}) {
        if (mTab(t)->data()->rowEdit()->holdsPending())
            return false;
    }
    return true;
}

bool frmCertifications::mb_datPersons_NotEditing() const
{
    for (ui::DataControl* dat : {datPersonsSSN, datPersons}) {
        if (dat->rowEdit()->holdsPending())
            return false;
    }
    return true;
}

void frmCertifications::mSetfocusAccordingToTab()
{
    CertificationsTab* tab = mCurrentTab();
    if (tab && tab->grid()->isVisible())
        tab->grid()->setFocus();
}

// ---- the person ----

ui::Validation frmCertifications::validate(ui::DataControl& dat, int action, bool save)
{
    ui::Validation answer = RecordScreen::validate(dat, action, save);
    if (&dat == datPersons)
        datPersons_Validate(answer.action, answer.save);
    return answer;
}

int frmCertifications::dataError(ui::DataControl& dat, int dataErr)
{
    if (&dat != datPersons)
        return RecordScreen::dataError(dat, dataErr);
    mError_ByControl(datPersons, dataErr);
    return ui::kDataErrContinue;
}

int frmCertifications::listError(ui::DropDownGrid& list, int dataErr)
{
    if (&list != ddtJobs_skills)
        return RecordScreen::listError(list, dataErr);
    gError_Handler(dataErr, kCaption + QStringLiteral(".ddtJobs_Skills_Error"));
    return ui::kDataErrContinue;
}

void frmCertifications::writeWithRecord(ui::DataControl& dat, ui::WriteUnit& unit)
{
    RecordScreen::writeWithRecord(dat, unit);
    for (CertificationsTab* tab : mTabs) {
        if (tab->data() == &dat) {
            tab->writeWithRecord(unit);
            mUpdate_p_quals_updated(unit);
        }
    }
}

void frmCertifications::deleteWithRecord(ui::DataControl& dat, ui::WriteUnit& unit)
{
    RecordScreen::deleteWithRecord(dat, unit);
    for (CertificationsTab* tab : mTabs) {
        if (tab->data() == &dat)
            mUpdate_p_quals_updated(unit);
    }
}

void frmCertifications::datPersons_Validate(int&, bool& save)
{
    save = false; // the header is for display only; a move waits for the tabs' rows (mDetailOf)
}

void frmCertifications::datPersons_Reposition()
{
    try {
        mShowHeader();
        mObtain_Tabs(!mbPersonShown());
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".datPersons_Reposition"));
    }
    if (mbPersonShown())
        mSearch->mShowCurrent();
}

void frmCertifications::mShowHeader()
{
    if (!mbPersonShown()) {
        medPerson_Id->setMaskedText(QString());
        for (QLineEdit* box : {txtLast_Name, txtFirst_Name, txtMiddle_Initial, txtState_Orgs, txtFitness_level, txtFitness_Effective_Date,
                               txtFitness_Expiration_Date, txtAnt_Separation_Date, txtReview_Date, txtQuals_Updated})
            box->clear();
        txtState_Orgs->setToolTip(QString());
        return;
    }
    const eng::ReadRecordset& rs = datPersons->recordset();
    auto text = [&rs](const char* field) { return rs.value(QLatin1String(field)).toString(); };
    medPerson_Id->setMaskedText(text("p_person_id"));
    txtLast_Name->setText(text("p_last_name"));
    txtFirst_Name->setText(text("p_first_name"));
    txtMiddle_Initial->setText(text("p_middle_initial"));
    // The unit as stored: the header is a plain text, not the State-NWCG combo with its display dash.
    const QString state = text("p_state_nwcg");
    const QStringList levels{text("p_org_level1"), text("p_org_level2"), text("p_org_level3"), text("p_org_level4")};
    txtState_Orgs->setText(QStringList{state, levels[0], levels[1], levels[2], levels[3]}.join(QStringLiteral("; ")));
    txtState_Orgs->setToolTip(QStringLiteral("State-NWCG: ") + state + QStringLiteral(";  Org Level 1: ") + levels[0] +
                              QStringLiteral(";  Org Level 2: ") + levels[1] + QStringLiteral(";  Org Level 3: ") + levels[2] +
                              QStringLiteral(";  Org Level 4: ") + levels[3]);
    txtFitness_level->setText(text("p_fitness_level"));
    txtFitness_Effective_Date->setText(shownDate(rs.value(QStringLiteral("p_fitness_effective_date"))));
    txtFitness_Expiration_Date->setText(shownDate(rs.value(QStringLiteral("p_fitness_expiration_date"))));
    txtAnt_Separation_Date->setText(shownDate(rs.value(QStringLiteral("p_ant_separation_date"))));
    txtReview_Date->setText(shownDate(rs.value(QStringLiteral("p_review_date"))));
    txtQuals_Updated->setText(shownDate(rs.value(QStringLiteral("p_quals_updated"))));
}

void frmCertifications::mObtain_Tabs(bool vbClear)
{
    for (CertificationsTab* tab : mTabs)
        tab->obtain(true, vbClear);
}

void frmCertifications::requery(CertificationsTabIndex tab, bool vbProcessError)
{
    ui::DataControl* dat = mTab(tab)->data();
    try {
        dat->refresh();
    } catch (const eng::RaisedError& e) {
        if (!vbProcessError)
            throw;
        mError_ByControl(dat, e.number());
    }
}

// In the unit of the tab's row: a failure goes out with the row's.
void frmCertifications::mUpdate_p_quals_updated(ui::WriteUnit& unit)
{
    const QVariant person = mCurrentPersonId();
    if (person.isNull())
        return;
    unit.database().execute(eng::SqlFragment("UPDATE tbl_zefra_persons SET p_quals_updated = ? WHERE p_person_id = ?",
                                             {rt::Clock::today(), person}));
}

void frmCertifications::mShow_p_quals_updated()
{
    if (!mbPersonShown())
        return;
    try {
        // The header shows the stamp at once, and again when the person is shown after a move:
        // the person's row is read anew (the list itself is not re-queried).
        txtQuals_Updated->setText(rt::formatDate(rt::Clock::today(), QStringLiteral("mm/dd/yyyy")));
        datPersons->rereadRows({datPersons->position()});
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".mUpdate_p_quals_updated"));
    }
}

// ---- tabs ----

ui::Answer frmCertifications::beforeTabChange(ui::TabStrip&, int)
{
    if (!isVisible())
        return ui::Answer::GoOn;
    const int from = mCurrentTabIndex();
    return from >= 0 && from < kTabCount && mbTabPending(from) ? ui::Answer::Cancel : ui::Answer::GoOn;
}

void frmCertifications::tab_Changed(int previousTab)
{
    // However the tab was changed, a tab holding a pending row takes the focus back.
    if (isVisible() && previousTab >= 0 && previousTab < kTabCount && mbTabPending(previousTab)) {
        tabvCertifications->setCurrentIndex(previousTab);
        return;
    }
    mCurrentPair();
    if (!isVisible())
        return;
    mSetfocusAccordingToTab();
    forgetKeptKeys();
    if (CertificationsTab* tab = mCurrentTab())
        tab->entered();
}

// ---- verbs ----

// Record Position moves through the persons, not through the tab's rows.
void frmCertifications::mProcess_mnuTB_DataControl(const QString& vsMove_Action)
{
    if (!datPersons->hasRecordset())
        return;
    try {
        gDataControl_Navigate(datPersons, vsMove_Action);
    } catch (const eng::RaisedError& e) {
        mError_ByControl(datPersons, e);
    }
}

bool frmCertifications::mbBeforeVerb(Verb verb)
{
    mbColumnCheckFailed = false;
    for (CertificationsTab* tab : mTabs)
        tab->beforeVerb();
    // Update and Duplicate run the current tab's save guard, which writes the row it passes; the
    // Update verb then finds nothing pending.
    if (verb == Verb::Update || verb == Verb::Duplicate)
        return mbUpdate_CurrentTab();
    return mbBeforeMenuVerb(verb);
}

// A tab without its grid has nothing to delete.
bool frmCertifications::mbBeforeMenuVerb(Verb verb) { return verb != Verb::Delete || mCurrentPair(); }

void frmCertifications::mAfterVerb(Verb verb, bool ran)
{
    if (!ran)
        return;
    if (verb == Verb::Update)
        mTargets->mRefreshSingleTarget();
    else
        forgetKeptKeys();
}

void frmCertifications::mTB_Add()
{
    // No person shown: there is nobody to add a row for.
    if (!mCurrentPair() || !mbPersonShown())
        return;
    RecordScreen::mTB_Add();
}

void frmCertifications::mTB_Update()
{
    if (mCurrentPair())
        RecordScreen::mTB_Update();
}

void frmCertifications::mTB_Undo()
{
    if (!mCurrentPair())
        return;
    RecordScreen::mTB_Undo();
    if (CertificationsTab* tab = mCurrentTab())
        tab->afterUndo();
}

void frmCertifications::mTB_Duplicate()
{
    if (!mCurrentPair() || !mbPersonShown())
        return;
    RecordScreen::mTB_Duplicate();
}

bool frmCertifications::mbUpdate_CurrentTab()
{
    GridPair* pair = mCurrentPair();
    if (!pair)
        return true; // a tab without its grid has nothing to save
    CertificationsTab* tab = mCurrentTab();
    ui::RecordGrid* grid = pair->grdt;
    // The row check runs whether or not anything is pending (an untouched new row is refused
    // too); without a person, or in a grid without any row, there is nothing to check.
    if (!mbPersonShown() || (!grid->onAddNewRow() && (!pair->dat->hasRecordset() || pair->dat->recordCount() == 0)))
        return true;
    if (!mbValidate(*pair, 0))
        return false;
    if (!tab->mbKeyFree())
        return false;
    RecordScreen::mTB_Update();
    // Saved only when the row was written: a refusal or an engine failure leaves it pending.
    if (grid->rowEdit()->holdsPending())
        return false;
    forgetKeptKeys();
    return true;
}

void frmCertifications::rowsDeleted(GridPair& pair)
{
    try {
        if (pair.dat->recordCount() == 0)
            pair.dat->refresh();
        else if (pair.dat->eof())
            pair.dat->movePrevious();
        pair.grdt->setCol(pair.grdt->col());
    } catch (const eng::RaisedError& e) {
        mReportVerbFailure(pair, e);
    }
    mShow_p_quals_updated();
}

// ---- saving rows ----

// A tab grid holding changes keeps the focus (the person, the tab and the window wait for the
// row: setHoldsFocus), but for a search box; nothing is written by leaving it.
void frmCertifications::grdt_Left(GridPair&) {}

bool frmCertifications::mbIsValid(GridPair& pair, int sel)
{
    CertificationsTab* tab = pair.grdt ? mTabOf(*pair.grdt) : nullptr;
    return tab ? tab->isValid(sel) : true;
}

ui::Validation frmCertifications::dat_Validate(GridPair& pair, int action, bool save)
{
    const ui::Validation answer = RecordScreen::dat_Validate(pair, action, save);
    if (save && !answer.save)
        mbSkipPersonSync = true;
    else if (answer.save)
        mbSkipPersonSync = false;
    if (answer.save && answer.action != ui::DataActionCancel) {
        if (CertificationsTab* tab = pair.grdt ? mTabOf(*pair.grdt) : nullptr)
            tab->answersBeforeWrite();
    }
    return answer;
}

void frmCertifications::mNewRowKeys(GridPair& pair, bool adding)
{
    if (CertificationsTab* tab = pair.grdt ? mTabOf(*pair.grdt) : nullptr)
        tab->newRowKeys(adding);
}

void frmCertifications::mError_ByControl(QObject* rocControl, const ReportedError& error)
{
    if (rocControl == datPersons) {
        gError_ByControl(error, mSkipError_datPersons, datPersons, nullptr);
        return;
    }
    RecordScreen::mError_ByControl(rocControl, error);
}

// ---- menus ----

// The current tab's pending row is saved before a menu leaves the window. The certifier is not held
// against today's list for that save only (the reference editors may change the list); the pass
// ends with the save. False: the row stays pending and the save guard has said why.
bool frmCertifications::mbSaveBeforeMenu()
{
    mbSkipCertifierCheck = true;
    mTargets->mRefreshSingleTarget();
    bool saved = true;
    GridPair* pair = mCurrentPair();
    if (pair && pair->dat->hasRecordset() && pair->dat->recordCount() > 0)
        saved = mbUpdate_CurrentTab();
    if (pair && saved)
        pair->mGrid_LostFocus_Skip.skipNext();
    else if (pair)
        pair->mGrid_LostFocus_Skip.clear();
    mbSkipCertifierCheck = false;
    return saved;
}

void frmCertifications::mnuReports_Click()
{
    if (!mbSaveBeforeMenu())
        return;
    gReports_Show(this);
}

void frmCertifications::mnu_RefData_Click()
{
    if (!mbSaveBeforeMenu())
        return;
    gRefDataMenu_Popup(this);
    mRefresh_LookupDataControls();
}

void frmCertifications::mRefresh_LookupDataControls()
{
    // Each tab's own lists, and the two the tabs share, in the order their failures are told.
    const QList<ui::DataControl*> experience = mExperience->lookupLists();
    forms::refreshEach(mTaskBooks->lookupLists() + QList<ui::DataControl*>{datCertifiers, datJobs_skills, experience.value(0)} +
                           mQuals->lookupLists() + QList<ui::DataControl*>{experience.value(1)} + mTraining->lookupLists(),
                       kCaption);
    mLists->forgetTitles();
    for (CertificationsTab* tab : mTabs)
        tab->lookupsRefreshed();
}

// ---- the tabs' grids ----

ui::Answer frmCertifications::beforeColEdit(ui::RecordGrid& grid, int col, int keyAscii)
{
    const ui::Answer answer = RecordScreen::beforeColEdit(grid, col, keyAscii);
    if (CertificationsTab* tab = mTabOf(grid))
        tab->beforeColEdit(col);
    return answer;
}

ui::Answer frmCertifications::beforeColUpdate(ui::RecordGrid& grid, int col, const QVariant& oldValue)
{
    const ui::Answer answer = RecordScreen::beforeColUpdate(grid, col, oldValue);
    CertificationsTab* tab = mTabOf(grid);
    return tab ? tab->beforeColUpdate(col) : answer;
}

ui::Answer frmCertifications::beforeUpdate(ui::RecordGrid& grid)
{
    const ui::Answer answer = RecordScreen::beforeUpdate(grid);
    return &grid == mTaskBooks->grid() ? mTaskBooks->beforeUpdate() : answer;
}

int frmCertifications::keyDown(ui::RecordGrid& grid, int keyCode, int shift)
{
    keyCode = RecordScreen::keyDown(grid, keyCode, shift);
    if (CertificationsTab* tab = mTabOf(grid))
        tab->keyDown(keyCode);
    return keyCode;
}

// A prerequisite list's failure, reported under the list's name.
int frmCertifications::error(ui::RecordGrid& grid, int dataErr)
{
    const int response = RecordScreen::error(grid, dataErr);
    return mTargets->prereqError(grid, dataErr) ? ui::kDataErrContinue : response;
}

} // namespace zefra
