/*
 * Turns queries, statements and link changes into calls on one SQLite connection, and runs
 * transactions over the connections of a workspace. Database methods take the connection through
 * conn(), which raises an error once it is closed, and those that read or write rows first join
 * the workspace's transaction. openRecordset works out a plan of SQL texts for Recordset, while
 * readRows and lookup step their statements themselves. beginTrans only counts a level;
 * commitTrans and rollback end it on the connections that entered it. Work given to
 * afterTransaction waits in thread-local state until the thread's last transaction ends, or longer
 * after a failure.
 */
#include "platform/engine/Database.h"

#include "platform/engine/Connection.h"
#include "platform/engine/RecordsetPlan.h"
#include "platform/engine/SqlShape.h"
#include "platform/runtime/TextRules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

#include <sqlite3.h>

namespace platform::engine {

using detail::Connection;
using detail::FieldMeta;
using detail::Op;
using detail::Plan;
using detail::Stmt;

namespace {

// SQLite gives a null pointer where a column has no such text, as for the table or declared type
// of an expression; that becomes a null QString, which the callers test with isEmpty().
QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

FieldMeta fieldOf(sqlite3_stmt* stmt, int column)
{
    FieldMeta f;
    f.name = text(sqlite3_column_name(stmt, column));
    f.type = parseDeclaredType(text(sqlite3_column_decltype(stmt, column)));
    // Table and column are the ones the value is read from, not the aliases of the query: for
    // SELECT a.City AS Town FROM Cust AS a they are Cust and City. For an expression both stay
    // empty, which later marks the field as not updatable.
    f.table = text(sqlite3_column_table_name(stmt, column));
    f.column = text(sqlite3_column_origin_name(stmt, column));
    return f;
}

// Three gives "?,?,?" and zero gives an empty text.
QString placeholders(int count)
{
    QString out;
    out.reserve(count * 2);
    for (int i = 0; i < count; ++i)
        out += i ? QStringLiteral(",?") : QStringLiteral("?");
    return out;
}

// Must run once the fields of a plan have their final names. Where two fields share a name, the
// lookup by name finds the first; the later one is reached by its position alone.
void indexFieldNames(Plan& plan)
{
    for (size_t i = 0; i < plan.fields.size(); ++i) {
        FieldMeta& f = plan.fields[i];
        f.textAsStored = !f.type.declared || f.type.type == dbText || f.type.type == dbMemo;
        if (!plan.fieldByName.contains(f.name))
            plan.fieldByName.insert(f.name, static_cast<int>(i));
    }
}

// SQLite's rule for a column's affinity by its declared type: REAL when it names no INT, CHAR, CLOB,
// TEXT or BLOB, and names REAL, FLOA or DOUB.
bool hasRealAffinity(const QString& declared)
{
    // The excluding names are tested first, as SQLite does: "FLOATING POINT" holds FLOA but also
    // the INT of POINT, so it is no REAL column. A column without a declared type is none either.
    const QString t = declared.toUpper();
    const auto has = [&t](const char* part) { return t.contains(QLatin1String(part)); };
    if (t.isEmpty() || has("INT") || has("CHAR") || has("CLOB") || has("TEXT") || has("BLOB"))
        return false;
    return has("REAL") || has("FLOA") || has("DOUB");
}

// Where each field's column stands in its table, as a change of a row gives the values, and the
// table as SQLite names it there: the program's own changes of held rows are taken from them.
void keyedColumnPlaces(detail::Connection& c, Plan& plan, const QString& table)
{
    plan.keyedTable = table.toUtf8();
    const QList<detail::ColumnInfo> columns = c.columns(table, QString::fromUtf8(plan.schema));
    for (FieldMeta& f : plan.fields) {
        // Calculated fields and fields of another table have no place in this one and keep the
        // values FieldMeta starts with.
        if (f.column.isEmpty() || f.table.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (columns[i].name.compare(f.column, Qt::CaseInsensitive) == 0) {
                f.tableColumn = static_cast<int>(i);
                f.realAffinity = hasRealAffinity(columns[i].declaredType);
                break;
            }
        }
    }
}

FieldDef fieldDefOf(const detail::ColumnInfo& c)
{
    const ColumnType t = parseDeclaredType(c.declaredType);
    return FieldDef{c.name, t.type, t.size, c.notNull};
}

} // namespace

// The pointer leads into this TableDef's own list, so it is good only while the TableDef lives and
// its fields are not changed. Null when no field has the name in any case of letters.
const FieldDef* TableDef::field(const QString& fieldName) const
{
    for (const FieldDef& f : fields) {
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

// The gate of the methods that need an open connection. The operation becomes the error's source,
// so conn("Execute") on a closed database reports "Database.Execute". It throws by itself because
// there is no connection whose fail() could be called.
Connection& Database::conn(const char* operation) const
{
    if (!mConn || !mConn->isOpen()) {
        throw EngineError(err::ObjectInvalid, standardDescription(err::ObjectInvalid),
                          QStringLiteral("Database.") + QLatin1String(operation));
    }
    return *mConn;
}

bool Database::isOpen() const { return mConn && mConn->isOpen(); }
QString Database::name() const { return mConn ? mConn->path() : QString(); }
bool Database::readOnly() const { return mConn && mConn->readOnly(); }
bool Database::exclusive() const { return mConn && mConn->exclusive(); }

namespace {

int readingOnly(void*, int action, const char*, const char*, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

} // namespace

// Holds for the connection, not for this object alone, and nothing here lifts it again. BEGIN and
// CREATE TEMP TABLE are refused too, so a query that openRecordset has to copy into a temporary
// table does not open after this.
void Database::allowReadingOnly()
{
    sqlite3_set_authorizer(conn("AllowReadingOnly").handle(), readingOnly, nullptr);
}

namespace {

struct RunTimeLimit {
    // Taken from the steady clock, so that setting the system's time neither shortens nor
    // lengthens a run.
    std::chrono::steady_clock::time_point deadline;
    bool reached = false;
};

// One limit per connection handle; the handler runs on the connection's own thread.
std::map<sqlite3*, RunTimeLimit>& runTimeLimits()
{
    static std::map<sqlite3*, RunTimeLimit> limits;
    return limits;
}

// A result other than 0 makes SQLite end the running statement as interrupted. The flag is set
// first, since the interruption alone does not tell a passed deadline from another cause.
int endPastDeadline(void* data)
{
    auto* limit = static_cast<RunTimeLimit*>(data);
    if (std::chrono::steady_clock::now() < limit->deadline)
        return 0;
    limit->reached = true;
    return 1;
}

} // namespace

// The time counts from this call and is shared by the statements that follow, not given anew to
// each one: after limitRunTime(2000), two queries of 1.5 seconds do not both finish. Call it again
// to start a new span.
void Database::limitRunTime(int ms)
{
    sqlite3* handle = conn("LimitRunTime").handle();
    // Zero or less takes the handler away but leaves the reached flag as it was, so
    // timeLimitReached can still be asked afterwards.
    if (ms <= 0) {
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        return;
    }
    // SQLite keeps the address of this entry. The elements of a std::map do not move when others
    // are added, so the address stays good while limits for further connections come in.
    RunTimeLimit& limit = runTimeLimits()[handle];
    limit.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    limit.reached = false;
    // The handler is called about every 10000 steps of SQLite's virtual machine, so a short
    // statement may finish past the deadline without being asked.
    sqlite3_progress_handler(handle, 10000, endPastDeadline, &limit);
}

// False for a connection that never had a limit. Once true, it stays so until limitRunTime sets a
// new positive limit.
bool Database::timeLimitReached() const
{
    const auto found = runTimeLimits().find(conn("TimeLimitReached").handle());
    return found != runTimeLimits().end() && found->second.reached;
}

void Database::setToday(const QDate& day) { conn("SetToday").today = day; }

// Closes the connection itself, so another Database on the same connection also fails in conn()
// from then on. A second close does nothing.
void Database::close()
{
    if (mConn)
        mConn->close();
    mConn.reset();
}

// The result shares the state of the workspace the connection was opened in, so a transaction
// begun through it covers this database too.
Workspace Database::workspace() const
{
    auto& c = conn("Workspace");
    return Workspace(c.engineShared(), c.workspace());
}

// Picks one of three plans. Forward-only streams the query as it stands; a query on one table or
// link collects row keys and fetches rows by them; anything else is copied into a temporary table
// first. The SQL texts and the values for their parameters go into the plan together and must
// match in number and order.
Recordset Database::openRecordset(const SqlFragment& source, int type, int options, int /*lockEdit*/)
{
    // Locking is optimistic in every case: a row is compared with what was read when it is written.
    auto& c = conn("OpenRecordset");
    const QString where = QStringLiteral("Database.OpenRecordset");
    // beginTrans sends nothing to SQLite, so the connection enters the transaction here, before
    // the first read, and what is read belongs to it.
    c.joinTransaction();
    QString sql = source.text();
    QVariantList values = source.values();
    detail::SqlShape shape = detail::analyzeSql(sql);
    // A name alone, such as Orders, becomes SELECT * FROM with the stored spelling, after
    // checkTable has refused an unknown one. The new text is analysed again because the positions
    // used below must fit it.
    if (shape.bareName) {
        const QString table = checkTable(shape.table);
        sql = QStringLiteral("SELECT * FROM ") + quoteIdentifier(table);
        shape = detail::analyzeSql(sql);
    } else if (type == dbOpenTable) {
        c.fail(err::InvalidArgument, QStringLiteral("A table-type recordset opens on a table name."), where);
    }

    auto plan = std::make_shared<Plan>();
    plan->type = type;

    // The statement is prepared here for its columns only and let go at the end of the block. No
    // part is cut out of the SQL, so all values are kept together.
    if (type == dbOpenForwardOnly) {
        plan->kind = Plan::Streaming;
        plan->streamSql = sql;
        plan->keyValues = values;
        {
            Stmt meta = c.prepare(sql, where);
            for (int i = 0; i < sqlite3_column_count(meta); ++i)
                plan->fields.push_back(fieldOf(meta, i));
        }
        indexFieldNames(*plan);
        return Recordset::open(mConn, plan);
    }

    const detail::LinkInfo* link = nullptr;
    QString canonical;
    // A table of the database itself goes before a link of the same name. A link without a schema
    // is not attached, and the failure kept with it is raised now instead of a missing table
    // later.
    if (shape.keyable) {
        canonical = c.canonicalTable(shape.table);
        if (canonical.isEmpty())
            link = c.link(shape.table);
        if (link && link->schema.isEmpty())
            c.fail(link->failNumber, link->failDescription, where);
    }
    // A recordset can be changed only when it is a dynaset or table type, was not asked for as
    // read-only and its connection may write. The fields are narrowed further below.
    const bool writable = (type == dbOpenDynaset || type == dbOpenTable) && !(options & dbReadOnly) && !c.readOnly();

    if (!canonical.isEmpty() || link) {
        plan->kind = Plan::Keyed;
        const QString tableRef = link ? quoteIdentifier(link->schema) + QLatin1Char('.') + quoteIdentifier(link->sourceTable)
                                      : quoteIdentifier(canonical);
        const QString baseName = link ? link->sourceTable : canonical;
        // A link gets its local name as alias, so that the query's own references still hold: a
        // link Clients to the table tblClients in schema L1 reads FROM L1.tblClients AS Clients.
        // An alias written in the query goes before it.
        const QString aliasName = !shape.alias.isEmpty() ? shape.alias : link ? link->localName : QString();
        const QString fromTable = aliasName.isEmpty() ? tableRef : tableRef + QStringLiteral(" AS ") + quoteIdentifier(aliasName);
        const QString qual = aliasName.isEmpty() ? tableRef : quoteIdentifier(aliasName);
        const QString selectList = sql.mid(shape.selectBegin, shape.selectEnd - shape.selectBegin);
        // A link reads the attached table under the link's name.
        const QString rest = sql.mid(shape.afterTable);
        const QString fromPart = QStringLiteral("FROM ") + fromTable + rest;
        // The select list comes first in the text, so its parameters take the first values. For
        // SELECT a, ? FROM T WHERE b = ? with 5 and 7, the list keeps 5; the key query, which
        // leaves the list out, binds 7 alone.
        const int selectParams = shape.selectParams;
        plan->selectValues = values.mid(0, selectParams);
        if (shape.orderNeedsList) {
            // The key goes after the select list so that ORDER BY 2 still means the list's second column.
            plan->keySql = QStringLiteral("SELECT ") + selectList + QStringLiteral(", ") + qual + QStringLiteral(".rowid ") + fromPart;
            plan->keyValues = values;
        } else {
            plan->keySql = QStringLiteral("SELECT ") + qual + QStringLiteral(".rowid ") + fromPart;
            plan->keyValues = values.mid(selectParams);
        }
        // Without an order the rows come in the table's own (key) order, whatever index SQLite would
        // read the keys from: ascending keys are then fetched as ranges.
        if (!shape.hasOrder && !shape.hasLimit) {
            // An ORDER BY is appended below, and after a closing semicolon it would stand outside
            // the statement.
            while (plan->keySql.endsWith(u';') || plan->keySql.endsWith(u' '))
                plan->keySql.chop(1);
            if (!shape.orderNeedsList) {
                QString from = fromPart;
                while (from.endsWith(u';') || from.endsWith(u' '))
                    from.chop(1);
                // All rows: the table itself is read, in key order, rather than a smaller index whose
                // entries cost more to take apart and come in another order.
                if (rest.trimmed().isEmpty() || rest.trimmed() == u";")
                    from = QStringLiteral("FROM ") + fromTable + QStringLiteral(" NOT INDEXED");
                plan->keyCollectSql = QStringLiteral("SELECT engine_keys(") + qual + QStringLiteral(".rowid) ") + from;
            }
            plan->keySql += QStringLiteral(" ORDER BY ") + qual + QStringLiteral(".rowid");
        }

        // Ordered by plain columns: read on in that order by pages, each after the row before it.
        const QString whereText = shape.orderBegin > 0 ? sql.mid(shape.afterTable, shape.orderBegin - shape.afterTable).trimmed() : QString();
        // Paging can handle no more than a WHERE between the table and the ORDER BY. The character
        // after the five letters must not continue a word: "WHERE(a=1)" passes, while a text
        // starting with GROUP or JOIN does not and keeps the key query built above.
        const bool plainWhere = whereText.isEmpty() || (whereText.size() > 5 && whereText.startsWith(QStringLiteral("WHERE"), Qt::CaseInsensitive) &&
                                                        !whereText.at(5).isLetterOrNumber() && whereText.at(5) != u'_');
        if (!shape.orderColumns.isEmpty() && plainWhere) {
            const QList<detail::ColumnInfo> tableColumns = c.columns(baseName, QString::fromUtf8(link ? link->schema.toUtf8() : "main"));
            QStringList orderTerms;
            QStringList seekTerms;
            for (const QString& name : shape.orderColumns) {
                const auto known = std::find_if(tableColumns.begin(), tableColumns.end(), [&](const detail::ColumnInfo& ci) {
                    return ci.name.compare(name, Qt::CaseInsensitive) == 0;
                });
                // A name that is no column of the table, such as the alias of a calculated field,
                // ends the loop with too few terms. The size test then fails and no page SQL is
                // made.
                if (known == tableColumns.end())
                    break;
                orderTerms << qual + QLatin1Char('.') + quoteIdentifier(known->name);
                seekTerms << QStringLiteral("__sk.") + quoteIdentifier(known->name);
            }
            if (orderTerms.size() == shape.orderColumns.size()) {
                // The unique rowid comes last, which gives rows of equal sort values one fixed
                // order: for ORDER BY City the terms are City, rowid. Without it a page could
                // repeat or miss rows of the same City.
                const QString order = orderTerms.join(QStringLiteral(", ")) + QStringLiteral(", ") + qual + QStringLiteral(".rowid");
                // The brackets keep an OR in the query's condition together, since AND binds more
                // tightly: a=1 OR b=2 becomes (a=1 OR b=2) AND, followed by the page's own limit.
                const QString cond = whereText.isEmpty() ? QString() : QLatin1Char('(') + whereText.mid(5).trimmed() + QStringLiteral(") AND ");
                // The key breaks ties, in the key pass too, so that both agree on the order.
                plan->keySql = QStringLiteral("SELECT ") + qual + QStringLiteral(".rowid FROM ") + fromTable + QLatin1Char(' ') +
                               whereText + QStringLiteral(" ORDER BY ") + order;
                // Each page also gives the first sort column, last: the next page seeks from its value.
                const QString head = QStringLiteral("SELECT ") + qual + QStringLiteral(".rowid, ") + selectList + QStringLiteral(", ") +
                                     orderTerms.first() + QStringLiteral(" FROM ") + fromTable + QStringLiteral(" WHERE ") + cond;
                const QString tail = QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT ?");
                // Compares all sort columns and the rowid at once with those of the last row read,
                // which is looked up again by its key. The comparison is "greater than", so it
                // fits ascending order only.
                plan->pageSql = head + QLatin1Char('(') + order + QStringLiteral(") > (SELECT ") + seekTerms.join(QStringLiteral(", ")) +
                                QStringLiteral(", __sk.rowid FROM ") + tableRef + QStringLiteral(" AS __sk WHERE __sk.rowid = ?)") + tail;
                // A plain bound lower limit on the first column: SQLite seeks by it and tests nothing more on each
                // row (a row-value condition is tested on every row); the rows tied with it that were read
                // already come first and are passed over.
                plan->pageSeekSql = head + orderTerms.first() + QStringLiteral(" >= ?") + tail;
                // Both page texts carry the select list and the condition in the query's order, so
                // all its values are bound first. Then come the last row's key, or its first sort
                // value for the seeking form, and the number of rows.
                plan->pageValues = values;
            }
        }

        // Rows are fetched by key alone, without the query's WHERE, so a row changed since the
        // keys were read is still found though it no longer meets the condition. The values of the
        // select list are bound before the keys.
        const QString head = QStringLiteral("SELECT ") + qual + QStringLiteral(".rowid, ") + selectList + QStringLiteral(" FROM ") +
                             fromTable + QStringLiteral(" WHERE ") + qual + QStringLiteral(".rowid ");
        // The number of parameters is fixed, so one statement text serves every window. A
        // parameter left unbound is NULL, and IN matches no row by it.
        plan->fetchInSql = head + QStringLiteral("IN (") + placeholders(detail::kFetchWindow) + QLatin1Char(')');
        plan->fetchOneSql = head + QStringLiteral("= ?");
        plan->fetchRangeSql = head + QStringLiteral("BETWEEN ? AND ?");
        // The query's columns are wrapped in an inner SELECT, so a criterion added after WHERE can
        // name aliases and calculated fields. The query's own condition is not repeated here, so a
        // key found need not belong to the recordset.
        plan->findSql = QStringLiteral("SELECT __rk FROM (SELECT ") + qual + QStringLiteral(".rowid AS __rk, ") + selectList +
                        QStringLiteral(" FROM ") + fromTable + QStringLiteral(") WHERE ");
        plan->tableSql = tableRef;
        plan->schema = link ? link->schema.toUtf8() : QByteArray("main");
        plan->updatable = writable;
        Stmt meta = c.prepare(plan->fetchInSql, where);
        // Column 0 is the rowid put before the select list, so the field at position 0 is the
        // statement's column 1.
        for (int i = 1; i < sqlite3_column_count(meta); ++i) {
            FieldMeta f = fieldOf(meta, i);
            f.updatable = writable && !f.column.isEmpty() && f.table.compare(baseName, Qt::CaseInsensitive) == 0;
            // An AutoNumber is given by the engine and never written.
            int autoIncrement = 0;
            // SQLite sets this flag only for an INTEGER PRIMARY KEY declared AUTOINCREMENT; a
            // plain INTEGER PRIMARY KEY stays updatable. The schema's name is passed so that a
            // linked table is looked up in its own database, not in one with a table of the same
            // name.
            if (f.updatable && sqlite3_table_column_metadata(c.handle(), sqlite3_column_database_name(meta, i),
                                                             f.table.toUtf8().constData(), f.column.toUtf8().constData(),
                                                             nullptr, nullptr, nullptr, nullptr, &autoIncrement) == SQLITE_OK)
                f.updatable = autoIncrement == 0;
            plan->fields.push_back(std::move(f));
        }
        keyedColumnPlaces(c, *plan, baseName);
        plan->plainColumns = shape.plainSelectList && selectParams == 0;
    } else {
        // Joins, groups and unions: the rows are copied once into a temporary table and keyed there.
        plan->kind = Plan::Materialized;
        // A new number for each recordset lets several of them stand open on one connection.
        const QString temp = QStringLiteral("zq_%1").arg(c.nextTempId());
        QStringList columns;
        {
            Stmt meta = c.prepare(sql, where);
            QStringList used;
            for (int i = 0; i < sqlite3_column_count(meta); ++i) {
                FieldMeta f = fieldOf(meta, i);
                // A table cannot hold two columns of one name, whatever the case of letters. In a
                // join where two tables have ID, the second becomes Customers.ID; an expression,
                // or a name still taken, gets its position: a second x in column 1 becomes x_1.
                if (used.contains(f.name, Qt::CaseInsensitive) && !f.table.isEmpty())
                    f.name = f.table + QLatin1Char('.') + f.name;
                if (used.contains(f.name, Qt::CaseInsensitive))
                    f.name += QStringLiteral("_%1").arg(i);
                used << f.name;
                // The declared type goes along, so that the copy stores its values by the same
                // rules and its fields are typed as in the source.
                const QString decl = text(sqlite3_column_decltype(meta, i));
                columns << quoteIdentifier(f.name) + (decl.isEmpty() ? QString() : QLatin1Char(' ') + decl) +
                               QStringLiteral(" COLLATE NOCASE");
                plan->fields.push_back(std::move(f));
            }
        }
        plan->tableSql = QStringLiteral("temp.") + quoteIdentifier(temp);
        plan->schema = "temp";
        c.runScript(QStringLiteral("CREATE TEMP TABLE %1 (%2);").arg(quoteIdentifier(temp), columns.join(QStringLiteral(", "))), where);
        plan->temp = std::make_shared<detail::TempTable>();
        plan->temp->conn = mConn;
        plan->temp->name = temp;
        plan->fillSql = QStringLiteral("INSERT INTO ") + plan->tableSql + QLatin1Char(' ') + sql;
        plan->fillValues = values;
        c.run(plan->fillSql, plan->fillValues, where, Op::Read);
        // Rows put into a new table get rising rowids in the order they arrive, so ordering by
        // rowid gives back the order of the query.
        plan->keySql = QStringLiteral("SELECT rowid FROM ") + plan->tableSql + QStringLiteral(" ORDER BY rowid");
        plan->keyCollectSql = QStringLiteral("SELECT engine_keys(rowid) FROM ") + plan->tableSql;
        const QString head = QStringLiteral("SELECT rowid, * FROM ") + plan->tableSql + QStringLiteral(" WHERE rowid ");
        plan->fetchInSql = head + QStringLiteral("IN (") + placeholders(detail::kFetchWindow) + QLatin1Char(')');
        plan->fetchOneSql = head + QStringLiteral("= ?");
        plan->fetchRangeSql = head + QStringLiteral("BETWEEN ? AND ?");
        plan->findSql = QStringLiteral("SELECT rowid FROM ") + plan->tableSql + QStringLiteral(" WHERE ");
    }
    indexFieldNames(*plan);
    return Recordset::open(mConn, plan);
}

// Runs one statement to its end and gives the number of rows it changed. The first word decides
// what counts as a change, and text to be stored is checked before the first step, so a refused
// character leaves the table untouched.
int Database::execute(const SqlFragment& statement)
{
    auto& c = conn("Execute");
    const QString where = QStringLiteral("Database.Execute");
    c.joinTransaction();
    const QString first = detail::analyzeSql(statement.text()).firstWord;
    const Op op = first == u"DELETE" ? Op::Delete : first == u"UPDATE" ? Op::Update
                : (first == u"INSERT" || first == u"REPLACE") ? Op::Insert : Op::Other;
    Stmt stmt = c.prepare(statement.text(), where);
    if (op == Op::Insert || op == Op::Update)
        checkStoredText(statement);
    if (first == u"SELECT" && sqlite3_column_count(stmt) > 0)
        c.fail(err::CannotExecuteSelect, standardDescription(err::CannotExecuteSelect), where);
    c.bindAll(stmt, statement.values());
    while (c.step(stmt, where, op) == SQLITE_ROW) {
    }
    // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE, so after a CREATE
    // TABLE it would still tell that of an earlier statement; hence the 0.
    mRecordsAffected = op == Op::Other ? 0 : sqlite3_changes(c.handle());
    return mRecordsAffected;
}

void Database::checkStoredText(const SqlFragment& statement)
{
    const detail::WriteShape shape = detail::analyzeWrite(statement.text());
    // The links are the engine's own record of file paths, not text of the program's.
    if (!shape.understood || shape.table.compare(QStringLiteral("engine_links"), Qt::CaseInsensitive) == 0)
        return;
    const QVariantList& values = statement.values();
    // Parameters and values are matched by position. Only a string that goes into a column is
    // looked at: in UPDATE T SET a = ? WHERE b = ? the second is compared, not stored.
    for (qsizetype i = 0; i < shape.parameters.size() && i < values.size(); ++i) {
        const detail::StoredParameter& p = shape.parameters.at(i);
        if (!p.stored || values.at(i).typeId() != QMetaType::QString)
            continue;
        const QString text = values.at(i).toString();
        const qsizetype at = runtime::glText_FirstRefused(text, runtime::TextUse::Stored);
        if (at < 0)
            continue;
        QString column = p.column;
        // An INSERT without a column list gives a place instead of a name: in INSERT INTO T VALUES
        // (?, ?) the second parameter has place 1, the table's second field. The name serves the
        // message only, so the tables are listed just when a text is refused.
        if (column.isEmpty()) {
            for (const TableDef& def : tableDefs())
                if (def.name.compare(shape.table, Qt::CaseInsensitive) == 0 && p.place >= 0 && p.place < def.fields.size())
                    column = def.fields.at(p.place).name;
        }
        if (column.isEmpty())
            column = shape.table;
        conn("Execute").fail(err::DataTypeConversion, refusedCharacterDescription(column, runtime::gsText_CharacterAt(text, at)),
                             QStringLiteral("Database.Execute"));
    }
}

// For several statements in one text, without parameters. It leaves the count of affected rows
// alone and does not pass through checkStoredText.
void Database::executeScript(const QString& script)
{
    auto& c = conn("Execute");
    c.joinTransaction();
    c.runScript(script, QStringLiteral("Database.Execute"));
}

// Gives the first column of the first row and steps no further. Without a row the result is an
// invalid QVariant. The value comes as stored, not converted by its declared type as
// StoredRow::value does.
QVariant Database::lookup(const SqlFragment& query)
{
    auto& c = conn("OpenRecordset");
    const QString where = QStringLiteral("Database.OpenRecordset");
    c.joinTransaction();
    Stmt stmt = c.prepare(query.text(), where);
    c.bindAll(stmt, query.values());
    if (c.step(stmt, where, Op::Read) != SQLITE_ROW)
        return {};
    return Connection::column(stmt, 0);
}

// The steps must stay in this order: no transaction of its own, the write-ahead log emptied into
// the file, a read lock taken, then the file copied. Unlike the other reads it does not join the
// workspace's transaction, since it refuses to run in one.
void Database::copyFileTo(const QString& destination, const std::function<void(qint64, qint64)>& progress)
{
    auto& c = conn("CopyFile");
    const QString where = QStringLiteral("Database.CopyFile");
    // Pages this connection has changed may still be in its cache, not in the file.
    if (!sqlite3_get_autocommit(c.handle()))
        c.fail(err::CannotOpen,
               QStringLiteral("Cannot copy '%1' to '%2': a transaction of its own is open.").arg(name(), destination), where);
    // A database in WAL mode keeps committed pages beside its file: they go into it first, all of
    // them, or nothing is copied.
    {
        Stmt mode = c.prepare(QStringLiteral("PRAGMA main.journal_mode"), where);
        if (c.step(mode, where, Op::Read) == SQLITE_ROW && c.column(mode, 0).toString().compare(u"wal", Qt::CaseInsensitive) == 0) {
            Stmt checkpoint = c.prepare(QStringLiteral("PRAGMA main.wal_checkpoint(TRUNCATE)"), where);
            // The first column of the answer is SQLite's busy flag: 0 when the checkpoint ran
            // through, otherwise when a reader or writer kept it from finishing.
            if (c.step(checkpoint, where, Op::Read) != SQLITE_ROW || sqlite3_column_int(checkpoint, 0) != 0)
                c.fail(err::CannotOpen,
                       QStringLiteral("Cannot copy '%1' to '%2': its write-ahead log could not be written into it.").arg(name(), destination),
                       where);
        }
    }
    // A statement that has given its row and is not reset keeps the read transaction, and with it the
    // shared lock that no commit of another connection passes.
    Stmt hold = c.prepare(QStringLiteral("SELECT count(*) FROM main.sqlite_master"), where);
    // Stepped only after the checkpoint, which cannot empty the log while a read transaction still
    // uses it. The statement lives to the end of the method, so the lock covers the whole copy.
    c.step(hold, where, Op::Read);
    QString message;
    const int rc = detail::copyOwnDatabaseFile(c.handle(), destination, progress, message);
    // The low byte is SQLite's primary result code, whatever detail stands above it: the extended
    // code 778, a failed write, gives 10, the general I/O error. Any form of "full" is caught so.
    if ((rc & 0xff) == SQLITE_FULL)
        c.fail(3026, detail::diskFullDescription(destination), where);
    if (rc != SQLITE_OK)
        c.fail(err::CannotOpen, QStringLiteral("Cannot copy '%1' to '%2': %3").arg(name(), destination, message), where);
}

// Passes the rows to the callback one at a time without keeping them, which suits large results.
// False means that the callback stopped the reading, true that the rows ran out; a failure of the
// engine is raised instead.
bool Database::readRows(const SqlFragment& query, const std::function<bool(const StoredRow&)>& row)
{
    auto& c = conn("OpenRecordset");
    const QString where = QStringLiteral("Database.OpenRecordset");
    c.joinTransaction();
    Stmt stmt = c.prepare(query.text(), where);
    c.bindAll(stmt, query.values());
    std::vector<ColumnType> types;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        types.push_back(fieldOf(stmt, i).type);
    // One object serves all rows: it looks at the statement's current row and at the types listed
    // above, so it and the views it gives must not be kept beyond the callback.
    const StoredRow current(stmt, types);
    while (c.step(stmt, QStringLiteral("Recordset.MoveNext"), Op::Read) == SQLITE_ROW)
        if (!row(current))
            return false;
    return true;
}

// The kind of the value in this row, which in SQLite may differ from the column's declared type.
// Ask before text() on the same column, since reading a number as text may convert it in place.
StoredRow::Kind StoredRow::kind(int column) const
{
    switch (sqlite3_column_type(mStmt, column)) {
    case SQLITE_INTEGER: return Integer;
    case SQLITE_FLOAT: return Float;
    case SQLITE_TEXT: return Text;
    case SQLITE_BLOB: return Blob;
    default: return Null;
    }
}

// The view points into SQLite's memory and ends with the next step or a conversion of the column.
// NULL gives a null view of length 0; an empty text has length 0 too, so kind() tells them apart.
QByteArrayView StoredRow::text(int column) const
{
    // The text first, then its length: the order SQLite asks for, so the bytes are not converted twice.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, column));
    return {data, sqlite3_column_bytes(mStmt, column)};
}

QVariant StoredRow::value(int column) const
{
    QVariant stored;
    Connection::columnInto(mStmt, column, stored);
    return fromStorage(stored, mTypes->at(static_cast<size_t>(column)));
}

// The result is -1 where the column has no declared type, as for an expression.
int StoredRow::declaredType(int column) const
{
    const ColumnType& type = mTypes->at(static_cast<size_t>(column));
    return type.declared ? type.type : -1;
}

// Gives the name as it is stored, whatever case the caller wrote. A link counts as a table here,
// and a name that is neither ends in an error, so a result can be put into SQL once quoted.
QString Database::checkTable(const QString& name)
{
    auto& c = conn("TableDefs");
    const QString canonical = c.canonicalTable(name);
    if (!canonical.isEmpty())
        return canonical;
    if (const auto* l = c.link(name))
        return l->localName;
    c.fail(err::TableNotFound,
           QStringLiteral("The database engine cannot find the input table or query '%1'. Make sure it exists and that "
                          "its name is spelled correctly.")
               .arg(name),
           QStringLiteral("Database.TableDefs"));
}

QString Database::checkColumn(const QString& table, const QString& column)
{
    const TableDef def = tableDef(table);
    if (const FieldDef* f = def.field(column))
        return f->name;
    conn("Fields").fail(err::ItemNotFound,
                        QStringLiteral("Item not found in this collection: '%1' is not a field of '%2'.").arg(column, def.name),
                        QStringLiteral("TableDef.Fields"));
}

// Built from the schema anew at each call, so it shows the tables as they are now; a caller that
// needs several definitions does better to keep the list.
QList<TableDef> Database::tableDefs()
{
    auto& c = conn("TableDefs");
    QList<TableDef> out;
    for (const QString& name : c.tableNames()) {
        TableDef def{name, {}, {}, {}};
        for (const auto& col : c.columns(name))
            def.fields.append(fieldDefOf(col));
        out.append(def);
    }
    for (const auto& l : c.links()) {
        TableDef def{l.localName, l.connect, l.sourceTable, {}};
        // A link that could not be attached is listed all the same, with its connection text but
        // without fields.
        if (!l.schema.isEmpty()) {
            for (const auto& col : c.columns(l.sourceTable, l.schema))
                def.fields.append(fieldDefOf(col));
        }
        out.append(def);
    }
    std::sort(out.begin(), out.end(), [](const TableDef& a, const TableDef& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

// Builds the whole list to find one entry, and returns a copy of it. A name not found is an error,
// never an empty TableDef.
TableDef Database::tableDef(const QString& name)
{
    for (TableDef& def : tableDefs()) {
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            return def;
    }
    conn("TableDefs").fail(err::ItemNotFound, QStringLiteral("Item not found in this collection: no table '%1'.").arg(name),
                           QStringLiteral("Database.TableDefs"));
}

// Run before a link is stored, so that a refusal leaves engine_links as it was.
void Database::checkLinkTarget(const QString& connect, const QString& sourceTable)
{
    auto& c = conn("TableDefs");
    const QString where = QStringLiteral("TableDef.RefreshLink");
    if (c.readOnly())
        c.fail(err::ReadOnly, standardDescription(err::ReadOnly), where);
    // A rollback would take back the row in engine_links, but not a database attached on its
    // account.
    if (c.inTransaction())
        c.fail(err::InvalidArgument, QStringLiteral("Links cannot change inside a transaction."), where);
    const QString path = connectPath(connect);
    if (path.isEmpty())
        c.fail(err::InvalidPath, QStringLiteral("The connection text '%1' names no database.").arg(connect), where);
    // Opening the target proves it is a database free to read and holding the table.
    auto target = Connection::open(c.engineShared(), std::make_shared<detail::WorkspaceState>(), path, false, true, false);
    // The target is opened read-only with a workspace state of its own, which keeps it out of this
    // workspace's transaction. Only a table of the target itself will do; a link in it is not
    // found by canonicalTable.
    if (target->canonicalTable(sourceTable).isEmpty()) {
        c.fail(err::TableNotFound,
               QStringLiteral("The database engine cannot find the input table '%1' in '%2'.").arg(sourceTable, path), where);
    }
}

void Database::createLink(const QString& localName, const QString& connect, const QString& sourceTable)
{
    auto& c = conn("TableDefs");
    const QString where = QStringLiteral("TableDefs.Append");
    // Tables and links share one set of names, because a query looks up a link only when no table
    // has the name.
    if (!c.canonicalTable(localName).isEmpty() || c.link(localName))
        c.fail(err::TableExists, QStringLiteral("Table '%1' already exists.").arg(localName), where);
    checkLinkTarget(connect, sourceTable);
    // The key compares without case, so Clients and CLIENTS cannot both be links, and the WHERE
    // clauses of refreshLink and removeLink find a name in any case.
    c.runScript(QStringLiteral("CREATE TABLE IF NOT EXISTS engine_links (local_name TEXT PRIMARY KEY COLLATE NOCASE, "
                               "connect TEXT NOT NULL, source_table TEXT NOT NULL);"),
                where);
    c.run(QStringLiteral("INSERT INTO engine_links (local_name, connect, source_table) VALUES (?, ?, ?)"),
          {localName, connect, sourceTable}, where, Op::Insert);
    c.attachLinks();
}

void Database::appendTableDef(const TableDef& def)
{
    if (def.connect.isEmpty()) {
        conn("TableDefs").fail(err::InvalidArgument, QStringLiteral("Only linked tables are appended; create tables with SQL."),
                               QStringLiteral("TableDefs.Append"));
    }
    // Without a source name the table is taken to have the same name in the target.
    createLink(def.name, def.connect, def.sourceTableName.isEmpty() ? def.name : def.sourceTableName);
}

void Database::refreshLink(const QString& localName, const QString& connect)
{
    auto& c = conn("TableDefs");
    const QString where = QStringLiteral("TableDef.RefreshLink");
    const auto* l = c.link(localName);
    if (!l)
        c.fail(err::ItemNotFound, QStringLiteral("Item not found in this collection: no link '%1'.").arg(localName), where);
    const QString source = l->sourceTable;
    const QString name = l->localName;
    // Comes before the UPDATE, so a target that is missing or lacks the table leaves the old link
    // in use. The source table stays the same; only the database it is read from changes.
    checkLinkTarget(connect, source);
    c.run(QStringLiteral("UPDATE engine_links SET connect = ? WHERE local_name = ?"), {connect, name}, where, Op::Update);
    c.attachLinks();
}

// Gives the number and text that openRecordset raises for an unattached link, without raising
// them; the description may be left null. Only a name that is no link is an error here.
int Database::linkFailure(const QString& localName, QString* description)
{
    auto& c = conn("TableDefs");
    const detail::LinkInfo* l = c.link(localName);
    if (!l)
        c.fail(err::ItemNotFound, QStringLiteral("Item not found in this collection: no link '%1'.").arg(localName),
               QStringLiteral("TableDef.Connect"));
    if (description)
        *description = l->failDescription;
    return l->failNumber;
}

void Database::removeLink(const QString& localName)
{
    auto& c = conn("TableDefs");
    const QString where = QStringLiteral("TableDefs.Delete");
    if (!c.link(localName))
        c.fail(err::ItemNotFound, QStringLiteral("Item not found in this collection: no link '%1'.").arg(localName), where);
    if (c.inTransaction())
        c.fail(err::InvalidArgument, QStringLiteral("Links cannot change inside a transaction."), where);
    // Removes the link's row alone; the table in the other database is not touched.
    c.run(QStringLiteral("DELETE FROM engine_links WHERE local_name = ?"), {localName}, where, Op::Delete);
    c.attachLinks();
}

// ---- Workspace ------------------------------------------------------------------------------

QString Workspace::name() const { return mState ? mState->name : QString(); }
QString Workspace::userName() const { return mState ? mState->user : QString(); }

Database Workspace::openDatabase(const QString& path, bool exclusive, bool readOnly)
{
    if (!mState)
        throw EngineError(err::ObjectInvalid, standardDescription(err::ObjectInvalid), QStringLiteral("Workspace.OpenDatabase"));
    return Database(Connection::open(mEngine, mState, path, exclusive, readOnly, false));
}

QList<Database> Workspace::databases() const
{
    QList<Database> open;
    if (mState) {
        for (auto& c : mState->live())
            open.append(Database(c));
    }
    return open;
}

Database Workspace::createDatabase(const QString& path)
{
    if (!mState)
        throw EngineError(err::ObjectInvalid, standardDescription(err::ObjectInvalid), QStringLiteral("Workspace.CreateDatabase"));
    // Any existing file at the path is refused, a database or not, so creating never writes into
    // one.
    if (QFileInfo::exists(path))
        mEngine->fail(err::DatabaseExists, QStringLiteral("Database already exists: '%1'.").arg(path),
                      QStringLiteral("Workspace.CreateDatabase"));
    return Database(Connection::open(mEngine, mState, path, false, false, true));
}

namespace {

using Work = QList<std::function<void()>>;

// Work of a unit left by a failure, waiting for that failure's handler to have reported it.
struct HeldWork {
    Work work;
    // Held work does not keep the engine alive. If the engine has gone by then, the work still
    // runs, without its error list being put back.
    std::weak_ptr<detail::EngineState> engine;
    int waits = 0; // the boxes and windows waiting for a person when it was held
};

// This thread's open transactions (workspaces at their first level or deeper) and the work waiting
// for the last of them to end. Nothing to destroy: a workspace let go in its transaction at the
// thread's end may still count itself out.
struct OpenTransactions {
    int open = 0;
    Work* after = nullptr; // made when work is kept, let go when it has run
    HeldWork* held = nullptr;
    int waits = 0; // boxes and windows waiting for a person
    bool leftByFailure = false; // the transaction ending is rolled back as an exception unwinds
};
// Counts workspaces, not levels: two workspaces, each two levels deep, make open 2, and each takes
// away one when its outermost level ends. Other threads have counts and work of their own.
thread_local OpenTransactions tOpen;

AfterTransactionFailureReport& failureReport()
{
    static AfterTransactionFailureReport report;
    return report;
}

void reportFailure(std::exception_ptr failure)
{
    try {
        // A report that throws is caught by the same try and logged. Without a report the failure
        // is thrown again, only so that the clauses below can read its text. Nothing gets out,
        // which the destructors that lead here rely on.
        if (failureReport()) {
            failureReport()(failure);
            return;
        }
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        qWarning("Work after a transaction failed: %s", e.what());
    } catch (...) {
        qWarning("Work after a transaction failed.");
    }
}

// Runs the work in order; what it changes of the engine's errors and the current error is undone.
void runWork(const Work& work, detail::EngineState* engine)
{
    const QList<ErrorEntry> errors = engine ? engine->errors.entries() : QList<ErrorEntry>();
    const CurrentError current = currentError();
    for (const auto& w : work) {
        // Each piece has a try of its own, so one that fails does not keep the later ones from
        // running.
        try {
            w();
        } catch (...) {
            reportFailure(std::current_exception());
        }
    }
    if (engine)
        engine->errors.set(errors);
    setCurrentError(current.number, current.source, current.description);
}

void runHeldUnlessWaiting()
{
    // Work held with one window open waits at 1. If the handler then shows a message box the count
    // is 2, and a timer firing inside the box does nothing; when the box closes the count is 1
    // again and the work runs.
    if (tOpen.held && tOpen.waits <= tOpen.held->waits)
        runHeldAfterTransaction();
}

void hold(std::unique_ptr<Work> work, const std::shared_ptr<detail::EngineState>& engine)
{
    if (!tOpen.held)
        tOpen.held = new HeldWork{{}, engine, tOpen.waits};
    tOpen.held->work.append(*work);
    // Work held twice runs at the shallower depth: held at 2 and then at 1, it waits until no more
    // than one box or window is open.
    tOpen.held->waits = std::min(tOpen.held->waits, tOpen.waits);
    // Only the program's own thread shows boxes and turns an event loop for sure.
    const QCoreApplication* app = QCoreApplication::instance();
    // A timer of zero fires only when control is back in an event loop, after the failure has
    // passed up to its handler.
    if (app && app->thread() == QThread::currentThread())
        QTimer::singleShot(0, [] { runHeldUnlessWaiting(); });
    else
        runHeldAfterTransaction();
}

} // namespace

// False means that no transaction is open on this thread and the work was not kept, so the caller
// must do it. Kept work runs when the last transaction ends, by commit or by rollback alike, so it
// must not take the changes as saved.
bool afterTransaction(std::function<void()> work)
{
    if (tOpen.open == 0)
        return false;
    if (!tOpen.after)
        tOpen.after = new Work;
    tOpen.after->append(std::move(work));
    return true;
}

AfterTransactionFailureReport setAfterTransactionFailureReport(AfterTransactionFailureReport report)
{
    // The former report is handed back, so a caller can put it in place again.
    return std::exchange(failureReport(), std::move(report));
}

WaitingForPerson::WaitingForPerson() { ++tOpen.waits; }

WaitingForPerson::~WaitingForPerson()
{
    // Counted down first, so that the box now closing does not hold the work back itself.
    --tOpen.waits;
    runHeldUnlessWaiting();
}

void runHeldAfterTransaction()
{
    if (!tOpen.held)
        return;
    // Taken out before it runs, so that work which leads back here, by closing a box for example,
    // does not run it twice.
    const std::unique_ptr<HeldWork> held(std::exchange(tOpen.held, nullptr));
    // A transaction begun since has it run at its end, with what it keeps itself.
    if (tOpen.open > 0) {
        if (!tOpen.after)
            tOpen.after = new Work;
        tOpen.after->append(held->work);
        return;
    }
    const std::shared_ptr<detail::EngineState> engine = held->engine.lock();
    runWork(held->work, engine.get());
}

namespace detail {

void transactionBegun() { ++tOpen.open; }

// Called once for each workspace whose outermost level ends. While another workspace of the thread
// is still in a transaction, the kept work goes on waiting.
void transactionEnded(const std::shared_ptr<EngineState>& engine)
{
    if (tOpen.open > 0)
        --tOpen.open;
    if (tOpen.open > 0 || !tOpen.after)
        return;
    // Taken first: work that runs a transaction of its own has what it adds run at that one's end.
    std::unique_ptr<Work> work(std::exchange(tOpen.after, nullptr));
    if (tOpen.leftByFailure)
        hold(std::move(work), engine);
    else
        runWork(*work, engine.get());
}

// A workspace dropped in mid-transaction must still be counted out, or the thread would look busy
// for good and its kept work would never run. No engine is at hand here, so no error list is put
// back.
WorkspaceState::~WorkspaceState()
{
    if (level > 0)
        transactionEnded(nullptr);
}

} // namespace detail

int Workspace::transactionLevel() const { return mState ? mState->level : 0; }

void Workspace::beginTrans()
{
    if (!mState)
        throw EngineError(err::ObjectInvalid, standardDescription(err::ObjectInvalid), QStringLiteral("Workspace.BeginTrans"));
    // Each database of the workspace joins at its next statement (BEGIN IMMEDIATE there).
    if (++mState->level == 1)
        detail::transactionBegun();
}

// The databases commit one after another, and the level falls only after the last. If one fails,
// the level stays and a rollback can follow for those not yet committed; those before it have
// their changes saved.
void Workspace::commitTrans()
{
    const QString where = QStringLiteral("Workspace.CommitTrans");
    if (!mState || mState->level == 0)
        mEngine->fail(err::NoTransaction, standardDescription(err::NoTransaction), where);
    // A job asked to end commits nothing: its unit rolls back.
    if (detail::unitStoppedByEnd())
        mEngine->fail(err::InvalidArgument, detail::interruptedDescription(), where);
    const int level = mState->level;
    for (auto& c : mState->live()) {
        // A connection that ran nothing since this level began never entered it and has nothing to
        // end: at level 2, one still at depth 1 is passed over.
        if (c->txDepth != level)
            continue;
        // Level 1 is the real transaction. Deeper levels are savepoints named by their number:
        // releasing zt2 merges its changes into level 1, and they reach the file only with that
        // COMMIT.
        c->runScript(level == 1 ? QStringLiteral("COMMIT;") : QStringLiteral("RELEASE zt%1;").arg(level), where);
        c->txDepth = level - 1;
        if (level == 1)
            c->endWrite();
        c->unitCommitted(level);
    }
    mState->level = level - 1;
    if (level == 1)
        detail::transactionEnded(mEngine);
}

void Workspace::rollback()
{
    const QString where = QStringLiteral("Workspace.Rollback");
    if (!mState || mState->level == 0)
        mEngine->fail(err::NoTransaction, standardDescription(err::NoTransaction), where);
    const int level = mState->level;
    // Lowered before the work, unlike in commitTrans, so a failing ROLLBACK does not leave the
    // workspace in a level it cannot get out of.
    mState->level = level - 1;
    try {
        for (auto& c : mState->live()) {
            if (c->txDepth != level)
                continue;
            c->txDepth = level - 1;
            // ROLLBACK TO undoes the changes but leaves the savepoint standing, so RELEASE has to
            // follow to remove it.
            c->runScript(level == 1 ? QStringLiteral("ROLLBACK;") : QStringLiteral("ROLLBACK TO zt%1; RELEASE zt%1;").arg(level), where);
            if (level > 1)
                c->ownChangesRolledBack(level);
            if (level == 1)
                c->endWrite();
            c->unitRolledBack(level);
        }
    } catch (...) {
        // The level is let go all the same.
        if (level == 1)
            detail::transactionEnded(mEngine);
        throw;
    }
    if (level == 1)
        detail::transactionEnded(mEngine);
}

void Workspace::close()
{
    if (!mState)
        return;
    for (auto& c : mState->live())
        c->close();
    // SQLite rolls back what is open when a connection closes, so only the count is left to
    // settle. Setting the level to 0 keeps the destructor of the state from counting it out again.
    if (std::exchange(mState->level, 0) > 0)
        detail::transactionEnded(mEngine);
}

// Remembers how many exceptions were already under way, because a Transaction may itself be made
// by a destructor during unwinding.
Transaction::Transaction(Workspace workspace) : mWorkspace(std::move(workspace)), mUncaught(std::uncaught_exceptions())
{
    mWorkspace.beginTrans();
    mActive = true;
}

Transaction::~Transaction()
{
    if (!mActive)
        return;
    // Left by a failure: what the unit has to tell waits for the failure's handler.
    const bool leftByFailure = std::uncaught_exceptions() > mUncaught;
    // transactionEnded reads this flag inside the rollback. The former value is put back
    // afterwards, since transactions can end inside one another.
    const bool before = std::exchange(tOpen.leftByFailure, leftByFailure);
    try {
        mWorkspace.rollback();
    } catch (const EngineError&) {
        // The databases closed under us; their transactions ended with them.
    }
    tOpen.leftByFailure = before;
}

void Transaction::commit()
{
    // If this throws, the object stays active and its destructor rolls the unit back.
    mWorkspace.commitTrans();
    mActive = false;
}

} // namespace platform::engine
