#include "platform/engine/Connection.h"

#include "platform/engine/CaseFold.h"
#include "platform/engine/ConnectText.h"
#include "platform/engine/FieldTypes.h"
#include "platform/engine/RowLedger.h"
#include "platform/engine/SqlFragment.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/EndSignals.h"
#include "platform/runtime/SharedFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "platform/engine/PreUpdateHook.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <thread>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform::engine::detail {

namespace {

constexpr int kCacheLimit = 400;

QString fromUtf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

void jetLikeFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* p = static_cast<const QChar*>(sqlite3_value_text16(argv[0]));
    const int pn = sqlite3_value_bytes16(argv[0]) / 2;
    const QString pattern = QString::fromRawData(p, pn);
    const auto* v = static_cast<const QChar*>(sqlite3_value_text16(argv[1]));
    const int vn = sqlite3_value_bytes16(argv[1]) / 2;
    const QString value = QString::fromRawData(v, vn);
    sqlite3_result_int(ctx, jetLikeMatch(pattern, value) ? 1 : 0);
}

// A text as the program reads it: stored bytes that are not valid UTF-8 (a character split by an
// older version) come back as U+FFFD, so a row read that way can be compared with what was read.
void asReadFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray read = QString::fromUtf8(data, sqlite3_value_bytes(argv[0])).toUtf8();
    sqlite3_result_text(ctx, read.constData(), static_cast<int>(read.size()), SQLITE_TRANSIENT);
}

// Today as ISO text, from the clock seam (or the day the connection was given), so that SQL's
// dates agree with the program's: clock_today() where SQLite would read date('now', 'localtime').
void clockTodayFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    const auto* conn = static_cast<const Connection*>(sqlite3_user_data(ctx));
    const QDate day = conn->today.isValid() ? conn->today : runtime::Clock::today();
    const QByteArray text = day.toString(Qt::ISODate).toLatin1();
    sqlite3_result_text(ctx, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void collectKey(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (auto* sink = static_cast<Connection*>(sqlite3_user_data(ctx))->keySink)
        sink->push_back(sqlite3_value_int64(argv[0]));
}

void endKeys(sqlite3_context* ctx) { sqlite3_result_null(ctx); }

// Text after "<prefix>" in an SQLite message such as "no such table: main.x".
QString nameAfter(const QString& message, const QString& prefix)
{
    QString name = message.mid(message.indexOf(prefix) + prefix.size()).trimmed();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && !name.startsWith(u'"'))
        name = name.mid(dot + 1);
    return name;
}

// A long transaction keeps its changed pages in memory up to this much, so that it holds only the
// reserved lock (readers go on) until its commit; only a larger one spills and locks readers out.
// (The page count is made odd: SQLite also reads the number as on or off by its lowest byte.)
constexpr qint64 kSpillBytes = qint64(512) << 20;

using Clock = std::chrono::steady_clock;

thread_local std::minstd_rand tJitter(static_cast<unsigned>(Clock::now().time_since_epoch().count()));
thread_local LockFile* tWaitingToWrite = nullptr; // the wait is for the write lock (BEGIN IMMEDIATE) of this lock's database
thread_local sqlite3_file* tWriteTarget = nullptr;  // that database's file, read for its change counter

// The open connections with the thread that opened them: what transactionHeldOn() looks through.
std::mutex gOpenMutex;
std::vector<std::pair<const Connection*, std::thread::id>> gOpen;

// The database's change counter (file header bytes 24..27), which every commit increments; read
// without a lock, only to see whether others are getting on.
quint32 changeCounter(sqlite3_file* file)
{
    unsigned char bytes[4] = {};
    if (!file || !file->pMethods || file->pMethods->xRead(file, bytes, 4, 24) != SQLITE_OK)
        return 0;
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
}

// Waits for a lock in short, jittered sleeps until the busy timeout: a reader polls often enough to
// slip in between other workstations' short commits instead of backing off to long sleeps. A writer
// polls more often still: the write lock is free only in the pauses between other writers'
// transactions.
int busyWait(void* timeoutMs, int count)
{
    thread_local Clock::time_point started;
    thread_local quint32 seenCommits = 0;
    const auto now = Clock::now();
    if (count == 0) {
        started = now;
        seenCommits = changeCounter(tWriteTarget);
    } else if (tWaitingToWrite) {
        // A writer waits as long as the write lock passes from commit to commit among the others
        // (its turn comes); it gives up only when one holder keeps it for the whole timeout.
        if (const quint32 commits = changeCounter(tWriteTarget); commits != seenCommits) {
            seenCommits = commits;
            started = now;
        }
    }
    const auto limit = std::chrono::milliseconds(reinterpret_cast<std::intptr_t>(timeoutMs));
    if (now - started >= limit)
        return 0;
    if (count == 0 && tWaitingToWrite)
        tWaitingToWrite->markWaiting(true);
    const int base = std::min(1 << std::min(count, 3), tWaitingToWrite ? 2 : 8); // 1, 2, 4, 8 ms
    const auto pause = std::chrono::microseconds(base * 500 + static_cast<int>(tJitter() % static_cast<unsigned>(base * 1000)));
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, limit - (now - started)));
    return 1;
}

} // namespace

int openFlags(bool readOnly)
{
    // One thread uses a connection at a time, so SQLite's own locking per call is not needed.
    return SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
}

int applySettings(sqlite3* db, int busyTimeoutMs)
{
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, busyWait, reinterpret_cast<void*>(static_cast<std::intptr_t>(std::max(0, busyTimeoutMs))));
    // Rollback journal, not WAL: the database may lie on a network folder (journal_mode is set by the
    // caller, which first asks whether it needs setting).
    const QByteArray pragmas = QStringLiteral("PRAGMA foreign_keys=ON; PRAGMA cache_size=-16384; PRAGMA cache_spill=%1;")
                                   .arg((kSpillBytes / 4096) | 1)
                                   .toUtf8();
    return sqlite3_exec(db, pragmas.constData(), nullptr, nullptr, nullptr);
}

sqlite3*& turningConnection()
{
    static sqlite3* turning = nullptr;
    return turning;
}

int& unitsStopAtEnd()
{
    thread_local int jobs = 0;
    return jobs;
}

bool unitStoppedByEnd() { return unitsStopAtEnd() > 0 && runtime::gbEnd_Requested(); }

QString interruptedDescription()
{
    return standardDescription(err::InvalidArgument) + QStringLiteral(" (") + QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT)) +
           QLatin1Char(')');
}

void setSpillBytes(sqlite3* db, qint64 bytes)
{
    const QByteArray pragma =
        QStringLiteral("PRAGMA cache_spill=%1;").arg(((bytes > 0 ? bytes : kSpillBytes) / 4096) | 1).toUtf8();
    sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
}

void EngineState::fail(int number, const QString& description, const QString& source)
{
    errors.set({ErrorEntry{number, description, source}});
    throw EngineError(number, description, source);
}

QString LockFile::pathFor(const QString& databasePath) { return databasePath + QStringLiteral(".lock"); }

int LockFile::acquire(const QString& databasePath, bool exclusive, bool readOnly)
{
    release();
    // Shared with the installation's group as every data file; a lock file of a work file or a backup
    // goes with the holder that removes it, and is taken again on the file the name then names.
    switch (mLock.acquire(pathFor(databasePath), exclusive, true)) {
    case 0:
        return 0;
    case EEXIST:
        return 75;
    case EWOULDBLOCK:
    case ENOLCK:
    case EINVAL:
        return err::ExclusivelyOpened;
    default:
        // A read-only folder cannot hold a lock file; nobody can write there, so reading is safe.
        return readOnly && !exclusive ? 0 : err::PermissionDenied;
    }
}

QString LockFile::refusal() const { return mLock.refusal(); }

void LockFile::markWaiting(bool waiting)
{
    if (!mLock.held() || waiting == mWaitingMarked)
        return;
    mWaitingMarked = waiting;
    struct flock mark = {};
    mark.l_type = waiting ? F_RDLCK : F_UNLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = 1;
    mark.l_len = 1;
    ::fcntl(mLock.fd(), F_SETLK, &mark); // only a hint to others: failing to set it is no error
}

bool LockFile::othersWaiting() const
{
    if (!mLock.held())
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 1;
    probe.l_len = 1;
    return ::fcntl(mLock.fd(), F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

void LockFile::removeAndRelease()
{
    mLock.removeAndRelease();
    mWaitingMarked = false;
}

void LockFile::release()
{
    mLock.release();
    mWaitingMarked = false;
}

std::vector<std::shared_ptr<Connection>> WorkspaceState::live()
{
    std::vector<std::shared_ptr<Connection>> out;
    std::erase_if(connections, [](const std::weak_ptr<Connection>& w) { return w.expired(); });
    for (const auto& w : connections) {
        if (auto c = w.lock(); c && c->isOpen())
            out.push_back(std::move(c));
    }
    return out;
}

Stmt::~Stmt()
{
    if (mStmt) {
        sqlite3_reset(mStmt);
        sqlite3_clear_bindings(mStmt);
        --*mUsers;
    }
}

std::shared_ptr<Connection> Connection::open(std::shared_ptr<EngineState> engine,
                                             std::shared_ptr<WorkspaceState> workspace, const QString& path,
                                             bool exclusive, bool readOnly, bool create)
{
    const QString source = QStringLiteral("DBEngine.OpenDatabase");
    const QFileInfo info(path);
    if (path.trimmed().isEmpty())
        engine->fail(err::InvalidPath, standardDescription(err::InvalidPath), source);
    if (!create && !info.isFile()) {
        engine->fail(err::FileNotFoundDb, noDatabaseFileDescription(path), source);
    }
    if (create && !info.dir().exists())
        engine->fail(err::InvalidPath, QStringLiteral("'%1' isn't a valid path.").arg(path), source);

    std::shared_ptr<Connection> conn(new Connection);
    conn->mEngine = std::move(engine);
    conn->mWorkspace = std::move(workspace);
    conn->mPath = info.absoluteFilePath();
    conn->mReadOnly = readOnly;
    conn->mExclusive = exclusive;

    const int lockRc = conn->mLock.acquire(conn->mPath, exclusive, readOnly);
    if (lockRc == err::ExclusivelyOpened) {
        conn->fail(lockRc,
                   exclusive ? QStringLiteral("Could not open '%1' exclusively; it is already opened by another "
                                              "user. Try again when the database is available.")
                                   .arg(path)
                             : standardDescription(err::ExclusivelyOpened),
                   source);
    }
    if (lockRc == 75)
        conn->fail(lockRc, conn->mLock.refusal(), source);
    if (lockRc != 0)
        conn->fail(lockRc, QStringLiteral("Permission denied: cannot lock '%1'.").arg(path), source);

    // A new file is the installation's before its first page is written (SQLite gives its journals
    // the database's mode).
    if (create) {
        if (const QString why = runtime::gsShare_CreateFile(conn->mPath, runtime::ShareRole::Data); !why.isEmpty())
            conn->fail(75, QStringLiteral("Path/File access error: cannot create '%1': %2.").arg(path, why), source);
    }
    const int flags = openFlags(readOnly);
    const int rc = sqlite3_open_v2(QFile::encodeName(conn->mPath).constData(), &conn->mDb, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = conn->mDb ? fromUtf8(sqlite3_errmsg(conn->mDb)) : QString();
        sqlite3_close(conn->mDb);
        conn->mDb = nullptr;
        conn->fail(err::CannotOpen, QStringLiteral("Cannot open the database '%1': %2").arg(path, msg), source);
    }
    conn->configure();
    conn->mWorkspace->connections.push_back(conn);
    {
        const std::lock_guard<std::mutex> hold(gOpenMutex);
        gOpen.emplace_back(conn.get(), std::this_thread::get_id());
    }
    return conn;
}

void Connection::configure()
{
    const QString source = QStringLiteral("DBEngine.OpenDatabase");
    registerCaseFold(mDb);
    sqlite3_create_function_v2(mDb, "jetlike", 2, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, jetLikeFunction,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(mDb, "engine_as_read", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               asReadFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(mDb, "clock_today", 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, this, clockTodayFunction, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(mDb, "engine_keys", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, this, nullptr, collectKey, endKeys, nullptr);
    // Reading the schema proves the file is a database before anything else runs on it. It is read
    // under one shared lock, and nothing else here needs one (the links table is looked up in the
    // schema read): beside busy writers each lock taken is another wait for their commits.
    int rc = applySettings(mDb, mEngine->busyTimeoutMs);
    if (rc == SQLITE_OK) {
        rc = sqlite3_table_column_metadata(mDb, "main", "engine_links", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        mHasLinks = rc == SQLITE_OK;
        if (rc == SQLITE_ERROR) // no such table
            rc = SQLITE_OK;
    }
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) {
        const QString path = mPath;
        close();
        mEngine->fail(err::UnrecognizedFormat, QStringLiteral("Unrecognized database format '%1'.").arg(path), source);
    }
    if (rc != SQLITE_OK)
        failSqlite(rc, source);
    // Asked first: setting it needs a lock that another connection's write transaction may hold.
    if (!mReadOnly) {
        // Asked of the pager, which knows the mode from the schema read: no lock.
        bool isDelete = false;
        {
            Stmt mode = prepare(QStringLiteral("PRAGMA journal_mode"), source);
            isDelete = step(mode, source) == SQLITE_ROW &&
                       column(mode, 0).toString().compare(u"delete", Qt::CaseInsensitive) == 0;
        }
        if (!isDelete)
            runScript(QStringLiteral("PRAGMA journal_mode=DELETE;"), source);
    }
    if (mHasLinks)
        attachLinks();
}

Connection::~Connection() { close(); }

void Connection::close()
{
    if (!mDb)
        return;
    {
        const std::lock_guard<std::mutex> hold(gOpenMutex);
        std::erase_if(gOpen, [this](const auto& open) { return open.first == this; });
    }
    for (auto& [sql, cached] : mCache)
        sqlite3_finalize(cached.stmt);
    mCache.clear();
    // Statements of open recordsets are reset between calls, so closing cannot leave a lock behind.
    sqlite3_close_v2(mDb);
    mDb = nullptr;
    mLinkLocks.clear();
    mLinks.clear();
    mAttached.clear();
    mLock.release();
    mWritten.clear();
    mWrittenSets.clear();
    mWrittenFrom.clear();
}

void Connection::ensureOpen(const QString& source) const
{
    if (!mDb)
        mEngine->fail(err::ObjectInvalid, standardDescription(err::ObjectInvalid), source);
    // A window repainting during a long statement of this connection reads nothing from it.
    if (mDb == turningConnection())
        mEngine->fail(err::Locked, standardDescription(err::Locked), source);
}

void Connection::fail(int number, const QString& description, const QString& source) const
{
    mEngine->fail(number, description, source);
}

void Connection::failSqlite(int rc, const QString& source, Op op) const
{
    const int ext = mDb ? sqlite3_extended_errcode(mDb) : rc;
    const QString msg = mDb ? fromUtf8(sqlite3_errmsg(mDb)) : QString();
    auto withDetail = [&](int number) { return standardDescription(number) + QStringLiteral(" (") + msg + QLatin1Char(')'); };
    // A trigger that keeps a relationship no foreign key can declare (a code held as text by rows
    // that must stay as they were written) refuses in a foreign key's words: reported as one.
    const bool keptByTrigger = ext == SQLITE_CONSTRAINT_TRIGGER && msg == QLatin1String("FOREIGN KEY constraint failed");
    switch (keptByTrigger ? SQLITE_CONSTRAINT_FOREIGNKEY : ext) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID:
        fail(err::DuplicateKey, standardDescription(err::DuplicateKey), source);
    case SQLITE_CONSTRAINT_NOTNULL:
        fail(err::RequiredField,
             QStringLiteral("The field '%1' cannot contain a Null value because the Required property for this field "
                            "is set to True. Enter a value in this field.")
                 .arg(msg.section(QStringLiteral("failed: "), 1)),
             source);
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        // SQLite does not say which side failed: a delete meets dependants, a write a missing parent.
        if (op == Op::Delete)
            fail(err::DependentRows, standardDescription(err::DependentRows), source);
        fail(err::RelatedRecordRequired, standardDescription(err::RelatedRecordRequired), source);
    case SQLITE_CONSTRAINT_CHECK:
        fail(err::ValidationRule, withDetail(err::ValidationRule), source);
    case SQLITE_CONSTRAINT_TRIGGER:
        // A schema trigger's refusal is worded for the user: its text is the description.
        fail(op == Op::Delete ? err::RelatedRecordsExist : err::ValidationRule, msg, source);
    default:
        break;
    }
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        fail(err::Locked, standardDescription(err::Locked), source);
    case SQLITE_READONLY:
        fail(err::ReadOnly, standardDescription(err::ReadOnly), source);
    case SQLITE_CANTOPEN:
        fail(err::FileNotFoundDb, withDetail(err::FileNotFoundDb), source);
    case SQLITE_NOTADB:
        fail(err::UnrecognizedFormat, withDetail(err::UnrecognizedFormat), source);
    case SQLITE_CORRUPT:
        fail(err::CannotOpen, withDetail(err::CannotOpen), source);
    case SQLITE_FULL:
        fail(3026, diskFullDescription(writtenFiles()), source);
    case SQLITE_IOERR:
        fail(err::DiskError, withDetail(err::DiskError), source);
    case SQLITE_MISMATCH:
        fail(err::DataTypeConversion, standardDescription(err::DataTypeConversion), source);
    case SQLITE_TOOBIG:
        fail(err::FieldTooSmall, standardDescription(err::FieldTooSmall), source);
    case SQLITE_CONSTRAINT:
        fail(err::ValidationRule, withDetail(err::ValidationRule), source);
    default:
        break;
    }
    if (msg.startsWith(QStringLiteral("no such table:"))) {
        const QString name = nameAfter(msg, QStringLiteral("no such table:"));
        if (const LinkInfo* l = link(name); l && l->failNumber != 0)
            fail(l->failNumber, l->failDescription, source);
        fail(err::TableNotFound,
             QStringLiteral("The database engine cannot find the input table or query '%1'. Make sure it exists and "
                            "that its name is spelled correctly.")
                 .arg(name),
             source);
    }
    if (msg.contains(QStringLiteral("already exists")) && msg.startsWith(QStringLiteral("table")))
        fail(err::TableExists, QStringLiteral("Table '%1' already exists.").arg(msg.section(QLatin1Char(' '), 1, 1)), source);
    if (msg.startsWith(QStringLiteral("no such column:")))
        fail(err::TooFewParameters,
             QStringLiteral("Too few parameters: '%1' is not a field of the query's tables.")
                 .arg(nameAfter(msg, QStringLiteral("no such column:"))),
             source);
    if (msg.contains(QStringLiteral("syntax error")) || msg.contains(QStringLiteral("incomplete input")))
        fail(err::SyntaxError, withDetail(err::SyntaxError), source);
    fail(err::InvalidArgument, withDetail(err::InvalidArgument), source);
}

void Connection::joinTransaction()
{
    while (mDb && txDepth < mWorkspace->level) {
        const int next = txDepth + 1;
        if (next == 1 && !mReadOnly) {
            beginWrite();
        } else {
            runScript(next > 1 ? QStringLiteral("SAVEPOINT zt%1;").arg(next) : QStringLiteral("BEGIN;"),
                      QStringLiteral("Workspace.BeginTrans"));
        }
        txDepth = next;
        mWrittenFrom.resize(static_cast<size_t>(next) + 1, 0);
        mWrittenFrom[static_cast<size_t>(next)] = next == 1 ? 0 : mWritten.size();
    }
}

void Connection::rowWritten(const std::shared_ptr<KeySet>& keys, qint64 key)
{
    // Nearly always the key set of the row before. A set still alive at the same address is the same.
    const auto same = [&keys](const WrittenSet& set) { return set.at == keys.get() && !set.keys.expired(); };
    size_t set = 0;
    if (!mWritten.empty() && same(mWrittenSets[mWritten.back().set])) {
        set = mWritten.back().set;
        // The next key of a run written at this level (a bulk add): the run grows.
        RowWritten& last = mWritten.back();
        const size_t levelFrom = static_cast<size_t>(txDepth) < mWrittenFrom.size() ? mWrittenFrom[static_cast<size_t>(txDepth)] : 0;
        if (mWritten.size() > levelFrom && key == last.key + last.count && last.count < UINT32_MAX) {
            ++last.count;
            return;
        }
    } else {
        set = static_cast<size_t>(std::find_if(mWrittenSets.begin(), mWrittenSets.end(), same) - mWrittenSets.begin());
        if (set == mWrittenSets.size())
            mWrittenSets.push_back(WrittenSet{keys, keys.get()});
    }
    mWritten.push_back(RowWritten{static_cast<std::uint32_t>(set), 1, key});
}

void Connection::unitCommitted(int level)
{
    if (level <= 1) {
        mWritten.clear();
        mWrittenSets.clear();
    }
    // A savepoint released: its rows are the level's below.
    mWrittenFrom.resize(static_cast<size_t>(std::max(level, 1)));
}

void Connection::unitRolledBack(int level)
{
    const size_t from = level <= 1 || static_cast<size_t>(level) >= mWrittenFrom.size() ? 0 : mWrittenFrom[static_cast<size_t>(level)];
    mWrittenFrom.resize(static_cast<size_t>(std::max(level, 1)));
    if (from >= mWritten.size()) {
        if (level <= 1)
            mWrittenSets.clear();
        return;
    }
    // Each key set reads its rows again at once; the records go first, so that nothing read again
    // meanwhile is taken for a write of the unit.
    std::vector<RowWritten> undone(mWritten.begin() + static_cast<std::ptrdiff_t>(from), mWritten.end());
    mWritten.resize(from);
    std::vector<WrittenSet> sets = mWrittenSets;
    if (level <= 1)
        mWrittenSets.clear();
    std::vector<qint64> rows;
    std::vector<std::pair<qint64, qint64>> before; // runs of keys the set wrote before the savepoint
    for (size_t set = 0; set < sets.size(); ++set) {
        const std::shared_ptr<KeySet> keys = sets[set].keys.lock();
        if (!keys)
            continue;
        rows.clear();
        for (const RowWritten& run : undone) {
            if (run.set != set)
                continue;
            for (std::uint32_t i = 0; i < run.count; ++i)
                rows.push_back(run.key + i);
        }
        if (rows.empty())
            continue;
        // A row written before the savepoint too stays written: its earlier write stands.
        before.clear();
        for (size_t i = 0; i < from; ++i) {
            if (mWritten[i].set == set)
                before.emplace_back(mWritten[i].key, mWritten[i].key + mWritten[i].count - 1);
        }
        std::sort(before.begin(), before.end());
        std::vector<std::pair<qint64, qint64>> merged;
        for (const auto& run : before) {
            if (!merged.empty() && run.first <= merged.back().second + 1)
                merged.back().second = std::max(merged.back().second, run.second);
            else
                merged.push_back(run);
        }
        writesRolledBack(*keys, rows, [&merged](qint64 key) {
            const auto it = std::upper_bound(merged.begin(), merged.end(), key, [](qint64 k, const auto& run) { return k < run.first; });
            return it != merged.begin() && key <= std::prev(it)->second;
        });
    }
}

// The write lock is taken when the transaction starts, so two writers queue instead of deadlocking.
// SQLite grants it to whoever asks first when it is free, so a process beginning its next write
// transaction at once after a commit would keep it from other workstations' waiting writers for
// good: while one of them has marked that it waits, a transaction in quick succession lets a short,
// jittered pause go by first, in which a waiting writer (polling often) takes its turn.
void Connection::beginWrite()
{
    if (Clock::now() - mWriteEnded < std::chrono::milliseconds(100) && mLock.othersWaiting())
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + static_cast<int>(tJitter() % 3000u)));
    struct Waiting {
        LockFile& lock;
        Waiting(LockFile& l, sqlite3* db) : lock(l)
        {
            tWaitingToWrite = &lock;
            sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &tWriteTarget);
        }
        ~Waiting()
        {
            tWaitingToWrite = nullptr;
            tWriteTarget = nullptr;
            lock.markWaiting(false);
        }
    } waiting(mLock, mDb);
    runScript(QStringLiteral("BEGIN IMMEDIATE;"), QStringLiteral("Workspace.BeginTrans"));
}

void Connection::endWrite()
{
    if (!mReadOnly)
        mWriteEnded = Clock::now();
}

Stmt Connection::prepare(const QString& sql, const QString& source)
{
    ensureOpen(source);
    auto it = mCache.find(sql);
    if (it == mCache.end()) {
        if (mCache.size() >= kCacheLimit) {
            for (auto c = mCache.begin(); c != mCache.end();) {
                if (*c->second.users == 0) {
                    sqlite3_finalize(c->second.stmt);
                    c = mCache.erase(c);
                } else {
                    ++c;
                }
            }
        }
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v3(mDb, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            failSqlite(rc, source);
        }
        if (!stmt)
            fail(err::SyntaxError, QStringLiteral("The statement is empty."), source);
        Cached entry;
        entry.stmt = stmt;
        entry.users = std::make_unique<int>(0);
        it = mCache.emplace(sql, std::move(entry)).first;
    }
    return Stmt(it->second.stmt, it->second.users.get());
}

void Connection::bind(sqlite3_stmt* stmt, int index, const QVariant& value) const
{
    if (value.isNull() || !value.isValid()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    if (isWholeNumber(value)) {
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? -1 : 0);
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case QMetaType::QDate: {
        const QByteArray text = toIsoDate(value.toDate()).toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDateTime: {
        const QByteArray text = toIsoDateTime(value.toDateTime()).toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(stmt, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(value.constData());
        sqlite3_bind_text16(stmt, index, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QString text = value.toString();
        sqlite3_bind_text16(stmt, index, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

void Connection::bindAll(sqlite3_stmt* stmt, const QVariantList& values, int first, int count) const
{
    const int n = count < 0 ? static_cast<int>(values.size()) - first : count;
    const int params = sqlite3_bind_parameter_count(stmt);
    if (n != params) {
        fail(err::TooFewParameters,
             QStringLiteral("The statement has %1 placeholder(s) but %2 value(s) were given.").arg(params).arg(n),
             QStringLiteral("Database"));
    }
    for (int i = 0; i < n; ++i)
        bind(stmt, i + 1, values.at(first + i));
}

int Connection::step(sqlite3_stmt* stmt, const QString& source, Op op) const
{
    ensureOpen(source);
    // A job asked to end takes its unit no further: the unit rolls back.
    if (txDepth > 0 && unitStoppedByEnd())
        fail(err::InvalidArgument, interruptedDescription(), source);
    ++mStatement;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        if (mOwnNoted)
            ownStatementEnded(true);
        return rc;
    }
    sqlite3_reset(stmt);
    if (mOwnNoted)
        ownStatementEnded(false);
    failSqlite(rc, source, op);
}

// ---- own changes --------------------------------------------------------------------------------

void Connection::addHolder(KeySet* holder)
{
    if (mHolders.empty() && mDb) {
        sqlite3_preupdate_hook(mDb, &Connection::preUpdate, this);
        sqlite3_rollback_hook(mDb, &Connection::rollbackHook, this);
    }
    mHolders.push_back(holder);
}

void Connection::removeHolder(KeySet* holder)
{
    std::erase(mHolders, holder);
    if (mHolders.empty() && mDb) {
        sqlite3_preupdate_hook(mDb, nullptr, nullptr);
        sqlite3_rollback_hook(mDb, nullptr, nullptr);
        mOwnNoted = false;
    }
}

void Connection::preUpdate(void* self, sqlite3* db, int op, const char* schema, const char* table, qint64 key, qint64 newKey)
{
    auto* c = static_cast<Connection*>(self);
    ++c->mRowChanges;
    if (op == SQLITE_INSERT && c->addedRow)
        c->takeAddedRow(db, schema, table, newKey);
    if (op != SQLITE_UPDATE)
        return; // an added row joins no set it was not added through; a deleted one tells itself
    // Noting a change adds and removes no holder (it runs no statement, opens and closes nothing).
    for (KeySet* h : c->mHolders)
        noteOwnChange(h, db, op, schema, table, key, newKey, c->txDepth, c->mStatement);
    c->mOwnNoted = true;
}

void Connection::takeAddedRow(sqlite3* db, const char* schema, const char* table, qint64 key)
{
    AddedRow& row = *addedRow;
    // The statement's own row (a trigger's inserts run deeper), in its table.
    if (row.taken || sqlite3_preupdate_depth(db) != 0 || qstrcmp(row.schema->constData(), schema) != 0 ||
        qstricmp(row.table->constData(), table) != 0)
        return;
    const std::vector<int>& columns = *row.columns;
    const std::vector<char>& compared = *row.compared;
    const std::vector<char>& real = *row.real;
    if (row.values)
        row.values->resize(columns.size());
    else
        row.digests->clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!row.values && !compared[i])
            continue;
        sqlite3_value* v = nullptr;
        if (sqlite3_preupdate_new(db, columns[i], &v) != SQLITE_OK)
            return;
        const int type = sqlite3_value_type(v);
        // A REAL column's record keeps a whole number as an integer; a read gives it as a real.
        const bool whole = real[i] && type == SQLITE_INTEGER;
        if (row.values) {
            QVariant& out = (*row.values)[i];
            valueInto(v, out);
            if (whole)
                out.setValue(static_cast<double>(sqlite3_value_int64(v)));
            continue;
        }
        RowDigest digest;
        switch (type) {
        case SQLITE_INTEGER:
            if (whole)
                digest.real(static_cast<double>(sqlite3_value_int64(v)));
            else
                digest.integer(sqlite3_value_int64(v));
            break;
        case SQLITE_FLOAT:
            digest.real(sqlite3_value_double(v));
            break;
        case SQLITE_TEXT: {
            // UTF-8 as stored, without the copy a terminated text would cost.
            const auto* data = static_cast<const char*>(mUtf8 == 1 ? sqlite3_value_blob(v) : sqlite3_value_text(v));
            const int bytes = sqlite3_value_bytes(v);
            if (std::all_of(data, data + bytes, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
                digest.asciiText(data, bytes);
            else
                digest.text(QString::fromUtf8(data, bytes));
            break;
        }
        case SQLITE_BLOB:
            digest.bytes(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
            break;
        default:
            digest.null();
        }
        row.digests->push_back(digest.value());
    }
    row.key = key;
    row.taken = true;
}

bool Connection::storesUtf8()
{
    if (mUtf8 < 0) {
        const QString source = QStringLiteral("Database.Encoding");
        Stmt stmt = prepare(QStringLiteral("PRAGMA encoding"), source);
        mUtf8 = step(stmt, source) == SQLITE_ROW && column(stmt, 0).toString() == QLatin1String("UTF-8") ? 1 : 0;
    }
    return mUtf8 == 1;
}

void Connection::rollbackHook(void* self)
{
    auto* c = static_cast<Connection*>(self);
    if (c->mOwnNoted)
        c->settleOwnChanges(static_cast<int>(OwnChangesEnd::Dropped), 0, 0);
}

void Connection::settleOwnChanges(int how, quint64 statement, int level) const
{
    const std::vector<KeySet*> holders = mHolders;
    for (KeySet* h : holders)
        detail::settleOwnChanges(h, static_cast<OwnChangesEnd>(how), statement, level);
    if (static_cast<OwnChangesEnd>(how) == OwnChangesEnd::Kept || static_cast<OwnChangesEnd>(how) == OwnChangesEnd::Dropped)
        mOwnNoted = false;
}

void Connection::ownStatementEnded(bool ok) const
{
    if (!mDb)
        return;
    if (sqlite3_get_autocommit(mDb)) // the unit ended: committed, or rolled back (the hook dropped its notes)
        settleOwnChanges(static_cast<int>(ok ? OwnChangesEnd::Kept : OwnChangesEnd::Dropped), 0, 0);
    else if (!ok) // the failed statement was undone, the transaction goes on
        settleOwnChanges(static_cast<int>(OwnChangesEnd::StatementFailed), mStatement, 0);
}

void Connection::ownChangesRolledBack(int level)
{
    if (mOwnNoted)
        settleOwnChanges(static_cast<int>(OwnChangesEnd::LevelRolledBack), 0, level);
}

QVariant Connection::column(sqlite3_stmt* stmt, int index)
{
    QVariant value;
    columnInto(stmt, index, value);
    return value;
}

namespace {

// A cell refilled with ASCII text takes it into the string it already holds when nobody else
// shares that string and it has room: refilling a window then allocates nothing. False when the
// text must be converted into a new string.
bool asciiInPlace(QVariant& out, const char* data, int bytes)
{
    if (out.metaType() != QMetaType::fromType<QString>())
        return false;
    auto& text = *static_cast<QString*>(out.data());
    if (!text.isDetached() || text.capacity() < bytes)
        return false;
    text.resize(bytes);
    auto* to = reinterpret_cast<char16_t*>(text.data());
    for (int i = 0; i < bytes; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c >= 0x80)
            return false; // the caller replaces the whole string
        to[i] = c;
    }
    return true;
}

} // namespace

void Connection::columnInto(sqlite3_stmt* stmt, int index, QVariant& out)
{
    // One look-up of the column, then its value read as it is stored, built straight into the
    // cell: a cell already holding a value of that type takes the new one in place.
    valueInto(sqlite3_column_value(stmt, index), out);
}

void Connection::valueInto(sqlite3_value* value, QVariant& out)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        out.setValue(static_cast<qlonglong>(sqlite3_value_int64(value)));
        break;
    case SQLITE_FLOAT:
        out.setValue(sqlite3_value_double(value));
        break;
    case SQLITE_TEXT: {
        // UTF-8 as stored: one conversion straight into the QString.
        const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const int bytes = sqlite3_value_bytes(value);
        if (!asciiInPlace(out, data, bytes))
            out.setValue(QString::fromUtf8(data, bytes));
        break;
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
        out.setValue(QByteArray(data, sqlite3_value_bytes(value)));
        break;
    }
    default:
        out = QVariant();
    }
}

int Connection::run(const QString& sql, const QVariantList& values, const QString& source, Op op)
{
    Stmt stmt = prepare(sql, source);
    bindAll(stmt, values);
    while (step(stmt, source, op) == SQLITE_ROW) {
    }
    return sqlite3_changes(mDb);
}

void Connection::runScript(const QString& sql, const QString& source)
{
    ensureOpen(source);
    char* error = nullptr;
    ++mStatement;
    const int rc = sqlite3_exec(mDb, sql.toUtf8().constData(), nullptr, nullptr, &error);
    sqlite3_free(error);
    if (mOwnNoted)
        ownStatementEnded(rc == SQLITE_OK);
    if (rc != SQLITE_OK)
        failSqlite(rc, source);
}

QString Connection::canonicalTable(const QString& name)
{
    const QString source = QStringLiteral("Database.TableDefs");
    for (const char* schema : {"temp", "main"}) {
        Stmt stmt = prepare(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE")
                                .arg(QLatin1String(schema)),
                            source);
        bind(stmt, 1, name);
        if (step(stmt, source) == SQLITE_ROW)
            return column(stmt, 0).toString();
    }
    return {};
}

QStringList Connection::tableNames()
{
    const QString source = QStringLiteral("Database.TableDefs");
    QStringList names;
    Stmt stmt = prepare(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                       "'sqlite\\_%' ESCAPE '\\' AND name <> 'engine_links' ORDER BY name COLLATE NOCASE"),
                        source);
    while (step(stmt, source) == SQLITE_ROW)
        names << column(stmt, 0).toString();
    return names;
}

QList<ColumnInfo> Connection::columns(const QString& table, const QString& schema)
{
    const QString source = QStringLiteral("Database.TableDefs");
    QList<ColumnInfo> out;
    Stmt stmt = prepare(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?, ?)"), source);
    bind(stmt, 1, table);
    bind(stmt, 2, schema);
    while (step(stmt, source) == SQLITE_ROW) {
        out.append(ColumnInfo{column(stmt, 0).toString(), column(stmt, 1).toString(), sqlite3_column_int(stmt, 2) != 0,
                              sqlite3_column_int(stmt, 3) != 0});
    }
    return out;
}

const LinkInfo* Connection::link(const QString& localName) const
{
    auto it = mLinks.constFind(localName.toLower());
    return it == mLinks.constEnd() ? nullptr : &*it;
}

bool Connection::inTransaction() const { return mDb && sqlite3_get_autocommit(mDb) == 0; }

QString transactionHeldOn()
{
    const std::lock_guard<std::mutex> hold(gOpenMutex);
    for (const auto& [conn, thread] : gOpen) {
        if (thread == std::this_thread::get_id() && conn->inTransaction())
            return conn->path();
    }
    return QString();
}

QStringList openDatabaseFiles()
{
    QStringList files;
    const std::lock_guard<std::mutex> hold(gOpenMutex);
    for (const auto& open : gOpen)
        files.append(open.first->path());
    return files;
}

void Connection::detachLinks()
{
    const QString source = QStringLiteral("Database.RefreshLink");
    for (const LinkInfo& l : std::as_const(mLinks))
        runScript(QStringLiteral("DROP VIEW IF EXISTS temp.%1;").arg(quoteIdentifier(l.localName)), source);
    for (const QString& schema : std::as_const(mAttached))
        runScript(QStringLiteral("DETACH DATABASE %1;").arg(quoteIdentifier(schema)), source);
    mAttached.clear();
    mLinks.clear();
    mLinkLocks.clear();
}

namespace {

// Free bytes for this account on the disk that holds the folder; -1 when it cannot be told.
qint64 mFreeBytes(const QString& folder)
{
    struct statvfs st = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return -1;
    return static_cast<qint64>(st.f_bavail) * static_cast<qint64>(st.f_frsize);
}

// Where SQLite puts its temporary files on this system (its own order of choice).
QString mSqliteTempFolder()
{
    for (const char* variable : {"SQLITE_TMPDIR", "TMPDIR"}) {
        const QString folder = qEnvironmentVariable(variable);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    for (const char* folder : {"/var/tmp", "/usr/tmp", "/tmp"})
        if (QFileInfo(QString::fromLatin1(folder)).isDir())
            return QString::fromLatin1(folder);
    return QStringLiteral(".");
}

} // namespace

namespace {

// Less room than this left on a file's disk: that disk is the full one.
constexpr qint64 kRoomLeft = 1024 * 1024;

QString diskFullText(const QString& place, const QString& file)
{
    return QStringLiteral("Not enough space on disk: the disk that holds '%1' is full, so '%2' could not be written.")
        .arg(place, file);
}

} // namespace

QString diskFullDescription(const QString& file, const QString& shownAs, qint64 needed)
{
    const QString folder = QFileInfo(file).absolutePath();
    // SQLite says "full" for its temporary files too: the file's disk with room left points there.
    // A write that gave its room back as it failed (a copy SQLite truncates) left its disk with
    // less than it needed.
    const QString place = mFreeBytes(folder) >= std::max(kRoomLeft, needed) ? mSqliteTempFolder() : folder;
    return diskFullText(place, shownAs.isEmpty() ? file : shownAs);
}

QString diskFullDescription(const QStringList& files)
{
    for (const QString& file : files) {
        const QString folder = QFileInfo(file).absolutePath();
        if (mFreeBytes(folder) < kRoomLeft)
            return diskFullText(folder, file);
    }
    return diskFullText(mSqliteTempFolder(), files.isEmpty() ? QString() : files.last());
}

// The files a write of this connection may have gone to: the databases attached to it (an export or
// import file), then its own.
QStringList Connection::writtenFiles() const
{
    QStringList files;
    sqlite3_stmt* stmt = nullptr;
    if (mDb && sqlite3_prepare_v2(mDb, "PRAGMA database_list", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString schema = fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
            const QString file = fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)));
            if (schema != u"main" && schema != u"temp" && !file.isEmpty())
                files.append(file);
        }
    }
    sqlite3_finalize(stmt);
    files.append(mPath);
    return files;
}

void Connection::attachLinks()
{
    const QString source = QStringLiteral("Database.RefreshLink");
    detachLinks();
    if (canonicalTable(QStringLiteral("engine_links")).isEmpty())
        return;
    QList<LinkInfo> rows;
    {
        Stmt stmt = prepare(QStringLiteral("SELECT local_name, connect, source_table FROM main.engine_links"), source);
        while (step(stmt, source) == SQLITE_ROW)
            rows.append(LinkInfo{column(stmt, 0).toString(), column(stmt, 1).toString(), column(stmt, 2).toString(), {}, 0, {}});
    }
    QHash<QString, QString> schemaOfPath;
    QHash<QString, std::pair<int, QString>> failureOfPath;
    for (LinkInfo& l : rows) {
        const QString path = QFileInfo(connectPath(l.connect)).absoluteFilePath();
        if (connectPath(l.connect).isEmpty()) {
            l.failNumber = err::InvalidPath;
            l.failDescription = QStringLiteral("The connection text of '%1' names no database.").arg(l.localName);
        } else if (failureOfPath.contains(path)) {
            std::tie(l.failNumber, l.failDescription) = failureOfPath.value(path);
        } else if (!schemaOfPath.contains(path)) {
            auto lock = std::make_unique<LockFile>();
            int lockRc = 0;
            if (!QFileInfo(path).isFile()) {
                failureOfPath.insert(path, {err::FileNotFoundDb, noDatabaseFileDescription(path)});
            } else if ((lockRc = lock->acquire(path, false, mReadOnly)) != 0) {
                failureOfPath.insert(path, {lockRc, lockRc == 75 ? lock->refusal() : standardDescription(lockRc)});
            } else {
                const QString schema = QStringLiteral("link%1").arg(mAttached.size() + 1);
                QUrl url = QUrl::fromLocalFile(path);
                url.setQuery(mReadOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
                const Errors before = mEngine->errors;
                try {
                    run(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdentifier(schema)),
                        {url.toString(QUrl::FullyEncoded)}, source);
                    mAttached << schema;
                    mLinkLocks.push_back(std::move(lock));
                    schemaOfPath.insert(path, schema);
                } catch (const RaisedError& e) {
                    // A target this account cannot open is a link that fails when used, as a missing
                    // one is: the database itself opens, so that its links can still be refreshed.
                    failureOfPath.insert(path, {e.number(), e.description()});
                    mEngine->errors = before;
                }
            }
            if (failureOfPath.contains(path))
                std::tie(l.failNumber, l.failDescription) = failureOfPath.value(path);
        }
        if (l.failNumber == 0) {
            l.schema = schemaOfPath.value(path);
            runScript(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2.%3;")
                          .arg(quoteIdentifier(l.localName), quoteIdentifier(l.schema), quoteIdentifier(l.sourceTable)),
                      source);
        }
        mLinks.insert(l.localName.toLower(), l);
    }
}

} // namespace platform::engine::detail
