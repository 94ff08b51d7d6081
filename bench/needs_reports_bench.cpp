// Training Needs Summary and Training Needs Details on the grown installation (GrownInstallation.h):
//
//     needs_reports_bench [--persons=N] [--grown=PATH/Zefra.mdb] [benchmark flags]
//
// (the installation given is only read; the unit ZQFEW of 40 persons is added to a copy of it).
// - BM_NeedsReport/<report>/<ZQBIG|all>: the report's reading of its rows, as the report process reads
//   them, timed alternately with the best plain SQLite statement for the same rows (written out below;
//   it reads only the tables, never a view of the program's) and checked equal to it value by value;
//   "ratio" is the reading's time over the raw's (the goal: within 2x), "cpu_ratio" the same of this
//   thread's processor time (on a busy machine the wall clock counts the waits for a processor too);
//   "pdf_ms" is the whole report, from the request to its finished PDF, once.
// - BM_NeedsReportFew/<report>: the same reading for the unit ZQFEW of 40 persons, on the grown
//   installation and on a demo installation of 300 persons, alternately; "grown_over_demo" is the ratio
//   of the two (the goal: within 2x). The first reading of each, which prepares the statement, is told
//   apart ("grown_first_ms", "demo_first_ms"; "first_read_ms" of BM_NeedsReport).
// - BM_NeedsReportPath/<report>/<path>: the reading for the other ways a request comes (below).
// ZQBIG is chosen as the Report Request's unit step chooses it (every level "(Wildcard)").
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "GrownInstallation.h"

#include "foundation/Globals.h"
#include "foundation/OrgFilterPanel.h"
#include "foundation/VersionCheck.h"
#include "platform/engine/Connection.h"
#include "platform/engine/Engine.h"
#include "platform/reports/ReportOutput.h"
#include "reports/ReportDefinitions.h"
#include "reports/ReportMode.h"
#include "reports/RptReqFilters.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <ctime>
#include <map>
#include <string>

namespace {

namespace eng = platform::engine;
namespace rpt = platform::reports;

// The best plain statements found for the reports' rows (the fields each report reads, in its order);
// ?1 is the day from which a qualification is current (tomorrow). For ZQBIG, whose requirements are
// stored with every level "(Wildcard)", the persons are the state's, found by idx_p_unit; each person's
// qualifications and targets are read by the person's key and kept in the needed positions, the
// expiry date read (from the table itself) only for those. The types and the day come from a one-row
// table: compared with constants, they would have SQLite build a Bloom filter of the whole
// qualifications table first. For every unit the requirement rows are matched once to the units the
// persons stand in (a state and four levels as stored; "*" in a state reaches every state), and the
// qualifications and targets are read in stored order (NOT INDEXED), cheaper than a look-up per person
// once most persons are asked; the counts are grouped once.
const char* const kRawSummaryZqbig = R"sql(WITH n AS MATERIALIZED (SELECT rowid AS xRowId, tn_state_nwcg, tn_org_level1, tn_org_level2, tn_org_level3, tn_org_level4,
                               tn_job_code, tn_risk_type, tn_total_needs
                        FROM tbl_zefra_training_needs
                        WHERE tn_state_nwcg = 'ZQBIG' AND tn_org_level1 = '(Wildcard)' AND tn_org_level2 = '(Wildcard)'
                          AND tn_org_level3 = '(Wildcard)' AND tn_org_level4 = '(Wildcard)'),
p AS MATERIALIZED (SELECT p_person_id FROM tbl_zefra_persons WHERE p_state_nwcg = 'ZQBIG'),
d AS MATERIALIZED (SELECT ?1 AS xFrom, 'JOB' AS xJob, 'TRN' AS xTrn),
cq AS (SELECT n.xRowId, count(*) FILTER (WHERE q.pq_qual_type = 'JOB') AS xQ,
              count(*) FILTER (WHERE q.pq_qual_type = 'JOB' AND q.pq_preferrred_position = '1') AS xQ1,
              count(*) FILTER (WHERE q.pq_qual_type = 'TRN') AS xT
       FROM d CROSS JOIN p CROSS JOIN tbl_zefra_persons_quals q CROSS JOIN n
       WHERE q.pq_person_id = p.p_person_id AND q.pq_qual_type IN (d.xJob, d.xTrn) AND q.pq_qual_code = n.tn_job_code
         AND q.pq_qual_risk_type = n.tn_risk_type AND CASE WHEN n.tn_job_code = q.pq_qual_code THEN q.pq_expiration_date >= d.xFrom END
       GROUP BY n.xRowId),
ct AS (SELECT n.xRowId, count(*) AS xAim, count(*) FILTER (WHERE t.ptar_priority IS NULL OR t.ptar_priority <> '1') AS xAimNot1
       FROM p CROSS JOIN tbl_zefra_persons_targets t CROSS JOIN n
       WHERE t.ptar_person_id = p.p_person_id AND t.ptar_job_code = n.tn_job_code AND t.ptar_job_risk_type = n.tn_risk_type
       GROUP BY n.xRowId),
c AS (SELECT n.xRowId, cq.xQ, cq.xQ1, cq.xT, ct.xAim, ct.xAimNot1
      FROM n LEFT JOIN cq ON cq.xRowId = n.xRowId LEFT JOIN ct ON ct.xRowId = n.xRowId)
)sql";
const char* const kRawDetailZqbig = R"sql(WITH n AS MATERIALIZED (SELECT rowid AS xRowId, tn_state_nwcg, tn_org_level1, tn_org_level2, tn_org_level3, tn_org_level4,
                               tn_job_code, tn_risk_type, tn_total_needs
                        FROM tbl_zefra_training_needs
                        WHERE tn_state_nwcg = 'ZQBIG' AND tn_org_level1 = '(Wildcard)' AND tn_org_level2 = '(Wildcard)'
                          AND tn_org_level3 = '(Wildcard)' AND tn_org_level4 = '(Wildcard)'),
p AS MATERIALIZED (SELECT p_person_id, p_name_last_first_mi FROM tbl_zefra_persons WHERE p_state_nwcg = 'ZQBIG'),
d AS MATERIALIZED (SELECT ?1 AS xFrom, 'JOB' AS xJob, 'TRN' AS xTrn),
x AS MATERIALIZED (
  SELECT n.xRowId, p.p_person_id AS xPersonId, p.p_name_last_first_mi AS xName,
         CASE q.pq_qual_type WHEN 'JOB' THEN 'Qualified' ELSE 'Trainee' END AS xKind, q.pq_preferrred_position AS xPriority,
         CASE q.pq_qual_type WHEN 'JOB' THEN 1 ELSE 2 END AS xKindOrder
  FROM d CROSS JOIN p CROSS JOIN tbl_zefra_persons_quals q CROSS JOIN n
  WHERE q.pq_person_id = p.p_person_id AND q.pq_qual_type IN (d.xJob, d.xTrn) AND q.pq_qual_code = n.tn_job_code
    AND q.pq_qual_risk_type = n.tn_risk_type AND CASE WHEN n.tn_job_code = q.pq_qual_code THEN q.pq_expiration_date >= d.xFrom END
  UNION ALL
  SELECT n.xRowId, p.p_person_id, p.p_name_last_first_mi, 'Target', t.ptar_priority, 3
  FROM p CROSS JOIN tbl_zefra_persons_targets t CROSS JOIN n
  WHERE t.ptar_person_id = p.p_person_id AND t.ptar_job_code = n.tn_job_code AND t.ptar_job_risk_type = n.tn_risk_type),
)sql";
// Every unit: the requirement rows, the units the persons stand in, each requirement with the units
// it reaches, and their persons; then each report's rest.
const char* const kRawEveryUnit = R"sql(WITH n AS NOT MATERIALIZED (SELECT rowid AS xRowId, tn_state_nwcg, tn_org_level1, tn_org_level2, tn_org_level3, tn_org_level4,
                  tn_job_code, tn_risk_type, tn_total_needs
           FROM tbl_zefra_training_needs),
-- the units the persons stand in, each as stored (a unit whose codes differ only in case is a unit of its own)
k AS MATERIALIZED (SELECT row_number() OVER () AS xUnit, p_state_nwcg, p_org_level1, p_org_level2, p_org_level3, p_org_level4 FROM tbl_zefra_persons
                   GROUP BY p_state_nwcg COLLATE BINARY, p_org_level1 COLLATE BINARY, p_org_level2 COLLATE BINARY, p_org_level3 COLLATE BINARY, p_org_level4 COLLATE BINARY),
-- each asked requirement with the units whose persons it counts: one state by its code, "*" in it every state
m AS MATERIALIZED (
  SELECT n.xRowId, n.tn_job_code AS xCode, n.tn_risk_type AS xRisk, k.xUnit
  FROM n CROSS JOIN k
  WHERE (instr(n.tn_state_nwcg, '*') > 0 OR k.p_state_nwcg = n.tn_state_nwcg)
    AND (n.tn_org_level1 = '(Wildcard)' COLLATE BINARY
         OR CASE WHEN n.tn_org_level1 GLOB '*[*?#[]*'
                 THEN jetlike(n.tn_org_level1, k.p_org_level1)
                 ELSE k.p_org_level1 = n.tn_org_level1 END)
    AND (n.tn_org_level2 = '(Wildcard)' COLLATE BINARY
         OR CASE WHEN n.tn_org_level2 GLOB '*[*?#[]*'
                 THEN jetlike(n.tn_org_level2, k.p_org_level2)
                 ELSE k.p_org_level2 = n.tn_org_level2 END)
    AND (n.tn_org_level3 = '(Wildcard)' COLLATE BINARY
         OR CASE WHEN n.tn_org_level3 GLOB '*[*?#[]*'
                 THEN jetlike(n.tn_org_level3, k.p_org_level3)
                 ELSE k.p_org_level3 = n.tn_org_level3 END)
    AND (n.tn_org_level4 = '(Wildcard)' COLLATE BINARY
         OR CASE WHEN n.tn_org_level4 GLOB '*[*?#[]*'
                 THEN jetlike(n.tn_org_level4, k.p_org_level4)
                 ELSE k.p_org_level4 = n.tn_org_level4 END)),
-- the persons of those units (found by idx_p_unit, kept when their codes are the unit's to the byte)
u AS MATERIALIZED (
  SELECT p.p_person_id, p.p_name_last_first_mi, k.xUnit
  FROM k JOIN tbl_zefra_persons p ON p.p_state_nwcg = k.p_state_nwcg AND p.p_org_level1 = k.p_org_level1 AND p.p_org_level2 = k.p_org_level2 AND p.p_org_level3 = k.p_org_level3 AND p.p_org_level4 = k.p_org_level4
  WHERE k.xUnit IN (SELECT xUnit FROM m) AND p.p_state_nwcg = k.p_state_nwcg COLLATE BINARY AND p.p_org_level1 = k.p_org_level1 COLLATE BINARY AND p.p_org_level2 = k.p_org_level2 COLLATE BINARY AND p.p_org_level3 = k.p_org_level3 COLLATE BINARY AND p.p_org_level4 = k.p_org_level4 COLLATE BINARY),
)sql";
const char* const kRawSummaryAll = R"sql(-- current qualifications and targets on the asked positions, counted once per unit and position
s AS MATERIALIZED (SELECT DISTINCT xUnit, xCode, xRisk FROM m),
cq AS (SELECT s.xUnit, s.xCode AS pq_qual_code, s.xRisk AS pq_qual_risk_type,
              count(*) FILTER (WHERE q.pq_qual_type = 'JOB') AS xQ,
              count(*) FILTER (WHERE q.pq_qual_type = 'JOB' AND q.pq_preferrred_position = '1') AS xQ1,
              count(*) FILTER (WHERE q.pq_qual_type = 'TRN') AS xT
       FROM tbl_zefra_persons_quals q NOT INDEXED CROSS JOIN u CROSS JOIN s
       WHERE q.pq_person_id = u.p_person_id AND q.pq_qual_type IN ('JOB', 'TRN') AND q.pq_expiration_date >= ?1
         AND s.xUnit = u.xUnit AND s.xCode = q.pq_qual_code AND s.xRisk = q.pq_qual_risk_type
       GROUP BY s.xUnit, s.xCode, s.xRisk),
ct AS (SELECT s.xUnit, s.xCode AS ptar_job_code, s.xRisk AS ptar_job_risk_type, count(*) AS xAim,
              count(*) FILTER (WHERE t.ptar_priority IS NULL OR t.ptar_priority <> '1') AS xAimNot1
       FROM tbl_zefra_persons_targets t NOT INDEXED CROSS JOIN u CROSS JOIN s
       WHERE t.ptar_person_id = u.p_person_id AND s.xUnit = u.xUnit AND s.xCode = t.ptar_job_code AND s.xRisk = t.ptar_job_risk_type
       GROUP BY s.xUnit, s.xCode, s.xRisk),
c AS (SELECT m.xRowId, sum(cq.xQ) AS xQ, sum(cq.xQ1) AS xQ1, sum(cq.xT) AS xT, sum(ct.xAim) AS xAim, sum(ct.xAimNot1) AS xAimNot1
      FROM m LEFT JOIN cq ON cq.xUnit = m.xUnit AND cq.pq_qual_code = m.xCode AND cq.pq_qual_risk_type = m.xRisk
      LEFT JOIN ct ON ct.xUnit = m.xUnit AND ct.ptar_job_code = m.xCode AND ct.ptar_job_risk_type = m.xRisk
      GROUP BY m.xRowId)
)sql";
// The summary's rest, after the counts of each requirement (c).
const char* const kRawSummaryRows = R"sql(SELECT substr(n.tn_state_nwcg, 1, 2) || '-' || substr(n.tn_state_nwcg, 3) || ' / ' || n.tn_org_level1 || ' / ' ||
           n.tn_org_level2 || ' / ' || n.tn_org_level3 || ' / ' || n.tn_org_level4 AS org_unit,
       n.tn_job_code, n.tn_risk_type, js.job_title, js.job_functional_area, n.tn_total_needs,
       IFNULL(c.xAim, 0) AS xTotal_PositionAsTarget, IFNULL(c.xQ, 0) AS xTotal_Qualified, IFNULL(c.xQ1, 0) AS xTotal_Priority1,
       IFNULL(c.xAimNot1, 0) AS xTotal_Priority1_Not, IFNULL(c.xT, 0) AS xTotal_QualAsTrainee,
       n.tn_total_needs - IFNULL(c.xQ1, 0) AS xNeedToTrain
FROM n LEFT JOIN tbl_zefra_jobs_skills js ON js.job_code = n.tn_job_code AND js.job_risk_type = n.tn_risk_type
LEFT JOIN c ON c.xRowId = n.xRowId
ORDER BY 1, 2, 3)sql";
const char* const kRawDetailAll = R"sql(-- the persons behind each asked requirement: current qualification or trainee rows, and targets
x AS MATERIALIZED (
  SELECT m.xRowId, u.p_person_id AS xPersonId, u.p_name_last_first_mi AS xName,
         CASE q.pq_qual_type WHEN 'JOB' THEN 'Qualified' ELSE 'Trainee' END AS xKind, q.pq_preferrred_position AS xPriority,
         CASE q.pq_qual_type WHEN 'JOB' THEN 1 ELSE 2 END AS xKindOrder
  FROM tbl_zefra_persons_quals q NOT INDEXED CROSS JOIN u CROSS JOIN m ON m.xUnit = u.xUnit AND m.xCode = q.pq_qual_code AND m.xRisk = q.pq_qual_risk_type
  WHERE q.pq_person_id = u.p_person_id AND q.pq_qual_type IN ('JOB', 'TRN') AND q.pq_expiration_date >= ?1
    AND (q.pq_qual_code, q.pq_qual_risk_type) IN (SELECT xCode, xRisk FROM m)
  UNION ALL
  SELECT m.xRowId, u.p_person_id, u.p_name_last_first_mi, 'Target', t.ptar_priority, 3
  FROM tbl_zefra_persons_targets t NOT INDEXED CROSS JOIN u CROSS JOIN m ON m.xUnit = u.xUnit AND m.xCode = t.ptar_job_code AND m.xRisk = t.ptar_job_risk_type
  WHERE t.ptar_person_id = u.p_person_id
    AND (t.ptar_job_code, t.ptar_job_risk_type) IN (SELECT xCode, xRisk FROM m)),
)sql";
// The detail's rest, after its persons (x): the counts, grouped once, and each requirement's heading with
// its place in the report's order.
const char* const kRawDetailRows = R"sql(c AS (SELECT xRowId, count(*) FILTER (WHERE xKindOrder = 1 AND xPriority = '1') AS xQ1 FROM x GROUP BY xRowId),
h AS (SELECT n.xRowId, c.xRowId IS NULL AS xNobody, substr(n.tn_state_nwcg, 1, 2) || '-' || substr(n.tn_state_nwcg, 3) || ' / ' || n.tn_org_level1 || ' / ' ||
           n.tn_org_level2 || ' / ' || n.tn_org_level3 || ' / ' || n.tn_org_level4 AS org_unit,
             n.tn_job_code || ' / ' || n.tn_risk_type || '  ' || IFNULL(js.job_title, '(not in the jobs list)') ||
                 '  -  Total Needs: ' || n.tn_total_needs || ', Need To Train: ' || (n.tn_total_needs - IFNULL(c.xQ1, 0)) AS need_heading
      FROM n LEFT JOIN tbl_zefra_jobs_skills js ON js.job_code = n.tn_job_code AND js.job_risk_type = n.tn_risk_type
      LEFT JOIN c ON c.xRowId = n.xRowId),
r AS MATERIALIZED (SELECT h.*, rank() OVER (ORDER BY org_unit, need_heading) AS xRank FROM h)
SELECT org_unit, need_heading, person_kind, person_id_display, p_name_last_first_mi, person_priority
FROM (SELECT r.xRank, r.org_unit, r.need_heading, x.xKind AS person_kind, x.xKindOrder,
             substr(x.xPersonId, 1, 3) || '-' || substr(x.xPersonId, 4, 2) || '-' || substr(x.xPersonId, 6) AS person_id_display,
             x.xName AS p_name_last_first_mi, x.xPriority AS person_priority, x.xPersonId
      FROM x JOIN r ON r.xRowId = x.xRowId
      UNION ALL
      -- a requirement nobody stands behind: one row without a person
      SELECT r.xRank, r.org_unit, r.need_heading, NULL, 0, NULL, NULL, NULL, NULL FROM r WHERE r.xNobody)
ORDER BY xRank, xKindOrder, p_name_last_first_mi COLLATE NOCASE, xPersonId COLLATE NOCASE)sql";

constexpr int kFewPersons = 40;

// An installation's application database and a copy of its reports database linked to it.
struct Installation {
    QString app;
    QString reports;
    QTemporaryDir scratch;
};

// Copies the reports database beside `app` (or `reports`) into the scratch folder and links it to `app`.
void linkReports(Installation& i, const QString& reports)
{
    const QString copy = i.scratch.filePath(QStringLiteral("Zefra_Rpts.mdb"));
    QFile::copy(reports, copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    i.reports = copy;
    const QString mdw = QFileInfo(i.app).dir().filePath(QStringLiteral("Zefra.mdw"));
    if (QFileInfo::exists(mdw))
        eng::DBEngine::instance().setSystemDB(mdw);
    zefra::gRelinkReportTables(i.app, copy);
}

// A unit ZQFEW of 40 persons (taken from the other states but ZQBIG) with the state-wide requirements
// of the state ZQNOR.
bool addFewPersonsUnit(const QString& app)
{
    return bench::runSqlite(
        app, QStringLiteral("INSERT OR IGNORE INTO tbl_zefra_nwcgs (state_nwcg, state_nwcg_name) VALUES ('ZQFEW', 'Few persons');"
                            "UPDATE tbl_zefra_persons SET p_state_nwcg = 'ZQFEW' WHERE rowid IN (SELECT rowid FROM tbl_zefra_persons "
                            "WHERE p_state_nwcg NOT IN ('ZQBIG', 'ZQFEW') ORDER BY rowid LIMIT %1) AND NOT EXISTS "
                            "(SELECT 1 FROM tbl_zefra_persons WHERE p_state_nwcg = 'ZQFEW');"
                            "INSERT OR IGNORE INTO tbl_zefra_training_needs (tn_state_nwcg, tn_org_level1, tn_org_level2, tn_org_level3, "
                            "tn_org_level4, tn_job_code, tn_risk_type, tn_total_needs) SELECT 'ZQFEW', tn_org_level1, tn_org_level2, "
                            "tn_org_level3, tn_org_level4, tn_job_code, tn_risk_type, tn_total_needs FROM tbl_zefra_training_needs "
                            "WHERE tn_state_nwcg = 'ZQNOR' AND tn_org_level1 = '(Wildcard)';")
                     .arg(kFewPersons)
                     .toUtf8());
}

// The grown installation as given, only read.
Installation& grown()
{
    static Installation* g = [] {
        auto* i = new Installation;
        const bench::DemoInstallation& made = bench::grownInstallation();
        i->app = made.install.applicationMdb;
        linkReports(*i, made.install.reportsMdb.isEmpty() ? QFileInfo(i->app).dir().filePath(QStringLiteral("Zefra_Rpts.mdb"))
                                                          : made.install.reportsMdb);
        return i;
    }();
    return *g;
}

// A copy of the grown installation with the unit ZQFEW.
Installation& grownFew()
{
    static Installation* g = [] {
        auto* i = new Installation;
        i->app = i->scratch.filePath(QStringLiteral("Zefra.mdb"));
        QFile::copy(grown().app, i->app);
        QFile::setPermissions(i->app, QFile::ReadOwner | QFile::WriteOwner);
        addFewPersonsUnit(i->app);
        linkReports(*i, grown().reports);
        return i;
    }();
    return *g;
}

// A demo installation of 300 persons with the unit ZQFEW.
Installation& demoFew()
{
    static Installation* d = [] {
        auto* i = new Installation;
        bench::DemoInstallation* made = bench::makeDemoInstallation(300);
        i->app = made->install.applicationMdb;
        addFewPersonsUnit(i->app);
        linkReports(*i, made->install.reportsMdb);
        return i;
    }();
    return *d;
}

QString tomorrow() { return QDate::currentDate().addDays(1).toString(Qt::ISODate); }

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The raw statements' connection: the application database read through SQLite alone, with the
// program's settings (its cache size) and the pattern match the stored unit codes keep.
class Raw {
public:
    explicit Raw(const QString& app)
    {
        sqlite3_open_v2(app.toUtf8().constData(), &mDb, eng::detail::openFlags(true), nullptr);
        eng::detail::applySettings(mDb, 5000);
        sqlite3_create_function_v2(mDb, "jetlike", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   [](sqlite3_context* c, int, sqlite3_value** v) {
            const auto text = [](sqlite3_value* value) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)));
            };
            if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL)
                sqlite3_result_null(c);
            else
                sqlite3_result_int(c, eng::jetLikeMatch(text(v[0]), text(v[1])) ? 1 : 0);
        }, nullptr, nullptr, nullptr);
    }
    ~Raw() { sqlite3_close(mDb); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    // Steps through every row reading every column; with `out`, each row's values as the report shows
    // them. The rows, -1 on an error.
    qint64 run(const char* sql, QList<QStringList>* out = nullptr)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(mDb, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(mDb));
            return -1;
        }
        const QByteArray from = tomorrow().toUtf8();
        sqlite3_bind_text(s, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
        qint64 rows = 0;
        qint64 bytes = 0;
        const int n = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++rows;
            QStringList row;
            for (int c = 0; c < n; ++c) {
                const int type = sqlite3_column_type(s, c);
                if (type == SQLITE_INTEGER)
                    bytes += sqlite3_column_int64(s, c) & 1;
                else if (type != SQLITE_NULL)
                    bytes += sqlite3_column_bytes(s, c);
                if (!out)
                    continue;
                QVariant value;
                if (type == SQLITE_INTEGER)
                    value = QVariant(qlonglong(sqlite3_column_int64(s, c)));
                else if (type == SQLITE_FLOAT)
                    value = sqlite3_column_double(s, c);
                else if (type != SQLITE_NULL)
                    value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
                row << rpt::reportText(value);
            }
            if (out)
                out->append(row);
        }
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(bytes);
        return rows;
    }

private:
    sqlite3* mDb = nullptr;
};

// A report's request: the unit as the Report Request's unit step gives it (none: every unit).
zefra::WhereCondition unitRequest(const QString& report, const QString& state)
{
    if (state.isEmpty())
        return {};
    const QString w = QStringLiteral("(Wildcard)");
    return zefra::gRptReq_StateOrgsFilter(report, {state, {w, w, w, w}});
}

rpt::ReportRows readReport(const Installation& i, const QString& report, const zefra::WhereCondition& request, double* cpu = nullptr)
{
    static std::map<QString, eng::Database> open;
    eng::Database& db = open[i.reports];
    if (!db.isOpen())
        db = zefra::gOpenReportsForReading(i.reports);
    const double before = cpuSeconds();
    rpt::ReportRows rows = zefra::gReport_FetchRows(db, *zefra::gReportDefinition(report), request.sql, request.persons,
                                                    QDate::currentDate());
    if (cpu)
        *cpu = cpuSeconds() - before;
    return rows;
}

bool sameRows(const rpt::ReportRows& read, const QList<QStringList>& raw)
{
    if (read.size() != raw.size())
        return false;
    for (qsizetype r = 0; r < read.size(); ++r) {
        if (raw[r].size() != read.fields.size())
            return false;
        for (int f = 0; f < read.fields.size(); ++f)
            if (read.text(r, f) != raw[r][f])
                return false;
    }
    return true;
}

double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

void BM_NeedsReport(benchmark::State& state, const QString& report, const QString& unit, const std::string& rawStatement)
{
    const char* rawSql = rawStatement.c_str();
    Installation& i = grown();
    Raw raw(i.app);
    QList<QStringList> expected;
    raw.run(rawSql, &expected);
    // The first reading prepares the statement (which the report process keeps for its next requests).
    QElapsedTimer first;
    first.start();
    const rpt::ReportRows firstRows = readReport(i, report, unitRequest(report, unit));
    state.counters["first_read_ms"] = seconds(first) * 1000;
    if (!sameRows(firstRows, expected)) {
        state.SkipWithError("the raw statement's rows differ from the report's");
        return;
    }
    double rawTime = 0, readTime = 0, rawCpu = 0, readCpu = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        double cpu = cpuSeconds();
        rows = raw.run(rawSql);
        rawTime += seconds(t);
        rawCpu += cpuSeconds() - cpu;
        t.restart();
        double took = 0;
        const rpt::ReportRows read = readReport(i, report, unitRequest(report, unit), &took);
        readCpu += took;
        readTime += seconds(t);
        state.SetIterationTime(seconds(t));
        benchmark::DoNotOptimize(read.size());
    }
    // The whole report to its finished PDF, once.
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(i.reports), QString());
    const eng::SqlFragment where = unitRequest(report, unit).sql;
    const QString pdf = i.scratch.filePath(report + QStringLiteral(".pdf"));
    QElapsedTimer t;
    t.start();
    const QVariantMap answer = processor.handle({{QStringLiteral("cmd"), QStringLiteral("open")},
                                                 {QStringLiteral("report"), report},
                                                 {QStringLiteral("where"), where.text()},
                                                 {QStringLiteral("values"), where.values()},
                                                 {QStringLiteral("pdf"), pdf}});
    const double pdfTime = seconds(t);
    QFile::remove(pdf);
    if (!answer.value(QStringLiteral("ok")).toBool())
        state.SkipWithError(qPrintable(answer.value(QStringLiteral("message")).toString()));
    const double n = double(state.iterations());
    state.counters["rows"] = double(rows);
    state.counters["raw_ms"] = rawTime * 1000 / n;
    state.counters["read_ms"] = readTime * 1000 / n;
    state.counters["ratio"] = rawTime > 0 ? readTime / rawTime : 0;
    state.counters["cpu_ratio"] = rawCpu > 0 ? readCpu / rawCpu : 0;
    state.counters["pdf_ms"] = pdfTime * 1000;
    state.counters["pages"] = answer.value(QStringLiteral("pages")).toInt();
}

// The reading of a unit of 40 persons on either installation; the grown one's line tells its time over
// the demo's (measured in the same run, alternately).
void BM_NeedsReportFew(benchmark::State& state, const QString& report)
{
    Installation& big = grownFew();
    Installation& small = demoFew();
    // The first reading of each prepares its statement: timed on its own.
    for (Installation* i : {&big, &small}) {
        QElapsedTimer first;
        first.start();
        readReport(*i, report, unitRequest(report, QStringLiteral("ZQFEW")));
        state.counters[i == &big ? "grown_first_ms" : "demo_first_ms"] = seconds(first) * 1000;
    }
    double bigTime = 0, smallTime = 0, bigCpu = 0, smallCpu = 0;
    qint64 rows = 0, smallRows = 0;
    for (auto _ : state) {
        double cpu = 0;
        QElapsedTimer t;
        t.start();
        rows = readReport(big, report, unitRequest(report, QStringLiteral("ZQFEW")), &cpu).size();
        bigTime += seconds(t);
        bigCpu += cpu;
        state.SetIterationTime(seconds(t));
        t.restart();
        smallRows = readReport(small, report, unitRequest(report, QStringLiteral("ZQFEW")), &cpu).size();
        smallTime += seconds(t);
        smallCpu += cpu;
    }
    const double n = double(state.iterations());
    state.counters["rows"] = double(rows);
    state.counters["demo_rows"] = double(smallRows);
    state.counters["grown_ms"] = bigTime * 1000 / n;
    state.counters["demo_ms"] = smallTime * 1000 / n;
    state.counters["grown_over_demo"] = smallTime > 0 ? bigTime / smallTime : 0;
    state.counters["cpu_grown_over_demo"] = smallCpu > 0 ? bigCpu / smallCpu : 0;
}

// The other ways a request reaches the reports on the grown installation, each read as the report
// process reads it: a unit with codes, a unit with placeholders, a position, one requirement, and the
// users of the demo whose data filter is "Self" (selfview) or "OLA" (viewer).
void BM_NeedsReportPath(benchmark::State& state, const QString& report, const QString& path)
{
    Installation& i = grown();
    const QString w = QStringLiteral("(Wildcard)");
    const QString p = QStringLiteral("(Placeholder)");
    zefra::RptFragments f;
    QString filter = QStringLiteral("None");
    zefra::gsUser_Id = QStringLiteral("admin");
    if (path == u"unit")
        f.stateOrgs = zefra::gRptReq_StateOrgsFilter(report, {QStringLiteral("ZQLAKE"), {QStringLiteral("RG1"), QStringLiteral("DST01"),
                                                                                        QStringLiteral("CRW01"), QStringLiteral("SQD1")}});
    else if (path == u"placeholders")
        f.stateOrgs = zefra::gRptReq_StateOrgsFilter(report, {QStringLiteral("ZQLAKE"), {QStringLiteral("RG1"), QStringLiteral("DST02"), p, p}});
    else if (path == u"position")
        f.qualsJob = zefra::gRptReq_JobFilters(QStringLiteral("FFT2"), QStringLiteral("PF")).quals;
    else if (path == u"requirement")
        f.trainingNeeds = zefra::gRptReq_TrainingNeedsFilter({QStringLiteral("FFT2"), QStringLiteral("PF"), QStringLiteral("ZQBIG"), {w, w, w, w}});
    else
        filter = path;
    if (filter != u"None")
        zefra::gsUser_Id = filter == u"Self" ? QStringLiteral("selfview") : QStringLiteral("viewer");
    const std::optional<zefra::WhereCondition> request = zefra::gRptReq_ReportWhere(report, filter, false, f);
    qint64 rows = 0;
    double cpu = 0;
    for (auto _ : state) {
        double took = 0;
        QElapsedTimer t;
        t.start();
        rows = readReport(i, report, request.value_or(zefra::WhereCondition{}), &took).size();
        state.SetIterationTime(seconds(t));
        cpu += took;
    }
    zefra::gsUser_Id.clear();
    state.counters["rows"] = double(rows);
    state.counters["cpu_ms"] = cpu * 1000 / double(state.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    bench::grownPersons() = 50000;
    bench::takePersonsArgument(argc, argv);
    struct Case {
        const char* report;
        const char* unit;
        std::string raw;
    } cases[] = {
        {"rptTrainingNeedsSummary", "ZQBIG", std::string(kRawSummaryZqbig) + kRawSummaryRows},
        {"rptTrainingNeedsDetail", "ZQBIG", std::string(kRawDetailZqbig) + kRawDetailRows},
        {"rptTrainingNeedsSummary", "", std::string(kRawEveryUnit) + kRawSummaryAll + kRawSummaryRows},
        {"rptTrainingNeedsDetail", "", std::string(kRawEveryUnit) + kRawDetailAll + kRawDetailRows},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("BM_NeedsReport/") + c.report + '/' + (*c.unit ? c.unit : "all");
        benchmark::RegisterBenchmark(name.c_str(), BM_NeedsReport, QString::fromLatin1(c.report), QString::fromLatin1(c.unit), c.raw)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(*c.unit ? 5 : 3);
    }
    for (const char* report : {"rptTrainingNeedsSummary", "rptTrainingNeedsDetail"})
        benchmark::RegisterBenchmark((std::string("BM_NeedsReportFew/") + report).c_str(), BM_NeedsReportFew, QString::fromLatin1(report))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
    for (const char* report : {"rptTrainingNeedsSummary", "rptTrainingNeedsDetail"})
        for (const char* path : {"unit", "placeholders", "position", "requirement", "Self", "OLA"})
            benchmark::RegisterBenchmark((std::string("BM_NeedsReportPath/") + report + '/' + path).c_str(), BM_NeedsReportPath,
                                         QString::fromLatin1(report), QString::fromLatin1(path))
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
    return bench::runWindowBenchmarks(argc, argv);
}
