#pragma once

// A demo installation grown to an agency's detail counts (bench/grow.sql: ~15 qualifications, ~30
// training rows, ~10 experience rows a person, a unit ZQBIG of a tenth of the persons), of the size
// given on the command line (--persons=N, taken out of argv before the benchmark library reads it;
// --grown=PATH takes an installation grown before: its folder or its Zefra.mdb).
#include "BenchMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace bench {

inline int& grownPersons()
{
    static int persons = 2000;
    return persons;
}

// An installation grown before (--grown=<its folder or its Zefra.mdb>), used in place of growing
// one: only read, never opened by the program.
inline QString& grownGiven()
{
    static QString path;
    return path;
}

// The grown database given: the Zefra.mdb of the folder given, or the file given.
inline QString grownDatabaseGiven()
{
    const QFileInfo given(grownGiven());
    return given.isDir() ? QDir(given.absoluteFilePath()).filePath(QStringLiteral("Zefra.mdb")) : given.absoluteFilePath();
}

// Takes --persons=N and --grown=PATH out of the arguments.
inline void takePersonsArgument(int& argc, char** argv)
{
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--persons=", 10) == 0)
            grownPersons() = std::max(10, std::atoi(argv[i] + 10));
        else if (std::strncmp(argv[i], "--grown=", 8) == 0)
            grownGiven() = QString::fromLocal8Bit(argv[i] + 8);
        else
            argv[out++] = argv[i];
    }
    argc = out;
}

// Writes a file's bytes to the disk, as SQLite syncs the files it writes.
inline void syncFile(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        ::fsync(f.handle());
}

// Runs a script on a file through SQLite alone; false (the error printed) when it fails.
inline bool runSqlite(const QString& path, const QByteArray& script)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
    char* error = nullptr;
    if (ok && sqlite3_exec(db, script.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), error ? error : "failed");
        ok = false;
    }
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

// A database file copied byte for byte over another (a file nobody has open), with the mode the
// program gives its databases.
inline bool copyDatabaseBytes(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    syncFile(to);
    return true;
}

// The grown installation, made once per process and removed at its end (hundreds of megabytes). One
// grown before is never written nor opened by the program: its Zefra.mdb is copied into a new
// installation of this build, whose workgroup file, reports database and registry.reg serve it, so
// the grown folder needs nothing beside its Zefra.mdb.
inline DemoInstallation& grownInstallation()
{
    static const std::unique_ptr<DemoInstallation> d([] {
        if (!grownGiven().isEmpty()) {
            DemoInstallation* made = makeInstallation(0, false);
            if (made->install.ok && !copyDatabaseBytes(grownDatabaseGiven(), made->install.applicationMdb)) {
                std::fprintf(stderr, "%s could not be copied\n", qPrintable(grownDatabaseGiven()));
                made->install.ok = false;
            }
            return made;
        }
        DemoInstallation* made = makeDemoInstallation(grownPersons());
        QFile grow(QStringLiteral(ZEFRA_BENCH_DIR "/grow.sql"));
        if (!grow.open(QIODevice::ReadOnly) || !runSqlite(made->install.applicationMdb, grow.readAll()))
            std::fprintf(stderr, "the installation could not be grown\n");
        return made;
    }());
    return *d;
}

} // namespace bench
