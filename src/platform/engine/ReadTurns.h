#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <vector>

// An operation of SQLite that runs as one step of its statement and calls no progress handler on its
// way (PRAGMA quick_check reads a whole file so), or whose own count says little of how far it has
// come (VACUUM INTO writes fewer pages than it reads), followed by its reads of a database file.
namespace platform::engine::detail {

// The name of a VFS over SQLite's default one that follows the reads of the files opened through it
// for the ReadTurns of this thread that follow them; without one it only passes every call on.
const char* readTurnsVfs();

// What has been read of one database file.
struct FileReads {
    qint64 bytes = 0;      // every read of it
    qint64 pageReads = 0;  // the reads of a whole page
    qint64 pages = 0;      // the pages read, each once however often it was read
    qint64 tablePages = 0; // of those, the pages of a table's b-tree (as their first byte says)
};

// Follows the reads of the database file `file` (its name as SQLite has it: sqlite3_db_filename),
// in pages of `pageSize` bytes, made on this thread through readTurnsVfs() while the object lives.
// Every megabyte read of it runs `turn`, when given, with the reads so far; a turn that answers false
// fails the read (SQLITE_IOERR_READ), which ends the operation.
class ReadTurns {
public:
    using Turn = std::function<bool(const FileReads&)>;
    ReadTurns(QByteArray file, qint64 pageSize, Turn turn = {});
    ~ReadTurns();
    ReadTurns(const ReadTurns&) = delete;
    ReadTurns& operator=(const ReadTurns&) = delete;

    const FileReads& reads() const { return mReads; }

    struct State;

private:
    ReadTurns* mOuter = nullptr;
    QByteArray mFile;
    qint64 mPageSize = 0;
    Turn mTurn;
    FileReads mReads;
    std::vector<bool> mSeen;
    qint64 mNextTurn = 0;
    friend struct State;
};

} // namespace platform::engine::detail
