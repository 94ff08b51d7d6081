#pragma once

#include "platform/engine/Database.h"

#include <QList>
#include <QString>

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

// A finished "<file>.part" put in place of the file: the file is replaced whole or not at all.
void gExchange_ReplaceWithPart(const QString& part, const QString& file);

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
