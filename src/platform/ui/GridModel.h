#pragma once

#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/ui/GridCellFetches.h"
#include "platform/ui/GridColumns.h"
#include "platform/ui/GridPermissions.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>

#include <functional>
#include <optional>
#include <vector>

namespace platform::ui {

class DataControl;
class RowEdit;

// What the model reads of its grid (the record grid): the data control (whose row edit holds the
// current row's pending edits) and the columns, the current cell, the selection and the look-ups
// per cell; and what a check box or an edit set through the model asks of it.
class GridModelSource {
public:
    virtual DataControl* dataControl() const = 0;
    // The current cell.
    virtual int row() const = 0;
    virtual int col() const = 0;
    // The row shows highlighted (selected, or the current row of a grid that highlights it).
    virtual bool rowHighlighted(int row) const = 0;
    virtual bool canEditCell(int col) const = 0;
    // The text a cell shows for a value of its column.
    virtual QString valueText(int col, const QVariant& value) const = 0;
    virtual bool setCellChecked(int row, int col, bool checked) = 0;

protected:
    ~GridModelSource() = default;
};

// The table model of a record grid: the rows of its data control's recordset, read through a clone
// as they come into view (the engine fetches them by key in windows), the current row as its row
// edit holds it (its pending edits, its open cell, its edit mark) over them, and one empty add-new
// row at the end when the grid allows adding.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The columns, the per-cell look-ups and what the grid allows are the grid's.
    GridModel(GridModelSource* grid, const GridColumns& columns, const GridCellFetches& fetches, const GridPermissions& permissions,
              QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A check box set as a click sets it (the view's check state); nothing else.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override; // instead: rowEdit()->setCell(col, value), setCellChecked(row, col, on)

    // Rows of the recordset (the add-new row not counted).
    int dataRows() const { return mRows; }
    bool hasAddNewRow() const;
    // The stored value of a column in a row (the field's value; unbound columns: the fetch callback).
    QVariant storedValue(int row, int column) const;
    engine::Bookmark bookmarkAt(int row) const;
    // A cell of the row was painted readably (whole, in sight): what it showed, as read, is what the
    // row's write is judged by from now on (Recordset::shownAgain), cell by cell. No read of
    // the model (data(), a measure, a size hint, an accessibility query) tells this, nor a paint of
    // the current row while its edit is open (a cell in edit, a change pending).
    void cellShown(int row, int column) const;
    // The fields the grid's visible bound columns show, told to its rows: only those are judged
    // against what the grid showed (Recordset::showFields).
    void declareShownFields() const;
    int rowOfBookmark(const engine::Bookmark& bookmark) const;
    // The field type of a column's data field (0 when unbound or unknown).
    int fieldType(int column) const;
    bool isBound(int column) const;

    // The recordset was replaced or re-read: everything is read again.
    void reset();
    void rowInserted(int position);
    void rowRemoved(int position);
    void rowChanged(int row);
    void columnsChanged();
    void headerChanged();
    // Forget the values read so far (after a write through the data control).
    void dropCache();

private:
    engine::ReadRecordset* reader() const;
    // The row edit of the current row (the data control's), none without a data control.
    const RowEdit* rowEdit() const;
    bool seek(int row) const;
    // The value a cell of the row showed when last read, for a row that cannot be read now.
    QVariant shownBefore(int row, int column) const;
    // The rows shown again once the long job that refused a read is over.
    void readAgainAfterTheJob() const;

    GridModelSource* mGrid;
    const GridColumns& mColumns;
    const GridCellFetches& mFetches;
    const GridPermissions& mPermissions;
    bool addRowWanted() const;

    int mRows = 0;
    bool mAddRow = false;
    mutable std::optional<engine::ReadRecordset> mClone;
    mutable std::vector<int> mFieldIndex;
    mutable std::vector<int> mFieldType;
    mutable bool mFieldsKnown = false;
    mutable QHash<quint64, QVariant> mUnbound; // (key, column) -> fetched value
    mutable QHash<quint64, QVariant> mShown;   // (key, column) -> value last shown: a row deleted since, or not readable now
    mutable QHash<int, qint64> mShownKeys;     // row -> its key when last read
    mutable bool mReadAfterJob = false;
};

} // namespace platform::ui
