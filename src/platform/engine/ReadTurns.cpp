/*
 * Registers a SQLite VFS that forwards file calls to the default one and counts what the current
 * thread reads. ReadTurns objects form a stack per thread, and a successful read is credited to
 * the innermost one whose file name matches. About once per mebibyte that object's callback runs,
 * and a false answer makes the read fail. The objects must be destroyed on the thread that made
 * them, in reverse order.
 */
#include "platform/engine/ReadTurns.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace platform::engine::detail {

namespace {

constexpr qint64 kTurnBytes = qint64(1) << 20;

// This thread's turns, innermost first.
thread_local ReadTurns* tTurns = nullptr;

// A file of the VFS: SQLite's own file of the default VFS right behind it.
struct TurnFile {
    // Must stay the first member: SQLite holds a pointer to it, which the file methods cast back
    // to TurnFile.
    sqlite3_file base;
    sqlite3_file* real;
    const char* name; // as SQLite opened it (kept by SQLite until the file closes); null for a temporary file
};

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<TurnFile*>(file)->real; }

// A b-tree page's first byte (after the file's header on the first page): 5 a table's interior page,
// 13 a table's leaf.
bool tablePage(const void* page, qint64 offset)
{
    // The database header takes the first 100 bytes of the file, so on the page at offset 0 the
    // kind byte stands after it.
    const unsigned char kind = static_cast<const unsigned char*>(page)[offset == 0 ? 100 : 0];
    return kind == 5 || kind == 13;
}

} // namespace

struct ReadTurns::State {
    static bool read(const char* file, const void* buffer, int amount, qint64 offset)
    {
        ReadTurns* turns = tTurns;
        // Names are compared by content. A temporary file has none and matches no turn, so its
        // reads go uncounted.
        while (turns && (!file || turns->mFile != file))
            turns = turns->mOuter;
        if (!turns)
            return true;
        FileReads& reads = turns->mReads;
        reads.bytes += amount;
        const qint64 size = turns->mPageSize;
        // Only a whole, aligned page counts as a page read: with 4096-byte pages, offset 8192 is
        // page 2. Other reads add to the bytes alone. Testing the size first also avoids a
        // division by zero and keeps byte 100 within the buffer for tablePage.
        if (size > 100 && amount == size && offset % size == 0) {
            ++reads.pageReads;
            const auto page = static_cast<std::size_t>(offset / size);
            if (page >= turns->mSeen.size())
                turns->mSeen.resize(std::max(page + 1, turns->mSeen.size() * 2));
            if (!turns->mSeen[page]) {
                turns->mSeen[page] = true;
                ++reads.pages;
                if (tablePage(buffer, offset))
                    ++reads.tablePages;
            }
        }
        if (!turns->mTurn || reads.bytes < turns->mNextTurn)
            return true;
        // Set before the call, so that reads the callback itself makes of this file do not call it
        // again at once.
        turns->mNextTurn = reads.bytes + kTurnBytes;
        return turns->mTurn(reads);
    }
};

namespace {

int fileClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    const int rc = real(f)->pMethods->xRead(real(f), buffer, amount, offset);
    // Counted only after SQLITE_OK; a short read or an error passes through as it is. When the
    // callback answers false, SQLite gets a read error although the data arrived, which ends the
    // running statement.
    if (rc == SQLITE_OK && !ReadTurns::State::read(reinterpret_cast<TurnFile*>(f)->name, buffer, amount, offset))
        return SQLITE_IOERR_READ;
    return rc;
}
int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int fileSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int fileLock(sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); }
int fileUnlock(sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); }
int fileCheckReserved(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int fileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int fileSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int fileDevice(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int fileShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
void fileShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int fileShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
// Pages reached through a memory map come this way and not through fileRead, so they are not
// counted.
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) { return real(f)->pMethods->xUnfetch(real(f), offset, page); }

const sqlite3_io_methods kMethods = {3,           fileClose,         fileRead,     fileWrite,    fileTruncate,
                                     fileSync,    fileSize,          fileLock,     fileUnlock,   fileCheckReserved,
                                     fileControl, fileSectorSize,    fileDevice,   fileShmMap,   fileShmLock,
                                     fileShmBarrier, fileShmUnmap,   fileFetch,    fileUnfetch};

int vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    // The default VFS is called with its own structure, since the copy's pAppData has been
    // replaced by the pointer to it.
    auto* base = static_cast<sqlite3_vfs*>(vfs->pAppData);
    auto* own = reinterpret_cast<TurnFile*>(file);
    // The default VFS's file lies in the same block, right after TurnFile; szOsFile, set in
    // readTurnsVfs, reserves the room for both.
    own->real = reinterpret_cast<sqlite3_file*>(own + 1);
    own->name = name;
    own->base.pMethods = nullptr;
    const int rc = base->xOpen(base, name, own->real, flags, outFlags);
    // SQLite closes a file whose methods are set, even after a failed open.
    if (own->real->pMethods)
        own->base.pMethods = &kMethods;
    return rc;
}

} // namespace

// Registers the VFS on the first call, once even with several threads, and returns the name to
// open a connection with. The structure is static because SQLite keeps the pointer.
const char* readTurnsVfs()
{
    static sqlite3_vfs vfs;
    static std::once_flag registered;
    std::call_once(registered, [] {
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        vfs = *base;
        vfs.szOsFile = static_cast<int>(sizeof(TurnFile)) + base->szOsFile;
        vfs.pNext = nullptr;
        vfs.zName = "zefra-read-turns";
        vfs.pAppData = base;
        vfs.xOpen = vfsOpen;
        // The 0 leaves the default VFS in place, so only connections that ask for this name are
        // counted.
        sqlite3_vfs_register(&vfs, 0);
    });
    return vfs.zName;
}

// Becomes the thread's innermost turn and remembers the one before it; the first callback comes
// once a mebibyte has been read.
ReadTurns::ReadTurns(QByteArray file, qint64 pageSize, Turn turn)
    : mOuter(tTurns), mFile(std::move(file)), mPageSize(pageSize), mTurn(std::move(turn)), mNextTurn(kTurnBytes)
{
    tTurns = this;
}

ReadTurns::~ReadTurns() { tTurns = mOuter; }

} // namespace platform::engine::detail
