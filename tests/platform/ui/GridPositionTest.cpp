#include "platform/ui/GridPosition.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace platform::ui;

namespace {

// A view eight columns wide that logs what the position asks of it; scrolled to a cell, it shows
// the cell's column at its left edge.
class LoggedView : public GridPosition::View {
public:
    int at = 0;
    QStringList log;
    GridPosition* position = nullptr;

    int across() const override { return at; }
    void setAcross(int across) override
    {
        at = across;
        log << QStringLiteral("across %1").arg(across);
    }
    bool hasColumn(int col) const override { return col >= 0 && col < 8; }
    void showCurrent() override
    {
        at = position->held() ? position->heldAcross() : position->col();
        log << QStringLiteral("show %1,%2").arg(position->row()).arg(position->col());
    }
};

struct Positioned {
    LoggedView view;
    GridPosition position{view};
    Positioned()
    {
        view.position = &position;
        position.setRow(1);
        position.setCol(2);
        view.at = 0; // the user scrolled back to the first column
    }
};

} // namespace

// A hold keeps the place sideways for its length, whatever shows on the way; as it ends the grid
// stands where the step leaves it: a data control's move on the column the user stood on, the
// grid's own move on the column asked for, a refusal or a write on the cell the checks left current.
TEST(GridPosition, AHoldKeepsThePlaceAndEndsWhereItsStepLeavesTheGrid)
{
    enum class End { Moved, EndOnColumnFive, Refused };
    struct Case {
        const char* name;
        End end;
        int col;    // the current column after
        int across; // the place sideways after
    };
    const Case cases[] = {
        {"a data control's move", End::Moved, 2, 0},
        {"the grid's own move", End::EndOnColumnFive, 5, 5},
        {"a refusal", End::Refused, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Positioned p;
        {
            GridPosition::Hold hold = p.position.hold();
            EXPECT_TRUE(p.position.held());
            // A check makes its column current on the way: the place sideways holds.
            p.position.setCol(7);
            p.view.showCurrent();
            EXPECT_EQ(p.view.at, 0);
            p.position.setRow(2);
            if (c.end == End::Moved)
                hold.moved();
            else if (c.end == End::EndOnColumnFive)
                hold.endOn(5);
        }
        EXPECT_FALSE(p.position.held());
        EXPECT_EQ(p.position.row(), 2);
        EXPECT_EQ(p.position.col(), c.col);
        EXPECT_EQ(p.view.at, c.across);
    }
}

// Holds nest (the grid's own move around its data control's, a write within a move): the outer
// one keeps the place it found and the column the user stood on, and only its end gives them back.
TEST(GridPosition, NestedHoldsGiveThePlaceBackOnceAtTheOuterEnd)
{
    Positioned p;
    {
        GridPosition::Hold outer = p.position.hold();
        {
            GridPosition::Hold inner = p.position.hold();
            p.position.setCol(6);
            p.view.at = 4; // scrolled on the way
            inner.moved();
            EXPECT_TRUE(p.position.held());
            EXPECT_EQ(p.position.col(), 2); // back on the user's column
        }
        outer.endOn(3);
    }
    EXPECT_EQ(p.view.log, (QStringList{"show 1,2", "across 0", "show 1,3"}));
    EXPECT_EQ(p.position.col(), 3);
}
