#pragma once

// Inside of Recordset, shared with Database, which builds it.

#include "platform/engine/Connection.h"
#include "platform/engine/FieldTypes.h"
#include "platform/engine/Recordset.h"

#include <QHash>

#include <cstring>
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
    bool textAsStored = false; // a text field (or an expression): a text cell is shown as stored
};

// The row keys in recordset order; clones share them.
struct KeySet {
    ~KeySet();
    std::vector<qint64> keys;
    std::weak_ptr<Connection> conn; // takes the buffer back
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
    QString keyCollectSql;   // when the keys are wanted in key order: all of them in one step (any order)
    QVariantList keyValues;
    QString fetchInSql;      // rows by listed keys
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
};

} // namespace detail

struct Recordset::Impl {
    using Plan = detail::Plan;
    enum State { Bof, Row, Eof };
    enum FindDirection { FindFirst, FindNext, FindLast, FindPrevious };
    static constexpr int kWindow = 200;      // keys listed in one fetch
    static constexpr int kJumpWindow = 16;   // rows fetched around a jump (find, bookmark)
    static constexpr int kRangeWindow = 1600; // at most, for a range of ascending keys read in order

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
    mutable size_t nextNameHit = 0; // where fieldIndex looks first

    int cacheStart = 0;
    int cacheCount = 0;
    int cacheWindow = 0; // rows of the last window: it grows while the rows are read in order
    // Fetched rows as stored values, each cell converted once per window; buffers kept between windows.
    std::vector<QVariant> cacheValues; // row after row
    std::vector<char> cachePresent;    // 0: the row was deleted by another user
    std::vector<std::pair<qint64, int>> cacheByKey;
    // Reading on in an order of plain columns: the first sort column's value (as stored) of the row
    // at seekPos, and how many rows up to it, in order, hold that value. The next page seeks from it.
    struct StoredValue {
        int type = 0; // 0: none
        QByteArray bytes;
    };
    int seekPos = -1;
    qint64 seekKey = 0;
    int seekTies = 0;
    StoredValue seekValue;
    StoredValue runValue;

    // The positions that met the last find's criteria, kept while the criteria, the key set and
    // the data are unchanged (FindNext after FindFirst reads no rows again).
    struct FindMatches {
        QString sql;
        QVariantList values;
        quint64 keysVersion = 0;
        std::weak_ptr<const detail::KeySet> keys;
        qint64 dataVersion = -1; // of the rows' database file: commits here and by other connections
        qint64 changes = -1;     // rows this connection changed (in a transaction too)
        std::vector<int> positions; // ascending
    };
    FindMatches findCache;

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
    // Catches up with a clone's added or deleted rows; nearly always there are none.
    void sync()
    {
        if (keys && seenVersion != keys->version)
            resync();
    }
    void resync();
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
    // A caller reading field after field asks in the same order row after row: the name after the
    // last one found is tried first, here, and the others out of line.
    int fieldIndex(const QString& name) const
    {
        const auto& hits = plan->nameHits;
        if (nextNameHit < hits.size()) {
            const auto& hit = hits[nextNameHit];
            if (hit.data == name.constData() && hit.text.size() == name.size() &&
                std::memcmp(hit.text.constData(), name.constData(), size_t(name.size()) * sizeof(QChar)) == 0) {
                ++nextNameHit;
                return hit.index;
            }
        }
        return findFieldIndex(name);
    }
    int findFieldIndex(const QString& name) const;
    void loadWindow();
    void fillSlot(sqlite3_stmt* stmt, int slot);
    void readPage(int start, int m);
    void fetchListed(int start, int m);
    const QVariant* currentRow(const char* operation);
    // The stored value of the current row's field when it is in the fetched window and nothing is
    // pending: the common read while scanning, without the checks of a move or a fetch.
    const QVariant* cachedCell(int index) const
    {
        if (editMode != dbEditNone || state != Row || deletedCurrent || !keys || seenVersion != keys->version)
            return nullptr;
        const int slot = pos - cacheStart;
        if (slot < 0 || slot >= cacheCount || !cachePresent[static_cast<size_t>(slot)])
            return nullptr;
        return &cacheValues[static_cast<size_t>(slot) * plan->fields.size() + static_cast<size_t>(index)];
    }
    // A fetched text cell shown as stored: what a caller reading a text field gets, without a copy
    // or a conversion on the way.
    const QVariant* storedText(int index) const
    {
        if (static_cast<size_t>(index) >= plan->fields.size() || !plan->fields[static_cast<size_t>(index)].textAsStored)
            return nullptr;
        const QVariant* cell = cachedCell(index);
        return cell && cell->metaType() == QMetaType::fromType<QString>() ? cell : nullptr;
    }
    // Reading on through a keyed set with nothing pending: the move without the checks of the
    // others. False when the full move is needed.
    bool stepForward()
    {
        if (plan->kind == Plan::Streaming || !keys || seenVersion != keys->version || state != Row || deletedCurrent ||
            editMode != dbEditNone)
            return false;
        const int n = static_cast<int>(keys->keys.size());
        if (++pos < n) {
            currentKey = keys->keys[static_cast<size_t>(pos)];
        } else {
            state = Eof;
            pos = n;
        }
        return true;
    }
    int lookUpField(const QString& name) const;
    std::vector<QVariant> currentValues(const char* operation);
    QVariant rawValue(int index);
    QVariant value(int index);
    void setField(int index, const QVariant& value);
    bool wouldChange(int index, const QVariant& value);
    void edit();
    void addNew();
    void update();
    void cancelUpdate();
    void deleteRecord();
    void appendUnchangedCondition(QString& sql, QVariantList& values, const std::vector<QVariant>& original) const;
    bool find(const Criteria& criteria, FindDirection direction);
    const std::vector<int>& findPositions(const SqlFragment& where);
    Bookmark bookmark();
    void setBookmark(const Bookmark& b);
    std::unique_ptr<Impl> clone() const;
    void readKeys();
    void requery();
    void openStream();
    void stepStream();
};

} // namespace platform::engine
