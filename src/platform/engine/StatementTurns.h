#pragma once

#include <QString>

#include <functional>
#include <memory>

struct sqlite3;

namespace platform::engine {

class Database;

// A statement that runs for seconds (a whole table copied, a cascade of deletions) lets its caller
// show how far it has come and repaint its windows: while a StatementTurns lives, every statement of
// the connection calls `turn` with the rows it has inserted, updated or deleted so far (counted from
// when the object was made) in the tables named by `database` and `table` (empty: any), about every
// few milliseconds of work. The statement itself stays one: nothing is committed or split. What the
// turn runs must not use the same connection (SQLite forbids it while a statement runs): the
// connection answers anything else with error 3260 until the turn is over. Once the program is asked
// to end (runtime::gbEnd_Requested) the statement is interrupted at its next turn and fails.
class StatementTurns {
public:
    using Turn = std::function<void(qint64 rows)>;
    StatementTurns(Database& db, Turn turn, const QString& database = QStringLiteral("main"), const QString& table = {});
    // The same on a connection outside the engine's databases (a file being copied or compacted).
    StatementTurns(sqlite3* handle, Turn turn, const QString& database = QStringLiteral("main"), const QString& table = {});
    ~StatementTurns();
    StatementTurns(const StatementTurns&) = delete;
    StatementTurns& operator=(const StatementTurns&) = delete;

    qint64 rows() const;
    // The same rows as counted, as a statement of its own moves them (a copy row by row).
    void add(qint64 rows);
    // Rows written into this table count too (a job's working table that marks rows done).
    void alsoCount(const QString& database, const QString& table);

    struct State;

private:
    std::unique_ptr<State> mState;
};

// While one lives (a long job runs on this thread), the program asked to end
// (runtime::gbEnd_Requested) takes no unit of work further: the next statement of a transaction
// fails before it runs, as an interrupted statement fails, and so does a commit, so the unit rolls
// back (the rollback runs). A job whose work is many short statements stops at its next one.
class EndStopsUnits {
public:
    EndStopsUnits();
    ~EndStopsUnits();
    EndStopsUnits(const EndStopsUnits&) = delete;
    EndStopsUnits& operator=(const EndStopsUnits&) = delete;
};

// While it lives, a transaction of this connection writes its changed pages to the file beyond
// 48 MB instead of keeping up to half a gigabyte of them in memory until its commit: for a job of
// millions of rows (an import, the deletion of a unit), whose memory would otherwise grow with it.
// Other workstations' readers then wait from the first such write until the commit.
class SpillEarly {
public:
    explicit SpillEarly(Database& db);
    ~SpillEarly();
    SpillEarly(const SpillEarly&) = delete;
    SpillEarly& operator=(const SpillEarly&) = delete;

private:
    sqlite3* mHandle = nullptr;
};

// True while the turn of a statement of this connection runs (SQLite's progress callback).
bool statementTurning(sqlite3* handle);
// True while the turn of a statement of any connection runs: what the windows read from the
// database meanwhile is refused (3260) until the statement is over.
bool statementTurning();

} // namespace platform::engine
