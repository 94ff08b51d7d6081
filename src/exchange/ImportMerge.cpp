#include "exchange/ImportMerge.h"

#include "exchange/ExchangeFiles.h"
#include "exchange/ExchangeSchema.h"
#include "foundation/DateValidation.h"
#include "foundation/RecordCounter.h"
#include "foundation/TextHelpers.h"
#include "foundation/UnitCodes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StatementTurns.h"
#include "platform/runtime/SharedFiles.h"
#include "platform/runtime/WorkFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace zefra::exchange {

namespace eng = platform::engine;

namespace {

const QString kSourceAlias = QStringLiteral("xsrc");
const QString kStations = QStringLiteral("tbl_zefra_station_info");
const QString kStationLinks = QStringLiteral("tbl_zefra_orgs_stations");
const QString kStationsExport = QStringLiteral("tbl_zefra_station_info_IP1");
const QString kLinksExport = QStringLiteral("tbl_zefra_orgs_stations_IP9");
const QString kPersons = QStringLiteral("tbl_zefra_persons");
const QString kPresent = QStringLiteral("zefra_import_present"); // the file's rows this database already holds

// A file the import refuses before it copies anything: what is wrong with it, in the user's words.
QString refusal(const QString& why)
{
    return QStringLiteral("The export file cannot be imported: ") + why + QStringLiteral(" Nothing was changed.") +
           gsCrLf(2) + QStringLiteral("Please select the correct file or Cancel.");
}

// The import's own answer for a row that the engine refused; other errors end the import.
bool isRowRefusal(int number)
{
    switch (number) {
    case eng::err::DuplicateKey:
    case 3314: // a required field is Null
    case 3201: // a related row is missing
    case 3317: // a CHECK refused the value
    case 3163: // text too long
    case 3421: // a value that does not fit
        return true;
    default:
        return false;
    }
}

// A write the file system refused (a read-only file or folder: no journal could be made).
bool isWriteRefusal(int number)
{
    switch (number) {
    case eng::err::PermissionDenied:
    case eng::err::FileNotFoundDb:
    case eng::err::ReadOnly:
    case eng::err::DiskError:
    case eng::err::CannotOpen:
        return true;
    default:
        return false;
    }
}

QString answerFor(const eng::RaisedError& e)
{
    const QString description = e.number() == eng::err::DuplicateKey ? QStringLiteral("Record already in database.")
                                                                     : e.description().left(245);
    return gsExchange_ErrorText(e.number(), description);
}

// One export table taken into its target: the insert that copies a row (or all rows) by name.
struct TableCopy {
    QString exportTable; // as the file names it
    QString target;      // as the application schema names it
    QStringList targetColumns;
    QStringList sourceExprs;
    // Each copied column of the file with the type and width of its target column: SQLite itself
    // stores any value in any column.
    QList<std::pair<QString, eng::ColumnType>> checks;
    qsizetype personIdCheck = -1; // the check of the persons' own id, held to the program's id rule
};

TableCopy planCopy(eng::Database& db, const QString& exportTable, const QString& target,
                   const QHash<QString, QString>& overrides = {})
{
    TableCopy copy{exportTable, target, {}, {}, {}, -1};
    const QList<ColumnInfo> targetCols = gExchange_Columns(db, QStringLiteral("main"), target);
    const QList<ColumnInfo> exportCols = gExchange_Columns(db, kSourceAlias, exportTable);
    if (exportCols.isEmpty() || exportCols.first().name.compare(u"UpdateMsg", Qt::CaseInsensitive) != 0)
        throw eng::RaisedError(eng::err::ItemNotFound, refusal(QStringLiteral("its table %1 has no UpdateMsg column "
                                                                              "first.").arg(exportTable)));
    for (qsizetype i = 1; i < exportCols.size(); ++i) {
        const QString& name = exportCols[i].name;
        if (name == u"Selected")
            continue;
        const auto found = std::find_if(targetCols.begin(), targetCols.end(), [&](const ColumnInfo& c) {
            return c.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        // Columns are matched by name: a column this installation does not have refuses the import.
        if (found == targetCols.end())
            throw eng::RaisedError(eng::err::ItemNotFound,
                                   refusal(QStringLiteral("its table %1 has the column %2, which the table %3 of this "
                                                          "database does not have.").arg(exportTable, name, target)));
        copy.targetColumns.append(eng::quoteIdentifier(found->name));
        if (overrides.contains(found->name.toLower())) {
            copy.sourceExprs.append(overrides.value(found->name.toLower()));
            continue;
        }
        copy.checks.append({name, eng::parseDeclaredType(found->type)});
        if (target.compare(u"tbl_zefra_persons", Qt::CaseInsensitive) == 0 &&
            found->name.compare(u"p_person_id", Qt::CaseInsensitive) == 0)
            copy.personIdCheck = copy.checks.size() - 1;
        const QString column = QStringLiteral("x.") + eng::quoteIdentifier(name);
        // A Null leaves the target's default.
        copy.sourceExprs.append(found->defaultSql.isEmpty() ? column
                                                            : QStringLiteral("coalesce(%1, %2)").arg(column, found->defaultSql));
    }
    return copy;
}

eng::SqlFragment insertSql(const TableCopy& copy, const QString& where)
{
    return eng::SqlFragment(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM %4.%5 AS x %6")
                                .arg(eng::quoteIdentifier(copy.target), copy.targetColumns.join(u", "),
                                     copy.sourceExprs.join(u", "), kSourceAlias, eng::quoteIdentifier(copy.exportTable), where));
}

// The answer for a value its target column cannot hold (" 3163 : ..." too long, " 3421 : ..." not of
// the column's type or not a person id), empty when it fits.
QString valueRefusal(const QVariant& value, const eng::ColumnType& type, bool personId)
{
    QVariant stored;
    if (const int number = eng::toStorage(value, type, stored); number != 0)
        return gsExchange_ErrorText(number, eng::standardDescription(number));
    if (personId) {
        if (const QString why = gsPersonId_Validate(value); !why.isEmpty())
            return gsExchange_ErrorText(eng::err::DataTypeConversion, why);
    }
    return {};
}

class Merge {
public:
    Merge(eng::Database& db) : mDb(db) {}

    void table(const QString& exportTable, const QString& target)
    {
        beginTable(tableRows.value(exportTable), false);
        const auto finished = qScopeGuard([this] { finishTable(); });
        const TableCopy copy = planCopy(mDb, exportTable, target);
        const QHash<qint64, QString> refused = refusedRows(copy);
        // Every row at once when none is refused; otherwise row by row with an answer for each refusal.
        if (refused.isEmpty()) {
            const qint64 before = changes();
            try {
                eng::Transaction all(mDb.workspace());
                mResult.added += mDb.execute(insertSql(copy, QString()));
                all.commit();
                return;
            } catch (const eng::RaisedError& e) {
                if (!isRowRefusal(e.number()))
                    throw;
                mUndone += changes() - before;
            }
            // A file taken before: the rows already here are answered together, the rest added at once.
            if (allButPresent(copy))
                return;
        }
        forEachRow(exportTable, {}, [&](qint64 rowid) {
            if (const auto found = refused.constFind(rowid); found != refused.constEnd()) {
                answer(exportTable, rowid, *found);
                return;
            }
            const qint64 before = changes();
            try {
                eng::Transaction row(mDb.workspace());
                mDb.execute(insertSql(copy, QStringLiteral("WHERE x.rowid = ?")) + eng::SqlFragment("", {rowid}));
                row.commit();
                ++mResult.added;
                if (onRow)
                    onRow();
            } catch (const eng::RaisedError& e) {
                if (!isRowRefusal(e.number()))
                    throw;
                mUndone += changes() - before;
                answer(exportTable, rowid, answerFor(e));
            }
        });
    }

    // New stations by their first address line, each with a new id and its links re-keyed.
    void stations()
    {
        const QString stations = mDb.checkTable(kStations);
        const QString links = mDb.checkTable(kStationLinks);
        const bool haveLinks = gExchange_Tables(mDb, kSourceAlias).contains(kLinksExport);
        // A few rows, each checked as it is taken.
        beginTable(tableRows.value(kStationsExport) + (haveLinks ? tableRows.value(kLinksExport) : 0), true);
        const auto finished = qScopeGuard([this] { finishTable(); });
        forEachRow(kStationsExport, {}, [&](qint64 rowid) {
            const QVariant oldId = sourceValue(kStationsExport, QStringLiteral("si_station_id"), rowid);
            const QVariant address = sourceValue(kStationsExport, QStringLiteral("si_station_address_line1"), rowid);
            if (!address.isNull() &&
                !mDb.lookup(eng::SqlFragment(QStringLiteral("SELECT 1 FROM main.%1 WHERE si_station_address_line1 = ? "
                                                            "COLLATE BINARY").arg(eng::quoteIdentifier(stations)),
                                             {address}))
                     .isNull()) {
                notTaken(rowid, oldId, QStringLiteral("3022 : Record already in database."));
                return;
            }
            const TableCopy station = planCopy(mDb, kStationsExport, stations, {{QStringLiteral("si_station_id"), QStringLiteral("?")}});
            if (const QHash<qint64, QString> refused = refusedRows(station, rowid); !refused.isEmpty()) {
                notTaken(rowid, oldId, refused.value(rowid));
                return;
            }
            const QString newId = glObtainNext_PT_Station_id(mDb);
            mDb.execute(eng::SqlFragment(insertSql(station, QStringLiteral("WHERE x.rowid = ?")).text(), {newId, rowid}));
            ++mResult.added;
            // A station without an id has no links: a Null equals nothing.
            if (!haveLinks || oldId.isNull())
                return;
            const TableCopy link = planCopy(mDb, kLinksExport, links, {{QStringLiteral("os_station_id"), QStringLiteral("?")}});
            forEachRow(kLinksExport, oldId, [&](qint64 linkRow) {
                const qint64 before = changes();
                try {
                    eng::Transaction one(mDb.workspace());
                    mDb.execute(eng::SqlFragment(insertSql(link, QStringLiteral("WHERE x.rowid = ?")).text(), {newId, linkRow}));
                    one.commit();
                    ++mResult.added;
                } catch (const eng::RaisedError& e) {
                    if (!isRowRefusal(e.number()))
                        throw;
                    mUndone += changes() - before;
                    answer(kLinksExport, linkRow, answerFor(e));
                }
            });
        });
    }

    // A station left out takes its links with it: each is answered as the station was, so that no
    // row of the file keeps the blank answer of a row added.
    void notTaken(qint64 stationRow, const QVariant& stationId, const QString& text)
    {
        answer(kStationsExport, stationRow, text);
        if (!stationId.isNull() && gExchange_Tables(mDb, kSourceAlias).contains(kLinksExport))
            forEachRow(kLinksExport, stationId, [&](qint64 linkRow) { answer(kLinksExport, linkRow, text); });
    }

    ImportResult& result() { return mResult; }
    std::function<void()> onRow; // a row answered (the rows added are counted as they go)

    // How far the merge has come, in the file's rows. A table's checks (its values, then the rows
    // already here) read every row before one is taken, for as long as the taking: each of its rows
    // counts half when checked and half when taken, so the count moves through both.
    std::function<qint64()> counted;  // rows the database's statements have written so far (and the present marked)
    QHash<QString, qint64> tableRows; // each export table's rows
    qint64 done() const
    {
        const qint64 taken = std::clamp(changes() - mUndone + mResult.alreadyPresent + mResult.refused - mTable.takenBefore,
                                        qint64(0), mTable.rows);
        return mFinished + (mTable.checked + taken) / 2;
    }

private:
    struct TableTally {
        qint64 rows = 0;
        qint64 checked = 0;
        qint64 takenBefore = 0; // the rows taken before the table began, as done() counts them
    };

    void beginTable(qint64 rows, bool checked)
    {
        mTable = TableTally{rows, checked ? rows : 0, changes() - mUndone + mResult.alreadyPresent + mResult.refused};
    }
    // The table's rows count as done once it is over, however it ended.
    void finishTable()
    {
        mFinished += mTable.rows;
        mTable = TableTally{};
    }
    qint64 changes() const { return counted ? counted() : 0; }

    // Conditions that find a row of the target with the key of the file's row x, one per unique key;
    // empty when a key is not one the copy writes. A partial key (an index with a WHERE) clashes only
    // where it covers both rows.
    QStringList keyMatches(const TableCopy& copy)
    {
        QHash<QString, QString> written; // target column (quoted) -> its value from x
        for (qsizetype i = 0; i < copy.targetColumns.size(); ++i)
            written.insert(copy.targetColumns[i].toLower(), copy.sourceExprs[i]);
        const QString target = QStringLiteral("main.") + eng::quoteIdentifier(copy.target);
        QStringList keys;
        const auto match = [&](const QString& column, const QString& collation, QStringList& conditions) {
            const auto found = written.constFind(eng::quoteIdentifier(column).toLower());
            if (found == written.constEnd())
                return false;
            conditions.append(QStringLiteral("t.%1 = (%2) COLLATE %3").arg(eng::quoteIdentifier(column), *found, collation));
            return true;
        };
        const auto found = [&](const QStringList& conditions, const QString& alsoOnT = QString()) {
            return QStringLiteral("EXISTS (SELECT 1 FROM %1 AS t WHERE %2%3)")
                .arg(target, conditions.join(QStringLiteral(" AND ")), alsoOnT.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(alsoOnT));
        };
        bool primaryIndexed = false;
        eng::Recordset indexes = mDb.openRecordset(
            eng::SqlFragment("SELECT name, origin, partial FROM pragma_index_list(?, 'main') WHERE \"unique\" = 1", {copy.target}),
            eng::dbOpenForwardOnly, eng::dbReadOnly);
        QList<std::pair<QString, bool>> names; // index, partial
        for (; !indexes.eof(); indexes.moveNext()) {
            names.append({indexes.value(0).toString(), indexes.value(2).toInt() != 0});
            primaryIndexed |= indexes.value(1).toString() == u"pk";
        }
        indexes.close();
        for (const auto& [index, partial] : std::as_const(names)) {
            QStringList conditions;
            eng::Recordset columns = mDb.openRecordset(
                eng::SqlFragment("SELECT name, coll, cid FROM pragma_index_xinfo(?, 'main') WHERE key = 1 ORDER BY seqno", {index}),
                eng::dbOpenForwardOnly, eng::dbReadOnly);
            bool ok = true;
            for (; !columns.eof() && ok; columns.moveNext())
                ok = columns.value(2).toInt() >= 0 &&
                     match(columns.value(0).toString(), eng::quoteIdentifier(columns.value(1).toString()), conditions);
            columns.close();
            if (!ok)
                return {};
            if (!partial) {
                keys.append(found(conditions));
                continue;
            }
            // The index's own condition, read from this database's schema: once over the target row,
            // once over the values the copy writes for x.
            static const QRegularExpression whereOf(QStringLiteral("\\)\\s*WHERE\\s+(.+)$"),
                                                    QRegularExpression::CaseInsensitiveOption |
                                                        QRegularExpression::DotMatchesEverythingOption);
            const QRegularExpressionMatch where = whereOf.match(
                mDb.lookup(eng::SqlFragment("SELECT sql FROM main.sqlite_master WHERE type = 'index' AND name = ?", {index})).toString());
            if (!where.hasMatch())
                return {};
            QStringList values;
            for (qsizetype i = 0; i < copy.targetColumns.size(); ++i)
                values.append(QStringLiteral("%1 AS %2").arg(copy.sourceExprs[i], copy.targetColumns[i]));
            const QString covered =
                QStringLiteral("EXISTS (SELECT 1 FROM (SELECT %1) WHERE %2)").arg(values.join(u", "), where.captured(1));
            // A condition over a column the copy does not write cannot be judged here: row by row.
            try {
                mDb.lookup(eng::SqlFragment(QStringLiteral("SELECT 1 FROM %1.%2 AS x WHERE %3 LIMIT 0")
                                                .arg(kSourceAlias, eng::quoteIdentifier(copy.exportTable), covered)));
            } catch (const eng::RaisedError&) {
                return {};
            }
            keys.append(QStringLiteral("(%1 AND %2)").arg(covered, found(conditions, where.captured(1))));
        }
        if (!primaryIndexed) {
            // An INTEGER PRIMARY KEY is the row's own number, listed with the columns.
            QStringList conditions;
            eng::Recordset pk = mDb.openRecordset(
                eng::SqlFragment("SELECT name FROM pragma_table_info(?, 'main') WHERE pk > 0 ORDER BY pk", {copy.target}),
                eng::dbOpenForwardOnly, eng::dbReadOnly);
            bool ok = true;
            for (; !pk.eof() && ok; pk.moveNext())
                ok = match(pk.value(0).toString(), QStringLiteral("BINARY"), conditions);
            pk.close();
            if (!ok)
                return {};
            if (!conditions.isEmpty())
                keys.append(found(conditions));
        }
        return keys;
    }

    // The file's rows whose key this database already holds are answered " 3022 : Record already in
    // database." together and every other row is added in one statement: what the rows one by one
    // would do, without a failed insert per row. False, with nothing done, when the table has no key
    // to find them by or another row is still refused (a key twice in the file, a missing code).
    bool allButPresent(const TableCopy& copy)
    {
        const QStringList exists = keyMatches(copy);
        if (exists.isEmpty())
            return false;
        const QString source = kSourceAlias + u'.' + eng::quoteIdentifier(copy.exportTable);
        const QString present = QStringLiteral("temp.") + kPresent;
        const qint64 before = changes();
        try {
            eng::Transaction all(mDb.workspace());
            mDb.execute(eng::SqlFragment(QStringLiteral("DROP TABLE IF EXISTS %1").arg(present)));
            mDb.execute(eng::SqlFragment(QStringLiteral("CREATE TABLE %1 (r INTEGER PRIMARY KEY)").arg(present)));
            mDb.execute(eng::SqlFragment(QStringLiteral("INSERT INTO %1 SELECT x.rowid FROM %2 AS x WHERE %3")
                                             .arg(present, source, exists.join(QStringLiteral(" OR ")))));
            const int added = mDb.execute(
                insertSql(copy, QStringLiteral("WHERE x.rowid NOT IN (SELECT r FROM %1)").arg(present)));
            const int answered = mDb.execute(eng::SqlFragment(
                QStringLiteral("UPDATE %1 SET UpdateMsg = ? WHERE rowid IN (SELECT r FROM %2)").arg(source, present),
                {gsExchange_ErrorText(eng::err::DuplicateKey, QStringLiteral("Record already in database."))}));
            mDb.execute(eng::SqlFragment(QStringLiteral("DROP TABLE %1").arg(present)));
            all.commit();
            mResult.added += added;
            // The rows marked present were counted as they were found; their answers are counted now.
            mUndone += answered;
            mResult.alreadyPresent += answered;
            if (onRow)
                onRow();
            return true;
        } catch (const eng::RaisedError& e) {
            if (!isRowRefusal(e.number()))
                throw;
            mUndone += changes() - before;
            return false;
        }
    }

    // The rows of the file with a value their target columns cannot hold, each with its answer.
    QHash<qint64, QString> refusedRows(const TableCopy& copy, qint64 onlyRow = -1)
    {
        QHash<qint64, QString> refused;
        if (copy.checks.isEmpty())
            return refused;
        QStringList columns{QStringLiteral("rowid")};
        // A date is read as the file's text and each text checked once: reading a date column turns
        // every value into a date of the local time zone, which cost most of an import, and a file's
        // dates repeat.
        QList<QHash<QString, QString>> dateAnswers(copy.checks.size());
        for (const auto& check : copy.checks)
            columns.append(check.second.type == eng::dbDate
                               ? QStringLiteral("(%1 || '')").arg(eng::quoteIdentifier(check.first))
                               : eng::quoteIdentifier(check.first));
        eng::SqlFragment sql(QStringLiteral("SELECT %1 FROM %2.%3").arg(columns.join(u", "), kSourceAlias,
                                                                        eng::quoteIdentifier(copy.exportTable)));
        if (onlyRow >= 0)
            sql += eng::SqlFragment(" WHERE rowid = ?", {onlyRow});
        eng::Recordset rs = mDb.openRecordset(sql, eng::dbOpenForwardOnly, eng::dbReadOnly);
        for (; !rs.eof(); rs.moveNext()) {
            if (onlyRow < 0)
                mTable.checked = std::min(mTable.checked + 1, mTable.rows);
            for (qsizetype i = 0; i < copy.checks.size(); ++i) {
                const QVariant value = rs.value(static_cast<int>(i + 1));
                QString why;
                if (copy.checks[i].second.type == eng::dbDate && !value.isNull()) {
                    QHash<QString, QString>& known = dateAnswers[i];
                    const QString text = value.toString();
                    auto found = known.constFind(text);
                    if (found == known.constEnd()) {
                        if (known.size() >= 65536)
                            known.clear(); // a file of ever new dates is checked without growing
                        found = known.insert(text, valueRefusal(text, copy.checks[i].second, false));
                    }
                    why = *found;
                } else {
                    why = valueRefusal(value, copy.checks[i].second, i == copy.personIdCheck);
                }
                if (!why.isEmpty()) {
                    refused.insert(rs.value(0).toLongLong(), why);
                    break;
                }
            }
        }
        rs.close();
        return refused;
    }

    // Rows of an export table in the file's order; with a station id, only the links of that station.
    template <typename Visit>
    void forEachRow(const QString& exportTable, const QVariant& stationId, Visit visit)
    {
        const QString table = kSourceAlias + u'.' + eng::quoteIdentifier(exportTable);
        QString sql = QStringLiteral("SELECT min(rowid) FROM %1 WHERE rowid > ?").arg(table);
        if (stationId.isValid())
            sql += QStringLiteral(" AND os_station_id = ?");
        qint64 last = std::numeric_limits<qint64>::min();
        for (;;) {
            QVariantList values{last};
            if (stationId.isValid())
                values.append(stationId);
            const QVariant next = mDb.lookup(eng::SqlFragment(sql, values));
            if (next.isNull())
                return;
            last = next.toLongLong();
            visit(last);
        }
    }

    QVariant sourceValue(const QString& exportTable, const QString& column, qint64 rowid)
    {
        return mDb.lookup(eng::SqlFragment(QStringLiteral("SELECT %1 FROM %2.%3 WHERE rowid = ?")
                                               .arg(eng::quoteIdentifier(column), kSourceAlias, eng::quoteIdentifier(exportTable)),
                                           {rowid}));
    }

    // The row's answer in the file ("<number> : <description>"). A row already in the database is not
    // lost; every other answer is a refusal, counted for the closing message.
    void answer(const QString& exportTable, qint64 rowid, const QString& text)
    {
        mDb.execute(eng::SqlFragment(QStringLiteral("UPDATE %1.%2 SET UpdateMsg = ? WHERE rowid = ?")
                                         .arg(kSourceAlias, eng::quoteIdentifier(exportTable)),
                                     {text, rowid}));
        if (text.trimmed().startsWith(QString::number(eng::err::DuplicateKey) + QStringLiteral(" :")))
            ++mResult.alreadyPresent;
        else
            ++mResult.refused;
        if (onRow)
            onRow();
    }

    eng::Database& mDb;
    ImportResult mResult;
    qint64 mFinished = 0; // rows of the tables merged before this one
    qint64 mUndone = 0;   // rows counted by `counted` that were rolled back or are counted as answers
    TableTally mTable;
};

// "<target>_IP<n>" with n a whole number.
bool splitExportName(const QString& name, QString& target, int& priority)
{
    static const QRegularExpression pattern(QStringLiteral("^(.+)_IP([0-9]{1,9})$"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch())
        return false;
    target = m.captured(1);
    priority = m.captured(2).toInt();
    return true;
}

struct PlannedTable {
    QString exportTable;
    QString target;
    int priority = 0;
};

QList<PlannedTable> planRegular(eng::Database& db, const QStringList& fileTables)
{
    QStringList allowed{kStations, kStationLinks};
    const QList<CatalogueRow> catalogue = gExport_Catalogue(db);
    for (const CatalogueRow& row : catalogue)
        if (row.exported())
            allowed.append(row.tableName);
    QList<PlannedTable> plan;
    for (const QString& name : fileTables) {
        QString target;
        int priority = 0;
        if (!splitExportName(name, target, priority))
            continue;
        if (gbImport_IsProtectedTable(target))
            throw eng::RaisedError(eng::err::ItemNotFound,
                                   refusal(QStringLiteral("it holds the table %1, and permissions, access rows and "
                                                          "settings belong to each installation and are never "
                                                          "imported.").arg(name)));
        if (!allowed.contains(target, Qt::CaseInsensitive) || target.compare(u"tmp_persons", Qt::CaseInsensitive) == 0)
            throw eng::RaisedError(eng::err::ItemNotFound,
                                   refusal(QStringLiteral("it holds the table %1, which this installation does not "
                                                          "import.").arg(name)));
        if (name == kLinksExport)
            continue; // taken with their stations
        plan.append({name, db.checkTable(target), priority});
    }
    // The person tables go out as one group: their records without the persons would all be refused.
    const auto isTarget = [](const QString& table) {
        return [table](const PlannedTable& t) { return t.target.compare(table, Qt::CaseInsensitive) == 0; };
    };
    if (std::none_of(plan.begin(), plan.end(), isTarget(kPersons))) {
        QString personsTable = kPersons;
        for (const CatalogueRow& row : catalogue)
            if (row.tableName.compare(kPersons, Qt::CaseInsensitive) == 0)
                personsTable += QStringLiteral("_IP") + QString::number(row.importPriority);
        for (const CatalogueRow& row : catalogue) {
            const auto records = std::find_if(plan.begin(), plan.end(), isTarget(row.tableName));
            if (row.tableType.compare(u"PERS", Qt::CaseInsensitive) == 0 && records != plan.end())
                throw eng::RaisedError(eng::err::ItemNotFound,
                                       refusal(QStringLiteral("it holds the persons' records of the table %1 but not "
                                                              "the persons themselves (no table %2).")
                                                   .arg(records->exportTable, personsTable)));
        }
    }
    std::stable_sort(plan.begin(), plan.end(), [](const PlannedTable& a, const PlannedTable& b) { return a.priority < b.priority; });
    return plan;
}

// The sixteen tables in the order that brings code rows before the rows that name them; the code
// tables that later files also carry come first.
QList<PlannedTable> planIndividual(eng::Database& db, const QStringList& fileTables)
{
    static const int order[] = {2, 9, 10, 11, 12, 13, 16, 8, 14, 15, 1, 3, 4, 5, 6, 7};
    const QStringList& names = gaExport_IndividualTableNames();
    QList<PlannedTable> plan;
    for (const QString& wanted : gaExport_IndividualCodeTableNames()) {
        const auto found = std::find_if(fileTables.begin(), fileTables.end(),
                                        [&](const QString& t) { return t.compare(wanted, Qt::CaseInsensitive) == 0; });
        QString target;
        int priority = 0;
        if (found != fileTables.end() && splitExportName(wanted, target, priority))
            plan.append({*found, db.checkTable(target), priority});
    }
    for (int n : order) {
        const QString& wanted = names[n - 1];
        const auto found = std::find_if(fileTables.begin(), fileTables.end(),
                                        [&](const QString& t) { return t.compare(wanted, Qt::CaseInsensitive) == 0; });
        if (found == fileTables.end())
            throw eng::RaisedError(eng::err::ItemNotFound,
                                   refusal(QStringLiteral("it has no table %1, so it is not a whole individual "
                                                          "export.").arg(wanted)));
        QString target;
        int priority = 0;
        splitExportName(wanted, target, priority);
        plan.append({*found, db.checkTable(target), n});
    }
    return plan;
}

// The tables of the attached file in the order they are merged, each held to its target's columns
// (the station links too): a file the merge would stop on is refused here, before anything is done.
QList<PlannedTable> planFile(eng::Database& db, bool individual)
{
    const QStringList fileTables = gExchange_Tables(db, kSourceAlias);
    const QList<PlannedTable> plan = individual ? planIndividual(db, fileTables) : planRegular(db, fileTables);
    for (const PlannedTable& t : plan)
        planCopy(db, t.exportTable, t.target);
    const bool stations = std::any_of(plan.begin(), plan.end(), [](const PlannedTable& t) { return t.exportTable == kStationsExport; });
    if (!individual && stations && fileTables.contains(kLinksExport))
        planCopy(db, kLinksExport, db.checkTable(kStationLinks));
    return plan;
}

} // namespace

ImportEndMessage gImport_EndMessage(int refused, const QString& file)
{
    if (refused <= 0)
        return {QStringLiteral("Import Function successfully completed."), false};
    const QString rows = refused == 1 ? QStringLiteral("1 row was") : QString::number(refused) + QStringLiteral(" rows were");
    return {QStringLiteral("Import Function completed, but ") + rows + QStringLiteral(" refused and not imported.") + gsCrLf(2) +
                QStringLiteral("The reason for each refused row is in the UpdateMsg column of its table in the export file:") +
                gsCrLf(2) + QStringLiteral("   ") +
                QDir::toNativeSeparators(file),
            true};
}

bool gbImport_IsProtectedTable(const QString& table)
{
    const QString t = table.toLower();
    return t.startsWith(u"tbl_zefra_uac_") || t == u"tbl_zefra_parameters" || t == u"tbl_zefra_version_info" ||
           t.startsWith(u"tbl_zefra_refdata_") || t == u"tbl_zefra_tables" || t.startsWith(u"sqlite_");
}

ExportFileCheck gImport_CheckFile(const QString& path, const std::function<void()>& turn, FileCheck depth)
{
    ExportFileCheck check;
    if (!path.trimmed().isEmpty() && path.right(4).toUpper() != u".MDB") {
        check.message = QStringLiteral("This is not a legal Access database. Either choose the correct database or press "
                                       "the Cancel button.");
        return check;
    }
    check.message = gsImport_NotAnExport;
    if (!QFileInfo(path).isFile())
        return check;
    sqlite3* raw = nullptr;
    const QByteArray name = QFileInfo(path).absoluteFilePath().toUtf8();
    const int rc = sqlite3_open_v2(name.constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close_v2(db); }
    } closer{raw};
    if (rc != SQLITE_OK)
        return check;
    sqlite3_exec(raw, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr);
    std::optional<eng::StatementTurns> turns;
    if (turn)
        turns.emplace(raw, [&turn](qint64) { turn(); });
    const auto firstText = [&](const char* sql, QStringList* all) -> QString {
        sqlite3_stmt* stmt = nullptr;
        QString first;
        if (sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return QStringLiteral("\x01");
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
            const QString value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            if (first.isEmpty())
                first = value;
            if (all)
                all->append(value);
        }
        sqlite3_finalize(stmt);
        return step == SQLITE_DONE ? first : QStringLiteral("\x01");
    };
    if (depth == FileCheck::EveryPage && firstText("PRAGMA quick_check", nullptr) != u"ok")
        return check;
    // An export holds tables only: a trigger or view would run the file's own code during the merge.
    if (!firstText("SELECT name FROM sqlite_master WHERE type IN ('trigger', 'view')", nullptr).isEmpty())
        return check;
    QStringList tables;
    if (firstText("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid", &tables) == u"\x01")
        return check;
    if (std::none_of(tables.begin(), tables.end(), [](const QString& t) { return t.contains(u"_IP"); }))
        return check;
    check.ok = true;
    check.message.clear();
    check.individual = std::any_of(tables.begin(), tables.end(), [](const QString& t) { return t.contains(u"_IP15"); });
    return check;
}

QString gsImport_FileRefusal(eng::Database& db, const QString& file, bool individual)
{
    try {
        AttachedFile attached(db, QFileInfo(file).absoluteFilePath(), kSourceAlias);
        planFile(db, individual);
    } catch (const eng::RaisedError& e) {
        return e.number() == eng::err::ItemNotFound ? e.description() : gsExchange_ErrorText(e.number(), e.description());
    }
    return {};
}

ImportResult gImport_Merge(eng::Database& db, const QString& file, bool individual, const OrgUnit& unit,
                           const ImportProgress& progress)
{
    ImportResult result;
    try {
        AttachedFile attached(db, QFileInfo(file).absoluteFilePath(), kSourceAlias);
        {
            // Millions of rows: their pages go to the files as they are written, not all into memory.
            eng::SpillEarly spill(db);
            // All or nothing: the file's answers and the database's rows are committed together.
            eng::Transaction tx(db.workspace());
            const QList<PlannedTable> plan = planFile(db, individual);
            if (individual) {
                const auto persons = std::find_if(plan.begin(), plan.end(), [](const PlannedTable& t) {
                    return t.exportTable.compare(gaExport_IndividualTableNames().first(), Qt::CaseInsensitive) == 0;
                });
                QVariantList values{unit.state};
                for (int n = 0; n < 4; ++n)
                    values.append(unit.levels.value(n));
                db.execute(eng::SqlFragment(QStringLiteral("UPDATE %1.%2 SET p_state_nwcg = ?, p_org_level1 = ?, "
                                                           "p_org_level2 = ?, p_org_level3 = ?, p_org_level4 = ?")
                                                .arg(kSourceAlias, eng::quoteIdentifier(persons->exportTable)),
                                            values));
            }
            Merge merge(db);
            // The rows taken so far: those the database added (counted as each statement runs) and
            // those answered in the file.
            qint64 total = 0;
            qint64 shown = 0;
            std::optional<eng::StatementTurns> turns;
            if (progress) {
                QStringList counted;
                for (const PlannedTable& t : plan)
                    counted.append(t.exportTable);
                if (!individual && counted.contains(kStationsExport) && gExchange_Tables(db, kSourceAlias).contains(kLinksExport))
                    counted.append(kLinksExport);
                for (const QString& table : counted) {
                    const qint64 rows = db.lookup(eng::SqlFragment(QStringLiteral("SELECT count(*) FROM %1.%2")
                                                                      .arg(kSourceAlias, eng::quoteIdentifier(table))))
                                            .toLongLong();
                    merge.tableRows.insert(table, rows);
                    total += rows;
                }
                const auto tell = [&, total] {
                    // Never backwards: a statement that fails is rolled back after its rows were counted.
                    shown = std::max(shown, std::min(total, merge.done()));
                    progress(shown, total);
                };
                merge.onRow = tell;
                merge.counted = [&turns] { return turns ? turns->rows() : 0; };
                turns.emplace(db, [tell](qint64) { tell(); }, QStringLiteral("main"));
                turns->alsoCount(QStringLiteral("temp"), kPresent);
                progress(0, total);
            }
            for (const PlannedTable& t : plan) {
                if (!individual && t.exportTable == kStationsExport)
                    merge.stations();
                else
                    merge.table(t.exportTable, t.target);
            }
            // Persons and unit codes come in the file's order; a code its persons (or station links)
            // name that no table of the file brought and this database lacks is put back, so they can
            // be saved on the screens.
            gaUnitCodes_RestoreMissing(db);
            turns.reset();
            tx.commit();
            if (progress)
                progress(total, total);
            result = merge.result();
        }
        attached.detach();
    } catch (const eng::RaisedError& e) {
        result = ImportResult{};
        result.failed = true;
        // The import writes into its file too (the unit, the answers): a file or folder that refuses
        // is named, not the database the statement ran on.
        const QString refusal = isWriteRefusal(e.number()) ? gsExchange_WriteRefusal(file, true) : QString();
        result.message = refusal.isEmpty() ? gsExchange_ErrorText(e.number(), e.description())
                                           : gsExchange_ErrorText(75, refusal);
    }
    return result;
}

} // namespace zefra::exchange

namespace zefra::exchange {

void gImport_Backup(eng::Database& db, const QString& backupPath, const std::function<void(qint64, qint64)>& progress)
{
    // Its name lies beside the database, where any member of the group may put a link (to the
    // database itself, to another account's file): only the program's own file is replaced.
    const QString backup = backupPath;
    if (const QString unfit = platform::runtime::gsOwnFile_Unfit(backup); !unfit.isEmpty())
        throw eng::RaisedError(75, platform::runtime::gsOwnFile_Refusal(QStringLiteral("write"), backup, unfit));
    const QString part = platform::runtime::gsWorkFile_Part(backup);
    // Made only while the database is held for this program alone (the import's screen holds it), so
    // what is found here an import that died left.
    const QStringList work{part, platform::runtime::gsWorkFile_Journal(part)};
    platform::runtime::gbWorkFiles_Remove(work);
    // The installation's from its first byte: the copy fills the empty file it is given.
    if (const QString why = platform::runtime::gsShare_CreateFile(part, platform::runtime::ShareRole::Data); !why.isEmpty())
        throw eng::RaisedError(75, platform::runtime::gsWorkFile_CreateRefusal(part, why));
    try {
        // The file's bytes as they are: nobody else writes the database while the import holds it,
        // and building every table and index anew (VACUUM INTO) cost several times the copy.
        db.copyFileTo(part, progress);
    } catch (const eng::RaisedError& e) {
        // The backup is named, not its work file nor the database copied; the full disk is the one
        // with less room left than the whole copy needs.
        qint64 needed = 0;
        if (e.number() == 3026) {
            try {
                needed = db.lookup(eng::SqlFragment("SELECT page_size * page_count FROM pragma_page_size, pragma_page_count"))
                             .toLongLong();
            } catch (const eng::RaisedError&) {
                // Unknown: the disk's room alone decides.
            }
        }
        const ExchangeFailure why = gExchange_WorkFileFailure(e.number(), e.description(), backup, part, needed);
        platform::runtime::gbWorkFiles_Remove(work);
        throw eng::RaisedError(why.number, why.description, e.source());
    } catch (...) {
        platform::runtime::gbWorkFiles_Remove(work);
        throw;
    }
    gExchange_ReplaceWithPart(part, backup);
}

} // namespace zefra::exchange
