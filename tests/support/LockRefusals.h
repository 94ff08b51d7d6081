#pragma once

// Tells when this process's SQLite is refused a lock on a database file: the moment one of its
// connections begins to wait for another process. The holder of the lock acts on that event rather
// than after a guessed pause. SQLite's Unix layer takes its locks through fcntl, which it lets a
// program replace (xSetSystemCall); the replacement passes every call on and counts the refusals.

#include "support/ForkedChild.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>

#include <fcntl.h>

namespace testsupport {

class LockRefusals {
public:
    // Counts from now until destroyed; the first refusal signals `first` (a pipe to the child that
    // holds the lock), when given.
    explicit LockRefusals(const Pipe* first = nullptr) : mFirst(first)
    {
        mVfs = sqlite3_vfs_find(nullptr);
        mFcntl = mVfs->xGetSystemCall(mVfs, "fcntl");
        current() = this;
        mVfs->xSetSystemCall(mVfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&counted));
    }
    LockRefusals(const LockRefusals&) = delete;
    LockRefusals& operator=(const LockRefusals&) = delete;
    ~LockRefusals()
    {
        mVfs->xSetSystemCall(mVfs, "fcntl", mFcntl);
        current() = nullptr;
    }
    int count() const { return mRefusals; }

private:
    static LockRefusals*& current()
    {
        static LockRefusals* counting = nullptr;
        return counting;
    }
    // SQLite calls it with three arguments, the third a pointer (a struct flock) or a number.
    static int counted(int fd, int op, ...)
    {
        va_list rest;
        va_start(rest, op);
        void* arg = va_arg(rest, void*);
        va_end(rest);
        LockRefusals* self = current();
        const int rc = reinterpret_cast<int (*)(int, int, ...)>(self->mFcntl)(fd, op, arg);
        if (rc < 0 && op == F_SETLK && (errno == EAGAIN || errno == EACCES)) {
            const int refused = errno;
            if (self->mRefusals++ == 0 && self->mFirst)
                self->mFirst->signal();
            errno = refused;
        }
        return rc;
    }

    const Pipe* mFirst;
    sqlite3_vfs* mVfs = nullptr;
    sqlite3_syscall_ptr mFcntl = nullptr;
    std::atomic<int> mRefusals = 0;
};

} // namespace testsupport
