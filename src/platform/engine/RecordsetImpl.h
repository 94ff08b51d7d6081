#pragma once

// Inside of Recordset, shared with Database, which builds it.

#include "platform/engine/Connection.h"
#include "platform/engine/FieldTypes.h"
#include "platform/engine/Recordset.h"

#include <QHash>

#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;

namespace platform::engine {

namespace detail {

struct FieldMeta {
    QString name;
    ColumnType type;
    QString table;  // the table the value comes from, when it is a column
    QString column; // that column
    bool updatable = false;
};

// The row keys in recordset order; clones share them.
struct KeySet {
    ~KeySet();
    std::vector<qint64> keys;
    bool ascending = true;
    quint64 version = 0;
    mutable std::unordered_map<qint64, int> index;
    mutable quint64 indexVersion = ~quint64(0);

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
    int type = dbOpenDynaset;
    bool updatable = false;
    QString keySql;          // the keys, in order, in its last column
    QVariantList keyValues;
    QString fetchInSql;      // rows by listed keys
    QString fetchRangeSql;   // rows by a key range
    QVariantList selectValues; // values of placeholders in the select list
    QString findSql;         // "SELECT key FROM (...) WHERE " + criteria
    QString tableSql;        // the table written to, quoted
    QString fillSql;         // materialized: refills the temporary table
    QVariantList fillValues;
    QString streamSql;       // forward-only
    std::vector<FieldMeta> fields;
    std::shared_ptr<TempTable> temp;
    QHash<QByteArray, QString> insertSql; // by the mask of fields given
};

} // namespace detail

struct Recordset::Impl {
    using Plan = detail::Plan;
    enum State { Bof, Row, Eof };
    enum FindDirection { FindFirst, FindNext, FindLast, FindPrevious };
    static constexpr int kWindow = 200;
    static constexpr int kJumpWindow = 16;

    ~Impl();

    std::shared_ptr<detail::Connection> conn;
    std::shared_ptr<Plan> plan;
    std::shared_ptr<detail::KeySet> keys;
    quint64 seenVersion = 0;
    State state = Bof;
    int pos = -1;
    qint64 currentKey = 0;
    bool deletedCurrent = false; // the current record was deleted here
    bool noMatch = false;
    int findsSinceChange = 0;

    int cacheStart = 0;
    int cacheCount = 0;
    // Fetched rows kept as SQLite gave them, text in one buffer: converted only when a field is read.
    struct Cell {
        qint64 integer = 0;
        double real = 0;
        qint32 offset = 0;
        qint32 length = 0;
        int type = 5; // SQLITE_NULL
    };
    std::vector<Cell> cacheCells; // row after row
    std::vector<char> cacheText;
    std::vector<char> cachePresent; // 0: the row was deleted by another user

    int editMode = dbEditNone;
    std::vector<QVariant> editValues;
    std::vector<QVariant> editOriginal; // the row as Edit read it: Update compares against these
    std::vector<char> editChanged;
    qint64 editKey = 0;
    qint64 currentKeyForWrite = 0;
    Bookmark lastModified;

    sqlite3_stmt* stream = nullptr;
    std::vector<QVariant> streamRow;
    bool streamRowValid = false;
    int streamRows = 0;

    [[noreturn]] void fail(int number, const QString& description, const char* operation) const;
    void sync();
    void keepOnlyCurrentRow(int newPos);
    int count() const;
    bool isBof() const;
    bool isEof() const;
    bool hasCurrent() const;
    void goTo(int p);
    void endEditForMove();
    void requireScrollable(const char* operation) const;
    void requireCurrent(const char* operation);
    void requireUpdatable(const char* operation) const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(int rows);
    int absolutePosition() const;
    void setAbsolutePosition(int position);
    int recordCount() const;
    int fieldIndex(const QString& name) const;
    void loadWindow();
    const Cell* currentRow(const char* operation);
    QVariant cellValue(const Cell& cell) const;
    std::vector<QVariant> currentValues(const char* operation);
    QVariant rawValue(int index);
    QVariant value(int index);
    void setField(int index, const QVariant& value);
    void edit();
    void addNew();
    void update();
    void cancelUpdate();
    void deleteRecord();
    void appendUnchangedCondition(QString& sql, QVariantList& values, const std::vector<QVariant>& original) const;
    bool find(const Criteria& criteria, FindDirection direction);
    Bookmark bookmark();
    void setBookmark(const Bookmark& b);
    std::unique_ptr<Impl> clone() const;
    void readKeys();
    void requery();
    void openStream();
    void stepStream();
};

} // namespace platform::engine
