#pragma once

#include "platform/engine/ConnectText.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/SqlFragment.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace platform::engine {

namespace detail {
class Connection;
struct EngineState;
struct WorkspaceState;
} // namespace detail

class Workspace;

struct FieldDef {
    QString name;
    int type = dbText; // DataType
    int size = 0;
    bool required = false;
};

// A table of the database, or a linked table (Connect ";DATABASE=<path>" and its source table).
struct TableDef {
    QString name;
    QString connect;
    QString sourceTableName;
    QList<FieldDef> fields;
    // The field of that name without regard to case, or nullptr.
    const FieldDef* field(const QString& fieldName) const;
};

// The row Database::readRows is at: each column as the database holds it, read without a QVariant
// on the way (a long report takes millions of values). Valid only within the call it is given to.
class StoredRow {
public:
    enum Kind { Null, Integer, Float, Text, Blob };
    int count() const { return static_cast<int>(mTypes->size()); }
    Kind kind(int column) const;
    // A text column's UTF-8 bytes, as stored.
    QByteArrayView text(int column) const;
    // The value as a recordset's Field gives it.
    QVariant value(int column) const;
    // The column's declared type (DataType); -1 for an expression without one.
    int declaredType(int column) const;

private:
    friend class Database;
    StoredRow(sqlite3_stmt* stmt, const std::vector<ColumnType>& types) : mStmt(stmt), mTypes(&types) {}
    sqlite3_stmt* mStmt;
    const std::vector<ColumnType>* mTypes;
};

// An open database file: one SQLite connection. A cheap handle; copies share the connection.
class Database {
public:
    Database() = default;

    bool isOpen() const;
    QString name() const; // the file's full path
    bool readOnly() const;
    bool exclusive() const;
    void close();
    Workspace workspace() const;

    // A table name or a SELECT; see RecordsetType, RecordsetOption, LockType.
    Recordset openRecordset(const SqlFragment& source, int type = dbOpenDynaset, int options = 0,
                            int lockEdit = dbOptimistic);
    // An action statement with its bound values; returns the rows it changed. Text bound to be
    // stored (INSERT, REPLACE, UPDATE) is held to the rule of every text column, as a recordset
    // holds it: a character no text field stores is refused with 3421, naming the column.
    int execute(const SqlFragment& statement);
    int recordsAffected() const { return mRecordsAffected; }
    // Several statements without values (schema scripts shipped with the program).
    void executeScript(const QString& script);
    // The first column of the first row, or a null variant when there is no row.
    QVariant lookup(const SqlFragment& query);
    // Runs the SELECT and gives `row` each of its rows in turn, as a forward-only recordset reads
    // them, until `row` returns false (false then).
    bool readRows(const SqlFragment& query, const std::function<bool(const StoredRow&)>& row);

    // A copy of this database's file, byte for byte, in `destination` (an empty file made for it; the
    // copy is synced): a plain copy's cost, where VACUUM INTO builds every table and index anew. It is
    // taken inside a read transaction of this connection, so that no other connection commits into it
    // meanwhile. `progress` hears the bytes copied of all. 3049 within a write of this connection, or
    // when the copy fails; 3026 when the disk is full.
    void copyFileTo(const QString& destination, const std::function<void(qint64 done, qint64 total)>& progress = {});

    // Names from data: the table or column as the schema writes it, or error 3078 / 3265.
    QString checkTable(const QString& name);
    QString checkColumn(const QString& table, const QString& column);

    QList<TableDef> tableDefs();
    TableDef tableDef(const QString& name); // 3265 when there is no such table
    // Links: the connection text ";DATABASE=<path>" and the table of that database they read.
    void createLink(const QString& localName, const QString& connect, const QString& sourceTable);
    // The same from a table definition (name, connect, sourceTableName); local tables come from DDL.
    void appendTableDef(const TableDef& def);
    void refreshLink(const QString& localName, const QString& connect);
    void removeLink(const QString& localName);
    // Why the link cannot be read (its target is missing, is no database, lacks the table...): the
    // error it raises when used, or 0 when it reads. 3265 when there is no such link.
    int linkFailure(const QString& localName, QString* description = nullptr);

    // From now on statements of this connection may only read: anything else (writes, schema
    // changes, ATTACH, PRAGMA, transactions) is refused when it is prepared. For conditions a user types.
    void allowReadingOnly();

    // Until the limit is lifted (0 ms), a statement of this connection still running `ms` after the
    // limit was set is ended (SQLite's interrupt): for conditions a user types, which can run forever
    // (a recursive query). timeLimitReached() tells whether the last limit ended a statement.
    void limitRunTime(int ms);
    bool timeLimitReached() const;

    // The day SQL's clock_today() gives on this connection: another program's day (the report
    // process takes the requesting program's); an invalid date returns to the clock's today.
    void setToday(const QDate& day);

    friend bool operator==(const Database& a, const Database& b) { return a.mConn == b.mConn; }

private:
    friend class Workspace;
    friend class StatementTurns;
    friend class SpillEarly;
    explicit Database(std::shared_ptr<detail::Connection> conn) : mConn(std::move(conn)) {}
    detail::Connection& conn(const char* operation) const;
    void checkLinkTarget(const QString& connect, const QString& sourceTable);
    void checkStoredText(const SqlFragment& statement);

    std::shared_ptr<detail::Connection> mConn;
    int mRecordsAffected = 0;
};

// A session of one user; transactions span every database open in it. A cheap handle.
class Workspace {
public:
    Workspace() = default;

    QString name() const;
    QString userName() const;
    bool isValid() const { return mState != nullptr; }

    Database openDatabase(const QString& path, bool exclusive = false, bool readOnly = false);
    // The databases open in this workspace, in the order opened.
    QList<Database> databases() const;
    // A new, empty database file; error 3204 when the file exists.
    Database createDatabase(const QString& path);

    // Write transactions: each database of the workspace joins at its first statement inside the
    // transaction with BEGIN IMMEDIATE (the write lock at once); deeper levels are savepoints.
    // Commit or roll back without one: error 3034.
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionLevel() const;

    // Closes every database opened in this workspace.
    void close();

private:
    friend class DBEngine;
    friend class Database;
    Workspace(std::shared_ptr<detail::EngineState> engine, std::shared_ptr<detail::WorkspaceState> state)
        : mEngine(std::move(engine)), mState(std::move(state))
    {
    }
    std::shared_ptr<detail::EngineState> mEngine;
    std::shared_ptr<detail::WorkspaceState> mState;
};

// Work for when this thread's open transactions have all ended, committed or rolled back, and their
// locks are let go: what a unit of work has to tell a person is told after it, never while every
// other workstation's save waits on its lock. The work runs in the order given, right after the
// last COMMIT or ROLLBACK, and leaves the engine's errors and the current error as they were before
// it ran. What it throws goes to the failure report (setAfterTransactionFailureReport) and the next
// work runs. A unit left by a failure (the last Transaction rolled back as an exception unwinds
// through it) has its work held for the failure's handler: it runs once the handler has shown its
// report (the end of the first box or window opened after it, WaitingForPerson) or, when the handler
// shows none, at the next turn of the event loop. False, taking nothing, when no transaction is open
// on this thread: the caller does it now.
bool afterTransaction(std::function<void()> work);

// What reports a failure that work after a transaction lets out (the program's error box); without
// one it is logged. Returns the report it replaces.
using AfterTransactionFailureReport = std::function<void(std::exception_ptr failure)>;
AfterTransactionFailureReport setAfterTransactionFailureReport(AfterTransactionFailureReport report);

// A box or window waiting for a person, for as long as it lives (the prompt and modal seams hold
// one while they show): work held for a failure's handler waits until the first one opened after it
// has gone, so the handler's report comes first.
class WaitingForPerson {
public:
    WaitingForPerson();
    WaitingForPerson(const WaitingForPerson&) = delete;
    WaitingForPerson& operator=(const WaitingForPerson&) = delete;
    ~WaitingForPerson();
};

// Runs the work held for a failure's handler now (a handler that reported without a box).
void runHeldAfterTransaction();

// Rolls back on scope exit unless committed.
class Transaction {
public:
    explicit Transaction(Workspace workspace);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Workspace mWorkspace;
    bool mActive = false;
    int mUncaught = 0; // exceptions in flight when it began: more at its end is a failure leaving it
};

} // namespace platform::engine
