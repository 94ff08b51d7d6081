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

class RowEdit;

// The rules of the columns whose current row the row edit holds (the grid's columns; a record
// edited in boxes alone has none): whether that row is the row for adding, and for each column its
// stored value, whether it may be edited now, the text an edit of it starts from, what a typed text
// becomes in it (its mask, its width), the text an ended edit is taken as (a date completed), the
// value a text stands for, the field its pending value is written to (empty: none), the value
// written and the column that shows a field. Nothing here is the view's: the view follows the row
// edit's signals.
class RowColumns {
public:
    virtual bool onNewRow() const = 0;
    // A row is current and the column is one of it (a value set for what does not show goes nowhere).
    virtual bool cellShown(int col) const = 0;
    virtual QVariant storedCell(int col) const = 0;
    virtual bool cellEditable(int col) const = 0;
    virtual QString cellEditText(int col, const QVariant& value) const = 0;
    virtual QString cellTyped(int col, const QString& text) const = 0;
    virtual QString cellTaken(int col, const QString& text) const = 0;
    virtual QVariant cellValueOfText(int col, const QString& text) const = 0;
    virtual QString cellField(int col) const = 0;
    virtual QVariant cellStoredForm(int col, const QVariant& value) const = 0;
    // The column that shows the field (no regard to case); -1 when none does.
    virtual int cellOfField(const QString& field) const = 0;

    // The row events of the columns' grid, asked before the step (BeforeColEdit, BeforeInsert,
    // BeforeColUpdate, BeforeUpdate) and answered by the window behind it: false refuses the step.
    virtual bool cellEditBegins(int col, int keyAscii) = 0;
    virtual bool addBegins() = 0;
    virtual bool cellValueTaken(int col, const QVariant& oldValue) = 0;
    virtual bool rowWriteBegins() = 0;

protected:
    ~RowColumns() = default;

    // The columns were laid out anew (one went, the rows were read again): the row edit they are set
    // on (RowEdit::setColumns) forgets what its cells held, with no event.
    void forgetCells();

private:
    friend class RowEdit;
    RowEdit* mRowEdit = nullptr; // the row edit these are the columns of
};

// What a row held, kept before a write whose unit may roll back, and held again after it did: the
// cells', boxes' and fields' edits as they were (no open edit: the write ended it).
struct RowHeld {
    QHash<int, QVariant> pending;
    QHash<int, QVariant> boxCells;
    QHash<int, QVariant> defaults;
    QSet<int> boxes;
    QHash<QString, QVariant> fields;
    bool addStarted = false;
    bool addBegun = false;
};

// What the row edit asks of the record it edits (the data control), and the record's writes of
// the row: the write side of its own row edit (the one made for it) is reached only here.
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
    // Fails (the engine's error) when the field cannot take the value: no such field, one that
    // cannot be updated, a value it cannot hold. Writes nothing.
    virtual void checkField(const QString& field, const QVariant& value) const = 0;
    // The record was taken back: the recordset's edit ends and every bound box shows the record
    // again, in place (the new row empty) or as the record current in the data control.
    virtual void rowTakenBack(bool showCurrent) = 0;
    // Validate with the action (save: the row holds a change), then the write of what is pending,
    // or its drop when Validate does not save; false when cancelled. An engine failure throws.
    virtual bool writeRow(int action, bool save) = 0;
    // The write asked for (the Update verb's): a new record written becomes the current one.
    virtual bool commitRow() = 0;
    // Deletes stored records (rows: of the recordset, all of them or none, pending changes dropped
    // first; none: the current one) and shows the record after them; false when Validate cancelled.
    // An engine failure throws, nothing deleted. Only the row edit's delete calls it.
    virtual bool deleteRecords(const QList<engine::Bookmark>& rows) = 0;

protected:
    ~RowRecord() = default;

    // The write side of this record's row edit (RowEdit's): what the record writes and says it wrote.
    void writeFields(engine::Recordset& rs) const;
    void writeCells(engine::Recordset& rs) const;
    void dropFields();
    void boxesWritten();
    void written();
    RowHeld held() const;
    void restore(const RowHeld& held);
    void dropAll();
    // A box's changed flag as the record sets it (the record shown in it, a value written in its
    // place), and forgotten when it is unbound: no event.
    void setBoxChanged(int box, bool changed);
    // A box bound to the field a cell shows was changed last: the cell shows the box's value (as
    // that text typed into it) and holds nothing of its own; the box's value is the one written.
    void showBoxInCell(int col, const QVariant& value);

private:
    friend class RowEdit;
    RowEdit* mRowEdit = nullptr; // the row edit made for this record
};

// The edit of one data control's current record, as the cells of its grid and its bound boxes hold
// it until it is written or taken back. No widgets: the grid shows it and turns keys and clicks
// into calls on it, the data control writes it, and the screens ask it what the row holds and make
// every write, commit, take-back and delete of the row through it.
//
// A cell holds its open edit's text, else its pending value, else what is stored. A box is known
// by the number its data control gave it; the box itself holds its value, the row edit whether it
// changed. A field of the record that no cell shows, set by code (an audit stamp, a composed name, a
// box's value in the form the field stores), is pending here too, until the row is written or
// taken back: the record holds no second store of pending values. A field that both a cell and a
// box show has one pending value, the one changed last: a cell taking a value says so (cellSet) and
// the box shows it, unchanged; a box changed shows in the cell (RowRecord::showBoxInCell) and the
// cell gives up what it held. A pick from a list writes through the same calls as typing (setCell, changeBox), so a
// take-back knows no difference between them; what shows beside a cell or box without being bound
// (a picked person's contact data) is shown again from the row on takenBack.
//
// The view (the grid) observes it: its column and row events, the open cell's editor closing or
// kept after a refusal, its text set by the row edit, the row shown anew, the row written, the
// current record shown.
class RowEdit : public QObject {
    Q_OBJECT
public:
    // The row edit of the record (its one writer, RowRecord's write side); a record has one.
    explicit RowEdit(RowRecord* record, QObject* parent = nullptr);
    ~RowEdit() override;

    // The columns whose cells this is; new ones start with nothing pending.
    void setColumns(RowColumns* columns);
    RowColumns* columns() const { return mColumns; }

    // The current row is the row for adding (with no grid: the record is a new one).
    bool onNewRow() const;

    // ---- what the row holds: one state, asked by every check ----
    // Nothing; only what the program put into the new row (its defaults: no edit mark, no close
    // guard, not written, deleted without a question); an add begun with nothing of the user's yet
    // (a record added in boxes, a duplicated row); a change (typed or set by code into a cell or a
    // box, or written to the stored record by code).
    enum class Pending { Nothing, Defaults, AddBegun, Change };
    Pending pending() const;
    // The row holds an add begun or a change: the edit mark, the close guard, the refusal of a
    // delete, the write on leaving the grid and before a move.
    bool holdsPending() const { return pending() >= Pending::AddBegun; }
    // A change of the user's: a cell holds a value other than the default the program gave it, an
    // open edit was typed into, or a box changed.
    bool holdsUserChange() const;
    // A cell holds a change of the user's (pending, or an open edit with a typed text).
    bool cellsChanged() const;
    // The grid's new row holds nothing of the user's.
    bool untouchedNewRow() const { return mColumns && mColumns->onNewRow() && pending() <= Pending::Defaults; }
    // The cells are a new record to add (the new row, begun or holding a value).
    bool isAdding() const;

    // ---- cells ----
    // Begins the edit of a cell as a typed key or a click does (BeforeColEdit, and BeforeInsert on
    // the new row's first edit); false when the cell cannot be edited or a handler refused.
    bool beginCell(int col, int keyAscii = 0);
    // The open cell's text as typed; false when nothing changed (the text it already holds is none).
    bool typeInCell(const QString& text);
    // Ends the open cell's edit: its value becomes pending once BeforeColUpdate lets it (false
    // keeps the edit open with its text), then AfterColUpdate.
    bool endCell();
    // Within BeforeColUpdate, with its cancel: the refused cell keeps its old value rather than the
    // text typed. The edit stays open on the old value, holding no change of the user's, so the
    // focus stays in the cell (a screen whose column checks give the old value back).
    void keepOldValue() { mKeepOld = mChecking; }
    // Takes back the open cell's edit: the cell holds what it held before.
    void takeBackCell();
    // A cell changed from code (a pick, a rule filling it): pending, as a typed edit is; into the
    // open edit when it is that cell's.
    void setCell(int col, const QVariant& value);
    // The same, given the text the cell shows (a value item's text gives its value).
    void setCellText(int col, const QString& text);
    // The program gives the new row a value (a default): pending and written with the row once the
    // user changes it, but no change of the user's, into an open edit of it too. On a stored row it
    // is an edit.
    void setDefault(int col, const QVariant& value);
    // The value just set was such a default.
    void markDefault(int col, const QVariant& value);
    // A field of the record set from code: its cell when a column shows the field (setCell), else
    // pending here for the field, written with the row and gone with it; a field set again holds its
    // last value. A value the field cannot take fails at once (the engine's error), nothing set.
    void setField(const QString& field, const QVariant& value);
    // The value pending for a field no cell shows.
    bool pendingField(const QString& field, QVariant* value) const;
    // The cells' edits and a pending add dropped (the boxes keep theirs).
    void dropCells();
    // The row for adding was entered: it holds nothing of an earlier add.
    void newRowEntered();
    void resetCells();

    bool cellEditing() const { return mEditing; }
    int editCol() const { return mEditing ? mEditCol : -1; }
    QString editText() const { return mEditText; }
    // The open cell's edit is ended and its column check runs.
    bool cellChecking() const { return mChecking; }
    // What a cell of the current row holds: its open edit, its pending value or the stored one.
    QVariant cell(int col) const;
    bool pendingCell(int col, QVariant* value) const;
    // BeforeInsert passed for the new row.
    bool addStarted() const { return mAddStarted; }

    // ---- boxes ----
    // A bound box changed (typed or set by code); the first change begins the record's edit.
    void changeBox(int box);
    bool boxChanged(int box) const { return mBoxes.contains(box); }
    bool boxesChanged() const { return !mBoxes.isEmpty(); }

    // ---- the record ----
    // A duplicated row, or an add the program begins for the user: pending as an add begun, with
    // nothing of the user's in it yet.
    void beginAdd();
    // The Add verb's add on a screen that holds its other verbs while it lasts: it lasts until the
    // write asked for succeeds, a take-back of the Undo verb or the screen ends it; a row written by
    // a move leaves it open.
    void openAdd() { mAddOpen = true; }
    void closeAdd() { mAddOpen = false; }
    bool addOpen() const { return mAddOpen; }

    // Esc, as database forms take it: with a drop-down list open it closes the list (the view
    // does that); while a cell is being edited it takes back that cell; on a row with no cell in
    // edit it takes back the whole record, its cells and every box bound to it.
    enum class Escape { CloseList, TakeBackCell, TakeBackRecord, Nothing };
    Escape escape(bool listOpen);
    // Takes back the record: the open cell, every cell and every box, a pending add; the boxes
    // show the record again (in place, or the record current in the data control: Undo), then
    // takenBack.
    enum class Show { InPlace, Current };
    void takeBackRecord(Show show = Show::InPlace);
    // Esc in a box that edits the record (bound to it, or a pick writing one of its cells), its
    // list closed: the whole record is taken back as Esc on the row takes it, a record being added
    // given up; shown in place on a grid's row, else as the record current in the data control.
    Escape escapeInBox();

    // The write asked for (Update, the save before a menu, leaving the grid, a master's move):
    // the open cell ended, then what is pending written; nothing written while nothing is pending
    // (the program's defaults alone are nothing). False when a check refused it. An engine failure
    // throws. A row that held something pending and passed is saved (the signal).
    bool commit();
    // A write asked for runs: the record's Validate knows it from a move's or a close's.
    bool writeAsked() const { return mWriteAsked; }
    // Before the record is left or written (a move, Add, a close, the data control's Update): a cell
    // holding a change is ended and BeforeUpdate asked, then the record's Validate with the action
    // and the write; a row holding only the program's defaults is not written, and goes with the
    // move. False when a check refused it. An engine failure throws.
    bool commit(int action);

    // A stored row whose only change is in its boxes (no cell, no add).
    bool onlyBoxesChanged() const;

    // The last column commit was refused by a column check (BeforeColUpdate), and has not been
    // forgotten since: a column commit that passes, a write asked for with a change to write (its
    // row checks run) and forgetColumnRefused end it; a take-back does not (a screen's close guard
    // refuses once after it).
    bool columnRefused() const { return mColumnRefused; }
    void forgetColumnRefused() { mColumnRefused = false; }

    // Delete of the current row: an untouched new row deletes nothing stored (and asks nothing);
    // otherwise anything pending refuses it (a change, an add begun, the record's edit begun by
    // code); otherwise a new row deletes nothing stored and a stored row goes.
    enum class Delete { StoredRow, NothingStored, RefusedPending };
    Delete deleteVerdict() const;
    // Deleting the current row, as every path takes it (a screen's Delete, the grid's Del key, code),
    // in the steps the caller gives: the refusal of a pending row (none: its changes go with a stored
    // row, as a grid whose BeforeDelete let them through takes it), the question before a stored row
    // goes (none: no question; false keeps it), the stored rows to delete, all of them or none (none
    // listed: the current record), and the caller's steps around their delete (given the delete, whether the
    // rows went: a step of its own before it, a statement in one transaction with it; none: the
    // delete alone). Nothing stored is deleted for a new row, whatever rows were selected before it;
    // an untouched new row goes (its defaults dropped, the record current before it shown again).
    // With boxesGo a stored row whose only change is in its boxes is no refusal: those changes are
    // taken back after the question and the row goes. The record's own delete is reached only here.
    // True when the stored rows went.
    struct DeleteSteps {
        std::function<void()> refuse = {};
        std::function<bool()> confirm = {};
        QList<engine::Bookmark> rows = {};
        std::function<bool(const std::function<bool()>& remove)> around = {};
        bool boxesGo = false;
    };
    bool deleteRow(const DeleteSteps& steps);

    // ---- the write (the data control) ----
    // Before the write: the open cell ended, then BeforeUpdate; false refuses the write.
    bool beforeWrite();
    // Whether writing the fields and the cells would change the record (a new record always does).
    bool holdsChange(const engine::Recordset& rs) const;
    using Held = RowHeld;
    // The current record moved or was read again.
    void showCurrent() { emit recordShown(); }

signals:
    // The column's value taken and the row written (AfterColUpdate, AfterUpdate): the steps its
    // columns' grid asked for before (RowColumns) are done.
    void afterColUpdate(int col);
    void afterUpdate();
    // The open cell's edit closed (revert: its text given up), or stays after a refusal of its
    // column; its text set by the row edit (a default, a value from code, a completed date: whole,
    // a masked editor too); the row and its edit mark anew; the record written; the record current
    // in the data control shown (it moved, or was read again).
    void cellEditClosed(bool revert);
    void cellEditRefused(int col);
    void editTextSet(const QString& text, bool whole);
    void rowChanged();
    // A cell took a value (its edit ended, a value from code, a default): what shows its field
    // elsewhere shows that value.
    void cellSet(int col);
    void rowWritten();
    void recordShown();
    // The write asked for (commit) ended with the row saved: the record it leaves current is the
    // one saved.
    void saved();
    // The record was taken back whole (Esc on the row, Undo, a new row dropped): what shows beside
    // its cells and boxes shows the record again.
    void takenBack();

private:
    // The write side: the record's alone (RowRecord's protected calls, on the row edit made for it;
    // its columns tell it when they were laid out anew). The words after each say what code
    // elsewhere calls instead.
    friend class RowColumns;
    friend class RowRecord;
    // A box's changed flag as its record sets it.
    void setBoxChanged(int box, bool changed);
    void showBoxInCell(int col, const QVariant& value);
    // The fields set from code, then the cells, into the record's edit.
    void writeFields(engine::Recordset& rs) const; // instead: setField(field, value), then commit()
    void writeCells(engine::Recordset& rs) const;  // instead: setCell(col, value), then commit()
    // The record's edit was given up (nothing left to write): the fields set from code go with it.
    void dropFields();   // instead: takeBackRecord()
    void boxesWritten(); // instead: commit()
    // The record was written: nothing is pending, AfterUpdate.
    void written();      // instead: commit()
    // What the row holds, and held again (no event but the row's).
    Held held() const;   // instead: pending(), pendingCell(col, &value), pendingField(field, &value)
    void restore(const Held& held); // instead: setCell(col, value), changeBox(box), setField(field, value)
    // Everything pending dropped without a take-back (a move that does not save, a refresh).
    void dropAll();      // instead: takeBackRecord()
    // The cells were laid out anew (a column went, the rows were read again): nothing of them is
    // pending, and no event is raised.
    void forgetCells();  // instead: dropCells()

    void startChange(bool adding);
    void closeCell(bool revert);
    bool anyUserCell() const;

    RowRecord* mRecord = nullptr;
    RowColumns* mColumns = nullptr;
    QHash<int, QVariant> mPending;  // column -> value
    QHash<int, QVariant> mDefaults; // column -> value the program gave the new row
    QHash<int, QVariant> mBoxCells; // column -> value of the box of its field, changed after the cell
    QHash<QString, QVariant> mFields; // field -> value set from code where no cell shows the field
    QSet<int> mBoxes;               // the boxes that changed
    bool mAddStarted = false;
    bool mAddBegun = false;
    bool mAddOpen = false;
    bool mWriteAsked = false;
    bool mEditing = false;
    bool mDirty = false;
    bool mChecking = false;
    bool mKeepOld = false;
    bool mColumnRefused = false;
    int mEditCol = -1;
    QString mEditText;
    QVariant mEditOld;
};

} // namespace platform::ui
