/*
 * Tells whether the compared cells of a row still hold what was last shown or written here, by
 * keeping a 64-bit digest of each instead of its value. A row's digests sit in a slot of mCells
 * found through mRows, or, for rows appended in key order by digest alone, in the runs of
 * mAddedRuns. A key is in one of the two at a time, so steps that change a row call takeAdded
 * before they look in mRows. The mask that view builds limits which cells agrees and complete
 * judge.
 */
#include "platform/engine/RowLedger.h"

#include "platform/engine/FieldTypes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform::engine::detail {

// Null equals only null. Whole numbers compare by value across their types, but a LongLong 1 and a
// Double 1.0 differ, since past that test the types must match.
bool sameAsRead(const QVariant& toWrite, const QVariant& read)
{
    if (toWrite.isNull() || read.isNull())
        return toWrite.isNull() && read.isNull();
    if (isWholeNumber(toWrite) && isWholeNumber(read))
        return toWrite.toLongLong() == read.toLongLong();
    if (toWrite.typeId() != read.typeId())
        return false;
    if (toWrite.typeId() == QMetaType::Double)
        return toWrite.toDouble() == read.toDouble();
    return toWrite == read;
}

// mJudged copies the member, not the parameter, which has been moved from by then; this relies on
// mCompared being declared first. With compared {1, 0, 1}, mFieldOfCell becomes {0, 2}, so cell 1
// is field 2.
RowLedger::RowLedger(std::vector<char> compared) : mCompared(std::move(compared)), mJudged(mCompared)
{
    for (size_t f = 0; f < mCompared.size(); ++f) {
        if (mCompared[f])
            mFieldOfCell.push_back(f);
    }
}

void RowDigest::integer(qint64 n)
{
    kind(QMetaType::LongLong);
    word(static_cast<quint64>(n));
}

void RowDigest::real(double d)
{
    kind(QMetaType::Double);
    quint64 bits = 0;
    // The bits are copied because reading a double through an integer pointer is undefined
    // behaviour.
    std::memcpy(&bits, &d, sizeof bits);
    word(bits);
}

void RowDigest::text(QStringView text)
{
    kind(QMetaType::QString);
    units(text.utf16(), text.size());
}

void RowDigest::asciiText(const char* bytes, qsizetype n)
{
    kind(QMetaType::QString);
    // Unsigned bytes widen to the same code units that text() hashes, and kind and length go in
    // alike, so "abc" gives one digest either way.
    units(reinterpret_cast<const unsigned char*>(bytes), n);
}

void RowDigest::bytes(const char* data, qsizetype n)
{
    kind(QMetaType::QByteArray);
    word(static_cast<quint64>(n));
    mix(data, static_cast<size_t>(n));
}

void RowDigest::other(const QVariant& value)
{
    kind(value.typeId());
    const QByteArray text = value.toString().toUtf8();
    mix(text.constData(), static_cast<size_t>(text.size()));
}

void RowDigest::value(const QVariant& v)
{
    // Nulls are taken out before the switch, so a null string and a null number share one digest,
    // distinct from that of an empty string.
    if (v.isNull()) {
        null();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        text(*static_cast<const QString*>(v.constData()));
        break;
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        bytes(b.constData(), b.size());
        break;
    }
    case QMetaType::Double:
        real(v.toDouble());
        break;
    // Both integer types are hashed as LongLong, so an Int 5 and a LongLong 5 agree.
    case QMetaType::LongLong:
    case QMetaType::Int:
        integer(v.toLongLong());
        break;
    default:
        other(v);
    }
}

quint64 RowLedger::digestOf(const QVariant& value)
{
    RowDigest digest;
    digest.value(value);
    return digest.value();
}

std::vector<quint64> RowLedger::digestsOf(const QVariant* row) const
{
    std::vector<quint64> digests(cells());
    for (size_t c = 0; c < cells(); ++c)
        digests[c] = digestOf(row[mFieldOfCell[c]]);
    return digests;
}

// The viewer pointer serves only as a key and is not followed. A new list replaces the viewer's
// old one, and a list shorter than the fields counts the rest as not shown. With compared {1, 1,
// 0} and a single viewer showing {0, 1, 1}, mJudged becomes {0, 1, 0}.
void RowLedger::view(const void* viewer, std::vector<char> shown)
{
    std::erase_if(mViewers, [viewer](const auto& v) { return v.first == viewer; });
    if (std::any_of(shown.begin(), shown.end(), [](char c) { return c != 0; }))
        mViewers.emplace_back(viewer, std::move(shown));
    for (size_t f = 0; f < mCompared.size(); ++f) {
        bool shownByAny = mViewers.empty();
        for (const auto& v : mViewers)
            shownByAny = shownByAny || (f < v.second.size() && v.second[f]);
        mJudged[f] = mCompared[f] && shownByAny ? 1 : 0;
    }
}

// Making an entry can grow mCells and move it, so a pointer from cellsOf must be taken after this
// call, not kept across it.
RowLedger::Entry& RowLedger::entry(qint64 key)
{
    takeAdded(key);
    const auto [it, made] = mRows.try_emplace(key, Entry{0, 0});
    if (made) {
        if (!mFree.empty()) {
            it->second.slot = mFree.back();
            mFree.pop_back();
        } else {
            // With 3 cells a row and 6 digests stored, the new slot is 2 and its cells start at
            // index 6. Without cells every entry shares slot 0, which is never put on the free
            // list.
            it->second.slot = static_cast<quint32>(cells() == 0 ? 0 : mCells.size() / cells());
            mCells.resize(mCells.size() + cells());
        }
        // A reused slot still holds the digests of the row that left it.
        std::fill_n(cellsOf(it->second), cells(), quint64(0));
    }
    return it->second;
}

void RowLedger::erase(std::unordered_map<qint64, Entry>::iterator it)
{
    if (cells() != 0)
        mFree.push_back(it->second.slot);
    mRows.erase(it);
}

bool RowLedger::agreeCells(const quint64* base, const QVariant* values) const
{
    for (size_t c = 0; c < cells(); ++c) {
        const size_t f = mFieldOfCell[c];
        if (base[c] != 0 && mJudged[f] && base[c] != digestOf(values[f]))
            return false;
    }
    return true;
}

// A row in the added runs is complete by construction, since it was appended with a digest for
// each cell. An unknown row is not.
bool RowLedger::complete(qint64 key) const
{
    if (const auto it = mRows.find(key); it != mRows.end()) {
        const quint64* base = cellsOf(it->second);
        for (size_t c = 0; c < cells(); ++c) {
            if (base[c] == 0 && mJudged[mFieldOfCell[c]])
                return false;
        }
        return true;
    }
    return added(key) >= 0;
}

bool RowLedger::agrees(qint64 key, const QVariant* values) const
{
    if (const auto it = mRows.find(key); it != mRows.end())
        return agreeCells(cellsOf(it->second), values);
    const std::ptrdiff_t at = added(key);
    if (at < 0)
        return true;
    // A deque is not contiguous, so the digests are copied out before agreeCells walks them by
    // pointer.
    std::vector<quint64> base(mAddedCells.begin() + at, mAddedCells.begin() + at + static_cast<std::ptrdiff_t>(cells()));
    return agreeCells(base.data(), values);
}

void RowLedger::shown(qint64 key, const QVariant* row, const std::vector<char>* fields)
{
    if (cells() == 0)
        return;
    Entry& e = entry(key);
    quint64* base = cellsOf(e);
    for (size_t c = 0; c < cells(); ++c) {
        const size_t f = mFieldOfCell[c];
        // Fields left out keep the base they had, even if the row now holds another value there.
        if (!fields || (f < fields->size() && (*fields)[f]))
            base[c] = digestOf(row[f]);
    }
    e.flags |= Seen;
}

bool RowLedger::joined(qint64 key, const QVariant* stored, std::vector<char>& taken)
{
    taken.assign(width(), 0);
    // Asked before entry() makes the row, after which holds() would be true for any key.
    const bool had = holds(key);
    if (cells() == 0)
        return had;
    Entry& e = entry(key);
    quint64* base = cellsOf(e);
    for (size_t c = 0; c < cells(); ++c) {
        const size_t f = mFieldOfCell[c];
        // A cell with a base keeps it, so a change made elsewhere since then is still noticed.
        // Only gaps are filled.
        if (base[c] == 0 && (!had || mJudged[f])) {
            base[c] = digestOf(stored[f]);
            taken[f] = 1;
        }
    }
    e.flags |= Seen;
    return had;
}

void RowLedger::joined(qint64 key)
{
    takeAdded(key);
    if (const auto it = mRows.find(key); it != mRows.end())
        it->second.flags |= Seen;
}

void RowLedger::baseWhole(qint64 key, const QVariant* row, unsigned char flag)
{
    if (cells() == 0)
        return;
    Entry& e = entry(key);
    quint64* base = cellsOf(e);
    for (size_t c = 0; c < cells(); ++c)
        base[c] = digestOf(row[mFieldOfCell[c]]);
    e.flags |= flag;
}

void RowLedger::rebase(qint64 key, const QVariant* stored) { baseWhole(key, stored, Seen); }

void RowLedger::written(qint64 key, const QVariant* row)
{
    if (row)
        baseWhole(key, row, WrittenHere);
    else
        forget(key);
}

void RowLedger::written(qint64 key, const quint64* digests)
{
    if (cells() == 0)
        return;
    // mRows is checked first so that a key never stands in both stores. If the key is not past the
    // last one added, appendAdded declines and the row gets an ordinary entry.
    if ((mRows.empty() || mRows.count(key) == 0) && appendAdded(key, digests))
        return;
    Entry& e = entry(key);
    std::copy_n(digests, cells(), cellsOf(e));
    e.flags |= WrittenHere;
}

void RowLedger::writesRolledBack(const std::vector<qint64>& keys, const std::function<bool(qint64)>& writtenBefore,
                                 const std::function<bool(qint64, std::vector<QVariant>&)>& stored)
{
    std::vector<QVariant> row;
    for (const qint64 key : keys) {
        takeAdded(key);
        const auto it = mRows.find(key);
        if (it == mRows.end())
            continue;
        // A row with both flags (3) keeps Seen (2) and is read again. One with only WrittenHere
        // drops to 0 and is erased without a read.
        if (!writtenBefore(key))
            it->second.flags &= static_cast<unsigned char>(~WrittenHere);
        bool read = false;
        if (it->second.flags != 0) {
            try {
                read = stored(key, row);
            } catch (...) {
                // Unreadable now: based on nothing, rather than on what the rollback undid.
            }
        }
        if (read)
            rebase(key, row.data());
        else
            erase(it);
    }
}

void RowLedger::carry(qint64 key, const std::vector<QVariant>& before, const std::vector<QVariant>& after, const std::vector<char>& mapped)
{
    takeAdded(key);
    const auto it = mRows.find(key);
    if (it == mRows.end())
        return;
    quint64* base = cellsOf(it->second);
    for (size_t c = 0; c < cells(); ++c) {
        const size_t f = mFieldOfCell[c];
        // If the base is 5, the change found 7 and left 8, the base stays 5 and the row still
        // disagrees. Had the change found 5, the base would become 8.
        if (f < mapped.size() && mapped[f] && base[c] != 0 && base[c] == digestOf(before[f]))
            base[c] = digestOf(after[f]);
    }
}

std::ptrdiff_t RowLedger::added(qint64 key) const
{
    if (mAddedLive == 0)
        return -1;
    // Finds the last run starting at or before the key. With 2 cells a row and runs {10, 3, 0} and
    // {20, 2, 3}, key 21 is row 3 + 1 = 4, so its digests start at 8.
    auto run = std::upper_bound(mAddedRuns.begin(), mAddedRuns.end(), key, [](qint64 k, const AddedRun& r) { return k < r.first; });
    if (run == mAddedRuns.begin())
        return -1;
    --run;
    if (static_cast<quint64>(key - run->first) >= run->count)
        return -1;
    const auto at = static_cast<std::ptrdiff_t>((run->at + static_cast<size_t>(key - run->first)) * cells());
    return mAddedCells[static_cast<size_t>(at)] != 0 ? at : -1;
}

// Runs must stay in ascending key order for the search in added(). After a run of 10 to 12, key 13
// extends it, 20 opens a new run and 12 is declined. cells() must not be 0 here.
bool RowLedger::appendAdded(qint64 key, const quint64* digests)
{
    const size_t rows = mAddedCells.size() / cells();
    if (!mAddedRuns.empty()) {
        AddedRun& last = mAddedRuns.back();
        const qint64 lastKey = last.first + static_cast<qint64>(last.count) - 1;
        if (key <= lastKey)
            return false;
        if (key == lastKey + 1)
            ++last.count;
        else
            mAddedRuns.push_back(AddedRun{key, 1, rows});
    } else {
        mAddedRuns.push_back(AddedRun{key, 1, 0});
    }
    mAddedCells.insert(mAddedCells.end(), digests, digests + cells());
    ++mAddedLive;
    return true;
}

void RowLedger::dropAdded(std::ptrdiff_t at)
{
    // Only the first digest is zeroed; the row's place remains, so the positions of later rows
    // hold. Storage is released once no live row is left.
    mAddedCells[static_cast<size_t>(at)] = 0;
    if (--mAddedLive == 0) {
        mAddedRuns.clear();
        mAddedCells.clear();
    }
}

void RowLedger::takeAdded(qint64 key)
{
    const std::ptrdiff_t at = added(key);
    if (at < 0)
        return;
    const auto [it, made] = mRows.try_emplace(key, Entry{0, WrittenHere});
    (void)made;
    if (!mFree.empty()) {
        it->second.slot = mFree.back();
        mFree.pop_back();
    } else {
        it->second.slot = static_cast<quint32>(mCells.size() / cells());
        mCells.resize(mCells.size() + cells());
    }
    // The copy must come before dropAdded, which zeroes the first digest and may clear the whole
    // deque.
    std::copy_n(mAddedCells.begin() + at, cells(), cellsOf(it->second));
    dropAdded(at);
}

void RowLedger::forget(qint64 key)
{
    if (const std::ptrdiff_t at = added(key); at >= 0)
        dropAdded(at);
    if (const auto it = mRows.find(key); it != mRows.end())
        erase(it);
}

void RowLedger::keepOnly(const std::function<bool(qint64)>& among)
{
    for (auto it = mRows.begin(); it != mRows.end();) {
        if (among(it->first)) {
            ++it;
            continue;
        }
        if (cells() != 0)
            mFree.push_back(it->second.slot);
        it = mRows.erase(it);
    }
    if (mAddedLive != 0) {
        // Survivors are copied out before the runs are cleared, then appended again in the same
        // ascending order, which appendAdded accepts. This also squeezes out the places of dropped
        // rows.
        std::vector<std::pair<qint64, std::vector<quint64>>> left;
        for (const AddedRun& run : mAddedRuns) {
            for (size_t i = 0; i < run.count; ++i) {
                const qint64 key = run.first + static_cast<qint64>(i);
                const auto at = mAddedCells.begin() + static_cast<std::ptrdiff_t>((run.at + i) * cells());
                if (*at != 0 && among(key))
                    left.emplace_back(key, std::vector<quint64>(at, at + static_cast<std::ptrdiff_t>(cells())));
            }
        }
        mAddedRuns.clear();
        mAddedCells.clear();
        mAddedLive = 0;
        for (const auto& [key, digests] : left)
            appendAdded(key, digests.data());
    }
    std::erase_if(mRefused, [&](qint64 key) { return !among(key); });
}

} // namespace platform::engine::detail
