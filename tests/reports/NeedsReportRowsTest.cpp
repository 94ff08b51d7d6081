/*
 * Compares the rows of the two training-needs reports, built for one request at a time, with those
 * of reference views over the whole requirements table. The fixture fills the application database
 * from a fixed pseudo-random sequence, then creates the report views and the reference views. A
 * request becomes two conditions, one for the new statements and one for the views; both results
 * are flattened to text lists and compared. The last test counts statement steps before and after
 * adding many persons outside the unit, so its first measurement must precede those inserts.
 */
#include "foundation/AppDatabaseFixture.h"

#include "platform/reports/ReportOutput.h"
#include "reports/NeedsReportRows.h"
#include "reports/ReportDefinitions.h"
#include "reports/ReportMode.h"
#include "reports/RptReqFilters.h"
#include "support/StatementWork.h"

#include <array>

namespace eng = platform::engine;
namespace rpt = platform::reports;

namespace {

// The record sources of the two reports as they stood before their rows were made for each request
// (over rpt_persons_base of the report views): the reference their rows are compared with.
const char* const kViewsBefore = R"sql(
CREATE TEMP VIEW rpt_needs_unit_persons AS
SELECT n.rowid AS xRowId, n.tn_job_code AS xCode, n.tn_risk_type AS xRisk, p.p_person_id AS xPersonId
FROM tbl_zefra_training_needs n, tbl_zefra_persons p
WHERE (instr(n.tn_state_nwcg, '*') > 0 OR p.p_state_nwcg = n.tn_state_nwcg)
  AND (n.tn_org_level1 = '(Wildcard)' COLLATE BINARY
       OR CASE WHEN n.tn_org_level1 GLOB '*[*?#[]*' THEN jetlike(n.tn_org_level1, p.p_org_level1)
               ELSE p.p_org_level1 = n.tn_org_level1 END)
  AND (n.tn_org_level2 = '(Wildcard)' COLLATE BINARY
       OR CASE WHEN n.tn_org_level2 GLOB '*[*?#[]*' THEN jetlike(n.tn_org_level2, p.p_org_level2)
               ELSE p.p_org_level2 = n.tn_org_level2 END)
  AND (n.tn_org_level3 = '(Wildcard)' COLLATE BINARY
       OR CASE WHEN n.tn_org_level3 GLOB '*[*?#[]*' THEN jetlike(n.tn_org_level3, p.p_org_level3)
               ELSE p.p_org_level3 = n.tn_org_level3 END)
  AND (n.tn_org_level4 = '(Wildcard)' COLLATE BINARY
       OR CASE WHEN n.tn_org_level4 GLOB '*[*?#[]*' THEN jetlike(n.tn_org_level4, p.p_org_level4)
               ELSE p.p_org_level4 = n.tn_org_level4 END);
CREATE TEMP VIEW rpt_needs_unit_quals AS
SELECT u.xRowId, u.xPersonId, q.pq_qual_type AS xQualType, q.pq_preferrred_position AS xPriority
FROM rpt_needs_unit_persons u
JOIN tbl_zefra_persons_quals q ON q.pq_person_id = u.xPersonId AND q.pq_qual_code = u.xCode AND q.pq_qual_risk_type = u.xRisk
WHERE q.pq_qual_type IN ('JOB', 'TRN') AND q.pq_expiration_date >= date(clock_today(), '+1 day');
CREATE TEMP VIEW rpt_needs_unit_targets AS
SELECT u.xRowId, u.xPersonId, t.ptar_priority AS xPriority
FROM rpt_needs_unit_persons u
JOIN tbl_zefra_persons_targets t ON t.ptar_person_id = u.xPersonId AND t.ptar_job_code = u.xCode
     AND t.ptar_job_risk_type = u.xRisk;
CREATE TEMP VIEW rpt_needs_counts AS
SELECT c.xRowId, c.tn_state_nwcg, c.tn_org_level1, c.tn_org_level2, c.tn_org_level3, c.tn_org_level4, c.tn_job_code,
       c.tn_risk_type, c.tn_total_needs, c.tn_comment, c.job_title, c.job_functional_area, c.org_unit, c.xTotal_Qualified,
       c.xTotal_Priority1_Not, c.xTotal_Priority1, c.tn_total_needs - c.xTotal_Priority1 AS xNeedToTrain,
       c.xTotal_PositionAsTarget, c.xTotal_QualAsTrainee
FROM (SELECT n.rowid AS xRowId, n.tn_state_nwcg, n.tn_org_level1, n.tn_org_level2, n.tn_org_level3, n.tn_org_level4,
             n.tn_job_code, n.tn_risk_type, n.tn_total_needs, n.tn_comment, js.job_title, js.job_functional_area,
             substr(n.tn_state_nwcg, 1, 2) || '-' || substr(n.tn_state_nwcg, 3) || ' / ' || n.tn_org_level1 || ' / ' ||
                 n.tn_org_level2 || ' / ' || n.tn_org_level3 || ' / ' || n.tn_org_level4 AS org_unit,
             IFNULL((SELECT SUM(u.xQualType = 'JOB') FROM rpt_needs_unit_quals u WHERE u.xRowId = n.rowid), 0)
                 AS xTotal_Qualified,
             IFNULL((SELECT SUM(u.xPriority IS NULL OR u.xPriority <> '1') FROM rpt_needs_unit_targets u
                     WHERE u.xRowId = n.rowid), 0) AS xTotal_Priority1_Not,
             IFNULL((SELECT SUM(u.xQualType = 'JOB' AND u.xPriority = '1') FROM rpt_needs_unit_quals u
                     WHERE u.xRowId = n.rowid), 0) AS xTotal_Priority1,
             (SELECT COUNT(*) FROM rpt_needs_unit_targets u WHERE u.xRowId = n.rowid) AS xTotal_PositionAsTarget,
             IFNULL((SELECT SUM(u.xQualType = 'TRN') FROM rpt_needs_unit_quals u WHERE u.xRowId = n.rowid), 0)
                 AS xTotal_QualAsTrainee
      FROM tbl_zefra_training_needs n
      LEFT JOIN tbl_zefra_jobs_skills js ON js.job_code = n.tn_job_code AND js.job_risk_type = n.tn_risk_type
      GROUP BY n.rowid, n.tn_state_nwcg, n.tn_org_level1, n.tn_org_level2, n.tn_org_level3, n.tn_org_level4,
               n.tn_job_code, n.tn_risk_type) c;
CREATE TEMP VIEW rptTrainingNeedsSummary AS
SELECT c.*, c.tn_job_code AS pq_qual_code, c.tn_risk_type AS pq_qual_risk_type, NULL AS p_person_id
FROM rpt_needs_counts c;
CREATE TEMP VIEW rptTrainingNeedsDetail AS
WITH xPersons AS (SELECT xRowId, xPersonId, CASE xQualType WHEN 'JOB' THEN 'Qualified' ELSE 'Trainee' END AS xKind,
                         xPriority, CASE xQualType WHEN 'JOB' THEN 1 ELSE 2 END AS xKindOrder
                  FROM rpt_needs_unit_quals
                  UNION ALL
                  SELECT xRowId, xPersonId, 'Target', xPriority, 3 FROM rpt_needs_unit_targets)
SELECT c.*, c.tn_job_code AS pq_qual_code, c.tn_risk_type AS pq_qual_risk_type,
       c.tn_job_code || ' / ' || c.tn_risk_type || '  ' || IFNULL(c.job_title, '(not in the jobs list)') ||
           '  -  Total Needs: ' || c.tn_total_needs || ', Need To Train: ' || c.xNeedToTrain AS need_heading,
       x.xKind AS person_kind, IFNULL(x.xKindOrder, 0) AS person_kind_order, x.xPriority AS person_priority,
       b.p_person_id, b.person_id_display, b.p_name_last_first_mi
FROM rpt_needs_counts c
LEFT JOIN xPersons x ON x.xRowId = c.xRowId
LEFT JOIN rpt_persons_base b ON b.p_person_id = x.xPersonId;
)sql";

// The views accept an expiry from the day after today onwards, so with this day 2025-06-02 still
// counts and 2025-06-01 does not. Moving it means moving the expiry dates in SetUp too.
const QDate kToday(2025, 6, 1);
// As a requirement's level this exact text matches any person. The views compare it with COLLATE
// BINARY, so another letter case would not have that effect.
const QString W = QStringLiteral("(Wildcard)");
// Holds none of the characters *, ?, # and [ that send a level to jetlike, so the views compare it
// by plain equality.
const QString P = QStringLiteral("(Placeholder)");
const QString kUser = QStringLiteral("clerk");

using Unit = std::array<QString, 5>;

// Every column both forms give, for a comparison of whole rows.
const char* const kSummaryColumns = "xRowId, tn_state_nwcg, tn_org_level1, tn_org_level2, tn_org_level3, tn_org_level4, tn_job_code, "
                                    "tn_risk_type, tn_total_needs, tn_comment, job_title, job_functional_area, org_unit, "
                                    "xTotal_Qualified, xTotal_Priority1_Not, xTotal_Priority1, xNeedToTrain, "
                                    "xTotal_PositionAsTarget, xTotal_QualAsTrainee, pq_qual_code, pq_qual_risk_type, p_person_id";
const char* const kDetailColumns = "need_heading, person_kind, person_kind_order, person_priority, person_id_display, "
                                   "p_name_last_first_mi";

// Persons in units of every kind a stored requirement can name (codes in two letter cases, "#", "%" and
// a quote in a code, placeholders), with current, expiring and expired qualifications of both types at
// every preference, and targets at every priority; requirements for codes, "(Wildcard)" levels, every
// state, pattern codes, a unit nobody stands in and a position missing from the jobs list.
class NeedsReportRowsTest : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        db().setToday(kToday);
        sql("INSERT OR IGNORE INTO tbl_zefra_risk_types (risk_type) VALUES ('WF')");
        for (const char* job : {"FFT1", "FFT2", "ENGB"})
            sql("INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type, job_title, job_functional_area) VALUES (?, 'WF', ?, 'Ops')",
                {job, QStringLiteral("Title ") + QLatin1String(job)});
        // A, A1, A#, A% and AB differ at the first level alone, so a misread pattern or prefix
        // changes the counts. The last but one is the first unit in lower case and shows whether
        // both forms treat letter case alike.
        const Unit units[] = {{"ID001", "A", "B", "C", "D"},  {"ID001", "A", "X", "C", "D"},       {"ID001", "A", "B", P, P},
                              {"ID001", "A", "Q", P, P},      {"CA002", "A", "B", "C", "D"},       {"ID001", "A1", "B", "C", "D"},
                              {"ID001", "A#", "B", "C", "D"}, {"ID001", "A%", "B", "C", "D"},      {"ID001", "O'Brien", "B", "C", "D"},
                              {"id001", "a", "b", "c", "d"},  {"ID001", "AB", "B", "C", "D"}};
        // The position missing from the jobs list was held before it left the list.
        const QString jobs[] = {"FFT1", "FFT2", "ENGB", "GONE"};
        // Compared as text with 2025-06-02. The first, fourth and fifth pass: '2025-06-02
        // 00:00:00' is longer than the bound and sorts after it, while '2025-06-01 23:59:00' is
        // already smaller at the day.
        const QString expiries[] = {"2025-06-02", "2025-06-01", "2025-05-31", "2030-01-01", "2025-06-02 00:00:00", "2025-06-01 23:59:00"};
        const char* names[] = {"Adams", "baker", "Baker", "Cole", "adams", "Zane", "O'Hara"};
        unsigned seed = 11;
        // A linear congruential generator: the unsigned product wraps, and the upper bits are used
        // because the low ones repeat in short cycles. With a 32-bit unsigned, seed 11 first
        // becomes 3548745448, its upper half is 54149, and modulo 11 that is 7, so the first
        // person stands in the A% unit. A draw added or removed changes the data that follows.
        auto next = [&seed](unsigned n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        sql("PRAGMA foreign_keys = OFF");
        for (int i = 0; i < 90; ++i) {
            const Unit& u = units[next(std::size(units))];
            // Nine digits starting with 1: i = 5 gives 100000005. The persons added in the last
            // test start with 9, so the two sets cannot collide.
            const QString id = QStringLiteral("1%1").arg(i, 8, 10, QLatin1Char('0'));
            const QString last = QLatin1String(names[next(std::size(names))]);
            sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_name_last_first_mi, p_state_nwcg, "
                "p_org_level1, p_org_level2, p_org_level3, p_org_level4) VALUES (?, ?, 'Pat', ?, ?, ?, ?, ?, ?)",
                {id, last, last + QStringLiteral(", Pat"), u[0], u[1], u[2], u[3], u[4]});
            for (const QString& job : jobs) {
                for (const char* type : {"JOB", "TRN"}) {
                    if (next(3) == 0)
                        continue;
                    // '1', '2' and NULL each come up about one time in three: one draw settles
                    // '1', a second halves the rest. In the views a NULL adds nothing to
                    // xTotal_Priority1, and IFNULL turns a sum over NULLs alone into 0.
                    const QVariant preferred = next(3) == 0 ? QVariant(QStringLiteral("1")) : next(2) ? QVariant(QStringLiteral("2")) : QVariant();
                    sql("INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type, "
                        "pq_effective_date, pq_expiration_date, pq_preferrred_position) VALUES (?, ?, ?, 'WF', '2020-01-01', ?, ?)",
                        {id, QLatin1String(type), job, expiries[next(std::size(expiries))], preferred});
                }
                if (next(2) == 0) {
                    // QString() is a null string, QVariant() no value at all. Whether stored as
                    // empty text or as NULL, either counts in xTotal_Priority1_Not, whose test is
                    // IS NULL OR <> '1'.
                    const QVariant priorities[] = {QStringLiteral("1"), QStringLiteral("2"), QString(), QVariant()};
                    sql("INSERT INTO tbl_zefra_persons_targets (ptar_person_id, ptar_job_code, ptar_job_risk_type, "
                        "ptar_target_created_date, ptar_priority) VALUES (?, ?, 'WF', '2025-01-01', ?)",
                        {id, job, priorities[next(4)]});
                }
            }
        }
        sql("PRAGMA foreign_keys = ON");
        // A# and A* go through jetlike, whereas A% and O'Brien are compared by equality. ZZ999 has
        // no person, yet its requirements still give rows: the views start from the requirements
        // and keep them with counts of 0.
        const Unit needs[] = {{"ID001", "A", "B", "C", "D"}, {"ID001", "A", W, P, P},          {"*", W, W, W, W},
                              {"ID001", "A#", "B", "C", "D"}, {"ID001", "A*", W, W, W},        {"ID001", "A%", "B", "C", "D"},
                              {"ID001", "O'Brien", "B", "C", "D"}, {"CA002", W, W, W, W},      {"id001", "a", "b", P, P},
                              {"ZZ999", W, W, W, W}};
        // Counts skipped combinations too: 10 units times 4 positions make 40, and leaving out
        // each fifth stores 32. The gap moves along the positions: FFT1 for the second unit, ENGB
        // for the third, GONE for the fourth. Number 6 stores a need of 6 with a comment, number 7
        // a need of 0 without one.
        int total = 0;
        for (const Unit& u : needs)
            for (const char* job : {"FFT1", "ENGB", "GONE", "FFT2"})
                if (++total % 5 != 0)
                    sql("INSERT INTO tbl_zefra_training_needs (tn_state_nwcg, tn_org_level1, tn_org_level2, tn_org_level3, tn_org_level4, "
                        "tn_job_code, tn_risk_type, tn_total_needs, tn_comment) VALUES (?, ?, ?, ?, ?, ?, 'WF', ?, ?)",
                        {u[0], u[1], u[2], u[3], u[4], QLatin1String(job), total % 7, total % 3 ? QVariant() : QVariant("x")});
        // The clerk's units and persons, for the data filters.
        sql("INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_default, olauo_state_nwcg, olauo_org_level1, olauo_org_level2, "
            "olauo_org_level3, olauo_org_level4) VALUES (?, -1, 'ID001', 'A', ?, ?, ?), (?, 0, 'CA002', ?, ?, ?, ?)",
            {kUser, W, W, W, kUser, W, W, W, W});
        sql("INSERT INTO tbl_zefra_uac_aug_user_persons (augup_user_id, augup_person_id) SELECT ?, p_person_id FROM tbl_zefra_persons "
            "WHERE p_org_level1 IN ('A', 'A1') ORDER BY p_person_id LIMIT 3",
            {kUser});
        // gRptReq_ReportWhere is given no user, while the reference Self filter is passed kUser by
        // name; both sides must mean the same user.
        zefra::gsUser_Id = kUser;
        db().executeScript(script("report_views.sql"));
        // TEMP views belong to the connection that made them, so the connection opened in the last
        // test has no reference views to compare with.
        db().executeScript(QString::fromUtf8(kViewsBefore));
    }

    static eng::Database& db() { return zefra::gdbApplication; }

    // A condition as the request builds it, and as the report read it before (the whole condition on
    // its view: the Self persons then with the rest).
    struct Request {
        zefra::WhereCondition where;
        eng::SqlFragment before;
    };
    // Builds both conditions from the same fragments. For Self the reference joins the clerk's
    // person filter with f.qualsJob and takes nothing else from f, so a Self request must not set
    // a unit or a single requirement. For the other filters it is where.sql, without
    // where.persons.
    static Request request(const QString& report, const QString& dataFilter, const zefra::RptFragments& f)
    {
        const std::optional<zefra::WhereCondition> where = zefra::gRptReq_ReportWhere(report, dataFilter, false, f);
        // A failed expectation does not end the function, so value_or supplies an empty condition
        // and the test goes on without reading an empty optional.
        EXPECT_TRUE(where.has_value());
        Request r{where.value_or(zefra::WhereCondition{}), {}};
        r.before = dataFilter == u"Self" ? eng::SqlFragment::allOf({zefra::gRptReq_SelfFilter(kUser).sql, f.qualsJob.sql}) : r.where.sql;
        return r;
    }

    static QList<QStringList> table(const rpt::ReportRows& rows)
    {
        QList<QStringList> out;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            QStringList row;
            for (int f = 0; f < rows.fields.size(); ++f)
                row << rows.text(r, f);
            out << row;
        }
        return out;
    }
    // Keeps the type beside the value, so an integer 1 and the text '1' give different strings.
    // NULL gets a mark of its own, as toString() alone would make it look like empty text.
    static QList<QStringList> table(const eng::SqlFragment& query)
    {
        QList<QStringList> out;
        eng::Recordset rs = db().openRecordset(query, eng::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext()) {
            QStringList row;
            for (int c = 0; c < rs.fieldCount(); ++c) {
                const QVariant v = rs.value(c);
                row << (v.isNull() ? QStringLiteral("<null>") : QString::fromLatin1(v.typeName()) + u':' + v.toString());
            }
            out << row;
        }
        return out;
    }

    // The report's rows now and before, and every column of both forms, for one request.
    void expectSameRows(const QString& report, const Request& r, bool someRows = true)
    {
        SCOPED_TRACE(report.toStdString() + ": " + r.where.sql.text().toStdString() + " | " + r.where.persons.text().toStdString());
        const rpt::ReportDefinition& def = *zefra::gReportDefinition(report);
        // This first comparison does not sort, so the order of the rows counts as well as their
        // content. The new side gets the day as an argument, while the views read it from
        // clock_today().
        const QList<QStringList> now = table(zefra::gReport_FetchRows(db(), def, r.where.sql, r.where.persons, kToday));
        EXPECT_EQ(now, table(rpt::fetchRows(db(), def, r.before)));
        // Two empty results would be equal and prove nothing, so rows are demanded unless the
        // caller says that there may be none.
        if (someRows) {
            EXPECT_FALSE(now.isEmpty());
        }
        const bool detail = report == u"rptTrainingNeedsDetail";
        const QString columns = QLatin1String(kSummaryColumns) + (detail ? QStringLiteral(", ") + QLatin1String(kDetailColumns) : QString());
        const eng::SqlFragment statement = detail ? zefra::gsRptNeeds_DetailRows(r.where.sql, r.where.persons, kToday)
                                                  : zefra::gsRptNeeds_SummaryRows(r.where.sql, r.where.persons, kToday);
        // The second comparison sorts both sides by the whole column list, so order no longer
        // matters, but a missing, doubled or changed row still leaves the lists unequal.
        eng::SqlFragment made = eng::SqlFragment(QStringLiteral("SELECT %1 FROM (").arg(columns)) + statement +
                                eng::SqlFragment(QStringLiteral(") ORDER BY %1").arg(columns));
        eng::SqlFragment before(QStringLiteral("SELECT %1 FROM %2").arg(columns, report));
        // An empty condition must leave out WHERE altogether, or the statement would not parse.
        if (!r.before.isEmpty())
            before += eng::SqlFragment(" WHERE ") + r.before;
        before.append(QStringLiteral(" ORDER BY ") + columns);
        EXPECT_EQ(table(made), table(before));
    }
};

zefra::RptFragments unitFragments(const QString& report, const Unit& u)
{
    zefra::RptFragments f;
    f.stateOrgs = zefra::gRptReq_StateOrgsFilter(report, {u[0], {u[1], u[2], u[3], u[4]}});
    return f;
}

// The names serve as keys of gReportDefinition and as names of the reference views. The last test
// also relies on their positions, as before[i] belongs to kReports[i].
const QString kReports[] = {QStringLiteral("rptTrainingNeedsSummary"), QStringLiteral("rptTrainingNeedsDetail")};

// A unit from the units step, of every kind a stored requirement names: the rows are the views'.
TEST_F(NeedsReportRowsTest, OneUnitGivesTheRowsOfBefore)
{
    // The units of the stored requirements, less CA002. Rows are demanded for ZZ999 too: numbers
    // 37, 38 and 39 stored needs of 2, 3 and 4 there, and with no matching persons xNeedToTrain
    // equals the need.
    const Unit units[] = {{"ID001", "A", "B", "C", "D"}, {"ID001", "A", W, P, P},  {"*", W, W, W, W},     {"ID001", "A#", "B", "C", "D"},
                          {"ID001", "A*", W, W, W},      {"ID001", "A%", "B", "C", "D"}, {"ID001", "O'Brien", "B", "C", "D"},
                          {"id001", "a", "b", P, P},     {"ZZ999", W, W, W, W}};
    for (const QString& report : kReports)
        for (const Unit& u : units)
            expectSameRows(report, request(report, QStringLiteral("None"), unitFragments(report, u)));
}

// Every unit, a position, one requirement, and the Self and OLA users' filters (with and without a unit
// or a position): the rows are the views'.
TEST_F(NeedsReportRowsTest, EveryRequestPathGivesTheRowsOfBefore)
{
    for (const QString& report : kReports) {
        const bool detail = report == u"rptTrainingNeedsDetail";
        const zefra::RptFragments none;
        expectSameRows(report, request(report, QStringLiteral("None"), none));
        zefra::RptFragments job;
        job.qualsJob = zefra::gRptReq_JobFilters(QStringLiteral("FFT1"), QStringLiteral("WF")).quals;
        expectSameRows(report, request(report, QStringLiteral("None"), job));
        zefra::RptFragments unitAndJob = unitFragments(report, {"ID001", "A", W, P, P});
        // The risk type is stored as 'WF' and rows are still demanded, so the match must ignore
        // letter case. ENGB is number 6 and stored for this unit; FFT1 was number 5 and left out.
        unitAndJob.qualsJob = zefra::gRptReq_JobFilters(QStringLiteral("ENGB"), QStringLiteral("wf")).quals;
        expectSameRows(report, request(report, QStringLiteral("None"), unitAndJob));
        // Both are stored for this unit, as numbers 6 and 7. GONE has no job title, so the views'
        // detail heading says '(not in the jobs list)'.
        for (const char* position : {"ENGB", "GONE"}) {
            zefra::RptFragments one;
            one.trainingNeeds = zefra::gRptReq_TrainingNeedsFilter({QLatin1String(position), QStringLiteral("WF"), QStringLiteral("ID001"),
                                                                    {QStringLiteral("A"), W, P, P}});
            expectSameRows(report, request(report, QStringLiteral("None"), one));
        }
        // Self: the summary lists no person, so nothing; the detail the clerk's persons only.
        expectSameRows(report, request(report, QStringLiteral("Self"), none), detail);
        expectSameRows(report, request(report, QStringLiteral("Self"), job), false);
        expectSameRows(report, request(report, QStringLiteral("OLA"), none));
        expectSameRows(report, request(report, QStringLiteral("OLA"), unitFragments(report, {"ID001", "A", "B", "C", "D"})));
        // No stored requirement is spelled this way, so whether rows appear depends on how letter
        // case is compared; the two forms must simply agree.
        expectSameRows(report, request(report, QStringLiteral("OLA"), unitFragments(report, {"id001", "a", "b", "c", "d"})), false);
    }
}

// A unit's report does the same work however many persons the installation holds beside the unit.
TEST_F(NeedsReportRowsTest, AUnitsReportCostsWhatTheUnitCosts)
{
    testsupport::StatementWork work;
    // A connection of its own, which the watch counts.
    eng::Database reading = eng::DBEngine::instance().openDatabase(path, false, true);
    // CA002 has three stored requirements, numbers 29, 31 and 32, as 30 is left out. Calling this
    // before and after the inserts repeats the same request.
    const auto cost = [&](const QString& report) {
        const Request r = request(report, QStringLiteral("None"), unitFragments(report, {"CA002", W, W, W, W}));
        // The result is dropped: this clears the steps counted so far, so that the take in the
        // return covers the fetch alone.
        work.take();
        const qsizetype rows =
            zefra::gReport_FetchRows(reading, *zefra::gReportDefinition(report), r.where.sql, r.where.persons, kToday).size();
        // A request that found nothing could stay cheap at any size, and the comparison would say
        // nothing.
        EXPECT_GT(rows, 1);
        return work.take().steps;
    };
    std::array<std::int64_t, 2> before{};
    for (size_t i = 0; i < 2; ++i)
        before[i] = cost(kReports[i]);
    // Forty times the persons, each with qualifications and targets in the unit's positions, in other units.
    sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, p_org_level2, p_org_level3, "
        "p_org_level4) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3600) "
        "SELECT printf('9%08d', i), 'Other', 'Pat', CASE i % 2 WHEN 0 THEN 'ID001' ELSE 'NV003' END, 'A', 'B', 'C', 'D' FROM n");
    // The cross join gives each added person four rows, 3600 x 4 = 14400, current until 2030. A
    // statement that started from the position instead of the unit would have to go through those
    // for the unit's positions.
    sql("INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type, pq_effective_date, "
        "pq_expiration_date, pq_preferrred_position) SELECT p_person_id, t.type, j.code, 'WF', '2020-01-01', '2030-01-01', '1' "
        "FROM tbl_zefra_persons, (SELECT 'JOB' AS type UNION ALL SELECT 'TRN') t, (SELECT 'FFT1' AS code UNION ALL SELECT 'ENGB') j "
        "WHERE p_last_name = 'Other'");
    sql("INSERT INTO tbl_zefra_persons_targets (ptar_person_id, ptar_job_code, ptar_job_risk_type, ptar_target_created_date) "
        "SELECT p_person_id, 'FFT1', 'WF', '2025-01-01' FROM tbl_zefra_persons WHERE p_last_name = 'Other'");
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(kReports[i].toStdString());
        // The limit is half as much again, in integers: 1000 steps before allow at most 1499 now.
        // Work that grew in step with the persons would be far above it.
        EXPECT_LT(cost(kReports[i]), before[i] * 3 / 2) << "before: " << before[i];
    }
}

} // namespace
