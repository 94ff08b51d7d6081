#pragma once

#include "platform/engine/Recordset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>

#include <optional>
#include <vector>

namespace platform::ui {

class RecordGrid;

// The table model of a record grid: the rows of its data control's recordset, read through a clone
// as they come into view (the engine fetches them by key in windows), the current row's pending
// edits over them, and one empty add-new row at the end when the grid allows adding.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(RecordGrid* grid);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Rows of the recordset (the add-new row not counted).
    int dataRows() const { return mRows; }
    bool hasAddNewRow() const;
    // The stored value of a column in a row (the field's value; unbound columns: the fetch callback).
    QVariant storedValue(int row, int column) const;
    engine::Bookmark bookmarkAt(int row) const;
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
    engine::Recordset* reader() const;
    bool seek(int row) const;

    RecordGrid* mGrid;
    bool addRowWanted() const;

    int mRows = 0;
    bool mAddRow = false;
    mutable std::optional<engine::Recordset> mClone;
    mutable std::vector<int> mFieldIndex;
    mutable std::vector<int> mFieldType;
    mutable bool mFieldsKnown = false;
    mutable QHash<quint64, QVariant> mUnbound; // (key, column) -> fetched value
};

} // namespace platform::ui
