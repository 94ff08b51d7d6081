/*
 * Runs the roster screen, where instructors and coordinators are looked up, added, edited and
 * deleted, or copied in from a person record. Two data controls read the same table: DatIC,
 * ordered by name, holds the edited row, and DatICSSN, ordered by id, serves the id search, so it
 * needs a refresh after an add or a delete. A save passes through dat_Validate, which checks the
 * row, stamps it and composes the search name before it is written. A refusal is passed on in
 * mbValidationFailed, which is cleared before a step and read after it.
 */
#include "scheduling/frmInstrCoord.h"

#include "foundation/AppDatabase.h"
#include "foundation/DataControlErrors.h"
#include "foundation/DateValidation.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/PersonSearchCombos.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordValidation.h"
#include "foundation/modGridHelpers.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/frmDBEngineErrors.h"
#include "foundation/frmPersonDD.h"
#include "persons/PersonRules.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompts.h"
#include "scheduling/InstructorRules.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

const QString kCaption = QStringLiteral("Zefra  Training - Instructors and Coordinators");
const QString kErrorSource = QStringLiteral("frmInstrCoord.datIC");
const QColor kRequired(0xC0, 0xFF, 0xC0);

using forms::control;
using S = frmInstrCoord;

// Lists the controls as data for forms::build. Positions and sizes are in twips, 15 to a pixel at
// 96 dpi, so the form's width of 9075 comes to 605 pixels. The two check boxes are placed relative
// to fraFlags, their parent, and not to the form.
QList<forms::Control> declarations()
{
    // Both searches show the same two columns, each with its own search column first. The format
    // puts the dashes in for display, so 123456789 shows as 123-45-6789.
    const QList<forms::Column> byName = {{.caption = "Name (Last, First, MI)", .field = "pi_name_last_first_mi", .width = 3000},
                                         {.caption = "Person ID", .field = "pi_person_id", .width = 1200, .format = "000-00-0000"}};
    const QList<forms::Column> byId = {{.caption = "Person ID", .field = "pi_person_id", .width = 1200, .format = "000-00-0000"},
                                       {.caption = "Name (Last, First Middle Initial)", .field = "pi_name_last_first_mi", .width = 3000}};
    auto label = [](QLabel* S::*m, const char* name, const char* caption, int left, int top, const char* buddy, int width = 1190) {
        return control(m, {.name = name, .at = {left, top, width, 255}, .caption = caption, .buddy = buddy});
    };
    auto box = [](QLineEdit* S::*m, const char* name, int left, int top, int width) {
        return control(m, {.name = name, .at = {left, top, width, 285}});
    };
    return {
        control(&S::DatIC, {.name = "DatIC", .table = "tbl_zefra_persons_instructors",
                            .source = "select * from tbl_zefra_persons_instructors order by pi_name_last_first_mi, pi_person_id"}),
        control(&S::DatICSSN, {.name = "DatICSSN", .table = "tbl_zefra_persons_instructors",
                               .source = "select * from tbl_zefra_persons_instructors order by pi_person_id"}),
        // The searches sit in a row of their own above the toolbar: in its 605 pixels beside the
        // buttons and DatIC a long name cannot show whole.
        label(&S::lblNameSearch, "lblNameSearch", "Name Search", 120, 2850, "cbosSearch_Persons", 1320),
        control(&S::cbosSearch_Persons, {.name = "cbosSearch_Persons", .at = {1500, 2820, 3540, 315}, .data = "DatIC",
                                         .columns = byName, .listField = "pi_name_last_first_mi"}),
        label(&S::lblIdSearch, "lblIdSearch", "ID Search", 5160, 2850, "cbosSearch_PersonsSSN", 1100),
        control(&S::cbosSearch_PersonsSSN, {.name = "cbosSearch_PersonsSSN", .at = {6360, 2820, 1800, 315}, .data = "DatICSSN",
                                            .columns = byId, .listField = "pi_person_id"}),
        label(&S::lblICID, "lblICID", "* ID", 120, 420, "mIC_Id"),
        control(&S::mIC_Id, {.name = "mIC_Id", .at = {1320, 390, 1500, 285}}),
        label(&S::lblName, "lblName", "* Last Name", 120, 780, "txtLast_Name"),
        box(&S::txtLast_Name, "txtLast_Name", 1320, 750, 2400),
        label(&S::lblFN, "lblFN", "* First Name", 3840, 780, "txtFirst_Name"),
        box(&S::txtFirst_Name, "txtFirst_Name", 5040, 750, 2400),
        label(&S::lblMI, "lblMI", "MI", 7560, 780, "txtMiddle_Initial", 400),
        box(&S::txtMiddle_Initial, "txtMiddle_Initial", 7980, 750, 600),
        control(&S::fraFlags, {.name = "fraFlags", .at = {3840, 300, 3600, 405}}),
        control(&S::chkCoord, {.name = "chkCoord", .at = {120, 90, 1600, 255}, .caption = "* Coordinator", .parent = "fraFlags"}),
        control(&S::chkInstruct, {.name = "chkInstruct", .at = {1860, 90, 1600, 255}, .caption = "* Instructor", .parent = "fraFlags"}),
        label(&S::lblAgency, "lblAgency", "Agency", 120, 1140, "txtAgency"),
        box(&S::txtAgency, "txtAgency", 1320, 1110, 3600),
        label(&S::lblPhone, "lblPhone", "Phone", 120, 1500, "txtPhone"),
        box(&S::txtPhone, "txtPhone", 1320, 1470, 2400),
        label(&S::lblPager, "lblPager", "Pager", 3840, 1500, "txtPager"),
        box(&S::txtPager, "txtPager", 5040, 1470, 2400),
        label(&S::lblFax, "lblFax", "Fax", 120, 1860, "txtFax"),
        box(&S::txtFax, "txtFax", 1320, 1830, 2400),
        label(&S::lblEmail, "lblEmail", "EMail", 3840, 1860, "txtEmail"),
        box(&S::txtEmail, "txtEmail", 5040, 1830, 3600),
        control(&S::cmdInsertPersons, {.name = "cmdInsertPersons", .at = {120, 2280, 2600, 375}, .caption = "Insert Person from Zefra"}),
        box(&S::txtHiddenSearchName, "txtHiddenSearchName", 0, 0, 0),
        box(&S::txtCreated_by, "txtCreated_by", 0, 0, 0),
        box(&S::txtCreated_date, "txtCreated_date", 0, 0, 0),
        box(&S::txtModified_by, "txtModified_by", 0, 0, 0),
        box(&S::txtModified_date, "txtModified_date", 0, 0, 0),
    };
}

} // namespace

frmInstrCoord::frmInstrCoord(QWidget* parent) : RecordScreen(ScreenGuard::object(QStringLiteral("frmInstrCoord")), parent)
{
    setObjectName(QStringLiteral("frmInstrCoord"));
    setWindowTitle(kCaption);
    // The build creates the controls, so it has to come before the lines below that use their
    // pointers.
    forms::build(this, declarations());
    resize(platform::twipsToPixels(9075), platform::twipsToPixels(3990));
    setBackColour(this, QColor(0xC0, 0xC0, 0xC0));

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    mnu_File = new QMenu(QStringLiteral("&File"), this);
    mnu_File->setObjectName(QStringLiteral("mnu_File"));
    mnu_FileExit = gAction_Make(this, "mnu_FileExit", QStringLiteral("&Exit"));
    mnu_File->addAction(mnu_FileExit);
    menuBar->addMenu(mnu_File);
    mnuReports = gAction_Make(this, "mnuReports", QStringLiteral("&Reports"));
    menuBar->addAction(mnuReports);
    ui::KeyedToolbar* tb = mMakeToolbar(ui::RecordTooltips::C, Flavour::tbDB, QStringLiteral("tbDB"));
    ui::RecordToolbarMenu* tbMenu = mMakeToolbarMenu(false);
    // This screen's menu names the move "Prev".
    tbMenu->previous->setObjectName(QStringLiteral("mnuTB_DataControl_Prev"));
    tbMenu->previous->setText(QStringLiteral("&Prev"));
    mnuTB_DP = gAction_Make(this, "mnuTB_DP", QStringLiteral("&Insert Person from Zefra"));
    tbMenu->menu->addAction(mnuTB_DP);
    menuBar->addMenu(tbMenu->menu);
    mnu_refdata = gAction_Make(this, "mnu_refdata", QStringLiteral("Reference &Data"));
    menuBar->addAction(mnu_refdata);
    menuBar->setGeometry(0, 0, platform::twipsToPixels(9075), platform::twipsToPixels(300));

    // The toolbar takes the bottom strip: 3360 plus its height of 630 gives 3990, the height of
    // the form. Changing one of these numbers means changing the others.
    placeTwips(tb, 0, 3360, 9075, 630);
    tb->addSeparator();
    DatIC->setVisible(true);
    DatIC->setCaption(QStringLiteral("Instructors"));
    DatICSSN->setCaption(QStringLiteral("SSN"));
    tb->addWidget(DatIC);

    mIC_Id->setMask(QStringLiteral("AAA-AA-AAAA"));
    mIC_Id->setFormat(QStringLiteral("000-00-0000"));
    txtAgency->setMaxLength(50);
    txtEmail->setMaxLength(50);
    for (QLineEdit* t : {txtPhone, txtPager, txtFax})
        t->setMaxLength(25);
    for (QWidget* w : std::initializer_list<QWidget*>{mIC_Id, txtLast_Name, txtFirst_Name, fraFlags})
        setBackColour(w, kRequired);
    // These boxes are hidden but still bound below, because the save writes the search name and
    // the audit stamps through bound boxes.
    for (QLineEdit* hidden : {txtHiddenSearchName, txtCreated_by, txtCreated_date, txtModified_by, txtModified_date})
        hidden->setVisible(false);
    // Each call puts its second control right after its first, so the chain has to be built from
    // front to back. A new box needs both its neighbours' calls changed.
    setTabOrder(txtLast_Name, txtFirst_Name);
    setTabOrder(txtFirst_Name, txtMiddle_Initial);
    setTabOrder(txtMiddle_Initial, chkCoord);
    setTabOrder(chkCoord, chkInstruct);
    setTabOrder(chkInstruct, txtAgency);
    setTabOrder(txtAgency, txtPhone);
    setTabOrder(txtPhone, txtPager);
    setTabOrder(txtPager, txtFax);
    setTabOrder(txtFax, txtEmail);
    setTabOrder(txtEmail, cmdInsertPersons);

    // Ties each box to its column. A new editable box also has to be added to mLoad, or a viewer
    // could type in it, and to mb_datIC_NoPendingChanges, or its changes would go unnoticed there.
    // If it is a text that may stay blank, it belongs in m_datPersons_DealWith_EmptyStringValues
    // too.
    const QList<std::pair<QWidget*, const char*>> fields = {
        {mIC_Id, "pi_person_id"},
        {txtLast_Name, "pi_last_name"},
        {txtFirst_Name, "pi_first_name"},
        {txtMiddle_Initial, "pi_middle_initial"},
        {txtHiddenSearchName, "pi_name_last_first_mi"},
        {chkInstruct, "pi_instructor"},
        {chkCoord, "pi_coordinator"},
        {txtAgency, "pi_agency"},
        {txtPhone, "pi_phone"},
        {txtPager, "pi_pager"},
        {txtFax, "pi_fax"},
        {txtEmail, "pi_electronic_address"},
        {txtCreated_by, "pi_created_by"},
        {txtCreated_date, "pi_created_date"},
        {txtModified_by, "pi_modified_by"},
        {txtModified_date, "pi_modified_date"},
    };
    for (const auto& [w, field] : fields)
        DatIC->bindField(w, QLatin1String(field));

    // The pair is kept in mIC because the delete rules, the refusal in dat_Validate and the error
    // report all go through it. It must be set before any of them can run.
    mIC = &addPair(DatIC, nullptr);
    // No closing guard: the row is saved as by any move; a refused row keeps the screen open.
    mSetOnClose(OnClose::WriteRow);
    // The current roster row goes at once; never while changes are pending.
    mIC->mDelete.byVerb = GridDelete::ByVerb::AtOnce;
    mIC->mDelete.person = {mIC};
    mIC->mDelete.afterDelete = [this](DeleteBy) {
        if (mRecordCount() < 1)
            DatIC->refresh(); // its reposition waits with a new row
        // The id list reads the same table through its own recordset, so without this refresh it
        // would still offer the deleted person.
        DatICSSN->refresh();
        m_cbosSearch_Persons_Fmt();
    };

    PersonSearchControls p{cbosSearch_Persons, cbosSearch_PersonsSSN, DatIC, DatICSSN, kCaption,
                           QStringLiteral("pi_person_id"), QStringLiteral("pi_name_last_first_mi"),
                           QStringLiteral("pi_name_last_first_mi")};
    mSearch = new PersonSearchCombos(this, p);
    // Each combo searches through its own data control, so pending changes on either one count,
    // not just those of the edited row.
    mSearch->pendingChanges = [this] { return mbEditing() || DatICSSN->rowEdit()->holdsPending(); };
    mSearch->validationFailed = [this] { return mbValidationFailed; };
    mSearch->clearValidationFailed = [this] { mbValidationFailed = false; };
    // The three hooks above are set first, so the searches have them from the moment they are
    // attached.
    mSearch->attach();
    // Connected last, since the handlers use mIC and mSearch.
    connectEvents();
}

void frmInstrCoord::connectEvents()
{
    connect(DatIC, &ui::DataControl::reposition, this, [this] { DatIC_Reposition(); });
    connect(cmdInsertPersons, &QPushButton::clicked, this, [this] { DisplayPeople(); });
    connect(mnuTB_DP, &QAction::triggered, this, [this] { DisplayPeople(); });
    connect(mnu_FileExit, &QAction::triggered, this, [this] { unload(); });
    connect(mnuReports, &QAction::triggered, this, [this] { gReports_Show(this); });
    connect(mnu_refdata, &QAction::triggered, this, [this] { mnu_refdata_Click(); });
    // Leaving a box checks it only if its value differs from the stored one, so tabbing through an
    // unchanged row brings no message. The number picks the check: 1 for the id, 3 for the last
    // name. The first name and the two check boxes are not checked until the whole row is.
    ui::onFocusLeave(mIC_Id, [this] {
        if (DatIC->hasRecordset() && DatIC->boundChanged(mIC_Id))
            mbPersons_IsValid(1);
    });
    ui::onFocusLeave(txtLast_Name, [this] {
        if (DatIC->hasRecordset() && DatIC->boundChanged(txtLast_Name))
            mbPersons_IsValid(3);
    });
}

// ---- load and close ----

void frmInstrCoord::mLoad()
{
    // No data filter applies to the roster; a viewer gets nothing that writes.
    if (mbAGO_ReadOnly()) {
        cmdInsertPersons->setEnabled(false);
        mnuTB_DP->setEnabled(false);
        for (QLineEdit* t : {txtLast_Name, txtFirst_Name, txtMiddle_Initial, txtAgency, txtPhone, txtPager, txtFax, txtEmail})
            t->setReadOnly(true);
        mIC_Id->setReadOnly(true);
        // A check box has no read-only state as a line edit has, so it is disabled instead.
        for (QCheckBox* c : {chkCoord, chkInstruct})
            c->setEnabled(false);
    }
}

void frmInstrCoord::unloading()
{
    RecordScreen::unloading();
    // The picker is created without a parent, so Qt does not remove it together with this screen
    // and it has to be unloaded by name.
    if (QWidget* picker = ui::findForm(QStringLiteral("frmPersonDD")))
        ui::unloadForm(picker);
}

// Zero means either an empty roster or no open recordset; code that must tell the two apart asks
// hasRecordset first.
int frmInstrCoord::mRecordCount() const { return DatIC->hasRecordset() ? DatIC->recordCount() : 0; }

bool frmInstrCoord::mbEditing() const { return DatIC->hasRecordset() && DatIC->rowEdit()->holdsPending(); }

// Runs when DatIC moves, and mAfterVerb calls it directly to show a row again after Undo. With
// rows present it ends by bringing the search combos onto the current one; an empty roster returns
// before that.
void frmInstrCoord::DatIC_Reposition()
{
    try {
        if (!DatIC->hasRecordset())
            return;
        // The edit mode is looked at before the Add is run, because a reposition can also arrive
        // while a new row is already waiting, and that must not start another one.
        if (mRecordCount() < 1) {
            // An empty roster waits with a new row (a viewer has nothing to add).
            if (DatIC->editMode() != eng::dbEditAdd)
                mbRunOwnVerb(Verb::Add);
            return;
        }
        // Past the end there is no current row to show, so the last one is taken.
        if (DatIC->eof())
            DatIC->moveLast();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".datIC_Reposition"));
    }
    m_cbosSearch_Persons_Fmt();
}

void frmInstrCoord::m_cbosSearch_Persons_Fmt()
{
    try {
        // The search name is read from the recordset, which needs a current stored row. A new row
        // has no stored name yet, so the combos keep what they show.
        if (!DatIC->hasRecordset() || DatIC->bof() || DatIC->eof() || DatIC->editMode() == eng::dbEditAdd)
            return;
        if (DatIC->recordset().value(QStringLiteral("pi_name_last_first_mi")).toString().trimmed().isEmpty())
            return;
        mSearch->mShowCurrent();
    } catch (const eng::RaisedError&) {
        // The combos only follow the record, so a failure to update them is cleared without a
        // message and stops nothing else.
        eng::clearCurrentError();
    }
}

// ---- validation and saving ----

bool frmInstrCoord::mbIsValid(GridPair&, int sel) { return mbPersons_IsValid(sel); }

// Sel picks the check: 1 the id, 3 the last name, 4 the first name, 5 the two check boxes, and 0
// all of them in that order. The first failure ends the run, so the user gets one message at a
// time. The result is also left in mbValidationFailed for callers that start a save and do not see
// the return value.
bool frmInstrCoord::mbPersons_IsValid(int Sel)
{
    const QString title = kCaption + QStringLiteral(" -- Edit Warning");
    auto refuse = [&](QWidget* focus, const QString& message) {
        mbValidationFailed = true;
        // The focus moves before the message opens, so the user is back in the box at fault once
        // it is closed.
        focus->setFocus();
        gSound_Beep(1);
        ui::msgBox(message, ui::OKOnly | ui::Exclamation, title);
        return false;
    };
    try {
        if (Sel == 0 || Sel == 1) {
            if (const QString message = gsPersonId_Validate(mIC_Id->clipText()); !message.isEmpty())
                return refuse(mIC_Id, message);
        }
        if ((Sel == 0 || Sel == 3) && txtLast_Name->text().isEmpty())
            return refuse(txtLast_Name, gsMsg_MustEnter(gsField_Name(lblName->text())));
        if ((Sel == 0 || Sel == 4) && txtFirst_Name->text().isEmpty())
            return refuse(txtFirst_Name, gsMsg_MustEnter(gsField_Name(lblFN->text())));
        if ((Sel == 0 || Sel == 5) && !chkCoord->isChecked() && !chkInstruct->isChecked()) {
            ui::msgBox(QStringLiteral("A person must be a Coordinator and/or an Instructor. Press the UNDO button if you do not want to "
                                      "make a selection"),
                       ui::OKOnly, QStringLiteral("Zefra"));
            mbValidationFailed = true;
            chkCoord->setFocus();
            return false;
        }
        // A passed check clears the flag even if it looked at one field only. The flag therefore
        // tells how the latest check ended, not whether the whole row is valid.
        mbValidationFailed = false;
        return true;
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".mbPersons_IsValid"));
        // A check that broke off counts as failed, so a save that asked for it does not go ahead.
        mbValidationFailed = true;
        return false;
    }
}

void frmInstrCoord::m_datPersons_DealWith_EmptyStringValues()
{
    // Only boxes that may stay blank are listed, since an empty id, last name or first name has
    // been refused by then. Storing Null keeps a blank value findable with IS NULL.
    gRecord_EmptyTextsToNull(DatIC, {txtMiddle_Initial, txtAgency, txtEmail, txtPhone, txtPager, txtFax});
}

// Answers with the action and the save flag to go on with. There are three outcomes: both
// unchanged lets the write happen, save turned to false lets the action go on and drops the row,
// and a cancel stops the action and leaves the row on screen.
ui::Validation frmInstrCoord::dat_Validate(GridPair&, int action, bool save)
{
    if (!save)
        return {action, save};
    // On an empty roster a first row is saved by a write asked for (an update, the close); a move
    // drops it.
    if (mRecordCount() < 1 && !mbUpdating && !DatIC->rowEdit()->writeAsked())
        return {action, false};
    auto cancel = [&]() -> ui::Validation {
        // The user has already been told why the row was refused. Skipping the next error keeps
        // the cancelled action from bringing up a second message about the same thing.
        mIC->mError_IgnoreNext.skipNext();
        mbValidationFailed = true;
        return {ui::DataActionCancel, false};
    };
    if (!mbPersons_IsValid(0))
        return cancel();
    // A failing step stops the save: no row is written without its stamps and search name.
    try {
        // An id that was not changed is not written again. A changed one is stored from clipText
        // and trimmed, the same form mTB_Update keeps to find the row after the save.
        if (DatIC->boundChanged(mIC_Id))
            DatIC->writeBoundAs(mIC_Id, mIC_Id->clipText().trimmed());
        m_datPersons_DealWith_EmptyStringValues();
        gRecord_StampAudit(DatIC, nullptr, QStringLiteral("pi"));
        // Composed from the boxes and not from the stored row, so a corrected last name and the
        // search name made of it are saved together.
        const QString name = gsPerson_ComposedName(txtLast_Name->text(), txtFirst_Name->text(), txtMiddle_Initial->text());
        DatIC->writeBoundAs(txtHiddenSearchName, name);
    } catch (const eng::RaisedError& e) {
        // A character a box cannot store refuses the name made of it too: named with the box.
        if (QString named; e.number() == eng::err::DataTypeConversion && !gsBound_FindRefusedCharacter(DatIC, named).isEmpty())
            mError_datIC(e);
        else
            gError_Handler(e.number(), kCaption + QStringLiteral(".DatIC_Validate"));
        return cancel();
    }
    return {action, save};
}

// ---- verbs ----

bool frmInstrCoord::mbBeforeVerb(Verb verb)
{
    // False keeps the verb from running. The checks for Add and Update happen here, ahead of the
    // verb itself.
    switch (verb) {
    case Verb::Add:
        // The row shown is saved first; a refusal keeps it.
        mbValidationFailed = false;
        // mTB_Update returns nothing, so a refusal shows only in mbValidationFailed. That is why
        // the flag is cleared before the call and read after it.
        mTB_Update();
        return !mbValidationFailed;
    case Verb::Update:
        // With nothing pending the row is not checked, so an older row with gaps brings no message
        // just because Update was pressed.
        return !mbEditing() || mbPersons_IsValid(0);
    case Verb::Delete:
        // The button drops typed changes and deletes at once.
        if (DatIC->hasRecordset() && DatIC->editMode() != eng::dbEditAdd)
            mTB_Undo();
        return true;
    case Verb::Duplicate:
        return false; // the roster has no Duplicate
    case Verb::Undo:
        return true;
    }
    return false;
}

void frmInstrCoord::mAfterVerb(Verb verb, bool ran)
{
    // The button's Undo (the menu's is the verb alone): the current row shown again, in both
    // search combos too, as a move onto it shows it (a text typed there goes); past the rows, or on
    // an empty roster, a new row waits.
    if (verb != Verb::Undo || !ran)
        return;
    // The refused values have been taken back, so the earlier refusal no longer applies.
    mbValidationFailed = false;
    if (mRecordCount() > 0 && !DatIC->eof())
        DatIC_Reposition();
    else
        mTB_Add();
}

// Does nothing while changes are pending, so a half-typed row is not replaced by a blank one. The
// Add verb differs: mbBeforeVerb saves the pending row first.
void frmInstrCoord::mTB_Add()
{
    if (!DatIC->hasRecordset() || mbEditing())
        return;
    try {
        if (DatIC->addNew())
            mIC_Id->setFocus();
    } catch (const eng::RaisedError& e) {
        mError_datIC(e);
    }
}

void frmInstrCoord::mTB_Update()
{
    if (!DatIC->hasRecordset())
        return;
    // Read before the commit, because a successful save ends the add mode and the new row could no
    // longer be told from an edited one.
    const int mode = DatIC->editMode();
    if (mRecordCount() < 1 && mode != eng::dbEditAdd)
        return;
    if (mode == eng::dbEditNone)
        return;
    // An update asked for is an update, from the menu as from the button: a first row typed into
    // an empty roster is saved, not dropped.
    const bool was = mbUpdating;
    mbUpdating = true;
    ui::Hourglass hourglass;
    // Only a new row keeps its id here. For an edited row the text stays empty, so mShowRow is not
    // called and the roster is not read again.
    const QString keptId = mode == eng::dbEditAdd ? mIC_Id->clipText().trimmed() : QString();
    try {
        const bool saved = DatIC->rowEdit()->commit();
        if (saved && !keptId.isEmpty())
            mShowRow(keptId);
    } catch (const eng::RaisedError& e) {
        mError_datIC(e);
    }
    // Puts back the earlier value, not plain false, so an update run inside another does not end
    // the outer one's state. It is reached after an engine error too, since the catch above does
    // not return.
    mbUpdating = was;
}

// After a new row is saved: the screen and both combos on it, found by its id.
void frmInstrCoord::mShowRow(const QString& personId)
{
    // Reading the roster again puts the new row in its place by name, but it also loses the
    // current position, so the row is then looked up by id.
    DatIC->refresh();
    if (!gbDataControl_MoveToValue(DatIC, QStringLiteral("pi_person_id"), personId))
        return;
    // Each combo gets its bookmark from the data control it searches through, and only after that
    // control's refresh, since a bookmark belongs to one recordset.
    cbosSearch_Persons->setBookmark(DatIC->recordset().bookmark());
    DatICSSN->refresh();
    if (gbDataControl_MoveToValue(DatICSSN, QStringLiteral("pi_person_id"), personId))
        cbosSearch_PersonsSSN->setBookmark(DatICSSN->recordset().bookmark());
    mSearch->mShowCurrent();
}

void frmInstrCoord::mTB_Undo()
{
    try {
        // Without a recordset there is no row to take back, so the refresh tries to open one.
        if (!DatIC->hasRecordset()) {
            DatIC->refresh();
            return;
        }
        DatIC->rowEdit()->takeBackRecord(ui::RowEdit::Show::Current);
    } catch (const eng::RaisedError& e) {
        mError_datIC(e);
    }
}

// ---- Insert Person ----

// A viewer never gets here: the load disables the button and the item.
void frmInstrCoord::DisplayPeople()
{
    // For steps the insert can do without: an engine error is cleared and the code after the step
    // goes on.
    auto quietly = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const eng::RaisedError&) {
            eng::clearCurrentError();
        }
    };
    // An empty roster has a new row waiting, which could count as pending and stop the insert just
    // below. It is taken back first, along with anything typed into it.
    if (mRecordCount() == 0)
        quietly([this] { DatIC->rowEdit()->takeBackRecord(ui::RowEdit::Show::Current); });
    if (mbEditing()) {
        ui::msgBox(QStringLiteral("Please Save or Undo changes."), ui::OKOnly | ui::Exclamation, QStringLiteral("Zefra"));
        return;
    }
    mbValidationFailed = false;
    mbRunOwnVerb(Verb::Update);
    // Cleared again before leaving, so that this refusal is not read as the outcome of a later
    // step.
    if (mbValidationFailed) {
        mbValidationFailed = false;
        return;
    }
    // A picker that is still open is used again, so a second one is not created beside it.
    auto* picker = ui::findForm<frmPersonDD>();
    if (!picker) {
        picker = new frmPersonDD(nullptr, QStringLiteral("frmInstrCoord"));
        picker->setAttribute(Qt::WA_DeleteOnClose);
        ui::registerForm(picker);
    }
    ui::showModal(picker, this);
    if (gbPersonDD_Canceled)
        return;
    const QString id = picker->PID();
    // The id is looked up before anything is added, so a person already in the roster does not get
    // a second row.
    if (gbDataControl_MoveToValue(DatIC, QStringLiteral("pi_person_id"), id)) {
        // Already in the roster: shown, nothing copied.
        quietly([&] {
            cbosSearch_Persons->setBookmark(DatIC->recordset().bookmark());
            if (gbDataControl_MoveToValue(DatICSSN, QStringLiteral("pi_person_id"), id))
                cbosSearch_PersonsSSN->setBookmark(DatICSSN->recordset().bookmark());
            mSearch->mShowCurrent();
        });
        return;
    }
    mbRunOwnVerb(Verb::Add);
    // The edit mode tells whether the Add really opened a new row. Without this test, the texts
    // below would overwrite the row on screen after a refused or failed Add.
    if (DatIC->editMode() != eng::dbEditAdd)
        return;
    // Only the boxes are filled here; nothing is saved yet. Neither Coordinator nor Instructor is
    // set, so the user still has to tick at least one before the save is accepted.
    mIC_Id->setMaskedText(id);
    txtLast_Name->setText(picker->LName());
    txtFirst_Name->setText(picker->FName());
    txtMiddle_Initial->setText(picker->MI());
    txtEmail->setText(picker->EMAIL());
    // The phone numbers are an extra: if reading them fails, the new row keeps the id, names and
    // email already filled in. A number the person lacks leaves its box as it is.
    quietly([&] {
        const InstructorPhones phones = gInstructor_PhonesOf(gdbApplication, id);
        if (phones.fax)
            txtFax->setText(*phones.fax);
        if (phones.pager)
            txtPager->setText(*phones.pager);
        if (phones.phone)
            txtPhone->setText(*phones.phone);
    });
}

// ---- menus ----

bool frmInstrCoord::mb_datIC_NoPendingChanges() const
{
    // Without a recordset no box can differ from a stored value, so nothing is pending.
    if (!DatIC->hasRecordset())
        return true;
    // Looks at each box the user can edit, in addition to the row test in mbEditing. The hidden
    // boxes are left out because the save fills them, not the user.
    for (QWidget* w : std::initializer_list<QWidget*>{mIC_Id, txtLast_Name, txtFirst_Name, txtMiddle_Initial, txtAgency, chkCoord,
                                                      chkInstruct, txtPhone, txtPager, txtFax, txtEmail}) {
        if (DatIC->boundChanged(w))
            return false;
    }
    return true;
}

void frmInstrCoord::mnu_refdata_Click()
{
    // The menu stays shut, without a message, until typed changes are saved or undone and no
    // refusal is open.
    if (mbValidationFailed || mbEditing() || !mb_datIC_NoPendingChanges())
        return;
    gRefDataMenu_Popup(this);
}

// ---- errors ----

void frmInstrCoord::mError_ByControl(QObject* rocControl, const ReportedError& error)
{
    // Errors of other controls, DatICSSN among them, are not reported from here.
    if (rocControl == DatIC)
        mError_datIC(error);
}

void frmInstrCoord::mError_datIC(const ReportedError& error)
{
    // Passes on the same skip marker that a refusal in dat_Validate sets, which is how the error
    // following a cancelled save can be recognised and passed over.
    gError_ByRecordControl(error, mIC->mError_IgnoreNext, DatIC, kErrorSource);
}

} // namespace zefra
