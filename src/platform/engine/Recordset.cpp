#include "platform/engine/Recordset.h"

#include "platform/engine/Connection.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/PreUpdateHook.h"
#include "platform/engine/RecordsetPlan.h"
#include "platform/runtime/TextRules.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace platform::engine {

using detail::Connection;
using detail::Op;
using detail::sameAsRead;
using detail::Stmt;

// The inside of a recordset: its plan, its place in the keys, the fetched rows and the edit buffer.
struct Recordset::Impl : detail::KeySetReader {
    using Plan = detail::Plan;
    enum State { Bof, Row, Eof };
    enum FindDirection { FindFirst, FindNext, FindLast, FindPrevious };
    static constexpr int kWindow = detail::kFetchWindow;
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
    // A fetched row of the window: not found (deleted by another user), as read, or to be read again
    // at its next use (written here or by a clone, or refused as changed).
    enum RowState : char { RowAbsent = 0, RowRead = 1, RowStale = 2 };
    // Fetched rows as stored values, each cell converted once per window; buffers kept between windows.
    std::vector<QVariant> cacheValues; // row after row
    std::vector<char> cachePresent;    // a RowState per row
    std::vector<std::pair<qint64, int>> cacheByKey;
    std::vector<int> slotsToFetch;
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
    // The insert of the last add and the fields it gave.
    QString lastAddSql;
    std::vector<char> lastAddChanged;
    qint64 editKey = 0;
    qint64 currentKeyForWrite = 0;
    Bookmark lastModified;

    // The program's own changes of rows the key set's recordsets hold, noted within the statement
    // that makes them (the key set keeps them) and taken as read when its unit ends committed: each
    // column of a held row (fetched, written here, kept as shown, being edited) that still holds
    // what the change found takes what it left; a column another workstation changed keeps the
    // value read, so the row's write is still refused.
    static void noteOwnChange(detail::KeySet& keys, sqlite3* db, const char* schema, const char* table, qint64 key, int level,
                              quint64 statement);
    static void settleOwnChanges(detail::KeySet& keys, detail::OwnChangesEnd how, quint64 statement, int level);

    sqlite3_stmt* stream = nullptr;
    std::vector<QVariant> streamRow;
    bool streamRowValid = false;
    int streamRows = 0;

    [[noreturn]] void fail(int number, const QString& description, const char* operation) const;
    // The key set read, this recordset one of its readers.
    void useKeys(std::shared_ptr<detail::KeySet> fresh);
    // What the key set keeps of what this workstation showed and wrote.
    detail::RowLedger& ledger() const { return keys->ledger; }
    static Impl* reader(detail::KeySetReader* r) { return static_cast<Impl*>(r); }
    // The rows of positions [from, to) of the window that another reader of the key set holds as it
    // read them are taken as it read them: what a clone shows (a grid) is what this recordset read.
    void adoptHeld(int from, int to);
    // ---- Rows as this workstation last showed or wrote them (the key set's ledger) ----
    // 3197 when the row's base (what this workstation last showed or wrote of it) differs from
    // these values (those the write is about to compare with).
    void requireAsShown(qint64 key, const std::vector<QVariant>& values, const char* operation) const;
    // Work that may be refused (3197): the rows it was about take what is stored at the next re-read.
    template <typename Work>
    void refusedRowsRebased(const std::vector<qint64>& rows, Work&& work);
    // The refused rows still among the keys take what is stored now.
    void rebaseRefused();
    void keepAsShown(const QList<Bookmark>& rows);
    // The cells of the fields given (null: every field) of the current row were shown as this
    // recordset's window holds it: they are what its writes are judged by from now on.
    void shownAgain(const std::vector<char>* fields);
    std::vector<char> shownFields; // shownAgain's fields, kept between calls
    // The row of the key as stored now (within the caller's unit); false when stored no more.
    bool readStored(qint64 key, std::vector<QVariant>& out);
    // The rows of the keys as stored now, a fetch window at a time; a row stored no more is passed over.
    void readStoredRows(const std::vector<qint64>& wanted, const std::function<void(qint64 key, const QVariant* row)>& each);
    // Whether an added row can be taken as its insert stores it: every field a plain column of the
    // keyed table, which has no generated columns (Plan::rowFromInsert).
    bool rowFromInsert();
    // The insert that gives the fields of the mask ('1': given), made once per plan.
    QString insertSqlFor(const QByteArray& mask);
    // The windows holding the row take these values as read (null: stored no more); whether any held it.
    bool holdEverywhere(qint64 key, const QVariant* values);
    // The windows holding the row take the values of these fields (by field).
    void holdCellsEverywhere(qint64 key, const QVariant* values, const std::vector<char>& fields);
    // The row was written here: what the write left (read again within its unit) is the row as
    // read for every reader, held in its window, its base, or kept for the first to fetch it.
    // Null values: the row is stored no more.
    void rowWrittenHere(qint64 key, const std::vector<QVariant>* values);
    // A row added here, known by the digests of what it holds, not by its values: a window that
    // reaches it reads it as stored.
    void rowAddedHere(qint64 key, const std::vector<quint64>& digests);
    // The row left the rows: nothing is kept of it.
    void rowGone(qint64 key)
    {
        ledger().forget(key);
        keys->whole.drop(key);
    }
    // Writes within the caller's transaction that rolled back: the rows are read again.
    static void writesRolledBack(detail::KeySet& keys, const std::vector<qint64>& rows, const std::function<bool(qint64)>& writtenBefore);
    // The window's rows of positions [from, to) that were written here take the values written.
    void adoptWritten(int from, int to);
    // Runs work in the caller's transaction, else in a write transaction of its own.
    template <typename Work>
    void inWriteUnit(const QString& source, Work&& work);
    // The row at a position unchanged since read or shown (3197, 3167 when stored no more).
    void checkRowUnchanged(int position, const char* operation);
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
    bool keyStored(qint64 key);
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
    // Fetches the window's rows of the given slots by their keys; a row not found stays absent.
    void fetchSlots(const std::vector<int>& wanted);
    // The statement that fetches the rows of the listed keys (kWindow at most), for the caller to
    // step: the key in column 0, then the fields.
    Stmt fetchByKeys(const std::vector<std::pair<qint64, int>>& listed, const QString& source);
    // The window's rows to be read again, read (as a clone holds them, or as stored now).
    void readStale();
    // The row at a position as this recordset or a clone read it, else as stored now; false when it
    // is stored no more.
    bool rowAsRead(int position, std::vector<QVariant>& out);
    const QVariant* currentRow(const char* operation);
    // The stored value of the current row's field when it is in the fetched window and nothing is
    // pending: the common read while scanning, without the checks of a move or a fetch.
    const QVariant* cachedCell(int index) const
    {
        if (editMode != dbEditNone || state != Row || deletedCurrent || !keys || seenVersion != keys->version)
            return nullptr;
        const int slot = pos - cacheStart;
        if (slot < 0 || slot >= cacheCount || cachePresent[static_cast<size_t>(slot)] != RowRead)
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
    // The form the field stores the value in; fails as a write would (no such field, a field that
    // cannot be updated, a value it cannot hold).
    QVariant storedFormOf(int index, const QVariant& value) const;
    void setField(int index, const QVariant& value);
    bool wouldChange(int index, const QVariant& value);
    void edit();
    void addNew();
    void update();
    void cancelUpdate();
    void deleteRecord();
    void deleteRecords(const QList<Bookmark>& rows);
    // Each row as read and as shown before any goes, then all of them in one unit, or none.
    void deleteAsReadAll(const QList<Bookmark>& rows);
    static std::vector<qint64> keysOf(const QList<Bookmark>& rows)
    {
        std::vector<qint64> out;
        for (const Bookmark& b : rows) {
            if (b.valid)
                out.push_back(b.key);
        }
        return out;
    }
    void checkUnchanged();
    void checkUnchanged(const QList<Bookmark>& rows);
    // The rows at the positions left the key set (their delete committed, or their add rolled back).
    void eraseRows(std::vector<int> positions);
    void forgetRow(const Bookmark& row);
    void appendUnchangedCondition(QString& sql, QVariantList& values, const std::vector<QVariant>& original) const;
    // Deletes the row of the key when it still holds the values read; false when it does not.
    bool deleteAsRead(qint64 key, const std::vector<QVariant>& original);
    bool find(const Criteria& criteria, FindDirection direction);
    const std::vector<int>& findPositions(const SqlFragment& where);
    Bookmark bookmark();
    void setBookmark(const Bookmark& b);
    int positionOf(const Bookmark& b);
    std::unique_ptr<Impl> clone() const;
    void readKeys();
    void requery();
    void openStream();
    void stepStream();
};

// ---- Criteria -------------------------------------------------------------------------------

struct Criteria::Node {
    enum Kind { Leaf, And, Or } kind = Leaf;
    QString field;
    Op op = Equal;
    QVariant value;
    std::shared_ptr<const Node> left, right;
};

Criteria::Criteria(const QString& field, Op op, const QVariant& value)
{
    auto node = std::make_shared<Node>();
    node->field = field;
    node->op = op;
    node->value = value;
    mNode = std::move(node);
}

Criteria::Criteria(const Criteria& a, const Criteria& b, bool conjunction)
{
    auto node = std::make_shared<Node>();
    node->kind = conjunction ? Node::And : Node::Or;
    node->left = a.mNode;
    node->right = b.mNode;
    mNode = std::move(node);
}

namespace {

using FieldSql = std::function<QString(const QString&)>;
using TextField = std::function<bool(const QString&)>;

SqlFragment nodeSql(const std::shared_ptr<const Criteria::Node>& n, const FieldSql& fieldSql, const TextField& textField);

} // namespace

SqlFragment Criteria::toSql(const FieldSql& fieldSql, const TextField& textField) const
{
    return nodeSql(mNode, fieldSql, textField);
}

namespace {

SqlFragment nodeSql(const std::shared_ptr<const Criteria::Node>& n, const FieldSql& fieldSql, const TextField& textField)
{
    if (n->kind != Criteria::Node::Leaf) {
        const QList<SqlFragment> parts{nodeSql(n->left, fieldSql, textField), nodeSql(n->right, fieldSql, textField)};
        return n->kind == Criteria::Node::And ? SqlFragment::allOf(parts) : SqlFragment::anyOf(parts);
    }
    const QString column = fieldSql(n->field);
    // Text compares as the original engine did: without regard to case.
    const QString collate = n->value.typeId() == QMetaType::QString ? QStringLiteral(" COLLATE NOCASE") : QString();
    auto compare = [&](const char* op) {
        return SqlFragment(column + QLatin1Char(' ') + QLatin1String(op) + QStringLiteral(" ?") + collate, {n->value});
    };
    switch (n->op) {
    case Criteria::Equal:
        return compare("=");
    case Criteria::NotEqual:
        return compare("<>");
    case Criteria::Less:
        return compare("<");
    case Criteria::LessOrEqual:
        return compare("<=");
    case Criteria::Greater:
        return compare(">");
    case Criteria::GreaterOrEqual:
        return compare(">=");
    case Criteria::Like:
        return textField && textField(n->field) ? jetLikeText(column, n->value.toString()) : jetLike(column, n->value.toString());
    case Criteria::IsNull:
        return SqlFragment(column + QStringLiteral(" IS NULL"));
    case Criteria::IsNotNull:
        return SqlFragment(column + QStringLiteral(" IS NOT NULL"));
    }
    return {};
}

} // namespace

// ---- Field ----------------------------------------------------------------------------------

QString Field::name() const { return mRs->fieldName(mIndex); }
QVariant Field::value() const { return mRs->value(mIndex); }
void Field::setValue(const QVariant& value) { mRs->impl("Field.Value").setField(mIndex, value); }

int Field::type() const { return mRs->fieldType(mIndex); }

int Recordset::fieldType(int index) const
{
    auto& open = impl("Field.Type");
    if (index < 0 || index >= static_cast<int>(open.plan->fields.size()))
        open.fail(err::ItemNotFound, standardDescription(err::ItemNotFound), "Fields");
    const auto& f = open.plan->fields[static_cast<size_t>(index)];
    if (f.type.declared)
        return f.type.type;
    // An expression has no declared type: its value tells.
    const QVariant v = open.hasCurrent() ? open.rawValue(index) : QVariant();
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return dbLong;
    case QMetaType::Double:
        return dbDouble;
    case QMetaType::QByteArray:
        return dbLongBinary;
    default:
        return dbText;
    }
}

int Field::size() const
{
    const int t = type();
    const auto& f = mRs->impl("Field.Size").plan->fields.at(mIndex);
    return f.type.declared ? f.type.size : defaultSize(static_cast<DataType>(t));
}

QString Field::sourceTable() const { return mRs->impl("Field.SourceTable").plan->fields.at(mIndex).table; }
QString Field::sourceField() const { return mRs->impl("Field.SourceField").plan->fields.at(mIndex).column; }
bool Field::updatable() const { return mRs->impl("Field.DataUpdatable").plan->fields.at(mIndex).updatable; }

// ---- Recordset ------------------------------------------------------------------------------

Recordset::Recordset() = default;
Recordset::Recordset(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

Recordset Recordset::open(std::shared_ptr<Connection> conn, std::shared_ptr<detail::Plan> plan)
{
    auto impl = std::make_unique<Impl>();
    impl->conn = std::move(conn);
    impl->plan = std::move(plan);
    if (impl->plan->kind == Impl::Plan::Streaming)
        impl->openStream();
    else
        impl->readKeys();
    return Recordset(std::move(impl));
}
Recordset::Recordset(Recordset&& other) noexcept = default;
Recordset& Recordset::operator=(Recordset&& other) noexcept = default;
Recordset::~Recordset() = default;

Recordset::Impl& Recordset::impl(const char* operation) const
{
    if (!d || !d->conn || !d->conn->isOpen()) {
        const QString source = QStringLiteral("Recordset.") + QLatin1String(operation);
        if (d && d->conn)
            d->conn->fail(err::ObjectInvalid, standardDescription(err::ObjectInvalid), source);
        throw EngineError(err::ObjectInvalid, standardDescription(err::ObjectInvalid), source);
    }
    return *d;
}

bool Recordset::isOpen() const { return d && d->conn && d->conn->isOpen(); }
void Recordset::close() { d.reset(); }
int Recordset::type() const { return impl("Type").plan->type; }
bool Recordset::updatable() const { return impl("Updatable").plan->updatable; }
bool Recordset::bof() const { return impl("BOF").isBof(); }
bool Recordset::eof() const
{
    // The test of every scan loop: a keyed set in step with its clones needs none of the checks.
    if (d && d->conn && d->conn->isOpen() && d->plan->kind != Impl::Plan::Streaming && d->keys && d->seenVersion == d->keys->version)
        return d->state == Impl::Eof || (d->keys->keys.empty() && !d->deletedCurrent);
    return impl("EOF").isEof();
}
void Recordset::moveFirst() { impl("MoveFirst").moveFirst(); }
void Recordset::moveLast() { impl("MoveLast").moveLast(); }
void Recordset::moveNext()
{
    if (d && d->conn && d->conn->isOpen() && d->stepForward())
        return;
    impl("MoveNext").moveNext();
}
void Recordset::movePrevious() { impl("MovePrevious").movePrevious(); }
void Recordset::move(int rows) { impl("Move").move(rows); }
int Recordset::absolutePosition() const { return impl("AbsolutePosition").absolutePosition(); }
void Recordset::setAbsolutePosition(int position) { impl("AbsolutePosition").setAbsolutePosition(position); }
int Recordset::recordCount() const { return impl("RecordCount").recordCount(); }
int Recordset::fieldCount() const { return static_cast<int>(impl("Fields").plan->fields.size()); }
int Recordset::fieldIndex(const QString& name) const { return impl("Fields").fieldIndex(name); }
QString Recordset::fieldName(int index) const
{
    auto& open = impl("Field.Name");
    if (index < 0 || index >= static_cast<int>(open.plan->fields.size()))
        open.fail(err::ItemNotFound, standardDescription(err::ItemNotFound), "Fields");
    return open.plan->fields[static_cast<size_t>(index)].name;
}

Field Recordset::field(int index)
{
    auto& open = impl("Fields");
    if (index < 0 || index >= static_cast<int>(open.plan->fields.size()))
        open.fail(err::ItemNotFound, standardDescription(err::ItemNotFound), "Fields");
    return Field(this, index);
}

Field Recordset::field(const QString& name) { return Field(this, impl("Fields").fieldIndex(name)); }
QVariant Recordset::value(const QString& name) const
{
    // impl raises the error of a closed recordset
    auto& open = d && d->conn && d->conn->isOpen() ? *d : impl("Fields");
    const int index = open.fieldIndex(name);
    if (const QVariant* cell = open.storedText(index))
        return *cell;
    return open.value(index);
}
QVariant Recordset::value(int index) const
{
    if (d && d->conn && d->conn->isOpen()) {
        if (const QVariant* cell = d->storedText(index))
            return *cell;
    }
    return impl("Fields").value(index);
}
void Recordset::setValue(const QString& name, const QVariant& value)
{
    auto& open = impl("Fields");
    open.setField(open.fieldIndex(name), value);
}
void Recordset::checkValue(const QString& name, const QVariant& value) const
{
    const auto& open = impl("Fields");
    open.storedFormOf(open.fieldIndex(name), value);
}

bool Recordset::findFirst(const Criteria& c) { return impl("FindFirst").find(c, Impl::FindFirst); }
bool Recordset::findNext(const Criteria& c) { return impl("FindNext").find(c, Impl::FindNext); }
bool Recordset::findLast(const Criteria& c) { return impl("FindLast").find(c, Impl::FindLast); }
bool Recordset::findPrevious(const Criteria& c) { return impl("FindPrevious").find(c, Impl::FindPrevious); }
bool Recordset::noMatch() const { return impl("NoMatch").noMatch; }
Bookmark Recordset::bookmark() const { return impl("Bookmark").bookmark(); }
void Recordset::setBookmark(const Bookmark& b) { impl("Bookmark").setBookmark(b); }
int Recordset::positionOf(const Bookmark& b) const { return impl("Bookmark").positionOf(b); }
Recordset Recordset::clone() const { return Recordset(impl("Clone").clone()); }
void Recordset::requery() { impl("Requery").requery(); }
void Recordset::dropFetched()
{
    Impl& i = impl("DropFetched");
    if (i.editMode != dbEditNone)
        return;
    i.cacheCount = 0;
    // The clones show the same rows: they read them again too. What this workstation showed or
    // wrote of them stays what their writes are judged by, until it shows or writes them again.
    if (i.keys) {
        for (detail::KeySetReader* r : i.keys->readers)
            Impl::reader(r)->cacheCount = 0;
        i.keys->whole.clear();
        i.rebaseRefused();
    }
}
void Recordset::keepAsShown(const QList<Bookmark>& rows) { impl("KeepAsShown").keepAsShown(rows); }
void Recordset::shownAgain() { impl("KeepAsShown").shownAgain(nullptr); }
void Recordset::shownAgain(const QList<int>& fields)
{
    Impl& i = impl("KeepAsShown");
    i.shownFields.assign(static_cast<size_t>(fieldCount()), 0);
    for (const int f : fields) {
        if (f >= 0 && f < fieldCount())
            i.shownFields[static_cast<size_t>(f)] = 1;
    }
    i.shownAgain(&i.shownFields);
}
void Recordset::showFields(const void* viewer, const QList<int>& fields)
{
    Impl& i = impl("KeepAsShown");
    if (!i.keys)
        return;
    std::vector<char> shown;
    if (!fields.isEmpty()) {
        shown.assign(static_cast<size_t>(fieldCount()), 0);
        for (const int f : fields) {
            if (f >= 0 && f < fieldCount())
                shown[static_cast<size_t>(f)] = 1;
        }
    }
    i.ledger().view(viewer, std::move(shown));
}
void Recordset::checkUnchanged(const QList<Bookmark>& rows) const { impl("CheckUnchanged").checkUnchanged(rows); }
void Recordset::edit() { impl("Edit").edit(); }
void Recordset::addNew() { impl("AddNew").addNew(); }
void Recordset::update() { impl("Update").update(); }
void Recordset::cancelUpdate() { impl("CancelUpdate").cancelUpdate(); }
void Recordset::deleteRecord() { impl("Delete").deleteRecord(); }
void Recordset::deleteRecords(const QList<Bookmark>& rows) { impl("Delete").deleteRecords(rows); }
void Recordset::checkUnchanged() const { impl("CheckUnchanged").checkUnchanged(); }
void Recordset::forgetRow(const Bookmark& row) { impl("ForgetRow").forgetRow(row); }
int Recordset::editMode() const { return impl("EditMode").editMode; }
bool Recordset::wouldChange(const QString& name, const QVariant& value) const
{
    Impl& i = impl("Fields");
    return i.wouldChange(i.fieldIndex(name), value);
}
bool Recordset::editChanged() const
{
    const Impl& i = impl("EditMode");
    if (i.editMode == dbEditAdd)
        return true;
    return i.editMode == dbEditInProgress && std::any_of(i.editChanged.begin(), i.editChanged.end(), [](char c) { return c != 0; });
}
Bookmark Recordset::lastModified() const { return impl("LastModified").lastModified; }
bool Recordset::currentDeleted() const
{
    Impl& i = impl("Fields");
    if (i.plan->kind != Impl::Plan::Keyed || !i.plan->updatable)
        return false;
    i.sync();
    if (i.deletedCurrent)
        return true;
    return i.state == Impl::Row && !i.keyStored(i.currentKey);
}

// ---- Impl -----------------------------------------------------------------------------------


using detail::KeySet;

Recordset::Impl::~Impl()
{
    if (keys)
        std::erase(keys->readers, static_cast<detail::KeySetReader*>(this));
    if (stream)
        sqlite3_finalize(stream);
    if (conn)
        Connection::keepLarger(conn->spareValues, std::move(cacheValues));
}

void Recordset::Impl::fail(int number, const QString& description, const char* operation) const
{
    conn->fail(number, description, QStringLiteral("Recordset.") + QLatin1String(operation));
}

void Recordset::Impl::useKeys(std::shared_ptr<KeySet> fresh)
{
    if (keys)
        std::erase(keys->readers, static_cast<detail::KeySetReader*>(this));
    keys = std::move(fresh);
    if (keys)
        keys->readers.push_back(this);
}

void Recordset::Impl::adoptHeld(int from, int to)
{
    if (keys->readers.size() < 2)
        return;
    const size_t width = plan->fields.size();
    for (detail::KeySetReader* r : keys->readers) {
        Impl* other = reader(r);
        if (other == this)
            continue;
        other->sync();
        const int lo = std::max({from, cacheStart, other->cacheStart});
        const int hi = std::min({to, cacheStart + cacheCount, other->cacheStart + other->cacheCount});
        for (int p = lo; p < hi; ++p) {
            const auto theirs = static_cast<size_t>(p - other->cacheStart);
            const auto mine = static_cast<size_t>(p - cacheStart);
            // A row deleted meanwhile stays deleted here: its write reports it as such.
            if (other->cachePresent[theirs] != RowRead || cachePresent[mine] == RowAbsent)
                continue;
            std::copy_n(other->cacheValues.begin() + static_cast<std::ptrdiff_t>(theirs * width), width,
                        cacheValues.begin() + static_cast<std::ptrdiff_t>(mine * width));
            cachePresent[mine] = RowRead;
        }
    }
}

void Recordset::Impl::requireAsShown(qint64 key, const std::vector<QVariant>& values, const char* operation) const
{
    if (!ledger().agrees(key, values.data()))
        fail(err::WriteConflict, standardDescription(err::WriteConflict), operation);
}

template <typename Work>
void Recordset::Impl::refusedRowsRebased(const std::vector<qint64>& rows, Work&& work)
{
    try {
        work();
    } catch (const RaisedError& e) {
        if (e.number() == err::WriteConflict) {
            for (const qint64 key : rows)
                ledger().refused(key);
        }
        throw;
    }
}

void Recordset::Impl::rebaseRefused()
{
    if (!ledger().hasRefused())
        return;
    std::vector<qint64> refused = ledger().takeRefused();
    std::erase_if(refused, [this](qint64 key) { return keys->position(key) < 0; });
    std::vector<qint64> left = refused;
    readStoredRows(refused, [this, &left](qint64 key, const QVariant* row) {
        ledger().rebase(key, row);
        std::erase(left, key);
    });
    // Stored no more: nothing to judge a write by.
    for (const qint64 key : left)
        ledger().forget(key);
}

void Recordset::Impl::keepAsShown(const QList<Bookmark>& rows)
{
    if (!keys || !plan->updatable)
        return;
    sync();
    // A row that joins without each of its cells shown is based there on what is stored now, not on
    // a window's copy that nobody read; a row stored no more keeps nothing (its write says so).
    std::vector<qint64> unseen;
    for (const Bookmark& b : rows) {
        if (!b.valid || keys->position(b.key) < 0)
            continue;
        if (ledger().complete(b.key))
            ledger().joined(b.key);
        else
            unseen.push_back(b.key);
    }
    std::vector<char> taken;
    readStoredRows(unseen, [this, &taken](qint64 key, const QVariant* row) {
        // What its write compares with is what it is judged by: a row never shown as it is stored
        // now (a window's copy nobody read does not count), a row shown in part in the cells it
        // takes; the cells shown stay as the user saw them.
        if (!ledger().joined(key, row, taken))
            holdEverywhere(key, row);
        else
            holdCellsEverywhere(key, row, taken);
    });
}

void Recordset::Impl::shownAgain(const std::vector<char>* fields)
{
    if (!keys || !plan->updatable)
        return;
    sync();
    const int slot = pos - cacheStart;
    if (state != Row || deletedCurrent || slot < 0 || slot >= cacheCount || cachePresent[static_cast<size_t>(slot)] != RowRead)
        return;
    ledger().shown(currentKey, &cacheValues[static_cast<size_t>(slot) * plan->fields.size()], fields);
}

void Recordset::Impl::rowAddedHere(qint64 key, const std::vector<quint64>& digests)
{
    // A window that reaches the new row's place (the last) reads it as stored at its next use.
    const int p = static_cast<int>(keys->keys.size()) - 1;
    for (detail::KeySetReader* r : keys->readers) {
        Impl* each = reader(r);
        each->sync();
        const int slot = p - each->cacheStart;
        if (p >= 0 && slot >= 0 && slot < each->cacheCount)
            each->cachePresent[static_cast<size_t>(slot)] = RowStale;
    }
    ledger().written(key, digests.data());
    if (conn->inTransaction())
        conn->rowWritten(keys, key);
}

bool Recordset::Impl::holdEverywhere(qint64 key, const QVariant* values)
{
    const int p = keys->position(key);
    const size_t width = plan->fields.size();
    bool held = false;
    for (detail::KeySetReader* r : keys->readers) {
        Impl* each = reader(r);
        each->sync();
        const int slot = p - each->cacheStart;
        if (p < 0 || slot < 0 || slot >= each->cacheCount)
            continue;
        if (values) {
            std::copy_n(values, width, each->cacheValues.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(slot) * width));
            each->cachePresent[static_cast<size_t>(slot)] = RowRead;
            held = true;
        } else {
            each->cachePresent[static_cast<size_t>(slot)] = RowAbsent;
        }
    }
    return held;
}

void Recordset::Impl::holdCellsEverywhere(qint64 key, const QVariant* values, const std::vector<char>& fields)
{
    const int p = keys->position(key);
    const size_t width = plan->fields.size();
    for (detail::KeySetReader* r : keys->readers) {
        Impl* each = reader(r);
        each->sync();
        const int slot = p - each->cacheStart;
        if (p < 0 || slot < 0 || slot >= each->cacheCount || each->cachePresent[static_cast<size_t>(slot)] != RowRead)
            continue;
        QVariant* held = &each->cacheValues[static_cast<size_t>(slot) * width];
        for (size_t f = 0; f < width; ++f) {
            if (fields[f])
                held[f] = values[f];
        }
    }
}

void Recordset::Impl::rowWrittenHere(qint64 key, const std::vector<QVariant>* values)
{
    const bool held = holdEverywhere(key, values ? values->data() : nullptr);
    keys->whole.drop(key);
    if (values && !held)
        keys->whole.keep(key, *values);
    ledger().written(key, values ? values->data() : nullptr);
    // Written within the caller's transaction: what a rollback undoes is read again.
    if (conn->inTransaction())
        conn->rowWritten(keys, key);
}

void Recordset::Impl::writesRolledBack(detail::KeySet& keys, const std::vector<qint64>& rows, const std::function<bool(qint64)>& writtenBefore)
{
    for (const qint64 key : rows) {
        keys.whole.drop(key);
        const int p = keys.position(key);
        for (detail::KeySetReader* r : keys.readers) {
            Impl* each = reader(r);
            const int slot = p - each->cacheStart;
            if (p >= 0 && slot >= 0 && slot < each->cacheCount && each->cachePresent[static_cast<size_t>(slot)] == RowRead)
                each->cachePresent[static_cast<size_t>(slot)] = RowStale;
        }
    }
    Impl* any = keys.readers.empty() ? nullptr : reader(keys.readers.front());
    keys.ledger.writesRolledBack(rows, writtenBefore,
                                 [any](qint64 key, std::vector<QVariant>& values) { return any && any->readStored(key, values); });
}

void Recordset::Impl::adoptWritten(int from, int to)
{
    detail::WrittenWhole& rows = keys->whole;
    if (rows.empty())
        return;
    const size_t width = plan->fields.size();
    const int hi = std::min(to, cacheStart + cacheCount);
    for (int p = std::max(from, cacheStart); p < hi; ++p) {
        const qint64 key = keys->keys[static_cast<size_t>(p)];
        const std::vector<QVariant>* written = rows.find(key);
        if (!written)
            continue;
        const auto slot = static_cast<size_t>(p - cacheStart);
        // A row deleted since stays deleted: its write reports it as such.
        if (cachePresent[slot] != RowAbsent) {
            std::copy_n(written->begin(), width, cacheValues.begin() + static_cast<std::ptrdiff_t>(slot * width));
            cachePresent[slot] = RowRead;
        }
        rows.drop(key);
    }
}

// ---- the program's own changes of held rows ------------------------------------------------------

void detail::noteOwnChange(KeySet* holder, sqlite3* db, int op, const char* schema, const char* table, qint64 key, qint64 newKey,
                           int level, quint64 statement)
{
    // An added row joins no set it was not added through; a deleted one tells itself at its next
    // use; a row given another key is another row.
    if (op == SQLITE_UPDATE && key == newKey)
        Recordset::Impl::noteOwnChange(*holder, db, schema, table, key, level, statement);
}

void detail::writesRolledBack(KeySet& keys, const std::vector<qint64>& rows, const std::function<bool(qint64)>& writtenBefore)
{
    Recordset::Impl::writesRolledBack(keys, rows, writtenBefore);
}

void detail::settleOwnChanges(KeySet* holder, OwnChangesEnd how, quint64 statement, int level)
{
    Recordset::Impl::settleOwnChanges(*holder, how, statement, level);
}

void Recordset::Impl::noteOwnChange(detail::KeySet& keys, sqlite3* db, const char* schema, const char* table, qint64 key,
                                    int level, quint64 statement)
{
    const Plan& plan = *keys.plan;
    if (qstricmp(plan.keyedTable.constData(), table) != 0 || qstrcmp(plan.schema.constData(), schema) != 0)
        return;
    // Most rows a statement changes are held nowhere here: passed over without reading them.
    if (!keys.changes.noted(key) && !keys.ledger.holds(key) && !keys.whole.find(key)) {
        const int p = keys.position(key);
        const bool held = std::any_of(keys.readers.begin(), keys.readers.end(), [&](detail::KeySetReader* r) {
            Impl* each = reader(r);
            each->sync();
            if (each->editMode == dbEditInProgress && each->editKey == key)
                return true;
            const int slot = p - each->cacheStart;
            return p >= 0 && slot >= 0 && slot < each->cacheCount && each->cachePresent[static_cast<size_t>(slot)] == RowRead;
        });
        if (!held)
            return;
    }
    const size_t width = plan.fields.size();
    detail::OwnChanges::Change change{key, std::vector<QVariant>(width), std::vector<QVariant>(width), level, statement};
    for (size_t i = 0; i < width; ++i) {
        const int column = plan.fields[i].tableColumn;
        sqlite3_value* v = nullptr;
        if (column >= 0 && sqlite3_preupdate_old(db, column, &v) == SQLITE_OK)
            Connection::valueInto(v, change.before[i]);
        if (column >= 0 && sqlite3_preupdate_new(db, column, &v) == SQLITE_OK)
            Connection::valueInto(v, change.after[i]);
    }
    keys.changes.note(std::move(change));
}

void Recordset::Impl::settleOwnChanges(detail::KeySet& keys, detail::OwnChangesEnd how, quint64 statement, int level)
{
    using End = detail::OwnChangesEnd;
    detail::OwnChanges& notes = keys.changes;
    if (!notes.any())
        return;
    if (how == End::StatementFailed) {
        notes.dropOf(statement);
        return;
    }
    if (how == End::LevelRolledBack) {
        notes.dropFrom(level);
        return;
    }
    if (how != End::Kept) {
        notes.dropAll();
        return;
    }
    const std::vector<detail::OwnChanges::Change> changes = notes.take();
    for (detail::KeySetReader* r : keys.readers)
        reader(r)->sync();
    const size_t width = keys.plan->fields.size();
    for (const detail::OwnChanges::Change& c : changes) {
        const int p = keys.position(c.key);
        // The windows holding the row, and the row kept whole for its first fetch, take the change;
        // each cell's base follows it where it held what the change found.
        for (detail::KeySetReader* r : keys.readers) {
            Impl* each = reader(r);
            const int slot = p - each->cacheStart;
            if (p < 0 || slot < 0 || slot >= each->cacheCount || each->cachePresent[static_cast<size_t>(slot)] != RowRead)
                continue;
            notes.apply(c, &each->cacheValues[static_cast<size_t>(slot) * width]);
        }
        if (std::vector<QVariant>* whole = keys.whole.find(c.key))
            notes.apply(c, whole->data());
        keys.ledger.carry(c.key, c.before, c.after, notes.mapped());
        // What was typed stays; the rest of the row, and what the write compares with, take the change.
        for (detail::KeySetReader* r : keys.readers) {
            Impl* each = reader(r);
            if (each->editMode == dbEditInProgress && each->editKey == c.key)
                notes.apply(c, each->editOriginal.data(), each->editValues.data(), each->editChanged.data());
        }
    }
}

void Recordset::Impl::resync()
{
    seenVersion = keys->version;
    if (state != Row || deletedCurrent) {
        cacheCount = 0;
        return;
    }
    const int p = keys->position(currentKey);
    if (p >= 0) {
        keepOnlyCurrentRow(p);
        pos = p;
    } else {
        cacheCount = 0;
        deletedCurrent = true;
        pos = std::min(pos, static_cast<int>(keys->keys.size()));
    }
}

// A clone added or deleted rows, so positions moved: the current row keeps the values read, since
// a fresh read would hide another workstation's change from Update and Delete.
void Recordset::Impl::keepOnlyCurrentRow(int newPos)
{
    const int slot = pos - cacheStart;
    if (slot < 0 || slot >= cacheCount || cachePresent[static_cast<size_t>(slot)] != RowRead) {
        cacheCount = 0;
        return;
    }
    const size_t width = plan->fields.size();
    const size_t first = static_cast<size_t>(slot) * width;
    if (first > 0)
        std::move(cacheValues.begin() + static_cast<std::ptrdiff_t>(first),
                  cacheValues.begin() + static_cast<std::ptrdiff_t>(first + width), cacheValues.begin());
    cacheValues.resize(width);
    cachePresent.assign(1, 1);
    cacheStart = newPos;
    cacheCount = 1;
}

int Recordset::Impl::count() const { return keys ? static_cast<int>(keys->keys.size()) : (streamRowValid ? 1 : 0); }

bool Recordset::Impl::isBof() const
{
    if (plan->kind == Plan::Streaming)
        return !streamRowValid && streamRows == 0;
    const_cast<Impl*>(this)->sync();
    return state == Bof || (count() == 0 && !deletedCurrent);
}

bool Recordset::Impl::isEof() const
{
    if (plan->kind == Plan::Streaming)
        return !streamRowValid;
    const_cast<Impl*>(this)->sync();
    return state == Eof || (count() == 0 && !deletedCurrent);
}

bool Recordset::Impl::hasCurrent() const
{
    if (plan->kind == Plan::Streaming)
        return streamRowValid;
    const_cast<Impl*>(this)->sync();
    return state == Row && !deletedCurrent;
}

void Recordset::Impl::goTo(int p)
{
    const int n = count();
    endEditForMove();
    deletedCurrent = false;
    if (p < 0) {
        state = Bof;
        pos = -1;
    } else if (p >= n) {
        state = Eof;
        pos = n;
    } else {
        state = Row;
        pos = p;
        currentKey = keys->keys[static_cast<size_t>(p)];
    }
}

void Recordset::Impl::endEditForMove()
{
    // Moving away drops pending changes, as the original engine did.
    editMode = dbEditNone;
}

void Recordset::Impl::requireScrollable(const char* operation) const
{
    if (plan->kind == Plan::Streaming)
        fail(err::NotSupported, standardDescription(err::NotSupported), operation);
}

void Recordset::Impl::moveFirst()
{
    if (plan->kind == Plan::Streaming) {
        if (streamRows > 1 || (!streamRowValid && streamRows > 0))
            fail(err::NotSupported, standardDescription(err::NotSupported), "MoveFirst");
        if (!streamRowValid)
            fail(err::NoCurrentRecord, standardDescription(err::NoCurrentRecord), "MoveFirst");
        return;
    }
    sync();
    if (count() == 0)
        fail(err::NoCurrentRecord, standardDescription(err::NoCurrentRecord), "MoveFirst");
    goTo(0);
}

void Recordset::Impl::moveLast()
{
    if (plan->kind == Plan::Streaming) {
        if (!streamRowValid)
            fail(err::NoCurrentRecord, standardDescription(err::NoCurrentRecord), "MoveLast");
        // Forward-only: run to the last row.
        std::vector<QVariant> last = streamRow;
        while (streamRowValid) {
            last = streamRow;
            stepStream();
        }
        streamRow = std::move(last);
        streamRowValid = true;
        return;
    }
    sync();
    if (count() == 0)
        fail(err::NoCurrentRecord, standardDescription(err::NoCurrentRecord), "MoveLast");
    goTo(count() - 1);
}

void Recordset::Impl::moveNext()
{
    if (plan->kind == Plan::Streaming) {
        if (!streamRowValid)
            fail(err::NoCurrentRecord, standardDescription(err::NoCurrentRecord), "MoveNext");
        editMode = dbEditNone;
        stepStream();
        return;
    }
    sync();
    if (deletedCurrent) {
        goTo(pos);
        return;
    }
    if (state == Eof || count() == 0)
        fail(err::NoCurrentRecord, standardDescription(err::NoCurrentRecord), "MoveNext");
    goTo(state == Bof ? 0 : pos + 1);
}

void Recordset::Impl::movePrevious()
{
    requireScrollable("MovePrevious");
    sync();
    if (deletedCurrent) {
        goTo(pos - 1);
        return;
    }
    if (state == Bof || count() == 0)
        fail(err::NoCurrentRecord, standardDescription(err::NoCurrentRecord), "MovePrevious");
    goTo(state == Eof ? count() - 1 : pos - 1);
}

void Recordset::Impl::move(int rows)
{
    if (plan->kind == Plan::Streaming) {
        if (rows < 0)
            fail(err::NotSupported, standardDescription(err::NotSupported), "Move");
        for (int i = 0; i < rows; ++i)
            moveNext();
        return;
    }
    sync();
    if (!hasCurrent() && !deletedCurrent)
        fail(err::NoCurrentRecord, standardDescription(err::NoCurrentRecord), "Move");
    if (rows == 0)
        return;
    const int base = deletedCurrent && rows > 0 ? pos - 1 : pos;
    goTo(base + rows);
}

int Recordset::Impl::absolutePosition() const
{
    if (plan->kind == Plan::Streaming || !hasCurrent())
        return -1;
    return pos;
}

void Recordset::Impl::setAbsolutePosition(int position)
{
    requireScrollable("AbsolutePosition");
    sync();
    if (position < 0 || position >= count())
        fail(err::InvalidArgument, standardDescription(err::InvalidArgument), "AbsolutePosition");
    goTo(position);
}

int Recordset::Impl::recordCount() const
{
    if (plan->kind == Plan::Streaming)
        return streamRows;
    const_cast<Impl*>(this)->sync();
    return count();
}

int Recordset::Impl::findFieldIndex(const QString& name) const
{
    const auto& hits = plan->nameHits;
    const size_t n = hits.size();
    const size_t bytes = size_t(name.size()) * sizeof(QChar);
    for (size_t i = 0, h = nextNameHit < n ? nextNameHit : 0; i < n; ++i, h = h + 1 == n ? 0 : h + 1) {
        const auto& hit = hits[h];
        if (hit.data == name.constData() && hit.text.size() == name.size() &&
            (bytes == 0 || std::memcmp(hit.text.constData(), name.constData(), bytes) == 0)) {
            nextNameHit = h + 1;
            return hit.index;
        }
    }
    const int index = lookUpField(name);
    constexpr size_t kNameHits = 32;
    if (plan->nameHits.size() < kNameHits)
        plan->nameHits.push_back({name.constData(), QString(name.constData(), name.size()), index});
    return index;
}

int Recordset::Impl::lookUpField(const QString& name) const
{
    const auto& fields = plan->fields;
    // Names are nearly always written as declared: an exact look-up first is much cheaper.
    if (const auto it = plan->fieldByName.constFind(name); it != plan->fieldByName.constEnd())
        return *it;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    fail(err::ItemNotFound, QStringLiteral("Item not found in this collection: '%1'.").arg(name), "Fields");
}

void Recordset::Impl::requireCurrent(const char* operation)
{
    if (plan->kind == Plan::Streaming) {
        if (!streamRowValid)
            fail(err::NoCurrentRecord, standardDescription(err::NoCurrentRecord), operation);
        return;
    }
    sync();
    if (deletedCurrent)
        fail(err::RecordDeleted, standardDescription(err::RecordDeleted), operation);
    if (state != Row)
        fail(err::NoCurrentRecord, standardDescription(err::NoCurrentRecord), operation);
}

// Fetches the window of rows around pos by key: a range scan when the keys ascend densely, the next
// page of the order when reading on in an order of plain columns, else a lookup of the listed keys.
void Recordset::Impl::loadWindow()
{
    const auto& k = keys->keys;
    const int n = static_cast<int>(k.size());
    // Reading on: a full window, growing while reading goes on. A jump (find, bookmark): a few rows,
    // since each costs a lookup.
    const bool forward = cacheCount > 0 && pos == cacheStart + cacheCount;
    const bool backward = cacheCount > 0 && pos == cacheStart - 1;
    int window = kJumpWindow;
    if (forward || backward)
        window = std::clamp(cacheWindow * 2, kWindow, kRangeWindow);
    int start = backward ? std::max(0, pos - window + 1) : pos;
    int m = std::min(window, n - start);

    // The keys ascend densely: one range. Otherwise at most kWindow listed keys.
    auto denseRange = [&](int from, int count) {
        for (int i = from + 1; i < from + count; ++i) {
            if (k[static_cast<size_t>(i)] <= k[static_cast<size_t>(i) - 1])
                return false;
        }
        return k[static_cast<size_t>(from + count - 1)] - k[static_cast<size_t>(from)] < qint64(4) * count;
    };
    bool range = denseRange(start, m);
    const bool paged = !range && forward && start > 0 && !plan->pageSql.isEmpty();
    if (!range && !paged && m > kWindow) {
        if (backward)
            start = std::max(0, pos - kWindow + 1);
        m = std::min(kWindow, n - start);
        range = denseRange(start, m);
    }
    cacheStart = start;
    cacheCount = 0;
    cacheWindow = m;
    const size_t width = plan->fields.size();
    if (cacheValues.capacity() == 0 && conn->spareValues.capacity() > 0) {
        cacheValues = std::move(conn->spareValues);
        conn->spareValues = {};
    }
    cacheValues.resize(static_cast<size_t>(m) * width);
    cachePresent.assign(static_cast<size_t>(m), 0);

    const QString source = QStringLiteral("Recordset.Fields");
    conn->joinTransaction();
    if (range) {
        Stmt stmt = conn->prepare(plan->fetchRangeSql, source);
        const int selectParams = static_cast<int>(plan->selectValues.size());
        for (int i = 0; i < selectParams; ++i)
            conn->bind(stmt, i + 1, plan->selectValues.at(i));
        sqlite3_bind_int64(stmt, selectParams + 1, k[static_cast<size_t>(start)]);
        sqlite3_bind_int64(stmt, selectParams + 2, k[static_cast<size_t>(start + m - 1)]);
        int cursor = 0; // the window's keys ascend with the rows
        while (conn->step(stmt, source, Op::Read) == SQLITE_ROW) {
            const qint64 key = sqlite3_column_int64(stmt, 0);
            while (cursor < m && k[static_cast<size_t>(start + cursor)] < key)
                ++cursor;
            if (cursor < m && k[static_cast<size_t>(start + cursor)] == key)
                fillSlot(stmt, cursor);
        }
    } else if (paged) {
        readPage(start, m);
    }
    if (!range)
        fetchListed(start, m);
    cacheCount = m;
    adoptHeld(start, start + m);
    adoptWritten(start, start + m);
}

namespace {

using StoredValue = Recordset::Impl::StoredValue;

// A column's value exactly as stored (type and bytes), to tell equal sort values apart cheaply:
// equal bytes are equal in every collation; the few that only a collation makes equal count as
// different, which costs a fetch by key and never a wrong row.
bool sameStored(sqlite3_stmt* stmt, int column, const StoredValue& v)
{
    const int type = sqlite3_column_type(stmt, column);
    if (type != v.type)
        return false;
    switch (type) {
    case SQLITE_INTEGER: {
        const qint64 i = sqlite3_column_int64(stmt, column);
        return v.bytes.size() == sizeof i && std::memcmp(v.bytes.constData(), &i, sizeof i) == 0;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, column);
        return v.bytes.size() == sizeof d && std::memcmp(v.bytes.constData(), &d, sizeof d) == 0;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* data = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(stmt, column))
                                               : sqlite3_column_blob(stmt, column);
        const int n = sqlite3_column_bytes(stmt, column);
        return v.bytes.size() == n && (n == 0 || std::memcmp(v.bytes.constData(), data, size_t(n)) == 0);
    }
    default:
        return true; // both Null
    }
}

void takeStored(sqlite3_stmt* stmt, int column, StoredValue& v)
{
    v.type = sqlite3_column_type(stmt, column);
    switch (v.type) {
    case SQLITE_INTEGER: {
        const qint64 i = sqlite3_column_int64(stmt, column);
        v.bytes.resize(sizeof i);
        std::memcpy(v.bytes.data(), &i, sizeof i);
        break;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, column);
        v.bytes.resize(sizeof d);
        std::memcpy(v.bytes.data(), &d, sizeof d);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* data = v.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(stmt, column))
                                                 : sqlite3_column_blob(stmt, column);
        const int n = sqlite3_column_bytes(stmt, column);
        v.bytes.resize(n);
        if (n > 0)
            std::memcpy(v.bytes.data(), data, size_t(n));
        break;
    }
    default:
        v.bytes.clear();
    }
}

void bindStored(sqlite3_stmt* stmt, int p, const StoredValue& v)
{
    switch (v.type) {
    case SQLITE_INTEGER: {
        qint64 i = 0;
        std::memcpy(&i, v.bytes.constData(), sizeof i);
        sqlite3_bind_int64(stmt, p, i);
        break;
    }
    case SQLITE_FLOAT: {
        double d = 0;
        std::memcpy(&d, v.bytes.constData(), sizeof d);
        sqlite3_bind_double(stmt, p, d);
        break;
    }
    case SQLITE_TEXT:
        sqlite3_bind_text(stmt, p, v.bytes.constData(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    case SQLITE_BLOB:
        sqlite3_bind_blob(stmt, p, v.bytes.constData(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    default:
        sqlite3_bind_null(stmt, p);
    }
}

} // namespace

// The next page of an order of plain columns: the rows after the window's previous row. A row that
// is not where the key set has it (changed or deleted meanwhile, no longer meeting the WHERE) is
// left for the fetch by key.
void Recordset::Impl::readPage(int start, int m)
{
    const auto& k = keys->keys;
    const QString source = QStringLiteral("Recordset.Fields");
    // From the first sort column's value of the row before, when it is known and few rows read
    // already share it (they come again first); else after that row's sort values and key. (A page
    // never brings a row whose first sort value is Null, so the value is never Null.)
    const bool known = seekPos == start - 1 && seekKey == k[static_cast<size_t>(start - 1)];
    const bool seek = known && seekTies <= kRangeWindow / 8 && seekValue.type != SQLITE_NULL;
    Stmt stmt = conn->prepare(seek ? plan->pageSeekSql : plan->pageSql, source);
    int p = 1;
    for (const QVariant& v : std::as_const(plan->pageValues))
        conn->bind(stmt, p++, v);
    if (seek)
        bindStored(stmt, p++, seekValue);
    else
        sqlite3_bind_int64(stmt, p++, k[static_cast<size_t>(start - 1)]);
    sqlite3_bind_int(stmt, p, m + (seek ? seekTies : 0));

    // The run of equal first sort values along the key set's order at the window's end, from the
    // row before on in a short window. Only the last rows are compared: a longer run means no seek.
    const int tracked = std::max(0, m - (kRangeWindow / 8 + 1));
    const bool continued = known && tracked == 0;
    int run = continued ? seekTies : 0;
    int lastSlot = continued ? -1 : -2; // the slot filled last from this page in order (-1: the row before)
    if (continued)
        std::swap(runValue, seekValue);
    seekPos = -1; // known again only when this page brings the window's last row
    const int sortColumn = static_cast<int>(plan->fields.size()) + 1;
    int behind = seek ? seekTies : 0; // rows read already that the page brings again
    int cursor = 0;                   // the rows come in the key set's order, nearly always
    cacheByKey.clear();
    while (conn->step(stmt, source, Op::Read) == SQLITE_ROW) {
        const qint64 key = sqlite3_column_int64(stmt, 0);
        if (behind > 0) {
            if (key == k[static_cast<size_t>(start - behind)]) {
                --behind;
                continue;
            }
            behind = 0;
        }
        int slot = -1;
        if (cursor < m && k[static_cast<size_t>(start + cursor)] == key) {
            slot = cursor++;
        } else {
            if (cacheByKey.empty()) {
                for (int i = 0; i < m; ++i)
                    cacheByKey.emplace_back(k[static_cast<size_t>(start + i)], i);
                std::sort(cacheByKey.begin(), cacheByKey.end());
            }
            auto it = std::lower_bound(cacheByKey.begin(), cacheByKey.end(), std::make_pair(key, -1));
            if (it != cacheByKey.end() && it->first == key) {
                slot = it->second;
                cursor = slot + 1;
            }
        }
        if (slot < 0 || cachePresent[static_cast<size_t>(slot)])
            continue;
        fillSlot(stmt, slot);
        if (slot < tracked)
            continue;
        if (slot == lastSlot + 1 && sameStored(stmt, sortColumn, runValue)) {
            ++run;
        } else {
            run = 1;
            takeStored(stmt, sortColumn, runValue);
        }
        lastSlot = slot;
    }
    if (lastSlot == m - 1) {
        seekPos = start + m - 1;
        seekKey = k[static_cast<size_t>(seekPos)];
        seekTies = run;
        std::swap(seekValue, runValue);
    }
}

void Recordset::Impl::fillSlot(sqlite3_stmt* stmt, int slot)
{
    const size_t width = plan->fields.size();
    QVariant* row = &cacheValues[static_cast<size_t>(slot) * width];
    for (size_t c = 0; c < width; ++c)
        Connection::columnInto(stmt, static_cast<int>(c) + 1, row[c]);
    cachePresent[static_cast<size_t>(slot)] = 1;
}

// The window's rows not fetched yet, by their listed keys, kWindow at a time; a row not found stays
// absent (deleted by another user).
void Recordset::Impl::fetchListed(int start, int m)
{
    slotsToFetch.clear();
    for (int i = 0; i < m; ++i) {
        if (cachePresent[static_cast<size_t>(i)] != RowRead)
            slotsToFetch.push_back(i);
    }
    Q_ASSERT(start == cacheStart);
    fetchSlots(slotsToFetch);
}

void Recordset::Impl::readStale()
{
    std::vector<int> stale;
    for (int i = 0; i < cacheCount; ++i) {
        if (cachePresent[static_cast<size_t>(i)] == RowStale) {
            cachePresent[static_cast<size_t>(i)] = RowAbsent;
            stale.push_back(i);
        }
    }
    conn->joinTransaction();
    fetchSlots(stale);
    for (int i : stale)
        adoptHeld(cacheStart + i, cacheStart + i + 1);
}

Stmt Recordset::Impl::fetchByKeys(const std::vector<std::pair<qint64, int>>& listed, const QString& source)
{
    Stmt stmt = conn->prepare(plan->fetchInSql, source);
    const int selectParams = static_cast<int>(plan->selectValues.size());
    for (int i = 0; i < selectParams; ++i)
        conn->bind(stmt, i + 1, plan->selectValues.at(i));
    for (int i = 0; i < kWindow; ++i) {
        if (i < static_cast<int>(listed.size()))
            sqlite3_bind_int64(stmt, selectParams + 1 + i, listed[static_cast<size_t>(i)].first);
        else
            sqlite3_bind_null(stmt, selectParams + 1 + i);
    }
    return stmt;
}

void Recordset::Impl::fetchSlots(const std::vector<int>& wanted)
{
    const auto& k = keys->keys;
    const QString source = QStringLiteral("Recordset.Fields");
    const size_t m = wanted.size();
    size_t next = 0;
    while (next < m) {
        cacheByKey.clear();
        for (; next < m && static_cast<int>(cacheByKey.size()) < kWindow; ++next)
            cacheByKey.emplace_back(k[static_cast<size_t>(cacheStart + wanted[next])], wanted[next]);
        if (cacheByKey.empty())
            break;
        std::sort(cacheByKey.begin(), cacheByKey.end());
        const int listed = static_cast<int>(cacheByKey.size());
        Stmt stmt = fetchByKeys(cacheByKey, source);
        int cursor = 0; // the rows come by key, mostly
        while (conn->step(stmt, source, Op::Read) == SQLITE_ROW) {
            const qint64 key = sqlite3_column_int64(stmt, 0);
            int slot = -1;
            if (cursor < listed && cacheByKey[static_cast<size_t>(cursor)].first == key) {
                slot = cacheByKey[static_cast<size_t>(cursor++)].second;
            } else {
                auto it = std::lower_bound(cacheByKey.begin(), cacheByKey.end(), std::make_pair(key, -1));
                if (it != cacheByKey.end() && it->first == key) {
                    slot = it->second;
                    cursor = static_cast<int>(it - cacheByKey.begin()) + 1;
                }
            }
            if (slot >= 0)
                fillSlot(stmt, slot);
        }
    }
}

const QVariant* Recordset::Impl::currentRow(const char* operation)
{
    requireCurrent(operation);
    if (pos < cacheStart || pos >= cacheStart + cacheCount)
        loadWindow();
    const size_t slot = static_cast<size_t>(pos - cacheStart);
    if (cachePresent[slot] == RowStale)
        readStale();
    if (cachePresent[slot] != RowRead)
        fail(err::RecordDeleted, standardDescription(err::RecordDeleted), operation); // deleted by another user
    return &cacheValues[slot * plan->fields.size()];
}

bool Recordset::Impl::rowAsRead(int position, std::vector<QVariant>& out)
{
    const size_t width = plan->fields.size();
    auto heldBy = [&](const Impl* holder) {
        const int slot = position - holder->cacheStart;
        if (slot < 0 || slot >= holder->cacheCount || holder->cachePresent[static_cast<size_t>(slot)] != RowRead)
            return false;
        const auto first = holder->cacheValues.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(slot) * width);
        out.assign(first, first + static_cast<std::ptrdiff_t>(width));
        return true;
    };
    if (heldBy(this))
        return true;
    for (detail::KeySetReader* r : keys->readers) {
        Impl* other = reader(r);
        if (other == this)
            continue;
        other->sync();
        if (heldBy(other))
            return true;
    }
    const qint64 key = keys->keys[static_cast<size_t>(position)];
    if (const std::vector<QVariant>* written = keys->whole.find(key)) {
        out = *written;
        return true;
    }
    // Read by nobody yet: as it is stored now.
    return readStored(key, out);
}

void Recordset::Impl::readStoredRows(const std::vector<qint64>& wanted, const std::function<void(qint64, const QVariant*)>& each)
{
    if (wanted.empty())
        return;
    const size_t width = plan->fields.size();
    const QString source = QStringLiteral("Recordset.Fields");
    conn->joinTransaction();
    std::vector<std::pair<qint64, int>> listed;
    std::vector<QVariant> row(width);
    for (size_t next = 0; next < wanted.size();) {
        listed.clear();
        for (; next < wanted.size() && static_cast<int>(listed.size()) < kWindow; ++next)
            listed.emplace_back(wanted[next], 0);
        Stmt stmt = fetchByKeys(listed, source);
        while (conn->step(stmt, source, Op::Read) == SQLITE_ROW) {
            for (size_t c = 0; c < width; ++c)
                Connection::columnInto(stmt, static_cast<int>(c) + 1, row[c]);
            each(sqlite3_column_int64(stmt, 0), row.data());
        }
    }
}

bool Recordset::Impl::readStored(qint64 key, std::vector<QVariant>& out)
{
    const size_t width = plan->fields.size();
    const QString source = QStringLiteral("Recordset.Fields");
    conn->joinTransaction();
    Stmt stmt = conn->prepare(plan->fetchOneSql, source);
    const int selectParams = static_cast<int>(plan->selectValues.size());
    for (int i = 0; i < selectParams; ++i)
        conn->bind(stmt, i + 1, plan->selectValues.at(i));
    sqlite3_bind_int64(stmt, selectParams + 1, key);
    if (conn->step(stmt, source, Op::Read) != SQLITE_ROW)
        return false;
    out.resize(width);
    for (size_t c = 0; c < width; ++c)
        Connection::columnInto(stmt, static_cast<int>(c) + 1, out[c]);
    return true;
}

QString Recordset::Impl::insertSqlFor(const QByteArray& mask)
{
    QString& sql = plan->insertSql[mask];
    if (sql.isEmpty()) {
        QStringList cols;
        QStringList marks;
        for (qsizetype i = 0; i < mask.size(); ++i) {
            if (mask[i] == '1') {
                cols << quoteIdentifier(plan->fields[static_cast<size_t>(i)].column);
                marks << QStringLiteral("?");
            }
        }
        sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(plan->tableSql)
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(plan->tableSql, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    return sql;
}

bool Recordset::Impl::rowFromInsert()
{
    if (!plan->plainColumns || plan->keyedTable.isEmpty())
        return false;
    plan->insertColumns.clear();
    plan->insertReal.clear();
    for (const detail::FieldMeta& f : plan->fields) {
        if (f.tableColumn < 0)
            return false;
        plan->insertColumns.push_back(f.tableColumn);
        plan->insertReal.push_back(f.realAffinity ? 1 : 0);
    }
    conn->storesUtf8();
    // A generated column stands among the table's columns where the record has none.
    const QString source = QStringLiteral("Recordset.Update");
    Stmt stmt = conn->prepare(QStringLiteral("SELECT count(*) FROM pragma_table_xinfo(?, ?) WHERE hidden <> 0"), source);
    conn->bind(stmt, 1, QString::fromUtf8(plan->keyedTable));
    conn->bind(stmt, 2, QString::fromUtf8(plan->schema));
    return conn->step(stmt, source, Op::Read) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 0;
}

std::vector<QVariant> Recordset::Impl::currentValues(const char* operation)
{
    std::vector<QVariant> out;
    if (plan->kind == Plan::Streaming) {
        requireCurrent(operation);
        return streamRow;
    }
    const QVariant* row = currentRow(operation);
    out.assign(row, row + plan->fields.size());
    return out;
}

QVariant Recordset::Impl::rawValue(int index)
{
    if (editMode != dbEditNone)
        return editValues.at(static_cast<size_t>(index));
    if (plan->kind == Plan::Streaming) {
        requireCurrent("Fields");
        return streamRow[static_cast<size_t>(index)];
    }
    return currentRow("Fields")[index];
}

QVariant Recordset::Impl::value(int index)
{
    if (index < 0 || index >= static_cast<int>(plan->fields.size()))
        fail(err::ItemNotFound, standardDescription(err::ItemNotFound), "Fields");
    const auto& type = plan->fields[static_cast<size_t>(index)].type;
    const QVariant* cell = cachedCell(index);
    if (cell || (editMode == dbEditNone && plan->kind != Plan::Streaming)) {
        const QVariant& stored = cell ? *cell : currentRow("Fields")[index];
        // Text shows as stored in a text field: no conversion and no second copy on the way.
        if (stored.metaType() == QMetaType::fromType<QString>() && (!type.declared || type.type == dbText || type.type == dbMemo))
            return stored;
        return fromStorage(stored, type);
    }
    return fromStorage(rawValue(index), type);
}

QVariant Recordset::Impl::storedFormOf(int index, const QVariant& value) const
{
    if (index < 0 || index >= static_cast<int>(plan->fields.size()))
        fail(err::ItemNotFound, standardDescription(err::ItemNotFound), "Fields");
    const auto& f = plan->fields[static_cast<size_t>(index)];
    if (!f.updatable)
        fail(err::FieldNotUpdatable, QStringLiteral("Field '%1' cannot be updated.").arg(f.name), "Field.Value");
    QVariant stored;
    const int rc = toStorage(value, f.type, stored);
    if (rc == err::FieldTooSmall) {
        fail(rc, QStringLiteral("The field '%1' is too small to accept the amount of data you attempted to add "
                                "(%2 characters at most).")
                     .arg(f.name)
                     .arg(f.type.size),
             "Field.Value");
    }
    if (rc != 0) {
        // A character a text field refuses is named, so that the user can find an invisible one.
        const bool text = f.type.type == dbText || f.type.type == dbMemo;
        const QString typed = text && value.typeId() == QMetaType::QString ? value.toString() : QString();
        if (const qsizetype at = runtime::glText_FirstRefused(typed, runtime::TextUse::Stored); at >= 0)
            fail(rc, refusedCharacterDescription(f.name, runtime::gsText_CharacterAt(typed, at)), "Field.Value");
        fail(rc, QStringLiteral("Data type conversion error: the field '%1' cannot hold that value.").arg(f.name),
             "Field.Value");
    }
    return stored;
}

void Recordset::Impl::setField(int index, const QVariant& value)
{
    if (index < 0 || index >= static_cast<int>(plan->fields.size()))
        fail(err::ItemNotFound, standardDescription(err::ItemNotFound), "Fields");
    if (editMode == dbEditNone)
        fail(err::NoCurrentRecordEdit, standardDescription(err::NoCurrentRecordEdit), "Field.Value");
    const QVariant stored = storedFormOf(index, value);
    const size_t i = static_cast<size_t>(index);
    editValues[i] = stored;
    // Update writes only what differs from the row as read: an untouched column keeps its bytes.
    editChanged[i] = editMode == dbEditAdd || !sameAsRead(stored, editOriginal[i]);
}

bool Recordset::Impl::wouldChange(int index, const QVariant& value)
{
    if (editMode == dbEditAdd)
        return true;
    const size_t i = static_cast<size_t>(index);
    QVariant stored;
    if (toStorage(value, plan->fields[i].type, stored) != 0)
        return true;
    return !sameAsRead(stored, editMode == dbEditInProgress ? editOriginal[i] : currentValues("Fields")[i]);
}

void Recordset::Impl::requireUpdatable(const char* operation) const
{
    if (!plan->updatable)
        fail(err::ReadOnly, standardDescription(err::ReadOnly), operation);
}

void Recordset::Impl::edit()
{
    requireUpdatable("Edit");
    editValues = currentValues("Edit");
    editOriginal = editValues;
    editChanged.assign(plan->fields.size(), 0);
    editKey = currentKey;
    editMode = dbEditInProgress;
}

void Recordset::Impl::addNew()
{
    requireUpdatable("AddNew");
    sync();
    editValues.assign(plan->fields.size(), QVariant());
    editChanged.assign(plan->fields.size(), 0);
    editMode = dbEditAdd;
}

void Recordset::Impl::cancelUpdate()
{
    if (editMode == dbEditNone)
        fail(err::NoCurrentRecordEdit, standardDescription(err::NoCurrentRecordEdit), "CancelUpdate");
    editMode = dbEditNone;
}

// WHERE rowid = ? AND each column read still holds the value read, compared exactly.
void Recordset::Impl::appendUnchangedCondition(QString& sql, QVariantList& values, const std::vector<QVariant>& original) const
{
    sql += QStringLiteral(" WHERE rowid = ?");
    values.append(currentKeyForWrite);
    for (size_t i = 0; i < plan->fields.size(); ++i) {
        const auto& f = plan->fields[i];
        if (!f.updatable)
            continue;
        // A text read with replacement characters is compared as it was read, not as it is stored.
        const bool replaced = original[i].typeId() == QMetaType::QString &&
                              original[i].toString().contains(QChar::ReplacementCharacter);
        sql += QStringLiteral(" AND ") +
               (replaced ? QStringLiteral("engine_as_read(%1)").arg(quoteIdentifier(f.column)) : quoteIdentifier(f.column)) +
               QStringLiteral(" IS ? COLLATE BINARY");
        values.append(original[i]);
    }
}

void Recordset::Impl::update()
{
    if (editMode == dbEditNone)
        fail(err::NoCurrentRecordEdit, standardDescription(err::NoCurrentRecordEdit), "Update");
    const QString source = QStringLiteral("Recordset.Update");
    const size_t width = plan->fields.size();
    if (editMode == dbEditAdd) {
        // A bulk add gives the same fields each time: the statement of the add before.
        if (lastAddSql.isEmpty() || editChanged != lastAddChanged) {
            QByteArray mask(static_cast<qsizetype>(width), '0');
            for (size_t i = 0; i < width; ++i) {
                if (editChanged[i])
                    mask[static_cast<qsizetype>(i)] = '1';
            }
            lastAddSql = insertSqlFor(mask);
            lastAddChanged = editChanged;
        }
        const QString& sql = lastAddSql;
        if (plan->rowFromInsert < 0)
            plan->rowFromInsert = rowFromInsert() ? 1 : 0;
        qint64 key = 0;
        std::vector<QVariant> written;
        bool stored = false;
        std::vector<quint64> digests; // the row known by its cells' digests alone
        bool byDigests = false;
        inWriteUnit(source, [&] {
            Stmt stmt = conn->prepare(sql, source);
            int p = 1;
            for (size_t i = 0; i < width; ++i) {
                if (editChanged[i])
                    conn->bind(stmt, p++, editValues[i]);
            }
            // The row as the insert stores it: whole while the key set keeps rows whole, else its
            // cells' digests alone (a bulk add reads nothing back).
            Connection::AddedRow added;
            added.schema = &plan->schema;
            added.table = &plan->keyedTable;
            added.columns = &plan->insertColumns;
            added.compared = &ledger().compared();
            added.digests = &digests;
            added.real = &plan->insertReal;
            added.values = keys->whole.hasRoom() ? &written : nullptr;
            struct Armed {
                Connection& c;
                ~Armed() { c.addedRow = nullptr; }
            } armed{*conn};
            const bool fromInsert = plan->rowFromInsert == 1 && conn->rowChangesCounted();
            if (fromInsert)
                conn->addedRow = &added;
            const quint64 changesBefore = conn->rowChanges();
            conn->step(stmt, source, Op::Insert);
            conn->addedRow = nullptr;
            key = sqlite3_last_insert_rowid(conn->handle());
            // Taken when the insert changed no other row; a trigger may have changed the row after
            // it was stored, and it is read again by its key.
            if (fromInsert && added.taken && added.key == key && conn->rowChanges() - changesBefore == 1) {
                if (added.values)
                    stored = true;
                else
                    byDigests = true;
            } else {
                stored = readStored(key, written);
            }
        });
        editMode = dbEditNone;
        // The rows read keep their places (the new one joins the end) and their values as read.
        keys->append(key);
        seenVersion = keys->version;
        if (byDigests)
            rowAddedHere(key, digests);
        else
            rowWrittenHere(key, stored ? &written : nullptr);
        lastModified = Bookmark{key, true};
        return;
    }
    conn->joinTransaction();
    sync();
    if (deletedCurrent || state != Row || editKey != currentKey)
        fail(err::NoCurrentRecord, standardDescription(err::NoCurrentRecord), "Update");
    bool changed = false;
    QString sql = QStringLiteral("UPDATE ") + plan->tableSql + QStringLiteral(" SET ");
    QVariantList values;
    for (size_t i = 0; i < width; ++i) {
        if (!editChanged[i])
            continue;
        if (changed)
            sql += QStringLiteral(", ");
        sql += quoteIdentifier(plan->fields[i].column) + QStringLiteral(" = ?");
        values.append(editValues[i]);
        changed = true;
    }
    if (!changed) {
        editMode = dbEditNone;
        lastModified = Bookmark{currentKey, true};
        return;
    }
    // Against the row as Edit read it: a re-read here would take in another workstation's change.
    try {
        refusedRowsRebased({currentKey}, [&] { requireAsShown(currentKey, editOriginal, "Update"); });
    } catch (...) {
        editMode = dbEditNone;
        throw;
    }
    currentKeyForWrite = currentKey;
    appendUnchangedCondition(sql, values, editOriginal);
    std::vector<QVariant> written;
    bool stored = false;
    refusedRowsRebased({currentKey}, [&] { inWriteUnit(source, [&] {
        const int rows = conn->run(sql, values, source, Op::Update);
        if (rows == 0) {
            // Nothing written, nothing read again: the row stays as the user saw it behind the
            // message, until the caller reads it again.
            editMode = dbEditNone;
            // A row another workstation deleted is no row that changed: said as Edit says it.
            if (!keyStored(currentKey))
                fail(err::RecordDeleted, standardDescription(err::RecordDeleted), "Update");
            fail(err::WriteConflict, standardDescription(err::WriteConflict), "Update");
        }
        // What the write left, a trigger's changes included, before anyone else can change it.
        stored = readStored(currentKey, written);
    }); });
    rowWrittenHere(currentKey, stored ? &written : nullptr);
    editMode = dbEditNone;
    lastModified = Bookmark{currentKey, true};
}

template <typename Work>
void Recordset::Impl::inWriteUnit(const QString& source, Work&& work)
{
    conn->joinTransaction();
    if (conn->inTransaction()) {
        work();
        return;
    }
    conn->beginWrite();
    try {
        work();
        conn->runScript(QStringLiteral("COMMIT;"), source);
    } catch (...) {
        try {
            conn->runScript(QStringLiteral("ROLLBACK;"), source);
        } catch (const EngineError&) {
            // The failure that ended the unit is the one reported.
        }
        conn->endWrite();
        throw;
    }
    conn->endWrite();
}

void Recordset::Impl::deleteRecord()
{
    requireUpdatable("Delete");
    conn->joinTransaction();
    const std::vector<QVariant> original = currentValues("Delete");
    editMode = dbEditNone;
    refusedRowsRebased({currentKey}, [&] {
        requireAsShown(currentKey, original, "Delete");
        if (!deleteAsRead(currentKey, original))
            fail(err::WriteConflict, standardDescription(err::WriteConflict), "Delete");
    });
    cacheCount = 0;
    rowGone(currentKey);
    keys->erase(pos);
    seenVersion = keys->version;
    deletedCurrent = true;
}

bool Recordset::Impl::deleteAsRead(qint64 key, const std::vector<QVariant>& original)
{
    QString sql = QStringLiteral("DELETE FROM ") + plan->tableSql;
    QVariantList values;
    currentKeyForWrite = key;
    appendUnchangedCondition(sql, values, original);
    return conn->run(sql, values, QStringLiteral("Recordset.Delete"), Op::Delete) > 0;
}

void Recordset::Impl::deleteRecords(const QList<Bookmark>& rows)
{
    requireScrollable("Delete");
    requireUpdatable("Delete");
    sync();
    refusedRowsRebased(keysOf(rows), [&] { deleteAsReadAll(rows); });
}

void Recordset::Impl::deleteAsReadAll(const QList<Bookmark>& rows)
{
    // Every row as read (as a clone shows it) before anything goes: the first delete re-reads the rest.
    std::vector<int> positions;
    std::unordered_set<int> taken;
    std::vector<std::pair<qint64, std::vector<QVariant>>> asRead;
    for (const Bookmark& b : rows) {
        const int p = b.valid ? keys->position(b.key) : -1;
        if (p < 0)
            fail(err::NotValidBookmark, standardDescription(err::NotValidBookmark), "Delete");
        if (!taken.insert(p).second)
            continue;
        std::vector<QVariant> values;
        if (!rowAsRead(p, values))
            fail(err::RecordDeleted, standardDescription(err::RecordDeleted), "Delete");
        requireAsShown(b.key, values, "Delete");
        positions.push_back(p);
        asRead.emplace_back(b.key, std::move(values));
    }
    editMode = dbEditNone;
    // All of them or none: a savepoint within the caller's transaction, else a write transaction of
    // their own (the write lock taken first, as a workspace's transaction takes it).
    conn->joinTransaction();
    const bool own = !conn->inTransaction();
    const QString source = QStringLiteral("Recordset.Delete");
    if (own)
        conn->beginWrite();
    else
        conn->runScript(QStringLiteral("SAVEPOINT engine_rows;"), source);
    try {
        for (const auto& [key, values] : asRead) {
            if (!deleteAsRead(key, values))
                fail(err::WriteConflict, standardDescription(err::WriteConflict), "Delete");
        }
        conn->runScript(own ? QStringLiteral("COMMIT;") : QStringLiteral("RELEASE engine_rows;"), source);
    } catch (...) {
        try {
            conn->runScript(own ? QStringLiteral("ROLLBACK;") : QStringLiteral("ROLLBACK TO engine_rows; RELEASE engine_rows;"), source);
        } catch (const EngineError&) {
            // The failure that ended the unit is the one reported.
        }
        if (own)
            conn->endWrite();
        throw;
    }
    if (own)
        conn->endWrite();
    for (const auto& row : asRead) {
        if (lastModified == Bookmark{row.first, true})
            lastModified = Bookmark{};
    }
    eraseRows(std::move(positions));
}

void Recordset::Impl::checkUnchanged()
{
    requireScrollable("CheckUnchanged");
    requireUpdatable("CheckUnchanged");
    requireCurrent("CheckUnchanged");
    refusedRowsRebased({currentKey}, [&] { checkRowUnchanged(pos, "CheckUnchanged"); });
}

void Recordset::Impl::checkUnchanged(const QList<Bookmark>& rows)
{
    requireScrollable("CheckUnchanged");
    requireUpdatable("CheckUnchanged");
    sync();
    refusedRowsRebased(keysOf(rows), [&] {
        for (const Bookmark& b : rows) {
            const int p = b.valid ? keys->position(b.key) : -1;
            if (p < 0)
                fail(err::NotValidBookmark, standardDescription(err::NotValidBookmark), "CheckUnchanged");
            checkRowUnchanged(p, "CheckUnchanged");
        }
    });
}

void Recordset::Impl::checkRowUnchanged(int position, const char* operation)
{
    std::vector<QVariant> values;
    if (!rowAsRead(position, values))
        fail(err::RecordDeleted, standardDescription(err::RecordDeleted), operation);
    const qint64 key = keys->keys[static_cast<size_t>(position)];
    requireAsShown(key, values, operation);
    const QString source = QStringLiteral("Recordset.") + QLatin1String(operation);
    QString sql = QStringLiteral("SELECT count(*) FROM ") + plan->tableSql;
    QVariantList bound;
    currentKeyForWrite = key;
    appendUnchangedCondition(sql, bound, values);
    conn->joinTransaction();
    Stmt stmt = conn->prepare(sql, source);
    conn->bindAll(stmt, bound);
    if (conn->step(stmt, source, Op::Read) == SQLITE_ROW && sqlite3_column_int64(stmt, 0) > 0)
        return;
    fail(err::WriteConflict, standardDescription(err::WriteConflict), operation);
}

void Recordset::Impl::eraseRows(std::vector<int> positions)
{
    std::sort(positions.begin(), positions.end(), std::greater<>());
    for (int p : positions) {
        const qint64 key = keys->keys[static_cast<size_t>(p)];
        rowGone(key);
        const bool current = state == Row && !deletedCurrent && keys->keys[static_cast<size_t>(p)] == currentKey;
        keys->erase(p);
        if (current)
            deletedCurrent = true;
        else if (state == Row && pos > p)
            --pos;
        else if (state == Eof)
            pos = count();
    }
    seenVersion = keys->version;
    cacheCount = 0;
}

// Whether the table still holds the row of the key (keyed, updatable rows).
bool Recordset::Impl::keyStored(qint64 key)
{
    const QString source = QStringLiteral("Recordset.Fields");
    conn->joinTransaction();
    Stmt stmt = conn->prepare(QStringLiteral("SELECT 1 FROM ") + plan->tableSql + QStringLiteral(" WHERE rowid = ?"), source);
    sqlite3_bind_int64(stmt, 1, key);
    return conn->step(stmt, source, Op::Read) == SQLITE_ROW;
}

void Recordset::Impl::forgetRow(const Bookmark& row)
{
    if (!keys || !row.valid)
        return;
    sync();
    const int p = keys->position(row.key);
    if (p < 0)
        return;
    // What was read inside the transaction is not what is stored: the window goes too.
    eraseRows({p});
    if (lastModified == row)
        lastModified = Bookmark{};
}

bool Recordset::Impl::find(const Criteria& criteria, FindDirection direction)
{
    requireScrollable("FindFirst");
    sync();
    const SqlFragment where = criteria.toSql(
        [this](const QString& name) { return quoteIdentifier(plan->fields[static_cast<size_t>(fieldIndex(name))].name); },
        [this](const QString& name) {
            const ColumnType& t = plan->fields[static_cast<size_t>(fieldIndex(name))].type;
            return t.declared && (t.type == dbText || t.type == dbMemo);
        });
    const std::vector<int>& positions = findPositions(where);
    const int n = count();
    int best = -1;
    switch (direction) {
    case FindFirst:
    case FindNext: {
        const int from = direction == FindFirst ? 0 : deletedCurrent ? pos : state == Bof ? 0 : state == Eof ? n : pos + 1;
        auto it = std::lower_bound(positions.begin(), positions.end(), from);
        best = it == positions.end() ? -1 : *it;
        break;
    }
    case FindLast:
    case FindPrevious: {
        const int from = direction == FindLast ? n - 1 : deletedCurrent ? pos - 1 : state == Eof ? n - 1 : state == Bof ? -1 : pos - 1;
        auto it = std::upper_bound(positions.begin(), positions.end(), from);
        best = it == positions.begin() ? -1 : *std::prev(it);
        break;
    }
    }
    noMatch = best < 0;
    if (!noMatch)
        goTo(best);
    return !noMatch;
}

// The positions of the rows meeting the condition, ascending; read again only when the condition,
// the key set or the data (here or by another connection) changed since the last find.
const std::vector<int>& Recordset::Impl::findPositions(const SqlFragment& where)
{
    const QString source = QStringLiteral("Recordset.FindFirst");
    conn->joinTransaction();
    // The file's data version as of the last read: any change to it, here or elsewhere, moves it.
    auto dataVersion = [this]() -> qint64 {
        unsigned int version = 0;
        if (sqlite3_file_control(conn->handle(), plan->schema.constData(), SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
            return -2;
        return version;
    };
    FindMatches& f = findCache;
    const qint64 changes = sqlite3_total_changes64(conn->handle());
    if (f.keys.lock() == keys && f.keysVersion == keys->version && f.changes == changes && f.sql == where.text() &&
        f.values == where.values()) {
        // A read brings the version up to date.
        Stmt stmt = conn->prepare(QStringLiteral("PRAGMA %1.data_version").arg(quoteIdentifier(QString::fromUtf8(plan->schema))), source);
        conn->step(stmt, source, Op::Read);
        if (f.dataVersion == dataVersion())
            return f.positions;
    }

    std::vector<qint64> matches;
    {
        Stmt stmt = conn->prepare(plan->findSql + where.text(), source);
        QVariantList values = plan->selectValues;
        values += where.values();
        conn->bindAll(stmt, values);
        while (conn->step(stmt, source, Op::Read) == SQLITE_ROW)
            matches.push_back(sqlite3_column_int64(stmt, 0));
    }
    f.dataVersion = dataVersion();
    f.positions.clear();
    const auto& k = keys->keys;
    if (!matches.empty() && !keys->ascending && keys->indexVersion != keys->version && ++findsSinceChange < 2) {
        // The first find on an unordered key set since it changed: one pass over the keys is cheaper
        // than building the key index.
        std::sort(matches.begin(), matches.end());
        for (size_t i = 0; i < k.size(); ++i) {
            if (std::binary_search(matches.begin(), matches.end(), k[i]))
                f.positions.push_back(static_cast<int>(i));
        }
    } else {
        for (qint64 key : matches) {
            if (const int p = keys->position(key); p >= 0)
                f.positions.push_back(p);
        }
        std::sort(f.positions.begin(), f.positions.end());
    }
    f.sql = where.text();
    f.values = where.values();
    f.keys = keys;
    f.keysVersion = keys->version;
    f.changes = changes;
    return f.positions;
}

Bookmark Recordset::Impl::bookmark()
{
    requireScrollable("Bookmark");
    requireCurrent("Bookmark");
    return Bookmark{currentKey, true};
}

void Recordset::Impl::setBookmark(const Bookmark& b)
{
    requireScrollable("Bookmark");
    sync();
    const int p = b.valid ? keys->position(b.key) : -1;
    if (p < 0)
        fail(err::NotValidBookmark, standardDescription(err::NotValidBookmark), "Bookmark");
    goTo(p);
}

int Recordset::Impl::positionOf(const Bookmark& b)
{
    if (!b.valid || plan->kind != Plan::Keyed)
        return -1;
    sync();
    return keys->position(b.key);
}

std::unique_ptr<Recordset::Impl> Recordset::Impl::clone() const
{
    requireScrollable("Clone");
    auto c = std::make_unique<Impl>();
    c->conn = conn;
    c->plan = plan;
    c->useKeys(keys);
    c->seenVersion = keys->version;
    c->state = Bof; // a clone has no current record until it is moved or given a bookmark
    return c;
}

void Recordset::Impl::readKeys()
{
    auto fresh = std::make_shared<KeySet>();
    fresh->conn = conn;
    fresh->keys = std::move(conn->spareKeys);
    conn->spareKeys = {};
    const QString source = QStringLiteral("Recordset.Open");
    conn->joinTransaction();
    if (!plan->keyCollectSql.isEmpty()) {
        // Wanted in key order: collected in one step in whatever order the rows come, then sorted.
        Stmt stmt = conn->prepare(plan->keyCollectSql, source);
        conn->bindAll(stmt, plan->keyValues);
        struct Sink {
            Connection& c;
            ~Sink() { c.keySink = nullptr; }
        } sink{*conn};
        conn->keySink = &fresh->keys;
        conn->step(stmt, source, Op::Read);
        if (!std::is_sorted(fresh->keys.begin(), fresh->keys.end()))
            std::sort(fresh->keys.begin(), fresh->keys.end());
    } else {
        Stmt stmt = conn->prepare(plan->keySql, source);
        conn->bindAll(stmt, plan->keyValues);
        const int keyColumn = sqlite3_column_count(stmt) - 1;
        while (conn->step(stmt, source, Op::Read) == SQLITE_ROW)
            fresh->keys.push_back(sqlite3_column_int64(stmt, keyColumn));
    }
    fresh->ascending = std::is_sorted(fresh->keys.begin(), fresh->keys.end()) &&
                       std::adjacent_find(fresh->keys.begin(), fresh->keys.end()) == fresh->keys.end();
    fresh->plan = plan;
    if (keys) {
        // Read again (requery): what this workstation showed or wrote of the rows still among them
        // stays what their writes are judged by; the windows read them as stored now.
        fresh->ledger = keys->ledger;
        fresh->changes = keys->changes;
        const KeySet& now = *fresh;
        fresh->ledger.keepOnly([&now](qint64 key) { return now.position(key) >= 0; });
    } else {
        std::vector<char> compared;
        std::vector<char> mapped;
        for (const detail::FieldMeta& f : plan->fields) {
            compared.push_back(f.updatable ? 1 : 0);
            mapped.push_back(f.tableColumn >= 0 ? 1 : 0);
        }
        fresh->ledger = detail::RowLedger(std::move(compared));
        fresh->changes = detail::OwnChanges(std::move(mapped));
    }
    // Rows keyed on a table's own keys can be told of the program's changes to them.
    if (plan->kind == Plan::Keyed && !plan->keyedTable.isEmpty()) {
        conn->addHolder(fresh.get());
        fresh->holding = true;
    }
    useKeys(std::move(fresh));
    seenVersion = keys->version;
    cacheCount = 0;
    editMode = dbEditNone;
    noMatch = false;
    deletedCurrent = false;
    goTo(keys->keys.empty() ? -1 : 0);
    if (keys->keys.empty())
        state = Bof;
}

void Recordset::Impl::requery()
{
    if (plan->kind == Plan::Streaming) {
        openStream();
        return;
    }
    if (plan->kind == Plan::Materialized) {
        const QString source = QStringLiteral("Recordset.Requery");
        conn->runScript(QStringLiteral("DELETE FROM %1;").arg(plan->tableSql), source);
        conn->run(plan->fillSql, plan->fillValues, source, Op::Read);
    }
    readKeys();
    rebaseRefused();
}

void Recordset::Impl::openStream()
{
    if (stream) {
        sqlite3_finalize(stream);
        stream = nullptr;
    }
    const QString source = QStringLiteral("Recordset.Open");
    conn->joinTransaction();
    const int rc = sqlite3_prepare_v2(conn->handle(), plan->streamSql.toUtf8().constData(), -1, &stream, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stream);
        stream = nullptr;
        conn->failSqlite(rc, source);
    }
    conn->bindAll(stream, plan->keyValues);
    streamRows = 0;
    stepStream();
}

void Recordset::Impl::stepStream()
{
    streamRowValid = false;
    if (!stream)
        return;
    const int rc = sqlite3_step(stream);
    if (rc == SQLITE_ROW) {
        const size_t width = plan->fields.size();
        streamRow.resize(width);
        for (size_t c = 0; c < width; ++c)
            Connection::columnInto(stream, static_cast<int>(c), streamRow[c]);
        streamRowValid = true;
        ++streamRows;
        return;
    }
    // The end (or a failure) closes the statement at once, so no read lock outlives the rows.
    sqlite3_finalize(stream);
    stream = nullptr;
    if (rc != SQLITE_DONE)
        conn->failSqlite(rc, QStringLiteral("Recordset.MoveNext"), Op::Read);
}

} // namespace platform::engine
