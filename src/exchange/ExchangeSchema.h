#pragma once

#include "platform/engine/Database.h"

#include <QList>
#include <QString>

namespace platform::engine {
class ReplacedFile;
}

// What the exchange reads of a table's columns: names, declared types and defaults, in order.
namespace zefra::exchange {

struct ColumnInfo {
    QString name;
    QString type;
    QString defaultSql; // the schema's default expression, empty without one
};

// The columns of `table` in the attached database `schema` ("main", or an export file's alias).
QList<ColumnInfo> gExchange_Columns(platform::engine::Database& db, const QString& schema, const QString& table);

// The tables of an attached database in the order the file lists them.
QStringList gExchange_Tables(platform::engine::Database& db, const QString& schema);

// A finished "<file>.part" put in place of the file by one rename over it, keeping the mode (and the
// owner and group, where it may) of the file it replaces: the file is replaced whole or not at all.
// `taken`: the file the user chose, as taken for the replacement (DBEngine::takeReplacedFile), whose
// rename it makes.
void gExchange_ReplaceWithPart(const QString& part, const QString& file, platform::engine::ReplacedFile* taken = nullptr);

// Why `file` cannot be written where it lies, naming it and the place that refuses: its folder takes
// no new file (the work file, the journal) or, with checkFile, the file itself takes no write. Empty
// when neither refuses. Such a refusal is error 75 (70 says the file is in use).
QString gsExchange_WriteRefusal(const QString& file, bool checkFile);

// The failure of a write into `workFile`, which takes the place of the file the user chose (`file`)
// once whole, told with that file and the disk or folder that refused it, never with the work file
// or the database the statement ran on. Called while the work file still holds its room on the disk;
// `needed`, when known, is the room the whole file needs (a work file SQLite emptied as it failed).
struct ExchangeFailure {
    int number = 0;
    QString description;
};
ExchangeFailure gExchange_WorkFileFailure(int number, const QString& description, const QString& file, const QString& workFile,
                                          qint64 needed = 0);

// An engine error as the exchange reports it: the number with one leading blank, " : ", the text.
QString gsExchange_ErrorText(int number, const QString& description);

// Attaches a file under an alias for the scope (bound path, so any file name works).
class AttachedFile {
public:
    AttachedFile(platform::engine::Database& db, const QString& path, const QString& alias);
    ~AttachedFile();
    AttachedFile(const AttachedFile&) = delete;
    AttachedFile& operator=(const AttachedFile&) = delete;
    void detach();

private:
    platform::engine::Database& mDb;
    QString mAlias;
    bool mAttached = false;
};

} // namespace zefra::exchange
