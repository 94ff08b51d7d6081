#pragma once

#include "foundation/SearchCombo.h"
#include "platform/engine/SqlFragment.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QToolBar;
class QWidget;

namespace platform::ui {
class DataCombo;
class DataControl;
} // namespace platform::ui

// The person search combos: a name combo over the persons by composed name and an id combo over
// the same persons by id, each following the search combos' arming rule (SearchCombo). A choice in
// either brings both data controls and the other combo to the chosen person, unless changes are
// pending. The person is always found by its id, never by the
// composed name, which two persons may share.
namespace zefra {

// The persons' record source of the search lists: every column plus the display columns
// xp_person_id (000-00-0000), xName_LastFirstMid and the mm/dd/yyyy dates, with the condition
// (empty: all persons), ordered by composed name and id, or by id alone.
platform::engine::SqlFragment gsPersons_RecordSource(const platform::engine::SqlFragment& where, bool byId);

// Moves the data control to its first row whose column equals the value (bound, through the
// engine's find). False when there is none or the move was cancelled (the record's Validate
// refused); the data control then stays where it was.
bool gbDataControl_MoveToValue(platform::ui::DataControl* dat, const QString& column, const QVariant& value);

// What a screen hands over. The column names differ by screen: the instructor screens list
// pi_person_id and pi_name_last_first_mi.
struct PersonSearchControls {
    platform::ui::DataCombo* cbosSearch_Persons = nullptr;    // over datPersons (by name)
    platform::ui::DataCombo* cbosSearch_PersonsSSN = nullptr; // over datPersonsSSN (by id)
    platform::ui::DataControl* datPersons = nullptr;
    platform::ui::DataControl* datPersonsSSN = nullptr;
    QString caption;                                             // for the error source
    QString idColumn = QStringLiteral("p_person_id");            // the key both lists share
    QString nameColumn = QStringLiteral("xName_LastFirstMid");   // the name combo's text
    QString idListNameColumn = QStringLiteral("p_name_last_first_mi"); // the name the id list shows
};

// Puts the data control and the two searches, each after its caption, into the record toolbar: a
// caption as wide as its text, the id search as wide as an id, the name search the rest of the bar.
void gPersonSearchBar_Add(QToolBar* tb, QWidget* dat, QWidget* nameCaption, QWidget* byName, QWidget* idCaption,
                          QWidget* byId);

class PersonSearchCombos : public QObject {
    Q_OBJECT
public:
    PersonSearchCombos(QObject* parent, const PersonSearchControls& controls);

    // Hooks of the screen: pending changes (a new person, an edit, a changed detail row) stop a
    // choice; the flag of a refused save (the person's Validate) is the screen's own: read through
    // validationFailed, spent through clearValidationFailed.
    std::function<bool()> pendingChanges;
    std::function<bool()> validationFailed;
    std::function<void()> clearValidationFailed;

    // The variants of other screens: idChosen replaces the id synchronisation (a screen whose id
    // combo runs procedures of its own); afterSync runs at the end of each synchronisation that got
    // there (a screen that clears its grid's selected rows); mbSkipNextSync lets the next name
    // synchronisation pass once.
    std::function<void()> idChosen;
    std::function<void()> afterSync;
    bool mbSkipNextSync = false;

    // Connects the combos' focus, key and pick events.
    void attach();
    // Each combo's rule, after attach (the screens whose lists move on closing say so there).
    SearchCombo* nameSearch() const { return mByName; }
    SearchCombo* idSearch() const { return mById; }
    // After attach: a choice in either combo refused by pending changes says why; the id combo
    // then shows the id of the person still shown, not an id typed into it.
    void setRefused(const std::function<void()>& refused);

    // True: datPersons moves to the row chosen in the name combo; false: the name combo is
    // pointed at the current row of datPersons (after a delete).
    void m_cbosSearch_Persons_Sync(bool bMoveData);
    // After a choice in the id combo.
    void m_cbosSearch_PersonsSSN_Sync();

    // The texts the reposition of datPersons writes into both combos.
    void mShowCurrent();

    const PersonSearchControls& controls() const { return mControls; }

private:
    bool mbPending() const { return pendingChanges && pendingChanges(); }
    bool mbFailed() const { return validationFailed && validationFailed(); }
    void mClearFailed()
    {
        if (clearValidationFailed)
            clearValidationFailed();
    }
    bool mbSyncMayRun(SearchCombo* search);
    void mShowCurrentId();
    bool mbStep(const std::function<void()>& step);
    QVariant mCurrent(platform::ui::DataControl* dat, const QString& column) const;

    PersonSearchControls mControls;
    SearchCombo* mByName = nullptr;
    SearchCombo* mById = nullptr;
};

} // namespace zefra
