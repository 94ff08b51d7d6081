/*
 * Posts fitness results for the persons of one organisational unit: level, certifier, effective
 * and expiration dates and a comment, edited in a grid. The filter panel calls mObtain_Persons,
 * which loads the grid and the id search from one base query and keeps that query in mBase, so a
 * later sort can append another order to it. A cell edit passes beforeColEdit, then
 * beforeColUpdate, which shares its checks with the whole-row check in mbPersons_IsValid. With
 * rows selected, mPropagate copies the clicked person's certifier or effective date to the
 * selected persons. An empty mBase means that no list is loaded, and the verbs test for that
 * first.
 */
#include "posting/frmPostFitnessResults.h"

#include "foundation/AppDatabase.h"
#include "foundation/DateValidation.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/PersonSearchCombos.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordValidation.h"
#include "foundation/ScreenFactories.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"
#include "posting/PropagateMenu.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

namespace {

const QString kCaption = QStringLiteral("Zefra     Post Fitness");
const QString kSetFilter = QStringLiteral("Please set filter.");
// The ifnull matters: in SQL a NULL middle initial would turn the whole concatenated name into
// NULL and lose the person's place in the order. The person id settles the order of persons with
// equal names.
const QString kNameOrder =
    QStringLiteral("  ORDER BY      (p_last_name || ', ' || p_first_name || ' ' || ifnull(p_middle_initial, ''))     ,p_person_id");

// These numbers address the grid's columns and also the cells of the row edit behind it, so their
// order must stay that of the grdtPersons columns declared in controls(). Inserting a column means
// changing both places. The order also carries meaning: beforeColEdit treats each column after
// cLevel as depending on the level.
enum Col { cId, cName, cLevel, cCertifier, cEffective, cExpiration, cComment, cModifiedBy, cModifiedDate, cQualsUpdated };

using forms::control;
using S = frmPostFitnessResults;

// Declares the controls as data, which forms::build turns into widgets and stores in the screen's
// members. Grids, drop-downs and data controls refer to one another by the name strings given
// here, so renaming a control means changing its name wherever it stands as .data or .dropDown.
QList<forms::Control> controls(S* s)
{
    const QString date = QStringLiteral("mm/dd/yyyy");
    const QString mask = QStringLiteral("##/##/####");
    // Declared with every column the list reads; the load gives it its unit.
    const eng::SqlFragment none = gsFitness_IdListSql(eng::SqlFragment(" WHERE 0 = 1"));
    // The panel's own controls come first in the list, placed above the grid, whose top is at
    // 1380.
    QList<forms::Control> out = gOrgFilterPanel_Controls(s->panel, 60, 330);
    out += QList<forms::Control>{
        control(&S::datPersons, {.name = "datPersons", .table = "tbl_zefra_persons", .source = none}),
        control(&S::datPersonsSSN, {.name = "datPersonsSSN", .table = "tbl_zefra_persons", .source = none}),
        control(&S::datFitness_levels, {.name = "datFitness_levels", .table = "tbl_zefra_fitness_levels",
                                        .source = eng::SqlFragment("SELECT * FROM tbl_zefra_fitness_levels")}),
        control(&S::datCertifiers, {.name = "datCertifiers", .table = "tbl_zefra_certifiers",
                                    .source = eng::SqlFragment("SELECT * FROM tbl_zefra_certifiers")}),
        control(&S::ddtFitness_levels, {.name = "ddtFitness_levels", .data = "datFitness_levels",
                                        .columns = {{.caption = "Code", .field = "fitness_code", .width = 700},
                                                    {.caption = "Description", .field = "fitness_description", .width = 2200},
                                                    {.caption = "Period", .field = "fitness_period", .width = 700}},
                                        .listField = "fitness_code"}),
        control(&S::ddtCertifiers, {.name = "ddtCertifiers", .data = "datCertifiers",
                                    .columns = {{.field = "certifier_name", .width = 3000}}, .listField = "certifier_name"}),
        control(&S::grdtPersons,
                {.name = "grdtPersons", .at = {60, 1380, 10530, 4800}, .data = "datPersons",
                 .columns = {{.caption = "Person ID", .field = "p_person_id", .width = 1215, .format = "000-00-0000", .locked = true},
                             {.caption = "Name (Last, First, Mid)", .field = "xName_LastFirstMid", .width = 2700, .locked = true},
                             {.caption = "Fitness Level", .field = "p_fitness_level", .width = 1000, .dropDown = "ddtFitness_levels"},
                             {.caption = "Certifier", .field = "p_fitness_certifier", .width = 2725, .dropDown = "ddtCertifiers"},
                             {.caption = "Effective Date", .field = "p_fitness_effective_date", .width = 1200, .mask = mask,
                              .format = date},
                             {.caption = "Expiration Date", .field = "p_fitness_expiration_date", .width = 1300, .mask = mask,
                              .format = date},
                             {.caption = "Comment", .field = "p_fitness_comment", .width = 2400, .button = true},
                             {.caption = "p_modified_by", .field = "p_modified_by", .width = 1800},
                             {.caption = "p_modified_date", .field = "p_modified_date", .width = 1800},
                             {.caption = "p_quals_updated", .field = "p_quals_updated", .width = 1800}}}),
        control(&S::Text2, {.name = "Text2", .at = {0, 0, 1200, 300}}),
        control(&S::cbosSearch_Persons, {.name = "cbosSearch_Persons", .at = {0, 0, 2400, 300}, .data = "datPersons",
                                         .columns = {{.caption = "Name (Last, First Middle Initial)", .field = "xName_LastFirstMid",
                                                      .width = 3000},
                                                     {.caption = "Person ID", .field = "p_person_id", .width = 1300,
                                                      .format = "000-00-0000"}},
                                         .listField = "xName_LastFirstMid"}),
        control(&S::Text1, {.name = "Text1", .at = {0, 0, 1000, 300}}),
        control(&S::SSDBCombo1, {.name = "SSDBCombo1", .at = {0, 0, 1500, 300}, .data = "datPersonsSSN",
                                 .columns = {{.caption = "Person ID", .field = "p_person_id", .width = 1300, .format = "000-00-0000"},
                                             {.caption = "Name (Last, First Middle Initial)", .field = "p_name_last_first_mi",
                                              .width = 3000}},
                                 .listField = "p_person_id"}),
    };
    return out;
}

} // namespace

// The order of the steps matters. The controls must be built before anything touches their
// pointers, the menus must exist before connectEvents attaches to their actions, and mPair must be
// set before the search hooks or a menu command dereference it.
frmPostFitnessResults::frmPostFitnessResults(QWidget* parent) : RecordScreen(ScreenGuard::object(QStringLiteral("frmPostFitnessResults")), parent)
{
    setObjectName(QStringLiteral("frmPostFitnessResults"));
    setWindowTitle(kCaption);
    forms::build(this, controls(this));
    resize(platform::twipsToPixels(10700), platform::twipsToPixels(7100));

    menus = gRecordMenuBar_Make(this, 10700);
    // This screen edits persons that exist already, so adding, deleting and duplicating are
    // switched off in the menu here and refused again on the grid and the pair below.
    for (QAction* verb : {menus.mnuTB->add, menus.mnuTB->remove, menus.mnuTB->duplicate})
        verb->setEnabled(false);

    const PropagateMenu propagate = gPropagateMenu_Make(this, "mnuPropagate_Effective_date");
    mnuPropagate = propagate.menu;
    mnuPropagate_Cancel = propagate.cancel;
    mnuPropagate_Certifier = propagate.certifier;
    mnuPropagate_Effective_date = propagate.effectiveDate;
    mnuPropagate_Both = propagate.both;
    mnuSortColumn = gMenu_Make(this, "mnuSortColumn", QStringLiteral("Sort Column"));
    mnuSortColumn->addAction(gAction_Make(this, "mnuSortColumn_Cancel", QStringLiteral("&Cancel")));
    mnuSortColumn->addSeparator();
    mnuSortColumn_Ascending = gAction_Make(this, "mnuSortColumn_Ascending", QStringLiteral("&Ascending"));
    mnuSortColumn_Descending = gAction_Make(this, "mnuSortColumn_Descending", QStringLiteral("&Descending"));
    mnuSortColumn_Ascending->setCheckable(true);
    mnuSortColumn_Descending->setCheckable(true);
    mnuSortColumn->addActions({mnuSortColumn_Ascending, mnuSortColumn_Descending});
    // Builds the right-click menu of one date column. Both menus offer the same recalculation,
    // since the expiration date is derived from the effective date whichever of the two was
    // clicked; what differs is the column that the Select command opens.
    auto datePopup = [this](const char* name, const QString& caption, const char* select, const QString& selectCaption,
                            const char* recalc, int col) {
        QMenu* m = gMenu_Make(this, name, caption);
        m->addAction(gAction_Make(this, QByteArray(name).append("_Cancel").constData(), QStringLiteral("&Cancel")));
        m->addSeparator();
        QAction* s = gAction_Make(this, select, selectCaption);
        m->addAction(s);
        m->addSeparator();
        QAction* r = gAction_Make(this, recalc, QStringLiteral("&Recalculate Expiration Date"));
        m->addAction(r);
        // The column is captured by value because this runs long after datePopup has returned.
        // mPair is read when the command is triggered, so it does not matter that the constructor
        // sets it further down.
        connect(s, &QAction::triggered, this, [this, col] {
            mEditCell_InDatePanel(*mPair, grdtPersons->column(col));
        });
        connect(r, &QAction::triggered, this, [this] { mRecalc_p_expiration_date(); });
        return m;
    };
    mnuEffectiveDate = datePopup("mnuEffectiveDate", QStringLiteral("Effective Date"), "mnuEffectiveDate_SelectEffectiveDate",
                                 QStringLiteral("&Select Effective Date"), "mnuEffectiveDate_RecalcExpirationDate", cEffective);
    mnuExpirationDate =
        datePopup("mnuExpirationDate", QStringLiteral("Expiration Date"), "mnuExpirationDate_SelectExpirationDate",
                  QStringLiteral("&Select Expiration Date"), "mnuExpirationDate_RecalcExpirationDate", cExpiration);

    ui::KeyedToolbar* tb = toolbar();
    placeTwips(tb, 0, 6420, 10700, 630);
    tb->addSeparator();
    datPersons->setVisible(true);
    datPersons->setCaption(QStringLiteral("Persons"));
    Text2->setText(QStringLiteral("Name Search:"));
    Text1->setText(QStringLiteral("ID Search:"));
    // Both line edits serve as captions inside the toolbar, hence without a frame and not open to
    // typing.
    for (QLineEdit* t : {Text1, Text2}) {
        t->setReadOnly(true);
        t->setFrame(false);
    }
    gPersonSearchBar_Add(tb, datPersons, Text2, cbosSearch_Persons, Text1, SSDBCombo1);
    // These three feed the id search and the two drop-down lists and need no navigator of their
    // own. datPersons stays visible, as it is the record navigator of the grid.
    for (ui::DataControl* hidden : {datPersonsSSN, datFitness_levels, datCertifiers})
        hidden->setVisible(false);
    // Two lines of heading make room for the captions that firstActivation breaks with a carriage
    // return.
    grdtPersons->columns().setHeadLines(2);
    grdtPersons->permissions().setAllowAddNew(false);
    grdtPersons->permissions().setAllowDelete(false);
    // Hidden but still part of the grid: mNormalise writes cQualsUpdated through its column
    // number.
    for (int c : {cModifiedBy, cModifiedDate, cQualsUpdated})
        grdtPersons->column(c)->setVisible(false);
    for (int c : {cLevel, cCertifier})
        grdtPersons->column(c)->setAutoDropDown(true);

    mPair = &addPair(datPersons, grdtPersons);
    mPair->msAuditPrefix = QStringLiteral("p");
    // The two columns before it, id and name, are locked.
    mPair->miFirstEditableCol = cLevel;
    // A refused cell's message stands for the close guard's.
    mPair->meRefusedColumn = GridPair::RefusedColumn::CellsOwn;
    mPair->mbNoDuplicate = true; // its Duplicate button and menu item do nothing
    mPair->mDelete.byVerb = GridDelete::ByVerb::Nothing; // nor do its Delete's, and the grid deletes nothing
    // Many persons are selected at once: the propagate menu copies to all of them.
    mKeepsSeveralSelected(*mPair);

    OrgFilterOptions options;
    options.objectName = QStringLiteral("frmPostFitnessResults");
    options.caption = kCaption;
    options.rule = {.testState = false, .focusOnLevelFailure = false, .testOla = true};
    mPanel = new OrgFilterPanel(this, panel, options);
    mPanel->mnu_refdata = menus.mnu_refdata;
    // The panel gets false when the load failed; by then mObtain_Persons has reported the error
    // and tried to put the former list back.
    mPanel->reload = [this](const OrgUnitChoice& unit) { return mObtain_Persons(unit); };
    mPanel->attach();

    PersonSearchControls search{cbosSearch_Persons, SSDBCombo1, datPersons, datPersonsSSN, kCaption};
    mSearch = new PersonSearchCombos(this, search);
    // The search does not know the grid pair, so these hooks lend it the pair's state: whether
    // edits are pending, and the flag of a failed validation, which it can read and clear.
    mSearch->pendingChanges = [this] { return mbPendingChanges(); };
    mSearch->validationFailed = [this] { return mPair->mbValidationFailed; };
    mSearch->clearValidationFailed = [this] { mPair->mbValidationFailed = false; };
    // A search moves to another person, so rows selected before it are dropped; otherwise a later
    // propagation could still address them.
    mSearch->afterSync = [this] { gGrid_SelBookmarks_Clear(grdtPersons); };
    mSearch->attach();
    // Closing either list moves to its row.
    mSearch->nameSearch()->setCloseUp(SearchCombo::CloseUp::Moves);
    mSearch->idSearch()->setCloseUp(SearchCombo::CloseUp::Moves);
    mSearch->setRefused([this] { mSearch_Refused(QStringLiteral("Person")); });
    connectEvents();
}

// Applies the user's data filter, fills the id search, leaves the main list empty and then lets
// the panel prefill its default choice. The filter has to come first because the queries that
// follow are built from it.
void frmPostFitnessResults::mLoad()
{
    gCenterForm(this);
    mPanel->mAGO_Apply_DataFilter();
    // Every list of the screen, the id search before the first load included, offers only the
    // persons the data filter allows ("Self" too, whatever unit the panel chooses).
    const AGO_DataFilter filter = gAGO_DataFilter_Persons(mPanel->msAGO_DataFilter);
    // Kept for the life of the screen: mObtain_Persons adds this clause to the query of whatever
    // unit is chosen. It must be set before the panel can ask for a load, or that load would go
    // out without the restriction.
    mDataFilter = filter.sClause;
    try {
        datPersonsSSN->setRecordSource(gsFitness_IdListSql(filter.sWhere_Clause));
        datPersonsSSN->refresh();
    } catch (const eng::RaisedError& e) {
        // A failure here is reported and the screen still opens; the id search is filled again by
        // the next successful mObtain_Persons.
        gError_Handler(e, kCaption + QStringLiteral(".datPersonsSSN_Error"));
    }
    // Empties the main list but leaves datPersonsSSN as just filled, so a person can be looked up
    // by id before a unit has been chosen.
    mObtain_Persons_Clear();
    mPanel->mPrefillFromDefault();
}

void frmPostFitnessResults::firstActivation()
{
    gMainWindow_NormalPointer(this);
    // From here on the live captions differ from those in controls(): they carry a star and a line
    // break. Code that finds a column by its caption must therefore ask the column for it, while
    // "Person ID" keeps its declared text and can be used literally.
    grdtPersons->column(cLevel)->setCaption(QStringLiteral("*Fitness\rLevel"));
    grdtPersons->column(cEffective)->setCaption(QStringLiteral("*Effective\rDate"));
    grdtPersons->column(cExpiration)->setCaption(QStringLiteral("*Expiration\rDate"));
    mPrep_grdt_RequiredColumns(grdtPersons, QStringLiteral("PersonsStyle"));
}

// ---- the list ----

bool frmPostFitnessResults::mbListLoaded() const { return !datPersons->recordSource().isEmpty() && !mBase.isEmpty(); }

void frmPostFitnessResults::mObtain_Persons_Clear()
{
    // Dropping the base query makes mbListLoaded false, so Update and the record moves ask for a
    // filter instead of working on an empty list.
    mBase = {};
    datPersons->setRecordSource({});
    try {
        datPersons->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".mObtain_Persons_Error"));
    }
    // Stays disabled until mObtain_Persons has loaded a list.
    grdtPersons->setEnabled(false);
}

// Loads the persons of a unit into the grid and the id search, both from one base query with
// different orders. Either both lists change to the new unit and the result is true, or the error
// is reported, the former sources are put back and the result is false.
bool frmPostFitnessResults::mObtain_Persons(const OrgUnitChoice& unit)
{
    // Taken before anything is changed, since the failure branch needs the sources as they were,
    // including the order that was in force.
    const eng::SqlFragment previous = datPersons->recordSource();
    const eng::SqlFragment previousSSN = datPersonsSSN->recordSource();
    const eng::SqlFragment base = gsFitness_PersonsSql(unit, mDataFilter);
    try {
        eng::SqlFragment source = base;
        // A column order chosen by the user outlives a change of unit; the name order applies
        // until one has been chosen.
        source.append(msSort.isEmpty() ? kNameOrder : msSort);
        datPersons->setRecordSource(source);
        datPersons->refresh();
        eng::SqlFragment byId = base;
        byId.append(QStringLiteral("  ORDER BY     p_person_id"));
        datPersonsSSN->setRecordSource(byId);
        datPersonsSSN->refresh();
        // Stored after both refreshes have succeeded. If either throws, mBase still describes the
        // list that the failure branch restores, and a later sort works on the unit the user sees.
        mBase = base;
        grdtPersons->setEnabled(true);
        return true;
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".mObtain_Persons_Error"));
        // The list keeps the unit it showed.
        try {
            // An error while restoring is swallowed on purpose of the empty handler below: the
            // user has already been told of the first one, and false is returned either way.
            datPersons->setRecordSource(previous);
            datPersons->refresh();
            datPersonsSSN->setRecordSource(previousSSN);
            datPersonsSSN->refresh();
        } catch (const eng::RaisedError&) {
        }
        return false;
    }
}

// ---- the checks ----

QString frmPostFitnessResults::msLevel() const { return grdtPersons->column(cLevel)->text().trimmed(); }

bool frmPostFitnessResults::mbIsValid(GridPair&, int sel) { return mbPersons_IsValid(sel); }

// Checks the current row in the order level, certifier, effective date, expiration date and stops
// at the first refusal. sel 0 checks them all, while 1 to 4 pick one of them in that order. For
// example, sel 3 looks at the effective date alone, and passes without looking when the level is
// empty or 'N'.
bool frmPostFitnessResults::mbPersons_IsValid(int sel)
{
    const QString t1 = grdtPersons->caption() + QStringLiteral(" -- Edit Warning");
    auto col = [this](int c) { return grdtPersons->column(c); };
    // Captions may hold an ampersand or a colon, which are taken out for the message title.
    auto dateTitle = [&](int c) { return gsStr_RemoveEach(col(c)->caption(), {"&", ":"}) + QStringLiteral(" -- Edit Warning"); };
    try {
        const QString level = msLevel();
        // An empty level passes, so a person can be left without a fitness result; a level that
        // was entered must be a code from the list.
        if ((sel == 0 || sel == 1) && !level.isEmpty() &&
            !gbPickList_Contains(datFitness_levels, QStringLiteral("fitness_code"), level))
            return mbRefuse(*mPair, cLevel, gsMsg_MustSelectExisting(col(cLevel)->caption()), t1);
        const QString certifier = col(cCertifier)->text();
        if ((sel == 0 || sel == 2) && !certifier.isEmpty()) {
            // Exactly as listed: another case is another certifier.
            bool found = false;
            // The scan moves the position of a clone rather than working on the list's data
            // control itself.
            eng::ReadRecordset rs = datCertifiers->cloneRecordset();
            // A new installation lists no certifier yet: nothing to move to, and nothing matches.
            if (!(rs.bof() && rs.eof()))
                rs.moveFirst();
            // The step to the next record runs once more after a match, before the condition ends
            // the loop. That does no harm because just the found flag is used afterwards, not the
            // position.
            for (; !found && !rs.eof(); rs.moveNext())
                found = rs.value(QStringLiteral("certifier_name")).toString() == certifier;
            if (!found)
                return mbRefuse(*mPair, cCertifier,
                                QStringLiteral("If you enter a  '") + col(cCertifier)->caption() +
                                    QStringLiteral("' value, it must exist in the drop-down list."),
                                t1);
        }
        // Dates are checked for a real level only. With 'N', beforeColEdit keeps the user from
        // entering them, so demanding a valid effective date here would make such a row impossible
        // to save.
        if (!level.isEmpty() && level != u"N") {
            if (sel == 0 || sel == 3) {
                const QString m = gsDate_Validate(col(cEffective)->text(), true);
                if (!m.isEmpty())
                    return mbRefuse(*mPair, cEffective, m, dateTitle(cEffective));
            }
            if (sel == 0 || sel == 4) {
                const QString m = gsDate_Validate(col(cExpiration)->text(), false);
                if (!m.isEmpty())
                    return mbRefuse(*mPair, cExpiration, m, dateTitle(cExpiration));
            }
        }
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".mbPersons_IsValid_Error"));
        // When the lists cannot be read the row counts as invalid, so it is held back rather than
        // saved unchecked.
        return false;
    }
    return true;
}

// A save that changes the person marks the qualifications updated today; one that changes nothing
// writes nothing.
void frmPostFitnessResults::mNormalise(GridPair&)
{
    // The change test has to come before setCell, because stamping the date is itself a change:
    // without the test, an untouched row would become one that needs writing.
    if (datPersons->holdsChange())
        datPersons->rowEdit()->setCell(cQualsUpdated, rt::Clock::today());
}

// ---- verbs ----

bool frmPostFitnessResults::mbNeedsFilter()
{
    // A true result means that the user has already seen the message, so callers just stop without
    // a word of their own.
    if (mbListLoaded())
        return false;
    ui::msgBox(kSetFilter, ui::OKOnly | ui::Information, QStringLiteral("Zefra"));
    return true;
}

// The button's Update needs a list before its row check; Duplicate checks the row, then does nothing.
bool frmPostFitnessResults::mbBeforeVerb(Verb verb)
{
    // The filter question comes before the base class, which would otherwise begin its row check
    // with no row to check.
    if (verb == Verb::Update && mbNeedsFilter())
        return false;
    return RecordScreen::mbBeforeVerb(verb);
}

// The menu's Undo needs a list; the toolbar's runs regardless and then changes nothing.
bool frmPostFitnessResults::mbBeforeMenuVerb(Verb verb) { return verb != Verb::Undo || !mbNeedsFilter(); }

void frmPostFitnessResults::mProcess_mnuTB_DataControl(const QString& vsMove_Action)
{
    if (!mbNeedsFilter())
        RecordScreen::mProcess_mnuTB_DataControl(vsMove_Action);
}

void frmPostFitnessResults::mTB_Update()
{
    // Repeated here because this method is also called directly, as from mnu_refdata_Click,
    // without passing mbBeforeVerb. Once a list is loaded the test is silent, so asking twice
    // costs nothing.
    if (mbNeedsFilter())
        return;
    ui::Hourglass busy;
    // With nothing pending, Update ends here without a save. The busy pointer lasts until the
    // method returns, through its local object.
    if (mbPairPending(*mPair))
        RecordScreen::mTB_Update();
}

void frmPostFitnessResults::mTB_Undo()
{
    // Silent, unlike the menu's Undo, which has shown its message in mbBeforeMenuVerb before it
    // gets this far.
    if (!mbListLoaded())
        return;
    RecordScreen::mTB_Undo();
}

// ---- events ----

void frmPostFitnessResults::connectEvents()
{
    connect(menus.mnuFile_Exit, &QAction::triggered, this, [this] { close(); });
    connect(menus.mnuReports, &QAction::triggered, this, [this] { gReports_Show(this); });
    connect(menus.mnu_refdata, &QAction::triggered, this, [this] { mnu_refdata_Click(); });
    // A press on the record navigator (an arrow or its caption) drops the selected persons.
    connect(datPersons, &ui::DataControl::mouseDown, this, [this] { gGrid_SelBookmarks_Clear(grdtPersons); });
    // Emptying the level also empties the dates, the certifier and the comment. beforeColEdit
    // refuses those columns while there is no level, so values left behind could not be edited any
    // more. The cells change in the pending row and reach the database with its save.
    connect(grdtPersons, &ui::RecordGrid::afterColUpdate, this, [this](int col) {
        if (col == cLevel && msLevel().isEmpty())
            for (int c : {cEffective, cExpiration, cCertifier, cComment})
                datPersons->rowEdit()->setCell(c, QVariant());
    });
    connect(grdtPersons, &ui::RecordGrid::buttonClick, this, [this](int col) {
        if (col == cComment)
            mEditCell_InGEWA(*mPair, col, grdtPersons->column(cComment));
    });
    // Marks expired dates in red. The value is read through the bookmark because the row being
    // painted is seldom the current one. The comparison is strict: if today is 10 June, a date of
    // 9 June turns red and one of 10 June does not. An empty or unreadable date gives no value and
    // keeps its normal colour.
    grdtPersons->fetches().setCellStyleFetch([this](int, const eng::Bookmark& bm, int col, ui::GridStyle& style) {
        if (col != cExpiration)
            return;
        const std::optional<QDateTime> when = rt::toDateTime(grdtPersons->column(cExpiration)->cellValue(bm));
        if (when && when->date() < rt::Clock::today())
            style.backColor = QColor(Qt::red);
    });
    connect(grdtPersons, &ui::RecordGrid::headClick, this, [this](int col) { mSortColumn(col); });
    // Both sort commands only append a direction to msSortTag. mSortColumn has put the ORDER BY
    // text there before it opens the menu, and reads the ending once the menu has closed.
    connect(mnuSortColumn_Ascending, &QAction::triggered, this, [this] { msSortTag += QStringLiteral(" ASC "); });
    connect(mnuSortColumn_Descending, &QAction::triggered, this, [this] { msSortTag += QStringLiteral(" DESC "); });

    // Chooses the popup for a press of button 2; other buttons just give the grid the focus.
    // Selected rows with nothing pending bring up the propagate menu. In the other cases a date
    // menu appears, provided the press was on the current cell.
    connect(grdtPersons, &ui::RecordGrid::mouseDown, this, [this](int button, int, int x, int y) {
        grdtPersons->setFocus();
        if (button != 2)
            return;
        // The signal delivers twips, while indexAt expects pixels.
        const QModelIndex at = grdtPersons->indexAt(QPoint(platform::twipsToPixels(x), platform::twipsToPixels(y)));
        // A pending edit keeps the propagate menu away even when rows are selected, and the press
        // is then treated as one on a single cell.
        if (!grdtPersons->selection().bookmarks().isEmpty() && !mbPairPending(*mPair)) {
            // A press below the last person has no row to copy from.
            if (!at.isValid() || at.row() >= grdtPersons->dataRowCount())
                return;
            // The row under the pointer supplies the value to copy, whether or not it is the
            // current row. Its id is remembered instead of its row number, because a save or
            // refresh before the copy may move it.
            msSourceId = grdtPersons->cellValue(at.row(), QStringLiteral("Person ID")).toString();
            gGrid_PopupMenu(this, grdtPersons, mnuPropagate);
            return;
        }
        // The commands of both date menus work on the current row, so a press on another cell must
        // not open them: it would change a different person from the one pointed at.
        if (at.isValid() && at.row() == grdtPersons->row() && at.column() == grdtPersons->col()) {
            if (at.column() == cEffective)
                gGrid_PopupMenu(this, grdtPersons, mnuEffectiveDate);
            else if (at.column() == cExpiration)
                gGrid_PopupMenu(this, grdtPersons, mnuExpirationDate);
        }
    });
    connect(mnuPropagate_Certifier, &QAction::triggered, this, [this] { mPropagate(PropagateWhat::Certifier); });
    connect(mnuPropagate_Effective_date, &QAction::triggered, this, [this] { mPropagate(PropagateWhat::EffectiveDate); });
    // Runs two separate commands, each with its own confirmation. Answering No to the date does
    // not stop the question about the certifier.
    connect(mnuPropagate_Both, &QAction::triggered, this, [this] {
        mPropagate(PropagateWhat::EffectiveDate);
        mPropagate(PropagateWhat::Certifier);
    });
}

// Decides whether editing may begin in a cell. The reasons are tried in a fixed order: a filter
// choice not yet applied, a level not yet entered, then a date under level 'N'. With an empty
// level the level column stays open and the certifier, dates and comment are refused; with 'N' the
// certifier and comment are open and the two dates are not.
ui::Answer frmPostFitnessResults::beforeColEdit(ui::RecordGrid& grid, int col, int keyAscii)
{
    // The base class is asked first, and its answer stands unless one of the reasons below
    // applies.
    const ui::Answer answer = RecordScreen::beforeColEdit(grid, col, keyAscii);
    if (&grid != grdtPersons)
        return answer;
    const QString title = grdtPersons->caption() + QStringLiteral(".BeforeColEdit");
    QString refusal;
    if (mPanel->mbPending())
        refusal = QStringLiteral("You must '") + panel.cmdApplyFilter->toolTip() + QStringLiteral("'  before editing '") +
                  grdtPersons->caption() + QStringLiteral("'. ");
    else if (col > cLevel && msLevel().isEmpty())
        refusal = QStringLiteral("You must enter a Fitness Level first.");
    else if (msLevel() == u"N" && col == cEffective)
        refusal = QStringLiteral("Do Not enter an effective date for a fitness level of 'N'");
    else if (msLevel() == u"N" && col == cExpiration)
        refusal = QStringLiteral("Do Not enter an expiration date for a fitness level of 'N'");
    if (refusal.isEmpty())
        return answer;
    // From here the edit is refused whatever the base class answered.
    gSound_Beep(1);
    ui::msgBox(refusal, ui::OKOnly | ui::Exclamation, title);
    // The date is emptied; an empty one stays as it is, so the refusal leaves nothing pending.
    if (msLevel() == u"N" && (col == cEffective || col == cExpiration) && !mPanel->mbPending() &&
        !grdtPersons->column(col)->value().isNull())
        datPersons->rowEdit()->setCell(col, QVariant());
    mPair->mError_IgnoreNext.skipNext();
    return ui::Answer::Cancel;
}

// Checks a cell as its new value is about to be taken over. For the level, certifier and date
// columns the matching check of mbPersons_IsValid decides; for the others the answer of the base
// class does.
ui::Answer frmPostFitnessResults::beforeColUpdate(ui::RecordGrid& grid, int col, const QVariant& oldValue)
{
    const ui::Answer answer = RecordScreen::beforeColUpdate(grid, col, oldValue);
    if (&grid != grdtPersons)
        return answer;
    // Translates a grid column into the number used by the row check. The effective date, column
    // 4, becomes 3, and the comment, column 6, becomes -1, which means that it has no check of its
    // own.
    const int sel = col == cLevel ? 1 : col == cCertifier ? 2 : col == cEffective ? 3 : col == cExpiration ? 4 : -1;
    const bool refused = sel > 0 ? !mbValidate(*mPair, sel) : answer == ui::Answer::Cancel;
    return refused ? ui::Answer::Cancel : ui::Answer::GoOn;
}

int frmPostFitnessResults::keyPress(ui::RecordGrid& grid, int keyAscii)
{
    // The base class may replace the key, and the test below looks at what it returned. The
    // recalculation is thus skipped if the base class has turned Enter into something else.
    keyAscii = RecordScreen::keyPress(grid, keyAscii);
    const int col = grid.col();
    // Key 13 is Enter. Pressed in either date column, it recalculates the expiration date, which
    // replaces a value typed there by hand once the recalculation succeeds.
    if (&grid == grdtPersons && keyAscii == 13 && (col == cEffective || col == cExpiration))
        mRecalc_p_expiration_date();
    return keyAscii;
}

// Offers the sort menu for a clicked heading and reloads the list in the chosen order. The order
// is kept in msSort, where later loads find it.
void frmPostFitnessResults::mSortColumn(int col)
{
    // The reload would reread the rows, so a pending edit is saved first. If it is still pending
    // afterwards, the save did not go through and the sort is given up.
    if (mbPairPending(*mPair)) {
        RecordScreen::mTB_Update();
        if (mbPairPending(*mPair))
            return;
    }
    QString field = grdtPersons->column(col)->dataField();
    if (field.isEmpty())
        return;
    // The name column is composed from several fields, so it is sorted by the same expression that
    // kNameOrder uses.
    if (field == u"xName_LastFirstMid")
        field = QStringLiteral("(p_last_name || ', ' || p_first_name || ' ' || ifnull(p_middle_initial, ''))");
    // Ticks the direction now in force, if the list is sorted by this very column. After " ORDER
    // BY    p_fitness_level DESC ", a click on the level heading ticks Descending and a click on
    // the certifier heading ticks neither. Before a first choice msSort is empty, so the default
    // name order shows no tick.
    const bool sorted = msSort.contains(field, Qt::CaseInsensitive);
    mnuSortColumn_Ascending->setChecked(sorted && msSort.endsWith(QStringLiteral(" ASC ")));
    mnuSortColumn_Descending->setChecked(sorted && !msSort.endsWith(QStringLiteral(" ASC ")));
    msSortTag = QStringLiteral(" ORDER BY    ") + field;
    ui::popupMenu(mnuSortColumn, grdtPersons, std::nullopt, ui::PopupAlign::Right);
    // Without a direction at its end the text shows that the menu was cancelled; msSort and the
    // list stay as they were.
    if (!msSortTag.endsWith(QStringLiteral(" ASC ")) && !msSortTag.endsWith(QStringLiteral(" DESC ")))
        return;
    msSort = msSortTag;
    msSortTag.clear();
    // With no list loaded the choice is just remembered, and the next mObtain_Persons applies it.
    if (mBase.isEmpty())
        return;
    try {
        eng::SqlFragment source = mBase;
        source.append(msSort);
        datPersons->setRecordSource(source);
        datPersons->refresh();
    } catch (const eng::RaisedError& e) {
        mError_ByControl(datPersons, e.number());
    }
}

// ---- expiry and propagation ----

void frmPostFitnessResults::mRecalc_p_expiration_date()
{
    // A recalculation changes the row: not for a read-only user.
    if (mbAGO_ReadOnly())
        return;
    ui::GridColumn* expiration = grdtPersons->column(cExpiration);
    const QString title = QStringLiteral("Recalculate '") + expiration->caption() + QStringLiteral("' ");
    try {
        const QString effective = grdtPersons->column(cEffective)->text();
        const QString m = gsDate_Validate(effective, false);
        if (!m.isEmpty()) {
            gSound_Beep(1);
            ui::msgBox(QStringLiteral("The '") + expiration->caption() + QStringLiteral("' cannot be recalculated because: ") +
                           gsCrLf(2) + m,
                       ui::OKOnly | ui::Exclamation, title);
            return;
        }
        const QString level = msLevel();
        const QString levelCaption = grdtPersons->column(cLevel)->caption();
        if (level.isEmpty()) {
            // Puts the user on the level column, where the value has to be entered before another
            // try.
            grdtPersons->setCol(cLevel);
            gSound_Beep(1);
            ui::msgBox(QStringLiteral("You must enter a '") + levelCaption + QStringLiteral("' value before the '") +
                           expiration->caption() + QStringLiteral("' can be Recalculated."),
                       ui::OKOnly | ui::Exclamation, title);
            return;
        }
        eng::ReadRecordset rs = datFitness_levels->cloneRecordset();
        if (!rs.findFirst(eng::Criteria::equal(QStringLiteral("fitness_code"), level))) {
            grdtPersons->setCol(cLevel);
            gSound_Beep(1);
            ui::msgBox(QStringLiteral("You must enter or select an existing '") + levelCaption +
                           QStringLiteral("' value before the '") + expiration->caption() +
                           QStringLiteral("' can be Recalculated."),
                       ui::OKOnly | ui::Exclamation, title);
            return;
        }
        const QVariant period = rs.value(QStringLiteral("fitness_period"));
        // A null period would turn into 0 through toInt and yield a plausible but wrong date.
        // Raising an error instead leaves the cell alone and sends the case to the handler below.
        if (period.isNull())
            throw eng::RaisedError{94, eng::standardDescription(94), kCaption};
        // The text has passed gsDate_Validate above; the empty date is the fallback should the
        // parser still find no value.
        const QDate from = rt::parseDate(effective).value_or(QDate());
        datPersons->rowEdit()->setCell(expiration->index(), gdFitness_Expiration(from, period.toInt()));
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, kCaption + QStringLiteral(".mRecalc_p_expiration_date_Error"));
    }
}

QStringList frmPostFitnessResults::msSelectedIds() const
{
    QStringList ids;
    for (const eng::Bookmark& bm : grdtPersons->selection().bookmarks())
        ids << grdtPersons->column(cId)->cellValue(bm).toString();
    return ids;
}

// Each command counts, checks and writes the persons the grid shows selected when it starts: after a
// refused first command of Both, the rows shown as stored now, not those chosen before it.
void frmPostFitnessResults::mPropagate(PropagateWhat what)
{
    const bool certifier = what == PropagateWhat::Certifier;
    QAction* item = certifier ? mnuPropagate_Certifier : mnuPropagate_Effective_date;
    const QString c = gsStr_RemoveEach(item->text(), {QStringLiteral("&")});
    // The copy is read from the grid and written to the database directly, so a pending row is
    // saved first. If that save is refused, nothing is propagated.
    if (mbPairPending(*mPair)) {
        RecordScreen::mTB_Update();
        if (mbPairPending(*mPair))
            return;
    }
    const QStringList ids = msSelectedIds();
    ui::GridColumn* column = grdtPersons->column(certifier ? cCertifier : cEffective);
    ui::GridColumn* expiration = grdtPersons->column(cExpiration);
    QVariant v;
    // Finds the source person again by id, since the save above may have changed the order of the
    // rows. If the person is no longer shown, v stays null.
    for (int row = 0; row < grdtPersons->dataRowCount(); ++row) {
        if (grdtPersons->cellValue(row, QStringLiteral("Person ID")).toString() == msSourceId) {
            // Looked up by the column's live caption, because firstActivation has renamed the date
            // column.
            v = grdtPersons->cellValue(row, column->caption());
            break;
        }
    }
    // An empty text counts as no value. For the certifier that is allowed, shown as "(NULL
    // value)", and clears the certifier of the selected persons; for the effective date the
    // command stops below.
    if (v.toString().isEmpty())
        v = QVariant();
    if (!certifier && v.isNull()) {
        ui::msgBox(QStringLiteral("You cannot propagate an empty date field."), ui::OKOnly | ui::Information,
                   QStringLiteral("Zefra"));
        return;
    }
    const QString shown = v.isNull() ? QStringLiteral("(NULL value)") : column->displayText(v);
    QString question = QStringLiteral("Are you sure you want to Propagate: ") + gsCrLf(2) + QStringLiteral("\t") +
                       column->caption() + QStringLiteral(": ") + shown + gsCrLf(2) + QStringLiteral("To all (") +
                       QString::number(ids.size()) + QStringLiteral(") the selected Persons?") + gsCrLf(2);
    // The user is warned that a second column changes too: new effective dates would otherwise
    // leave expiration dates that no longer match them.
    if (!certifier)
        question += QStringLiteral("The corresponding '") + expiration->caption() + QStringLiteral("' ") +
                    QStringLiteral("will automatically be recalculated as part of this action.") + gsCrLf(2);
    question += QStringLiteral("Beware that this action cannot be 'Undone'.");
    gSound_Beep(1);
    if (ui::msgBox(question, ui::YesNo | ui::Question, c + QStringLiteral(" -- Confirmation")) != ui::Yes)
        return;
    try {
        // A viewer's persons are read-only: the first row to be written fails as its save would.
        const auto written = [this](const QString& id) { return id.compare(msSourceId, Qt::CaseInsensitive) != 0; };
        // Raised before the first write and caught below, so a read-only user gets the same report
        // as for any failed propagation. If the source is the sole person selected there is
        // nothing to write, and no error is raised.
        if (mbAGO_ReadOnly() && std::any_of(ids.cbegin(), ids.cend(), written))
            eng::raiseEngineError(eng::err::ReadOnly, eng::standardDescription(eng::err::ReadOnly), kCaption);
        QList<eng::Bookmark> rows;
        for (const eng::Bookmark& bm : grdtPersons->selection().bookmarks()) {
            if (written(grdtPersons->column(cId)->cellValue(bm).toString()))
                rows << bm;
        }
        PropagationResult result;
        // mbSelectedRows_Write supplies the step function and runs the copy through the lambda,
        // which hands its outcome back through result. On false the command ends here, without the
        // report on skipped persons.
        if (!mbSelectedRows_Write(*mPair, rows, QStringLiteral("persons"), [&](const auto& step) {
                result = gFitness_Propagate(gdbApplication, what, v, msSourceId, ids, gsUser_Id, rt::Clock::now(), step);
            }))
            return;
        // Persons whose level is not in the list were passed over while the others were written,
        // so they are named for the user to correct.
        if (!result.skipped.isEmpty()) {
            gSound_Beep(1);
            ui::msgBox(QStringLiteral("These Persons were left unchanged because their '") + grdtPersons->column(cLevel)->caption() +
                           QStringLiteral("' is not in the list: ") + result.skipped.join(QStringLiteral(", ")),
                       ui::OKOnly | ui::Exclamation, c);
        }
    } catch (const eng::RaisedError& e) {
        // Two messages follow each other: first the error itself, then advice to compare the
        // values on the screen. For a date the advice names the expiration column, since that is
        // the value derived last.
        gError_Handler(e, kCaption + (certifier ? QStringLiteral(".mnuPropagate_Certifier_Click_Error")
                                                : QStringLiteral(".mnuPropagate_Effective_date_Click_Error")));
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("The '") + c + QStringLiteral("' ") + QStringLiteral("process was interrupted by an Error and the ") +
                       QStringLiteral("'") + (certifier ? column : expiration)->caption() + QStringLiteral("' ") +
                       QStringLiteral("value may not have been Propagated to all the Selected Persons.") + gsCrLf(2) +
                       QStringLiteral("To be sure, visually check the ") +
                       QStringLiteral("corresponding values and repeat the process if necessary.") + gsCrLf(2) +
                       QStringLiteral("If this problem persists, contact the Zefra Technical Support Staff."),
                   ui::OKOnly | ui::Exclamation, c + QStringLiteral(" -- Error"));
    }
}

// ---- reference data ----

void frmPostFitnessResults::mnu_refdata_Click()
{
    // The current row must pass its check before the menu opens, because the lists it was checked
    // against may be different afterwards.
    if (!mbPersons_IsValid(0))
        return;
    // Guarded so that opening the reference data without a list does not bring up the request to
    // set a filter.
    if (mbListLoaded())
        mTB_Update();
    gRefDataMenu_Popup(this);
    // The panel's lists and the two drop-down lists are read again after the menu, so that changed
    // codes and names show up here and in the row checks.
    mPanel->mRefreshLists();
    for (ui::DataControl* d : {datFitness_levels, datCertifiers}) {
        // Caught separately for each list, so a failure with the levels still lets the certifiers
        // refresh.
        try {
            d->refresh();
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), kCaption + QLatin1Char('.') + forms::sourceName(d) + QStringLiteral("_Error"));
        }
    }
}

} // namespace zefra
