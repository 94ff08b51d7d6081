#include "certifications/frmCertifications.h"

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
const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);

using forms::control;
using S = frmCertifications;

QString shownDate(const QVariant& v)
{
    const auto when = rt::toDateTime(v);
    return when ? rt::formatDate(when->date(), QStringLiteral("mm/dd/yyyy")) : QString();
}

QList<forms::Control> lists()
{
    return {
        control(&S::datPersons, {.name = "datPersons", .table = "tbl_zefra_persons", .source = gsPersons_RecordSource({}, false)}),
        control(&S::datPersonsSSN, {.name = "datPersonsSSN", .table = "tbl_zefra_persons", .source = gsPersons_RecordSource({}, true)}),
        control(&S::datPersons_Quals, {.name = "datPersons_Quals", .table = "tbl_zefra_persons_quals"}),
        control(&S::datQual_types, {.name = "datQual_types", .table = "tbl_zefra_qual_types",
                                    .source = eng::SqlFragment("SELECT * FROM tbl_zefra_qual_types")}),
        control(&S::datJobs_skills, {.name = "datJobs_skills", .table = "tbl_zefra_jobs_skills",
                                     .source = eng::SqlFragment("SELECT * FROM tbl_zefra_jobs_skills")}),
        control(&S::datCertifiers, {.name = "datCertifiers", .table = "tbl_zefra_certifiers"}),
        control(&S::datStandards_picklist, {.name = "datStandards_picklist", .table = "tbl_zefra_standards_picklist",
                                            .source = eng::SqlFragment("SELECT * FROM tbl_zefra_standards_picklist")}),
        control(&S::ddtQual_Types, {.name = "ddtQual_Types", .data = "datQual_types",
                                    .columns = {{.caption = "Type", .field = "qual_type", .width = 700},
                                                {.caption = "Description", .field = "qual_type_description", .width = 2500}},
                                    .listField = "qual_type"}),
        control(&S::ddtJobs_skills, {.name = "ddtJobs_skills", .data = "datJobs_skills",
                                     .columns = {{.caption = "Qual", .field = "job_code", .width = 900},
                                                 {.caption = "Risk", .field = "job_risk_type", .width = 700},
                                                 {.caption = "Description", .field = "job_title", .width = 3000}},
                                     .listField = "job_code"}),
        control(&S::ddtCertifiers, {.name = "ddtCertifiers", .data = "datCertifiers",
                                    .columns = {{.caption = "certifier_name", .field = "certifier_name", .width = 2500}},
                                    .listField = "certifier_name"}),
        control(&S::ddtStandards_picklist, {.name = "ddtStandards_picklist", .data = "datStandards_picklist",
                                            .columns = {{.caption = "standard_name", .field = "standard_name", .width = 2000}},
                                            .listField = "standard_name"}),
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

QList<forms::Column> qualColumns()
{
    const QString date = QStringLiteral("##/##/####");
    return {
        {.caption = "pq_person_id", .field = "pq_person_id", .width = 1900},
        {.caption = "*Type", .field = "pq_qual_type", .width = 700, .dropDown = "ddtQual_Types"},
        {.caption = "*Qual", .field = "pq_qual_code", .width = 900, .dropDown = "ddtJobs_skills", .copy = true},
        {.caption = "*Risk", .field = "pq_qual_risk_type", .width = 700, .copy = true},
        {.caption = "Description", .width = 3200, .locked = true, .copy = true},
        {.caption = "*Effective", .field = "pq_effective_date", .width = 1100, .mask = date, .copy = true},
        {.caption = "*Expires", .field = "pq_expiration_date", .width = 1100, .mask = date, .copy = true},
        {.caption = "Certifier", .field = "pq_certifier", .width = 2725, .dropDown = "ddtCertifiers", .copy = true},
        {.caption = "Qual Level", .field = "pq_qualification_level", .width = 1100, .dropDown = "ddtStandards_picklist", .copy = true},
        {.caption = "PP", .field = "pq_preferrred_position", .width = 400, .copy = true},
        {.caption = "Comments", .field = "pq_comments", .width = 2200, .button = true, .copy = true},
        {.caption = "pq_created_by", .field = "pq_created_by", .width = 1900},
        {.caption = "pq_modified_date", .field = "pq_modified_date", .width = 1900},
        {.caption = "pq_modified_by", .field = "pq_modified_by", .width = 1900},
        {.caption = "pq_created_date", .field = "pq_created_date", .width = 1900},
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
        control(&S::grdtPersons_Quals, {.name = "grdtPersons_Quals", .at = {60, 60, S::kTabPageWidth, 4300}, .parent = "fraTab_Quals",
                                        .data = "datPersons_Quals", .columns = qualColumns()}),
        control(&S::cmdTargetPositions_PlanTraining, {.name = "cmdTargetPositions_PlanTraining", .at = {60, 3900, 1800, 360},
                                                      .caption = "Pl&an Training", .parent = "fraTab_Targets"}),
    };
}

QAction* popupItem(QMenu* m, const char* name, const QString& caption)
{
    QAction* a = gAction_Make(m, name, caption);
    m->addAction(a);
    return a;
}

QString jobKey(const QString& code, const QString& risk) { return code.trimmed().toUpper() + QLatin1Char('|') + risk.trimmed().toUpper(); }

} // namespace

frmCertifications::frmCertifications(const ScreenArgs& args, QWidget* parent)
    : RecordScreen(ScreenGuard::object(QStringLiteral("frmCertifications")), parent)
{
    setObjectName(QStringLiteral("frmCertifications"));
    setWindowTitle(kCaption);
    miInitialTab = args.value(QStringLiteral("InitialTab"), 0).toInt();
    forms::build(this, lists() + header() + tabs());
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

    mnuEffectiveDate = gMenu_Make(this, "mnuEffectiveDate", QStringLiteral("Effective Date"));
    popupItem(mnuEffectiveDate, "mnuEffectiveDate_Cancel", QStringLiteral("&Cancel"));
    mnuEffectiveDate->addSeparator();
    mnuEffectiveDate_Select = popupItem(mnuEffectiveDate, "mnuEffectiveDate_Select", QStringLiteral("&Select Effective Date"));
    mnuEffectiveDate->addSeparator();
    mnuEffectiveDate_Recalc = popupItem(mnuEffectiveDate, "mnuEffectiveDate_Recalc", QStringLiteral("&Recalculate Expiration Date"));
    mnuExpirationDate = gMenu_Make(this, "mnuExpirationDate", QStringLiteral("Expiration Date"));
    popupItem(mnuExpirationDate, "mnuExpirationDate_Cancel", QStringLiteral("&Cancel"));
    mnuExpirationDate->addSeparator();
    mnuExpirationDate_Recalc = popupItem(mnuExpirationDate, "mnuExpirationDate_Recalc", QStringLiteral("&Recalculate Expiration Date"));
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
    const QStringList captions{QStringLiteral("Qualifications"), QStringLiteral("Training"), QStringLiteral("Experience"),
                               QStringLiteral("Target Positions"), QStringLiteral("Task Books")};
    for (int t = 0; t < kTabCount; ++t)
        mTabs[static_cast<size_t>(t)].caption = captions[t];

    mQuals = &addPair(datPersons_Quals, grdtPersons_Quals);
    mQuals->msAuditPrefix = QStringLiteral("pq");
    mQuals->miFirstEditableCol = kQualColType;
    TabSlot& quals = mTabs[kTabQuals];
    quals.pair = mQuals;
    quals.sort = new ui::ColumnSort(grdtPersons_Quals, datPersons_Quals, mSortMenu);
    quals.table = QStringLiteral("tbl_zefra_persons_quals");
    quals.personColumn = QStringLiteral("pq_person_id");
    quals.keys = {{kQualColType, QStringLiteral("pq_qual_type")},
                  {kQualColRisk, QStringLiteral("pq_qual_risk_type")},
                  {kQualColQual, QStringLiteral("pq_qual_code")}};
    setTarget(*mQuals);
    mQuals_Configure();
    mTraining_Build();
    mExperience_Build();
    mTargets_Build();
    mPrereq_Build();
    mTaskBooks_Build();
    // A tab's delete names the tab; a task book takes its trainee qualification with it.
    for (const TabSlot& slot : mTabs) {
        if (!slot.pair)
            continue;
        GridDelete& words = slot.pair->mDelete;
        words.namesGrid = true;
        words.name = [&slot] { return slot.caption; };
        words.tryAgain = true;
        // Another person waits for the tab's row.
        mDetailOf(datPersons, *slot.pair, WriteFailure::AsUpdate);
        // A pending row keeps the focus in its grid, its open cell as it stands, from every control
        // but the search boxes, where what is typed searches.
        GridPair* pair = slot.pair;
        pair->grdt->setHoldsFocus([pair](const QWidget* to) {
            return pair->dat->rowEdit()->holdsPending() && !pair->mGrid_LostFocus_Skip.armed() && !gbSearchBox(to);
        });
    }
    mTaskBooks->mDelete.around = [this](const std::function<bool()>&) { return mbTaskBooks_Delete(); };

    connectEvents();
}

void frmCertifications::mQuals_Configure()
{
    ui::RecordGrid* g = grdtPersons_Quals;
    g->setCaption(mTabs[kTabQuals].caption);
    for (int c : {int(kQualColPersonId), 11, 12, 13, 14})
        g->column(c)->setVisible(false);
    g->column(kQualColEffective)->setNumberFormat(QStringLiteral("mm/dd/yyyy"));
    g->column(kQualColExpires)->setNumberFormat(QStringLiteral("mm/dd/yyyy"));
    g->column(kQualColPP)->setDataWidth(1);
    for (int c : std::initializer_list<int>{kQualColType, kQualColQual, kQualColCertifier, kQualColLevel})
        g->column(c)->setAutoDropDown(true);

    g->setUnboundColumnFetch([this](int, const eng::Bookmark& bm, int col, QVariant& value) {
        if (col != kQualColDescription)
            return;
        try {
            const QString code = grdtPersons_Quals->column(kQualColQual)->cellText(bm);
            const QString risk = grdtPersons_Quals->column(kQualColRisk)->cellText(bm);
            value = code.isEmpty() || risk.isEmpty() ? QVariant() : QVariant(mJobTitle(code, risk));
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), kCaption + QStringLiteral(".grdtPersons_Quals_UnboundColumnFetch_Error"));
        }
    });
    g->setCellStyleFetch([this](int, const eng::Bookmark& bm, int col, ui::GridStyle& style) {
        if (col != kQualColExpires)
            return;
        const auto when = rt::toDateTime(grdtPersons_Quals->column(kQualColExpires)->cellValue(bm));
        const std::optional<QDate> day = when ? std::optional<QDate>(when->date()) : std::nullopt;
        switch (gQual_Expiry(day, rt::Clock::today(), mdPq_Expire_Warn_mm)) {
        case Expiry::Expired: style.backColor = kRed; break;
        case Expiry::Warning: style.backColor = kYellow; break;
        case Expiry::None: break;
        }
    });
    g->setCellTipFetch([](int row, const eng::Bookmark&, int col, QString& tip) {
        if (row >= 0)
            tip = col == kQualColPP ? QStringLiteral("Priority Position") : QString();
    });
}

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

    // Qualifications grid.
    ui::RecordGrid* g = grdtPersons_Quals;
    connect(g, &ui::RecordGrid::rowColChange, this, [this](const eng::Bookmark&, int) { quals_RowColChange(); });
    connect(g, &ui::RecordGrid::mouseDown, this, [this](int button, int, int x, int y) { quals_MouseDown(button, x, y); });
    connect(g, &ui::RecordGrid::buttonClick, this, [this](int col) { quals_ButtonClick(col); });
    connect(g, &ui::RecordGrid::afterUpdate, this, [this] { mUpdate_p_quals_updated(); });
    connect(g, &ui::RecordGrid::afterDelete, this, [this] { m_grdt_AfterDelete(*mQuals); });
    connect(ddtJobs_skills, &ui::DropDownGrid::picked, this, [this](const ui::ListRow& job) {
        if (mPositionColumns(mCurrentTabIndex()).grid)
            m_grdt_DescriptionAndCode_FmtFromJobSkills(job);
    });
    ddtJobs_skills->setEvents(this);
    mTabs[kTabQuals].sort->onError = [this](const eng::RaisedError& e) { mError_ByControl(datPersons_Quals, e); };

    connect(mnuEffectiveDate_Select, &QAction::triggered, this, [this] {
        mEditCell_InDatePanel(*mQuals, grdtPersons_Quals->column(kQualColEffective));
    });
    connect(mnuEffectiveDate_Recalc, &QAction::triggered, this, [this] { mRecalc_pe_expiration_date(); });
    connect(mnuExpirationDate_Recalc, &QAction::triggered, this, [this] { mRecalc_pe_expiration_date(); });
    connect(mnuDescription_Refresh, &QAction::triggered, this, [this] { mDescription_Refresh(mCurrentTabIndex()); });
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
    if (mbAGO_ReadOnly())
        cmdTargetPositions_PlanTraining->setEnabled(false);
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
    mPrep_grdt_RequiredColumns(grdtPersons_Quals, QStringLiteral("QualsStyle"));
    mPrep_grdt_RequiredColumns(grdtPersons_training, QStringLiteral("TrainingStyle"));
    mPrep_grdt_RequiredColumns(grdtPersons_experience, QStringLiteral("ExperienceStyle"));
    mPrep_grdt_RequiredColumns(grdtPersons_targets, QStringLiteral("TargetsStyle"));
    mPrep_grdt_RequiredColumns(grdtPersons_taskbooks, QStringLiteral("TaskBooksStyle"));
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
    step([&] { mdPq_Expire_Warn_mm = warnMonths("pq_expire_warn_mm"); });
    step([&] { mdPtas_Expire_Warn_mm = warnMonths("ptas_expire_warn_mm"); });
    grdtPersons_Quals->refetch();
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

frmCertifications::TabSlot* frmCertifications::mCurrentTab()
{
    const int t = mCurrentTabIndex();
    return t >= 0 && t < kTabCount ? &mTabs[static_cast<size_t>(t)] : nullptr;
}

GridPair* frmCertifications::mCurrentPair()
{
    TabSlot* slot = mCurrentTab();
    if (!slot || !slot->pair)
        return nullptr;
    setTarget(*slot->pair);
    return slot->pair;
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
    const GridPair* pair = mTabs[static_cast<size_t>(tab)].pair;
    if (!pair)
        return false;
    return mbPairPending(*pair) || pair->dat->rowEdit()->isAdding();
}

bool frmCertifications::mb_grdtPersons_NoPendingChanges() const
{
    for (int t : {kTabTaskBooks, kTabTargets, kTabQuals, kTabTraining, kTabExperience}) {
        const GridPair* pair = mTabs[static_cast<size_t>(t)].pair;
        if (pair && pair->dat->rowEdit()->holdsPending())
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
    TabSlot* slot = mCurrentTab();
    if (slot && slot->pair && slot->pair->grdt->isVisible())
        slot->pair->grdt->setFocus();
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
    if (&dat == datPersons_experience)
        m_grdtPersons_experience_CurrencyUpdate_pq(unit);
    else if (&dat == datPersons_taskbooks)
        mTaskBooks_CertifyInUnit(unit);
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
    mObtain_Persons_Quals(true, vbClear);
    mObtain_Persons_training(true, vbClear);
    mObtain_Persons_experience(true, vbClear);
    mObtain_Persons_targets(true, vbClear);
    mObtain_Persons_taskbooks(true, vbClear);
}

void frmCertifications::mObtain_Persons_Quals(bool vbProcessError, bool vbClear)
{
    mObtain_Tab(kTabQuals, vbProcessError, vbClear, "mObtain_Persons_Quals");
}

void frmCertifications::mUpdate_p_quals_updated()
{
    const QVariant person = mCurrentPersonId();
    if (person.isNull())
        return;
    const QDate today = rt::Clock::today();
    try {
        gdbApplication.execute(eng::SqlFragment("UPDATE tbl_zefra_persons SET p_quals_updated = ? WHERE p_person_id = ?",
                                                {today, person}));
        // The header shows the stamp at once, and again when the person is shown after a move:
        // the person's row is read anew (the list itself is not re-queried).
        txtQuals_Updated->setText(rt::formatDate(today, QStringLiteral("mm/dd/yyyy")));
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
    mEmptyKeptKeys();
    if (mCurrentTabIndex() == kTabTargets)
        mPrereq_TabEntered();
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
    mbCurrencyWarningShown = false;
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
        mRefreshSingleTarget();
    else
        mEmptyKeptKeys();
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
    if (mCurrentTabIndex() == kTabTargets)
        mPrereq_FollowTargetGrid();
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
    TabSlot* slot = mCurrentTab();
    ui::RecordGrid* grid = pair->grdt;
    // The row check runs whether or not anything is pending (an untouched new row is refused
    // too); without a person, or in a grid without any row, there is nothing to check.
    if (!mbPersonShown() || (!grid->onAddNewRow() && (!pair->dat->hasRecordset() || pair->dat->recordCount() == 0)))
        return true;
    if (!mbValidate(*pair, 0))
        return false;
    bool count = grid->rowEdit()->isAdding();
    if (!count) {
        for (const auto& [col, field] : slot->keys) {
            const QString kept = masKeptKeys[static_cast<size_t>(col)];
            if (!kept.isEmpty() && grid->column(col)->text().trimmed() != kept) {
                count = true;
                break;
            }
        }
    }
    if (count) {
        // Another row of the person with the same key: refused before the engine sees it.
        try {
            eng::SqlFragment sql(QStringLiteral("SELECT count(*) FROM ") + eng::quoteIdentifier(slot->table) + QStringLiteral(" WHERE ") +
                                 eng::quoteIdentifier(slot->personColumn) + QStringLiteral(" = ?"),
                                 {mCurrentPersonId()});
            for (const auto& [col, field] : slot->keys) {
                // A date key compares as a date: the cell shows mm/dd/yyyy, the table holds ISO text.
                const QString text = grid->column(col)->text();
                const std::optional<QDate> day = grid->column(col)->editMask().isEmpty() ? std::nullopt : rt::parseDate(text.trimmed());
                if (day) {
                    sql.append(QStringLiteral(" AND date(") + eng::quoteIdentifier(field) + QStringLiteral(") = date("));
                    sql.bind(*day);
                    sql.append(QStringLiteral(")"));
                } else {
                    sql.append(QStringLiteral(" AND ") + eng::quoteIdentifier(field) + QStringLiteral(" = "));
                    sql.bind(text);
                }
            }
            if (gdbApplication.lookup(sql).toInt() != 0) {
                ui::msgBox(QStringLiteral("Record already in database."), ui::OKOnly, QStringLiteral("Zefra"));
                return false;
            }
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), kCaption + QStringLiteral(".mbUpdate_CurrentTab"));
            return false;
        }
    }
    RecordScreen::mTB_Update();
    // Saved only when the row was written: a refusal or an engine failure leaves it pending.
    if (grid->rowEdit()->holdsPending())
        return false;
    mEmptyKeptKeys();
    return true;
}

void frmCertifications::m_grdt_AfterDelete(GridPair& pair)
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
    mUpdate_p_quals_updated();
}

// ---- saving rows ----

// A tab grid holding changes keeps the focus (the person, the tab and the window wait for the
// row: setHoldsFocus), but for a search box; nothing is written by leaving it.
void frmCertifications::grdt_Left(GridPair&) {}

bool frmCertifications::mbIsValid(GridPair& pair, int sel)
{
    if (&pair == mQuals)
        return mbPersons_Quals_IsValid(sel);
    if (&pair == mTraining)
        return mbPersons_training_IsValid(sel);
    if (&pair == mExperience)
        return mbPersons_experience_IsValid(sel);
    if (&pair == mTargets)
        return mbPersons_targets_IsValid(sel);
    if (&pair == mTaskBooks)
        return mbPersons_taskbooks_IsValid(sel);
    return true;
}

void frmCertifications::dat_Validate(GridPair& pair, int& action, bool& save)
{
    const bool wanted = save;
    RecordScreen::dat_Validate(pair, action, save);
    if (wanted && !save)
        mbSkipPersonSync = true;
    else if (save)
        mbSkipPersonSync = false;
}

void frmCertifications::mNewRowKeys(GridPair& pair, bool adding)
{
    mTraining_NewRowKeys(pair, adding);
    if (!adding)
        return;
    for (const TabSlot& slot : mTabs) {
        if (slot.pair == &pair && !slot.personColumn.isEmpty())
            gRecord_SetField(pair.dat, pair.grdt, slot.personColumn, mCurrentPersonId());
    }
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
    mbSkipCertifierCheck_ = true;
    mRefreshSingleTarget();
    bool saved = true;
    GridPair* pair = mCurrentPair();
    if (pair && pair->dat->hasRecordset() && pair->dat->recordCount() > 0)
        saved = mbUpdate_CurrentTab();
    if (pair && saved)
        pair->mGrid_LostFocus_Skip.skipNext();
    else if (pair)
        pair->mGrid_LostFocus_Skip.clear();
    mbSkipCertifierCheck_ = false;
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
    for (ui::DataControl* d : {datIssuers, datCertifiers, datJobs_skills, datExp_types, datStandards_picklist, datQual_types, datIncidents,
                               datCourses, datCourses_Filtered}) {
        if (d->recordSource().isEmpty())
            continue;
        try {
            d->refresh();
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), kCaption + QLatin1Char('.') + forms::sourceName(d) + QStringLiteral("_Error"));
        }
    }
    mPrereq_Refresh();
    mbJobTitlesRead = false;
    mbIncidentsRead = false;
    for (ui::RecordGrid* g : {grdtPersons_Quals, grdtPersons_experience, grdtPersons_targets, grdtPersons_taskbooks})
        g->refetch();
    mTraining_RefreshCourses();
}

// ---- qualifications ----

QString frmCertifications::mJobTitle(const QString& code, const QString& risk)
{
    if (!mbJobTitlesRead) {
        mJobTitles.clear();
        if (datJobs_skills->hasRecordset()) {
            eng::ReadRecordset rs = datJobs_skills->cloneRecordset();
            if (rs.recordCount() > 0) {
                rs.moveFirst();
                while (!rs.eof()) {
                    mJobTitles.insert(jobKey(rs.value(QStringLiteral("job_code")).toString(), rs.value(QStringLiteral("job_risk_type")).toString()),
                                      rs.value(QStringLiteral("job_title")).toString());
                    rs.moveNext();
                }
            }
        }
        mbJobTitlesRead = true;
    }
    return mJobTitles.value(jobKey(code, risk));
}

std::optional<QVariant> frmCertifications::mJobCertPeriod(const QString& code, const QString& risk)
{
    if (!datJobs_skills->hasRecordset())
        return std::nullopt;
    eng::ReadRecordset rs = datJobs_skills->cloneRecordset();
    if (!rs.findFirst(eng::Criteria::equal(QStringLiteral("job_code"), code) && eng::Criteria::equal(QStringLiteral("job_risk_type"), risk)))
        return std::nullopt;
    return rs.value(QStringLiteral("job_cert_period"));
}

bool frmCertifications::mbCertifierListed(const QString& name) { return mbListedExactly(datCertifiers, QStringLiteral("certifier_name"), name); }

bool frmCertifications::mbPersons_Quals_IsValid(int Sel)
{
    mbColumnCheckFailed = false;
    ui::RecordGrid* g = grdtPersons_Quals;
    QualVerdict v;
    try {
        QualEntry row;
        row.type = g->column(kQualColType)->text();
        row.qual = g->column(kQualColQual)->text();
        row.risk = g->column(kQualColRisk)->text();
        row.effective = g->column(kQualColEffective)->text();
        row.expires = g->column(kQualColExpires)->text();
        row.certifier = g->column(kQualColCertifier)->text();
        row.level = g->column(kQualColLevel)->text();
        QualLists lists;
        lists.typeExists = [this](const QString& t) { return gbPickList_Contains(datQual_types, QStringLiteral("qual_type"), t); };
        lists.qualExists = [this](const QString& q) { return gbPickList_Contains(datJobs_skills, QStringLiteral("job_code"), q); };
        lists.positionExists = [this](const QString& q, const QString& r) {
            return gbPickList_ContainsPair(datJobs_skills, QStringLiteral("job_code"), q, QStringLiteral("job_risk_type"), r);
        };
        lists.certifierListed = [this](const QString& c) { return mbCertifierListed(c); };
        lists.levelExists = [this](const QString& l) {
            return gbPickList_Contains(datStandards_picklist, QStringLiteral("standard_name"), l);
        };
        lists.skipCertifier = mbSkipCertifierCheck_;
        v = gQual_Check(row, Sel, lists);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".mbPersons_Quals_IsValid_Error"));
        return false;
    }
    if (!v.ok) {
        const bool typeBox = v.column == kQualColType;
        std::optional<SkipOnce::Hold> hold;
        if (typeBox)
            hold.emplace(mQuals->mGrid_LostFocus_Skip);
        mbRefuse(*mQuals, v.column, v.message, v.title);
        return false;
    }
    if (Sel == kQualCheckEffective)
        mRecalc_pe_expiration_date();
    return true;
}

void frmCertifications::mRecalc_pe_expiration_date()
{
    // A recalculation changes the row: not for a read-only user.
    if (mbReadOnly())
        return;
    ui::RecordGrid* g = grdtPersons_Quals;
    const QString title = gsQual_RecalcTitle;
    try {
        QualEntry row;
        row.type = g->column(kQualColType)->text();
        row.qual = g->column(kQualColQual)->text();
        row.risk = g->column(kQualColRisk)->text();
        row.effective = g->column(kQualColEffective)->text();
        const std::optional<QVariant> period = row.qual.isEmpty() || row.risk.isEmpty() ? std::nullopt : mJobCertPeriod(row.qual, row.risk);
        const QualRecalcVerdict check = gQual_RecalcCheck(row, period.has_value());
        if (!check.ok) {
            if (check.focusEffective)
                g->setCol(kQualColEffective);
            gSound_Beep(1);
            ui::msgBox(check.message, ui::OKOnly | ui::Exclamation, title);
            return;
        }
        const auto effective = rt::parseDate(row.effective.trimmed());
        std::optional<int> years;
        if (period && !period->isNull() && !period->toString().trimmed().isEmpty())
            years = period->toInt();
        const std::optional<QDate> expires = gdQual_Expiration(row.type, effective.value_or(QDate()), years);
        if (!expires) {
            // A position without a certification period: nothing to compute from.
            gError_Handler(94, kCaption + QStringLiteral(".mRecalc_pe_expiration_date_Error"));
            return;
        }
        g->rowEdit()->setCellText(kQualColExpires, rt::formatDate(*expires, QStringLiteral("mm/dd/yyyy")));
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".mRecalc_pe_expiration_date_Error"));
    }
}

ui::Answer frmCertifications::beforeColEdit(ui::RecordGrid& grid, int col, int keyAscii)
{
    const ui::Answer answer = RecordScreen::beforeColEdit(grid, col, keyAscii);
    if (&grid == grdtPersons_Quals)
        quals_BeforeColEdit(col);
    else if (&grid == grdtPersons_training)
        training_BeforeColEdit(col);
    else if (&grid == grdtPersons_experience)
        mTab_KeepKey(kTabExperience, col);
    else if (&grid == grdtPersons_targets)
        mTab_KeepKey(kTabTargets, col);
    else if (&grid == grdtPersons_taskbooks)
        mTab_KeepKey(kTabTaskBooks, col);
    return answer;
}

ui::Answer frmCertifications::beforeColUpdate(ui::RecordGrid& grid, int col, const QVariant& oldValue)
{
    const ui::Answer answer = RecordScreen::beforeColUpdate(grid, col, oldValue);
    if (&grid == grdtPersons_Quals)
        return quals_BeforeColUpdate(col);
    if (&grid == grdtPersons_training)
        return training_BeforeColUpdate(col);
    if (&grid == grdtPersons_experience)
        return mExperience_BeforeColUpdate(col);
    if (&grid == grdtPersons_targets)
        return mTargets_BeforeColUpdate(col);
    if (&grid == grdtPersons_taskbooks)
        return mTaskBooks_BeforeColUpdate(col);
    return answer;
}

ui::Answer frmCertifications::beforeUpdate(ui::RecordGrid& grid)
{
    const ui::Answer answer = RecordScreen::beforeUpdate(grid);
    return &grid == grdtPersons_taskbooks ? mTaskBooks_BeforeUpdate() : answer;
}

int frmCertifications::keyDown(ui::RecordGrid& grid, int keyCode, int shift)
{
    keyCode = RecordScreen::keyDown(grid, keyCode, shift);
    if (&grid == grdtPersons_Quals)
        quals_KeyDown(keyCode);
    else if (&grid == grdtPersons_training)
        training_KeyDown(keyCode);
    else if (&grid == grdtPersons_experience)
        mExperience_KeyDown(keyCode);
    else if (&grid == grdtPersons_targets)
        mTargets_KeyDown(keyCode);
    else if (&grid == grdtPersons_taskbooks)
        mTaskBooks_KeyDown(keyCode);
    return keyCode;
}

void frmCertifications::quals_BeforeColEdit(int col) { mTab_KeepKey(kTabQuals, col); }

ui::Answer frmCertifications::quals_BeforeColUpdate(int col)
{
    static const QHash<QString, int> selectors{{QStringLiteral("pq_qual_type"), kQualCheckType},
                                               {QStringLiteral("pq_qual_code"), kQualCheckQual},
                                               {QStringLiteral("pq_qual_risk_type"), kQualCheckRisk},
                                               {QStringLiteral("pq_effective_date"), kQualCheckEffective},
                                               {QStringLiteral("pq_expiration_date"), kQualCheckExpires},
                                               {QStringLiteral("pq_certifier"), kQualCheckCertifier},
                                               {QStringLiteral("pq_qualification_level"), kQualCheckLevel}};
    return mTab_ColumnCheck(*mQuals, col, selectors);
}

void frmCertifications::quals_KeyDown(int keyCode)
{
    const int col = grdtPersons_Quals->col();
    mTab_EnterInCode(
        keyCode, col, {kQualColQual, kQualColRisk}, ddtJobs_skills, [this] { m_grdt_DescriptionAndCode_FmtFromJobSkills(ddtJobs_skills->currentRow()); },
        [this] { m_grdt_DescriptionOnly_SearchAndFmtFromJobSkills(); });
    if ((keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter) && col == kQualColEffective)
        mRecalc_pe_expiration_date();
}

void frmCertifications::quals_RowColChange() { mTab_RowColChange(*mQuals); }

void frmCertifications::quals_MouseDown(int button, int x, int y)
{
    if (button != 2)
        return;
    ui::RecordGrid* g = grdtPersons_Quals;
    const QModelIndex at = g->indexAt(QPoint(platform::twipsToPixels(x), platform::twipsToPixels(y)));
    QMenu* popup = nullptr;
    if (at.isValid() && at.row() == g->row()) {
        const int col = at.column();
        if (col == g->col()) {
            if (col == kQualColEffective) {
                mbSkipNextColumnCheck = true;
                popup = mnuEffectiveDate;
            } else if (col == kQualColQual || col == kQualColRisk || col == kQualColDescription) {
                popup = mnuDescription;
            }
        } else if (col == kQualColDescription) {
            popup = mnuDescription;
        } else if (col == kQualColExpires) {
            popup = mnuExpirationDate;
        }
    }
    mbSkipNextColumnCheck = true;
    if (popup)
        gGrid_PopupMenu(this, g, popup);
}

void frmCertifications::quals_ButtonClick(int col) { mTab_EditComments(*mQuals, col, kQualColComments); }

void frmCertifications::m_grdt_DescriptionAndCode_FmtFromJobSkills(const ui::ListRow& job)
{
    try {
        if (!job.isValid())
            return;
        const PositionColumns p = mPositionColumns(mCurrentTabIndex());
        if (!p.grid)
            return;
        const QString pickedRisk = job.value(QStringLiteral("job_risk_type")).toString();
        const QString pickedTitle = job.value(QStringLiteral("job_title")).toString();
        if (p.grid->column(p.risk)->text() != pickedRisk)
            p.grid->rowEdit()->setCellText(p.risk, pickedRisk);
        if (p.grid->column(p.description)->text() != pickedTitle)
            p.grid->rowEdit()->setCellText(p.description, pickedTitle);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".m_grdt_DescriptionAndCode_FmtFromJobSkills_Error"));
    }
}

void frmCertifications::m_grdt_DescriptionOnly_SearchAndFmtFromJobSkills()
{
    try {
        const PositionColumns p = mPositionColumns(mCurrentTabIndex());
        if (!p.grid)
            return;
        const QString code = p.grid->column(p.code)->text();
        const QString risk = p.grid->column(p.risk)->text();
        const QString title = code.isEmpty() || risk.isEmpty() ? QString() : mJobTitle(code, risk);
        if (p.grid->column(p.description)->text() != title)
            p.grid->rowEdit()->setCellText(p.description, title);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".m_grdt_DescriptionOnly_SearchAndFmtFromJobSkills_Error"));
    }
}

} // namespace zefra
