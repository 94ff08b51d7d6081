#pragma once

namespace platform::ui {

// Where a record grid stands: its current cell, its place sideways (the horizontal scroll) and its
// highlight (the one selected row that follows the current row, RecordGrid::setSelectionFollowsRow).
//
// A move, a write and a refusal keep it by scope: each takes a Hold for its length. While one
// stands nothing done on the way (a check making its column current, a question asked, the record
// shown again) scrolls the grid sideways; as it ends, the grid stands where the step leaves it: a
// move of the data control on the column the user stood on (moved), a move of the grid's own on
// the cell asked for (endOn), a write or a refusal on the cell its checks left current. Holds
// nest: the outermost keeps the place it found and gives it back.
class GridPosition {
public:
    // What the position asks of the view that shows it.
    class View {
    public:
        virtual int across() const = 0;
        virtual void setAcross(int across) = 0;
        virtual bool hasColumn(int col) const = 0;
        // The current cell shown: made the view's current one and scrolled into view (sideways no
        // further than a hold allows: heldAcross).
        virtual void showCurrent() = 0;

    protected:
        ~View() = default;
    };

    class Hold {
    public:
        Hold(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        Hold& operator=(Hold&&) = delete;
        // Not ended by moved or endOn (a refusal, a failure, a write): the place given back, and the
        // cell the checks left current shown.
        ~Hold();
        // The data control moved to another record: the grid ends on the column the user stood on.
        void moved();
        // The grid's own move went: the place given back, the grid ends on the column asked for.
        void endOn(int col);

    private:
        friend class GridPosition;
        explicit Hold(GridPosition* position);
        void giveBack();

        GridPosition* mPosition;
        bool mOuter;
        bool mEnded = false;
    };

    explicit GridPosition(View& view) : mView(view) {}

    int row() const { return mRow; }
    int col() const { return mCol; }
    void setRow(int row) { mRow = row; }
    void setCol(int col) { mCol = col; }

    // Held for the length of a move, a write or a refusal.
    [[nodiscard]] Hold hold() { return Hold(this); }
    // The place sideways a hold keeps the view at, while one stands.
    bool held() const { return mHeld; }
    int heldAcross() const { return mAcross; }

    // The highlight: whether it follows the current row, and whether it is kept (a row highlighted
    // that the current row takes it along to).
    bool follows() const { return mFollows; }
    void setFollows(bool follows) { mFollows = follows; }
    bool highlightKept() const { return mKept; }
    void keepHighlight(bool kept) { mKept = kept; }
    bool highlightFollowing() const { return mFollows && mKept; }

private:
    View& mView;
    int mRow = 0;
    int mCol = 0;
    bool mHeld = false;
    int mAcross = 0;   // the place sideways at the outer hold's start
    int mHeldCol = 0;  // and the column the user stood on
    bool mFollows = false;
    bool mKept = false;
};

} // namespace platform::ui
