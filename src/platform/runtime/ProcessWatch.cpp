#include "platform/runtime/ProcessWatch.h"

#include <QByteArray>
#include <QList>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::runtime {

namespace {

// A descriptor that becomes readable when the process ends, or -1 (a kernel without pidfds, or a
// process that is gone: errno ESRCH).
int mProcessFd(qint64 pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

bool mbReadable(int fd, int timeoutMs)
{
    pollfd ended = {fd, POLLIN, 0};
    int rc = 0;
    do
        rc = ::poll(&ended, 1, timeoutMs);
    while (rc < 0 && errno == EINTR);
    return rc > 0;
}

// Without a pidfd: a process that ended but is not reaped still answers kill(); its state says it.
bool mbGoneWithoutFd(qint64 pid)
{
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    const char state = close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
    return state == 'Z' || state == 'X';
}

// What the end removes, ready for a signal handler: a path and whether it is set.
char gRemoveOnEnd[4096];
volatile sig_atomic_t gbRemoveOnEnd = 0;
volatile sig_atomic_t gEndCode = 0;

[[noreturn]] void mEnd(int exitCode)
{
    if (gbRemoveOnEnd)
        ::unlink(gRemoveOnEnd);
    ::_exit(exitCode);
}

void mEndOnSignal(int) { mEnd(gEndCode); }

} // namespace

void gEndWithProcess_Remove(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    gbRemoveOnEnd = 0;
    if (name.isEmpty() || size_t(name.size()) >= sizeof gRemoveOnEnd)
        return;
    std::memcpy(gRemoveOnEnd, name.constData(), size_t(name.size()) + 1);
    gbRemoveOnEnd = 1;
}

bool gbProcess_Gone(qint64 pid)
{
    if (pid <= 0)
        return true;
    const int fd = mProcessFd(pid);
    if (fd < 0)
        return errno == ESRCH || mbGoneWithoutFd(pid);
    const bool gone = mbReadable(fd, 0);
    ::close(fd);
    return gone;
}

bool gbProcess_IsOrDescendsFrom(qint64 pid, qint64 ancestor)
{
    if (ancestor <= 0)
        return false;
    // Each step goes to a process started earlier; a chain longer than this is no chain of ours.
    for (int depth = 0; depth < 64 && pid > 1; ++depth) {
        if (pid == ancestor)
            return true;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses, so read after the last ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
        bool ok = false;
        pid = fields.size() > 1 ? fields.at(1).toLongLong(&ok) : 0;
        if (!ok)
            return false;
    }
    return false;
}

bool gbEndWithProcess(qint64 pid, int exitCode)
{
    if (pid <= 0)
        return false;
    gEndCode = exitCode;
    struct sigaction end = {};
    end.sa_handler = mEndOnSignal;
    sigemptyset(&end.sa_mask);
    ::sigaction(SIGTERM, &end, nullptr);
    // Not the kernel's parent-death signal: it comes when the thread that started this process
    // ends, which in a program of several threads need not be the program's end. The watch rests on
    // the process alone. A parent is still asked for once more after its descriptor is taken: one
    // that ended before has left this process another parent, and its id may name another process.
    const bool parent = ::getppid() == static_cast<pid_t>(pid);
    const int fd = mProcessFd(pid);
    const int openError = errno;
    if ((parent && ::getppid() != static_cast<pid_t>(pid)) ||
        (fd >= 0 ? mbReadable(fd, 0) : openError == ESRCH || mbGoneWithoutFd(pid))) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    std::thread([pid, fd, parent, exitCode] {
        for (;;) {
            bool ended = false;
            if (fd >= 0) {
                ended = mbReadable(fd, 500);
            } else {
                ::usleep(500 * 1000);
                ended = mbGoneWithoutFd(pid);
            }
            // Ended at once: the files and locks it holds are let go by the kernel, the preview with
            // its display connection.
            if (ended || (parent && ::getppid() != static_cast<pid_t>(pid)))
                mEnd(exitCode);
        }
    }).detach();
    return true;
}

} // namespace platform::runtime
