#pragma once

#include "foundation/FormBuilder.h"

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;
class QToolBar;

namespace platform::engine {
class SqlFragment;
}
namespace platform::ui {
class DataCombo;
class DataControl;
} // namespace platform::ui

namespace zefra {

class PersonSearchCombos;

// The two person searches of Person/Org's toolbar: the name search over the person list itself,
// the ID search over a list of the same persons by id, each after its caption; both show the person
// shown, and a choice in either brings that person.
class PersonOrgSearch : public QObject {
public:
    // What the window decides: a choice waits while something is pending; the window's flag of a
    // refused save, read and spent; what a refused choice says.
    struct Hooks {
        std::function<bool()> pending;
        std::function<bool()> validationFailed;
        std::function<void()> clearValidationFailed;
        std::function<void()> refused;
    };

    explicit PersonOrgSearch(QString caption);

    // The ID search's list, and the toolbar's captions and combos (the name search over the person
    // list named).
    QList<forms::Control> lists();
    QList<forms::Control> controls(const char* personList);
    // After the build: the captions, and the searches put into the toolbar after the person list's
    // control; then their events.
    void place(QToolBar* tb, platform::ui::DataControl* datPersons);
    void attach(Hooks hooks);

    // The ID search's list under the data filter's condition (empty: every person).
    void setFilter(const platform::engine::SqlFragment& where);
    bool mbHoldsPending() const;

    // The person shown (one with a name): both combos read it.
    void showCurrent();
    // The person shown was saved (a new one, or a changed id): the ID search's list read again and
    // both searches at the person.
    void showSaved(const QString& id);
    // After a delete: the name search at the person shown.
    void afterDelete();

    QLineEdit* txtSearch_Persons = nullptr;
    platform::ui::DataCombo* cbosSearch_Persons = nullptr;
    QLineEdit* txtPersonID = nullptr;
    platform::ui::DataCombo* cbosSearch_PersonsSSN = nullptr;
    platform::ui::DataControl* datPersonsSSN = nullptr;

private:
    template <class W>
    forms::Control control(W* PersonOrgSearch::*member, forms::Control c);

    QString mCaption;
    platform::ui::DataControl* mPersons = nullptr;
    PersonSearchCombos* mCombos = nullptr;
};

} // namespace zefra
