#pragma once

// A workstation that dies with kill -9 in the middle of a write transaction: its changed pages are
// already in the database file and the hot journal that undoes them lies beside it.

#include "support/ForkedChild.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sqlite3.h>

namespace testsupport {

// Adds `rows` rows of 2 kB to `table` (one text column) without committing, then kills itself.
// True when the database was left with a hot journal.
inline bool killWriterMidTransaction(const QString& database, const QString& table, int rows = 400)
{
    const pid_t child = startChild([&] {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return 1;
        // A tiny cache spills the changed pages into the database file before the commit.
        const QByteArray sql = "PRAGMA cache_size=2; PRAGMA cache_spill=ON; BEGIN IMMEDIATE;"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                               QByteArray::number(rows) + ") INSERT INTO " + table.toUtf8() +
                               " SELECT hex(randomblob(1000)) FROM n;";
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return 2;
        ::raise(SIGKILL);
        return 3;
    });
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL &&
           QFile(database + QStringLiteral("-journal")).size() > 0;
}

// Another tool switches the database to WAL mode, commits `rows` rows into a new table w (one column
// x) and is killed: the rows stand in the -wal file only. True when it left them there.
inline bool killToolInWalMode(const QString& database, int rows = 50)
{
    const pid_t tool = startChild([&] {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return 1;
        sqlite3_busy_timeout(db, 5000);
        const QByteArray sql = "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE w (x);"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                               QByteArray::number(rows) + ") INSERT INTO w SELECT i FROM n;";
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return 2;
        ::raise(SIGKILL);
        return 3;
    });
    int status = 0;
    ::waitpid(tool, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && QFile(database + QStringLiteral("-wal")).size() > 0;
}

} // namespace testsupport
