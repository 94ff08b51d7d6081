#pragma once

// The program's own changes of rows a key set's recordsets hold, noted within the statement that
// makes them (SQLite's pre-update hook) and handed over when their unit ends committed: the windows,
// an edit under way and the rows' bases take them column by column (Recordset.cpp).

#include <QVariant>

#include <unordered_map>
#include <vector>

namespace platform::engine::detail {

class OwnChanges {
public:
    struct Change {
        qint64 key = 0;
        std::vector<QVariant> before; // the row as it stood, in the fields mapped (others Null)
        std::vector<QVariant> after;  // and as the change left it
        int level = 0;                // the savepoint level it was made at
        quint64 statement = 0;
    };

    OwnChanges() = default;
    // mapped: by field, whether it is a column of the keyed table (a change reports its values).
    explicit OwnChanges(std::vector<char> mapped) : mMapped(std::move(mapped)) {}

    const std::vector<char>& mapped() const { return mMapped; }
    bool noted(qint64 key) const { return mLast.count(key) != 0; }
    bool any() const { return !mChanges.empty(); }
    void note(Change change);
    // The notes of a failed statement, of a level rolled back, or all of them go.
    void dropOf(quint64 statement);
    void dropFrom(int level);
    void dropAll();
    // The unit ended committed: the notes, in the order made, and none kept.
    std::vector<Change> take();

    // A row as held takes a change column by column: each mapped column that still holds what the
    // change found takes what it left (a column another workstation changed keeps the value read).
    // pending (an edit under way): its columns not typed (typed[i] 0) take the change too.
    void apply(const Change& change, QVariant* row, QVariant* pending = nullptr, const char* typed = nullptr) const;

private:
    void index();
    std::vector<char> mMapped;
    std::vector<Change> mChanges;
    std::unordered_map<qint64, size_t> mLast; // the latest of a row's changes noted
};

} // namespace platform::engine::detail
