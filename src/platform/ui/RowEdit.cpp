/*
 * Keeps the unsaved state of one record, as grid cells, bound boxes and code hold it, until the
 * record writes it or it is taken back. An open cell edit lives as text in mEditText; endCell
 * turns it into a value in mPending once the columns accept it. RowColumns supplies the rules and
 * vetoes for cells, while RowRecord starts, writes and drops the actual edit. The checks, the
 * escape steps and the delete verdict all derive from the same hashes and flags, so a method that
 * changes them has to keep them consistent before it emits.
 */
#include "platform/ui/RowEdit.h"

#include "platform/engine/Recordset.h"

#include <QScopedValueRollback>

#include <utility>

namespace platform::ui {

RowEdit::RowEdit(RowRecord* record, QObject* parent) : QObject(parent), mRecord(record)
{
    if (record)
        record->mRowEdit = this;
}

// Detaching clears the columns' back link, so a later RowColumns::forgetCells does not call into a
// destroyed row edit.
RowEdit::~RowEdit() { setColumns(nullptr); }

// These forwarders need a row edit made for the record first: mRowEdit is null until the RowEdit
// constructor sets it.
void RowRecord::writeFields(engine::Recordset& rs) const { mRowEdit->writeFields(rs); }
void RowRecord::writeCells(engine::Recordset& rs) const { mRowEdit->writeCells(rs); }
void RowRecord::dropFields() { mRowEdit->dropFields(); }
void RowRecord::boxesWritten() { mRowEdit->boxesWritten(); }
void RowRecord::written() { mRowEdit->written(); }
RowHeld RowRecord::held() const { return mRowEdit->held(); }
void RowRecord::restore(const RowHeld& held) { mRowEdit->restore(held); }
void RowRecord::dropAll() { mRowEdit->dropAll(); }
void RowRecord::setBoxChanged(int box, bool changed) { mRowEdit->setBoxChanged(box, changed); }
void RowRecord::showBoxInCell(int col, const QVariant& value) { mRowEdit->showBoxInCell(col, value); }

void RowColumns::forgetCells()
{
    if (mRowEdit)
        mRowEdit->forgetCells();
}

void RowEdit::dropFields() { mFields.clear(); }
void RowEdit::boxesWritten() { mBoxes.clear(); }
// The order must match the members of RowHeld: pending, boxCells and defaults share one type, so a
// swap would compile and restore the wrong values.
RowEdit::Held RowEdit::held() const { return {mPending, mBoxCells, mDefaults, mBoxes, mFields, mAddStarted, mAddBegun}; }

void RowEdit::setColumns(RowColumns* columns)
{
    // The link is cleared only while it still points here, as the columns may have been set on
    // another row edit since.
    if (mColumns && mColumns->mRowEdit == this)
        mColumns->mRowEdit = nullptr;
    mColumns = columns;
    if (mColumns)
        mColumns->mRowEdit = this;
    // Only the cell state starts anew; changed boxes and fields set from code survive a change of
    // columns.
    resetCells();
}

bool RowEdit::onNewRow() const
{
    if (mColumns)
        return mColumns->onNewRow();
    return mRecord && mRecord->recordIsNew();
}

void RowEdit::startChange(bool adding)
{
    if (adding && mColumns)
        mAddStarted = true;
    if (mRecord)
        mRecord->rowEditStarted(adding);
}

void RowEdit::closeCell(bool revert)
{
    // The flags fall before the signal, so a slot that calls cell() gets the pending or stored
    // value and no longer the edit text.
    mEditing = false;
    mDirty = false;
    emit cellEditClosed(revert);
}

// ---- what the row holds ----

bool RowEdit::anyUserCell() const
{
    // A pending value equal to its default does not count. With default 5, a typed 7 is a user
    // change because mDefaults still says 5; typing 5 again makes it none.
    for (auto it = mPending.constBegin(); it != mPending.constEnd(); ++it) {
        const auto given = mDefaults.constFind(it.key());
        if (given == mDefaults.constEnd() || *given != it.value())
            return true;
    }
    return false;
}

bool RowEdit::cellsChanged() const { return (mEditing && mDirty) || anyUserCell(); }

bool RowEdit::holdsUserChange() const { return cellsChanged() || boxesChanged(); }

RowEdit::Pending RowEdit::pending() const
{
    // Tested from the strongest state down, since holdsPending compares the result by the order of
    // the enum.
    if (holdsUserChange())
        return Pending::Change;
    if (mAddBegun)
        return Pending::AddBegun;
    // The record's edit begun by code: on a stored record a change, a record added in boxes an add
    // begun. The grid's new row begins its add with its first change, which counts above.
    if (mRecord && mRecord->recordEditing() && !(mColumns && mColumns->onNewRow()))
        return mRecord->recordIsNew() ? Pending::AddBegun : Pending::Change;
    // Any value still in mPending here equals its default, as holdsUserChange has ruled out the
    // others.
    return mPending.isEmpty() ? Pending::Nothing : Pending::Defaults;
}

// Defaults alone make this true, although pending() then reports only Defaults.
bool RowEdit::isAdding() const { return mColumns && mColumns->onNewRow() && (mAddStarted || !mPending.isEmpty()); }

// ---- cells ----

bool RowEdit::beginCell(int col, int keyAscii)
{
    // True even when col is another column: the open edit stays on mEditCol, so the caller ends or
    // takes back that cell before beginning a new one.
    if (mEditing)
        return true;
    if (!mColumns || !mColumns->cellEditable(col))
        return false;
    if (!mColumns->cellEditBegins(col, keyAscii)) {
        if (mRecord)
            mRecord->rowRefused();
        return false;
    }
    // mAddStarted remembers the answer, so addBegins is not asked again for later cells of the
    // same add, even after the first cell was taken back.
    if (onNewRow() && !mAddStarted) {
        if (!mColumns->addBegins()) {
            if (mRecord)
                mRecord->rowRefused();
            return false;
        }
        mAddStarted = true;
    }
    // Read before mEditing is set, because cell() answers from mEditText once the edit is open.
    // The value is passed to the column check later and comes back through keepOldValue.
    mEditOld = cell(col);
    mEditText = mColumns->cellEditText(col, mEditOld);
    mEditing = true;
    mDirty = false;
    mEditCol = col;
    emit rowChanged();
    return true;
}

bool RowEdit::typeInCell(const QString& text)
{
    if (!mEditing || !mColumns)
        return false;
    // An editor reporting the text it holds changes nothing.
    const QString typed = mColumns->cellTyped(mEditCol, text);
    if (typed == mEditText)
        return false;
    mEditText = typed;
    // The record's edit begins with the first differing text, not with opening the cell. If the
    // columns keep texts as typed, going from 12 to 123 sets mDirty, and going back to 12 leaves
    // it set.
    if (!mDirty) {
        mDirty = true;
        startChange(onNewRow());
    }
    return true;
}

bool RowEdit::endCell()
{
    if (!mEditing)
        return true;
    // An edit without typing leaves mPending alone and skips the column check, so walking through
    // cells creates no change.
    if (!mDirty) {
        closeCell(false);
        emit rowChanged();
        return true;
    }
    const int col = mEditCol;
    const QString taken = mColumns->cellTaken(col, mEditText);
    if (taken != mEditText) {
        mEditText = taken;
        emit editTextSet(taken, true);
    }
    const bool had = mPending.contains(col);
    const QVariant before = mPending.value(col);
    // The new value is pending and the edit marked closed before the check, so a handler that
    // reads cell(col) sees the new value and gets the old one as an argument.
    mPending.insert(col, mColumns->cellValueOfText(col, mEditText));
    mEditing = false;
    bool cancel = false;
    {
        // The rollback resets mChecking even when the handler throws; keepOldValue takes effect
        // only while it is set.
        const QScopedValueRollback checking(mChecking, true);
        cancel = !mColumns->cellValueTaken(col, mEditOld);
    }
    mColumnRefused = cancel;
    // Read and reset together, so a request made in this check cannot carry over to the next one.
    const bool keepOld = std::exchange(mKeepOld, false);
    // With 5 pending and 9 refused, 5 becomes pending again; with nothing pending before, the
    // entry is removed and the stored value counts.
    if (cancel) {
        // The refused text stays in the open cell for correcting, or gives way to the old value.
        if (had)
            mPending.insert(col, before);
        else
            mPending.remove(col);
        mEditing = true;
        if (keepOld) {
            mEditText = mColumns->cellEditText(col, mEditOld);
            mDirty = false;
            emit editTextSet(mEditText, true);
            // As Esc on the cell: nothing of the user's left, the record's edit goes.
            if (!anyUserCell() && mRecord)
                mRecord->rowEditDropped();
            emit rowChanged();
        }
        emit cellEditRefused(col);
        if (mRecord)
            mRecord->rowRefused();
        return false;
    }
    // pendingCell looks in mBoxCells first, so an older box value left there would hide the one
    // just taken.
    mBoxCells.remove(col);
    closeCell(false);
    emit cellSet(col);
    emit afterColUpdate(col);
    emit rowChanged();
    return true;
}

void RowEdit::takeBackCell()
{
    if (!mEditing)
        return;
    closeCell(true);
    // A value pending from an earlier edit of this cell is still in mPending and shows again, so
    // the record's edit is dropped only if no cell holds a user value.
    if (!anyUserCell() && mRecord)
        mRecord->rowEditDropped();
    emit rowChanged();
}

void RowEdit::setCell(int col, const QVariant& value)
{
    if (!mColumns || !mColumns->cellShown(col))
        return;
    // A value for the open cell becomes its text and meets the column check in endCell; a value
    // for any other cell goes straight to mPending without that check.
    if (mEditing && mEditCol == col) {
        // Into the open edit, as typed.
        if (typeInCell(mColumns->cellEditText(col, value)))
            emit editTextSet(mEditText, false);
        emit rowChanged();
        return;
    }
    mPending.insert(col, value);
    mBoxCells.remove(col);
    startChange(onNewRow());
    emit cellSet(col);
    emit rowChanged();
}

void RowEdit::setCellText(int col, const QString& text)
{
    if (mColumns && mColumns->cellShown(col))
        setCell(col, mColumns->cellValueOfText(col, text));
}

void RowEdit::setDefault(int col, const QVariant& value)
{
    if (!onNewRow()) {
        setCell(col, value);
        return;
    }
    if (!mColumns || !mColumns->cellShown(col))
        return;
    // No change of the user's: the recordset's add waits for one, and an open edit of the cell
    // shows the value as it shows a stored one.
    mPending.insert(col, value);
    // The same value in both hashes is what keeps anyUserCell from counting it; startChange is not
    // called either.
    mDefaults.insert(col, value);
    mBoxCells.remove(col);
    // Text the user has already typed wins over the default. Otherwise mEditOld moves too, so the
    // column check later compares with the default.
    if (mEditing && mEditCol == col && !mDirty) {
        mEditOld = value;
        mEditText = mColumns->cellEditText(col, value);
        emit editTextSet(mEditText, true);
    }
    emit cellSet(col);
    emit rowChanged();
}

void RowEdit::markDefault(int col, const QVariant& value)
{
    // Marks a value that is already pending; if the pending value differs from the one given here,
    // the cell still counts as the user's.
    if (onNewRow() && mPending.contains(col))
        mDefaults.insert(col, value);
}

void RowEdit::setField(const QString& field, const QVariant& value)
{
    if (mColumns) {
        if (const int col = mColumns->cellOfField(field); col >= 0) {
            setCell(col, value);
            return;
        }
    }
    // Checked before the insert, so a value that makes checkField throw leaves mFields as it was.
    if (mRecord)
        mRecord->checkField(field, value);
    // The key is trimmed and lower-cased, and pendingField does the same: " Total " and "total"
    // are one entry.
    mFields.insert(field.trimmed().toLower(), value);
    // As a value written to the record by code: its edit (or add) begins.
    if (mRecord)
        mRecord->rowEditStarted(onNewRow());
    emit rowChanged();
}

bool RowEdit::pendingField(const QString& field, QVariant* value) const
{
    const auto it = mFields.constFind(field.trimmed().toLower());
    if (it == mFields.constEnd())
        return false;
    if (value)
        *value = *it;
    return true;
}

void RowEdit::dropCells()
{
    // Closes the open edit while the flags still describe it. mBoxCells is left alone, because its
    // values belong to boxes that keep their changes.
    takeBackCell();
    mPending.clear();
    mDefaults.clear();
    mAddStarted = false;
    mAddBegun = false;
    if (mRecord)
        mRecord->rowEditDropped();
    emit rowChanged();
}

void RowEdit::newRowEntered()
{
    // Only the add flags fall, so the next first edit asks addBegins again; pending cells are not
    // touched.
    mAddStarted = false;
    mAddBegun = false;
}

void RowEdit::forgetCells()
{
    mPending.clear();
    mDefaults.clear();
    mBoxCells.clear();
}

void RowEdit::resetCells()
{
    forgetCells();
    mEditing = false;
    mDirty = false;
    mAddStarted = false;
    mAddBegun = false;
}

QVariant RowEdit::cell(int col) const
{
    if (mEditing && mEditCol == col && mColumns)
        return mColumns->cellValueOfText(col, mEditText);
    QVariant value;
    if (pendingCell(col, &value))
        return value;
    return mColumns ? mColumns->storedCell(col) : QVariant();
}

bool RowEdit::pendingCell(int col, QVariant* value) const
{
    // The box of the cell's field, changed after it, holds the field's pending value.
    for (const QHash<int, QVariant>* held : {&mBoxCells, &mPending}) {
        const auto it = held->constFind(col);
        if (it == held->constEnd())
            continue;
        if (value)
            *value = *it;
        return true;
    }
    return false;
}

// ---- boxes ----

void RowEdit::changeBox(int box)
{
    // Later changes of the same box stop here, so they neither start the record's edit again nor
    // emit rowChanged.
    if (mBoxes.contains(box))
        return;
    mBoxes.insert(box);
    if (mRecord)
        mRecord->rowEditStarted(mRecord->recordIsNew());
    emit rowChanged();
}

void RowEdit::showBoxInCell(int col, const QVariant& value)
{
    if (!mColumns || !mColumns->cellShown(col) || (mEditing && mEditCol == col))
        return;
    // With 5 pending in the cell and 8 now in the box, the cell shows 8 and writeCells finds no 5
    // to write over it.
    mPending.remove(col);
    mDefaults.remove(col);
    mBoxCells.insert(col, value);
    emit rowChanged();
}

void RowEdit::setBoxChanged(int box, bool changed)
{
    if (changed)
        mBoxes.insert(box);
    else
        mBoxes.remove(box);
}

// ---- the record ----

void RowEdit::beginAdd()
{
    mAddBegun = true;
    emit rowChanged();
}

RowEdit::Escape RowEdit::escape(bool listOpen)
{
    if (listOpen)
        return Escape::CloseList;
    // Each call goes back one level: the first closes the list, the next takes back the cell, and
    // one more the whole record.
    if (mEditing) {
        takeBackCell();
        return Escape::TakeBackCell;
    }
    // The program's defaults go back too.
    if (pending() == Pending::Nothing && !mAddStarted)
        return Escape::Nothing;
    // Also reached with nothing pending when a cell of the new row was begun and taken back, since
    // mAddStarted is still set.
    takeBackRecord();
    return Escape::TakeBackRecord;
}

RowEdit::Escape RowEdit::escapeInBox()
{
    // A new record is given up even when nothing has been entered in it.
    const bool adding = mAddStarted || mAddBegun || (mRecord && mRecord->recordIsNew());
    if (pending() == Pending::Nothing && !mEditing && !adding)
        return Escape::Nothing;
    takeBackRecord(mColumns ? Show::InPlace : Show::Current);
    return Escape::TakeBackRecord;
}

void RowEdit::takeBackRecord(Show show)
{
    // All state is cleared before rowTakenBack, and takenBack comes last, so slots find both the
    // row edit and the record already reset. mAddOpen stays as it is.
    closeCell(true);
    mPending.clear();
    mDefaults.clear();
    mBoxCells.clear();
    mFields.clear();
    mBoxes.clear();
    mAddStarted = false;
    mAddBegun = false;
    if (mRecord)
        mRecord->rowTakenBack(show == Show::Current);
    emit rowChanged();
    emit takenBack();
}

bool RowEdit::commit()
{
    // Set for the whole call, including the handlers it runs, and put back on each way out, also
    // when the write throws.
    const QScopedValueRollback asked(mWriteAsked, true);
    if (!endCell())
        return false;
    // Passing with nothing to write emits no saved() and leaves an open add open.
    if (!holdsPending())
        return true;
    if (mRecord && !mRecord->commitRow())
        return false;
    mAddOpen = false;
    emit saved();
    return true;
}

bool RowEdit::beforeWrite()
{
    if (!endCell())
        return false;
    return !mColumns || mColumns->rowWriteBegins();
}

bool RowEdit::commit(int action)
{
    if (cellsChanged() && !beforeWrite()) {
        if (mRecord)
            mRecord->rowRefused();
        return false;
    }
    // Asked after the cell has ended, as that can change the answer: with default 5, typing 56 and
    // then 5 makes the edit dirty, yet the value taken equals the default. writeRow is called with
    // save false too.
    const bool save = holdsUserChange();
    // The row's checks run on what is written: a column refused before is behind it.
    if (save)
        mColumnRefused = false;
    return !mRecord || mRecord->writeRow(action, save);
}

bool RowEdit::onlyBoxesChanged() const
{
    return boxesChanged() && !cellsChanged() && !mAddBegun && !onNewRow() && !(mRecord && mRecord->recordIsNew());
}

RowEdit::Delete RowEdit::deleteVerdict() const
{
    if (untouchedNewRow())
        return Delete::NothingStored;
    if (holdsPending())
        return Delete::RefusedPending;
    // On a grid the first test has already caught such a row; this one serves a new record edited
    // in boxes alone.
    return onNewRow() ? Delete::NothingStored : Delete::StoredRow;
}

bool RowEdit::deleteRow(const DeleteSteps& steps)
{
    const Delete verdict = deleteVerdict();
    // Changes held only in the boxes beside the grid go with the stored row when the caller says so.
    const bool boxesGo = verdict == Delete::RefusedPending && steps.boxesGo && onlyBoxesChanged();
    // Without a refuse step a pending stored row goes on to the delete, while a pending new row is
    // stopped further down by onNewRow().
    if (verdict == Delete::RefusedPending && steps.refuse && !boxesGo) {
        steps.refuse();
        return false;
    }
    // The new row is the row the user points at, not a stored row selected before it; untouched,
    // it goes with what the program put into it, as Undo takes it.
    if (verdict == Delete::NothingStored && untouchedNewRow()) {
        takeBackRecord(Show::Current);
        return false;
    }
    if (verdict == Delete::NothingStored || onNewRow() || !mRecord)
        return false;
    if (steps.confirm && !steps.confirm())
        return false;
    // Done after the question, so answering no keeps the changes in the boxes.
    if (boxesGo)
        takeBackRecord(Show::InPlace);
    // The lambda refers to steps by reference, so around may call it only before returning; if it
    // never calls it, nothing is deleted.
    const auto remove = [this, &steps] { return mRecord->deleteRecords(steps.rows); };
    return steps.around ? steps.around(remove) : remove();
}

// ---- the write ----

void RowEdit::writeFields(engine::Recordset& rs) const
{
    for (auto it = mFields.constBegin(); it != mFields.constEnd(); ++it)
        rs.setValue(it.key(), it.value());
}

void RowEdit::writeCells(engine::Recordset& rs) const
{
    if (!mColumns)
        return;
    // Defaults are written too, as they are in mPending. Values in mBoxCells are left out because
    // the box's own value is the one written. QHash has no fixed order, so no column may rely on
    // another being set first.
    for (auto it = mPending.constBegin(); it != mPending.constEnd(); ++it) {
        const QString field = mColumns->cellField(it.key());
        if (!field.isEmpty())
            rs.setValue(field, mColumns->cellStoredForm(it.key(), it.value()));
    }
}

bool RowEdit::holdsChange(const engine::Recordset& rs) const
{
    if (isAdding())
        return true;
    // Values are compared in the form writeCells would store, so entering the stored value again
    // is no change. Boxes are not looked at here.
    for (auto it = mFields.constBegin(); it != mFields.constEnd(); ++it) {
        if (rs.wouldChange(it.key(), it.value()))
            return true;
    }
    if (!mColumns)
        return false;
    for (auto it = mPending.constBegin(); it != mPending.constEnd(); ++it) {
        const QString field = mColumns->cellField(it.key());
        if (!field.isEmpty() && rs.wouldChange(field, mColumns->cellStoredForm(it.key(), it.value())))
            return true;
    }
    return false;
}

// The box marks stay until boxesWritten clears them. An open edit ends without cellEditClosed, and
// the state is empty before the signals go out.
void RowEdit::written()
{
    mPending.clear();
    mDefaults.clear();
    mBoxCells.clear();
    mFields.clear();
    mEditing = false;
    mDirty = false;
    mAddStarted = false;
    mAddBegun = false;
    if (mColumns) {
        emit rowWritten();
        emit afterUpdate();
    }
}

void RowEdit::restore(const Held& held)
{
    // Replaces the state rather than merging it, so edits made since held() are lost; the
    // open-edit flags are not part of it.
    mPending = held.pending;
    mBoxCells = held.boxCells;
    mDefaults = held.defaults;
    mBoxes = held.boxes;
    mFields = held.fields;
    mAddStarted = held.addStarted;
    mAddBegun = held.addBegun;
    emit rowChanged();
}

void RowEdit::dropAll()
{
    // Clears the same state as takeBackRecord, but does not call the record and does not emit
    // takenBack.
    closeCell(true);
    mPending.clear();
    mDefaults.clear();
    mBoxCells.clear();
    mFields.clear();
    mBoxes.clear();
    mAddStarted = false;
    mAddBegun = false;
    emit rowChanged();
}

} // namespace platform::ui
