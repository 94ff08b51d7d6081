#include "platform/ui/GridCellFetches.h"

#include "platform/engine/EngineError.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace platform::ui;
namespace eng = platform::engine;

namespace {

// The grid's "later" as steps held until the paint is over; a look-up that fails for the rows
// marked failing.
struct Fetching {
    std::vector<std::function<void()>> later;
    GridCellFetches fetches{[this](std::function<void()> step) { later.push_back(std::move(step)); }};
    bool failing = true;
    QList<int> told; // the columns a failure was told for

    Fetching()
    {
        fetches.setUnboundColumnFetch(
            [this](int row, const eng::Bookmark&, int, QVariant& value) {
                value = QStringLiteral("half written");
                if (failing)
                    throw eng::RaisedError(3021, QStringLiteral("No current record."));
                value = row * 10;
            },
            [this](const eng::RaisedError& e, int col) {
                EXPECT_EQ(e.number(), 3021);
                told << col;
            });
    }
    QVariant fetch(int row, int col, const GridCellFetches::UnboundFetch& f)
    {
        QVariant value = QStringLiteral("before");
        f(row, eng::Bookmark{row, true}, col, value);
        return value;
    }
    void paintOver()
    {
        for (auto& step : std::exchange(later, {}))
            step();
    }
};

} // namespace

// A failed look-up leaves its cell empty and is told once, after the paint that met it, however
// often the repaints ask again (through any copy of the look-up the model keeps); once a look-up
// succeeds, the next failure is told again.
TEST(GridCellFetches, AFailureIsToldOnceAfterThePaintUntilALookUpSucceeds)
{
    Fetching f;
    const GridCellFetches::UnboundFetch copy = f.fetches.unboundFetch();
    EXPECT_EQ(f.fetch(0, 2, f.fetches.unboundFetch()), QVariant());
    EXPECT_EQ(f.fetch(1, 3, copy), QVariant());
    EXPECT_TRUE(f.told.isEmpty()); // not inside the paint
    f.paintOver();
    EXPECT_EQ(f.told, QList<int>{2});
    EXPECT_EQ(f.fetch(2, 2, copy), QVariant());
    f.paintOver();
    EXPECT_EQ(f.told, QList<int>{2});

    f.failing = false;
    EXPECT_EQ(f.fetch(4, 2, f.fetches.unboundFetch()), QVariant(40));
    f.failing = true;
    EXPECT_EQ(f.fetch(5, 4, copy), QVariant());
    f.paintOver();
    EXPECT_EQ(f.told, (QList<int>{2, 4}));
}
