/*
 * Finds a row's position from its key while rows come and go, and returns the key buffer and the
 * temporary table to the connection on destruction, if it still exists.
 */
#include "platform/engine/RecordsetPlan.h"

#include "platform/engine/Connection.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/SqlFragment.h"

#include <algorithm>

namespace platform::engine {

namespace detail {

KeySet::~KeySet()
{
    if (auto c = conn.lock()) {
        if (holding)
            c->removeHolder(this);
        Connection::keepLarger(c->spareKeys, std::move(keys));
    }
}

int KeySet::position(qint64 key) const
{
    if (ascending) {
        auto it = std::lower_bound(keys.begin(), keys.end(), key);
        return (it != keys.end() && *it == key) ? static_cast<int>(it - keys.begin()) : -1;
    }
    // Rebuilt only at the first lookup after the index went stale; of equal keys, emplace keeps
    // the first position.
    if (indexVersion != version) {
        index.clear();
        index.reserve(keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
            index.emplace(keys[i], static_cast<int>(i));
        indexVersion = version;
    }
    auto it = index.find(key);
    return it == index.end() ? -1 : it->second;
}

void KeySet::append(qint64 key)
{
    // Adding 5 after 3, 7 clears this for good, and lookups then use the index instead of the
    // binary search.
    ascending = ascending && (keys.empty() || key > keys.back());
    keys.push_back(key);
    // A current index takes the new key and follows the version, sparing a rebuild; a stale one
    // waits for position().
    if (indexVersion == version)
        index.emplace(key, static_cast<int>(keys.size() - 1));
    ++version;
    if (indexVersion + 1 == version)
        indexVersion = version;
}

void KeySet::erase(int pos)
{
    keys.erase(keys.begin() + pos);
    // Later rows moved down one place, so the index no longer matches; ascending order survives a
    // removal.
    ++version;
}

TempTable::~TempTable()
{
    if (auto c = conn.lock(); c && c->isOpen()) {
        // An exception leaving a destructor would end the program.
        try {
            c->runScript(QStringLiteral("DROP TABLE IF EXISTS temp.%1;").arg(quoteIdentifier(name)), QStringLiteral("Recordset.Close"));
        } catch (const EngineError&) {
            // A temporary table left behind goes with the connection.
        }
    }
}

} // namespace detail

} // namespace platform::engine
