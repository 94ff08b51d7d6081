#pragma once

#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform::engine {

namespace detail {
struct EngineState;
class LockFile;
} // namespace detail

// A database file kept in use without a connection, as an open keeps it (the shared lock beside it):
// for a file a program will open again and must find in place, which nobody may replace or remove
// meanwhile. Released with the object.
class DatabaseFileHold {
public:
    DatabaseFileHold();
    ~DatabaseFileHold();
    DatabaseFileHold(const DatabaseFileHold&) = delete;
    DatabaseFileHold& operator=(const DatabaseFileHold&) = delete;

    // 0 when held; 3356 when another holder is in the way (an exclusive one, or any for bExclusive);
    // 70 when the lock file cannot be made; 75 when something else stands at its name, as refusal()
    // says.
    int acquire(const QString& databasePath, bool bExclusive = false);
    QString refusal() const;
    void release();

private:
    std::unique_ptr<detail::LockFile> mLock;
};

// A database taken for this process alone, as a compact needs it: no engine has it open (the lock
// file beside it) and no connection of any program reads or writes it (SQLite's own locks on the
// file), nor can until the take is released. Its copies are made under it and a finished file takes
// its place under it, so nothing another program writes falls between them.
class TakenDatabase {
public:
    ~TakenDatabase();
    TakenDatabase(const TakenDatabase&) = delete;
    TakenDatabase& operator=(const TakenDatabase&) = delete;

    QString path() const;
    // As DBEngine::copyDatabaseFile and DBEngine::compactDatabase, from the database taken.
    // `progress`, when given, hears the pages written so far of the database's, and lets its caller
    // repaint while the copy runs; while the finished copy is checked it hears -1 of -1 (no count).
    using PageProgress = std::function<void(qint64 pages, qint64 total)>;
    // The copy is a backup of the program's own: a link, a FIFO, a folder or a hard link at
    // `destination` is refused with 75, named, never followed nor replaced.
    void copyTo(const QString& destination, const PageProgress& progress = {});
    void compactInto(const QString& destination, const PageProgress& progress = {});
    // Renames a finished database file over the one taken (75 when it cannot); the new file stays
    // taken through its lock file only, and nothing more is read from the old one (3420).
    void replaceWith(const QString& file);
    void release();

private:
    friend class DBEngine;
    struct Held;
    TakenDatabase(std::shared_ptr<detail::EngineState> engine, std::unique_ptr<Held> held);
    void mCheckHeld(const QString& where) const;
    std::shared_ptr<detail::EngineState> mEngine;
    std::unique_ptr<Held> mHeld;
};

// A file the user chose (an export, a ROSS file, a report saved as PDF, a text saved as), taken to be
// replaced whole by a finished file this program writes beside it (DBEngine::takeReplacedFile). While
// it is held nobody opens the file through an engine (its lock file is held), and the finished file is
// renamed into the folder the file lay in when it was taken, whatever that folder's path names by then.
class ReplacedFile {
public:
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    // The file replaced: the one chosen, or the end of the chain of symbolic links it starts, so that
    // a link to an ordinary file stays a link and every name of that file sees the new one.
    QString target() const;
    // Puts `work`, a finished file made in the target's folder, in the target's place in one rename,
    // then syncs that folder (runtime::gFile_RenameAt). 0, else the errno.
    int replaceWith(const QString& work);

private:
    friend class DBEngine;
    struct Held;
    explicit ReplacedFile(std::unique_ptr<Held> held);
    std::unique_ptr<Held> mHeld;
};

// The databases of the installation the program works on (its application, reports and workgroup
// files, as the program names them at the moment), open or not: a file the user chooses never
// replaces one of them, by any of its names (DBEngine::takeReplacedFile). Set once by the program.
void setInstallationDatabases(std::function<QStringList()> files);

// The file of a database on which this thread holds a transaction open, or an empty text. While one
// is open its lock makes every other workstation's save wait: nothing that waits for a person (a
// question, a modal window) may run then.
QString transactionHeldOn();

// A failure of the engine's kind that the program finds in place of the engine (a write refused to a
// read-only user): as an engine call's own failure, it becomes the collection's one entry.
[[noreturn]] void raiseEngineError(int number, const QString& description, const QString& source);

// The database engine: one per process (instance()); tests may make their own.
class DBEngine {
public:
    DBEngine();
    ~DBEngine();
    DBEngine(const DBEngine&) = delete;
    DBEngine& operator=(const DBEngine&) = delete;

    static DBEngine& instance();

    // The system database: the workgroup file whose users and groups the security store keeps.
    QString systemDB() const;
    void setSystemDB(const QString& path);
    void setSystemDBChangedHook(std::function<void(const QString& path)> hook);
    // Checks a user name and password against the system database for createWorkspace; without one
    // every account is accepted.
    using Authenticator = std::function<bool(const QString& systemDb, const QString& user, const QString& password)>;
    void setAuthenticator(Authenticator authenticator);

    Workspace defaultWorkspace() const { return mDefault; }
    // A separate workspace for an account; error 3029 when the authenticator refuses it.
    Workspace createWorkspace(const QString& name, const QString& user, const QString& password);
    // Another workspace of an account this engine has already accepted (that of the given
    // workspace), without asking the authenticator again. 3029 for a workspace of another engine.
    Workspace createWorkspace(const QString& name, const Workspace& sameAccount);

    // Shorthands on the default workspace.
    Database openDatabase(const QString& path, bool exclusive = false, bool readOnly = false);
    Database createDatabase(const QString& path);

    // A compacted copy of a closed database in a new file, checked: 3204 when the target exists, 70
    // while the source is open anywhere (an engine, or any program reading or writing it), 3049 when
    // the copy is not sound.
    void compactDatabase(const QString& source, const QString& destination);
    // The same of a database that others may have open (it is only read, in one read transaction),
    // for a private copy of shared data: its links are copied as they are, not attached.
    void snapshotDatabase(const QString& source, const QString& destination);
    // Copies a database through SQLite (a transaction a dead process left is rolled back first),
    // checks the copy and only then replaces the target: 70 while the source or the target is open
    // anywhere, 3049 when no sound copy could be made.
    void copyDatabaseFile(const QString& source, const QString& destination);
    // Renames a finished database file over another: 70 while the target is open anywhere.
    void moveDatabaseFile(const QString& source, const QString& destination);
    // The database taken for this process alone (TakenDatabase): 70 while an engine has it open or a
    // connection of any program reads or writes it, past the busy timeout.
    std::unique_ptr<TakenDatabase> takeDatabase(const QString& path);
    // The file the user chose, taken to be replaced whole (ReplacedFile). Refused, the file kept, with
    // 70 when it is, by whatever name (a symbolic link, a second name, another spelling of its path), a
    // database this process has open or one of the installation's ("Permission denied: '<chosen>' is
    // in use: it is the database '<database>'."), or a file somebody has open, as a copy refuses a
    // target in use: its lock file held by an engine, or SQLite's locks on it held by any program past
    // the busy timeout ("Permission denied: '<chosen>' is in use.", and ": it is the file '<file>'"
    // where the name leads to another); 75 when something else stands at its lock file's name. A file
    // that is not there, or no database, is nobody's.
    std::unique_ptr<ReplacedFile> takeReplacedFile(const QString& chosen);

    Errors& errors();
    int busyTimeoutMs() const;
    void setBusyTimeoutMs(int ms); // for databases opened afterwards

private:
    void mVacuumInto(const QString& source, const QString& destination, bool exclusive, const QString& where);
    std::shared_ptr<detail::EngineState> mState;
    Workspace mDefault;
};

} // namespace platform::engine
