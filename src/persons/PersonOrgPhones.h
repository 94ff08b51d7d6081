#pragma once

#include "foundation/FormBuilder.h"
#include "platform/ui/GridEvents.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

namespace platform::ui {
class DataControl;
class DropDownGrid;
class RecordGrid;
struct Validation;
} // namespace platform::ui

namespace zefra {

struct GridPair;
class ReportedError;

// The person's phone numbers on Person/Org: the grid, its data control and the phone types' list;
// the row checks, what a saved row takes from its person, and the rows shown for the person.
class PersonOrgPhones : public QObject {
public:
    // What the phones ask of the person they belong to.
    struct Person {
        std::function<QVariant()> id;                   // the stored id of the person shown
        std::function<bool()> pending;                  // a new person or a changed id: no phone edit yet
        std::function<void(bool)> setValidationFailed;  // the window's flag of a refused check
        QString caption;                                // the window's, for the error sources
    };
    // A refusal shown on the grid's column (the window's record-screen refusal).
    using Refuse = std::function<bool(int col, const QString& message, const QString& title)>;

    explicit PersonOrgPhones(Person person);

    // The data controls, and the list and grid laid into the frame named.
    QList<forms::Control> lists();
    QList<forms::Control> controls(const char* frame);
    // After the build: the hidden person column and the grid's tip.
    void setUp();
    // The pair made of the grid and its data control, on which refusals are shown.
    void setPair(GridPair& pair, Refuse refuse);
    GridPair* pair() const { return mPair; }

    // The person's rows (a person shown), or none and nothing to add (no person, a new one).
    void obtain();
    void empty();
    // The person's id changed and was carried into the rows by the database: they are read under it.
    void followId(const QVariant& id);

    // The row check (0: type then number; 1 type; 2 number): false with its refusal shown.
    bool mbIsValid(int sel);
    // The pair's Validate: the row checked, its person's id on a new row, the number trimmed.
    platform::ui::Validation validate(int action, bool save);
    // Leaving the grid with a row whose type or number is refused.
    bool mbLeaveRefused();
    // The grid's questions: no edit or add while the person is pending; a left column checked.
    platform::ui::Answer refusePending(platform::ui::Answer answer);
    platform::ui::Answer columnUpdate(int col, platform::ui::Answer answer);

    bool mbHoldsPending() const;
    // The pending row written before the person (false: refused or failed, the grid given the focus);
    // taken back on Undo.
    bool mbWritePending();
    void takeBack();

    bool owns(const QObject* control) const;
    void reportError(const ReportedError& error);

    platform::ui::DataControl* datPersons_Phone_Numbers = nullptr;
    platform::ui::DataControl* datPhone_Number_Types = nullptr;
    platform::ui::DropDownGrid* ddtPhone_Number_Types = nullptr;
    platform::ui::RecordGrid* grdtPersons_Phone_Numbers = nullptr;

private:
    template <class W>
    forms::Control control(W* PersonOrgPhones::*member, forms::Control c);

    Person mPerson;
    Refuse mRefuse;
    GridPair* mPair = nullptr;
};

} // namespace zefra
