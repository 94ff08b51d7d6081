#pragma once

#include "platform/engine/Database.h"

#include <QString>
#include <QStringList>

#include <functional>

// Taking an export file into the application database: the file is checked before anything is
// attached, the merge runs in one transaction and answers each refused row in the file.
namespace zefra::exchange {

inline const QString gsImport_NotAnExport =
    QStringLiteral("This is not an Zefra export file. Please select the correct file or Cancel.");

// What the check of a chosen file found. ok false: `message` says why (nothing was changed).
struct ExportFileCheck {
    bool ok = false;
    bool individual = false; // a table name holds "_IP15"
    QString message;
};
// Opens the file read-only on a connection of its own (no triggers or views, quick_check first).
// `turn`, when given, is called now and then while the file is read. NamesOnly: what a file checked
// before holds, read from its table names; its pages, hundreds of megabytes, are not read again.
enum class FileCheck { EveryPage, NamesOnly };
ExportFileCheck gImport_CheckFile(const QString& path, const std::function<void()>& turn = {},
                                  FileCheck depth = FileCheck::EveryPage);

// The unit that an individual import writes into its persons.
struct OrgUnit {
    QString state;
    QStringList levels; // four
};

struct ImportResult {
    bool failed = false;
    QString message; // the failure's text
    int added = 0;
    int alreadyPresent = 0; // rows answered "Record already in database."
    int refused = 0;        // every other answered row: not imported
};

// The import's closing words: plain success only when no row was refused; otherwise how many were
// and where each one's reason stands (the UpdateMsg column of its table in the file).
struct ImportEndMessage {
    QString text;
    bool rowsRefused = false;
};
ImportEndMessage gImport_EndMessage(int refused, const QString& file);

// The file's tables held to this database before anything is backed up or copied: every table one
// the installation imports, each column one its target has, an individual export whole, a regular
// one with its persons wherever it holds their records. Empty, or the refusal to show (it names the
// table or column).
QString gsImport_FileRefusal(platform::engine::Database& db, const QString& file, bool individual);

// The merge into `db`. Regular: the tables of the local catalogue plus the station pair, by
// import priority; individual: the sixteen tables (and the code tables a file carries), with `unit`
// written into the persons. Each row not taken is answered in the file's UpdateMsg and counted.
// `progress`, when given, hears how far the merge has come in the file's rows, of all: a row counts
// half once checked and whole once taken (added or answered), so the count moves while a large
// table is checked too.
using ImportProgress = std::function<void(qint64 rows, qint64 total)>;
ImportResult gImport_Merge(platform::engine::Database& db, const QString& file, bool individual, const OrgUnit& unit,
                           const ImportProgress& progress = {});

// Tables an import never writes: the permissions, organisation-level access and settings.
bool gbImport_IsProtectedTable(const QString& table);

} // namespace zefra::exchange

namespace zefra::exchange {

// A copy of the open database's file, byte for byte (the database stays open, exclusively held or
// not; no other connection commits into the copy), put in place of `backupPath` only when whole.
// The backup is the program's own: a link, a FIFO, a folder or a hard link at its name is refused
// with 75, named, never followed nor replaced.
// `progress`, when given, hears the bytes written so far of the database's size.
void gImport_Backup(platform::engine::Database& db, const QString& backupPath,
                    const std::function<void(qint64 done, qint64 total)>& progress = {});

} // namespace zefra::exchange
