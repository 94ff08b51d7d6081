#include "platform/ui/GridPermissions.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

struct Allowed {
    bool addNew, update, remove;
    friend bool operator==(const Allowed&, const Allowed&) = default;
};

Allowed allowed(const GridPermissions& p) { return {p.allowAddNew(), p.allowUpdate(), p.allowDelete()}; }

} // namespace

// A read-only user's lock closes every way of writing while it stands, and lifting it gives back
// what the screen chose, its choices made under the lock included; it never opens what the screen
// closed.
TEST(GridPermissions, TheLockClosesAndGivesBackTheScreensChoices)
{
    struct Case {
        const char* name;
        Allowed chosen;
    };
    const Case cases[] = {
        {"all open", {true, true, true}},
        {"a read-only list", {false, false, false}},
        {"changes only", {false, true, false}},
        {"adds and deletes", {true, false, true}},
    };
    for (const Case& k : cases) {
        GridPermissions p({});
        p.setWriteLocked(true);
        p.setAllowAddNew(k.chosen.addNew);
        p.setAllowUpdate(k.chosen.update);
        p.setAllowDelete(k.chosen.remove);
        EXPECT_EQ(allowed(p), (Allowed{false, false, false})) << k.name;
        EXPECT_TRUE(p.writeLocked()) << k.name;
        p.setWriteLocked(false);
        EXPECT_EQ(allowed(p), k.chosen) << k.name;
        p.setWriteLocked(true);
        p.setWriteLocked(false);
        EXPECT_EQ(allowed(p), k.chosen) << k.name;
    }
}

// Under the lock the delete key still reaches a grid that keeps it there, only where the screen
// allows deleting; without the lock the key is the grid's as ever.
TEST(GridPermissions, TheLockKeepsTheDeleteKeyOnlyWhereDeletingIsAllowed)
{
    struct Case {
        bool locked, keeps, allowDelete, kept;
    };
    const Case cases[] = {
        {true, true, true, true},    {true, true, false, false}, {true, false, true, false},
        {false, true, true, false},  {false, false, true, false},
    };
    for (const Case& k : cases) {
        GridPermissions p({});
        p.setAllowDelete(k.allowDelete);
        p.setLockKeepsDeleteKey(k.keeps);
        p.setWriteLocked(k.locked);
        EXPECT_EQ(p.lockKeepsDeleteKey(), k.kept) << k.locked << k.keeps << k.allowDelete;
    }
}

// The row for adding comes or goes with adding allowed and with the lock: the grid is told to show
// its rows anew then, and only then.
TEST(GridPermissions, TheRowsShowAnewWhenTheRowForAddingMayChange)
{
    int told = 0;
    GridPermissions p([&told] { ++told; });
    p.setAllowUpdate(false);
    p.setAllowDelete(false);
    p.setLockKeepsDeleteKey(true);
    EXPECT_EQ(told, 0);
    p.setAllowAddNew(false);
    EXPECT_EQ(told, 1);
    p.setWriteLocked(true);
    EXPECT_EQ(told, 2);
    p.setWriteLocked(true);
    EXPECT_EQ(told, 2);
    p.setWriteLocked(false);
    EXPECT_EQ(told, 3);
}
