/*
 * Serves the grid's cells and headings to Qt's table view. Stored values come from a clone of the
 * data control's recordset, which is moved from row to row without moving the original; pending
 * values come from the row edit, and columns without a field from a fetch callback. Reads go
 * through reader(), which makes the clone and the field map when needed, and seek(), which places
 * the clone. Values once read are also kept by row key, to stand in when a running job refuses a
 * read. The change methods drop what has gone stale and signal the view.
 */
#include "platform/ui/GridModel.h"

#include "platform/engine/FieldTypes.h"
#include "platform/engine/StatementTurns.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/LongJob.h"

#include <QApplication>
#include <QPalette>

#include <utility>

namespace platform::ui {

namespace eng = platform::engine;

GridModel::GridModel(GridModelSource* grid, const GridColumns& columns, const GridCellFetches& fetches,
                     const GridPermissions& permissions, QObject* parent)
    : QAbstractTableModel(parent), mGrid(grid), mColumns(columns), mFetches(fetches), mPermissions(permissions)
{
}

const RowEdit* GridModel::rowEdit() const
{
    const DataControl* dc = mGrid->dataControl();
    return dc ? dc->rowEdit() : nullptr;
}

// Answers from the flag reset() takes, not from the permissions as they stand, so the row count
// does not shift without the view being told.
bool GridModel::hasAddNewRow() const { return mAddRow; }

bool GridModel::addRowWanted() const
{
    DataControl* dc = mGrid->dataControl();
    return mPermissions.allowAddNew() && dc && dc->hasRecordset() && !dc->readOnly() && dc->recordset().updatable();
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // The add-new row comes after the stored ones: with 5 stored rows the count is 6 and the new
    // row is 5, which is why row >= mRows marks it elsewhere.
    return mRows + (hasAddNewRow() ? 1 : 0);
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : mColumns.count();
}

// Makes what is missing and returns the clone, or null without an open recordset. The field map is
// filled here as well, so a method that reads mFieldIndex or mFieldType has to come through here
// first.
eng::ReadRecordset* GridModel::reader() const
{
    DataControl* dc = mGrid->dataControl();
    if (!dc || !dc->hasRecordset())
        return nullptr;
    // Set when either the clone or the field map is new: a new clone has been told of no fields
    // yet, and a new map may name others.
    bool fresh = false;
    if (!mClone) {
        mClone = dc->cloneRecordset();
        fresh = true;
    }
    if (!mFieldsKnown) {
        fresh = true;
        // An index of -1 marks a column without a usable field, and stays when the field is blank
        // or the source lacks it.
        mFieldIndex.assign(static_cast<size_t>(mColumns.count()), -1);
        mFieldType.assign(static_cast<size_t>(mColumns.count()), 0);
        for (int c = 0; c < mColumns.count(); ++c) {
            const QString field = mColumns.column(c)->dataField().trimmed();
            if (field.isEmpty())
                continue;
            try {
                const int i = mClone->fieldIndex(field);
                mFieldIndex[static_cast<size_t>(c)] = i;
                mFieldType[static_cast<size_t>(c)] = mClone->fieldType(i);
            } catch (const eng::RaisedError&) {
                // A column whose field the source lacks stays empty.
            }
        }
        mFieldsKnown = true;
    }
    if (fresh)
        declareShownFields();
    return &*mClone;
}

// Tells the clone which fields the visible columns show; fields of hidden columns are left out.
// The loop stops at the shorter of the column list and the map, as the two can differ until the
// map is built again.
void GridModel::declareShownFields() const
{
    if (!mClone || !mFieldsKnown)
        return;
    QList<int> fields;
    for (int c = 0; c < mColumns.count() && c < static_cast<int>(mFieldIndex.size()); ++c) {
        if (const int f = mFieldIndex[static_cast<size_t>(c)]; f >= 0 && mColumns.column(c)->visible())
            fields.append(f);
    }
    try {
        mClone->showFields(this, fields);
    } catch (const eng::RaisedError&) {
        // Rows closed meanwhile: nothing to judge.
    }
}

void GridModel::readAgainAfterTheJob() const
{
    // A paint can be refused for many cells in a row; the first one queues the repaint and the
    // others find the flag set.
    if (std::exchange(mReadAfterJob, true))
        return;
    auto* self = const_cast<GridModel*>(this);
    LongJob::holdUntilEnd(self, [self] {
        // The flag goes down before the signal, so a read refused during this repaint can queue
        // another. The counts are taken here, not when queued, because rows may have come or gone
        // in between.
        self->mReadAfterJob = false;
        if (self->rowCount() > 0 && self->columnCount() > 0)
            emit self->dataChanged(self->index(0, 0), self->index(self->rowCount() - 1, self->columnCount() - 1));
    });
}

// Places the clone on a stored row, counted from 0. False means that nothing may be read: no
// recordset, the add-new row, a row out of range or a failed move. After true, mClone and the
// field map are there to use.
bool GridModel::seek(int row) const
{
    eng::ReadRecordset* rs = reader();
    if (!rs || row < 0 || row >= mRows)
        return false;
    try {
        // The cells of one row are read one after another, so the move is made once and skipped
        // for the rest.
        if (rs->absolutePosition() != row)
            rs->setAbsolutePosition(row);
        return true;
    } catch (const eng::RaisedError& e) {
        if (GridCellFetches::refusedWhileTurning(e))
            readAgainAfterTheJob();
        return false;
    }
}

// Finds a row's last read value without touching the clone, which cannot be asked for a bookmark
// while it refuses reads. The row gives the key, and key and column give the value: key 3 and
// column 2 make 3 * 256 + 2 = 770.
QVariant GridModel::shownBefore(int row, int column) const
{
    const auto key = mShownKeys.constFind(row);
    if (key == mShownKeys.constEnd())
        return {};
    return mShown.value((static_cast<quint64>(*key) << 8) | static_cast<quint64>(column & 0xff));
}

bool GridModel::isBound(int column) const
{
    // Called for its effect: it builds the field map if that is missing. Without a recordset the
    // map may be empty, and the size check then gives false.
    reader();
    return column >= 0 && column < static_cast<int>(mFieldIndex.size()) && mFieldIndex[static_cast<size_t>(column)] >= 0;
}

int GridModel::fieldType(int column) const
{
    reader();
    if (column < 0 || column >= static_cast<int>(mFieldType.size()))
        return 0;
    return mFieldType[static_cast<size_t>(column)];
}

eng::Bookmark GridModel::bookmarkAt(int row) const
{
    if (!seek(row))
        return {};
    try {
        return mClone->bookmark();
    } catch (const eng::RaisedError&) {
        return {};
    }
}

// Moves the clone and leaves it there. That disturbs no other read, since each places the clone
// itself through seek().
int GridModel::rowOfBookmark(const eng::Bookmark& bookmark) const
{
    eng::ReadRecordset* rs = reader();
    if (!rs || !bookmark.valid)
        return -1;
    try {
        rs->setBookmark(bookmark);
        return rs->absolutePosition();
    } catch (const eng::RaisedError&) {
        return -1;
    }
}

// Reads a cell as stored, leaving pending edits to data(). The column must be one of the grid's,
// as the map is indexed without a check.
QVariant GridModel::storedValue(int row, int column) const
{
    // With a repaint queued the last value read stands in, so cells do not go blank during a job;
    // otherwise the cell is empty.
    if (!seek(row))
        return mReadAfterJob ? shownBefore(row, column) : QVariant();
    const int field = mFieldIndex[static_cast<size_t>(column)];
    const auto cellKey = [&](const eng::Bookmark& b) { return (static_cast<quint64>(b.key) << 8) | static_cast<quint64>(column & 0xff); };
    if (field >= 0) {
        try {
            QVariant value = mClone->value(field);
            // What the rows read are shown (the rows on the screen, a measure's rows); too many
            // start anew.
            constexpr qsizetype kShownKept = 50000;
            // Both maps are emptied together, as a row's key is of no use once its values are
            // gone. This comes before the insert, so the value just read is kept.
            if (mShown.size() >= kShownKept) {
                mShown.clear();
                mShownKeys.clear();
            }
            const eng::Bookmark b = mClone->bookmark();
            mShown.insert(cellKey(b), value);
            mShownKeys.insert(row, b.key);
            return value;
        } catch (const eng::RaisedError& e) {
            if (GridCellFetches::refusedWhileTurning(e))
                readAgainAfterTheJob();
            // Deleted by another user meanwhile: the row shows as it was shown until an edit or a
            // move reads it and the grid reports it (then the rows show as stored).
            try {
                return mShown.value(cellKey(mClone->bookmark()));
            } catch (const eng::RaisedError&) {
                return {};
            }
        }
    }
    // The fetch is asked only for columns that name no field. A column naming a field the source
    // lacks falls through and stays empty.
    if (mColumns.column(column)->dataField().trimmed().isEmpty() && mFetches.unboundFetch()) {
        const eng::Bookmark b = mClone->bookmark();
        const quint64 key = cellKey(b);
        // The fetch runs once for a row and column; its answer, even an empty one, serves until
        // the cache is dropped.
        auto it = mUnbound.constFind(key);
        if (it != mUnbound.constEnd())
            return *it;
        QVariant value;
        try {
            mFetches.unboundFetch()(row, b, column, value);
        } catch (const eng::RaisedError& e) {
            if (!GridCellFetches::refusedWhileTurning(e))
                throw;
            // Not kept: read once the job is over.
            readAgainAfterTheJob();
            return shownBefore(row, column);
        }
        mUnbound.insert(key, value);
        mShown.insert(key, value);
        mShownKeys.insert(row, b.key);
        return value;
    }
    return {};
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int col = index.column();
    const GridColumn* column = mColumns.column(col);
    // Only the current row can have an edit, so other rows skip the pending values altogether.
    const RowEdit* edit = row == mGrid->row() ? rowEdit() : nullptr;
    // Reading a cell shows nothing to anybody: only the grid's paint in sight does (cellShown).
    auto value = [&]() -> QVariant {
        QVariant v;
        // The pending value comes first, and is the sole source on the add-new row, which has
        // nothing stored to fall back on.
        if (edit && edit->pendingCell(col, &v))
            return v;
        if (row >= mRows)
            return {};
        return storedValue(row, col);
    };
    switch (role) {
    case Qt::DisplayRole:
        if (column->checkBox())
            return {};
        // The open cell shows its text as typed so far, without the column's format, which could
        // alter it between two keys.
        if (edit && col == edit->editCol())
            return edit->editText();
        return mGrid->valueText(col, value());
    case Qt::EditRole:
        return mGrid->valueText(col, value());
    case Qt::CheckStateRole: {
        if (!column->checkBox())
            return {};
        const QVariant v = value();
        // No box at all on the new row, nor where a computed column has no value to show.
        if (v.isNull() && (row >= mRows || !isBound(col)))
            return {};
        // Text counts as on only when it is exactly "True" or "-1"; other values when they are not
        // 0 as a number, so 1 and -1 are both on. A null in a bound column of a stored row reads
        // as 0 and gives an empty box.
        const bool on = v.typeId() == QMetaType::QString ? (v.toString() == u"True" || v.toString() == u"-1") : v.toInt() != 0;
        return on ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole: return QVariant::fromValue(column->alignment());
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        GridStyle style;
        // Qt asks for the two colours separately, so the fetch runs once for each and should give
        // the same answer both times.
        if (mFetches.cellStyleFetch() && row < mRows) {
            try {
                mFetches.cellStyleFetch()(row, bookmarkAt(row), col, style);
            } catch (const eng::RaisedError& e) {
                if (!GridCellFetches::refusedWhileTurning(e))
                    throw;
                readAgainAfterTheJob();
                // The fetch may have set a colour before it was refused, so the half-filled style
                // is put back to none.
                style = GridStyle();
            }
        }
        // The highlight wins over the cell's style for both colours, which keeps the selected text
        // readable on its background.
        const bool selected = row < mRows && mGrid->rowHighlighted(row);
        if (role == Qt::BackgroundRole) {
            if (selected)
                return QApplication::palette().brush(QPalette::Highlight);
            return style.backColor.isValid() ? QVariant(style.backColor) : QVariant();
        }
        if (selected)
            return QApplication::palette().brush(QPalette::HighlightedText);
        return style.foreColor.isValid() ? QVariant(style.foreColor) : QVariant();
    }
    case Qt::ToolTipRole: {
        if (!mFetches.cellTipFetch() || row >= mRows)
            return {};
        QString tip;
        try {
            mFetches.cellTipFetch()(row, bookmarkAt(row), col, tip);
        } catch (const eng::RaisedError& e) {
            if (!GridCellFetches::refusedWhileTurning(e))
                throw;
            // This catch queues no repaint: a tip is asked for again when the mouse next rests on
            // the cell.
            return {};
        }
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default: return {};
    }
}

// Marks one field of a stored row as seen by the user. The clone has to stand on that row first,
// since shownAgain is given only the field. The add-new row and columns without a field have
// nothing to mark.
void GridModel::cellShown(int row, int column) const
{
    if (row >= mRows)
        return;
    // The row being edited was seen before its edit began: a paint while the edit is open (the
    // scroll that shows its opened cell, a message over it) shows the user the edit, not what a
    // re-read took in meanwhile, so its write is judged by the row as it was when the edit began.
    if (const RowEdit* edit = rowEdit(); edit && row == mGrid->row() && (edit->cellEditing() || edit->holdsPending()))
        return;
    if (!seek(row))
        return;
    if (column < 0 || column >= static_cast<int>(mFieldIndex.size()) || mFieldIndex[static_cast<size_t>(column)] < 0)
        return;
    try {
        mClone->shownAgain({mFieldIndex[static_cast<size_t>(column)]});
    } catch (const eng::RaisedError&) {
        // Judged as last shown.
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole)
            return {};
        // The record selector: the current row, its pending edit, the add-new row.
        if (section == mGrid->row()) {
            // The current row is tested before the add-new row, so the new row shows its star only
            // while it is not current.
            const RowEdit* edit = rowEdit();
            return edit && edit->holdsPending() ? QStringLiteral("\u270E") : QStringLiteral("\u25B8");
        }
        if (section >= mRows)
            return QStringLiteral("*");
        return QString();
    }
    const GridColumn* column = mColumns.column(section);
    if (!column)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        // A caption's own line break breaks it, in a grid of one heading line too: a heading that
        // needs two lines breaks where its caption says, never inside a date format or a code.
        QString caption = column->caption();
        // The pair is replaced first, so "Due\r\nDate" breaks once; taken singly, its two
        // characters would make an empty line between the words.
        caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return caption;
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        if (column->headingStyle().isEmpty())
            return {};
        // The name is looked up at each request, so a style stored again under the same name takes
        // effect at the next heading repaint. An unknown name leaves the default look.
        const auto style = mColumns.style(column->headingStyle());
        if (!style)
            return {};
        const QColor c = role == Qt::BackgroundRole ? style->backColor : style->foreColor;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default: return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (mGrid->canEditCell(index.column()))
        f |= mColumns.column(index.column())->checkBox() ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // A check box is set as a click sets it, with the column events.
    if (role == Qt::CheckStateRole) {
        const GridColumn* column = mColumns.column(index.column());
        // Only the full check counts as on: Qt::Checked is 2, so a partial check, 1, clears the
        // box.
        return column && column->checkBox() && mGrid->setCellChecked(index.row(), index.column(), value.toInt() == Qt::Checked);
    }
    // The cell's text is typed, picked or set through the row edit, never written here.
    return false;
}

// Takes everything anew: the clone, the field map, the kept values, the row count and the add-new
// row. It all happens between the begin and end signals, so no view reads a half-changed model.
// The clone itself is made at the next read.
void GridModel::reset()
{
    beginResetModel();
    mClone.reset();
    mFieldsKnown = false;
    mUnbound.clear();
    mShown.clear();
    mShownKeys.clear();
    const DataControl* dc = mGrid->dataControl();
    mRows = dc ? dc->recordCount() : 0;
    mAddRow = addRowWanted();
    endResetModel();
}

// Forces fresh reads but keeps the field map, which a row change does not touch, and mShown, whose
// values still stand in for rows that can no longer be read.
void GridModel::dropCache()
{
    mClone.reset();
    mUnbound.clear();
}

void GridModel::rowInserted(int position)
{
    dropCache();
    // Row numbers behind the position shift: after an insert at 2, the old row 2 is row 3. The
    // row-to-key map would then point at the wrong rows, while mShown goes by key and stays right.
    mShownKeys.clear();
    beginInsertRows(QModelIndex(), position, position);
    // Qt wants the count to change between the two signals. The position must lie from 0 to mRows,
    // as it is not checked here.
    ++mRows;
    endInsertRows();
}

void GridModel::rowRemoved(int position)
{
    dropCache();
    // As with an insert, the rows behind the gap have new numbers, so their keys are learned again
    // as they are read.
    mShownKeys.clear();
    beginRemoveRows(QModelIndex(), position, position);
    --mRows;
    endRemoveRows();
}

void GridModel::rowChanged(int row)
{
    dropCache();
    // A row out of range, such as -1, repaints no cells but still drops the cache and refreshes
    // the selectors. The add-new row is within range.
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
    // All the selectors are repainted, because the current-row mark may have left another row than
    // the one given.
    emit headerDataChanged(Qt::Vertical, 0, std::max(0, rowCount() - 1));
}

// Kept values and the field map go by column number, which means another column once one is added
// or removed, so all are dropped. The clone and the row count do not depend on the columns and
// stay.
void GridModel::columnsChanged()
{
    beginResetModel();
    mFieldsKnown = false;
    mUnbound.clear();
    mShown.clear();
    mShownKeys.clear();
    endResetModel();
}

void GridModel::headerChanged()
{
    // Without columns the last section would be -1; the floor keeps the range at 0 to 0.
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

} // namespace platform::ui
