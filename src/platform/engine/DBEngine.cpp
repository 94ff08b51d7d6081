#include "platform/engine/DBEngine.h"

#include "platform/engine/CaseFold.h"
#include "platform/engine/Connection.h"
#include "platform/engine/ReadTurns.h"
#include "platform/engine/StatementTurns.h"
#include "platform/runtime/EndSignals.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/SharedFiles.h"
#include "platform/runtime/WorkFiles.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <optional>
#include <exception>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::engine {

using detail::Connection;
using detail::EngineState;
using detail::LockFile;
using detail::WorkspaceState;

namespace {

std::shared_ptr<WorkspaceState> newWorkspace(const QString& name, const QString& user)
{
    auto ws = std::make_shared<WorkspaceState>();
    ws->name = name;
    ws->user = user;
    return ws;
}

} // namespace

QString transactionHeldOn() { return detail::transactionHeldOn(); }

// Defined beside the engine whose error collection a raised failure updates.
RaisedError::RaisedError(int number, QString description, QString source)
    : RaisedError(Recorded{}, number, std::move(description), std::move(source))
{
    // The errors window lists the collection beside the failure reported: an entry left by an
    // earlier failure (a refused log-on) must not stand there as this one's cause.
    Errors& errors = DBEngine::instance().errors();
    if (isEngineNumber(mNumber))
        errors.set({ErrorEntry{mNumber, mDescription, mSource}});
    else if (!std::current_exception())
        errors.clear();
}

void raiseEngineError(int number, const QString& description, const QString& source)
{
    DBEngine::instance().errors().set({ErrorEntry{number, description, source}});
    throw EngineError(number, description, source);
}

// ---- DBEngine -------------------------------------------------------------------------------

DBEngine::DBEngine()
    : mState(std::make_shared<EngineState>()),
      mDefault(mState, newWorkspace(QStringLiteral("#Default Workspace#"), QStringLiteral("admin")))
{
}

DBEngine::~DBEngine() { mDefault.close(); }

DBEngine& DBEngine::instance()
{
    static DBEngine engine;
    return engine;
}

QString DBEngine::systemDB() const { return mState->systemDb; }

void DBEngine::setSystemDB(const QString& path)
{
    mState->systemDb = path;
    if (mState->systemDbChanged)
        mState->systemDbChanged(path);
}

void DBEngine::setSystemDBChangedHook(std::function<void(const QString&)> hook) { mState->systemDbChanged = std::move(hook); }
void DBEngine::setAuthenticator(Authenticator authenticator) { mState->authenticator = std::move(authenticator); }

Workspace DBEngine::createWorkspace(const QString& name, const QString& user, const QString& password)
{
    if (mState->authenticator && !mState->authenticator(mState->systemDb, user, password))
        mState->fail(err::InvalidAccountOrPassword, standardDescription(err::InvalidAccountOrPassword),
                     QStringLiteral("DBEngine.CreateWorkspace"));
    return Workspace(mState, newWorkspace(name, user));
}

Workspace DBEngine::createWorkspace(const QString& name, const Workspace& sameAccount)
{
    if (!sameAccount.isValid() || sameAccount.mEngine != mState)
        mState->fail(err::InvalidAccountOrPassword, standardDescription(err::InvalidAccountOrPassword),
                     QStringLiteral("DBEngine.CreateWorkspace"));
    return Workspace(mState, newWorkspace(name, sameAccount.userName()));
}

Database DBEngine::openDatabase(const QString& path, bool exclusive, bool readOnly)
{
    return mDefault.openDatabase(path, exclusive, readOnly);
}

Database DBEngine::createDatabase(const QString& path) { return mDefault.createDatabase(path); }

Errors& DBEngine::errors() { return mState->errors; }
int DBEngine::busyTimeoutMs() const { return mState->busyTimeoutMs; }
void DBEngine::setBusyTimeoutMs(int ms) { mState->busyTimeoutMs = ms; }

namespace {

// A raw SQLite handle for the file operations below, closed with the scope.
struct RawDb {
    sqlite3* db = nullptr;
    ~RawDb() { sqlite3_close_v2(db); }
    QString message() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(); }
};

// Opens a database to be copied. Read-write, so that SQLite rolls back a transaction that a killed
// workstation left in a hot journal before anything is read: a copy then holds committed data only.
// Its reads can be followed (detail::ReadTurns): how far a compact of it has come.
int openSource(const QString& path, int busyTimeoutMs, RawDb& out, int flags = 0)
{
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &out.db, SQLITE_OPEN_READWRITE | flags, detail::readTurnsVfs());
    if (rc == SQLITE_OK) {
        detail::registerCaseFold(out.db);
        sqlite3_extended_result_codes(out.db, 1);
        sqlite3_busy_timeout(out.db, busyTimeoutMs);
        rc = sqlite3_exec(out.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    return rc;
}

using PageProgress = TakenDatabase::PageProgress;

int pragmaInt(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    int value = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

// The pages in use of the open database (those a compact copies, and a check reads).
qint64 pagesInUse(sqlite3* db) { return qint64(pragmaInt(db, "PRAGMA page_count")) - pragmaInt(db, "PRAGMA freelist_count"); }

// How many pages quick_check reads of a file of `inUse` pages in use, from its reads so far: every
// page in use once for the b-trees, then each table's pages again for its rows (the indexes only
// once). The tables' share of the pages is the share among those read so far, exact once all are.
qint64 checkReads(const detail::FileReads& reads, qint64 inUse)
{
    if (reads.pages <= 0)
        return inUse + inUse / 2;
    const qint64 unread = std::max<qint64>(0, inUse - reads.pages);
    return std::max(reads.pages, inUse) + reads.tablePages + unread * reads.tablePages / reads.pages;
}

// Empty when the file is a sound database; else what is wrong with it. `progress` hears the pages
// read so far of those the check reads, and lets its caller repaint; the program asked to end stops
// the check.
QString integrityProblem(const QString& path, const PageProgress& progress = {})
{
    RawDb check;
    // The check runs as one step that calls no progress handler: its reads tell how far it has come.
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &check.db, SQLITE_OPEN_READONLY,
                             progress ? detail::readTurnsVfs() : nullptr);
    if (rc != SQLITE_OK)
        return check.message();
    detail::registerCaseFold(check.db);
    const qint64 pageSize = std::max(1, pragmaInt(check.db, "PRAGMA page_size"));
    const qint64 inUse = pagesInUse(check.db);
    std::optional<detail::ReadTurns> turns;
    if (progress)
        turns.emplace(sqlite3_db_filename(check.db, "main"), pageSize, [&progress, inUse](const detail::FileReads& reads) {
            const qint64 total = checkReads(reads, inUse);
            progress(std::min(total, reads.pageReads), total);
            return !runtime::gbEnd_Requested();
        });
    sqlite3_stmt* stmt = nullptr;
    // Every page, record and NOT NULL read back: what a copy written by SQLite itself can lose. The
    // full check would also hold every index to its table, several times the copy's own cost.
    rc = sqlite3_prepare_v2(check.db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
    QString answer;
    if (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        answer = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    else
        answer = check.message();
    sqlite3_finalize(stmt);
    if (progress && answer == u"ok") {
        const qint64 read = std::max(turns->reads().pageReads, inUse);
        progress(read, read);
    }
    return answer == u"ok" ? QString() : answer;
}

// A file being written, put on its disk as it grows: each new stretch is started on its way at once
// and the writer waits for what lies well behind it, so that syncing it at the end waits for its last
// stretch only, not for the whole file (a wait of seconds that nothing could show).
class WriteBehind {
public:
    explicit WriteBehind(int fd) : mFd(fd) {}
    // The file is written up to `bytes`.
    void grown(qint64 bytes)
    {
        if (mFd < 0 || bytes - mStarted < kStretch)
            return;
        ::sync_file_range(mFd, mStarted, bytes - mStarted, SYNC_FILE_RANGE_WRITE);
        mStarted = bytes;
        if (mStarted - mWritten > kAhead) {
            const qint64 upTo = mStarted - kAhead / 2;
            ::sync_file_range(mFd, mWritten, upTo - mWritten,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            mWritten = upTo;
        }
    }
    // The whole file on its disk: 0, else the errno of the failure.
    int sync() const
    {
        if (mFd < 0)
            return EBADF;
        return ::fsync(mFd) == 0 ? 0 : errno;
    }

private:
    static constexpr qint64 kStretch = qint64(8) << 20;
    static constexpr qint64 kAhead = qint64(64) << 20;
    int mFd;
    qint64 mStarted = 0;
    qint64 mWritten = 0;
};

int sqliteFailureNumber(int rc)
{
    return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT ? err::UnrecognizedFormat : err::CannotOpen;
}

bool mbDiskFull(int rc) { return (rc & 0xff) == SQLITE_FULL; }

// Puts a finished file in the place of a database. A journal left beside the replaced file would be
// played back into the new one, so it goes first.
bool replaceFile(const QString& source, const QString& destination)
{
    QFile::remove(runtime::gsWorkFile_Journal(destination));
    return runtime::gFile_Rename(source, destination) == 0;
}

// Every lock SQLite has on the file, taken for this connection and kept until it closes (in the
// exclusive locking mode a connection keeps what its transaction took): SQLITE_BUSY while a
// connection of any program reads or writes the database beyond the busy timeout.
int takeSqliteLocks(sqlite3* db)
{
    int rc = sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return rc;
}

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

QString inUseDescription(const QString& path) { return QStringLiteral("Permission denied: '%1' is in use.").arg(path); }

// The lock file beside `path` held, or the failure raised: 70 while another has it, 75 when
// something else stands at its name.
void takeLock(EngineState& state, LockFile& lock, const QString& path, bool exclusive, bool readOnly, const QString& where)
{
    const int rc = lock.acquire(QFileInfo(path).absoluteFilePath(), exclusive, readOnly);
    if (rc == 75)
        state.fail(rc, lock.refusal(), where);
    if (rc != 0)
        state.fail(err::PermissionDenied, inUseDescription(path), where);
}

// A database another tool left in WAL mode holds committed rows in its -wal file, which a copy of its
// bytes would lose, and a -wal left beside a file that another replaces would be played into the new
// one: they are written into the database, and the file goes back to the rollback journal that every
// workstation uses (the -wal and -shm files go with it). Needs the file free of other connections.
int leaveWal(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
    bool wal = false;
    if (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        wal = sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal") == 0;
    sqlite3_finalize(stmt);
    if (rc == SQLITE_OK && wal)
        rc = sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    return rc;
}

// The file opened, out of WAL and SQLite's locks on it taken: SQLite's code (busy while a connection
// of any program reads or writes it past the busy timeout).
int takeSqliteHold(EngineState& state, const QString& path, RawDb& held, int flags)
{
    int rc = openSource(path, state.busyTimeoutMs, held, flags);
    if (rc == SQLITE_OK)
        rc = leaveWal(held.db);
    if (rc == SQLITE_OK)
        rc = takeSqliteLocks(held.db);
    return rc;
}

// The lock file held, the file opened, out of WAL and SQLite's locks on it taken: SQLite's code of
// the open. Fails with 70 while anybody has it.
int takeHeld(EngineState& state, const QString& path, LockFile& lock, RawDb& held, const QString& where, int flags = 0)
{
    takeLock(state, lock, path, true, false, where);
    const int rc = takeSqliteHold(state, path, held, flags);
    if (isBusy(rc))
        state.fail(err::PermissionDenied, inUseDescription(path), where);
    return rc;
}

// The database for this process alone: the lock file beside it held exclusively (no engine has it
// open), then SQLite's own locks on the file (no program reads or writes it), kept by `held` until it
// closes. 70 while anybody has it.
void takeForOneself(EngineState& state, const QString& path, LockFile& lock, RawDb& held, const QString& where)
{
    const int rc = takeHeld(state, path, lock, held, where);
    if (rc == SQLITE_OK)
        return;
    const int number = sqliteFailureNumber(rc);
    state.fail(number, standardDescription(number) + QStringLiteral(" (") + held.message() + QLatin1Char(')'), where);
}

// A file about to be replaced, taken as takeForOneself takes a database; a file that is no database
// is nobody's database and goes. `flags`: SQLite's, for the open.
void takeTarget(EngineState& state, const QString& path, LockFile& lock, RawDb& held, const QString& where, int flags = 0)
{
    takeHeld(state, path, lock, held, where, flags);
}

// The bytes the pages in use of the open database take: what a copy of it needs on its disk.
qint64 bytesInUse(sqlite3* db) { return qint64(pragmaInt(db, "PRAGMA page_size")) * pagesInUse(db); }

// The compacted copy of the open database `from` in the new file `destination`, on its disk and
// checked. `progress` hears the pages of `from` read so far of those in use (each is read once; the
// copy writes fewer where the pages were not full), then the check's.
void vacuumInto(EngineState& state, RawDb& from, const QString& destination, const QString& where,
                const PageProgress& progress = {})
{
    // The copy is the installation's from its first byte: VACUUM INTO fills an empty file it is given.
    if (const QString why = runtime::gsShare_CreateFile(destination, runtime::ShareRole::Data); !why.isEmpty())
        state.fail(75, runtime::gsWorkFile_CreateRefusal(destination, why), where);
    // Synced here, as it is written, not by SQLite at its end in one wait of seconds. The handle is
    // closed only once SQLite has let the file go: closing it would end SQLite's locks on it.
    const int out = ::open(QFile::encodeName(destination).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    const int openError = out < 0 ? errno : 0;
    WriteBehind behind(out);
    const int synchronous = pragmaInt(from.db, "PRAGMA synchronous");
    sqlite3_exec(from.db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    int rc = out < 0 ? SQLITE_CANTOPEN : sqlite3_prepare_v2(from.db, "VACUUM INTO ?", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray target = QFile::encodeName(destination);
        sqlite3_bind_text(stmt, 1, target.constData(), static_cast<int>(target.size()), SQLITE_TRANSIENT);
        const qint64 inUse = pagesInUse(from.db);
        detail::ReadTurns reads(sqlite3_db_filename(from.db, "main"), std::max(1, pragmaInt(from.db, "PRAGMA page_size")));
        StatementTurns turns(from.db, [&](qint64) {
            struct stat st = {};
            if (::fstat(out, &st) == 0)
                behind.grown(st.st_size);
            if (progress)
                progress(std::min(inUse, reads.reads().pages), inUse);
        });
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
            if (progress)
                progress(inUse, inUse);
        }
    }
    sqlite3_finalize(stmt);
    const QByteArray level = "PRAGMA synchronous = " + QByteArray::number(synchronous);
    sqlite3_exec(from.db, level.constData(), nullptr, nullptr, nullptr);
    QString message = rc != SQLITE_OK ? (out < 0 ? QString::fromLocal8Bit(std::strerror(openError)) : from.message()) : QString();
    if (rc == SQLITE_OK) {
        if (const int error = behind.sync(); error != 0) {
            rc = error == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_FSYNC;
            message = QString::fromLocal8Bit(std::strerror(error));
        }
    }
    if (out >= 0)
        ::close(out);
    if (rc == SQLITE_OK)
        message = integrityProblem(destination, progress);
    if (rc != SQLITE_OK || !message.isEmpty()) {
        // SQLite gives back the room of a copy that failed: its disk is the one with less room than
        // the copy needs.
        const QString full = mbDiskFull(rc) ? detail::diskFullDescription(destination, {}, bytesInUse(from.db)) : QString();
        runtime::gbWorkFiles_Remove({destination, runtime::gsWorkFile_Journal(destination)});
        if (!full.isEmpty())
            state.fail(3026, full, where);
        const int number = rc != SQLITE_OK ? sqliteFailureNumber(rc) : err::CannotOpen;
        state.fail(number, standardDescription(number) + QStringLiteral(" (") + message + QLatin1Char(')'), where);
    }
}

// The file of a database that a connection holds for itself (its exclusive lock kept, or a read
// transaction of its own open: nobody writes it and no journal waits to be played back) copied byte
// for byte into `destination` and synced: a plain copy's cost, where SQLite's backup copies page by
// page through both caches and VACUUM INTO builds every table and index anew. `source` is read through
// a handle that stays open as long as the connection: closing a handle on the file would let go of
// SQLite's locks; without one (-1) the file is read through SQLite's own handle. SQLite's result code;
// `message` says what failed.
int copyHeldFile(sqlite3* db, int source, const QString& destination, const PageProgress& progress, QString& message)
{
    const qint64 pageSize = pragmaInt(db, "PRAGMA page_size");
    const qint64 pages = pragmaInt(db, "PRAGMA page_count");
    const qint64 size = pageSize * pages;
    QFile out(destination);
    sqlite3_file* own = nullptr;
    if (source < 0 && sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &own) != SQLITE_OK)
        own = nullptr;
    if ((source < 0 && (!own || !own->pMethods)) || pageSize <= 0) {
        message = QStringLiteral("the database file cannot be read");
        return SQLITE_IOERR;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        message = out.errorString();
        return SQLITE_CANTOPEN;
    }
    const auto failed = [&](int error) {
        message = QString::fromLocal8Bit(std::strerror(error));
        return error == ENOSPC ? SQLITE_FULL : SQLITE_IOERR;
    };
    constexpr qint64 kStep = qint64(8) << 20;
    WriteBehind behind(out.handle());
    QByteArray buffer;
    for (qint64 done = 0; done < size;) {
        const qint64 want = std::min(kStep, size - done);
        // Within the kernel where it can; read and written here where it cannot (another file system).
        loff_t from = done;
        loff_t to = done;
        ssize_t moved = own ? -1 : ::copy_file_range(source, &from, out.handle(), &to, static_cast<size_t>(want), 0);
        if (own || (moved < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))) {
            buffer.resize(static_cast<qsizetype>(want));
            if (own) {
                const int rc = own->pMethods->xRead(own, buffer.data(), static_cast<int>(want), done);
                if (rc != SQLITE_OK) {
                    message = rc == SQLITE_IOERR_SHORT_READ ? QStringLiteral("the database file is shorter than its pages")
                                                            : QString::fromUtf8(sqlite3_errstr(rc));
                    return rc;
                }
                moved = want;
            } else {
                moved = ::pread(source, buffer.data(), static_cast<size_t>(want), done);
            }
            // A write that stops short (a disk filling up) is followed by one that says why.
            for (ssize_t written = 0; moved > 0 && written < moved;) {
                const ssize_t n = ::pwrite(out.handle(), buffer.constData() + written, static_cast<size_t>(moved - written),
                                           done + written);
                if (n < 0)
                    return failed(errno);
                written += n;
            }
        }
        if (moved < 0)
            return failed(errno);
        if (moved == 0) {
            message = QStringLiteral("the database file is shorter than its pages");
            return SQLITE_IOERR_SHORT_READ;
        }
        done += moved;
        behind.grown(done);
        if (progress)
            progress(done / pageSize, pages);
        if (runtime::gbEnd_Requested()) {
            message = QStringLiteral("the copy was interrupted");
            return SQLITE_INTERRUPT;
        }
    }
    if (const int error = behind.sync(); error != 0)
        return failed(error);
    return SQLITE_OK;
}

// A sound copy of the open database `from` (the file `source`) in place of `destination`, which is
// replaced whole and only while nobody has it. `held`: a handle on the file, which `from` holds for
// itself. `targetFlags`: SQLite's, for the open of the file replaced.
void copyInto(EngineState& state, RawDb& from, const QString& source, const QString& destination, const QString& where,
              const PageProgress& progress = {}, int held = -1, int targetFlags = 0)
{
    // A database somebody has open is not replaced under them.
    LockFile target;
    RawDb targetHeld;
    if (QFileInfo::exists(destination))
        takeTarget(state, destination, target, targetHeld, where, targetFlags);

    // Copied into a work file, checked, then renamed into place: the target is never half-written.
    // A file its connection does not hold for itself goes page by page through SQLite: a byte copy
    // taken beside another's transaction or a hot journal could not be trusted.
    const QString temp = runtime::gsWorkFile_Part(destination);
    const QStringList work{temp, runtime::gsWorkFile_Journal(temp)};
    runtime::gbWorkFiles_Remove(work);
    if (const QString why = runtime::gsShare_CreateFile(temp, runtime::ShareRole::Data); !why.isEmpty())
        state.fail(75, runtime::gsWorkFile_CreateRefusal(temp, why), where);
    QString message;
    int rc = SQLITE_OK;
    if (held >= 0) {
        rc = copyHeldFile(from.db, held, temp, progress, message);
    } else {
        RawDb to;
        rc = sqlite3_open_v2(QFile::encodeName(temp).constData(), &to.db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) {
            detail::registerCaseFold(to.db);
            sqlite3_busy_timeout(to.db, state.busyTimeoutMs);
            sqlite3_backup* copy = sqlite3_backup_init(to.db, "main", from.db, "main");
            if (copy) {
                // In steps of a few megabytes when someone follows the copy, at once otherwise.
                const int pagesPerStep = progress ? 2048 : -1;
                int step = SQLITE_OK;
                while ((step = sqlite3_backup_step(copy, pagesPerStep)) == SQLITE_OK) {
                    const qint64 total = sqlite3_backup_pagecount(copy);
                    progress(total - sqlite3_backup_remaining(copy), total);
                }
                if (progress && step == SQLITE_DONE)
                    progress(sqlite3_backup_pagecount(copy), sqlite3_backup_pagecount(copy));
                sqlite3_backup_finish(copy);
            }
            rc = sqlite3_errcode(to.db);
        }
        if (rc != SQLITE_OK)
            message = to.message();
    }
    if (rc == SQLITE_OK)
        message = integrityProblem(temp, progress);
    if (rc != SQLITE_OK || !message.isEmpty()) {
        // Told while the work file still takes its room, and in the name of the copy it was to become.
        const QString full = mbDiskFull(rc) ? detail::diskFullDescription(temp, destination, bytesInUse(from.db)) : QString();
        runtime::gbWorkFiles_Remove(work);
        if (!full.isEmpty())
            state.fail(3026, full, where);
        const int number = rc != SQLITE_OK ? sqliteFailureNumber(rc) : err::CannotOpen;
        state.fail(number, QStringLiteral("Cannot copy '%1' to '%2': %3").arg(source, destination, message), where);
    }
    if (!replaceFile(temp, destination)) {
        runtime::gbWorkFiles_Remove(work);
        state.fail(75, QStringLiteral("Path/File access error: cannot write '%1'.").arg(destination), where);
    }
}

// A finished database file renamed over `destination`, while nobody has that one.
void moveOver(EngineState& state, const QString& source, const QString& destination, const QString& where)
{
    if (!QFileInfo(source).isFile())
        state.fail(err::FileNotFound, QStringLiteral("File not found: '%1'.").arg(source), where);
    // Shared through a descriptor on the file itself: a link at its name is named, not followed.
    const runtime::OwnFile file = runtime::gOwnFile_Open(source, O_RDONLY, false);
    if (!file.unfit.isEmpty())
        state.fail(75, runtime::gsOwnFile_Refusal(QStringLiteral("move"), source, file.unfit), where);
    const QString why = file.fd < 0 ? runtime::gsSystemReason(file.error) : runtime::gsShare_File(source, runtime::ShareRole::Data, file.fd);
    if (file.fd >= 0)
        ::close(file.fd);
    if (!why.isEmpty())
        state.fail(75, QStringLiteral("Path/File access error: cannot share '%1': %2.").arg(source, why), where);
    if (!replaceFile(source, destination))
        state.fail(75, QStringLiteral("Path/File access error: cannot write '%1'.").arg(destination), where);
}

} // namespace

int detail::copyOwnDatabaseFile(sqlite3* db, const QString& destination, const std::function<void(qint64, qint64)>& progress,
                                QString& message)
{
    const qint64 pageSize = pragmaInt(db, "PRAGMA page_size");
    PageProgress bytes;
    if (progress)
        bytes = [&progress, pageSize](qint64 pages, qint64 total) { progress(pages * pageSize, total * pageSize); };
    return copyHeldFile(db, -1, destination, bytes, message);
}

void DBEngine::compactDatabase(const QString& source, const QString& destination)
{
    mVacuumInto(source, destination, true, QStringLiteral("DBEngine.CompactDatabase"));
}

void DBEngine::snapshotDatabase(const QString& source, const QString& destination)
{
    mVacuumInto(source, destination, false, QStringLiteral("DBEngine.SnapshotDatabase"));
}

void DBEngine::mVacuumInto(const QString& source, const QString& destination, bool exclusive, const QString& where)
{
    if (QFileInfo::exists(destination))
        mState->fail(err::DatabaseExists, QStringLiteral("Database already exists: '%1'.").arg(destination), where);
    if (!QFileInfo(source).isFile())
        mState->fail(err::FileNotFoundDb, noDatabaseFileDescription(source), where);
    // A compact takes the source for itself: nobody may have it open or read it meanwhile. A snapshot
    // only reads it, in one read transaction, beside those who have it open.
    LockFile lock;
    RawDb db;
    if (exclusive) {
        takeForOneself(*mState, source, lock, db, where);
    } else {
        takeLock(*mState, lock, source, false, true, where);
        if (const int rc = openSource(source, mState->busyTimeoutMs, db); rc != SQLITE_OK) {
            const int number = sqliteFailureNumber(rc);
            mState->fail(number, standardDescription(number) + QStringLiteral(" (") + db.message() + QLatin1Char(')'), where);
        }
    }
    vacuumInto(*mState, db, destination, where);
}

void DBEngine::copyDatabaseFile(const QString& source, const QString& destination)
{
    const QString where = QStringLiteral("DBEngine.CopyDatabaseFile");
    if (!QFileInfo(source).isFile())
        mState->fail(err::FileNotFound, QStringLiteral("File not found: '%1'.").arg(source), where);
    LockFile lock;
    RawDb from;
    takeForOneself(*mState, source, lock, from, where);
    copyInto(*mState, from, source, destination, where);
}

DatabaseFileHold::DatabaseFileHold() : mLock(std::make_unique<LockFile>()) {}
DatabaseFileHold::~DatabaseFileHold() = default;

int DatabaseFileHold::acquire(const QString& databasePath, bool bExclusive)
{
    return mLock->acquire(QFileInfo(databasePath).absoluteFilePath(), bExclusive, false);
}

QString DatabaseFileHold::refusal() const { return mLock->refusal(); }

void DatabaseFileHold::release() { mLock->release(); }

void DBEngine::moveDatabaseFile(const QString& source, const QString& destination)
{
    const QString where = QStringLiteral("DBEngine.MoveDatabaseFile");
    if (!QFileInfo(source).isFile())
        mState->fail(err::FileNotFound, QStringLiteral("File not found: '%1'.").arg(source), where);
    LockFile target;
    RawDb targetHeld;
    if (QFileInfo::exists(destination))
        takeTarget(*mState, destination, target, targetHeld, where);
    else
        takeLock(*mState, target, destination, true, false, where);
    moveOver(*mState, source, destination, where);
}

// ---- TakenDatabase ----------------------------------------------------------------------------

struct TakenDatabase::Held {
    QString path;
    LockFile lock;
    sqlite3* db = nullptr; // SQLite's locks on the file, until the file is replaced or let go
    int file = -1;         // the file read for a copy: closed only after `db`, whose locks it would end
    void close()
    {
        sqlite3_close_v2(db);
        db = nullptr;
        if (file >= 0)
            ::close(file);
        file = -1;
    }
    ~Held() { close(); }
};

namespace {

// The held connection as the file operations take it (they close nothing of it).
struct Borrowed {
    RawDb raw;
    explicit Borrowed(sqlite3* db) { raw.db = db; }
    ~Borrowed() { raw.db = nullptr; }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
};

} // namespace

TakenDatabase::TakenDatabase(std::shared_ptr<EngineState> engine, std::unique_ptr<Held> held)
    : mEngine(std::move(engine)), mHeld(std::move(held))
{
}
TakenDatabase::~TakenDatabase() = default;

QString TakenDatabase::path() const { return mHeld ? mHeld->path : QString(); }

void TakenDatabase::mCheckHeld(const QString& where) const
{
    if (!mHeld || !mHeld->db)
        mEngine->fail(err::ObjectInvalid, standardDescription(err::ObjectInvalid), where);
}

void TakenDatabase::copyTo(const QString& destination, const PageProgress& progress)
{
    const QString where = QStringLiteral("DBEngine.CopyDatabaseFile");
    mCheckHeld(where);
    // A backup of this program's own: anything else at its name (a link to the database itself, a
    // FIFO, a folder, a hard link) is named, never followed nor replaced.
    if (const QString unfit = runtime::gsOwnFile_Unfit(destination); !unfit.isEmpty())
        mEngine->fail(75, runtime::gsOwnFile_Refusal(QStringLiteral("write"), destination, unfit), where);
    if (mHeld->file < 0)
        mHeld->file = ::open(QFile::encodeName(mHeld->path).constData(), O_RDONLY | O_CLOEXEC);
    Borrowed from(mHeld->db);
    copyInto(*mEngine, from.raw, mHeld->path, destination, where, progress, mHeld->file, SQLITE_OPEN_NOFOLLOW);
}

void TakenDatabase::compactInto(const QString& destination, const PageProgress& progress)
{
    const QString where = QStringLiteral("DBEngine.CompactDatabase");
    mCheckHeld(where);
    if (QFileInfo::exists(destination))
        mEngine->fail(err::DatabaseExists, QStringLiteral("Database already exists: '%1'.").arg(destination), where);
    Borrowed from(mHeld->db);
    vacuumInto(*mEngine, from.raw, destination, where, progress);
}

void TakenDatabase::replaceWith(const QString& file)
{
    const QString where = QStringLiteral("DBEngine.MoveDatabaseFile");
    mCheckHeld(where);
    moveOver(*mEngine, file, mHeld->path, where);
    // The connection holds the file that was replaced; the lock file keeps the new one ours.
    mHeld->close();
}

void TakenDatabase::release() { mHeld.reset(); }

std::unique_ptr<TakenDatabase> DBEngine::takeDatabase(const QString& path)
{
    const QString where = QStringLiteral("DBEngine.TakeDatabase");
    if (!QFileInfo(path).isFile())
        mState->fail(err::FileNotFound, QStringLiteral("File not found: '%1'.").arg(path), where);
    auto held = std::make_unique<TakenDatabase::Held>();
    held->path = path;
    RawDb db;
    takeForOneself(*mState, path, held->lock, db, where);
    held->db = std::exchange(db.db, nullptr);
    return std::unique_ptr<TakenDatabase>(new TakenDatabase(mState, std::move(held)));
}

// ---- ReplacedFile -----------------------------------------------------------------------------

namespace {

std::function<QStringList()>& installationDatabases()
{
    static std::function<QStringList()> files;
    return files;
}

// The database among `files` that the entry `entry` is, by any of its names; "" when none.
QString sameFileAmong(const struct stat& entry, const QStringList& files)
{
    for (const QString& file : files) {
        struct stat st = {};
        if (!file.isEmpty() && ::stat(QFile::encodeName(file).constData(), &st) == 0 && st.st_dev == entry.st_dev &&
            st.st_ino == entry.st_ino)
            return file;
    }
    return {};
}

} // namespace

void setInstallationDatabases(std::function<QStringList()> files) { installationDatabases() = std::move(files); }

struct ReplacedFile::Held {
    QString target;
    int folder = -1; // the folder the file lay in when it was taken
    LockFile lock;
    RawDb db; // SQLite's locks on the file
    ~Held()
    {
        sqlite3_close_v2(std::exchange(db.db, nullptr));
        // A lock file made for the replacement goes with it: nobody had the file open.
        if (lock.made())
            lock.removeAndRelease();
        if (folder >= 0)
            ::close(folder);
    }
};

ReplacedFile::ReplacedFile(std::unique_ptr<Held> held) : mHeld(std::move(held)) {}
ReplacedFile::~ReplacedFile() = default;

QString ReplacedFile::target() const { return mHeld->target; }

int ReplacedFile::replaceWith(const QString& work)
{
    const QFileInfo placed(work);
    const QFileInfo replaced(mHeld->target);
    if (mHeld->folder < 0)
        return ENOENT;
    if (placed.absolutePath() != replaced.absolutePath())
        return EXDEV;
    return runtime::gFile_RenameAt(mHeld->folder, placed.fileName(), replaced.fileName());
}

std::unique_ptr<ReplacedFile> DBEngine::takeReplacedFile(const QString& chosen)
{
    const QString where = QStringLiteral("DBEngine.ReplaceFile");
    auto held = std::make_unique<ReplacedFile::Held>();
    const QFileInfo end(runtime::gsFile_ReplaceTarget(chosen));
    held->target = end.absoluteFilePath();
    // Named as chosen, and by the file in use where the name is not that file's own.
    const auto inUse = [&](const QString& kind, const QString& file) {
        const QString named = inUseDescription(chosen);
        return file == chosen ? named : named.chopped(1) + QStringLiteral(": it is the %1 '%2'.").arg(kind, file);
    };
    // A folder that is not there holds nothing to replace; the writer says so.
    held->folder = ::open(QFile::encodeName(end.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st = {};
    if (held->folder < 0 || ::fstatat(held->folder, QFile::encodeName(end.fileName()).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::unique_ptr<ReplacedFile>(new ReplacedFile(std::move(held)));
    // Whatever name leads to it, a database this program or the installation works on stays.
    QStringList databases = detail::openDatabaseFiles();
    if (installationDatabases())
        databases += installationDatabases()();
    if (const QString database = sameFileAmong(st, databases); !database.isEmpty())
        mState->fail(err::PermissionDenied, inUse(QStringLiteral("database"), database), where);
    if (!S_ISREG(st.st_mode))
        return std::unique_ptr<ReplacedFile>(new ReplacedFile(std::move(held)));
    // As a copy takes its target: nobody may have it open through an engine, nor any program in it.
    switch (held->lock.acquire(held->target, true, false)) {
    case 0:
        break;
    case 75:
        mState->fail(75, held->lock.refusal(), where);
    case err::ExclusivelyOpened:
        mState->fail(err::PermissionDenied, inUse(QStringLiteral("file"), held->target), where);
    default:
        // No lock file can be made where no file can be: the write finds that and says so.
        if (::faccessat(held->folder, ".", W_OK | X_OK, 0) == 0)
            mState->fail(75, held->lock.refusal(), where);
        break;
    }
    const int rc = takeSqliteHold(*mState, held->target, held->db, SQLITE_OPEN_NOFOLLOW);
    if (isBusy(rc))
        mState->fail(err::PermissionDenied, inUse(QStringLiteral("file"), held->target), where);
    if (rc != SQLITE_OK)
        sqlite3_close_v2(std::exchange(held->db.db, nullptr));
    return std::unique_ptr<ReplacedFile>(new ReplacedFile(std::move(held)));
}

} // namespace platform::engine
