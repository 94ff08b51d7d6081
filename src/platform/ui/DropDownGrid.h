#pragma once

#include "platform/engine/Recordset.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/TypeAhead.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>

namespace platform::engine {
class RaisedError;
}

namespace platform::ui {

class DataControl;
class DropDownGrid;
class RecordGrid;

// One row of a drop-down list, its values read as it was picked: what a pick hands on, so that no
// one reads them back from a data control.
class ListRow {
public:
    bool isValid() const { return mRow >= 0; }
    int row() const { return mRow; }
    engine::Bookmark bookmark() const { return mBookmark; }
    // The value of a field (no regard to case); null when the row has no such field.
    QVariant value(const QString& field) const;

private:
    friend class DropDownGrid;
    int mRow = -1;
    engine::Bookmark mBookmark;
    QList<std::pair<QString, QVariant>> mValues;
};

// What a drop-down list asks the window that shows it: whether a failure reading its rows (a search,
// a pick, the list's own moves) shows the list's own message (kDataErrDisplay), or the window has
// reported it (kDataErrContinue). One answerer a list (DropDownGrid::setEvents).
class DropDownEvents {
public:
    virtual int listError(DropDownGrid& list, int dataErr);

protected:
    ~DropDownEvents() = default;
};

// A drop-down list of rows of a data control, with several columns, that serves a grid column (or a
// data combo): it opens under the cell, positions itself on the first row whose bound column begins
// with the text typed in the cell, and a picked row's bound column value goes into the cell. The
// list reads the rows through a read-only mirror of its own, so opening, browsing, typing and
// picking never move (nor write) the data control it lists.
class DropDownGrid : public QFrame, public CellList {
    Q_OBJECT
public:
    explicit DropDownGrid(QWidget* parent = nullptr);
    ~DropDownGrid() override;
    // The drop-down grid that is the given list (a grid column's), or none.
    static DropDownGrid* of(CellList* list);

    // The window that answers a failure of the list (none: the list's own message).
    void setEvents(DropDownEvents* events) { mEvents = events; }
    DropDownEvents* events() const { return mEvents; }
    // A failure of the list, asked of its answerer: false when the window reported it.
    bool showsOwnMessage(int dataErr);
    // A list that is a part of another control (a data combo's) has no failures of its own: they are
    // the failures of the data control it lists, reported through that control's Error.
    void setFailuresAreTheSources(bool on) { mFailuresAreTheSources = on; }

    // The data control whose rows are listed.
    void setDataControl(DataControl* dataControl);
    // The list's own mirror (what the list reads and moves), and the data control it mirrors.
    DataControl* dataControl() const { return mMirror; }
    DataControl* sourceDataControl() const;
    GridColumn* addColumn(const QString& caption, const QString& dataField, int widthTwips = 1440);
    RecordGrid* list() const { return mList; }
    // The heading band: shown or not as set; unless set, shown when a column has a heading, so a
    // list of columns without one shows no empty band above its rows.
    void setColumnHeaders(bool shown);
    // The bound column: its field's value is what a pick writes (the first column's when empty).
    QString listField() const;
    void setListField(const QString& field) { mListField = field; }

    QWidget* listWidget() override { return this; }
    bool isOpen() const override { return mOpen; }
    // True while the list closes because a row was picked (DropDownClose of a choice, not of Esc,
    // a second click on the button or the focus moving on).
    bool closingOnPick() const { return mClosingOnPick; }
    // Opens for a cell of a grid (global rectangle of the cell) or under a widget.
    void openFor(RecordGrid* grid, int col, const QRect& cell) override;
    void takeCellKey(const CellListKey& key) override;
    void openUnder(QWidget* anchor);
    void close() override;

    // Positions on the first row whose bound column begins with the text (no regard to case), by
    // the type-ahead rule (TypeAhead.h).
    bool search(const QString& text) override;
    // Opening on a value, nothing typed yet: stands on the first row whose bound column holds it
    // (no regard to case), else on the first it begins ("ZQ-1" stands on "ZQ-1", not on a
    // "ZQ-10" listed before it).
    bool standOn(const QString& value);
    // Moves the list's current row by rows (within the list), as the arrow keys do.
    bool moveBy(int rows) override;
    // Whether the row the list stands on is the one meant: the last text searched (none yet, or an
    // empty one) begins it, or the user moved to it in the list.
    bool rowMatches() const { return mTypeAhead.rowMeant(); }
    // Picks a row: its bound value goes to the owner, the list closes, Picked is raised. A list
    // opened for a grid cell writes only into that cell: once the grid has left it, nothing is
    // picked and the list closes.
    bool chooseRow(int row);
    bool chooseByFirstColumn(const QString& text);
    bool pickCurrent();
    // Enter on the open list: picks the row the type-ahead rule takes (the one it stands on when that
    // is the one meant); otherwise only closes the list, leaving the typed text (and a cell's edit) as
    // it is. False when nothing was picked.
    bool pickOnEnter() override;
    // The grid whose cell the list is open for (none when it serves a box).
    RecordGrid* owner() const override;
    // The bound value of a row.
    QVariant valueAt(int row) const;
    // The values of a row, and of the row the list stands on when it is the one meant (invalid when
    // there is none, or the typed text begins no row).
    ListRow rowValues(int row) const;
    ListRow currentRow() const;
    // The row whose bound column equals the text (no regard to case), or -1.
    int findRow(const QString& field, const QString& text) const;

signals:
    void dropDownOpen();
    void dropDownClose();
    // A row was picked (the "row picked" of the screens), after its value went into the cell.
    void picked(const platform::ui::ListRow& row);
    // The value a pick delivers, for owners other than a grid (the data combo).
    void valuePicked(const QString& text, const engine::Bookmark& bookmark);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void raiseError(const engine::RaisedError& e);
    // Under the box or cell whose global rectangle is `anchor`, or over it where the screen has no
    // room below.
    void showAt(const QRect& anchor);
    bool forwardToAnchor(QKeyEvent* event);
    // An access key (Alt with a letter or digit) is the window's: the list closes and the key goes
    // to the control that kept the focus, which tries the window's shortcuts first. True when taken.
    bool passAccessKey(QKeyEvent* event);
    void showHeadings();
    // The row Enter takes highlighted (the type-ahead rule's row meant); none while the text typed
    // begins no row.
    void showRowMeant();

    // What the list's own grid asks: its failures are the list's (Error).
    class ListEvents;
    std::unique_ptr<ListEvents> mListEvents;
    DropDownEvents* mEvents = nullptr;
    bool mFailuresAreTheSources = false;
    RecordGrid* mList = nullptr;
    DataControl* mMirror = nullptr;
    QString mListField;
    std::optional<bool> mColumnHeaders;
    QPointer<RecordGrid> mOwner;
    std::unique_ptr<CellListKey> mOwnerKey; // what the owner handed to write into its cell
    QPointer<QWidget> mAnchor; // the box a list opened under takes the keys typed while it is open
    int mOwnerRow = -1;
    int mOwnerCol = -1;
    bool mOpen = false;
    TypeAhead mTypeAhead;
    bool mClosingOnPick = false;
};

} // namespace platform::ui
