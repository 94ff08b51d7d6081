#include "platform/engine/RowLedger.h"

#include "platform/engine/FieldTypes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform::engine::detail {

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

RowLedger::RowLedger(std::vector<char> compared, std::vector<char> mapped) : mCompared(std::move(compared)), mMapped(std::move(mapped))
{
    mMapped.resize(mCompared.size(), 0);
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

quint64 RowLedger::digestOf(const QVariant* row) const
{
    RowDigest digest;
    for (size_t i = 0; i < mCompared.size(); ++i) {
        if (!mCompared[i])
            continue;
        const QVariant& v = row[i];
        if (v.isNull()) {
            digest.null();
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::QString:
            digest.text(*static_cast<const QString*>(v.constData()));
            break;
        case QMetaType::QByteArray: {
            const QByteArray& bytes = *static_cast<const QByteArray*>(v.constData());
            digest.bytes(bytes.constData(), bytes.size());
            break;
        }
        case QMetaType::Double:
            digest.real(v.toDouble());
            break;
        case QMetaType::LongLong:
        case QMetaType::Int:
            digest.integer(v.toLongLong());
            break;
        default:
            digest.other(v);
        }
    }
    return digest.value();
}

bool RowLedger::agrees(qint64 key, const QVariant* values) const
{
    if (const auto it = mBases.find(key); it != mBases.end())
        return it->second.digest == digestOf(values);
    const quint64* digest = added(key);
    return !digest || *digest == digestOf(values);
}

const quint64* RowLedger::added(qint64 key) const
{
    if (mAddedLive == 0)
        return nullptr;
    auto run = std::upper_bound(mAddedRuns.begin(), mAddedRuns.end(), key, [](qint64 k, const AddedRun& r) { return k < r.first; });
    if (run == mAddedRuns.begin())
        return nullptr;
    --run;
    if (static_cast<quint64>(key - run->first) >= run->count)
        return nullptr;
    const quint64& digest = mAddedDigests[run->at + static_cast<size_t>(key - run->first)];
    return digest != 0 ? &digest : nullptr;
}

bool RowLedger::appendAdded(qint64 key, quint64 digest)
{
    if (!mAddedRuns.empty()) {
        AddedRun& last = mAddedRuns.back();
        const qint64 lastKey = last.first + static_cast<qint64>(last.count) - 1;
        if (key <= lastKey)
            return false;
        if (key == lastKey + 1)
            ++last.count;
        else
            mAddedRuns.push_back(AddedRun{key, 1, mAddedDigests.size()});
    } else {
        mAddedRuns.push_back(AddedRun{key, 1, 0});
    }
    mAddedDigests.push_back(digest);
    ++mAddedLive;
    return true;
}

void RowLedger::dropAdded(quint64& digest)
{
    digest = 0;
    if (--mAddedLive == 0) {
        mAddedRuns.clear();
        mAddedDigests.clear();
    }
}

void RowLedger::takeAdded(qint64 key)
{
    if (quint64* digest = added(key)) {
        mBases[key] = Base{*digest, false, true};
        dropAdded(*digest);
    }
}

void RowLedger::keepAsShown(const std::vector<qint64>& keys, const std::function<bool(qint64, std::vector<QVariant>&)>& firstRead)
{
    std::unordered_map<qint64, char> wanted;
    wanted.reserve(keys.size());
    for (const qint64 key : keys)
        wanted.emplace(key, 0);
    for (auto it = mBases.begin(); it != mBases.end();) {
        if (it->second.kept && !wanted.count(it->first)) {
            it->second.kept = false;
            if (!it->second.written) {
                it = mBases.erase(it);
                continue;
            }
        }
        ++it;
    }
    std::vector<QVariant> row;
    for (const qint64 key : keys) {
        takeAdded(key);
        if (const auto it = mBases.find(key); it != mBases.end()) {
            it->second.kept = true;
            continue;
        }
        if (firstRead(key, row))
            mBases.emplace(key, Base{digestOf(row.data()), true, false});
    }
}

void RowLedger::shown(qint64 key, const QVariant* row)
{
    if (const auto it = mBases.find(key); it != mBases.end())
        it->second.digest = digestOf(row);
    else if (quint64* digest = added(key))
        *digest = digestOf(row);
}

void RowLedger::written(qint64 key, const std::vector<QVariant>* row, bool whole)
{
    takeAdded(key);
    mWhole.erase(key);
    if (!row) {
        mBases.erase(key);
        return;
    }
    Base& base = mBases[key];
    base.digest = digestOf(row->data());
    base.written = true;
    if (whole && keepsWhole())
        mWhole.emplace(key, *row);
}

void RowLedger::written(qint64 key, quint64 digest)
{
    mWhole.erase(key);
    if ((mBases.empty() || mBases.count(key) == 0) && appendAdded(key, digest))
        return;
    takeAdded(key);
    Base& base = mBases[key];
    base.digest = digest;
    base.written = true;
}

void RowLedger::writesRolledBack(const std::vector<qint64>& keys, const std::function<bool(qint64, std::vector<QVariant>&)>& stored)
{
    std::vector<QVariant> row;
    for (const qint64 key : keys) {
        mWhole.erase(key);
        takeAdded(key);
        const auto it = mBases.find(key);
        if (it == mBases.end())
            continue;
        it->second.written = false;
        bool read = false;
        if (it->second.kept) {
            try {
                read = stored(key, row);
            } catch (...) {
                // Unreadable now: kept by nobody, rather than judged by what the rollback undid.
            }
        }
        if (read)
            it->second.digest = digestOf(row.data());
        else
            mBases.erase(it);
    }
}

void RowLedger::forget(qint64 key)
{
    if (quint64* digest = added(key))
        dropAdded(*digest);
    mBases.erase(key);
    mWhole.erase(key);
}

void RowLedger::keepOnly(const std::function<bool(qint64)>& among)
{
    std::erase_if(mBases, [&](const auto& base) { return !among(base.first); });
    if (mAddedLive != 0) {
        std::vector<std::pair<qint64, quint64>> left;
        for (const AddedRun& run : mAddedRuns) {
            for (size_t i = 0; i < run.count; ++i) {
                const qint64 key = run.first + static_cast<qint64>(i);
                if (const quint64 digest = mAddedDigests[run.at + i]; digest != 0 && among(key))
                    left.emplace_back(key, digest);
            }
        }
        mAddedRuns.clear();
        mAddedDigests.clear();
        mAddedLive = 0;
        for (const auto& [key, digest] : left)
            appendAdded(key, digest);
    }
    std::erase_if(mWhole, [&](const auto& row) { return !among(row.first); });
}

const std::vector<QVariant>* RowLedger::whole(qint64 key) const
{
    const auto it = mWhole.find(key);
    return it == mWhole.end() ? nullptr : &it->second;
}

void RowLedger::noteChange(Change change)
{
    mLastChange[change.key] = mChanges.size();
    mChanges.push_back(std::move(change));
}

void RowLedger::indexChanges()
{
    mLastChange.clear();
    for (size_t i = 0; i < mChanges.size(); ++i)
        mLastChange[mChanges[i].key] = i;
}

void RowLedger::dropChangesOf(quint64 statement)
{
    std::erase_if(mChanges, [&](const Change& c) { return c.statement == statement; });
    indexChanges();
}

void RowLedger::dropChangesFrom(int level)
{
    std::erase_if(mChanges, [&](const Change& c) { return c.level >= level; });
    indexChanges();
}

void RowLedger::dropChanges()
{
    mChanges.clear();
    mLastChange.clear();
}

std::vector<RowLedger::Change> RowLedger::takeChanges()
{
    std::vector<Change> changes = std::exchange(mChanges, {});
    mLastChange.clear();
    return changes;
}

void RowLedger::take(const Change& change, QVariant* row, QVariant* pending, const char* typed) const
{
    for (size_t i = 0; i < mMapped.size(); ++i) {
        if (!mMapped[i] || !sameAsRead(row[i], change.before[i]))
            continue;
        row[i] = change.after[i];
        if (pending && !(typed && typed[i]))
            pending[i] = change.after[i];
    }
}

void RowLedger::carry(const Change& change, const QVariant* held)
{
    std::vector<QVariant> wholeBefore;
    if (const auto whole = mWhole.find(change.key); whole != mWhole.end()) {
        if (!held) {
            wholeBefore = whole->second;
            held = wholeBefore.data();
        }
        take(change, whole->second.data());
    }
    takeAdded(change.key);
    const auto it = mBases.find(change.key);
    if (it == mBases.end())
        return;
    quint64& digest = it->second.digest;
    if (held && digest == digestOf(held)) {
        std::vector<QVariant> taken(held, held + static_cast<std::ptrdiff_t>(width()));
        take(change, taken.data());
        digest = digestOf(taken.data());
    } else if (digest == digestOf(change.before.data())) {
        digest = digestOf(change.after.data());
    }
}

} // namespace platform::engine::detail
