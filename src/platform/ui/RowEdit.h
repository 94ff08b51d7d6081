#pragma once

#include "platform/engine/Recordset.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>

namespace platform::ui {

// What the row edit asks of the grid whose cells it holds (a record edited in boxes alone has
// none): the columns' rules for the current row, the column and row events (false: a handler
// refused, the step does not happen), and how the view follows.
class RowCells {
public:
    // The current row is the row for adding: no record of it is stored.
    virtual bool cellsOnNewRow() const = 0;
    // A column of the current row: its stored value (none on the new row), whether it may be
    // edited now, the text an edit of it starts from, what a typed text becomes in it (its mask,
    // its width), the text an ended edit is taken as (a date completed; the open editor shows it),
    // the value a text stands for.
    virtual QVariant storedCell(int col) const = 0;
    virtual bool cellEditable(int col) const = 0;
    virtual QString cellEditText(int col, const QVariant& value) const = 0;
    virtual QString cellTyped(int col, const QString& text) const = 0;
    virtual QString cellTaken(int col, const QString& text) = 0;
    virtual QVariant cellValueOfText(int col, const QString& text) const = 0;
    // The field a pending value of the column is written to (empty: none) and the value written.
    virtual QString cellField(int col) const = 0;
    virtual QVariant cellStoredForm(int col, const QVariant& value) const = 0;
    // A column set as code sets it: into its open edit, else pending (a value the view cannot show,
    // a new row it does not offer, goes nowhere).
    virtual void putCell(int col, const QVariant& value) = 0;
    // BeforeColEdit, BeforeInsert, BeforeColUpdate, AfterColUpdate, BeforeUpdate, AfterUpdate.
    virtual bool colEditAllowed(int col, int keyAscii) = 0;
    virtual bool insertAllowed() = 0;
    virtual bool colUpdateAllowed(int col, const QVariant& oldValue) = 0;
    virtual void colUpdated(int col) = 0;
    virtual bool rowUpdateAllowed() = 0;
    virtual void rowUpdated() = 0;

    // The open cell's editor goes (revert: its text given up), or stays after a refusal of its
    // column; the row and its edit mark show anew; the record was written; the record current in
    // the data control shows (it moved, or was read again).
    virtual void cellEditClosed(bool revert) = 0;
    virtual void cellEditRefused(int col) = 0;
    virtual void rowShown() = 0;
    virtual void rowWritten() = 0;
    virtual void recordShown() = 0;

protected:
    ~RowCells() = default;
};

// What the row edit asks of the record it edits (the data control).
class RowRecord {
public:
    // The current record is a new one (added in boxes, or the new row shown).
    virtual bool recordIsNew() const = 0;
    // The record's edit or add is begun (by a change here, or by code writing to the record).
    virtual bool recordEditing() const = 0;
    // The first pending change (the recordset's edit or add begins) and the last one gone.
    virtual void rowEditStarted(bool adding) = 0;
    virtual void rowEditDropped() = 0;
    // A check refused a step (no error follows).
    virtual void rowRefused() = 0;
    // The record was taken back: the recordset's edit ends and every bound box shows the record
    // again, in place (the new row empty) or as the record current in the data control.
    virtual void rowTakenBack(bool showCurrent) = 0;
    // Writes what is pending (Validate first); false when refused. An engine failure throws.
    virtual bool commitRow() = 0;
    // Deletes a stored record (at: one of the recordset's, its pending changes dropped first; none:
    // the current one) and shows the record after it; false when Validate cancelled. An engine
    // failure throws. Only the row edit's delete calls it.
    virtual bool deleteRecord(const engine::Bookmark& at) = 0;

protected:
    ~RowRecord() = default;
};

// The edit of one data control's current record, as the cells of its grid and its bound boxes hold
// it until it is written or taken back. No widgets: the grid shows it and turns keys and clicks
// into calls on it, the data control writes it, and the screens ask it what the row holds.
//
// A cell holds its open edit's text, else its pending value, else what is stored. A box is known
// by the number its data control gave it; the box itself holds its value, the row edit whether it
// changed. A pick from a list writes through the same calls as typing (setCell, changeBox), so a
// take-back knows no difference between them; what shows beside a cell or box without being bound
// (a picked person's contact data) is shown again from the row on takenBack.
class RowEdit : public QObject {
    Q_OBJECT
public:
    explicit RowEdit(QObject* parent = nullptr);

    void setRecord(RowRecord* record) { mRecord = record; }
    // The grid whose cells this is; a new one starts with nothing pending.
    void setCells(RowCells* cells);
    RowCells* cells() const { return mCells; }

    // The current row is the row for adding (with no grid: the record is a new one).
    bool onNewRow() const;

    // ---- cells ----
    // Begins the edit of a cell as a typed key or a click does (BeforeColEdit, and BeforeInsert on
    // the new row's first edit); false when the cell cannot be edited or a handler refused.
    bool beginCell(int col, int keyAscii = 0);
    // The open cell's text as typed; false when nothing changed.
    bool typeInCell(const QString& text);
    // Ends the open cell's edit: its value becomes pending once BeforeColUpdate lets it (false
    // keeps the edit open with its text), then AfterColUpdate.
    bool endCell();
    // Takes back the open cell's edit: the cell holds what it held before.
    void takeBackCell();
    // A cell changed from code (a pick, a rule filling it): pending, as a typed edit is.
    void setCell(int col, const QVariant& value);
    // The program gives the new row a value (a default): set as code sets the column, pending and
    // written with the row, but no change of the user's. On a stored row it is an edit.
    void setDefault(int col, const QVariant& value);
    // The value just set was such a default.
    void markDefault(int col, const QVariant& value);
    // The cells' edits and a pending add dropped (the boxes keep theirs).
    void dropCells();
    // The row for adding was entered: it holds nothing of an earlier add.
    void newRowEntered();
    // The cells were laid out anew (a column went, the rows were read again): nothing of them is
    // pending, and no event is raised.
    void forgetCells();
    void resetCells();

    bool cellEditing() const { return mEditing; }
    int editCol() const { return mEditing ? mEditCol : -1; }
    QString editText() const { return mEditText; }
    // The open cell's edit is ended and its column check runs.
    bool cellChecking() const { return mChecking; }
    // What a cell of the current row holds: its open edit, its pending value or the stored one.
    QVariant cell(int col) const;
    bool pendingCell(int col, QVariant* value) const;
    // A cell holds a change (pending, or an open edit with a typed text).
    bool cellsChanged() const;
    // BeforeInsert passed for the new row.
    bool addStarted() const { return mAddStarted; }

    // ---- boxes ----
    // A bound box changed (typed or set by code); the first change begins the record's edit.
    void changeBox(int box);
    // A box's changed flag as code sets it (no event), and forgotten when it is unbound.
    void setBoxChanged(int box, bool changed);
    bool boxChanged(int box) const { return mBoxes.contains(box); }
    bool boxesChanged() const { return !mBoxes.isEmpty(); }

    // ---- the record ----
    // Anything pending: a cell or a box holds a change. A row shown without its edit mark holds
    // nothing pending.
    bool holdsPending() const { return cellsChanged() || boxesChanged(); }
    // A change of the user's: a cell holds a value other than the default the program gave it, an
    // open edit was typed into, or a box changed.
    bool holdsUserChange() const;
    // The grid's new row holds nothing of the user's (a record added in boxes alone was added by
    // the user: its add is pending).
    bool untouchedNewRow() const { return mCells && mCells->cellsOnNewRow() && !holdsUserChange(); }
    // The cells are a new record to add (the new row, begun or holding a value).
    bool isAdding() const;

    // Esc, as database forms take it: with a drop-down list open it closes the list (the view
    // does that); while a cell is being edited it takes back that cell; on a row with no cell in
    // edit it takes back the whole record, its cells and every box bound to it.
    enum class Escape { CloseList, TakeBackCell, TakeBackRecord, Nothing };
    Escape escape(bool listOpen);
    // Takes back the record: the open cell, every cell and every box, a pending add; the boxes
    // show the record again (in place, or the record current in the data control), then takenBack.
    enum class Show { InPlace, Current };
    void takeBackRecord(Show show = Show::InPlace);
    // Esc in a box that edits the record (bound to it, or a pick writing one of its cells), its
    // list closed: the whole record is taken back as Esc on the row takes it, a record being added
    // given up; shown in place on a grid's row, else as the record current in the data control.
    Escape escapeInBox();

    // Commits what is pending (the open cell ended first); false when a check refused it. An
    // engine failure throws.
    bool commit();

    // Delete of the current row: an untouched new row deletes nothing stored (and asks nothing);
    // otherwise anything pending refuses it (a change of the user's, the record's edit or add
    // begun); otherwise a new row deletes nothing stored and a stored row goes.
    enum class Delete { StoredRow, NothingStored, RefusedPending };
    Delete deleteVerdict() const;
    // Deleting the current row, as every path takes it (a screen's Delete, the grid's Del key, code),
    // in the steps the caller gives: the refusal of a pending row (none: its changes go with a stored
    // row, as a grid whose BeforeDelete let them through takes it), the question before a stored row
    // goes (none: no question; false keeps it), the stored rows to delete, one after the other (none:
    // the current record), and the caller's steps around their delete (given the delete, whether the
    // rows went: a step of its own before it, a statement in one transaction with it; none: the
    // delete alone). Nothing stored is deleted for a new row, whatever rows were selected before it.
    // The record's own delete is reached only here. True when the stored rows went.
    struct DeleteSteps {
        std::function<void()> refuse = {};
        std::function<bool()> confirm = {};
        QList<engine::Bookmark> rows = {};
        std::function<bool(const std::function<bool()>& remove)> around = {};
    };
    bool deleteRow(const DeleteSteps& steps);

    // ---- the write (the data control) ----
    // Before the write: the open cell ended, then BeforeUpdate; false refuses the write.
    bool beforeWrite();
    void writeCells(engine::Recordset& rs) const;
    // Whether writing the cells would change the record (a new record always does).
    bool holdsChange(const engine::Recordset& rs) const;
    void boxesWritten() { mBoxes.clear(); }
    // The record was written: nothing is pending, AfterUpdate.
    void written();
    // Everything pending dropped without a take-back (a move that does not save, a refresh).
    void dropAll();
    // The current record moved or was read again.
    void showCurrent();

signals:
    // The record was taken back whole (Esc on the row, Undo, a new row dropped): what shows beside
    // its cells and boxes shows the record again.
    void takenBack();

private:
    void startChange(bool adding);
    void closeCell(bool revert);
    void rowShown();

    RowRecord* mRecord = nullptr;
    RowCells* mCells = nullptr;
    QHash<int, QVariant> mPending;  // column -> value
    QHash<int, QVariant> mDefaults; // column -> value the program gave the new row
    QSet<int> mBoxes;               // the boxes that changed
    bool mAddStarted = false;
    bool mEditing = false;
    bool mDirty = false;
    bool mChecking = false;
    int mEditCol = -1;
    QString mEditText;
    QVariant mEditOld;
};

} // namespace platform::ui
