#pragma once

#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/GridCellEditor.h"
#include "platform/ui/GridEvents.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/GridColumns.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/GridPermissions.h"
#include "platform/ui/GridPosition.h"
#include "platform/ui/GridSelection.h"
#include "platform/ui/RowEdit.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QRegion>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;

namespace platform::ui {

class GridDelegate;
class GridRowColumns;

// The record grid: a QTableView over its data control's recordset. The current row is the data
// control's current record; its edits are the data control's row edit (RowEdit), which the grid
// shows and drives from keys and clicks, until the row is committed (moving to another row,
// Update, the data control's own moves), which raises BeforeUpdate, the data control's Validate,
// the write, and AfterUpdate. Moving onto the row for adding raises the data control's Reposition,
// as a move to a stored row does.
//
// What the grid asks before a step (BeforeColEdit, BeforeColUpdate, BeforeUpdate, BeforeInsert,
// BeforeDelete, SelChange, KeyDown, KeyPress, Error) its window answers through GridEvents
// (setEvents); what it only tells (AfterUpdate, RowColChange, Click ...) are Qt signals.
// Failures of what the user started (moving, deleting with the Del key) raise Error with
// kDataErrGrid and ErrorText; the same operations called from code throw engine::RaisedError.
// Per-cell look-ups (unbound columns, cell styles, cell tips) are callbacks (fetches()).
//
// The standard item-view interface drives it too: rows selected in its selection model are its
// selected rows (SelChange), clicked/doubleClicked raise Click/DblClick, and the check state of a
// check-box cell is set as a click on it sets it.
class RecordGrid : public QTableView, private GridColumns::View, private GridModelSource, private GridPosition::View,
                   private GridSelection::View, private GridCellEditor::View {
    Q_OBJECT
    // Whether the model's last row is the row for adding (what a generic grid driver reads).
    Q_PROPERTY(bool addNewRow READ showsAddNewRow)
public:
    explicit RecordGrid(QWidget* parent = nullptr);
    ~RecordGrid() override;

    void setDataControl(DataControl* dataControl);
    // The window that answers the grid's questions (none: every step goes on, every key as
    // pressed, every failure with the grid's message).
    void setEvents(GridEvents* events) { mEvents = events; }
    GridEvents* events() const { return mEvents; }
    DataControl* dataControl() const override { return mData; }
    QString caption() const { return mCaption; }
    // Shown in a bar above the headings (none while empty).
    void setCaption(const QString& caption);
    QLabel* captionBar() const { return mCaptionBar; }

    // Its columns, heading lines and styles.
    GridColumns& columns() const { return *mColumns; }
    GridColumn* column(int index) const override { return mColumns->column(index); }
    int columnCount() const { return mColumns->count(); }

    // What the user may do with the rows, and a read-only user's lock over it.
    GridPermissions& permissions() const { return *mPermissions; }

    // The current cell: row 0.. in recordset order, dataRowCount() for the add-new row.
    int row() const override { return mPosition.row(); }
    int col() const override { return mPosition.col(); }
    int dataRowCount() const override;
    engine::Bookmark bookmark() const; // invalid on the add-new row
    bool onAddNewRow() const override { return mPosition.row() >= dataRowCount(); }
    bool showsAddNewRow() const;
    // Moves the current cell as code does (a row change commits the pending row); false when a
    // check refused it; an engine failure throws.
    bool setCurrentCell(int row, int col);
    bool setRow(int row) { return setCurrentCell(row, mPosition.col()); }
    bool setCol(int col) { return setCurrentCell(mPosition.row(), col); }
    bool setBookmark(const engine::Bookmark& bookmark);
    bool goToAddNewRow();
    // A check refused the cell of the column: it becomes the current cell and shows with the
    // check's message, scrolled into view though a move or a write holds the grid where it stood
    // sideways (the hold's end shows it again); a text in edit there stays for correcting as the
    // cell's own check leaves it (GridCellEditor::refused); false when the cell left refused the move.
    bool setRefusedCol(int col);

    // The row edit the grid shows (its data control's; none without one): what the current row
    // holds and the calls that change it (a cell set from code, a default for the new row, a
    // commit, a take-back, a delete).
    RowEdit* rowEdit() const override { return mData ? mData->rowEdit() : nullptr; }
    // The row is committed through its row edit (rowEdit()->commit()), never through the grid; a
    // call of update() does not fall through to QWidget's repaint either.
    bool update() = delete;
    // The current cell's edit, as typing, a pick from its list and a check box drive it (its begin and
    // text are the grid's own: code outside types with the keys, as key events): ended, taken back,
    // read, and written by the list of one of its columns with the key the grid hands that list.
    GridCellEdit& cellEdit() { return mCellEdit; }
    // Sets a check-box cell as clicks on it do (moving there, BeforeColEdit, BeforeColUpdate,
    // AfterColUpdate); an empty box takes two clicks to read false. True when the cell then reads so.
    bool setCellChecked(int row, int col, bool checked) override;
    // The sound of a key the grid refuses; the program gives its own (its sounds switch). Until
    // then, the platform beep.
    static void setRefusalSound(std::function<void()> sound);

    // The selected rows (record selectors), as code reads and changes them.
    GridRowSelection& selection() { return mRowSelection; }
    // The whole current row shown highlighted (a read-only list whose current row is what the
    // window acts on), besides the selected rows.
    void setHighlightsCurrentRow(bool on);
    bool highlightsCurrentRow() const { return mHighlightsCurrentRow; }
    bool rowHighlighted(int row) const override;
    // Deletes the selected rows through the row edit (BeforeDelete, RowEdit::deleteRow with the
    // steps given and the selected rows, AfterDelete); with none selected, the current row. Code
    // path: throws on failure, false when cancelled or refused. On the new row it deletes nothing
    // stored.
    bool deleteSelected(RowEdit::DeleteSteps steps = {});
    // The steps the Del key's delete takes (the screen's delete policy: its refusal, its question,
    // what runs around the delete); none: the delete alone.
    void setDeleteSteps(std::function<RowEdit::DeleteSteps()> steps) { mDeleteSteps = std::move(steps); }
    // The text of the grid's last error.
    QString errorText() const { return mErrorText; }

    // Re-reads rows (after the data changed underneath), the unbound columns included: the rows its
    // data control and the other grids bound there fetched are read again too.
    void refetch();
    void refetchRow(int row);

    // Per-cell look-ups (unbound columns, cell styles, cell tips).
    GridCellFetches& fetches() { return mFetches; }

    // The open list of the current column, if any.
    CellList* openDropDown() const override;
    // Why the focus left the grid last (the reason of its focus event): the leave check tells
    // another window or program taking the activation from a move to another control.
    Qt::FocusReason lostFocusReason() const { return mLostFocusReason; }
    // The text a cell shows for a value of its column: a text held for a date field (typed, not yet
    // written) as the date it reads as typed (runtime::parseTypedDate), which the write stores, or
    // as it was typed when it reads as none; any other value as its column formats it.
    QString valueText(int col, const QVariant& value) const override;
    // While this answers true for the control of its window that takes the focus, the shown grid
    // keeps it: nothing is ended, checked or left, and an open cell keeps its edit, its text and its
    // caret, so the keys typed next go on in that cell (a workspace whose tab holds its pending row).
    // A box, a menu or another window taking the focus is no leaving whatever this answers.
    void setHoldsFocus(std::function<bool(const QWidget* to)> holds) { mHoldsFocus = std::move(holds); }
    // A row's text or value under a column, by caption; the current row's pending edit included.
    QString cellText(int row, const QString& caption) const;
    QVariant cellValue(int row, const QString& caption) const;

    // Its cells are drawn and edited by its own delegate alone, whose editors the row edit drives: a
    // screen draws a column through the column's rules, and a delegate set through the plain item
    // view is never asked.
    void setItemDelegate(QAbstractItemDelegate*) = delete; // instead: the column's rules (GridColumn::setTickedValues ...)
    void setItemDelegateForColumn(int, QAbstractItemDelegate*) = delete; // instead: the column's rules (GridColumn::setTickedValues ...)
    void setItemDelegateForRow(int, QAbstractItemDelegate*) = delete; // instead: the column's rules (GridColumn::setTickedValues ...)
    QAbstractItemDelegate* itemDelegateForIndex(const QModelIndex& index) const override;
    // The view's layout, which a delegate given through the plain item view asks for: the grid's own
    // is the view's again, with its editors' notices.
    void doItemsLayout() override;

    // The rows as the grid shows them, to read: a cell changes through the row edit, never the model.
    const GridModel* model() const { return mModel; }
    bool canEditCell(int col) const override;

signals:
    void afterColUpdate(int col);
    void afterUpdate();
    void afterInsert();
    void afterDelete();
    void buttonClick(int col);
    // Its values by copy: no signal of the grid's hands a reference to its handler.
    void rowColChange(engine::Bookmark lastRow, int lastCol);
    void headClick(int col);
    void click();
    void dblClick();
    void mouseDown(int button, int shift, int x, int y);
    void lostFocus();
    void gotFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Only its delegate's paint of a cell whole in sight tells the cell as shown (GridModel::cellsShown).
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool moveToInSight(const QModelIndex& index);
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;

private:
    friend class GridDelegate;
    friend class GridRowColumns;

    // GridColumns::View
    void columnsChanged(GridColumns::View::Change change) override;
    QVariant currentValue(int col) const override;
    QString currentText(int col) const override;
    QVariant valueAt(int col, const engine::Bookmark& bookmark) const override;

    // The current cell's edit begun (false when the cell cannot be edited or BeforeColEdit refused)
    // and its text, as a typed key, a pick and a check box drive them (GridCellEditor).
    bool beginCellEdit(int keyAscii = 0) { return mCellEditor.begin(keyAscii); }
    void setEditText(const QString& text) { mCellEditor.setText(text); }

    // The window's answers (a grid without one asks the defaults).
    GridEvents& answerer() const;
    // A key pressed in the grid, in the open cell's editor (inEditor), or typed while the list of
    // the current cell holds the keyboard (the list hands it on): KeyDown and KeyPress answered by
    // the window, then what the key table (GridKeys) says. False when the editor keeps the key.
    bool takeKey(int key, Qt::KeyboardModifiers modifiers, QString text, bool inEditor) override;
    GridKeys::State keyState(bool inEditor) const;
    bool doKey(GridKeys::Action action, QChar typed);
    // BeforeColUpdate, run with the cell scrolled into view (its message shows beside it); passed,
    // the grid stands where it stood.
    bool cellValueTaken(int col, const QVariant& oldValue);

    // What the grid does as it observes its row edit (the row edit's signals).
    void observe(RowEdit* edit);
    void recordShown();

    bool moveTo(int row, int col);
    // GridPosition::View
    int across() const override;
    void setAcross(int across) override;
    bool hasColumn(int col) const override { return column(col) != nullptr; }
    // The view shows the current cell, scrolled into view (only its row while the position is held).
    void showCurrent() override;
    // Tab or Shift+Tab: ends the open cell (its checks) and moves along the row.
    bool tabAlong(bool forward);
    // Tab or Shift+Tab pressed (in the grid, its open cell or the cell's list): to the next or
    // previous column that takes typing on the row (locked and hidden ones passed over), staying at
    // the last one; where no cell takes typing, to the next or previous shown column.
    void pressTab(bool forward);
    void closeEditorWidget(QAbstractItemDelegate::EndEditHint hint);
    // GridCellEditor::View
    bool recordStored() override;
    QWidget* editorWidget() const override;
    bool openEditorWidget() override;
    void cellChanged() override;
    void placeDropDown(CellList& list, int col) override;
    void reportError(const engine::RaisedError& error);
    bool runForUser(const std::function<bool()>& step) override;
    // GridSelection::View
    engine::Bookmark bookmarkAt(int row) const override;
    int rowOfBookmark(const engine::Bookmark& bookmark) const override;
    bool selectionAccepted() override;
    void showSelection() override;
    void keepShownRows();
    // The highlight follows the current row where it does; the rows kept as shown either way.
    void followCurrentRow();
    void viewSelectionChanged();
    void syncViewSelection();
    void applyColumnWidths();
    void fitLastColumn();
    // The focus left the grid (LostFocus), for the given reason.
    void leave(Qt::FocusReason reason);
    void resetAll();

    QPointer<DataControl> mData;
    GridEvents* mEvents = nullptr;
    GridModel* mModel = nullptr;
    // Failures told once the paint that met them is over.
    GridCellFetches mFetches{[this](std::function<void()> step) { QTimer::singleShot(0, this, std::move(step)); }};
    GridDelegate* mDelegate = nullptr;
    // The columns' rules for the current row, as the row edit asks them.
    std::unique_ptr<GridRowColumns> mRowColumns;
    std::unique_ptr<GridColumns> mColumns{new GridColumns(static_cast<GridColumns::View&>(*this))};
    QString mCaption;
    QLabel* mCaptionBar = nullptr;
    QHash<int, int> mNaturalWidths; // column -> the width its declaration (and data) give it, pixels
    int mFittedWidth = -1;          // the last column's width while narrowed to fit, else -1
    int mFitOverflow = 0;           // the overflow and row count the last fit was measured for
    int mFitRows = -1;
    bool mFitting = false;
    // The rows shown anew when the row for adding comes or goes.
    std::unique_ptr<GridPermissions> mPermissions{new GridPermissions([this] { resetAll(); })};

    // The current cell, the place sideways and the highlight, held across a move, a write and a
    // refusal.
    GridPosition mPosition{*this};
    // The current cell's edit: its editor widget and its list kept in step with the row edit.
    GridCellEditor mCellEditor{*this};
    GridCellEdit mCellEdit{mCellEditor};
    bool mSyncing = false;
    Qt::FocusReason mLostFocusReason = Qt::OtherFocusReason;
    std::function<bool(const QWidget*)> mHoldsFocus;
    bool holdsFocusFrom(const QWidget* to) const { return mHoldsFocus && to && isVisible() && mHoldsFocus(to); }
    bool mSyncingSelection = false;
    // The selected rows and what the record selectors remember.
    GridSelection mSelection{*this, mPosition};
    GridRowSelection mRowSelection{mSelection, mPosition};
    bool mHighlightsCurrentRow = false;
    engine::SqlFragment mRowsRead; // the source the shown rows were read from, for telling a re-read
    // During a paint: the part of the rows area the user sees (none in a hidden or minimized window).
    QRegion mPaintingInSight;
    // A cell painted at this place can be read: its full height in sight, and its full width or,
    // for a cell wider than the rows area, the rows area's full width.
    bool cellReadable(const QRect& cell) const;
    QString mErrorText;

    std::function<RowEdit::DeleteSteps()> mDeleteSteps;
};

// The grid's two parts that reach its insides, complete here (their members in RecordGrid.cpp) and
// made only by the grid: no other class can be declared under their names where the grid is known.

// Editors for the cells: a masked box for columns with an input mask, a line edit otherwise; a
// button painted in the current cell of button columns. The grid keeps the edit's text; a key typed
// in the open editor is the grid's first (its key table).
class GridDelegate final : public QStyledItemDelegate { // instead: the grid's cells change through rowEdit(): setCell(), commit()
    friend class RecordGrid;
    explicit GridDelegate(RecordGrid* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintTick(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, const GridColumn& column) const;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;
    // The view has released the editor: it is no longer the open one, though its deletion waits
    // for the event loop (closing it again would hand the view an editor it no longer knows).
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    QPointer<QWidget> editor() const { return mEditor; }

    RecordGrid* mGrid;
    mutable bool mFilling = false;
    mutable QPointer<QWidget> mEditor;
};

// The columns' rules for the grid's current row, as its row edit asks them: read from the columns
// and the rows the model reads, never from the view. The row events are the grid's, answered by
// its window.
class GridRowColumns final : public RowColumns { // instead: the row edit asks it; code calls rowEdit()
    friend class RecordGrid;
    explicit GridRowColumns(RecordGrid* grid) : mGrid(grid) {}
    using RowColumns::forgetCells;

    bool onNewRow() const override;
    bool cellShown(int col) const override;
    QVariant storedCell(int col) const override;
    bool cellEditable(int col) const override;
    QString cellEditText(int col, const QVariant& value) const override;
    QString cellTyped(int col, const QString& text) const override;
    QString cellTaken(int col, const QString& text) const override;
    QVariant cellValueOfText(int col, const QString& text) const override;
    QString cellField(int col) const override;
    QVariant cellStoredForm(int col, const QVariant& value) const override;
    int cellOfField(const QString& field) const override;
    bool cellEditBegins(int col, int keyAscii) override;
    bool addBegins() override;
    bool cellValueTaken(int col, const QVariant& oldValue) override;
    bool rowWriteBegins() override;

    RecordGrid* mGrid;
};

} // namespace platform::ui
