#pragma once

#include <QString>
#include <QStringList>

// The files a job writes on its way to a finished file (a work file renamed into place when whole, its
// journal, the lock that says the job lives). A job that dies leaves them; whoever removes them
// afterwards does it by their exact names only, never through a symbolic link, and only while the
// lock the job itself would hold is free.
//
// These files, the lock files beside databases, the backups and the deletion audit file lie in folders
// every member of the installation's group writes: any member can put something else at their names
// (a link to another account's file, a FIFO, a folder, a second name of another file). Such a thing is
// never opened through, written, given another group or mode, nor removed: it is named for the user.
namespace platform::runtime {

// What stands at `path` that is not a file of this program's own, as a phrase: "a symbolic link", "a
// FIFO", "a folder", "a socket", "a device", "a hard link (a file with 2 names)"; "" when nothing
// stands there, or a regular file with one name.
QString gsOwnFile_Unfit(const QString& path);

// Why such a thing (`unfit`, as above) is not used, as a clause that follows a file's name: "it is
// <unfit>, not a file of this program's own; it was left as it is".
QString gsOwnFile_Unfitness(const QString& unfit);

// The refusal of a job to `action` ("lock", "write", "move") the file `path` where `unfit` stands, as
// the jobs tell it (error 75): "Path/File access error: cannot <action> '<path>': it is <unfit>, not a
// file of this program's own; it was left as it is."
QString gsOwnFile_Refusal(const QString& action, const QString& path, const QString& unfit);

// A file of this program's own, opened by gOwnFile_Open.
struct OwnFile {
    int fd = -1;
    int error = 0;     // the errno when it is not open: EEXIST when something unfit stands there
    QString unfit;     // that thing (gsOwnFile_Unfit)
    bool made = false; // made by this open
};

// Opens the lock, work, backup or audit file at `path` with `access` (O_RDWR, O_RDONLY, O_WRONLY |
// O_APPEND; made when missing and `create`): never through a symbolic link, and only a regular file
// with one name (the open never waits on a FIFO). A file made here, or one of this account's own (an
// older version's, left without the group's mode), gets the installation's group and mode of a data
// file through the descriptor opened here; a file of another account is left as it is.
OwnFile gOwnFile_Open(const QString& path, int access, bool create);

// A file written whole: "<file>.part", which takes the file's name once it is whole; a file's journal.
inline const QString kWorkFile_PartSuffix = QStringLiteral(".part");
QString gsWorkFile_Part(const QString& file);
QString gsWorkFile_Journal(const QString& file);

// Removes the regular files of one name at these paths, each by its exact name: a link, a folder, a
// hard link or anything else standing at one of them is left as it is (gsOwnFile_Unfit), and nothing
// a link names is touched. True when none of them is a regular file any more.
bool gbWorkFiles_Remove(const QStringList& paths);

// The first of `paths` at which something unfit stands (gsOwnFile_Unfit: a link, a folder, a FIFO, a
// hard link): it keeps a job from making its file there, and no job removes it; "" when none does.
QString gsWorkFiles_InTheWay(const QStringList& paths);

// A work file that cannot be made at `path` for `reason` (the system's words), as the jobs tell it
// (error 75): "Path/File access error: cannot create '<path>': <reason>."
QString gsWorkFile_CreateRefusal(const QString& path, const QString& reason);

// A lock file: a lock on the file itself (flock), taken without waiting on the file opened as
// gOwnFile_Open opens it, made when missing. A holder may remove its lock file (removeAndRelease), so
// that nobody takes a lock on a file that is no longer there: a taker that finds the name naming
// another file, or none, tries again, and gives up after a few tries as while another holds it.
class WorkLock {
public:
    WorkLock() = default;
    ~WorkLock() { release(); }
    WorkLock(const WorkLock&) = delete;
    WorkLock& operator=(const WorkLock&) = delete;

    // 0 when held, exclusive or shared (a file that cannot be opened for writing is then opened for
    // reading when `mayRead`); EWOULDBLOCK while another holder has it; EEXIST when something unfit
    // stands at the path (unfit()); else the system's errno, of the open or of the lock.
    int acquire(const QString& path, bool exclusive = true, bool mayRead = false);
    bool held() const { return mFd >= 0; }
    int fd() const { return mFd; }
    // Whether the lock file held was made by this acquire.
    bool made() const { return mMade; }
    // What stood at the path when the last acquire met it (gsOwnFile_Unfit); "" otherwise.
    const QString& unfit() const { return mUnfit; }
    // Why the last acquire failed, as the jobs tell it (error 75): "Path/File access error: cannot lock
    // '<path>': <what stands there (gsOwnFile_Unfitness), or the system's words>."
    QString refusal() const;
    // Removes the lock file while it is held, then lets it go.
    void removeAndRelease();
    // Lets it go; the file stays.
    void release();

private:
    QString mPath;
    int mFd = -1;
    int mError = 0;
    QString mUnfit;
    bool mMade = false;
};

// Removes what a job that died left: `files` (gbWorkFiles_Remove), then the job's lock file
// `lockPath`, all while that lock is held here. False, and nothing removed, while a live job holds the
// lock, or when the lock file cannot be taken (a link stands there, the folder takes no file).
bool gbWorkFiles_RemoveLeft(const QString& lockPath, const QStringList& files);

} // namespace platform::runtime
