/*
 * Keeps row changes in the order they were made, with an index from a row's key to the position of
 * its latest change. Removing some of them shifts positions, so the index is then rebuilt; taking
 * or dropping all of them empties both together.
 */
#include "platform/engine/OwnChanges.h"

#include "platform/engine/RowLedger.h"

#include <algorithm>
#include <utility>

namespace platform::engine::detail {

void OwnChanges::note(Change change)
{
    // The size before the push is the position the change is about to get.
    mLast[change.key] = mChanges.size();
    mChanges.push_back(std::move(change));
}

void OwnChanges::index()
{
    mLast.clear();
    for (size_t i = 0; i < mChanges.size(); ++i)
        mLast[mChanges[i].key] = i;
}

void OwnChanges::dropOf(quint64 statement)
{
    std::erase_if(mChanges, [&](const Change& c) { return c.statement == statement; });
    index();
}

void OwnChanges::dropFrom(int level)
{
    std::erase_if(mChanges, [&](const Change& c) { return c.level >= level; });
    index();
}

void OwnChanges::dropAll()
{
    mChanges.clear();
    mLast.clear();
}

std::vector<OwnChanges::Change> OwnChanges::take()
{
    std::vector<Change> changes = std::exchange(mChanges, {});
    mLast.clear();
    return changes;
}

void OwnChanges::apply(const Change& change, QVariant* row, QVariant* pending, const char* typed) const
{
    for (size_t i = 0; i < mMapped.size(); ++i) {
        // If the row holds A and the change went from A to B, it takes B; if it holds C, both the
        // row and the pending edit keep that column.
        if (!mMapped[i] || !sameAsRead(row[i], change.before[i]))
            continue;
        row[i] = change.after[i];
        if (pending && !(typed && typed[i]))
            pending[i] = change.after[i];
    }
}

} // namespace platform::engine::detail
