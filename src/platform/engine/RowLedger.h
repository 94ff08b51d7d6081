#pragma once

// What this workstation last showed or wrote of the rows a recordset and its clones read, cell by
// cell, by key: what a write, delete or check of each row must still find. It stands beside the
// fetch windows (which hold the rows as read) and is kept by their key set (RecordsetPlan.h).

#include <QStringView>
#include <QVariant>

#include <deque>
#include <functional>
#include <utility>
#include <unordered_map>
#include <vector>

namespace platform::engine::detail {

// Whether a value to write would store the bytes read (a column's storage class and value).
bool sameAsRead(const QVariant& toWrite, const QVariant& read);

// The digest of one value (FNV-1a over its kind and content): the same whether the value comes as
// a window holds it or as SQLite gives it (a text as UTF-16 code units, or as ASCII bytes, which are
// the same units).
class RowDigest {
public:
    void null() { kind(0); }
    void integer(qint64 n);
    void real(double d);
    void text(QStringView text);
    void asciiText(const char* bytes, qsizetype n);
    void bytes(const char* data, qsizetype n);
    // Any other value, by its type and text.
    void other(const QVariant& value);
    // A value as a window holds it.
    void value(const QVariant& value);
    // Never 0 (the ledger's mark of a cell without a base).
    quint64 value() const { return mHash != 0 ? mHash : 1; }

private:
    void kind(int type) { word(static_cast<quint64>(type)); }
    void mix(const void* data, size_t n)
    {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i)
            word(b[i]);
    }
    // Text goes four UTF-16 code units to a word.
    template <typename Unit>
    void units(const Unit* text, qsizetype n)
    {
        word(static_cast<quint64>(n));
        qsizetype i = 0;
        for (; i + 4 <= n; i += 4) {
            word(quint64(char16_t(text[i])) | quint64(char16_t(text[i + 1])) << 16 | quint64(char16_t(text[i + 2])) << 32 |
                 quint64(char16_t(text[i + 3])) << 48);
        }
        for (; i < n; ++i)
            word(char16_t(text[i]));
    }
    void word(quint64 w)
    {
        mHash ^= w;
        mHash *= 1099511628211ull;
    }
    quint64 mHash = 14695981039346656037ull;
};

// Each row's base: per cell (each field a write compares), the value this workstation last showed
// of it (a grid painted the cell readably, bound boxes in sight showed it, the row joined a
// selection unseen: as stored then) or wrote, whichever came last, as a digest (8 bytes). A cell
// without a base (0) is judged by the write's own comparison with the row as read, and so is every
// field no viewer shows (judgeOnly): a hidden column, the stamps every save writes. Reading the rows
// again (dropFetched, requery) changes no base: a cell another workstation changed since it was
// shown or written is refused, not taken in, until it is shown again.
//
// Rows are given as the fetch windows hold them: one QVariant per field, in the recordset's order.
class RowLedger {
public:
    RowLedger() = default;
    // compared: by field, whether a write compares it (the cells a base covers).
    explicit RowLedger(std::vector<char> compared);

    size_t width() const { return mCompared.size(); }
    const std::vector<char>& compared() const { return mCompared; }
    // The cells of a row: one per field compared, in the fields' order.
    size_t cells() const { return mFieldOfCell.size(); }
    static quint64 digestOf(const QVariant& value);
    // The cells' digests of a row (cells() of them).
    std::vector<quint64> digestsOf(const QVariant* row) const;

    // The fields a viewer (a grid, bound boxes) shows of the rows, by field; an empty list: it shows
    // none any more. Only fields some viewer shows are judged against a base; while no viewer has
    // said, every field compared is.
    void view(const void* viewer, std::vector<char> shown);

    bool empty() const { return mRows.empty() && mAddedLive == 0; }
    // Whether the row has a base here.
    bool holds(qint64 key) const { return mRows.count(key) != 0 || added(key) >= 0; }
    // Whether every judged cell of the row has a base.
    bool complete(qint64 key) const;
    // Each judged cell with a base agrees with these values (true for a row without one: the
    // window decides).
    bool agrees(qint64 key, const QVariant* values) const;

    // The user read the cells of these fields (by field; null: every field) as the row holds them.
    void shown(qint64 key, const QVariant* row, const std::vector<char>* fields = nullptr);
    // The row joined a selection: its judged cells without a base (a row with none: every cell)
    // take the row as stored now; taken (by field) tells which did. False: the row had no base.
    bool joined(qint64 key, const QVariant* stored, std::vector<char>& taken);
    // The row, whose every cell has a base, joined a selection: a rollback of a write of it later
    // bases it on what is stored then, as it does a row shown.
    void joined(qint64 key);
    // Written here: what the write left, read again within its unit (null: stored no more).
    void written(qint64 key, const QVariant* row);
    // Written here, known by its cells' digests alone (an added row no window holds).
    void written(qint64 key, const quint64* digests);
    // Writes here within a unit or savepoint that rolled back: each row takes what is stored now
    // (stored gives it; false, or a failure: stored no more). A row also written before the
    // savepoint stays written here; a row that was neither shown nor written before has no base
    // any more (its windows read it again), without a read.
    void writesRolledBack(const std::vector<qint64>& keys, const std::function<bool(qint64 key)>& writtenBefore,
                          const std::function<bool(qint64 key, std::vector<QVariant>& row)>& stored);
    // The program's own change of a row (before and after, in the fields mapped): each cell based
    // on what the change found takes what it left; a cell based on another workstation's value
    // stays, so the row's write is refused.
    void carry(qint64 key, const std::vector<QVariant>& before, const std::vector<QVariant>& after, const std::vector<char>& mapped);
    // The row left the rows (deleted here, its add rolled back).
    void forget(qint64 key);
    // After a re-read of the keys: only rows still among them keep anything.
    void keepOnly(const std::function<bool(qint64 key)>& among);

    // Rows a write or check refused (3197): after the message they take the row as stored then,
    // at the next re-read (takeRefused, then rebase), so the next try goes.
    void refused(qint64 key) { mRefused.push_back(key); }
    bool hasRefused() const { return !mRefused.empty(); }
    std::vector<qint64> takeRefused() { return std::exchange(mRefused, {}); }
    // Every cell of the row takes these values.
    void rebase(qint64 key, const QVariant* stored);

private:
    enum : unsigned char { WrittenHere = 1, Seen = 2 };
    struct Entry {
        quint32 slot;
        unsigned char flags;
    };
    std::vector<char> mCompared;
    std::vector<size_t> mFieldOfCell;
    std::vector<char> mJudged;
    std::vector<std::pair<const void*, std::vector<char>>> mViewers;
    // Each row's cells, cells() to a slot; freed slots are used again.
    std::unordered_map<qint64, Entry> mRows;
    std::vector<quint64> mCells;
    std::vector<quint32> mFree;
    quint64* cellsOf(const Entry& e) { return mCells.data() + static_cast<size_t>(e.slot) * cells(); }
    const quint64* cellsOf(const Entry& e) const { return mCells.data() + static_cast<size_t>(e.slot) * cells(); }
    // The row's entry, made (cells without a base) when it has none.
    Entry& entry(qint64 key);
    void erase(std::unordered_map<qint64, Entry>::iterator it);
    // Every cell of the row takes these values, and the row the flag.
    void baseWhole(qint64 key, const QVariant* row, unsigned char flag);
    bool agreeCells(const quint64* base, const QVariant* values) const;
    // Rows added here known by their digests alone (written here, nothing else), by runs of keys in
    // the order added: a bulk add is one run, cells() digests a row without a node of its own. Any
    // other step on such a row first moves it to mRows (takeAdded). A first digest 0: moved or gone.
    struct AddedRun {
        qint64 first;
        size_t count;
        size_t at; // its first row in mAddedCells (rows of cells() digests)
    };
    std::vector<AddedRun> mAddedRuns;
    std::deque<quint64> mAddedCells;
    size_t mAddedLive = 0;
    // The row's first digest in mAddedCells, or -1.
    std::ptrdiff_t added(qint64 key) const;
    // false: the key is not past the last one added.
    bool appendAdded(qint64 key, const quint64* digests);
    void takeAdded(qint64 key);
    void dropAdded(std::ptrdiff_t at);
    std::vector<qint64> mRefused;
};

} // namespace platform::engine::detail
