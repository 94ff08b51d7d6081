#include "persons/frmPersonOrgInfo.h"

#include "foundation/AppDatabase.h"
#include "foundation/DataControlErrors.h"
#include "foundation/DateValidation.h"
#include "foundation/DialogEntryPoints.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/PersonSearchCombos.h"
#include "foundation/RecordMenus.h"
#include "foundation/ScreenFactories.h"
#include "foundation/Sound.h"
#include "foundation/frmDBEngineErrors.h"
#include "foundation/modGridHelpers.h"
#include "persons/PersonOrgBoxes.h"
#include "persons/PersonOrgPhones.h"
#include "persons/PersonOrgSearch.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>


namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;


namespace {

const QString kCaption = gsPersonOrg_Caption;
const QString kPendingExit =
    QStringLiteral("You cannot Exit this screen until the pending changes are either committed/Updated or Undone.");

using forms::control;
using S = frmPersonOrgInfo;

QList<forms::Control> personLists()
{
    return {
        control(&S::datPersons, {.name = "datPersons", .table = "tbl_zefra_persons", .source = gsPersons_RecordSource({}, false)}),
    };
}

} // namespace

frmPersonOrgInfo::frmPersonOrgInfo(QWidget* parent) : RecordScreen(ScreenGuard::object(QStringLiteral("frmPersonOrgInfo")), parent)
{
    setObjectName(QStringLiteral("frmPersonOrgInfo"));
    setWindowTitle(kCaption);
    mPhones = std::make_unique<PersonOrgPhones>(PersonOrgPhones::Person{
        .id = [this] { return datPersons->recordset().value(QStringLiteral("p_person_id")); },
        .pending = [this] { return mbPersonPending(); },
        .setValidationFailed = [this](bool failed) { mbValidationFailed_ = failed; },
        .caption = kCaption,
    });
    mSearch = std::make_unique<PersonOrgSearch>(kCaption);
    mBoxes = std::make_unique<PersonOrgBoxes>(kCaption, PersonOrgBoxes::Hooks{
        .setValidationFailed = [this](bool failed) { mbValidationFailed_ = failed; },
        .updateInProgress = [this] { return mbUpdate_InProgress; },
        .readOnly = [this] { return mbAGO_ReadOnly(); },
    });
    // In the order the window has always made them: the focus goes through the boxes as it did.
    forms::build(this, personLists() + mSearch->lists() + mPhones->lists() + mBoxes->lists() +
                           mBoxes->controls(mPhones->controls("fraMiddle2")) + mSearch->controls("datPersons"));
    resize(platform::twipsToPixels(10605), platform::twipsToPixels(7275));

    // Menus: File, Reports, T&oolbar, Reference Data; the station popup.
    menus = gRecordMenuBar_Make(this, 10605);
    mnuStation_Info = gMenu_Make(this, "mnuStation_Info", QStringLiteral("&Station Info"));
    mnuStation_Info_Cancel = gAction_Make(this, "mnuStation_Info_Cancel", QStringLiteral("&Cancel"));
    mnuStation_Info_Maintenance = gAction_Make(this, "mnuStation_Info_Maintenance", QStringLiteral("&Station Address Maintenance"));
    mnuStation_Info->addAction(mnuStation_Info_Cancel);
    mnuStation_Info->addSeparator();
    mnuStation_Info->addAction(mnuStation_Info_Maintenance);

    // The toolbar at the bottom carries the data control's arrows and the two searches.
    ui::KeyedToolbar* tb = toolbar();
    placeTwips(tb, 0, 6645, 10605, 630);
    tb->addSeparator();
    datPersons->setVisible(true);
    datPersons->setCaption(QStringLiteral("Person"));
    mSearch->place(tb, datPersons);

    mBoxes->setUp(datPersons);
    mPhones->setUp();
    datPersons->setProperty("Tag", QStringLiteral("|>RecordSourceTable=tbl_zefra_persons<|"));

    mPersons = &addPair(datPersons, nullptr);
    GridPair& phones = addPair(mPhones->datPersons_Phone_Numbers, mPhones->grdtPersons_Phone_Numbers);
    mPhones->setPair(phones, [this, pair = &phones](int col, const QString& message, const QString& title) {
        return mbRefuse(*pair, col, message, title);
    });
    // Another person (or a new one) waits for the phone row typed.
    mDetailOf(datPersons, phones);
    setTarget(*mPersons);
    // The person goes after its own question, with what depends on it (the database cascades); never
    // while the person or a phone row holds changes.
    GridDelete& words = mPersons->mDelete;
    words.namesGrid = true; // one beep and the question icon
    words.person = {mPersons, &phones};
    words.question = [this] { return mBoxes->msDelete_Question(msAGO_DataFilter_ == gsAGO_FilterSelf); };
    words.questionTitle = msButtonTip(QStringLiteral("Delete")) + QStringLiteral(" -- Confirmation");
    words.afterDelete = [this](DeleteBy) {
        // A user limited to their own person has none left to show.
        if (msAGO_DataFilter_ == gsAGO_FilterSelf) {
            datPersons->close();
            unload();
            return;
        }
        // The name list's mirror reads the persons afresh once the row is gone.
        if (mRecordCount() < 1)
            datPersons->refresh();
    };
    connectEvents();
}

frmPersonOrgInfo::~frmPersonOrgInfo() = default;

// ---- load, activation, close ----

void frmPersonOrgInfo::mLoad()
{
    ui::setWindowHourglass(this, true);
    gCenterForm(this);
    gSetMaxLengthForDataboundControls(this, datPersons);
    mAGO_Apply();
    mPhones->datPersons_Phone_Numbers->setRecordSource({});
    gSubclass_QualsUpdated_Hook(mBoxes->txtQuals_Updated);
    for (ui::DataControl* dat : {datPersons, mSearch->datPersonsSSN}) {
        try {
            dat->refresh();
        } catch (const eng::RaisedError& e) {
            mError_datPersons(e);
        }
    }
}

void frmPersonOrgInfo::mAGO_Apply()
{
    mnuStation_Info_Maintenance->setEnabled(!gbAGO_IsNone(gsAGO_ObtainPermission(QStringLiteral("frmStation_info"))));
    mAGO_Apply_DataFilter();
}

void frmPersonOrgInfo::mAGO_Apply_DataFilter()
{
    msAGO_DataFilter_ = gsAGO_ObtainDataFilter(QStringLiteral("frmPersonOrgInfo"));
    mBoxes->setDataFilter(msAGO_DataFilter_);
    mDataFilter = gAGO_DataFilter_Persons(msAGO_DataFilter_);
    if (msAGO_DataFilter_ == gsAGO_FilterSelf) {
        toolbar()->setButtonEnabled(QStringLiteral("Duplicate"), false);
        toolbar()->setButtonEnabled(QStringLiteral("Add"), false);
        // The menu's Duplicate is refused as the button is.
        menus.mnuTB->duplicate->setEnabled(false);
    }
    datPersons->setRecordSource(gsPersons_RecordSource(mDataFilter.sClause, false));
    mSearch->setFilter(mDataFilter.sClause);
}

void frmPersonOrgInfo::firstActivation()
{
    try {
        if (!datPersons->hasRecordset()) {
            mPhones->empty();
        } else if (datPersons->recordCount() > 0) {
            datPersons->moveFirst();
        }
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".Form_Activate"));
    }
    ui::setWindowHourglass(this, false);
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        ui::setWindowHourglass(main, false);
    // A viewer has nothing to add: an empty list stays empty.
    if (mRecordCount() < 1)
        mbRunOwnVerb(Verb::Add);
    mBoxes->mApplyOlaLevels();
}

void frmPersonOrgInfo::activated() { gCentury_Refresh(); }

bool frmPersonOrgInfo::queryUnload()
{
    bool pending = false;
    if (mRecordCount() < 1)
        pending = mBoxes->mbTyped(); // a typed first person is not dropped without a word
    else
        pending = mEditMode() == eng::dbEditAdd || mbPairPending(*mPhones->pair());
    if (pending) {
        gSound_Beep(1);
        ui::msgBox(kPendingExit, ui::OKOnly | ui::Information, kCaption);
        return false;
    }
    // Changed fields of a shown person are saved on the way out, or the check keeps the screen open.
    if (mRecordCount() > 0 && datPersons->rowEdit()->holdsPending()) {
        try {
            if (!datPersons->validateForClose())
                return false;
        } catch (const eng::RaisedError& e) {
            mError_datPersons(e);
            return false;
        }
    }
    return true;
}

void frmPersonOrgInfo::unloading()
{
    gSubclass_QualsUpdated_Unhook(mBoxes->txtQuals_Updated);
    RecordScreen::unloading();
}

// ---- state ----

int frmPersonOrgInfo::mRecordCount() const
{
    try {
        return datPersons->hasRecordset() ? datPersons->recordCount() : 0;
    } catch (const eng::RaisedError&) {
        return 0;
    }
}

// The edit mode the verbs read: adding, or nothing pending (typed changes are written by the move
// or the update that follows).
int frmPersonOrgInfo::mEditMode() const
{
    if (!datPersons->hasRecordset())
        return eng::dbEditNone;
    return datPersons->editMode() == eng::dbEditAdd ? eng::dbEditAdd : eng::dbEditNone;
}

bool frmPersonOrgInfo::mbPersonPending() const
{
    return datPersons->boundChanged(mBoxes->medPerson_Id) || mEditMode() == eng::dbEditAdd;
}

bool frmPersonOrgInfo::mbSearchPending() const
{
    if (mPhones->mbHoldsPending() || mEditMode() == eng::dbEditAdd)
        return true;
    return mSearch->mbHoldsPending();
}

// ---- person check ----

bool frmPersonOrgInfo::mbIsValid(GridPair& pair, int sel)
{
    if (&pair == mPhones->pair())
        return mPhones->mbIsValid(sel);
    return mBoxes->mbIsValid(sel);
}

// ---- saving and showing a person ----

ui::Validation frmPersonOrgInfo::dat_Validate(GridPair& pair, int action, bool save)
{
    if (&pair == mPhones->pair())
        return mPhones->validate(action, save);
    return datPersons_Validate(action, save);
}

ui::Validation frmPersonOrgInfo::datPersons_Validate(int action, bool save)
{
    if (!save)
        return {action, save};
    // Into an empty list only an update saves (a close or move drops nothing typed: the close guard
    // asks first).
    if (mRecordCount() < 1 && !mbUpdate_InProgress)
        return {action, false};
    if (!mBoxes->mbIsValid(0)) {
        mPersons->mError_IgnoreNext.skipNext();
        mbValidationFailed_ = true;
        return {ui::DataActionCancel, false};
    }
    try {
        mBoxes->prepareWrite();
    } catch (const eng::RaisedError& e) {
        // A character a box cannot store refuses the name made of it too: told once, naming the box
        // (the write would only refuse it again).
        if (QString named; e.number() == eng::err::DataTypeConversion && !gsBound_FindRefusedCharacter(datPersons, named).isEmpty()) {
            mError_datPersons(e);
            mPersons->mError_IgnoreNext.skipNext();
            mbValidationFailed_ = true;
            return {ui::DataActionCancel, false};
        }
        gError_Handler(e.number(), kCaption + QStringLiteral(".datPersons_Validate"));
    }
    return {action, save};
}

void frmPersonOrgInfo::datPersons_Reposition() { mShowPerson(true); }

// The person's edit taken back other than by Undo (Esc in one of its boxes) is shown as Undo shows
// it: what stands beside the boxes is the person's again, and a new person given up leaves the
// person current before it, with its phone numbers and station. A stored person's pending phone
// edits stay theirs.
void frmPersonOrgInfo::datPersons_TakenBack()
{
    if (mbUndoing)
        return;
    mbValidationFailed_ = false;
    mShowPerson(mbListsShowNoPerson);
}

// The current person shown beside its bound boxes; lists: its phone numbers and station too.
void frmPersonOrgInfo::mShowPerson(bool lists)
{
    if (mRecordCount() < 1)
        return;
    mbShowingRecord = true;
    const bool noCurrent = datPersons->bof() || datPersons->eof() || mEditMode() == eng::dbEditAdd;
    if (lists) {
        try {
            mbListsShowNoPerson = noCurrent;
            if (noCurrent) {
                mPhones->empty();
                mBoxes->emptyStation();
            } else {
                mPhones->obtain();
                mBoxes->obtainStation();
            }
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), kCaption + QStringLiteral(".datPersons_Reposition"));
        }
    }
    mBoxes->showRecord(noCurrent);
    mSearch->showCurrent();
    mState_nwcg_ShowFormat();
    mBoxes->mApplyOlaLevels();
    mbShowingRecord = false;
}

void frmPersonOrgInfo::mState_nwcg_ShowFormat() { mBoxes->showStateFormat(); }

// ---- the phone grid ----

void frmPersonOrgInfo::grdt_Left(GridPair& pair)
{
    if (&pair == mPhones->pair() && mPhones->mbLeaveRefused()) {
        mGrid_FocusBack(pair);
        return;
    }
    RecordScreen::grdt_Left(pair);
}

// ---- errors ----

void frmPersonOrgInfo::mError_ByControl(QObject* rocControl, const ReportedError& error)
{
    if (rocControl == datPersons)
        mError_datPersons(error);
    else if (mPhones->owns(rocControl))
        mPhones->reportError(error);
}

void frmPersonOrgInfo::mError_datPersons(const ReportedError& error)
{
    gError_ByRecordControl(error, mPersons->mError_IgnoreNext, datPersons, QStringLiteral("frmPersonOrgInfo.datPersons"));
}

// ---- events ----

void frmPersonOrgInfo::connectEvents()
{
    // The toolbar's buttons wrap the verbs; the menu items call them bare.
    connect(datPersons, &ui::DataControl::reposition, this, [this] { datPersons_Reposition(); });
    connect(datPersons->rowEdit(), &ui::RowEdit::takenBack, this, [this] { datPersons_TakenBack(); });
    connect(menus.mnuFile_Exit, &QAction::triggered, this, [this] { unload(); });
    connect(menus.mnuReports, &QAction::triggered, this, [this] { mnuReports_Click(); });
    connect(menus.mnu_refdata, &QAction::triggered, this, [this] { mnu_refdata_Click(); });
    connect(mnuStation_Info_Maintenance, &QAction::triggered, this, [this] { mnuStation_Info_Maintenance_Click(); });

    // The boxes' exits and right-button actions, the unit's pick lists.
    mBoxes->attach(mnuStation_Info);

    // The search combos.
    mSearch->attach({
        .pending = [this] { return mbSearchPending(); },
        .validationFailed = [this] { return mbValidationFailed_; },
        .clearValidationFailed = [this] { mbValidationFailed_ = false; },
        .refused = [this] { mSearch_Refused(QStringLiteral("Person")); },
    });
}

// No phone edit while the person itself is pending.
ui::Answer frmPersonOrgInfo::beforeColEdit(ui::RecordGrid& grid, int col, int keyAscii)
{
    const ui::Answer answer = RecordScreen::beforeColEdit(grid, col, keyAscii);
    return &grid == mPhones->grdtPersons_Phone_Numbers ? mPhones->refusePending(answer) : answer;
}

ui::Answer frmPersonOrgInfo::beforeInsert(ui::RecordGrid& grid)
{
    const ui::Answer answer = RecordScreen::beforeInsert(grid);
    return &grid == mPhones->grdtPersons_Phone_Numbers ? mPhones->refusePending(answer) : answer;
}

ui::Answer frmPersonOrgInfo::beforeColUpdate(ui::RecordGrid& grid, int col, const QVariant& oldValue)
{
    const ui::Answer answer = RecordScreen::beforeColUpdate(grid, col, oldValue);
    return &grid == mPhones->grdtPersons_Phone_Numbers ? mPhones->columnUpdate(col, answer) : answer;
}

// ---- the station of the person's unit ----

void frmPersonOrgInfo::mnuStation_Info_Maintenance_Click()
{
    if (!mBoxes->mbStationMaintenance(mEditMode() == eng::dbEditAdd))
        return;
    if (mRecordCount() > 0 && !datPersons->bof() && !datPersons->eof())
        mBoxes->obtainStation();
}

// ---- verbs ----

bool frmPersonOrgInfo::mbBeforeVerb(Verb verb)
{
    switch (verb) {
    case Verb::Add:
    case Verb::Duplicate:
        // The person shown is saved first; a refusal keeps it.
        mbUpdate_InProgress = true;
        mbValidationFailed_ = false;
        mTB_Update();
        mbUpdate_InProgress = false;
        return !mbValidationFailed_;
    case Verb::Update:
        mState_nwcg_ShowFormat();
        mbUpdate_InProgress = true;
        mState_nwcg_RemoveDash();
        return true;
    case Verb::Delete:
        if (mEditMode() == eng::dbEditNone)
            mTB_Undo();
        return true;
    case Verb::Undo:
        return true;
    }
    return false;
}

void frmPersonOrgInfo::mAfterVerb(Verb verb, bool ran)
{
    if (verb == Verb::Update)
        mbUpdate_InProgress = false;
    if (!ran)
        return;
    if (verb == Verb::Delete) {
        if (isVisible())
            mSearch->afterDelete();
    } else if (verb == Verb::Undo) {
        mbValidationFailed_ = false;
        mUndoButton();
    }
}

void frmPersonOrgInfo::mUndoButton()
{
    try {
        if (mRecordCount() > 0 && !datPersons->eof() && datPersons->position() >= 0) {
            datPersons->moveTo(datPersons->position()); // the record read again, with its reposition
            return;
        }
    } catch (const eng::RaisedError& e) {
        mError_datPersons(e);
        return;
    }
    mTB_Add();
}

void frmPersonOrgInfo::mState_nwcg_RemoveDash() { mBoxes->removeStateDash(); }

void frmPersonOrgInfo::mTB_Update()
{
    if (!datPersons->hasRecordset())
        return;
    const int mode = mEditMode();
    if (mRecordCount() < 1 && mode != eng::dbEditAdd)
        return;
    // An update asked for is an update, from the menu as from the button: a first person typed
    // into an empty list is saved, not dropped.
    const bool wasInProgress = mbUpdate_InProgress;
    mbUpdate_InProgress = true;
    ui::setWindowHourglass(this, true);
    QString keptId;
    bool unitChanged = false;
    bool idChanged = false;
    if (mode == eng::dbEditAdd) {
        keptId = mBoxes->medPerson_Id->clipText().trimmed();
    } else {
        if (!mPhones->mbWritePending())
            mbValidationFailed_ = true;
        unitChanged = mBoxes->mbUnitChanged();
        idChanged = datPersons->boundChanged(mBoxes->medPerson_Id);
    }
    bool saved = false;
    try {
        saved = datPersons->rowEdit()->commit();
    } catch (const eng::RaisedError& e) {
        mError_datPersons(e);
    }
    if (saved && !mbValidationFailed_) {
        try {
            if (!keptId.isEmpty()) {
                datPersons->refresh();
                if (gbDataControl_MoveToValue(datPersons, QStringLiteral("p_person_id"), keptId))
                    mSearch->showSaved(keptId);
            } else {
                // The database carried a new id into the phone rows.
                const QVariant id = datPersons->recordset().value(QStringLiteral("p_person_id"));
                if (idChanged)
                    mPhones->followId(id);
                if (unitChanged)
                    mBoxes->obtainStation();
                // The searches show the person as saved: a new id is listed in the ID search.
                if (idChanged)
                    mSearch->showSaved(id.toString());
                else
                    mSearch->showCurrent();
            }
        } catch (const eng::RaisedError& e) {
            mError_datPersons(e);
        }
    }
    // The code went to the record without its dash; the box shows it with the dash again.
    mState_nwcg_ShowFormat();
    ui::setWindowHourglass(this, false);
    mbUpdate_InProgress = wasInProgress;
}

void frmPersonOrgInfo::mTB_Add()
{
    if (!datPersons->hasRecordset() || mEditMode() == eng::dbEditAdd)
        return;
    if (msAGO_DataFilter_ == gsAGO_FilterSelf && mRecordCount() > 0)
        return;
    try {
        if (!datPersons->addNew())
            return;
    } catch (const eng::RaisedError& e) {
        mError_datPersons(e);
        return;
    }
    mBoxes->medPerson_Id->setFocus();
    mBoxes->presetNew();
    try {
        mbListsShowNoPerson = true;
        mPhones->empty();
        mBoxes->emptyStation();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".datPersons_Reposition"));
    }
    mBoxes->showOptions();
}

void frmPersonOrgInfo::mTB_Duplicate()
{
    // Refused to a user limited to their own person, as the button is.
    if (msAGO_DataFilter_ == gsAGO_FilterSelf || !datPersons->hasRecordset())
        return;
    const QList<std::pair<QWidget*, QString>> kept = mBoxes->copied();
    try {
        if (!datPersons->addNew())
            return;
    } catch (const eng::RaisedError& e) {
        mError_datPersons(e);
        return;
    }
    mBoxes->medPerson_Id->setFocus();
    PersonOrgBoxes::paste(kept);
    try {
        mPhones->empty();
        mBoxes->emptyStation();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".datPersons_Reposition"));
    }
}

void frmPersonOrgInfo::mTB_Undo()
{
    try {
        if (!datPersons->hasRecordset()) {
            datPersons->refresh();
            return;
        }
    } catch (const eng::RaisedError& e) {
        mError_datPersons(e);
        return;
    }
    mPhones->takeBack();
    const bool adding = mEditMode() == eng::dbEditAdd;
    try {
        const QScopedValueRollback undoing(mbUndoing, true);
        datPersons->rowEdit()->takeBackRecord(ui::RowEdit::Show::Current);
    } catch (const eng::RaisedError& e) {
        mError_datPersons(e);
    }
    if (adding && mRecordCount() > 0 && !datPersons->bof() && !datPersons->eof()) {
        try {
            mBoxes->obtainStation();
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), kCaption + QStringLiteral(" -- mTB_Undo.mObtain_Station_info"));
        }
        try {
            mPhones->obtain();
        } catch (const eng::RaisedError& e) {
            mPhones->reportError(e);
        }
    }
    mBoxes->showOptions();
}

// ---- menus ----

void frmPersonOrgInfo::mnuReports_Click()
{
    gReports_Show(this);
}

void frmPersonOrgInfo::mnu_refdata_Click()
{
    if (!mBoxes->mbIsValid(0) || mbValidationFailed_)
        return;
    mState_nwcg_ShowFormat();
    mbUpdate_InProgress = true;
    mState_nwcg_RemoveDash();
    if (mPhones->mbLeaveRefused()) {
        mbUpdate_InProgress = false;
        return;
    }
    if (mPhones->mbHoldsPending()) {
        mbUpdate_InProgress = false;
        ui::msgBox(QStringLiteral("Please save or cancel phone edit."), ui::OKOnly, QString());
        return;
    }
    mTB_Update();
    mbUpdate_InProgress = false;
    if (mbValidationFailed_)
        return;
    // The main window's reference-data menu, popped up on this screen.
    if (!gRefDataMenu_Popup(this))
        return;
    mRefresh_LookupDataControls();
    // A code renamed there is carried into the person (the engine took it in): shown as stored,
    // what was typed kept.
    datPersons->showUnchangedBoxes();
    mState_nwcg_ShowFormat();
    // The unit's station is found under the unit's codes as they are now.
    if (datPersons->position() >= 0 && mEditMode() != eng::dbEditAdd)
        mBoxes->obtainStation();
}

void frmPersonOrgInfo::mRefresh_LookupDataControls()
{
    QList<ui::DataControl*> lookups = mBoxes->lookups();
    lookups << mPhones->datPhone_Number_Types << mBoxes->datJet_Ports << mBoxes->datStation_info << mBoxes->datEmployment_Statuses;
    forms::refreshEach(lookups, kCaption);
}

} // namespace zefra
