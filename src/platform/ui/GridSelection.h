#pragma once

#include "platform/engine/Recordset.h"

#include <QList>
#include <QSet>

namespace platform::ui {

class GridPosition;

// The rows a record grid has selected (its record selectors, the selection model, code), in the
// order selected, with what the selectors remember: the anchor a Shift+click runs from and the rows
// selected beside it. A change the user or code asks for goes to the window first (SelChange),
// which may refuse it (the old selection stands) or reduce it; the program's own moves of the
// highlight (follow) and rows going away ask nothing.
class GridSelection {
public:
    // What the selection asks of the grid that shows it.
    class View {
    public:
        // The stored row at a place (invalid past the data rows) and the place of a row (-1: none).
        virtual engine::Bookmark bookmarkAt(int row) const = 0;
        virtual int rowOfBookmark(const engine::Bookmark& bookmark) const = 0;
        virtual int dataRowCount() const = 0;
        // SelChange, with the new selection standing: false when the window refused it.
        virtual bool selectionAccepted() = 0;
        // The selection shown as it now stands.
        virtual void showSelection() = 0;

    protected:
        ~View() = default;
    };

    // The highlight the position keeps (GridPosition::keepHighlight) follows what is selected.
    GridSelection(View& view, GridPosition& position) : mView(view), mPosition(position) {}

    const QList<engine::Bookmark>& bookmarks() const { return mSelected; }
    bool isEmpty() const { return mSelected.isEmpty(); }
    bool contains(int row) const;

    // A selection asked for: false when SelChange refused it.
    bool set(const QList<engine::Bookmark>& selection);
    // Rows by place (add: as with Ctrl, a selected row is taken off); false for a place holding no
    // stored row or when SelChange refused it.
    bool selectRows(const QList<int>& rows, bool add = false);
    // Code's changes, asking nothing.
    void add(const engine::Bookmark& bookmark);
    void removeAt(int index);
    void clear();
    // The rows the selection model shows selected: those selected before keep their order, new ones
    // follow in row order.
    void takeRows(const QSet<int>& rows);

    // A row selector pressed: alone it selects its row and becomes the anchor; Ctrl adds or removes
    // its row and becomes the anchor; Shift selects every row from the anchor to it, beside the rows
    // selected before the anchor was clicked (a second Shift+click replaces the first one's block).
    // The anchor and those rows hold only while the selection is the one the selectors left: once
    // anything else changed it they are forgotten, and Shift+click selects its row alone, so no row
    // the program took out comes back unseen.
    void pressSelector(int row, Qt::KeyboardModifiers keys);
    // A selector is held down: the view's own move of the current row onto it waits for it.
    bool selectorHeld() const { return mSelectorHeld; }
    void setSelectorHeld(bool held) { mSelectorHeld = held; }

    // The program's highlight onto the current row (none on the row for adding): true when it moved.
    bool follow(const engine::Bookmark& current);
    // Rows gone from the grid leave the selection; true when some selected row stays.
    bool dropGone();
    // Other rows read: nothing selected, nothing remembered.
    void forget();

    // The highlight followed the current row onto the row for adding: that row is the one pointed at.
    bool highlightOnNewRow() const;
    // Where the highlight follows the current row and no selector is held, it moves onto the current
    // row (follow: none on the row for adding). True when it moved (the view was shown the selection).
    bool followCurrent();
    // A save the user asked for points at the stored row it left current, highlighted or not before.
    void followSaved();

private:
    void changed();
    // The current row's bookmark (none on the row for adding).
    engine::Bookmark current() const;

    View& mView;
    GridPosition& mPosition;
    // The rows selected, in order, and their keys (what a paint of each row asks).
    void select(QList<engine::Bookmark> selection);
    QList<engine::Bookmark> mSelected;
    QSet<qint64> mSelectedKeys;
    bool mSelectorHeld = false;
    engine::Bookmark mAnchor;                   // the row selector last clicked without Shift
    QList<engine::Bookmark> mBase;              // the rows selected beside the anchor's, kept by Shift
    QList<engine::Bookmark> mSelectorSelection; // the selection as the row selectors last left it
};

// A grid's selected rows as code reaches them (RecordGrid::selection()): read, selected as the record
// selectors select them (asking SelChange), or changed asking nothing; and whether the one selected
// row follows the current row. What the selectors, the view and the grid's own moves do stays the
// grid's.
class GridRowSelection {
public:
    GridRowSelection(GridSelection& selection, GridPosition& position) : mSelection(selection), mPosition(position) {}

    // In the order selected.
    const QList<engine::Bookmark>& bookmarks() const { return mSelection.bookmarks(); }
    bool contains(int row) const { return mSelection.contains(row); }
    bool selectRows(const QList<int>& rows, bool add = false) { return mSelection.selectRows(rows, add); }
    void add(const engine::Bookmark& bookmark) { mSelection.add(bookmark); }
    void removeAt(int index) { mSelection.removeAt(index); }
    void clear() { mSelection.clear(); }

    // A grid that keeps one selected row: the highlight follows the current row wherever it moves
    // (keys, a click, the data control's moves, Add, a save); on the row for adding nothing stored
    // is highlighted, and the stored row current after it (the row saved, the row gone back to) is;
    // it goes when its row goes or the selection is cleared. A save asked for (the row edit's
    // commit) highlights the row it saved even when nothing was highlighted; a move starts none.
    // Off (the default), the selection stays as the user made it.
    void setFollowsRow(bool follows);
    bool followsRow() const;
    bool highlightOnNewRow() const { return mSelection.highlightOnNewRow(); }

private:
    GridSelection& mSelection;
    GridPosition& mPosition;
};

} // namespace platform::ui
