#pragma once

// How a recordset reads and writes its rows: what Database works out when it opens one, and the
// keys and temporary tables the recordset and its clones share.

#include "platform/engine/FieldTypes.h"
#include "platform/engine/OwnChanges.h"
#include "platform/engine/RowLedger.h"
#include "platform/engine/WrittenWhole.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::engine {

namespace detail {

class Connection;

// Keys listed in one fetch of rows.
inline constexpr int kFetchWindow = 200;

struct FieldMeta {
    QString name;
    ColumnType type;
    QString table;  // the table the value comes from, when it is a column
    QString column; // that column
    bool updatable = false;
    bool textAsStored = false; // a text field (or an expression): a text cell is shown as stored
    int tableColumn = -1; // the column's place in the keyed table: where a change's values are read
    bool realAffinity = false; // a REAL column: a record keeps its whole numbers as integers, a read gives reals
};

// A recordset reading a key set (a recordset and each of its clones): what it holds of the rows, as
// it read them, the others read as it did (Recordset.cpp).
struct KeySetReader {
protected:
    ~KeySetReader() = default;
};

struct Plan;

// The row keys in recordset order; clones share them, what this workstation last showed or wrote of
// each row (the ledger), the rows written here no window held, and the program's own changes.
struct KeySet {
    ~KeySet();
    std::vector<qint64> keys;
    // The recordsets reading these keys (a recordset and its clones), each while it does.
    std::vector<KeySetReader*> readers;
    std::weak_ptr<Connection> conn; // takes the buffer back
    std::shared_ptr<Plan> plan;
    bool ascending = true;
    quint64 version = 0;
    mutable std::unordered_map<qint64, int> index;
    mutable quint64 indexVersion = ~quint64(0);
    // What a write, delete or check of each row must still find.
    RowLedger ledger;
    // Rows written here that no window held, for the first window to fetch them.
    WrittenWhole whole;
    // The program's own changes of the rows, noted within their unit.
    OwnChanges changes;
    // Told of the program's own changes by the connection (rows keyed on a table's own keys).
    bool holding = false;

    int position(qint64 key) const; // -1 when not in the set
    void append(qint64 key);
    void erase(int pos);
};

// A query's rows copied into a temporary table (joins, groups): dropped with the last recordset.
struct TempTable {
    ~TempTable();
    std::weak_ptr<Connection> conn;
    QString name;
};

// How a recordset reads and writes its rows; shared by clones.
struct Plan {
    enum Kind { Keyed, Materialized, Streaming } kind = Keyed;
    int type = 0; // a RecordsetType
    bool updatable = false;
    QString keySql;          // the keys, in order, in its last column
    QString keyCollectSql;   // when the keys are wanted in key order: all of them in one step (any order)
    QVariantList keyValues;
    QString fetchInSql;      // rows by listed keys
    QString fetchOneSql;     // the row of one key
    QString fetchRangeSql;   // rows by a key range
    QString pageSql;         // ordered by plain columns: the next rows after a key's row, in order
    QString pageSeekSql;     // the same from a value of the first sort column on
    QVariantList pageValues; // its values before the key and the number of rows
    QVariantList selectValues; // values of placeholders in the select list
    QString findSql;         // "SELECT key FROM (...) WHERE " + criteria
    QString tableSql;        // the table written to, quoted
    QByteArray schema = "main"; // the database holding the rows (a link's attached one, temp)
    QString fillSql;         // materialized: refills the temporary table
    QVariantList fillValues;
    QString streamSql;       // forward-only
    std::vector<FieldMeta> fields;
    QByteArray keyedTable;   // keyed: the table as SQLite names it in a change (own changes)
    QHash<QString, int> fieldByName; // the names as declared (the first of equal ones)
    // Names asked for lately, by where their text lies: a caller reading field after field by name
    // passes the same strings row after row. The text is kept to check that it is still the same.
    struct NameHit {
        const QChar* data;
        QString text;
        int index;
    };
    std::vector<NameHit> nameHits;
    std::shared_ptr<TempTable> temp;
    QHash<QByteArray, QString> insertSql; // by the mask of fields given
    // Every field is a plain column of the keyed table (none computed, none from another table):
    // when the table has no generated columns either, an added row is taken as the insert stores it
    // (the pre-update hook gives its record) instead of being read again by its key. rowFromInsert:
    // -1 until the first insert finds out; insertColumns: the fields' places in the table;
    // insertReal: whether each is a REAL column.
    bool plainColumns = false;
    int rowFromInsert = -1;
    std::vector<int> insertColumns;
    std::vector<char> insertReal;
};

} // namespace detail

} // namespace platform::engine
