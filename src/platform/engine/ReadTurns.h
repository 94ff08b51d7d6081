#pragma once

#include <QtGlobal>

#include <functional>

// An operation of SQLite that runs as one step of its statement and calls no progress handler on its
// way (PRAGMA quick_check reads a whole file so), followed by its reads instead.
namespace platform::engine::detail {

// The name of a VFS over SQLite's default one that follows the reads of the files opened through it:
// while a ReadTurns of this thread lives, every megabyte read runs its turn with the bytes read so
// far. A turn that answers false fails the read (SQLITE_IOERR_READ), which ends the operation.
const char* readTurnsVfs();

class ReadTurns {
public:
    using Turn = std::function<bool(qint64 bytesRead)>;
    explicit ReadTurns(Turn turn);
    ~ReadTurns();
    ReadTurns(const ReadTurns&) = delete;
    ReadTurns& operator=(const ReadTurns&) = delete;

    struct State;

private:
    ReadTurns* mOuter = nullptr;
    Turn mTurn;
    qint64 mBytes = 0;
    qint64 mNextTurn = 0;
    friend struct State;
};

} // namespace platform::engine::detail
