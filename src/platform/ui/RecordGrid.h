#pragma once

#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>

class QLabel;

namespace platform::ui {

class DropDownGrid;
class GridModel;
class RecordGrid;

// A stored value and the text the grid shows for it ("RT" shown as "Required").
struct ValueItem {
    QVariant value;
    QString display;
};

// A named style: back and fore colour (invalid colours leave the default).
struct GridStyle {
    QColor backColor;
    QColor foreColor;
};

// One column of a record grid. Value/Text act on the current row (its pending edit when there is
// one); CellValue/CellText read any row by bookmark.
class GridColumn {
public:
    int index() const { return mIndex; }
    QString caption() const { return mCaption; }
    void setCaption(const QString& caption);
    // The field of the data control's recordset; empty for an unbound column.
    QString dataField() const { return mDataField; }
    void setDataField(const QString& field);
    int width() const { return mWidth; } // twips
    void setWidth(int twips);
    QString numberFormat() const { return mFormat; }
    void setNumberFormat(const QString& format);
    // A format that follows each value (a code shown by its length): rule(stored text) stands in
    // for the number format; an empty answer shows the value as it is.
    void setFormatRule(std::function<QString(const QString&)> rule);
    // An input mask for editing ("##/##/####"); empty cells of such a column read with blanks
    // ("  /  /    ").
    QString editMask() const { return mEditMask; }
    void setEditMask(const QString& mask) { mEditMask = mask; }
    bool locked() const { return mLocked; }
    void setLocked(bool locked) { mLocked = locked; }
    bool visible() const { return mVisible; }
    void setVisible(bool visible);
    // A button in the current cell; pressing it raises ButtonClick.
    bool button() const { return mButton; }
    void setButton(bool button);
    // A flag shown as a box that is ticked for true; a click or the space bar toggles it.
    bool checkBox() const { return mCheckBox; }
    void setCheckBox(bool checkBox);
    QString headingStyle() const { return mHeadingStyle; }
    void setHeadingStyle(const QString& styleName);
    const QList<ValueItem>& valueItems() const { return mValueItems; }
    void setValueItems(const QList<ValueItem>& items, bool translate = true);
    bool translate() const { return mTranslate; }
    // The drop-down list that serves the column; with autoDropDown a typed key opens it.
    DropDownGrid* dropDown() const { return mDropDown; }
    void setDropDown(DropDownGrid* dropDown) { mDropDown = dropDown; }
    bool autoDropDown() const { return mAutoDropDown; }
    void setAutoDropDown(bool on) { mAutoDropDown = on; }
    Qt::Alignment alignment() const { return mAlignment; }
    void setAlignment(Qt::Alignment alignment) { mAlignment = alignment; }
    QString tag() const { return mTag; }
    void setTag(const QString& tag) { mTag = tag; }
    // Whether the Duplicate verb copies the column into the new row (the screen declares it).
    bool copyable() const { return mCopyable; }
    void setCopyable(bool on) { mCopyable = on; }
    // The most characters a typed or pasted text keeps (0: no limit); unmasked columns only.
    int dataWidth() const { return mDataWidth; }
    void setDataWidth(int chars) { mDataWidth = chars; }
    // A column whose width may not hold its data grows to the widest text of the first rows each
    // time the rows are read again; it never shows narrower than its width.
    bool growsToData() const { return mGrowsToData; }
    void setGrowsToData(bool on);

    // The current row.
    QVariant value() const;
    void setValue(const QVariant& value); // marks the row changed, as a typed edit would
    QString text() const;
    void setText(const QString& text);
    // Any row, by bookmark (stored values; the current row's pending edit included).
    QVariant cellValue(const engine::Bookmark& bookmark) const;
    QString cellText(const engine::Bookmark& bookmark) const;

    // The text shown for a value: value items, then the number format, dates as mm/dd/yyyy.
    QString displayText(const QVariant& value) const;
    // The value stored for a typed text: a value item's display text gives its value.
    QVariant valueOfText(const QString& text) const;

private:
    friend class RecordGrid;
    RecordGrid* mGrid = nullptr;
    int mIndex = 0;
    QString mCaption;
    QString mDataField;
    int mWidth = 1440;
    QString mFormat;
    std::function<QString(const QString&)> mFormatRule;
    QString mEditMask;
    bool mLocked = false;
    bool mVisible = true;
    bool mButton = false;
    bool mCheckBox = false;
    QString mHeadingStyle;
    QList<ValueItem> mValueItems;
    bool mTranslate = true;
    QPointer<DropDownGrid> mDropDown;
    bool mAutoDropDown = false;
    bool mCopyable = false;
    Qt::Alignment mAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString mTag;
    int mDataWidth = 0;
    bool mGrowsToData = false;
};

// The record grid: a QTableView over its data control's recordset. The current row is the data
// control's current record; edits of the current row are kept in the grid (DataChanged) until the
// row is committed (moving to another row, Update, the data control's own moves), which raises
// BeforeUpdate, the data control's Validate, the write, and AfterUpdate. Moving onto the row for
// adding raises the data control's Reposition, as a move to a stored row does.
//
// Events are Qt signals (connect directly); out-parameters are references the handler may set.
// Failures of what the user started (moving, deleting with the Del key) raise Error with
// kDataErrGrid and ErrorText; the same operations called from code throw engine::RaisedError.
// Per-cell look-ups (unbound columns, cell styles, cell tips) are callbacks.
//
// The standard item-view interface drives it too: rows selected in its selection model are its
// selected rows (SelChange), clicked/doubleClicked raise Click/DblClick, and the check state of a
// check-box cell is set as a click on it sets it.
class RecordGrid : public QTableView, private BoundClient {
    Q_OBJECT
    // Whether the model's last row is the row for adding (what a generic grid driver reads).
    Q_PROPERTY(bool addNewRow READ showsAddNewRow)
public:
    enum AddNewMode { NoAddNew = 0, AddNewCurrent = 1, AddNewPending = 2 };

    explicit RecordGrid(QWidget* parent = nullptr);
    ~RecordGrid() override;

    void setDataControl(DataControl* dataControl);
    DataControl* dataControl() const { return mData; }
    QString caption() const { return mCaption; }
    // Shown in a bar above the headings (none while empty).
    void setCaption(const QString& caption);
    QLabel* captionBar() const { return mCaptionBar; }

    // Columns, by index or by caption (exact, or with line breaks read as blanks).
    GridColumn* addColumn(const QString& caption, const QString& dataField = QString(), int widthTwips = 1440);
    void removeColumn(int index);
    void clearColumns();
    int columnCount() const { return static_cast<int>(mColumns.size()); }
    GridColumn* column(int index) const;
    GridColumn* column(const QString& caption) const;
    GridColumn* columnByField(const QString& dataField) const;
    QList<GridColumn*> columns() const;
    // Columns whose caption begins with "*".
    QList<GridColumn*> requiredColumns() const;

    // Headings: one or two lines; a caption's "\r" or "\n" breaks it on two lines.
    int headLines() const { return mHeadLines; }
    void setHeadLines(int lines);
    void addStyle(const QString& name, const GridStyle& style);
    std::optional<GridStyle> style(const QString& name) const;
    // The named heading style for every required column (caption beginning with "*").
    void setRequiredHeadingStyle(const QString& name, const QColor& backColor);

    bool allowAddNew() const { return mAllowAddNew && !mWriteLocked; }
    void setAllowAddNew(bool allow);
    bool allowUpdate() const { return mAllowUpdate && !mWriteLocked; }
    void setAllowUpdate(bool allow) { mAllowUpdate = allow; }
    bool allowDelete() const { return mAllowDelete && !mWriteLocked; }
    void setAllowDelete(bool allow) { mAllowDelete = allow; }
    // A read-only user's lock over what the screen allows: lifting it gives back the screen's own
    // choices, and setting it never makes a grid the screen closed writable.
    void setWriteLocked(bool locked);
    bool writeLocked() const { return mWriteLocked; }

    // The current cell: row 0.. in recordset order, dataRowCount() for the add-new row.
    int row() const { return mRow; }
    int col() const { return mCol; }
    int dataRowCount() const;
    engine::Bookmark bookmark() const; // invalid on the add-new row
    AddNewMode addNewMode() const;
    bool onAddNewRow() const { return mRow >= dataRowCount(); }
    bool showsAddNewRow() const;
    // Moves the current cell as code does (a row change commits the pending row); false when a
    // check refused it; an engine failure throws.
    bool setCurrentCell(int row, int col);
    bool setRow(int row) { return setCurrentCell(row, mCol); }
    bool setCol(int col) { return setCurrentCell(mRow, col); }
    bool setBookmark(const engine::Bookmark& bookmark);
    bool goToAddNewRow();

    // Pending edits of the current row; setDataChanged(false) drops them (and a pending add).
    bool dataChanged() const;
    void setDataChanged(bool changed);
    // Commits the current row: false when a column check or BeforeUpdate or Validate cancelled it
    // (no error is raised for a cancel); an engine failure throws.
    bool update();
    // Whether a cell edit is open, and its text.
    bool editActive() const { return mEditActive; }
    QString editText() const { return mEditText; }

    // Selected rows (record selectors), in the order selected.
    const QList<engine::Bookmark>& selBookmarks() const { return mSelected; }
    void addSelBookmark(const engine::Bookmark& bookmark);
    void removeSelBookmark(int index);
    void clearSelBookmarks();
    bool isSelected(int row) const;
    // Deletes the selected rows (BeforeDelete, the data control's delete, AfterDelete); code path:
    // throws on failure, false when cancelled or refused.
    bool deleteSelected();
    // The text of the grid's last error.
    QString errorText() const { return mErrorText; }

    // Re-reads rows (after the data changed underneath), the unbound columns included.
    void refetch();
    void refetchRow(int row);

    // Per-cell look-ups.
    using UnboundFetch = std::function<void(int row, const engine::Bookmark& bookmark, int col, QVariant& value)>;
    using CellStyleFetch = std::function<void(int row, const engine::Bookmark& bookmark, int col, GridStyle& style)>;
    using CellTipFetch = std::function<void(int row, const engine::Bookmark& bookmark, int col, QString& tip)>;
    void setUnboundColumnFetch(UnboundFetch fetch) { mUnboundFetch = std::move(fetch); }
    void setCellStyleFetch(CellStyleFetch fetch) { mCellStyleFetch = std::move(fetch); }
    void setCellTipFetch(CellTipFetch fetch) { mCellTipFetch = std::move(fetch); }

    // Drives the grid as a person would, without a display (tests and the scenario runner). Each
    // returns false when the grid or a handler refused the step.
    bool editCell(int row, const QString& caption, const QString& text);
    bool beginCellEdit(int keyAscii = 0);
    void setEditText(const QString& text);
    bool endCellEdit();
    void cancelCellEdit();
    bool selectRows(const QList<int>& rows, bool add = false);
    // Sets a check-box cell as clicks on it do (moving there, BeforeColEdit, BeforeColUpdate,
    // AfterColUpdate); an empty box takes two clicks to read false. True when the cell then reads so.
    bool setCellChecked(int row, int col, bool checked);
    bool clickCell(int row, const QString& caption);
    bool doubleClickCell(int row, const QString& caption);
    bool rightClickCell(int row, const QString& caption);
    void clickHeading(const QString& caption);
    bool clickCellButton(int row, const QString& caption);
    // Keys into the current cell: characters, and "{Del}", "{Enter}", "{Esc}", "{Tab}", "{Up}",
    // "{Down}", "{Left}", "{Right}", "{BkSp}", "{F2}", "%{Down}" (Alt+Down), "{Space}".
    void typeKeys(const QString& keys);
    // The open drop-down of the current column, if any; chooses its row whose first column reads text.
    DropDownGrid* openDropDown() const;
    bool chooseInDropDown(const QString& firstColumnText);
    bool dropDownCurrent();
    // The focus leaves the grid (LostFocus), as when the user clicks another control; the reason is
    // that of the focus event (lostFocusReason), so the leave check can tell another window or
    // program taking the activation from a move to another control.
    void leave(Qt::FocusReason reason = Qt::OtherFocusReason)
    {
        mLostFocusReason = reason;
        emit lostFocus();
    }
    Qt::FocusReason lostFocusReason() const { return mLostFocusReason; }
    QString cellText(int row, const QString& caption) const;
    QVariant cellValue(int row, const QString& caption) const;

    GridModel* gridModel() const { return mModel; }
    // Used by the model and the column objects.
    QVariant pendingValue(int col, bool* has) const;
    const UnboundFetch& unboundFetch() const { return mUnboundFetch; }
    const CellStyleFetch& cellStyleFetch() const { return mCellStyleFetch; }
    const CellTipFetch& cellTipFetch() const { return mCellTipFetch; }
    void columnChanged(GridColumn* column);
    bool canEditCell(int col) const;

signals:
    void beforeColEdit(int col, int keyAscii, bool& cancel);
    void beforeColUpdate(int col, const QVariant& oldValue, bool& cancel);
    void afterColUpdate(int col);
    void beforeUpdate(bool& cancel);
    void afterUpdate();
    void beforeInsert(bool& cancel);
    void afterInsert();
    void beforeDelete(bool& cancel);
    void afterDelete();
    void buttonClick(int col);
    void rowColChange(const engine::Bookmark& lastRow, int lastCol);
    void selChange(bool& cancel);
    void headClick(int col);
    void keyPress(int& keyAscii);
    void keyDown(int& keyCode, int shift);
    void click();
    void dblClick();
    void mouseDown(int button, int shift, int x, int y);
    void lostFocus();
    void gotFocus();
    void error(int dataError, int& response);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;

private:
    friend class GridColumn;
    friend class GridModel;
    friend class GridDelegate;
    friend class DropDownGrid;

    // BoundClient
    bool hasChanges() const override { return dataChanged(); }
    bool beforeWrite() override;
    void writeChanges(engine::Recordset& rs) override;
    bool holdsChange(const engine::Recordset& rs) const override;
    // The pending values of the bound columns, by field, as the write stores them.
    QList<std::pair<QString, QVariant>> pendingFieldValues() const;
    void afterWrite() override;
    void discardChanges() override;
    void showCurrent() override;
    bool isAdding() const override;

    bool moveTo(int row, int col);
    void closeEditorWidget(QAbstractItemDelegate::EndEditHint hint);
    void syncView();
    void startChange();
    void reportError(const engine::RaisedError& error);
    bool runForUser(const std::function<bool()>& step);
    bool setSelection(const QList<engine::Bookmark>& selection);
    void selectorPressed(int row, Qt::KeyboardModifiers keys);
    void viewSelectionChanged();
    void syncViewSelection();
    void toggleCheckBox();
    void pressKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    // Enter: picks from the open list, or ends the cell's edit (a refused one keeps its editor).
    void pressEnter();
    void typeChar(QChar ch);
    void openDropDownOf(int col);
    // An auto drop-down column's list opens on a typed key and follows the cell's text.
    void listFollowsTyping();
    void applyColumnWidths();
    void fitLastColumn();
    QModelIndex indexOf(int row, int col) const;
    int columnAt(const QString& caption) const;
    void resetAll();

    QPointer<DataControl> mData;
    GridModel* mModel = nullptr;
    std::vector<std::unique_ptr<GridColumn>> mColumns;
    QHash<QString, GridStyle> mStyles;
    QString mCaption;
    QLabel* mCaptionBar = nullptr;
    int mHeadLines = 1;
    QHash<int, int> mNaturalWidths; // column -> the width its declaration (and data) give it, pixels
    int mFittedWidth = -1;          // the last column's width while narrowed to fit, else -1
    int mFitOverflow = 0;           // the overflow and row count the last fit was measured for
    int mFitRows = -1;
    bool mFitting = false;
    bool mAllowAddNew = true;
    bool mAllowUpdate = true;
    bool mAllowDelete = true;
    bool mWriteLocked = false;

    int mRow = 0;
    int mCol = 0;
    bool mSyncing = false;
    Qt::FocusReason mLostFocusReason = Qt::OtherFocusReason;
    bool mSyncingSelection = false;
    QHash<int, QVariant> mPending; // column -> value, the current row's edits
    bool mAddStarted = false;      // BeforeInsert passed for the add-new row
    bool mEditActive = false;
    bool mEditDirty = false;
    int mEditCol = -1;
    QString mEditText;
    QVariant mEditOld;
    QList<engine::Bookmark> mSelected;
    engine::Bookmark mSelectorAnchor;          // the row selector last clicked without Shift
    QList<engine::Bookmark> mSelectorBase;     // the rows selected beside the anchor's, kept by Shift
    QString mErrorText;

    UnboundFetch mUnboundFetch;
    CellStyleFetch mCellStyleFetch;
    CellTipFetch mCellTipFetch;
};

} // namespace platform::ui
