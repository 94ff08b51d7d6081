/*
 * Keeps the selected rows as an ordered list of bookmarks with a set of their keys, which select
 * rewrites together. Requests through set put the new selection in place first, ask the view, and
 * restore the old one on refusal; add, removeAt, clear, follow and dropGone skip the question. The
 * row selectors also remember an anchor and the rows beside it, which count only while the
 * selection is still the one they left.
 */
#include "platform/ui/GridSelection.h"

#include "platform/ui/GridPosition.h"

#include <QScopeGuard>

#include <algorithm>

namespace platform::ui {

namespace eng = platform::engine;

bool GridSelection::contains(int row) const
{
    if (mSelected.isEmpty())
        return false;
    const eng::Bookmark b = mView.bookmarkAt(row);
    return b.valid && mSelectedKeys.contains(b.key);
}

void GridSelection::select(QList<eng::Bookmark> selection)
{
    mSelected = std::move(selection);
    mSelectedKeys.clear();
    mSelectedKeys.reserve(mSelected.size());
    for (const eng::Bookmark& b : std::as_const(mSelected))
        mSelectedKeys.insert(b.key);
}

void GridSelection::changed()
{
    // An empty selection also ends the highlight, so followCurrent has nothing to carry along.
    mPosition.keepHighlight(!mSelected.isEmpty());
    mView.showSelection();
}

bool GridSelection::set(const QList<eng::Bookmark>& selection)
{
    const QList<eng::Bookmark> old = mSelected;
    select(selection);
    const bool accepted = mView.selectionAccepted();
    if (!accepted)
        select(old);
    changed();
    return accepted;
}

bool GridSelection::selectRows(const QList<int>& rows, bool add)
{
    QList<eng::Bookmark> selection = add ? mSelected : QList<eng::Bookmark>();
    QSet<qint64> in = add ? mSelectedKeys : QSet<qint64>();
    for (int r : rows) {
        const eng::Bookmark b = mView.bookmarkAt(r);
        // One place without a stored row drops the whole request before anything is changed.
        if (!b.valid)
            return false;
        // With rows 2 and 5 selected, adding 5 and 7 takes 5 off and appends 7, leaving 2, 7.
        if (add && in.remove(b.key)) {
            selection.removeAll(b);
        } else {
            selection.append(b);
            in.insert(b.key);
        }
    }
    return set(selection);
}

void GridSelection::add(const eng::Bookmark& bookmark)
{
    if (bookmark.valid && !mSelectedKeys.contains(bookmark.key)) {
        mSelected.append(bookmark);
        mSelectedKeys.insert(bookmark.key);
    }
    changed();
}

void GridSelection::removeAt(int index)
{
    if (index >= 0 && index < mSelected.size()) {
        QList<eng::Bookmark> left = mSelected;
        left.removeAt(index);
        select(std::move(left));
    }
    changed();
}

void GridSelection::clear()
{
    select({});
    changed();
}

void GridSelection::takeRows(const QSet<int>& shown)
{
    QSet<int> rows = shown;
    QList<eng::Bookmark> selection;
    for (const eng::Bookmark& b : std::as_const(mSelected)) {
        // Rows matched here leave the set, so what remains in it is new. Selected 5, 2 with 1, 2,
        // 3, 5 shown gives 5, 2, 1, 3.
        if (rows.remove(mView.rowOfBookmark(b)))
            selection.append(b);
    }
    QList<int> added(rows.begin(), rows.end());
    std::sort(added.begin(), added.end());
    for (int r : added) {
        const eng::Bookmark b = mView.bookmarkAt(r);
        if (b.valid)
            selection.append(b);
    }
    if (selection != mSelected)
        set(selection);
    else
        mView.showSelection(); // the view shows what stands, not what it was asked
}

void GridSelection::pressSelector(int row, Qt::KeyboardModifiers keys)
{
    // Lowered on every way out, but only after the selection is settled, since followCurrent does
    // nothing while it is up.
    const auto done = qScopeGuard([this] { mSelectorHeld = false; });
    const int rows = mView.dataRowCount();
    if (row < 0 || row >= rows)
        return;
    if (mSelected != mSelectorSelection) {
        mAnchor = {};
        mBase.clear();
    }
    const int anchor = mView.rowOfBookmark(mAnchor);
    if ((keys & Qt::ShiftModifier) && anchor >= 0 && anchor < rows) {
        // Starting from mBase, not mSelected, drops the previous block. With row 9 in the base and
        // the anchor at 4, Shift on 6 gives 9, 4, 5, 6, and then Shift on 2 gives 9, 4, 3, 2.
        QList<eng::Bookmark> selection = mBase;
        QSet<qint64> in;
        for (const eng::Bookmark& b : std::as_const(selection))
            in.insert(b.key);
        const int step = row >= anchor ? 1 : -1;
        for (int r = anchor;; r += step) {
            const eng::Bookmark b = mView.bookmarkAt(r);
            if (b.valid && !in.contains(b.key)) {
                selection.append(b);
                in.insert(b.key);
            }
            if (r == row)
                break;
        }
        set(selection);
        // Read back from mSelected, because a refusal or a reduction may leave something other
        // than what was asked for.
        mSelectorSelection = mSelected;
        return;
    }
    const eng::Bookmark clicked = mView.bookmarkAt(row);
    if (!clicked.valid || !selectRows({row}, (keys & Qt::ControlModifier) != 0))
        return;
    // Reached only when the click was accepted, so a refused one leaves the old anchor in place.
    mAnchor = clicked;
    mBase = mSelected;
    mBase.removeAll(clicked);
    mSelectorSelection = mSelected;
}

bool GridSelection::follow(const eng::Bookmark& current)
{
    QList<eng::Bookmark> now;
    if (current.valid)
        now.append(current);
    if (now == mSelected)
        return false;
    // Goes round changed on purpose: on the row for adding the list is empty, yet the highlight
    // must stay kept so that it returns on the next stored row.
    select(now);
    mView.showSelection();
    return true;
}

bool GridSelection::dropGone()
{
    QList<eng::Bookmark> kept;
    for (const eng::Bookmark& b : std::as_const(mSelected)) {
        if (mView.rowOfBookmark(b) >= 0)
            kept.append(b);
    }
    // A highlight goes with its row.
    if (kept.isEmpty())
        mPosition.keepHighlight(false);
    select(kept);
    mView.showSelection();
    return !kept.isEmpty();
}

// The kept highlight is left alone, so followCurrent can put it on a row of the new records.
void GridSelection::forget()
{
    select({});
    mAnchor = {};
    mBase.clear();
    mSelectorSelection.clear();
}

bool GridSelection::highlightOnNewRow() const
{
    return mPosition.highlightFollowing() && mPosition.row() >= mView.dataRowCount();
}

eng::Bookmark GridSelection::current() const
{
    return mPosition.row() < mView.dataRowCount() ? mView.bookmarkAt(mPosition.row()) : eng::Bookmark{};
}

bool GridSelection::followCurrent()
{
    if (!mPosition.highlightFollowing() || mSelectorHeld)
        return false;
    // The program moving the highlight: no selection of the user's, no SelChange.
    return follow(current());
}

// A row written by a move is not one (the move decides).
void GridSelection::followSaved()
{
    if (!mPosition.follows() || !current().valid)
        return;
    // Must come before followCurrent, which does nothing while no highlight is kept.
    mPosition.keepHighlight(true);
    followCurrent();
}

void GridRowSelection::setFollowsRow(bool follows) { mPosition.setFollows(follows); }

bool GridRowSelection::followsRow() const { return mPosition.follows(); }

} // namespace platform::ui
