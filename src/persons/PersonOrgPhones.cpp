/*
 * Lets a user view and edit the phone rows of one person in a grid, and guards every write of such
 * a row. The controls are described first and exist once the builder has made them; setUp and
 * setPair come next, since the later checks and error reports use the grid, the pair and the
 * refusal callback they prepare. From then on obtain opens the grid for the current person and
 * empty closes it. A changed row passes through validate, which runs the field checks and then
 * adjusts the cells before the write. While the person has changes pending, phone edits are
 * refused.
 */
#include "persons/PersonOrgPhones.h"

#include "foundation/DataControlErrors.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormHelpers.h"
#include "foundation/RecordScreen.h"
#include "foundation/RecordValidation.h"
#include "foundation/Sound.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/EngineError.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

const QString kPhonesCaption = QStringLiteral("Person's Phone Numbers");
// Stays on the grid as its tool tip until obtain clears it, and returns with empty.
const QString kPhonesTip = QStringLiteral("You Must Update Person Add before you can Add Phone Numbers");

eng::SqlFragment phonesOf(const QVariant& personId)
{
    return eng::SqlFragment(" SELECT * FROM tbl_zefra_persons_phone_numbers WHERE pph_person_id = ?", {personId});
}

} // namespace

// The callbacks in person are asked anew at each use, so the id and pending state are those of the
// moment, not of construction.
PersonOrgPhones::PersonOrgPhones(Person person) : mPerson(std::move(person)) {}

template <class W>
forms::Control PersonOrgPhones::control(W* PersonOrgPhones::*member, forms::Control c)
{
    // The member is assigned when the builder calls make, not when the description is created.
    // Until then it must not be used, and this object has to outlive the description because the
    // lambda holds its address.
    c.make = [this, member](QWidget*, QWidget* parent) -> QWidget* {
        auto* w = new W(parent);
        this->*member = w;
        return w;
    };
    return c;
}

// The phone list names its table but no source: obtain, empty and followId set its query. The type
// list has a fixed query, sorted by its first column.
QList<forms::Control> PersonOrgPhones::lists()
{
    return {
        control(&PersonOrgPhones::datPersons_Phone_Numbers, {.name = "datPersons_Phone_Numbers", .table = "tbl_zefra_persons_phone_numbers"}),
        control(&PersonOrgPhones::datPhone_Number_Types,
                {.name = "datPhone_Number_Types", .table = "tbl_zefra_phone_number_types",
                 .source = eng::SqlFragment("SELECT * FROM tbl_zefra_phone_number_types ORDER BY 1")}),
    };
}

// Column order is a contract: 0 is the person id, 1 the type, 2 the number. The checks, the cell
// writes in validate and the first editable column in setPair use these indexes, so a moved column
// means changing them all.
QList<forms::Control> PersonOrgPhones::controls(const char* frame)
{
    return {
        control(&PersonOrgPhones::ddtPhone_Number_Types,
                {.name = "ddtPhone_Number_Types", .data = "datPhone_Number_Types",
                 .columns = {{.caption = "phone_number_type", .field = "phone_number_type", .width = 2000}}, .listField = "phone_number_type"}),
        control(&PersonOrgPhones::grdtPersons_Phone_Numbers,
                {.name = "grdtPersons_Phone_Numbers", .at = {60, 220, 4200, 1420}, .caption = kPhonesCaption, .parent = frame,
                 .data = "datPersons_Phone_Numbers",
                 .columns = {{.caption = "pph_person_id", .field = "pph_person_id", .width = 1400},
                             {.caption = "Type", .field = "pph_phone_number_type", .width = 1200, .dropDown = "ddtPhone_Number_Types",
                              .autoDropDown = true},
                             {.caption = "Number", .field = "pph_phone_number", .width = 2500, .mask = "###-###-#### ############"}}}),
    };
}

void PersonOrgPhones::setUp()
{
    // The id is not typed by the user; validate fills it in for a new row.
    grdtPersons_Phone_Numbers->column(0)->setVisible(false);
    grdtPersons_Phone_Numbers->setToolTip(kPhonesTip);
    grdtPersons_Phone_Numbers->setProperty("Tag", kPhonesTip);
}

void PersonOrgPhones::setPair(GridPair& pair, Refuse refuse)
{
    // The pair is kept by address, so it must outlive the calls made here.
    mPair = &pair;
    mRefuse = std::move(refuse);
    pair.msGridErrorTitle = kPhonesCaption;
    pair.meConflict = GridPair::Conflict::ShowCurrent;
    pair.mbDataErrorsToHandler = true;
    pair.msDataErrorTitle = QStringLiteral("Persons Phone Numbers");
    pair.miFirstEditableCol = 1;
    pair.mbNoDuplicate = true; // Duplicate copies the person's tagged boxes, never phone rows
}

void PersonOrgPhones::obtain()
{
    grdtPersons_Phone_Numbers->setToolTip(QString());
    // A read-only screen's lock holds over these.
    grdtPersons_Phone_Numbers->permissions().setAllowAddNew(true);
    grdtPersons_Phone_Numbers->permissions().setAllowUpdate(true);
    datPersons_Phone_Numbers->setRecordSource(phonesOf(mPerson.id()));
    // The new query takes effect for the rows with this refresh, so it follows setRecordSource.
    datPersons_Phone_Numbers->refresh();
}

void PersonOrgPhones::empty()
{
    grdtPersons_Phone_Numbers->setToolTip(kPhonesTip);
    // The condition is never true, so the query yields the table's columns and no rows.
    datPersons_Phone_Numbers->setRecordSource(eng::SqlFragment(" SELECT * FROM tbl_zefra_persons_phone_numbers WHERE 1 <> 1 "));
    datPersons_Phone_Numbers->refresh();
    grdtPersons_Phone_Numbers->permissions().setAllowAddNew(false);
    grdtPersons_Phone_Numbers->permissions().setAllowUpdate(false);
}

// The grid holds the carried rows as changed so: it keeps them, and reads that person's rows
// whenever it reads again.
void PersonOrgPhones::followId(const QVariant& id) { datPersons_Phone_Numbers->setRecordSource(phonesOf(id)); }

// Selector 0 checks type and number in that order, 1 the type, 2 the number; any other value
// passes. The first fault ends the check, so one message is shown at a time.
bool PersonOrgPhones::mbIsValid(int sel)
{
    if (sel < 0 || sel > 2)
        return true;
    const QString title = kPhonesCaption + QStringLiteral(" -- Edit Warning");
    ui::RecordGrid* grid = grdtPersons_Phone_Numbers;
    try {
        // Comes before the field checks and applies to selectors 0 to 2, so even a correct phone
        // row is refused while the person is unsaved. The wording depends on whether the row is
        // new or changed.
        if (mPerson.pending()) {
            gSound_Beep(1);
            const QString start = grid->onAddNewRow() ? QStringLiteral("A '") + kPhonesCaption + QStringLiteral("' cannot be added ")
                                                      : QStringLiteral("'") + kPhonesCaption + QStringLiteral("' changes cannot be applied ");
            ui::msgBox(start + QStringLiteral("until all other pending changes are commited."), ui::OKOnly | ui::Critical, title);
            mPerson.setValidationFailed(true);
            return false;
        }
        // A row another workstation deleted reads blank where nothing was typed: its write reports it.
        if (datPersons_Phone_Numbers->recordDeleted())
            return true;
        if (sel == 0 || sel == 1) {
            const QString type = grid->column(1)->text();
            const QString caption = grid->column(1)->caption();
            if (type.isEmpty())
                return mRefuse(1, gsMsg_MustEnter(caption), title);
            // Reached with a non-empty type, so a blank one gets the "must enter" message instead
            // of this one.
            if (!gbPickList_Contains(datPhone_Number_Types, QStringLiteral("phone_number_type"), type))
                return mRefuse(1, gsMsg_MustSelectExisting(caption), title);
        }
        if (sel == 0 || sel == 2) {
            const QString number = grid->column(2)->text().trimmed();
            // The mask's literals alone are no number.
            QString digits = number;
            // The stripped copy serves this test alone. "___-___-____" becomes empty and is
            // refused; "555-123-4567" becomes "5551234567" and passes.
            digits.remove(QLatin1Char('-')).remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
            if (digits.isEmpty())
                return mRefuse(2, gsMsg_MustEnter(grid->column(2)->caption()), title);
        }
    } catch (const eng::RaisedError& e) {
        // An engine failure during the check is reported here and counts as a refusal.
        gError_Handler(e.number(), mPerson.caption + QStringLiteral(".mbPersons_Phone_Numbers_IsValid_Error"));
        return false;
    }
    return true;
}

ui::Validation PersonOrgPhones::validate(int action, bool save)
{
    // Without a save or a pending row there is nothing to check, and the action goes back
    // unchanged.
    if (!save || !mbHoldsPending())
        return {action, save};
    if (!mbIsValid(0)) {
        // mbIsValid has already told the user why, so the error that follows the cancel is marked
        // to be skipped.
        mPair->mError_IgnoreNext.skipNext();
        mPerson.setValidationFailed(true);
        return {ui::DataActionCancel, false};
    }
    mPerson.setValidationFailed(false);
    try {
        ui::RowEdit* edit = datPersons_Phone_Numbers->rowEdit();
        if (grdtPersons_Phone_Numbers->onAddNewRow())
            edit->setCell(0, mPerson.id());
        // The mask's unused extension leaves blanks behind: a number is stored without them, so
        // that the same number typed twice is the same row.
        const QString typed = grdtPersons_Phone_Numbers->column(2)->text();
        // Written back when trimming changes something: "555-123-4567   " is stored as
        // "555-123-4567", while blanks inside the text stay.
        if (typed.trimmed() != typed)
            edit->setCell(2, typed.trimmed());
        // Blank cells are stored as Null (and then refused by the table as the required fields).
        gGrid_BlankCellsToNull(grdtPersons_Phone_Numbers);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), mPerson.caption + QStringLiteral(".datPersons_Phone_Numbers_Validate"));
    }
    return {action, save};
}

// The number is checked after the type has passed, so leaving the row brings up one refusal at
// most. With nothing pending, leaving is free.
bool PersonOrgPhones::mbLeaveRefused() { return mbHoldsPending() && (!mbIsValid(1) || !mbIsValid(2)); }

ui::Answer PersonOrgPhones::refusePending(ui::Answer answer)
{
    // With no person changes pending, the caller's answer passes through untouched.
    if (!mPerson.pending())
        return answer;
    mPair->mError_IgnoreNext.skipNext();
    gSound_Beep(1);
    ui::msgBox(QStringLiteral("A '") + kPhonesCaption + QStringLiteral("' cannot be added until all other pending changes are commited."),
               ui::OKOnly | ui::Critical, kPhonesCaption + QStringLiteral(" -- Warning"));
    return ui::Answer::Cancel;
}

ui::Answer PersonOrgPhones::columnUpdate(int col, ui::Answer answer)
{
    // The editable column indexes equal the selectors of mbIsValid, so col is handed on as it is.
    if (col != 1 && col != 2)
        return answer;
    return mbIsValid(col) ? ui::Answer::GoOn : ui::Answer::Cancel;
}

bool PersonOrgPhones::mbHoldsPending() const { return datPersons_Phone_Numbers->rowEdit()->holdsPending(); }

// True means no row is left to write, either because none was pending or because the commit
// succeeded. On false the focus is in the grid, so the user is back at the row.
bool PersonOrgPhones::mbWritePending()
{
    if (!mbHoldsPending())
        return true;
    try {
        // A commit can fail by returning false or by throwing; the thrown error is reported here,
        // the false result just moves the focus.
        if (datPersons_Phone_Numbers->rowEdit()->commit())
            return true;
    } catch (const eng::RaisedError& e) {
        grdtPersons_Phone_Numbers->setFocus();
        reportError(e);
        return false;
    }
    grdtPersons_Phone_Numbers->setFocus();
    return false;
}

void PersonOrgPhones::takeBack()
{
    // A failure to undo is reported and not passed on, so callers get no sign of it.
    try {
        datPersons_Phone_Numbers->rowEdit()->takeBackRecord(ui::RowEdit::Show::Current);
    } catch (const eng::RaisedError& e) {
        reportError(e);
    }
}

bool PersonOrgPhones::owns(const QObject* control) const
{
    // Compares addresses; the type list and its drop-down are not counted as owned.
    return control == grdtPersons_Phone_Numbers || control == datPersons_Phone_Numbers;
}

void PersonOrgPhones::reportError(const ReportedError& error)
{
    // Needs setPair to have run, because the skip states of the pair are handed to the handler.
    gError_ByControl_Grid(error, mPair->mError_IgnoreNext, mPair->mGrid_LostFocus_Skip, datPersons_Phone_Numbers,
                          grdtPersons_Phone_Numbers, nullptr, {kPhonesCaption, true});
}

} // namespace zefra
