#pragma once

// Runs a piece of a test in a second process, for behaviour that only shows between processes
// (file locks, transactions of two workstations).

#include <functional>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Starts fn in a child process; its result becomes the child's exit status. The child never returns
// into the test, and a hung child ends itself after a minute.
inline pid_t startChild(const std::function<int()>& fn)
{
    const pid_t pid = ::fork();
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

// A one-byte signal between the test and its child.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() { [[maybe_unused]] int rc = ::pipe(fd); }
    ~Pipe()
    {
        ::close(fd[0]);
        ::close(fd[1]);
    }
    void signal() const
    {
        const char c = 1;
        [[maybe_unused]] auto n = ::write(fd[1], &c, 1);
    }
    bool wait() const
    {
        char c = 0;
        return ::read(fd[0], &c, 1) == 1;
    }
};

} // namespace testsupport
