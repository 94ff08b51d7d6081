// Preloaded into a test's child process (LD_PRELOAD): the real-time clock reads
// ZEFRA_TEST_CLOCK_AHEAD seconds ahead, while the kernel still stamps files by its own clock. So the
// child is a workstation whose clock runs ahead of its file server's.
#include <time.h>

#include <cstdlib>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

long mAhead()
{
    static const long ahead = [] {
        const char* value = std::getenv("ZEFRA_TEST_CLOCK_AHEAD");
        return value ? std::atol(value) : 0L;
    }();
    return ahead;
}

int mRealClock(clockid_t id, timespec* ts) { return static_cast<int>(::syscall(SYS_clock_gettime, id, ts)); }

} // namespace

extern "C" int clock_gettime(clockid_t id, timespec* ts) __THROW
{
    const int rc = mRealClock(id, ts);
    if (rc == 0 && (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE))
        ts->tv_sec += mAhead();
    return rc;
}

extern "C" time_t time(time_t* t) __THROW
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    if (t)
        *t = now.tv_sec;
    return now.tv_sec;
}

// Declared here without its header, whose declaration differs between C library versions.
struct ClockAheadTimeval {
    long tv_sec;
    long tv_usec;
};

extern "C" int gettimeofday(ClockAheadTimeval* tv, void*)
{
    timespec now = {};
    const int rc = clock_gettime(CLOCK_REALTIME, &now);
    if (rc == 0 && tv) {
        tv->tv_sec = now.tv_sec;
        tv->tv_usec = now.tv_nsec / 1000;
    }
    return rc;
}
