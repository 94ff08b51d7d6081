/*
 * Looks up the kept rows by key and copies new ones in up to the limit.
 */
#include "platform/engine/WrittenWhole.h"

namespace platform::engine::detail {

const std::vector<QVariant>* WrittenWhole::find(qint64 key) const
{
    const auto it = mRows.find(key);
    return it == mRows.end() ? nullptr : &it->second;
}

std::vector<QVariant>* WrittenWhole::find(qint64 key)
{
    const auto it = mRows.find(key);
    return it == mRows.end() ? nullptr : &it->second;
}

void WrittenWhole::keep(qint64 key, const std::vector<QVariant>& row)
{
    // At 256 rows a new key is dropped silently; a key already kept is still overwritten.
    if (hasRoom() || mRows.count(key) != 0)
        mRows[key] = row;
}

} // namespace platform::engine::detail
