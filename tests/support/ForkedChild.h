#pragma once

// Runs a piece of a test in a second process, for behaviour that only shows between processes
// (file locks, transactions of two workstations).

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// A one-byte signal between the test and its child, one way. At each fork the test and the child
// close the end they do not use, so that the reading side sees the end of the pipe as soon as the
// writing side is gone: the wait of a test whose child died returns false at once instead of
// hanging until the test's time runs out. A pipe serves the first child started after it.
struct Pipe {
    enum Direction {
        FromChild, // the child signals, the test waits ("ready")
        ToChild,   // the test signals, the child waits ("done")
    };

    explicit Pipe(Direction way) : direction(way)
    {
        [[maybe_unused]] int rc = ::pipe(fd);
        live().push_back(this);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe()
    {
        std::erase(live(), this);
        closeEnd(0);
        closeEnd(1);
    }

    // False when the other side is gone (its end closed, by itself or by its death).
    bool signal() const
    {
        // A write to a pipe nobody reads raises SIGPIPE, which would end the test: it is held back
        // and taken here, and the write reports the failure.
        sigset_t pipeSignal;
        sigset_t before;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
        const char c = 1;
        const bool written = fd[1] >= 0 && ::write(fd[1], &c, 1) == 1;
        if (!written && errno == EPIPE) {
            const timespec none = {};
            ::sigtimedwait(&pipeSignal, nullptr, &none);
        }
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return written;
    }
    // Without waiting: true once the other side has signalled or is gone (a child looping until the
    // test says stop).
    bool signalled() const
    {
        pollfd end = {fd[0], POLLIN, 0};
        return fd[0] < 0 || ::poll(&end, 1, 0) > 0;
    }
    // True when the other side signalled; false when it is gone without a signal.
    bool wait() const
    {
        char c = 0;
        ssize_t n = -1;
        do
            n = fd[0] >= 0 ? ::read(fd[0], &c, 1) : -1;
        while (n < 0 && errno == EINTR);
        return n == 1;
    }

    // After a fork: the child keeps the end it uses, and so does the test.
    void keepOwnEnd(bool inChild)
    {
        const bool childWrites = direction == FromChild;
        closeEnd(inChild == childWrites ? 0 : 1);
    }
    static std::vector<Pipe*>& live()
    {
        static std::vector<Pipe*> pipes;
        return pipes;
    }

    Direction direction;
    int fd[2] = {-1, -1};

private:
    void closeEnd(int end)
    {
        if (fd[end] >= 0)
            ::close(fd[end]);
        fd[end] = -1;
    }
};

// Starts fn in a child process; its result becomes the child's exit status. The child never returns
// into the test, and a hung child ends itself after a minute.
inline pid_t startChild(const std::function<int()>& fn)
{
    const pid_t pid = ::fork();
    for (Pipe* pipe : Pipe::live())
        pipe->keepOwnEnd(pid == 0);
    if (pid == 0) {
        ::alarm(60);
        int rc = 99;
        try {
            rc = fn();
        } catch (...) {
            rc = 98;
        }
        ::_exit(rc);
    }
    return pid;
}

// The child's exit status, or -1 when it did not exit normally.
inline int waitChild(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport
