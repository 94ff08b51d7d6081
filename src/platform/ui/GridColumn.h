#pragma once

#include "platform/engine/Recordset.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QRect;
class QWidget;

namespace platform::ui {

class CellListKey;
class GridColumn;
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

// Whether a value reads as true as a check-box cell shows it: true, a non-zero number, or a text
// such as "True", "-1" or "yes".
bool gridValueIsTrue(const QVariant& value);

// The list that serves the cells of a column (the drop-down grid, listing the rows of another data
// control): the grid opens it under its current cell; while it is open, the keys typed in the cell
// position it and Enter picks from it.
class CellList {
public:
    // The key to write into the cell it opens for, from the grid whose column it serves
    // (RecordGrid::handCellKey), which alone makes one.
    virtual void takeCellKey(const CellListKey& key) = 0;
    // The list's window (the list may go before the columns it serves).
    virtual QWidget* listWidget() = 0;
    virtual bool isOpen() const = 0;
    // Opens for a cell of a grid (global rectangle of the cell).
    virtual void openFor(RecordGrid* grid, int col, const QRect& cell) = 0;
    virtual void close() = 0;
    // The grid whose cell the list is open for.
    virtual RecordGrid* owner() const = 0;
    // Positions on the first row whose bound column begins with the text.
    virtual bool search(const QString& text) = 0;
    virtual bool moveBy(int rows) = 0;
    // Enter on the open list: picks the row meant, or only closes; false when nothing was picked.
    virtual bool pickOnEnter() = 0;

protected:
    ~CellList() = default;
};

// What a column asks of the grid it belongs to: it reports its changes, and reads the current row
// through the grid, whose row edit keeps that row's edits.
class GridColumnOwner {
public:
    // Its width, caption, format or look changed.
    virtual void columnChanged(GridColumn* column) = 0;
    // Its field (what the rows are read for) or its heading style changed.
    virtual void columnFieldChanged(GridColumn* column) = 0;
    virtual void columnHeadingChanged(GridColumn* column) = 0;
    // The current row's value of the column, its pending edit included, and its text as shown.
    virtual QVariant columnValue(const GridColumn* column) const = 0;
    virtual QString columnText(const GridColumn* column) const = 0;
    // A row's value of the column, by bookmark.
    virtual QVariant columnCellValue(const GridColumn* column, const engine::Bookmark& bookmark) const = 0;
    // Where the column stands among the owner's columns (-1: not among them).
    virtual int columnIndex(const GridColumn* column) const = 0;

protected:
    ~GridColumnOwner() = default;
};

// One column of a record grid. Value/Text act on the current row (its pending edit when there is
// one); CellValue/CellText read any row by bookmark.
class GridColumn {
public:
    GridColumn(GridColumnOwner* owner, int index, const QString& caption, const QString& dataField, int widthTwips);

    int index() const { return mIndex; }
    // Takes its place among its owner's columns again (a column before it went): the owner's
    // answer, which nothing else sets.
    void renumber() { mIndex = mOwner->columnIndex(this); }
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
    // A check column that shows whether a coded value means met: an 11 by 11 box, grey frame and
    // white inside, ticked where the cell holds one of these numbers (none: the box as checkBox
    // draws it, ticked for true).
    const QList<int>& tickedValues() const { return mTickedValues; }
    void setTickedValues(const QList<int>& values);
    QString headingStyle() const { return mHeadingStyle; }
    void setHeadingStyle(const QString& styleName);
    const QList<ValueItem>& valueItems() const { return mValueItems; }
    void setValueItems(const QList<ValueItem>& items, bool translate = true);
    bool translate() const { return mTranslate; }
    // The drop-down list that serves the column; with autoDropDown a typed key opens it.
    CellList* dropDown() const;
    void setDropDown(CellList* dropDown);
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

    // The current row (a cell is written through the row edit: RowEdit::setCell, setCellText).
    QVariant value() const { return mOwner->columnValue(this); }
    QString text() const { return mOwner->columnText(this); }
    // Any row, by bookmark (stored values; the current row's pending edit included).
    QVariant cellValue(const engine::Bookmark& bookmark) const { return mOwner->columnCellValue(this, bookmark); }
    QString cellText(const engine::Bookmark& bookmark) const { return displayText(cellValue(bookmark)); }

    // The text shown for a value: value items, then the number format, dates as mm/dd/yyyy.
    QString displayText(const QVariant& value) const;
    // The value stored for a typed text: a value item's display text gives its value.
    QVariant valueOfText(const QString& text) const;

private:
    GridColumnOwner* mOwner;
    int mIndex;
    QString mCaption;
    QString mDataField;
    int mWidth;
    QString mFormat;
    std::function<QString(const QString&)> mFormatRule;
    QString mEditMask;
    bool mLocked = false;
    bool mVisible = true;
    bool mButton = false;
    bool mCheckBox = false;
    QList<int> mTickedValues;
    QString mHeadingStyle;
    QList<ValueItem> mValueItems;
    bool mTranslate = true;
    CellList* mDropDown = nullptr;
    QPointer<QWidget> mDropDownWidget;
    bool mAutoDropDown = false;
    bool mCopyable = false;
    Qt::Alignment mAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString mTag;
    int mDataWidth = 0;
    bool mGrowsToData = false;
};

} // namespace platform::ui
