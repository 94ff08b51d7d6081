#pragma once

#include <QString>
#include <QStringList>

// The files a job writes on its way to a finished file (a work file renamed into place when whole, its
// journal, the lock that says the job lives). A job that dies leaves them; whoever removes them
// afterwards does it by their exact names only, never through a symbolic link, and only while the
// lock the job itself would hold is free.
namespace platform::runtime {

// A file written whole: "<file>.part", which takes the file's name once it is whole; a file's journal.
inline const QString kWorkFile_PartSuffix = QStringLiteral(".part");
QString gsWorkFile_Part(const QString& file);
QString gsWorkFile_Journal(const QString& file);

// Removes the regular files at these paths, each by its exact name: a link, a folder or anything else
// standing at one of them is left as it is, and nothing a link names is touched. True when none of
// them is a regular file any more.
bool gbWorkFiles_Remove(const QStringList& paths);

// The first of `paths` at which something other than a regular file stands (a link, a folder, a
// FIFO): it keeps a job from making its file there, and no job removes it; "" when none does.
QString gsWorkFiles_InTheWay(const QStringList& paths);

// A work file that cannot be made at `path` for `reason` (the system's words), as the jobs tell it
// (error 75): "Path/File access error: cannot create '<path>': <reason>."
QString gsWorkFile_CreateRefusal(const QString& path, const QString& reason);

// The lock file of a job: an exclusive lock on the file itself, taken without waiting and never
// through a link. The holder alone removes the file (removeAndRelease), so that nobody takes a lock
// on a file that is no longer there: a taker finds the name naming another file, or none, and tries
// again.
class WorkLock {
public:
    WorkLock() = default;
    ~WorkLock() { release(); }
    WorkLock(const WorkLock&) = delete;
    WorkLock& operator=(const WorkLock&) = delete;

    // 0 when held (the file made when missing, the group's as every data file); EWOULDBLOCK while
    // another holder has it; ELOOP when a link stands at the path; else the system's errno.
    int acquire(const QString& path);
    bool held() const { return mFd >= 0; }
    // Removes the lock file while it is held, then lets it go.
    void removeAndRelease();
    // Lets it go; the file stays.
    void release();

private:
    QString mPath;
    int mFd = -1;
};

// Removes what a job that died left: `files` (gbWorkFiles_Remove), then the job's lock file
// `lockPath`, all while that lock is held here. False, and nothing removed, while a live job holds the
// lock, or when the lock file cannot be taken (a link stands there, the folder takes no file).
bool gbWorkFiles_RemoveLeft(const QString& lockPath, const QStringList& files);

} // namespace platform::runtime
