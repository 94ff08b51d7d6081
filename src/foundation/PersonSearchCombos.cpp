/*
 * Builds the person query and keeps two search combos, one by name and one by id, on the same
 * person as the form's record. Each combo has its own data control: a pick moves the control of
 * the combo used, then the other control is brought to the same person by id, and texts and
 * bookmarks follow. attach() must run first, as it creates the SearchCombo objects that the
 * synchronisations work with. A refused save, read through mbFailed(), cuts a synchronisation
 * short, so the order of the steps decides what the screen shows afterwards.
 */
#include "foundation/PersonSearchCombos.h"

#include "foundation/ErrorReporting.h"
#include "foundation/FormHelpers.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"

#include <QFontMetrics>
#include <QSizePolicy>
#include <QToolBar>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

// The where fragment comes without the word WHERE, so a filter's sClause fits and its
// sWhere_Clause does not. The x columns are display forms beside the raw ones from "*": the id
// 123456789 also appears as 123-45-6789 in xp_person_id.
eng::SqlFragment gsPersons_RecordSource(const eng::SqlFragment& where, bool byId)
{
    const auto date = [](const char* column) {
        // arg() fills both %1 marks, so p_review_date gets the alias xp_review_date. The %m, %d
        // and %Y are left alone because arg() only replaces a percent sign followed by a number.
        return QStringLiteral("    ,strftime('%m/%d/%Y', %1) AS x%1 ").arg(QLatin1String(column));
    };
    eng::SqlFragment sql(QStringLiteral(" SELECT "
                                        "     *  "
                                        "    ,substr(p_person_id, 1, 3) || '-' || substr(p_person_id, 4, 2) || '-' ||"
                                        "     substr(p_person_id, 6) AS xp_person_id "
                                        "    ,p_name_last_first_mi  AS xName_LastFirstMid ") +
                         date("p_date_of_birth") + date("p_review_date") + date("p_quals_updated") +
                         date("p_availability_last_updated") + QStringLiteral(" FROM tbl_zefra_persons "));
    if (!where.isEmpty()) {
        sql.append(QStringLiteral(" WHERE "));
        sql += where;
    }
    // The composed name is what the name list shows; its index keeps the list quick.
    sql.append(byId ? QStringLiteral(" ORDER BY p_person_id") : QStringLiteral(" ORDER BY p_name_last_first_mi, p_person_id"));
    return sql;
}

// False covers three cases: no recordset, no such value, or a move that moveTo() did not carry
// out.
bool gbDataControl_MoveToValue(ui::DataControl* dat, const QString& column, const QVariant& value)
{
    if (!dat->hasRecordset())
        return false;
    // The search runs on a clone, so the control stays on its record when the value is not found.
    eng::ReadRecordset find = dat->cloneRecordset();
    if (!find.findFirst(eng::Criteria::equal(column, value)))
        return false;
    const int position = find.absolutePosition();
    // When the control is already there no move is made, and so no save of pending fields is set
    // off.
    if (dat->position() == position)
        return true;
    return dat->moveTo(position);
}

// Only keeps the controls; nothing is connected until attach().
PersonSearchCombos::PersonSearchCombos(QObject* parent, const PersonSearchControls& controls)
    : QObject(parent), mControls(controls)
{
}

// Without a current record the result is an invalid QVariant, whose toString() is empty, so the
// combos filled from it go blank.
QVariant PersonSearchCombos::mCurrent(ui::DataControl* dat, const QString& column) const
{
    if (!dat->hasRecordset() || dat->bof() || dat->eof())
        return {};
    return dat->recordset().value(column);
}

void PersonSearchCombos::attach()
{
    const auto pending = [this] { return mbPending(); };
    // The steps of the synchronisation pass over their own engine errors. What reaches this catch
    // comes from code outside them, such as the reading of the current id.
    mByName = new SearchCombo(mControls.cbosSearch_Persons, {.move = [this] {
                                                                  try {
                                                                      m_cbosSearch_Persons_Sync(true);
                                                                  } catch (const eng::RaisedError& e) {
                                                                      gError_Handler(e.number(), mControls.caption +
                                                                                                     QStringLiteral(".cbosSearch_Persons_KeyPress_Error"));
                                                                  }
                                                              },
                                                              .pending = pending,
                                                              .escape = [this] { mShowCurrent(); },
                                                              .refused = {}});
    // An id is typed as it is shown, 000-00-0000; the list holds it without the dashes.
    mControls.cbosSearch_PersonsSSN->setSearchRule([](const QString& typed) { return QString(typed).remove(QLatin1Char('-')); });
    // The id combo passes over its errors.
    mById = new SearchCombo(mControls.cbosSearch_PersonsSSN, {.move = [this] {
                                                                  try {
                                                                      m_cbosSearch_PersonsSSN_Sync();
                                                                  } catch (const eng::RaisedError&) {
                                                                  }
                                                              },
                                                              .pending = pending,
                                                              .escape = [this] { mShowCurrent(); },
                                                              .refused = {}});
}

// An unarmed combo only takes the focus and arms; a refused save is spent; pending changes stop.
bool PersonSearchCombos::mbSyncMayRun(SearchCombo* search)
{
    // It takes two calls to get through: the first arms the combo and returns false, the next goes
    // on to the checks below. Pending changes stop a call but leave the combo armed.
    if (!search->armed()) {
        search->combo()->setFocus();
        search->setArmed(true);
        return false;
    }
    if (mbFailed()) {
        mClearFailed();
        return false;
    }
    return !mbPending();
}

// Runs one step of a synchronisation, passing over its failure; false when the person's save was
// refused on the way.
bool PersonSearchCombos::mbStep(const std::function<void()>& step)
{
    try {
        step();
    } catch (const eng::RaisedError&) {
    }
    return !mbFailed();
}

// With bMoveData the name combo leads and datPersons moves to the picked row. Without it
// datPersons has already moved and the combo takes over its bookmark. From there on both cases run
// alike towards the id list.
void PersonSearchCombos::m_cbosSearch_Persons_Sync(bool bMoveData)
{
    ui::DataCombo* byName = mControls.cbosSearch_Persons;
    ui::DataCombo* byId = mControls.cbosSearch_PersonsSSN;
    ui::DataControl* datPersons = mControls.datPersons;
    ui::DataControl* datPersonsSSN = mControls.datPersonsSSN;
    // The flag is good for one call and is tested before the arming, so a skipped call leaves the
    // combo as it was.
    if (mbSkipNextSync) {
        mbSkipNextSync = false;
        return;
    }
    if (!mByName)
        return;
    // A call that follows the record is no pick by the user, so it arms the combo itself;
    // otherwise mbSyncMayRun would only set the focus and stop.
    if (!bMoveData)
        mByName->setArmed(true);
    if (!mbSyncMayRun(mByName))
        return;
    // From here a failing step is passed over; a refused save ends the synchronisation.
    auto step = [this](const std::function<void()>& f) { mbStep(f); };
    // Going from person A to B by a pick, this still writes A's name. If the move below is
    // refused, the text already names the person who stays; B's name is written by the last step.
    step([&] { byName->setText(mCurrent(datPersons, mControls.nameColumn).toString()); });
    step([&] {
        if (bMoveData) {
            // Without a valid bookmark no row of the list is chosen, and the record stays where it
            // is.
            if (byName->bookmark().valid)
                datPersons->moveToBookmark(byName->bookmark());
        } else if (datPersons->hasRecordset() && !datPersons->bof() && !datPersons->eof()) {
            byName->setBookmark(datPersons->recordset().bookmark());
        }
    });
    // The lambda drops mbStep's answer, hence the separate tests after the steps. The failure
    // stays set on this way out; the next call clears it in mbSyncMayRun and ends there too.
    if (mbFailed())
        return;
    // Read only after the move, so that it is the id of the person now current; the id combo and
    // its list are set from it.
    const QVariant id = mCurrent(datPersons, mControls.idColumn);
    step([&] { byId->setText(id.toString()); });
    if (mbFailed())
        return;
    step([&] { gbDataControl_MoveToValue(datPersonsSSN, mControls.idColumn, id); });
    if (mbFailed())
        return;
    // Has to follow the move of datPersonsSSN, because the bookmark is taken from its current
    // record.
    step([&] {
        if (datPersonsSSN->hasRecordset() && !datPersonsSSN->bof() && !datPersonsSSN->eof())
            byId->setBookmark(datPersonsSSN->recordset().bookmark());
    });
    if (mbFailed())
        return;
    step([&] { byName->setText(mCurrent(datPersons, mControls.nameColumn).toString()); });
    // Reached only when the steps before the last one met no refused save. The early returns above
    // leave out afterSync, so the hook runs only after a synchronisation that went through.
    mClearFailed();
    if (afterSync)
        afterSync();
}

void PersonSearchCombos::m_cbosSearch_PersonsSSN_Sync()
{
    ui::DataCombo* byName = mControls.cbosSearch_Persons;
    ui::DataCombo* byId = mControls.cbosSearch_PersonsSSN;
    ui::DataControl* datPersons = mControls.datPersons;
    ui::DataControl* datPersonsSSN = mControls.datPersonsSSN;
    // A screen that sets idChosen takes over the pick completely: neither the arming nor the
    // pending check runs, and afterSync is not called from here.
    if (idChosen) {
        idChosen();
        return;
    }
    if (!mById || !mbSyncMayRun(mById))
        return;
    // A refused save is spent here and ends the synchronisation.
    auto step = [this](const std::function<void()>& f) {
        if (mbStep(f))
            return true;
        mClearFailed();
        return false;
    };
    // Stands outside the steps, so an engine error here ends the synchronisation and is swallowed
    // by the handler set in attach().
    byId->setText(mCurrent(datPersonsSSN, mControls.idColumn).toString());
    if (!step([&] {
            if (byId->bookmark().valid)
                datPersonsSSN->moveToBookmark(byId->bookmark());
        }))
        return;
    // The id list has moved by now, so this is the picked person. datPersons still stands on the
    // person being left until the move by id below.
    const QVariant id = mCurrent(datPersonsSSN, mControls.idColumn);
    if (!step([&] { byName->setText(mCurrent(datPersonsSSN, mControls.idListNameColumn).toString()); }))
        return;
    // By id: the composed name may be shared by another person. This move saves or refuses the
    // pending fields of the person being left.
    if (!step([&] { gbDataControl_MoveToValue(datPersons, mControls.idColumn, id); }))
        return;
    if (!step([&] {
            if (datPersons->hasRecordset() && !datPersons->bof() && !datPersons->eof())
                byName->setBookmark(datPersons->recordset().bookmark());
        }))
        return;
    // Replaces the id written at the start, which was that of the person left.
    byId->setText(mCurrent(datPersonsSSN, mControls.idColumn).toString());
    if (afterSync)
        afterSync();
}

// Call it after attach(), since both search combos are used without a test. The id combo first
// goes back to the id of the person who stays, then the screen's hook runs if there is one. The
// lambda holds its own copy of the hook.
void PersonSearchCombos::setRefused(const std::function<void()>& refused)
{
    mByName->setRefused(refused);
    mById->setRefused([this, refused] {
        mShowCurrentId();
        if (refused)
            refused();
    });
}

// Serves as the escape action of both combos: what was typed gives way to the person in
// datPersons, or to blanks when there is none.
void PersonSearchCombos::mShowCurrent()
{
    mControls.cbosSearch_Persons->setText(mCurrent(mControls.datPersons, mControls.nameColumn).toString());
    mShowCurrentId();
}

// Reads datPersons and not datPersonsSSN, because after a refused save the id list may already
// stand on the picked person.
void PersonSearchCombos::mShowCurrentId()
{
    mControls.cbosSearch_PersonsSSN->setText(mCurrent(mControls.datPersons, mControls.idColumn).toString());
}

void gPersonSearchBar_Add(QToolBar* tb, QWidget* dat, QWidget* nameCaption, QWidget* byName, QWidget* idCaption,
                          QWidget* byId)
{
    // Each caption as wide as its text; the id search an id of nine digits beside its drop-down
    // button; the name search takes what is left.
    gToolbarCaption_Fit(nameCaption);
    gToolbarCaption_Fit(idCaption);
    // The size hint's height stands in for the width of the drop-down button, and 12 pixels are
    // added as margin. With digits 7 pixels wide and a hint 24 high this gives 63 + 12 + 24 = 99.
    byId->setFixedWidth(QFontMetrics(byId->font()).horizontalAdvance(QStringLiteral("000000000")) + 12 +
                        byId->sizeHint().height());
    // The toolbar hands what its other items leave to the widgets that expand.
    byName->setSizePolicy(QSizePolicy::Expanding, byName->sizePolicy().verticalPolicy());
    // The order of this list is the order on the bar. QToolBar::addWidget takes ownership of the
    // widgets, so the caller must not delete them separately.
    for (QWidget* w : {dat, nameCaption, byName, idCaption, byId})
        tb->addWidget(w);
}

} // namespace zefra
