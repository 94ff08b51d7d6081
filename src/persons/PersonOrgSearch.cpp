/*
 * Runs the two person searches of a toolbar. lists() and controls() describe the widgets, and each
 * description carries a factory that creates its widget and stores the pointer in a member when
 * the form is built. place() uses those pointers and keeps the person list, which attach() then
 * passes on, so the order is build, place(), attach(). Showing, saving and deleting a person go
 * through the combos object that attach() makes.
 */
#include "persons/PersonOrgSearch.h"

#include "foundation/PersonSearchCombos.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"

#include <QLineEdit>
#include <QToolBar>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

PersonOrgSearch::PersonOrgSearch(QString caption) : mCaption(std::move(caption)) {}

// The member stays null until the form builder calls the factory. The factory holds this object's
// address, so the object must still exist when the form is built.
template <class W>
forms::Control PersonOrgSearch::control(W* PersonOrgSearch::*member, forms::Control c)
{
    c.make = [this, member](QWidget*, QWidget* parent) -> QWidget* {
        auto* w = new W(parent);
        this->*member = w;
        return w;
    };
    return c;
}

QList<forms::Control> PersonOrgSearch::lists()
{
    return {control(&PersonOrgSearch::datPersonsSSN,
                    {.name = "datPersonsSSN", .table = "tbl_zefra_persons", .source = gsPersons_RecordSource({}, true)})};
}

QList<forms::Control> PersonOrgSearch::controls(const char* personList)
{
    using S = PersonOrgSearch;
    return {
        control(&S::txtSearch_Persons, {.name = "txtSearch_Persons", .at = {0, 0, 1200, 285}}),
        control(&S::cbosSearch_Persons, {.name = "cbosSearch_Persons", .at = {0, 0, 3000, 285}, .data = personList,
                                         .columns = {{.caption = "Name (Last, First Middle Initial)", .field = "xName_LastFirstMid", .width = 3000},
                                                     {.caption = "Person ID", .field = "p_person_id", .width = 1200, .format = "000-00-0000"}},
                                         .listField = "xName_LastFirstMid"}),
        control(&S::txtPersonID, {.name = "txtPersonID", .at = {0, 0, 1000, 285}}),
        control(&S::cbosSearch_PersonsSSN, {.name = "cbosSearch_PersonsSSN", .at = {0, 0, 1515, 285}, .data = "datPersonsSSN",
                                            .columns = {{.caption = "Person ID", .field = "p_person_id", .width = 1200, .format = "000-00-0000"},
                                                        {.caption = "Name (Last, First Middle Initial) ", .field = "p_name_last_first_mi", .width = 3000}},
                                            .listField = "p_person_id"}),
    };
}

void PersonOrgSearch::place(QToolBar* tb, ui::DataControl* datPersons)
{
    mPersons = datPersons;
    datPersonsSSN->setCaption(QStringLiteral("Person"));
    txtSearch_Persons->setText(QStringLiteral("Name Search:"));
    txtPersonID->setText(QStringLiteral("ID Search:"));
    // The captions are line edits that act as labels: no typing, no frame, and no focus by Tab or
    // click.
    for (QLineEdit* caption : {txtSearch_Persons, txtPersonID}) {
        caption->setReadOnly(true);
        caption->setFrame(false);
        caption->setFocusPolicy(Qt::NoFocus);
    }
    gPersonSearchBar_Add(tb, datPersons, txtSearch_Persons, cbosSearch_Persons, txtPersonID, cbosSearch_PersonsSSN);
}

void PersonOrgSearch::attach(Hooks hooks)
{
    // The pointers are handed over as they stand now, so the build and place() must come first.
    mCombos = new PersonSearchCombos(this, {cbosSearch_Persons, cbosSearch_PersonsSSN, mPersons, datPersonsSSN, mCaption});
    mCombos->pendingChanges = std::move(hooks.pending);
    mCombos->validationFailed = std::move(hooks.validationFailed);
    mCombos->clearValidationFailed = std::move(hooks.clearValidationFailed);
    mCombos->attach();
    mCombos->setRefused(hooks.refused);
}

// The same source as in lists(), where the empty fragment stands for no condition.
void PersonOrgSearch::setFilter(const eng::SqlFragment& where) { datPersonsSSN->setRecordSource(gsPersons_RecordSource(where, true)); }

bool PersonOrgSearch::mbHoldsPending() const { return datPersonsSSN->rowEdit()->holdsPending(); }

void PersonOrgSearch::showCurrent()
{
    // Reading the name can raise when no record is current. A blank name, such as that of a row
    // still being filled in, leaves both combos as they were.
    try {
        const QVariant name = mPersons->recordset().value(QStringLiteral("xName_LastFirstMid"));
        if (!name.toString().trimmed().isEmpty())
            mCombos->mShowCurrent();
    } catch (const eng::RaisedError&) {
        // No current record: nothing to show.
    }
}

void PersonOrgSearch::showSaved(const QString& id)
{
    // The name search runs over the person list itself and can take its bookmark directly. The ID
    // search has a recordset of its own, which is read again first so that a new id can be found,
    // and then supplies its own bookmark. An id missing there, for instance under a filter, leaves
    // that combo's bookmark alone.
    cbosSearch_Persons->setBookmark(mPersons->recordset().bookmark());
    datPersonsSSN->refresh();
    if (gbDataControl_MoveToValue(datPersonsSSN, QStringLiteral("p_person_id"), id))
        cbosSearch_PersonsSSN->setBookmark(datPersonsSSN->recordset().bookmark());
    mCombos->mShowCurrent();
}

void PersonOrgSearch::afterDelete() { mCombos->m_cbosSearch_Persons_Sync(false); }

} // namespace zefra
