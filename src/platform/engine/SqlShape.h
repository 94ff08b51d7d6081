#pragma once

#include <QString>
#include <QStringList>

namespace platform::engine::detail {

// What the engine needs to know of a statement's text to key its rows: the one table it reads and
// where its select list and FROM clause stand. Only a plain single-table SELECT is keyable.
struct SqlShape {
    QString firstWord;     // upper-cased: SELECT, INSERT, DELETE, ...
    bool bareName = false; // the whole text is one table name
    bool keyable = false;
    QString table;         // unquoted
    QString alias;         // unquoted, empty when none
    qsizetype selectBegin = 0, selectEnd = 0; // the select list
    qsizetype fromBegin = 0;                  // the FROM keyword
    qsizetype tableBegin = 0, tableEnd = 0;   // the table name token
    qsizetype afterTable = 0;                 // after the table name and its alias
    int selectParams = 0;       // "?" inside the select list
    bool orderNeedsList = false; // ORDER BY names a select-list alias or position
    bool hasOrder = false;
    bool hasLimit = false;
    qsizetype orderBegin = -1;  // the ORDER keyword
    // The ORDER BY when it is only plain column names, each ascending: the columns, unquoted.
    QStringList orderColumns;
};

SqlShape analyzeSql(const QString& sql);

} // namespace platform::engine::detail
