#include "exchange/ExchangeFiles.h"

#include "exchange/ExchangeSchema.h"
#include "foundation/WorkFiles.h"
#include "platform/engine/Connection.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StatementTurns.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/SharedFiles.h"
#include "platform/runtime/WorkFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include <unistd.h>

namespace zefra::exchange {

namespace eng = platform::engine;

namespace {

const QString kExportAlias = QStringLiteral("xexp");

QString exportTable(const QString& name) { return QStringLiteral("xexp.") + eng::quoteIdentifier(name); }

// A declared type as the schema writes it; anything else is left out of the copy's declaration.
QString declaredType(const QString& type)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z]+( ?\\([0-9, ]+\\))?$"));
    if (!plain.match(type).hasMatch())
        return QString();
    const QString upper = type.toUpper();
    if (upper.startsWith(u"TEXT") || upper.startsWith(u"LONGTEXT"))
        return type + QStringLiteral(" COLLATE NOCASE");
    return type;
}

// The export table: UpdateMsg, then the source table's columns with their types; no keys.
void createExportTable(eng::Database& db, const QString& exportName, const QString& sourceTable)
{
    QStringList decls{QStringLiteral("\"UpdateMsg\" TEXT(255) COLLATE NOCASE")};
    for (const ColumnInfo& c : gExchange_Columns(db, QStringLiteral("main"), sourceTable))
        decls.append((eng::quoteIdentifier(c.name) + u' ' + declaredType(c.type)).trimmed());
    db.execute(eng::SqlFragment(QStringLiteral("CREATE TABLE %1 (%2)").arg(exportTable(exportName), decls.join(u", "))));
}

// Creates the export table and fills it from "SELECT '  ', s.* FROM <source> AS s" + rest: every
// row as the table holds it (the person conditions are IN lists, which repeat no row).
void copyInto(eng::Database& db, const QString& exportName, const QString& sourceTable, const eng::SqlFragment& rest = {})
{
    const QString source = db.checkTable(sourceTable);
    createExportTable(db, exportName, source);
    eng::SqlFragment sql(QStringLiteral("INSERT INTO %1 SELECT '  ', s.* FROM main.%2 AS s ")
                             .arg(exportTable(exportName), eng::quoteIdentifier(source)));
    db.execute(sql + rest);
}

// Writes the export into "<file>.part" and puts it in place of the file only when it is whole.
// The rows written into the export file are counted as each copy runs; `total` is told once known.
struct ExportCount {
    const ExportProgress& progress;
    qint64 total = 0;
    std::optional<eng::StatementTurns> turns;
    ExportCount(eng::Database& db, const ExportProgress& p) : progress(p)
    {
        if (progress)
            turns.emplace(db, [this](qint64 rows) { progress(std::min(rows, total), total); }, kExportAlias);
    }
    void setTotal(qint64 rows)
    {
        total = rows;
        if (progress)
            progress(0, total);
    }
    ~ExportCount()
    {
        if (progress && turns)
            progress(total, total);
    }
};

// The finished work file on the disk before it takes the export's name.
void syncWorkFile(const QString& part)
{
    QFile file(part);
    if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0)
        throw eng::RaisedError(eng::err::DiskError, eng::standardDescription(eng::err::DiskError));
}

// A file of the export's that cannot be made or taken at `path`: something else may stand there.
class InTheWay : public eng::RaisedError {
public:
    InTheWay(const QString& path, const QString& description)
        : RaisedError(75, description), mPath(path), mInTheWay(!platform::runtime::gsWorkFiles_InTheWay({path}).isEmpty())
    {
    }
    const QString& path() const { return mPath; }
    bool inTheWay() const { return mInTheWay; }

private:
    QString mPath;
    bool mInTheWay;
};

template <typename Fill>
void writeExportFile(eng::Database& db, const QString& file, Fill fill)
{
    namespace rt = platform::runtime;
    // A file chosen through a link to an ordinary file stays a link: the export replaces the file it
    // names, its work file beside that one. A database in use, by whatever name, is refused before
    // anything is written, and nobody opens the file until the export is in its place.
    const std::unique_ptr<eng::ReplacedFile> taken = eng::DBEngine::instance().takeReplacedFile(file);
    const QString target = taken->target();
    // The work file is ours alone: a missing folder is named, not the work file.
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir())
        throw eng::RaisedError(eng::err::InvalidPath,
                               QStringLiteral("'%1' isn't a valid path. Make sure that the path name is spelled correctly "
                                              "and that you are connected to the server on which the file resides.")
                                   .arg(QDir::toNativeSeparators(folder)));
    const QString part = rt::gsWorkFile_Part(target);
    // What exports of this account that died left, wherever that lies.
    gWorkFiles_RemoveRecordedLeft();
    // Named before it is made: if this job dies, a start finds it wherever it lies.
    const WorkFileRecord record(part);
    // Held while the work file exists: whoever finds the lock free finds a work file nobody writes.
    rt::WorkLock lock;
    // Only while the lock is ours: another export's work file of the same name is that export's.
    const auto removePart = [&] {
        if (!lock.held())
            return;
        rt::gbWorkFiles_Remove({part});
        lock.removeAndRelease();
    };
    const QString lockPath = eng::detail::LockFile::pathFor(part);
    try {
        if (const int rc = lock.acquire(lockPath); rc == EWOULDBLOCK)
            throw eng::RaisedError(eng::err::PermissionDenied, QStringLiteral("Permission denied: '%1' is in use.").arg(part));
        else if (rc != 0)
            throw InTheWay(lockPath, lock.refusal());
        // What an export of this file that died left.
        rt::gbWorkFiles_Remove({part});
        if (const QString why = rt::gsShare_CreateFile(part, rt::ShareRole::Data); !why.isEmpty())
            throw InTheWay(part, rt::gsWorkFile_CreateRefusal(part, why));
        AttachedFile attached(db, part, kExportAlias);
        // The work file is ours alone and goes unless it is whole: written without a journal and
        // synced once when done, not at every table's commit.
        db.executeScript(QStringLiteral("PRAGMA %1.journal_mode = OFF; PRAGMA %1.synchronous = OFF").arg(kExportAlias));
        // A table of millions of rows goes to the file as it is written, not all into memory.
        eng::SpillEarly spill(db);
        fill();
        attached.detach();
        syncWorkFile(part);
    } catch (const InTheWay& e) {
        removePart();
        // A link or a folder at the name is named as it stands, for the user to remove; any other
        // refusal there is the export file's (a folder that takes no file).
        if (e.inTheWay())
            throw eng::RaisedError(e.number(), e.description(), e.source());
        const ExchangeFailure why = gExchange_WorkFileFailure(e.number(), e.description(), target, e.path());
        throw eng::RaisedError(why.number, why.description, e.source());
    } catch (const eng::RaisedError& e) {
        // Told while the work file still takes its room: a full disk is then still full.
        const ExchangeFailure why = gExchange_WorkFileFailure(e.number(), e.description(), target, part);
        removePart();
        throw eng::RaisedError(why.number, why.description, e.source());
    } catch (...) {
        removePart();
        throw;
    }
    try {
        gExchange_ReplaceWithPart(part, target, taken.get());
    } catch (...) {
        removePart();
        throw;
    }
    lock.removeAndRelease();
}

// "s.<person column> IN (persons of the selection)", or empty when the persons are not limited.
eng::SqlFragment personCondition(const QString& personColumn, const PersonSelection& selection)
{
    QList<eng::SqlFragment> terms;
    if (selection.kind == SelectionKind::Individuals)
        terms.append(eng::SqlFragment("p.p_person_id IN (SELECT t.p_person_id FROM temp.tmp_persons AS t WHERE t.Selected = 'Y')"));
    else if (selection.kind == SelectionKind::Organizations)
        terms.append(selection.orgWhere);
    if (!selection.dataFilter.isEmpty())
        terms.append(selection.dataFilter);
    if (terms.isEmpty())
        return {};
    return eng::SqlFragment(QStringLiteral("WHERE s.%1 IN (SELECT p.p_person_id FROM main.tbl_zefra_persons AS p WHERE ")
                                .arg(eng::quoteIdentifier(personColumn))) +
           eng::SqlFragment::allOf(terms) + eng::SqlFragment(")");
}

// The first column of a person table whose name holds "person_id".
QString personColumnOf(eng::Database& db, const QString& table)
{
    for (const ColumnInfo& c : gExchange_Columns(db, QStringLiteral("main"), db.checkTable(table)))
        if (c.name.contains(u"person_id", Qt::CaseInsensitive))
            return c.name;
    throw eng::RaisedError(eng::err::ItemNotFound, QStringLiteral("The table %1 has no person id column.").arg(table));
}

} // namespace

QString gsExport_DefaultName(const QDate& today)
{
    return QStringLiteral("ZefraExp") + today.toString(QStringLiteral("MMddyy")) + QStringLiteral(".mdb");
}

ExportPathCheck gExport_CheckPath(const QString& chosen, bool checkFolder, const QString& extension, const QString& named)
{
    ExportPathCheck check;
    check.path = chosen;
    if (chosen.isEmpty()) {
        check.message = QStringLiteral("Please enter an Export File Name.");
        return check;
    }
    const QString trimmed = chosen.trimmed();
    if (trimmed.size() < 9) {
        check.message = QStringLiteral("Please enter a more descriptive Export File Name (format of 8.3 i.e., xxxxxxxx.yyy).");
        return check;
    }
    if (chosen.toUpper().contains(u"ZEFRA.MDB")) {
        check.message = QStringLiteral("Please do not use 'ZEFRA.MDB' as your export file name (or as last part of file "
                                       "name). We wish to avoid any confusion between the export database and the actual "
                                       "database.");
        return check;
    }
    if (checkFolder) {
        const QString folder = QFileInfo(trimmed).path();
        if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
            check.message = QStringLiteral("The subdirectory you selected to build your export file in does not exist. "
                                           "Please select an existing one.");
            return check;
        }
    }
    // The extension is read from the file's own name: a dot in a folder (a home such as first.last,
    // a folder v1.2) is none.
    if (QFileInfo(trimmed).fileName().isEmpty()) {
        check.message = QStringLiteral("Please enter an Export File Name.");
        return check;
    }
    const QString name = QFileInfo(chosen).fileName();
    if (!name.contains(u'.')) {
        check.notice = QStringLiteral("A .%1 extension will be appended to your file name.").arg(extension);
        check.path = trimmed + u'.' + extension;
        check.accepted = true;
        return check;
    }
    if (!name.right(4).toUpper().endsWith(u'.' + extension.toUpper())) {
        check.message = QStringLiteral("Either No extension or a %1 extension is needed for your file name.").arg(named);
        return check;
    }
    check.accepted = true;
    return check;
}

QList<CatalogueRow> gExport_Catalogue(eng::Database& db)
{
    QList<CatalogueRow> rows;
    eng::Recordset rs = db.openRecordset(
        eng::SqlFragment("SELECT screen_name, Table_name, import_priority, table_type FROM tbl_zefra_tables "
                         "ORDER BY import_priority, Table_name"),
        eng::dbOpenSnapshot);
    for (; !rs.eof(); rs.moveNext())
        rows.append({rs.value(QStringLiteral("screen_name")).toString(), rs.value(QStringLiteral("Table_name")).toString(),
                     rs.value(QStringLiteral("import_priority")).toInt(), rs.value(QStringLiteral("table_type")).toString()});
    return rows;
}

eng::SqlFragment gExport_OrgWhere(const QString& state, const QStringList& levels)
{
    eng::SqlFragment where("p_state_nwcg = ?", {state});
    for (int n = 0; n < levels.size() && n < 4; ++n) {
        if (levels[n].toUpper().contains(u"WILD"))
            break;
        where += eng::SqlFragment(QStringLiteral(" AND p_org_level%1 = ?").arg(n + 1), {levels[n]});
    }
    return where;
}

void gExport_MakeTmpPersons(eng::Database& db, const eng::SqlFragment& where, const eng::SqlFragment& dataFilter)
{
    gExport_DropTmpPersons(db);
    eng::SqlFragment sql("CREATE TEMP TABLE tmp_persons AS SELECT p.*, ");
    if (where.isEmpty())
        sql += eng::SqlFragment("'N'");
    else
        sql += eng::SqlFragment("CASE WHEN ") + where + eng::SqlFragment(" THEN 'Y' ELSE 'N' END");
    sql += eng::SqlFragment(" AS Selected FROM main.tbl_zefra_persons AS p");
    if (!dataFilter.isEmpty())
        sql += eng::SqlFragment(" WHERE ") + dataFilter;
    sql.append(QStringLiteral(" ORDER BY p.p_last_name, p.p_first_name, p.p_middle_initial"));
    db.execute(sql);
}

void gExport_DropTmpPersons(eng::Database& db)
{
    db.execute(eng::SqlFragment("DROP TABLE IF EXISTS temp.tmp_persons"));
}

const QStringList& gaExport_IndividualTableNames()
{
    static const QStringList names{
        QStringLiteral("tbl_zefra_persons_IP1"),          QStringLiteral("tbl_zefra_employment_statuses_IP2"),
        QStringLiteral("tbl_zefra_persons_experience_IP3"), QStringLiteral("tbl_zefra_persons_quals_IP4"),
        QStringLiteral("tbl_zefra_persons_taskbooks_IP5"), QStringLiteral("tbl_zefra_persons_targets_IP6"),
        QStringLiteral("tbl_zefra_persons_training_IP7"), QStringLiteral("tbl_zefra_incidents_IP8"),
        QStringLiteral("tbl_zefra_incident_fuel_types_IP9"), QStringLiteral("tbl_zefra_incident_mgmt_levels_IP10"),
        QStringLiteral("tbl_zefra_incident_size_classes_IP11"), QStringLiteral("tbl_zefra_issuers_IP12"),
        QStringLiteral("tbl_zefra_certifiers_IP13"),      QStringLiteral("tbl_zefra_jobs_skills_IP14"),
        QStringLiteral("Tbl_zefra_courses_IP15"),         QStringLiteral("tbl_zefra_risk_types_IP16")};
    return names;
}

const QStringList& gaExport_IndividualCodeTableNames()
{
    static const QStringList names{QStringLiteral("tbl_zefra_fitness_levels_IP17"), QStringLiteral("tbl_zefra_qual_types_IP18"),
                                   QStringLiteral("tbl_zefra_standards_picklist_IP19"), QStringLiteral("tbl_zefra_exp_types_IP20"),
                                   QStringLiteral("tbl_zefra_evaluations_IP21")};
    return names;
}

void gExport_WriteRegular(eng::Database& db, const QString& file, const QStringList& chosenTables,
                          const PersonSelection& selection, const ExportProgress& progress)
{
    QList<CatalogueRow> rows;
    for (const CatalogueRow& row : gExport_Catalogue(db))
        if (row.exported() && chosenTables.contains(row.tableName, Qt::CaseInsensitive))
            rows.append(row);
    writeExportFile(db, file, [&] {
        ExportCount count(db, progress);
        if (progress) {
            qint64 total = 0;
            for (const CatalogueRow& row : rows) {
                const bool limited = row.tableType == u"PERS" &&
                                     (selection.kind != SelectionKind::None || !selection.dataFilter.isEmpty());
                if (row.tableName.compare(u"tmp_persons", Qt::CaseInsensitive) == 0)
                    continue;
                const QString source = db.checkTable(row.tableName);
                eng::SqlFragment sql(QStringLiteral("SELECT count(*) FROM main.%1 AS s ").arg(eng::quoteIdentifier(source)));
                if (limited)
                    sql += personCondition(personColumnOf(db, row.tableName), selection);
                total += db.lookup(sql).toLongLong();
                if (row.tableType == u"REF" && row.tableName == u"tbl_zefra_station_info")
                    total += db.lookup(eng::SqlFragment("SELECT count(*) FROM main.tbl_zefra_orgs_stations")).toLongLong();
            }
            count.setTotal(total);
        }
        bool linksWritten = false;
        for (const CatalogueRow& row : rows) {
            const QString name = row.tableName + QStringLiteral("_IP") + QString::number(row.importPriority);
            const bool limited = row.tableType == u"PERS" &&
                                 (selection.kind != SelectionKind::None || !selection.dataFilter.isEmpty());
            if (!limited) {
                if (row.tableType == u"REF" && row.tableName == u"tbl_zefra_station_info" && !linksWritten) {
                    copyInto(db, QStringLiteral("tbl_zefra_orgs_stations_IP9"), QStringLiteral("tbl_zefra_orgs_stations"));
                    linksWritten = true;
                }
                copyInto(db, name, row.tableName);
                continue;
            }
            if (row.tableName.compare(u"tmp_persons", Qt::CaseInsensitive) == 0) {
                // The working table is this connection's own; it only exists during a selection.
                createExportTable(db, name, QStringLiteral("tbl_zefra_persons"));
                continue;
            }
            copyInto(db, name, row.tableName, personCondition(personColumnOf(db, row.tableName), selection));
        }
    });
}

void gExport_WriteIndividual(eng::Database& db, const QString& file, const ExportProgress& progress)
{
    const QStringList& t = gaExport_IndividualTableNames();
    const auto x = [&](int k) { return exportTable(t[k]); };
    const eng::SqlFragment chosen("s.%1 IN (SELECT p_person_id FROM temp.tmp_persons WHERE Selected = 'Y')");
    const auto byPerson = [&](const char* column) {
        return eng::SqlFragment(chosen.text().arg(QLatin1String(column)));
    };
    const auto where = [](const QString& text) { return eng::SqlFragment(QStringLiteral("WHERE ") + text); };
    writeExportFile(db, file, [&] {
        ExportCount count(db, progress);
        if (progress) {
            // The persons' own rows; the few code rows that go with them are not counted.
            qint64 total = 0;
            for (const auto& [table, column] : {std::pair{"tbl_zefra_persons", "p_person_id"},
                                                {"tbl_zefra_persons_experience", "pe_person_id"},
                                                {"tbl_zefra_persons_quals", "pq_person_id"},
                                                {"tbl_zefra_persons_taskbooks", "ptas_person_id"},
                                                {"tbl_zefra_persons_targets", "ptar_person_id"},
                                                {"tbl_zefra_persons_training", "ptra_person_id"}})
                total += db.lookup(eng::SqlFragment(QStringLiteral("SELECT count(*) FROM main.%1 AS s WHERE ")
                                                        .arg(QLatin1String(table))) +
                                                byPerson(column))
                             .toLongLong();
            count.setTotal(total);
        }
        copyInto(db, t[0], QStringLiteral("tbl_zefra_persons"), where(byPerson("p_person_id").text()));
        // The importing installation writes its own unit into these.
        db.execute(eng::SqlFragment(QStringLiteral(
            "UPDATE %1 SET p_state_nwcg = NULL, p_org_level1 = NULL, p_org_level2 = NULL, p_org_level3 = NULL, "
            "p_org_level4 = NULL, p_primary_jet_port = NULL, p_secondary_jet_port = NULL, p_available = NULL, "
            "p_availability_comment = NULL, p_availability_last_updated = NULL").arg(x(0))));
        copyInto(db, t[1], QStringLiteral("tbl_zefra_employment_statuses"),
                 where(QStringLiteral("s.employment_status_abbrev IN (SELECT p_employment_status FROM %1)").arg(x(0))));
        copyInto(db, t[2], QStringLiteral("tbl_zefra_persons_experience"), where(byPerson("pe_person_id").text()));
        copyInto(db, t[3], QStringLiteral("tbl_zefra_persons_quals"), where(byPerson("pq_person_id").text()));
        copyInto(db, t[4], QStringLiteral("tbl_zefra_persons_taskbooks"), where(byPerson("ptas_person_id").text()));
        copyInto(db, t[5], QStringLiteral("tbl_zefra_persons_targets"), where(byPerson("ptar_person_id").text()));
        copyInto(db, t[6], QStringLiteral("tbl_zefra_persons_training"), where(byPerson("ptra_person_id").text()));
        copyInto(db, t[7], QStringLiteral("tbl_zefra_incidents"),
                 where(QStringLiteral("s.incident_no IN (SELECT pe_incident_no FROM %1)").arg(x(2))));
        copyInto(db, t[8], QStringLiteral("tbl_zefra_incident_fuel_types"),
                 where(QStringLiteral("s.fuel_type_code IN (SELECT incident_fuel_type FROM %1)").arg(x(7))));
        copyInto(db, t[9], QStringLiteral("tbl_zefra_incident_mgmt_levels"),
                 where(QStringLiteral("s.mgmt_level IN (SELECT incident_mgmt_level FROM %1)").arg(x(7))));
        copyInto(db, t[10], QStringLiteral("tbl_zefra_incident_size_classes"),
                 where(QStringLiteral("s.size_class_code IN (SELECT incident_size_class FROM %1)").arg(x(7))));
        copyInto(db, t[11], QStringLiteral("tbl_zefra_issuers"),
                 where(QStringLiteral("s.issuer_name IN (SELECT ptas_issuer FROM %1)").arg(x(4))));
        copyInto(db, t[12], QStringLiteral("tbl_zefra_certifiers"),
                 where(QStringLiteral("s.certifier_name IN (SELECT p_fitness_certifier FROM %1) OR s.certifier_name IN "
                                      "(SELECT pq_certifier FROM %2) OR s.certifier_name IN (SELECT ptas_certifier FROM %3)")
                           .arg(x(0), x(3), x(4))));
        copyInto(db, t[13], QStringLiteral("tbl_zefra_jobs_skills"),
                 where(QStringLiteral(
                           "EXISTS (SELECT 1 FROM %1 b WHERE s.job_risk_type = b.pe_job_risk_type AND s.job_code = b.pe_job_code) "
                           "OR EXISTS (SELECT 1 FROM %2 c WHERE s.job_risk_type = c.pq_qual_risk_type AND s.job_code = c.pq_qual_code) "
                           "OR EXISTS (SELECT 1 FROM %3 d WHERE s.job_risk_type = d.ptas_job_risk_type AND s.job_code = d.ptas_job_code) "
                           "OR EXISTS (SELECT 1 FROM %4 e WHERE s.job_risk_type = e.ptar_job_risk_type AND s.job_code = e.ptar_job_code)")
                           .arg(x(2), x(3), x(4), x(5))));
        copyInto(db, t[14], QStringLiteral("tbl_zefra_courses"),
                 where(QStringLiteral("EXISTS (SELECT 1 FROM %1 a WHERE s.risk_type = a.ptra_course_risk_type AND "
                                      "s.course_code = a.ptra_course_code)").arg(x(6))));
        // Every risk type the exported rows name: of the courses, the incidents and the positions.
        copyInto(db, t[15], QStringLiteral("tbl_zefra_risk_types"),
                 where(QStringLiteral("s.risk_type IN (SELECT ptra_course_risk_type FROM %1) OR s.risk_type IN "
                                      "(SELECT incident_risk_type FROM %2) OR s.risk_type IN (SELECT job_risk_type FROM %3) "
                                      "OR s.risk_type IN (SELECT risk_type FROM %4)")
                           .arg(x(6), x(7), x(13), x(14))));
        const QStringList& c = gaExport_IndividualCodeTableNames();
        copyInto(db, c[0], QStringLiteral("tbl_zefra_fitness_levels"),
                 where(QStringLiteral("s.fitness_code IN (SELECT p_fitness_level FROM %1) OR s.fitness_code IN "
                                      "(SELECT job_fitness_requirement FROM %2)").arg(x(0), x(13))));
        copyInto(db, c[1], QStringLiteral("tbl_zefra_qual_types"),
                 where(QStringLiteral("s.qual_type IN (SELECT pq_qual_type FROM %1)").arg(x(3))));
        copyInto(db, c[2], QStringLiteral("tbl_zefra_standards_picklist"),
                 where(QStringLiteral("s.standard_name IN (SELECT pq_qualification_level FROM %1)").arg(x(3))));
        copyInto(db, c[3], QStringLiteral("tbl_zefra_exp_types"),
                 where(QStringLiteral("s.exp_type IN (SELECT pe_exp_type FROM %1)").arg(x(2))));
        copyInto(db, c[4], QStringLiteral("tbl_zefra_evaluations"),
                 where(QStringLiteral("s.eval_code IN (SELECT pe_evaluation FROM %1)").arg(x(2))));
    });
}

} // namespace zefra::exchange
