#include "platform/ui/RowEdit.h"

#include "platform/engine/Recordset.h"

#include <QScopedValueRollback>

namespace platform::ui {

RowEdit::RowEdit(QObject* parent) : QObject(parent) {}

void RowEdit::setCells(RowCells* cells)
{
    mCells = cells;
    resetCells();
}

bool RowEdit::onNewRow() const
{
    if (mCells)
        return mCells->cellsOnNewRow();
    return mRecord && mRecord->recordIsNew();
}

void RowEdit::rowShown()
{
    if (mCells)
        mCells->rowShown();
}

void RowEdit::startChange(bool adding)
{
    if (adding && mCells)
        mAddStarted = true;
    if (mRecord)
        mRecord->rowEditStarted(adding);
}

void RowEdit::closeCell(bool revert)
{
    mEditing = false;
    mDirty = false;
    if (mCells)
        mCells->cellEditClosed(revert);
}

// ---- cells ----

bool RowEdit::beginCell(int col, int keyAscii)
{
    if (mEditing)
        return true;
    if (!mCells || !mCells->cellEditable(col))
        return false;
    if (!mCells->colEditAllowed(col, keyAscii)) {
        if (mRecord)
            mRecord->rowRefused();
        return false;
    }
    if (onNewRow() && !mAddStarted) {
        if (!mCells->insertAllowed()) {
            if (mRecord)
                mRecord->rowRefused();
            return false;
        }
        mAddStarted = true;
    }
    mEditOld = cell(col);
    mEditText = mCells->cellEditText(col, mEditOld);
    mEditing = true;
    mDirty = false;
    mEditCol = col;
    rowShown();
    return true;
}

bool RowEdit::typeInCell(const QString& text)
{
    if (!mEditing || !mCells)
        return false;
    const QString typed = mCells->cellTyped(mEditCol, text);
    if (typed == mEditText && mDirty)
        return false;
    mEditText = typed;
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
    if (!mDirty) {
        closeCell(false);
        rowShown();
        return true;
    }
    const int col = mEditCol;
    mEditText = mCells->cellTaken(col, mEditText);
    const bool had = mPending.contains(col);
    const QVariant before = mPending.value(col);
    mPending.insert(col, mCells->cellValueOfText(col, mEditText));
    mEditing = false;
    bool allowed = false;
    {
        const QScopedValueRollback checking(mChecking, true);
        allowed = mCells->colUpdateAllowed(col, mEditOld);
    }
    if (!allowed) {
        // The refused text stays in the open cell for correcting.
        if (had)
            mPending.insert(col, before);
        else
            mPending.remove(col);
        mEditing = true;
        mCells->cellEditRefused(col);
        if (mRecord)
            mRecord->rowRefused();
        return false;
    }
    closeCell(false);
    mCells->colUpdated(col);
    rowShown();
    return true;
}

void RowEdit::takeBackCell()
{
    if (!mEditing)
        return;
    closeCell(true);
    if (mPending.isEmpty() && mRecord)
        mRecord->rowEditDropped();
    rowShown();
}

void RowEdit::setCell(int col, const QVariant& value)
{
    mPending.insert(col, value);
    startChange(onNewRow());
    rowShown();
}

void RowEdit::setDefault(int col, const QVariant& value)
{
    if (mCells)
        mCells->putCell(col, value);
    markDefault(col, value);
}

void RowEdit::markDefault(int col, const QVariant& value)
{
    if (onNewRow() && mPending.contains(col))
        mDefaults.insert(col, value);
}

void RowEdit::dropCells()
{
    takeBackCell();
    mPending.clear();
    mDefaults.clear();
    mAddStarted = false;
    if (mRecord)
        mRecord->rowEditDropped();
    rowShown();
}

void RowEdit::newRowEntered() { mAddStarted = false; }

void RowEdit::forgetCells()
{
    mPending.clear();
    mDefaults.clear();
}

void RowEdit::resetCells()
{
    forgetCells();
    mEditing = false;
    mDirty = false;
    mAddStarted = false;
}

QVariant RowEdit::cell(int col) const
{
    if (mEditing && mEditCol == col && mCells)
        return mCells->cellValueOfText(col, mEditText);
    const auto it = mPending.constFind(col);
    if (it != mPending.constEnd())
        return *it;
    return mCells ? mCells->storedCell(col) : QVariant();
}

bool RowEdit::pendingCell(int col, QVariant* value) const
{
    const auto it = mPending.constFind(col);
    if (it == mPending.constEnd())
        return false;
    if (value)
        *value = *it;
    return true;
}

bool RowEdit::cellsChanged() const { return !mPending.isEmpty() || (mEditing && mDirty); }

// ---- boxes ----

void RowEdit::changeBox(int box)
{
    if (mBoxes.contains(box))
        return;
    mBoxes.insert(box);
    if (mRecord)
        mRecord->rowEditStarted(mRecord->recordIsNew());
    rowShown();
}

void RowEdit::setBoxChanged(int box, bool changed)
{
    if (changed)
        mBoxes.insert(box);
    else
        mBoxes.remove(box);
}

// ---- the record ----

bool RowEdit::holdsUserChange() const
{
    if ((mEditing && mDirty) || boxesChanged())
        return true;
    for (auto it = mPending.constBegin(); it != mPending.constEnd(); ++it) {
        const auto given = mDefaults.constFind(it.key());
        if (given == mDefaults.constEnd() || *given != it.value())
            return true;
    }
    return false;
}

bool RowEdit::isAdding() const { return mCells && mCells->cellsOnNewRow() && (mAddStarted || !mPending.isEmpty()); }

RowEdit::Escape RowEdit::escape(bool listOpen)
{
    if (listOpen)
        return Escape::CloseList;
    if (mEditing) {
        takeBackCell();
        return Escape::TakeBackCell;
    }
    if (!holdsPending() && !mAddStarted)
        return Escape::Nothing;
    takeBackRecord();
    return Escape::TakeBackRecord;
}

RowEdit::Escape RowEdit::escapeInBox()
{
    const bool adding = mAddStarted || (mRecord && mRecord->recordIsNew());
    if (!holdsPending() && !mEditing && !adding)
        return Escape::Nothing;
    takeBackRecord(mCells ? Show::InPlace : Show::Current);
    return Escape::TakeBackRecord;
}

void RowEdit::takeBackRecord(Show show)
{
    closeCell(true);
    mPending.clear();
    mDefaults.clear();
    mBoxes.clear();
    mAddStarted = false;
    if (mRecord)
        mRecord->rowTakenBack(show == Show::Current);
    rowShown();
    emit takenBack();
}

bool RowEdit::commit()
{
    if (!endCell())
        return false;
    return mRecord ? mRecord->commitRow() : true;
}

RowEdit::Delete RowEdit::deleteVerdict() const
{
    if (untouchedNewRow())
        return Delete::NothingStored;
    if (holdsPending() || (mRecord && mRecord->recordEditing()))
        return Delete::RefusedPending;
    return onNewRow() ? Delete::NothingStored : Delete::StoredRow;
}

bool RowEdit::deleteRow(const DeleteSteps& steps)
{
    const Delete verdict = deleteVerdict();
    if (verdict == Delete::RefusedPending && steps.refuse) {
        steps.refuse();
        return false;
    }
    // The new row is the row the user points at, not a stored row selected before it.
    if (verdict == Delete::NothingStored || onNewRow() || !mRecord)
        return false;
    if (steps.confirm && !steps.confirm())
        return false;
    const auto remove = [this, &steps] {
        if (steps.rows.isEmpty())
            return mRecord->deleteRecord({});
        for (const engine::Bookmark& at : steps.rows) {
            if (!mRecord->deleteRecord(at))
                return false;
        }
        return true;
    };
    return steps.around ? steps.around(remove) : remove();
}

// ---- the write ----

bool RowEdit::beforeWrite()
{
    if (!endCell())
        return false;
    return !mCells || mCells->rowUpdateAllowed();
}

void RowEdit::writeCells(engine::Recordset& rs) const
{
    if (!mCells)
        return;
    for (auto it = mPending.constBegin(); it != mPending.constEnd(); ++it) {
        const QString field = mCells->cellField(it.key());
        if (!field.isEmpty())
            rs.setValue(field, mCells->cellStoredForm(it.key(), it.value()));
    }
}

bool RowEdit::holdsChange(const engine::Recordset& rs) const
{
    if (isAdding())
        return true;
    if (!mCells)
        return false;
    for (auto it = mPending.constBegin(); it != mPending.constEnd(); ++it) {
        const QString field = mCells->cellField(it.key());
        if (!field.isEmpty() && rs.wouldChange(field, mCells->cellStoredForm(it.key(), it.value())))
            return true;
    }
    return false;
}

void RowEdit::written()
{
    mPending.clear();
    mDefaults.clear();
    mEditing = false;
    mDirty = false;
    mAddStarted = false;
    if (mCells) {
        mCells->rowWritten();
        mCells->rowUpdated();
    }
}

void RowEdit::dropAll()
{
    closeCell(true);
    mPending.clear();
    mDefaults.clear();
    mBoxes.clear();
    mAddStarted = false;
    rowShown();
}

void RowEdit::showCurrent()
{
    if (mCells)
        mCells->recordShown();
}

} // namespace platform::ui
