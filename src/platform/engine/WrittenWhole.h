#pragma once

// Rows written here that no fetch window held when they were written, kept whole for the first
// window of their key set to fetch one, which takes it as written (a few hundred at most: the rest
// are fetched as stored and judged by their bases in the ledger).

#include <QVariant>

#include <functional>
#include <unordered_map>
#include <vector>

namespace platform::engine::detail {

class WrittenWhole {
public:
    static constexpr size_t kKept = 256;

    bool empty() const { return mRows.empty(); }
    bool hasRoom() const { return mRows.size() < kKept; }
    const std::vector<QVariant>* find(qint64 key) const;
    std::vector<QVariant>* find(qint64 key);
    // Kept while there is room.
    void keep(qint64 key, const std::vector<QVariant>& row);
    void drop(qint64 key) { mRows.erase(key); }
    // The windows read the rows as stored now.
    void clear() { mRows.clear(); }

private:
    std::unordered_map<qint64, std::vector<QVariant>> mRows;
};

} // namespace platform::engine::detail
