#pragma once

#include <QString>

// Marks that a process lives and uses something in a folder that several machines may share (a home
// folder over the network), so that another process may remove what is no longer used and nothing
// that is. A lock alone cannot say it: a file system may keep locks to the machine that took them
// (NFS mounted nolock or local_lock=flock, SMB before Linux 5.5), where every other machine gets
// the lock of a live holder. So a mark also names its machine and carries a time stamp that its
// holder refreshes every few minutes: the lock speaks for this machine, the time stamp for others.
namespace platform::runtime {

// This machine's name as marks carry it in their file names: the host name, with any character but
// a letter, digit, "." or "-" made "_", at most 64 characters.
QString gsMachine_MarkName();

// How often a live mark's time stamp is refreshed, and how old another machine's must be before its
// holder counts as gone.
inline constexpr int kLiveMark_RefreshSeconds = 180;
inline constexpr int kLiveMark_StaleSeconds = 3600;

class LiveMark {
public:
    LiveMark() = default;
    ~LiveMark() { remove(); }
    LiveMark(const LiveMark&) = delete;
    LiveMark& operator=(const LiveMark&) = delete;

    // Makes a new mark in folder, <machine>@<process id>-<random>.lock (0600, no link followed), and
    // holds it: its exclusive lock, and its time stamp refreshed by a thread of this process until it
    // is removed. The name says the machine from the first moment, so no sweep ever finds a mark
    // without it. 0 when made; else the errno of the failure. On a file system without locks the
    // mark is made all the same: its time stamp speaks for it.
    int make(const QString& folder);
    // Removes the mark's file and lets it go.
    void remove();
    const QString& path() const { return mPath; }

    // Refreshes the time stamp of every mark this process holds (the thread does it every
    // kLiveMark_RefreshSeconds; tests set a shorter interval).
    static void refreshAll();
    static void setRefreshIntervalMs(int ms);

private:
    QString mPath;
    int mFd = -1;
};

// Whether the holder of the mark at path is gone, so that the mark and what it marks may be
// removed: its lock is free and the mark is this machine's (or has no machine in its name, as older
// versions made them), or its time stamp is older than staleSeconds (another machine's mark, whose
// lock this machine may not see; or a file system without locks). When gone, rLockFd gets the
// mark's open descriptor, holding its lock where there are locks, for the caller to close once it
// has removed what the mark marks; else it gets -1.
bool gbLiveMark_Gone(const QString& path, int* rLockFd, qint64 staleSeconds = kLiveMark_StaleSeconds);

} // namespace platform::runtime
