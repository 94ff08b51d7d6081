#pragma once

// The work SQLite did for this process's statements, counted by SQLite itself: virtual machine
// steps, steps of full scans and sorts. A measure of how a query finds its rows (through an index,
// or by reading them all) that does not depend on how busy the machine is. Counts the connections
// opened while it lives, each statement once it has run (its last step, reset or finalize).

#include <sqlite3.h>

#include <atomic>
#include <cstdint>

namespace testsupport {

class StatementWork {
public:
    struct Count {
        std::int64_t steps = 0;     // virtual machine operations
        std::int64_t scanSteps = 0; // rows stepped over in full scans (of a table or a whole index)
        std::int64_t sorts = 0;     // sorts of rows no index gave in order
    };

    StatementWork()
    {
        current() = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&opened));
    }
    StatementWork(const StatementWork&) = delete;
    StatementWork& operator=(const StatementWork&) = delete;
    ~StatementWork()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&opened));
        current() = nullptr;
    }

    // The work since the last call (or since the watch began), and the count starts again.
    Count take()
    {
        Count c{mSteps.exchange(0), mScanSteps.exchange(0), mSorts.exchange(0)};
        return c;
    }

private:
    static StatementWork*& current()
    {
        static StatementWork* watch = nullptr;
        return watch;
    }
    static int opened(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &ran, nullptr);
        return SQLITE_OK;
    }
    // SQLITE_TRACE_PROFILE: a statement has finished; its counters are read and reset.
    static int ran(unsigned, void*, void* statement, void*)
    {
        auto* stmt = static_cast<sqlite3_stmt*>(statement);
        const int steps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
        const int scanSteps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        const int sorts = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_SORT, 1);
        if (StatementWork* self = current()) {
            self->mSteps += steps;
            self->mScanSteps += scanSteps;
            self->mSorts += sorts;
        }
        return 0;
    }

    std::atomic<std::int64_t> mSteps = 0;
    std::atomic<std::int64_t> mScanSteps = 0;
    std::atomic<std::int64_t> mSorts = 0;
};

} // namespace testsupport
