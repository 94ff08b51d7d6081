#pragma once

#include "platform/engine/EngineError.h"
#include "platform/runtime/WorkFiles.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace platform::engine::detail {

struct KeySet;

// The program's own changes to rows that recordsets hold (Recordset.cpp). A row this connection is
// about to change (SQLite's pre-update hook, within the statement): a key set whose recordsets hold
// it (fetched, written here, kept as shown, being edited) takes note of the values it gets. Nothing
// here may run a statement.
void noteOwnChange(KeySet* holder, sqlite3* db, int op, const char* schema, const char* table, qint64 key,
                   qint64 newKey, int level, quint64 statement);
// The unit that made the noted changes ended. Kept: the rows held take the values noted, as read
// within that unit. Otherwise the notes go: all of them, those of one failed statement, or those
// made inside a savepoint level that was rolled back.
enum class OwnChangesEnd { Kept, Dropped, StatementFailed, LevelRolledBack };
void settleOwnChanges(KeySet* holder, OwnChangesEnd how, quint64 statement, int level);
// Rows a key set's recordsets wrote within a unit (or a savepoint of it) that rolled back: they are
// read again (Recordset.cpp); writtenBefore tells a row also written before the savepoint began.
void writesRolledBack(KeySet& keys, const std::vector<qint64>& rows, const std::function<bool(qint64 key)>& writtenBefore);

// What every database of one engine shares.
struct EngineState {
    Errors errors;
    QString systemDb;
    std::function<bool(const QString& systemDb, const QString& user, const QString& password)> authenticator;
    std::function<void(const QString& systemDb)> systemDbChanged;
    int busyTimeoutMs = 5000;
    int nextTempId = 0;

    // Replaces the error collection with one entry and throws it.
    [[noreturn]] void fail(int number, const QString& description, const QString& source);
};

// The advisory lock beside a database file: shared per open, exclusive for an exclusive open.
class LockFile {
public:
    LockFile() = default;
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    ~LockFile() { release(); }

    static QString pathFor(const QString& databasePath);
    // 0 when held; 3356 when another holder is in the way; 70 when the lock file cannot be made; 75
    // when something else stands at its name (a link, a FIFO, a folder, a hard link), which refusal()
    // names.
    int acquire(const QString& databasePath, bool exclusive, bool readOnly);
    // The description of a 75 from acquire: "Path/File access error: cannot lock '<lock file>': it is
    // <what stands there>, ...".
    QString refusal() const;
    void release();
    // Whether the lock file was made by the acquire that holds it; a holder that made it may remove it
    // as it lets go (removeAndRelease), and nobody takes a lock on the file once it is gone.
    bool made() const { return mLock.made(); }
    void removeAndRelease();
    // A mark that this process waits for the database's write lock (a record lock on one byte, apart
    // from the open's lock), and whether another process has set it.
    void markWaiting(bool waiting);
    bool othersWaiting() const;

private:
    runtime::WorkLock mLock;
    bool mWaitingMarked = false;
};

class Connection;

// The connection whose statement is in a turn now (StatementTurns' callback), or null: it answers
// nothing else until the turn returns.
sqlite3*& turningConnection();

// How many long jobs of this thread let no unit of work go on once the program is asked to end
// (EndStopsUnits): their next statement in a transaction, and their commit, fail as interrupted.
int& unitsStopAtEnd();
// Whether a unit of work of this thread is stopped now: a job runs and the end was asked for.
bool unitStoppedByEnd();
// The failure of a statement or commit the end stopped, as SQLite words an interrupted statement.
QString interruptedDescription();

// How many changed pages a transaction of `db` keeps in memory before it writes them to the file:
// the engine's own measure (0 bytes) or the one given.
void setSpillBytes(sqlite3* db, qint64 bytes = 0);

// Transactions run on a workspace: every database open in it takes part.
struct WorkspaceState {
    QString name;
    QString user;
    int level = 0;
    std::vector<std::weak_ptr<Connection>> connections;
    std::vector<std::shared_ptr<Connection>> live();
    // A transaction left open by its last holder ended with its connections.
    ~WorkspaceState();
};

// This thread's transactions: one more begun (a workspace's first level), one ended (back to none,
// committed or rolled back). When the last one ends, the work waiting for it runs
// (afterTransaction); engine, when given, is the one whose errors it finds and leaves as they were.
void transactionBegun();
void transactionEnded(const std::shared_ptr<EngineState>& engine);

enum class Op { Read, Insert, Update, Delete, Other };

// A cached statement checked out for one engine call; reset when the call is done, so no statement
// stays open between calls.
class Stmt {
public:
    Stmt() = default;
    Stmt(sqlite3_stmt* stmt, int* users) : mStmt(stmt), mUsers(users) { ++*mUsers; }
    Stmt(Stmt&& other) noexcept : mStmt(other.mStmt), mUsers(other.mUsers) { other.mStmt = nullptr; }
    Stmt& operator=(Stmt&&) = delete;
    Stmt(const Stmt&) = delete;
    ~Stmt();
    sqlite3_stmt* get() const { return mStmt; }
    operator sqlite3_stmt*() const { return mStmt; } // NOLINT

private:
    sqlite3_stmt* mStmt = nullptr;
    int* mUsers = nullptr;
};

struct ColumnInfo {
    QString name;
    QString declaredType;
    bool notNull = false;
    bool primaryKey = false;
};

struct LinkInfo {
    QString localName;
    QString connect;
    QString sourceTable;
    QString schema;      // attached schema name; empty when the link could not be attached
    int failNumber = 0;  // why it could not
    QString failDescription;
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    static std::shared_ptr<Connection> open(std::shared_ptr<EngineState> engine, std::shared_ptr<WorkspaceState> workspace,
                                            const QString& path, bool exclusive, bool readOnly, bool create);
    ~Connection();

    void close();
    bool isOpen() const { return mDb != nullptr; }
    void ensureOpen(const QString& source) const;
    const QString& path() const { return mPath; }
    bool readOnly() const { return mReadOnly; }
    bool exclusive() const { return mExclusive; }
    sqlite3* handle() const { return mDb; }
    EngineState& engine() const { return *mEngine; }
    const std::shared_ptr<EngineState>& engineShared() const { return mEngine; }
    int txDepth = 0; // the transaction level of the workspace this connection has joined
    const std::shared_ptr<WorkspaceState>& workspace() const { return mWorkspace; }

    [[noreturn]] void fail(int number, const QString& description, const QString& source) const;
    // Maps the connection's last SQLite failure to an engine error and throws it.
    [[noreturn]] void failSqlite(int rc, const QString& source, Op op = Op::Other) const;
    QStringList writtenFiles() const;

    Stmt prepare(const QString& sql, const QString& source);
    void bind(sqlite3_stmt* stmt, int index, const QVariant& value) const;
    void bindAll(sqlite3_stmt* stmt, const QVariantList& values, int first = 0, int count = -1) const;
    // Steps once; SQLITE_ROW or SQLITE_DONE, or throws the mapped error.
    int step(sqlite3_stmt* stmt, const QString& source, Op op = Op::Other) const;
    static QVariant column(sqlite3_stmt* stmt, int index);
    static void columnInto(sqlite3_stmt* stmt, int index, QVariant& out);
    static void valueInto(sqlite3_value* value, QVariant& out); // as columnInto reads a column's

    // Runs one statement to its end; returns the rows it changed.
    int run(const QString& sql, const QVariantList& values, const QString& source, Op op = Op::Other);
    void runScript(const QString& sql, const QString& source);

    // Table names as the schema writes them (main and temp), or empty when there is none.
    QString canonicalTable(const QString& name);
    QList<ColumnInfo> columns(const QString& table, const QString& schema = QStringLiteral("main"));
    QStringList tableNames();

    // Linked tables.
    const QHash<QString, LinkInfo>& links() const { return mLinks; }
    const LinkInfo* link(const QString& localName) const;
    void attachLinks();

    bool inTransaction() const;
    // Takes part in the workspace's transaction from the first statement run inside it.
    void joinTransaction();
    // A write transaction begun with the write lock at once, as a workspace's first level begins
    // (the workspace's, or one unit of the engine's own outside any: BEGIN IMMEDIATE).
    void beginWrite();
    // The workspace's transaction ended here (commit or rollback).
    void endWrite();
    int nextTempId() { return ++mEngine->nextTempId; }

    // Buffers of closed recordsets, kept for the next one: a large fresh allocation is paid for page
    // by page as it is first written.
    template <typename T>
    static void keepLarger(std::vector<T>& spare, std::vector<T>&& buffer)
    {
        if (buffer.capacity() > spare.capacity()) {
            buffer.clear();
            spare = std::move(buffer);
        }
    }
    std::vector<qint64> spareKeys;
    std::vector<QVariant> spareValues;
    // Where the SQL function engine_keys(key) appends the keys of the statement being stepped: all
    // keys in one step instead of one step per row. Null outside that step.
    std::vector<qint64>* keySink = nullptr;
    // The day the SQL function clock_today() gives; invalid: the clock's today.
    QDate today;
    // The rows recordsets wrote within the workspace's transaction this connection joined: one
    // record for the unit, however many rows, in the order written. A rollback, whole or to a
    // savepoint, has the rows written since it began read again (writesRolledBack); the outermost
    // commit forgets them.
    void rowWritten(const std::shared_ptr<KeySet>& keys, qint64 key);
    void unitCommitted(int level);
    void unitRolledBack(int level);

    // Rows changed by this connection's statements so far, as SQLite's pre-update hook counts them
    // (added, changed, deleted; triggers' and cascades' changes too): while rowChangesCounted(), a
    // statement whose count rose by one changed no row but its own.
    bool rowChangesCounted() const { return !mHolders.empty(); }
    quint64 rowChanges() const { return mRowChanges; }
    // The row a statement adds to a table as the insert stores it (defaults and conversions made):
    // the pre-update hook gives the record it writes. Armed by the caller for one statement, while
    // rowChangesCounted(); taken from the first row the statement itself (no trigger) adds there:
    // its values as a read gives them (values set), or only the digest (RowDigest) of each field
    // a write compares (digests).
    struct AddedRow {
        const QByteArray* schema = nullptr;
        const QByteArray* table = nullptr;
        const std::vector<int>* columns = nullptr; // by field: its column's place in the table
        const std::vector<char>* compared = nullptr; // by field: a digest is taken of it
        const std::vector<char>* real = nullptr;     // by field: a REAL column (whole numbers read as reals)
        std::vector<QVariant>* values = nullptr;
        std::vector<quint64>* digests = nullptr;
        qint64 key = 0;
        bool taken = false;
    };
    AddedRow* addedRow = nullptr;
    // Whether the database stores text as UTF-8 (asked once, outside the hook).
    bool storesUtf8();

    // The key sets of keyed rows read through this connection: what its own statements change of
    // those rows (cascades and triggers included) their recordsets take as read within the change's
    // unit, where they held the row as it stood (Recordset.cpp).
    void addHolder(KeySet* holder);
    void removeHolder(KeySet* holder);
    // A workspace's savepoint level rolled back: the changes noted inside it go.
    void ownChangesRolledBack(int level);

private:
    Connection() = default;
    void configure();
    void detachLinks();

    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        std::unique_ptr<int> users;
    };

    std::shared_ptr<EngineState> mEngine;
    std::shared_ptr<WorkspaceState> mWorkspace;
    sqlite3* mDb = nullptr;
    QString mPath;
    bool mReadOnly = false;
    bool mExclusive = false;
    LockFile mLock;
    std::unordered_map<QString, Cached> mCache;
    QHash<QString, LinkInfo> mLinks; // by lower-cased local name
    std::vector<std::unique_ptr<LockFile>> mLinkLocks;
    QStringList mAttached;
    bool mHasLinks = false; // the database held engine_links when it was opened
    std::chrono::steady_clock::time_point mWriteEnded; // of this connection's last write transaction

    // Own changes: the holders, the statement running (notes are tagged with it), and whether any
    // holder noted a change not yet settled.
    static void preUpdate(void* self, sqlite3* db, int op, const char* schema, const char* table, qint64 key, qint64 newKey);
    static void rollbackHook(void* self);
    void takeAddedRow(sqlite3* db, const char* schema, const char* table, qint64 key);
    void settleOwnChanges(int how, quint64 statement, int level) const;
    // After a statement or script: a failed one's notes go; a unit ended committed keeps its notes.
    void ownStatementEnded(bool ok) const;
    std::vector<KeySet*> mHolders;
    mutable quint64 mStatement = 0;
    mutable bool mOwnNoted = false;
    quint64 mRowChanges = 0;
    int mUtf8 = -1;

    // The unit's rows written: each a key of one of the key sets written to; where each savepoint
    // level this connection joined began among them (by level; level 1 begins at 0).
    struct RowWritten {
        std::uint32_t set;
        std::uint32_t count; // keys key, key + 1, ...: a bulk add's rows are one run
        qint64 key;
    };
    struct WrittenSet {
        std::weak_ptr<KeySet> keys;
        const KeySet* at;
    };
    std::vector<WrittenSet> mWrittenSets;
    std::vector<RowWritten> mWritten;
    std::vector<size_t> mWrittenFrom;
};

// The file of a database on which this thread holds a transaction open, or an empty text.
QString transactionHeldOn();

// The files of the databases open in this process, by any engine or thread, as they were opened.
QStringList openDatabaseFiles();

// The description of a write that found its disk full (SQLite's "database or disk is full"), naming
// the disk by the folder of the file written, or by SQLite's temporary folder when the file's own
// disk has room. shownAs: the name the message gives the file when it is written under another (a
// work file put in its place when whole). needed: the room the whole write needs; its disk with less
// left than that is the full one (a write that gave back its room as it failed).
QString diskFullDescription(const QString& file, const QString& shownAs = QString(), qint64 needed = 0);
// Of several files a write may have gone to, the one whose disk is full (the first such); when none
// is, SQLite's temporary folder is the full one and the last file is named.
QString diskFullDescription(const QStringList& files);

// The file of the database `db` holds (a read transaction of its own open, outside any write of its
// own) copied byte for byte into `destination`, read through SQLite's own handle, and synced.
// `progress` hears the bytes copied of all. SQLite's result code; `message` says what failed.
int copyOwnDatabaseFile(sqlite3* db, const QString& destination, const std::function<void(qint64, qint64)>& progress,
                        QString& message);

// The SQLite settings of every engine connection: flags for sqlite3_open_v2, then applySettings on
// the open handle (busy waits, cache, rollback journal). Measurements against plain SQLite use them
// too, so that both sides run alike.
int openFlags(bool readOnly);
// Returns an SQLite result code; busyTimeoutMs bounds every wait for a lock.
int applySettings(sqlite3* db, int busyTimeoutMs);

} // namespace platform::engine::detail
