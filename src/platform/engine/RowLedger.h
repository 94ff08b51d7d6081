#pragma once

// What this workstation last showed or wrote of the rows a recordset and its clones read, by key:
// what a write, delete or check of each row must still find. It stands beside the fetch windows
// (which hold the rows as read) and is kept by their key set (RecordsetPlan.h).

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

// The digest of the values a write compares (FNV-1a over each value's kind and content), fed value
// by value in the fields' order: the same whether the values come as a window holds them or as
// SQLite gives them (a text as UTF-16 code units, or as ASCII bytes, which are the same units).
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
    // Never 0 (the ledger's mark of no digest).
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

// A row's base: the values this workstation last showed of it (a grid painted it in sight, bound
// boxes showed it) or wrote, whichever came last, as a digest (8 bytes) of the fields a write
// compares. Only rows that matter are kept: rows kept as shown (a grid's selection: from when first
// kept, as a window held them, else as stored then) and rows written here (as the write left them).
// Reading the rows again (dropFetched, requery) changes no base: a row out of sight that another
// workstation changed is refused, not taken in. The program's own statements (a renamed code
// carried into the rows, a propagation) are carried into the bases column by column when their
// unit ends committed, so they are never a conflict.
//
// Rows are given as the fetch windows hold them: one QVariant per field, in the recordset's order.
class RowLedger {
public:
    // compared: the fields a write compares (updatable); mapped: the fields that are columns of the
    // keyed table, whose values a change of the program's own reports.
    RowLedger() = default;
    RowLedger(std::vector<char> compared, std::vector<char> mapped);

    size_t width() const { return mCompared.size(); }
    // By field: whether a write compares it (the fields a digest covers).
    const std::vector<char>& compared() const { return mCompared; }
    quint64 digestOf(const QVariant* row) const;

    // Nothing kept and nothing written: nothing to note at a paint (the common case).
    bool empty() const { return mBases.empty() && mAddedLive == 0; }
    // Whether the row has a base here (kept as shown or written here).
    bool holds(qint64 key) const { return mBases.count(key) != 0 || added(key); }
    // The values agree with the row's base (true for a row without one: the window decides).
    bool agrees(qint64 key, const QVariant* values) const;

    // The rows kept as shown, replacing those kept before. A row kept already, or written here,
    // keeps its base; another takes the values firstRead gives (false: stored no more, not kept).
    // A row no longer kept keeps a base only when it was written here.
    void keepAsShown(const std::vector<qint64>& keys, const std::function<bool(qint64 key, std::vector<QVariant>& row)>& firstRead);
    // The row was shown with these values (painted in sight, shown in bound boxes): a row with a
    // base is judged by them from now on.
    void shown(qint64 key, const QVariant* row);
    // Written here: what the write left, read again within its unit (null: stored no more). whole:
    // kept whole as well, for the first window to fetch it (no window held it), while fewer than
    // kWholeKept are (the rest are fetched as stored and judged by their bases).
    static constexpr size_t kWholeKept = 256;
    void written(qint64 key, const std::vector<QVariant>* row, bool whole);
    // Written here, known by its digest alone (an added row no window holds, past those kept whole).
    void written(qint64 key, quint64 digest);
    bool keepsWhole() const { return mWhole.size() < kWholeKept; }
    // Writes here within units that rolled back: the rows are as stored now (stored gives them;
    // false, or a failure: stored no more). A kept row takes them; a row only written has no base
    // any more (its windows read it again).
    void writesRolledBack(const std::vector<qint64>& keys, const std::function<bool(qint64 key, std::vector<QVariant>& row)>& stored);
    // The row left the rows (deleted here, its add rolled back).
    void forget(qint64 key);
    // After a re-read of the keys: only rows still among them keep anything.
    void keepOnly(const std::function<bool(qint64 key)>& among);

    // Rows written here that no window held: the first window to fetch one takes it as written.
    bool hasWhole() const { return !mWhole.empty(); }
    const std::vector<QVariant>* whole(qint64 key) const;
    void dropWhole(qint64 key) { mWhole.erase(key); }
    // The windows read the rows as stored now.
    void dropWholeRows() { mWhole.clear(); }

    // ---- The program's own changes of rows, noted within the statement that makes them ----
    struct Change {
        qint64 key = 0;
        std::vector<QVariant> before; // the row as it stood, in the fields mapped (others Null)
        std::vector<QVariant> after;  // and as the change left it
        int level = 0;                // the savepoint level it was made at
        quint64 statement = 0;
    };
    bool changeNoted(qint64 key) const { return mLastChange.count(key) != 0; }
    void noteChange(Change change);
    bool hasChanges() const { return !mChanges.empty(); }
    // The notes of a failed statement, of a level rolled back, or all of them go.
    void dropChangesOf(quint64 statement);
    void dropChangesFrom(int level);
    void dropChanges();
    // The unit ended committed: the notes, in the order made, for the windows to take and the
    // bases to carry (carry), and none kept.
    std::vector<Change> takeChanges();
    // A row as held takes a change column by column: each mapped column that still holds what the
    // change found takes what it left (a column another workstation changed keeps the value read).
    // pending (an edit under way): its columns not typed (typed[i] 0) take the change too.
    void take(const Change& change, QVariant* row, QVariant* pending = nullptr, const char* typed = nullptr) const;
    // The row kept whole takes the change, and the row's base follows it: based on the row as held
    // (held: as a window held it before the windows took the change; none: as kept whole), it
    // becomes that row with the change taken; based on the row as it stood, it becomes the row as
    // the change left it. Otherwise (another workstation's change in it) it stays, and the row's
    // write is refused.
    void carry(const Change& change, const QVariant* held);

private:
    struct Base {
        quint64 digest = 0;
        bool kept = false;    // kept as shown
        bool written = false; // written here
    };
    std::vector<char> mCompared;
    std::vector<char> mMapped;
    std::unordered_map<qint64, Base> mBases;
    // Bases of rows added here known by their digest alone (written here, not kept), by runs of
    // keys in the order added: a bulk add is one run, 8 bytes a row without a node of its own. Any
    // other step on such a row first moves it to mBases (takeAdded). A digest 0: moved or gone.
    struct AddedRun {
        qint64 first;
        size_t count;
        size_t at; // its first digest in mAddedDigests
    };
    std::vector<AddedRun> mAddedRuns;
    std::deque<quint64> mAddedDigests;
    size_t mAddedLive = 0;
    const quint64* added(qint64 key) const;
    quint64* added(qint64 key) { return const_cast<quint64*>(std::as_const(*this).added(key)); }
    // false: the key is not past the last one added.
    bool appendAdded(qint64 key, quint64 digest);
    void takeAdded(qint64 key);
    void dropAdded(quint64& digest);
    std::unordered_map<qint64, std::vector<QVariant>> mWhole;
    std::vector<Change> mChanges;
    std::unordered_map<qint64, size_t> mLastChange; // the latest of a row's changes noted
    void indexChanges();
};

} // namespace platform::engine::detail
