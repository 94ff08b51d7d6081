#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <QVariant>

#include <optional>
#include <vector>

namespace platform::ui {

// A two-dimensional array of values with a lower and an upper bound per dimension, the rows a
// screen shows in an array-mode grid. Reading or writing outside the bounds throws
// std::out_of_range; redim drops the content, the preserving forms keep what still fits.
class GridArray {
public:
    GridArray() = default;
    GridArray(int rowLower, int rowUpper, int colLower, int colUpper) { redim(rowLower, rowUpper, colLower, colUpper); }

    // An upper bound below the lower bound gives an empty dimension.
    void redim(int rowLower, int rowUpper, int colLower, int colUpper);
    // Grows or cuts the rows, keeping the content of the rows that remain.
    void redimPreserveRows(int rowUpper);
    void clear() { redim(0, -1, 0, -1); }

    // dim 1: rows, dim 2: columns.
    int lowerBound(int dim) const;
    int upperBound(int dim) const;
    int rowCount() const { return mRows; }
    int colCount() const { return mCols; }

    QVariant value(int row, int col) const;
    void setValue(int row, int col, const QVariant& value);

private:
    int offset(int row, int col) const;

    int mRowLower = 0;
    int mColLower = 0;
    int mRows = 0;
    int mCols = 0;
    std::vector<QVariant> mCells;
};

class ArrayGrid;

// The model of an array grid: the array's rows in order, one view column per grid column.
class ArrayGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ArrayGridModel(ArrayGrid* grid);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void reset();

private:
    ArrayGrid* mGrid;
};

// The record grid's array mode: a read-only grid over a GridArray that the screen owns, for rows
// that come from no data control (candidate lists, person pickers). The screen changes the array
// and calls rebind() or refreshRow(); the grid never writes the array. A click on a cell, a key or
// setRow() only moves the current row (its row selector shows it); rows are selected by their row
// selectors or by a click with Ctrl or Shift held. A double-click raises dblClick on the current
// row; the release of the mouse over the rows or the row selectors raises mouseUp (the screens'
// selection refresh reads selectedRows() then).
class ArrayGrid : public QTableView {
    Q_OBJECT
public:
    struct Column {
        QString caption;
        int arrayCol = 0;      // the array column shown
        int widthTwips = 1440;
        bool checkBox = false; // shows a tick for a value of -1 (or true)
        bool button = false;   // a "..." button in the current cell raises buttonClick
        QString format{};      // the display format of a text ("000-00-0000"); the array keeps the value
    };

    explicit ArrayGrid(QWidget* parent = nullptr);

    void setArray(GridArray* array);
    GridArray* array() const { return mArray; }
    int addColumn(const QString& caption, int arrayCol, int widthTwips = 1440, bool checkBox = false);
    int columnCount() const { return static_cast<int>(mColumns.size()); }
    const Column& column(int index) const { return mColumns.at(static_cast<size_t>(index)); }
    void setColumnCaption(int index, const QString& caption);
    void setColumnButton(int index, bool button);
    void setColumnFormat(int index, const QString& format);
    // Heading lines: a caption's "\r" breaks it when there are two.
    void setHeadLines(int lines);
    int headLines() const { return mHeadLines; }

    // Shows the array again from its first row (after it was re-dimensioned or refilled).
    void rebind();
    void refreshRow(int row);

    // The current row as an array row index (the array's lower bound plus the view row); -1 when
    // the array holds no rows.
    int row() const;
    bool setRow(int row);
    int col() const { return mCol; }
    void setCol(int col);

    // Selected rows (array row indexes), in the order selected.
    const QList<int>& selectedRows() const { return mSelected; }
    void selectRows(const QList<int>& rows, bool add = false);
    void clearSelectedRows();

    // The text a cell shows.
    QString cellText(int row, int col) const;
    // The row whose cell in column col shows text as typed (trailing blanks and case not counted):
    // the current row when it does, else the first that does; -1 when none does.
    int findRow(int col, const QString& text) const;

    // Drives the grid as a person would, without a display.
    bool doubleClickRow(int row);
    void releaseMouse(int button = Qt::LeftButton, int shift = 0) { emit mouseUp(button, shift); }
    // Presses the button of a cell (the row made current first); false when its column has none.
    bool clickCellButton(int row, const QString& caption);

signals:
    void dblClick();
    void mouseUp(int button, int shift);
    void rowColChange();
    void buttonClick(int col);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ArrayGridModel;
    QVariant cell(int viewRow, int col) const;
    void applyWidths();
    void moveCurrent(int viewRow, int col);
    void emitMouseUp(const QMouseEvent* event);

    GridArray* mArray = nullptr;
    ArrayGridModel* mModel = nullptr;
    std::vector<Column> mColumns;
    int mHeadLines = 1;
    int mViewRow = -1;
    int mCol = 0;
    QList<int> mSelected;
    bool mSyncing = false;
    // The keys held while a row selector is pressed: its rows are selected as they say.
    std::optional<Qt::KeyboardModifiers> mSelectorKeys;
};

} // namespace platform::ui
