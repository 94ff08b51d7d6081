/*
 * Hooks into a SQLite connection to count the rows it changes and to call back while a statement
 * runs. SQLite calls progress between its machine steps and changed for rows written; both get the
 * same State, which holds the count and the filters. The connection whose turn runs is noted in a
 * shared variable, which statementTurning reads. The two small guards at the end change a shared
 * setting for as long as they live.
 */
#include "platform/engine/StatementTurns.h"

#include "platform/engine/Connection.h"
#include "platform/engine/Database.h"
#include "platform/runtime/EndSignals.h"

#include <QList>

#include <sqlite3.h>

#include <utility>

namespace platform::engine {

namespace {

// SQLite's machine steps between two calls of the progress callback: a millisecond of work or less.
constexpr int kStepsPerCall = 20000;


} // namespace

// SQLite holds a bare pointer to this as callback data, so it must keep its address until the
// hooks are removed.
struct StatementTurns::State {
    sqlite3* handle = nullptr;
    Turn turn;
    QByteArray database;
    QByteArray table;
    QList<std::pair<QByteArray, QByteArray>> others; // further tables counted: database, table
    qint64 rows = 0;
    bool inTurn = false;

    // Non-zero interrupts the statement: the program is asked to end, and the statement's work goes
    // back as a failed statement's does.
    static int progress(void* data)
    {
        auto* s = static_cast<State*>(data);
        if (runtime::gbEnd_Requested())
            return 1;
        // Without a turn to call, the callback still serves to notice the request to end.
        if (s->inTurn || !s->turn)
            return 0;
        s->inTurn = true;
        // The outer value is put back afterwards, as a turn may run a statement of another
        // connection that has turns of its own.
        sqlite3* outer = std::exchange(detail::turningConnection(), s->handle);
        try {
            s->turn(s->rows);
        } catch (...) {
            // A turn only shows progress: what it lets out must not end the statement half done.
        }
        detail::turningConnection() = outer;
        s->inTurn = false;
        // Asked again, since the request may have come during the turn.
        return runtime::gbEnd_Requested() ? 1 : 0;
    }

    static void changed(void* data, int /*op*/, const char* database, const char* table, sqlite3_int64 /*rowid*/)
    {
        auto* s = static_cast<State*>(data);
        // A row counts once, even when several of the wanted tables match.
        if (matches(database, table, s->database, s->table)) {
            ++s->rows;
            return;
        }
        for (const auto& [otherDatabase, otherTable] : s->others)
            if (matches(database, table, otherDatabase, otherTable)) {
                ++s->rows;
                return;
            }
    }

    // An empty name matches anything; others compare without regard to ASCII case.
    static bool matches(const char* database, const char* table, const QByteArray& wantedDatabase, const QByteArray& wantedTable)
    {
        return (wantedDatabase.isEmpty() || sqlite3_stricmp(database, wantedDatabase.constData()) == 0) &&
               (wantedTable.isEmpty() || sqlite3_stricmp(table, wantedTable.constData()) == 0);
    }
};

StatementTurns::StatementTurns(Database& db, Turn turn, const QString& database, const QString& table)
    : StatementTurns(db.conn("StatementTurns").handle(), std::move(turn), database, table)
{
}

StatementTurns::StatementTurns(sqlite3* handle, Turn turn, const QString& database, const QString& table)
    : mState(std::make_unique<State>())
{
    mState->handle = handle;
    mState->turn = std::move(turn);
    mState->database = database.toUtf8();
    mState->table = table.toUtf8();
    // Without a connection there is nothing to hook, but add and rows still work.
    if (!handle)
        return;
    sqlite3_progress_handler(handle, kStepsPerCall, &State::progress, mState.get());
    sqlite3_update_hook(handle, &State::changed, mState.get());
}

StatementTurns::~StatementTurns()
{
    if (!mState->handle)
        return;
    // The hooks must go before mState is freed, or the next statement would call into freed
    // memory.
    sqlite3_progress_handler(mState->handle, 0, nullptr, nullptr);
    sqlite3_update_hook(mState->handle, nullptr, nullptr);
}

qint64 StatementTurns::rows() const { return mState->rows; }

void StatementTurns::add(qint64 rows) { mState->rows += rows; }

void StatementTurns::alsoCount(const QString& database, const QString& table)
{
    mState->others.append({database.toUtf8(), table.toUtf8()});
}

// A count, not a flag, so that of two nested objects the inner one's end leaves the outer in
// force.
EndStopsUnits::EndStopsUnits() { ++detail::unitsStopAtEnd(); }

EndStopsUnits::~EndStopsUnits() { --detail::unitsStopAtEnd(); }

SpillEarly::SpillEarly(Database& db) : mHandle(db.conn("SpillEarly").handle())
{
    detail::setSpillBytes(mHandle, qint64(48) << 20);
}

SpillEarly::~SpillEarly() { detail::setSpillBytes(mHandle); }

// The null test matters: while no turn runs the noted connection is null too and would equal a
// null handle.
bool statementTurning(sqlite3* handle) { return handle && handle == detail::turningConnection(); }

bool statementTurning() { return detail::turningConnection() != nullptr; }

} // namespace platform::engine
