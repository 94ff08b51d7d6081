#pragma once

#include <QString>

// Marks that a process lives and uses something in a folder that several machines may share (a home
// folder over the network), so that another process may remove what is no longer used and nothing
// that is. A lock alone cannot say it: a file system may keep locks to the machine that took them
// (NFS mounted nolock or local_lock=flock, SMB before Linux 5.5), where every other machine gets
// the lock of a live holder. So a mark also names its machine and carries a time stamp that its
// holder refreshes every few minutes: the lock speaks for this machine, the time stamp for others.
namespace platform::runtime {

// A machine as marks name it in their file names: its host name, every byte but an ASCII letter,
// digit, "." or "-" written as %XX (so that names which differ anywhere stay apart), then "_" and its
// boot id. Workstations cloned from one image share a host name and a machine id, but not a boot
// id; a machine gets a new one when it starts again.
QString gsMachine_MarkName(const QByteArray& hostName, const QByteArray& bootId);
// This machine's: its host name and /proc/sys/kernel/random/boot_id, or, where that cannot be read,
// an id of this process's own, so that no other process's mark is ever taken for this machine's.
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
    // mark is made all the same: its time stamp speaks for it. `note`, when given, is the mark's
    // content, written once the mark is held: what its holder uses, for whoever finds the mark after
    // the holder is gone (gsLiveMark_Note).
    int make(const QString& folder, const QByteArray& note = {});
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
// removed: its lock is free and the mark is this machine's, or its time stamp is more than
// staleSeconds older than a file made beside it just now (another machine's mark, whose lock this
// machine may not see; or a file system without locks). Both time stamps are the file system's, so
// a machine whose clock runs ahead or behind judges no differently. A mark whose machine this
// version does not read (an older version's, named by its host alone or by nothing) is another
// machine's. When gone, rLockFd gets the mark's open descriptor, holding its lock where there are
// locks, for the caller to close once it has removed what the mark marks; else it gets -1.
bool gbLiveMark_Gone(const QString& path, int* rLockFd, qint64 staleSeconds = kLiveMark_StaleSeconds);
// The same for the mark `name` in the open folder `folder`, which the time stamp is made in.
bool gbLiveMark_GoneAt(int folder, const QString& name, int* rLockFd, qint64 staleSeconds = kLiveMark_StaleSeconds);
// The note of a mark open at fd (as gbLiveMark_Gone gives it), at most `most` bytes.
QByteArray gsLiveMark_Note(int fd, qsizetype most = 65536);

} // namespace platform::runtime
