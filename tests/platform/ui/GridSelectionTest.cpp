#include "platform/ui/GridPosition.h"
#include "platform/ui/GridSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace platform::ui;
namespace eng = platform::engine;

namespace {

// Five stored rows whose keys are 10 + their place; the window's SelChange answer is a function
// that may read and reduce the selection standing.
class RowsView : public GridSelection::View, public GridPosition::View {
public:
    GridSelection* selection = nullptr;
    std::function<bool()> selChange = [] { return true; };
    int asked = 0;
    int shown = 0;
    std::vector<int> shownRows; // as last shown

    eng::Bookmark bookmarkAt(int row) const override
    {
        return row >= 0 && row < 5 ? eng::Bookmark{10 + row, true} : eng::Bookmark{};
    }
    int rowOfBookmark(const eng::Bookmark& b) const override
    {
        return b.valid && b.key >= 10 && b.key < 10 + rows ? static_cast<int>(b.key - 10) : -1;
    }
    int dataRowCount() const override { return rows; }
    bool selectionAccepted() override
    {
        ++asked;
        return selChange();
    }
    void showSelection() override
    {
        ++shown;
        shownRows = rowsOf(selection->bookmarks());
    }
    int across() const override { return 0; }
    void setAcross(int) override {}
    bool hasColumn(int) const override { return true; }
    void showCurrent() override {}

    std::vector<int> rowsOf(const QList<eng::Bookmark>& marks) const
    {
        std::vector<int> out;
        for (const eng::Bookmark& b : marks)
            out.push_back(static_cast<int>(b.key - 10));
        return out;
    }

    int rows = 5;
};

struct Selecting {
    RowsView view;
    GridPosition position{view};
    GridSelection selection{view, position};
    Selecting() { view.selection = &selection; }
    std::vector<int> rows() const { return view.rowsOf(selection.bookmarks()); }
};

enum class Step { Click, CtrlClick, ShiftClick, Drag, ViewAll, Clear, Add, RemoveFirst };

struct Act {
    Step step;
    int row; // the selector pressed, the row a drag ends on, the row added
};

void run(Selecting& s, const Act& a)
{
    switch (a.step) {
    case Step::Click:
        s.selection.pressSelector(a.row, Qt::NoModifier);
        break;
    case Step::CtrlClick:
        s.selection.pressSelector(a.row, Qt::ControlModifier);
        break;
    case Step::ShiftClick:
        s.selection.pressSelector(a.row, Qt::ShiftModifier);
        break;
    case Step::Drag: {
        // The selection model showing the block a drag over the selectors grows, row by row, from
        // the row first selected (the first row with none).
        const int from = s.rows().empty() ? 0 : s.rows().front();
        const int step = a.row >= from ? 1 : -1;
        QSet<int> block;
        for (int r = from;; r += step) {
            block.insert(r);
            s.selection.takeRows(block);
            if (r == a.row)
                break;
        }
        break;
    }
    case Step::ViewAll: {
        // The selection model showing every row selected at once.
        QSet<int> all;
        for (int r = 4; r >= 0; --r)
            all.insert(r);
        s.selection.takeRows(all);
        break;
    }
    case Step::Clear:
        s.selection.clear();
        break;
    case Step::Add:
        s.selection.add(s.view.bookmarkAt(a.row));
        break;
    case Step::RemoveFirst:
        s.selection.removeAt(0);
        break;
    }
}

} // namespace

// What the user's selectors and code leave selected, in the order selected, and what SelChange was
// asked: a click selects its row alone and becomes the anchor, Ctrl adds or takes off one row and
// becomes the anchor, Shift the block from the anchor beside the rows kept before it (a second
// Shift+click replaces the block), a drag adds rows in row order; code's changes ask nothing.
TEST(GridSelection, SelectorsAndCodeLeaveTheRowsInTheOrderSelected)
{
    struct Case {
        const char* name;
        std::vector<Act> acts;
        std::vector<int> selected;
        int asked;
    };
    const Case cases[] = {
        {"a click", {{Step::Click, 3}}, {3}, 1},
        {"a second click replaces the first", {{Step::Click, 3}, {Step::Click, 1}}, {1}, 2},
        {"Ctrl+click adds", {{Step::Click, 3}, {Step::CtrlClick, 1}}, {3, 1}, 2},
        {"Ctrl+click takes a selected row off", {{Step::Click, 3}, {Step::CtrlClick, 1}, {Step::CtrlClick, 3}}, {1}, 3},
        {"Shift+click down from the anchor", {{Step::Click, 1}, {Step::ShiftClick, 3}}, {1, 2, 3}, 2},
        {"Shift+click up from the anchor", {{Step::Click, 3}, {Step::ShiftClick, 1}}, {3, 2, 1}, 2},
        {"Shift+click keeps the rows beside the Ctrl anchor",
         {{Step::Click, 0}, {Step::CtrlClick, 2}, {Step::ShiftClick, 4}},
         {0, 2, 3, 4},
         3},
        {"a second Shift+click replaces the block",
         {{Step::Click, 0}, {Step::CtrlClick, 2}, {Step::ShiftClick, 4}, {Step::ShiftClick, 1}},
         {0, 2, 1},
         4},
        {"Shift+click without an anchor selects its row alone", {{Step::ShiftClick, 2}}, {2}, 1},
        {"Shift+click after code changed the selection forgets the anchor",
         {{Step::Click, 0}, {Step::Add, 4}, {Step::ShiftClick, 2}},
         {2},
         2},
        {"a selector past the rows selects nothing", {{Step::Click, 1}, {Step::Click, 7}}, {1}, 1},
        {"the selector drag", {{Step::Drag, 3}}, {0, 1, 2, 3}, 4},
        {"a drag up from a selected row keeps it first", {{Step::Click, 3}, {Step::Drag, 1}}, {3, 2, 1}, 3},
        {"the view selecting all: new rows follow in row order", {{Step::Click, 3}, {Step::ViewAll, 0}}, {3, 0, 1, 2, 4}, 2},
        {"code adds without asking", {{Step::Add, 2}, {Step::Add, 0}, {Step::Add, 2}}, {2, 0}, 0},
        {"code removes by index", {{Step::Click, 1}, {Step::CtrlClick, 4}, {Step::RemoveFirst, 0}}, {4}, 2},
        {"clear", {{Step::Click, 1}, {Step::ShiftClick, 3}, {Step::Clear, 0}}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Selecting s;
        for (const Act& a : c.acts)
            run(s, a);
        EXPECT_EQ(s.rows(), c.selected);
        EXPECT_EQ(s.view.shownRows, c.selected);
        EXPECT_EQ(s.view.asked, c.asked);
        // The highlight is kept while something is selected.
        EXPECT_EQ(s.position.highlightKept(), !c.selected.empty());
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(s.selection.contains(r), std::find(c.selected.begin(), c.selected.end(), r) != c.selected.end()) << r;
    }
}

// SelChange sees the new selection standing: refused, the old one is back and shown; reduced to
// one row, that row is what stands and what the anchor remembers.
TEST(GridSelection, SelChangeRefusesOrReducesWhatWasAsked)
{
    struct Case {
        const char* name;
        std::function<bool(Selecting&)> answer;
        std::vector<int> selected;
        bool result;
    };
    const Case cases[] = {
        {"refused", [](Selecting&) { return false; }, {1}, false},
        {"reduced to one",
         [](Selecting& s) {
             while (s.selection.bookmarks().size() > 1)
                 s.selection.removeAt(0);
             return true;
         },
         {3},
         true},
        {"let through", [](Selecting&) { return true; }, {1, 2, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Selecting s;
        s.selection.pressSelector(1, Qt::NoModifier);
        std::vector<int> seen;
        s.view.selChange = [&] {
            seen = s.rows();
            return c.answer(s);
        };
        EXPECT_EQ(s.selection.selectRows({2, 3}, true), c.result);
        EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(s.rows(), c.selected);
        EXPECT_EQ(s.view.shownRows, c.selected);
    }
    // A place holding no stored row refuses the whole request and asks nothing.
    Selecting s;
    s.selection.pressSelector(1, Qt::NoModifier);
    EXPECT_FALSE(s.selection.selectRows({2, 9}));
    EXPECT_EQ(s.rows(), std::vector<int>{1});
    EXPECT_EQ(s.view.asked, 1);
}

// The program's own changes ask nothing: the highlight following the current row (none on the row
// for adding), rows going away (a highlight goes with the last one), other rows read (the anchor
// forgotten with them).
TEST(GridSelection, TheProgramsOwnChangesAskNothing)
{
    Selecting s;
    EXPECT_TRUE(s.selection.follow(s.view.bookmarkAt(2)));
    EXPECT_FALSE(s.selection.follow(s.view.bookmarkAt(2)));
    EXPECT_EQ(s.rows(), std::vector<int>{2});
    EXPECT_TRUE(s.selection.follow(eng::Bookmark{}));
    EXPECT_TRUE(s.selection.isEmpty());

    s.selection.pressSelector(1, Qt::NoModifier);
    s.selection.pressSelector(4, Qt::ShiftModifier);
    s.view.rows = 3; // rows 3 and 4 gone
    EXPECT_TRUE(s.selection.dropGone());
    EXPECT_EQ(s.rows(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(s.position.highlightKept());
    s.view.rows = 1;
    EXPECT_FALSE(s.selection.dropGone());
    EXPECT_FALSE(s.position.highlightKept());
    EXPECT_EQ(s.view.shownRows, std::vector<int>{});

    s.view.rows = 5;
    s.selection.pressSelector(0, Qt::NoModifier);
    s.selection.forget();
    EXPECT_TRUE(s.selection.isEmpty());
    s.selection.pressSelector(3, Qt::ShiftModifier); // no anchor left: its row alone
    EXPECT_EQ(s.rows(), std::vector<int>{3});
    EXPECT_EQ(s.view.asked, 4);
}

// A grid that keeps one selected row: the highlight follows the current row (none on the row for
// adding, whose highlight is the row pointed at) while it is kept, and waits for a held selector; a
// save highlights the stored row it left current, highlighted before or not; a grid that does not
// keep one is left as it stands.
TEST(GridSelection, TheHighlightFollowsTheCurrentRowWhereTheGridKeepsOne)
{
    Selecting s;
    GridRowSelection code(s.selection, s.position);
    s.position.setRow(2);
    s.selection.followCurrent();
    s.selection.followSaved();
    EXPECT_TRUE(s.rows().empty()); // not following

    code.setFollowsRow(true);
    EXPECT_TRUE(code.followsRow());
    s.selection.followCurrent();
    EXPECT_TRUE(s.rows().empty()); // nothing kept: a move starts none
    s.selection.followSaved();
    EXPECT_EQ(s.rows(), std::vector<int>{2});
    EXPECT_FALSE(code.highlightOnNewRow());

    s.position.setRow(4);
    s.selection.setSelectorHeld(true);
    s.selection.followCurrent();
    EXPECT_EQ(s.rows(), std::vector<int>{2});
    s.selection.setSelectorHeld(false);
    s.selection.followCurrent();
    EXPECT_EQ(s.rows(), std::vector<int>{4});

    s.position.setRow(5); // the row for adding
    s.selection.followSaved();
    s.selection.followCurrent();
    EXPECT_TRUE(s.rows().empty());
    EXPECT_TRUE(code.highlightOnNewRow());
    s.position.setRow(1);
    s.selection.followCurrent();
    EXPECT_EQ(s.rows(), std::vector<int>{1});
    EXPECT_EQ(s.view.asked, 0); // the program's own moves ask nothing
}

// A held selector ends held by nothing once its press is handled, selected or not.
TEST(GridSelection, APressedSelectorIsReleasedByItsPress)
{
    for (int row : {2, 9}) {
        Selecting s;
        s.selection.setSelectorHeld(true);
        s.selection.pressSelector(row, Qt::NoModifier);
        EXPECT_FALSE(s.selection.selectorHeld()) << row;
    }
}
