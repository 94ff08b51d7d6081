/*
 * Shows a two-dimensional array of variants as a table with text, check box and button columns,
 * and reports row changes, clicks and mouse releases by signals. The array has its own lower
 * bounds while the model and view count from zero, so lowerBound(1) is added or subtracted
 * wherever the two meet. The grid keeps the current row and column and the selection order itself;
 * mSyncing marks moves made by the program so that they are not taken for the user's. Cells are
 * read from the array on demand, so after a change of its size rebind must be called.
 */
#include "platform/ui/ArrayGrid.h"

#include "platform/runtime/Format.h"

#include "platform/runtime/Twips.h"
#include "platform/ui/GridCellButton.h"
#include "platform/ui/GridCellStyle.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <stdexcept>

namespace platform::ui {

// Sets new bounds and discards all cells. Bounds are inclusive: rows 1 to 3 make three rows, and
// an upper bound below the lower one makes none.
void GridArray::redim(int rowLower, int rowUpper, int colLower, int colUpper)
{
    mRowLower = rowLower;
    mColLower = colLower;
    mRows = std::max(0, rowUpper - rowLower + 1);
    mCols = std::max(0, colUpper - colLower + 1);
    // Both factors are widened before the multiplication, so a large array does not overflow int.
    mCells.assign(static_cast<size_t>(mRows) * static_cast<size_t>(mCols), QVariant());
}

void GridArray::redimPreserveRows(int rowUpper)
{
    // Rows are stored one after another, so growing or cutting keeps the rows that remain.
    mRows = std::max(0, rowUpper - mRowLower + 1);
    // Only the row count may change this way. With 3 columns, index 6 is the first cell of the
    // third row before and after; another column count would shift every later row. Added cells
    // are empty variants.
    mCells.resize(static_cast<size_t>(mRows) * static_cast<size_t>(mCols));
}

// Dimensions are numbered from 1: 1 is the rows, 2 the columns, and anything else throws.
int GridArray::lowerBound(int dim) const
{
    if (dim == 1)
        return mRowLower;
    if (dim == 2)
        return mColLower;
    throw std::out_of_range("GridArray: no such dimension");
}

// For an empty dimension this is one below the lower bound, so a loop from lower to upper runs
// zero times. Invalid dimensions are thrown out by lowerBound.
int GridArray::upperBound(int dim) const { return lowerBound(dim) + (dim == 1 ? mRows : mCols) - 1; }

// Turns a subscript into a position in the row-by-row storage. With rows from 1 and columns 0 to
// 2, cell (2, 1) is 1 * 3 + 1 = 4. The column is tested by itself because column 3 would otherwise
// land silently in the next row.
int GridArray::offset(int row, int col) const
{
    const int r = row - mRowLower;
    const int c = col - mColLower;
    if (r < 0 || r >= mRows || c < 0 || c >= mCols)
        throw std::out_of_range("GridArray: subscript out of range");
    return r * mCols + c;
}

QVariant GridArray::value(int row, int col) const { return mCells[static_cast<size_t>(offset(row, col))]; }

void GridArray::setValue(int row, int col, const QVariant& value) { mCells[static_cast<size_t>(offset(row, col))] = value; }

ArrayGridModel::ArrayGridModel(ArrayGrid* grid) : QAbstractTableModel(grid), mGrid(grid) {}

int ArrayGridModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child items, so a valid parent has no rows. Without an array the grid has no
    // rows but keeps its columns and headings.
    return parent.isValid() || !mGrid->mArray ? 0 : mGrid->mArray->rowCount();
}

int ArrayGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : mGrid->columnCount(); }

namespace {
// Accepts numbers as well as booleans: -1 and 1 both count as ticked. Empty, Null and text that is
// no number count as not ticked.
bool isTicked(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return v.isValid() && !v.isNull() && v.toInt() != 0;
}
} // namespace

QVariant ArrayGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const auto& column = mGrid->column(index.column());
    // A check box column answers only the check state, so the stored value is not also drawn as
    // text next to the box.
    if (column.checkBox) {
        if (role == Qt::CheckStateRole)
            return isTicked(mGrid->cell(index.row(), index.column())) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    // cellText expects the array's row number, while cell above takes the view's. A valid index
    // implies at least one row and therefore an array.
    if (role == Qt::DisplayRole)
        return mGrid->cellText(mGrid->mArray->lowerBound(1) + index.row(), index.column());
    return {};
}

QVariant ArrayGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // The row selector shows the current row.
    if (orientation == Qt::Vertical)
        return section == mGrid->mViewRow ? QVariant(QStringLiteral("\u25B8")) : QVariant();
    if (section >= mGrid->columnCount())
        return {};
    QString caption = mGrid->column(section).caption;
    // A carriage return in a caption marks a line break. With one heading line it becomes a blank,
    // so "Unit\rPrice" reads "Unit Price".
    caption.replace(u'\r', mGrid->headLines() > 1 ? u'\n' : u' ');
    return caption;
}

Qt::ItemFlags ArrayGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Read-only: ticks change only through the screen's double-click handling.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Nothing happens between the two calls because the array or the columns have already changed; the
// view only has to read everything again. A reset also drops the view's own current index and
// selection.
void ArrayGridModel::reset()
{
    beginResetModel();
    endResetModel();
}

namespace {

// Draws the button of a button column in the current cell.
class ArrayGridDelegate : public QStyledItemDelegate {
public:
    explicit ArrayGridDelegate(ArrayGrid* grid) : QStyledItemDelegate(grid), mGrid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cell is painted first so that the button lies on top of it.
        QStyledItemDelegate::paint(painter, option, index);
        if (mGrid->column(index.column()).button && mGrid->array() &&
            mGrid->array()->lowerBound(1) + index.row() == mGrid->row() && index.column() == mGrid->col())
            paintGridCellButton(painter, option.rect);
    }

private:
    ArrayGrid* mGrid;
};

} // namespace

// The model and the delegate get the grid as parent, which deletes them with it; a view does not
// own its delegate. setModel also creates the selection model that moveCurrent and selectRows work
// on.
ArrayGrid::ArrayGrid(QWidget* parent) : QTableView(parent), mModel(new ArrayGridModel(this))
{
    setStyle(gridCellStyle());
    setWordWrap(false); // one line per cell, as the record grid

    setModel(mModel);
    setItemDelegate(new ArrayGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(12); // narrow: the columns keep the room they had
    // The row selectors are part of the grid: a release over them is the grid's mouse-up.
    verticalHeader()->viewport()->installEventFilter(this);
}

// Only the pointer is kept, so the array must live as long as the grid shows it. A null pointer
// gives a grid without rows.
void ArrayGrid::setArray(GridArray* array)
{
    mArray = array;
    rebind();
}

int ArrayGrid::addColumn(const QString& caption, int arrayCol, int widthTwips, bool checkBox)
{
    mModel->reset();
    mColumns.push_back({caption, arrayCol, widthTwips, checkBox});
    mModel->reset();
    // Widths can be set only now: the header has no section for the new column until the reset has
    // made it count the columns again.
    applyWidths();
    return columnCount() - 1;
}

void ArrayGrid::setColumnCaption(int index, const QString& caption)
{
    mColumns.at(static_cast<size_t>(index)).caption = caption;
    // Cells do not depend on the caption, so only the heading is refreshed and the current cell
    // and the selection stay.
    emit mModel->headerDataChanged(Qt::Horizontal, index, index);
}

void ArrayGrid::setColumnFormat(int index, const QString& format)
{
    mColumns.at(static_cast<size_t>(index)).format = format;
    // A format changes the text of every cell in the column, so the view reads them all again.
    mModel->reset();
}

void ArrayGrid::setColumnButton(int index, bool button)
{
    mColumns.at(static_cast<size_t>(index)).button = button;
    // The button exists only in the delegate's painting, so a repaint is enough.
    viewport()->update();
}

void ArrayGrid::setHeadLines(int lines)
{
    // Clamped to one or two lines: 0 gives 1 and 5 gives 2.
    mHeadLines = lines < 2 ? 1 : 2;
    emit mModel->headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

// Starts over with the array as it is now: first row current, or none when it is empty, and
// nothing selected, since old row numbers may mean other rows. The current column is kept. No
// rowColChange is raised, so a caller that depends on the row must refresh itself.
void ArrayGrid::rebind()
{
    mSyncing = true;
    mModel->reset();
    mSelected.clear();
    mViewRow = mArray && mArray->rowCount() > 0 ? 0 : -1;
    if (mViewRow >= 0)
        moveCurrent(0, mCol);
    mSyncing = false;
    // The widths are set again after the reset, once the header's sections match the columns.
    applyWidths();
}

// Takes the array's row number and repaints that row without a reset, so the current row and the
// selection survive.
void ArrayGrid::refreshRow(int row)
{
    if (!mArray)
        return;
    const int viewRow = row - mArray->lowerBound(1);
    emit mModel->dataChanged(mModel->index(viewRow, 0), mModel->index(viewRow, columnCount() - 1));
}

int ArrayGrid::row() const { return mArray && mViewRow >= 0 ? mArray->lowerBound(1) + mViewRow : -1; }

// True means the row is current now, even if it already was; the signal comes only on a real
// change. A row outside the array returns false and moves nothing.
bool ArrayGrid::setRow(int row)
{
    if (!mArray)
        return false;
    const int viewRow = row - mArray->lowerBound(1);
    if (viewRow < 0 || viewRow >= mArray->rowCount())
        return false;
    if (viewRow != mViewRow) {
        mViewRow = viewRow;
        // Keeps currentChanged from handling this move as the user's. The one signal is raised
        // below, after the flag is cleared, so its handler can move the grid again.
        mSyncing = true;
        moveCurrent(viewRow, mCol);
        mSyncing = false;
        emit rowColChange();
    }
    return true;
}

void ArrayGrid::setCol(int col)
{
    if (col < 0 || col >= columnCount())
        return;
    // The column is remembered even without rows, and the next rebind or setRow uses it. No signal
    // is raised for a column.
    mCol = col;
    if (mViewRow >= 0) {
        mSyncing = true;
        moveCurrent(mViewRow, col);
        mSyncing = false;
    }
}

// Moving the current row selects nothing: the selection is the user's, for the selection refresh.
void ArrayGrid::moveCurrent(int viewRow, int col)
{
    // The remembered column can lie beyond the last one, so it is limited to the columns there
    // are. With none, there is no cell to make current.
    if (columnCount() > 0)
        selectionModel()->setCurrentIndex(mModel->index(viewRow, std::min(col, columnCount() - 1)), QItemSelectionModel::NoUpdate);
    // The row marker is taken from mViewRow while the header paints, and no signal announces its
    // change, so the header is repainted by hand.
    verticalHeader()->viewport()->update();
}

void ArrayGrid::selectRows(const QList<int>& rows, bool add)
{
    if (!add)
        mSelected.clear();
    // Rows outside the array and rows already listed are skipped silently; the rest keep the order
    // given. An empty list with add false therefore just clears, as clearSelectedRows needs.
    for (int r : rows)
        if (mArray && r >= mArray->lowerBound(1) && r <= mArray->upperBound(1) && !mSelected.contains(r))
            mSelected.append(r);
    mSyncing = true;
    QItemSelection sel;
    for (int r : mSelected) {
        const int v = r - mArray->lowerBound(1);
        sel.select(mModel->index(v, 0), mModel->index(v, std::max(0, columnCount() - 1)));
    }
    // mSelected already holds the earlier rows too, so replacing the view's whole selection is
    // right even when adding. mSyncing stops selectionChanged from rebuilding the list meanwhile.
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    mSyncing = false;
}

void ArrayGrid::clearSelectedRows() { selectRows({}); }

// Takes the view's row number, unlike cellText. A column whose arrayCol lies outside the array
// shows as empty instead of throwing.
QVariant ArrayGrid::cell(int viewRow, int col) const
{
    if (!mArray)
        return {};
    const int arrayCol = column(col).arrayCol;
    if (arrayCol < mArray->lowerBound(2) || arrayCol > mArray->upperBound(2))
        return {};
    return mArray->value(mArray->lowerBound(1) + viewRow, arrayCol);
}

// The order of the cases matters: a check box gives "-1" or "0" whatever it holds, a date uses the
// fixed layout even when the column has a format, and only then does the format apply.
// Out-of-range rows and columns give an empty text.
QString ArrayGrid::cellText(int row, int col) const
{
    if (!mArray || row < mArray->lowerBound(1) || row > mArray->upperBound(1) || col < 0 || col >= columnCount())
        return {};
    const QVariant v = cell(row - mArray->lowerBound(1), col);
    if (column(col).checkBox)
        return isTicked(v) ? QStringLiteral("-1") : QStringLiteral("0");
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    if (!column(col).format.isEmpty() && !v.isNull())
        return platform::runtime::format(v, column(col).format);
    return v.toString();
}

// Compares the text as shown, ignoring case and trailing blanks: "Ann " finds "ann", but " Ann"
// does not. A blank text finds nothing, so empty rows never match.
int ArrayGrid::findRow(int col, const QString& text) const
{
    if (!mArray)
        return -1;
    auto shown = [](QString s) {
        while (!s.isEmpty() && s.back().isSpace())
            s.chop(1);
        return s;
    };
    const QString wanted = shown(text);
    if (wanted.isEmpty())
        return -1;
    auto names = [&](int r) { return shown(cellText(r, col)).compare(wanted, Qt::CaseInsensitive) == 0; };
    // The current row is tried first, so with several equal texts the grid stays where the user is
    // instead of jumping to the first.
    if (row() >= 0 && names(row()))
        return row();
    for (int r = mArray->lowerBound(1); r <= mArray->upperBound(1); ++r)
        if (names(r))
            return r;
    return -1;
}

bool ArrayGrid::doubleClickRow(int row)
{
    // setRow may raise rowColChange first, so a dblClick handler finds the clicked row already
    // current.
    if (!setRow(row))
        return false;
    emit dblClick();
    return true;
}

bool ArrayGrid::clickCellButton(int row, const QString& caption)
{
    int col = -1;
    for (int i = 0; i < columnCount() && col < 0; ++i)
        if (column(i).caption == caption)
            col = i;
    // setRow comes last in the test, so an unknown caption or a column without a button does not
    // move the current row. The first column with the caption counts.
    if (col < 0 || !column(col).button || !setRow(row))
        return false;
    setCol(col);
    emit buttonClick(col);
    return true;
}

void ArrayGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex at = indexAt(pos);
    // A press on the button of the current cell raises buttonClick instead of moving.
    if (at.isValid() && event->button() == Qt::LeftButton && column(at.column()).button && at.row() == mViewRow &&
        at.column() == mCol && gridCellButtonRect(visualRect(at)).contains(pos)) {
        // The base class is not called, so the press changes neither the current cell nor the
        // selection. In any other cell the press only moves there, and the button it then shows
        // takes the next one.
        emit buttonClick(mCol);
        return;
    }
    QTableView::mousePressEvent(event);
}

void ArrayGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid())
        return; // headings and the space below the rows
    // The base class is left out here, so a double click changes no selection by itself.
    doubleClickRow(mArray->lowerBound(1) + at.row());
}

void ArrayGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first so that a mouseUp handler reads the finished selection.
    QTableView::mouseReleaseEvent(event);
    emitMouseUp(event);
}

// Packs the keys into one number, Shift 1, Ctrl 2 and Alt 4, so Ctrl+Shift gives 3. The right
// button is reported as 2, every other one as 1.
void ArrayGrid::emitMouseUp(const QMouseEvent* event)
{
    int shift = 0;
    if (event->modifiers() & Qt::ShiftModifier)
        shift |= 1;
    if (event->modifiers() & Qt::ControlModifier)
        shift |= 2;
    if (event->modifiers() & Qt::AltModifier)
        shift |= 4;
    emit mouseUp(event->button() == Qt::RightButton ? 2 : 1, shift);
}

bool ArrayGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == verticalHeader()->viewport()) {
        // The keys are stored before the header handles the press, because selectionCommand then
        // runs for the header without a mouse event to read them from. They stay set during a
        // drag, until the release.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            mSelectorKeys = static_cast<QMouseEvent*>(event)->modifiers();
        else if (event->type() == QEvent::MouseButtonRelease) {
            // The rows were selected by the press (and the drag): the screen's refresh finds them.
            mSelectorKeys.reset();
            // The stored keys are cleared before this signal, so a handler that moves the current
            // row is not treated as a row selector click.
            emitMouseUp(static_cast<QMouseEvent*>(event));
        }
    }
    return QTableView::eventFilter(watched, event);
}

QItemSelectionModel::SelectionFlags ArrayGrid::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // A row selector selects its row (Ctrl adds or removes it, Shift extends to it).
    if (mSelectorKeys) {
        const auto rows = QItemSelectionModel::Rows;
        // Shift is tested before Ctrl, so with both held the selection extends.
        if (*mSelectorKeys & Qt::ShiftModifier)
            return QItemSelectionModel::SelectCurrent | rows;
        if (*mSelectorKeys & Qt::ControlModifier)
            return QItemSelectionModel::Toggle | rows;
        return QItemSelectionModel::ClearAndSelect | rows;
    }
    Qt::KeyboardModifiers keys;
    if (!event)
        return QItemSelectionModel::NoUpdate; // the current row moved by the program
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: keys = static_cast<const QMouseEvent*>(event)->modifiers(); break;
    case QEvent::KeyPress: keys = static_cast<const QKeyEvent*>(event)->modifiers(); break;
    // Events that are neither mouse nor key presses carry no keys to judge by and keep the
    // standard behaviour.
    default: return QTableView::selectionCommand(index, event);
    }
    // A plain click or key only moves the current row.
    if (!(keys & (Qt::ControlModifier | Qt::ShiftModifier)))
        return QItemSelectionModel::NoUpdate;
    return QTableView::selectionCommand(index, event);
}

void ArrayGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Stands before the return below so that moves by the program repaint the marker too. update()
    // only schedules the painting, which then sees the new mViewRow.
    verticalHeader()->viewport()->update();
    if (mSyncing || !current.isValid())
        return;
    mCol = current.column();
    // A move within the row updates only the column and raises no signal.
    if (current.row() != mViewRow) {
        mViewRow = current.row();
        emit rowColChange();
    }
}

void ArrayGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (mSyncing || !mArray)
        return;
    // Keep the order the user selected in: rows still selected stay first, new ones follow.
    QList<int> now;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        now.append(mArray->lowerBound(1) + i.row());
    // With 5 and 2 selected in that order and 2, 3 and 5 selected now, the result is 5, 2, 3. A
    // row that was deselected and picked again goes to the end.
    QList<int> ordered;
    for (int r : mSelected)
        if (now.contains(r))
            ordered.append(r);
    for (int r : now)
        if (!ordered.contains(r))
            ordered.append(r);
    mSelected = ordered;
}

// Works on the existing header sections, so it has to follow each reset that changes the columns.
void ArrayGrid::applyWidths()
{
    for (int i = 0; i < columnCount(); ++i)
        setColumnWidth(i, platform::twipsToPixels(column(i).widthTwips));
}

} // namespace platform::ui
