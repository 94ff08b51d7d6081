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
    // The select list is only columns: "*", "t.*", "c" or "t.c", each perhaps with an alias.
    bool plainSelectList = false;
    bool orderNeedsList = false; // ORDER BY names a select-list alias or position
    bool hasOrder = false;
    bool hasLimit = false;
    qsizetype orderBegin = -1;  // the ORDER keyword
    // The ORDER BY when it is only plain column names, each ascending: the columns, unquoted.
    QStringList orderColumns;
};

SqlShape analyzeSql(const QString& sql);

// Where the values bound to a statement that writes (INSERT, REPLACE, UPDATE) go: for each "?" in
// order, whether it is stored in a column (a SET assignment, a VALUES row, an INSERT's select list)
// or only read (a WHERE condition), and the column: by name, or by its place among the table's
// columns (an INSERT without a column list). Not `understood` when the statement is of another kind
// or its placeholders are named or numbered.
struct StoredParameter {
    bool stored = false;
    QString column;     // unquoted; empty with a place
    int place = -1;     // the column's place in the table, when the statement gives no name
};
struct WriteShape {
    bool understood = false;
    QString table;      // unquoted
    QList<StoredParameter> parameters;
};
WriteShape analyzeWrite(const QString& sql);

} // namespace platform::engine::detail
