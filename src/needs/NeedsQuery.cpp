#include "needs/NeedsQuery.h"

#include "foundation/UnitCodes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StatementTurns.h"

namespace zefra {

namespace eng = platform::engine;

namespace {

bool hasPatternCharacter(const QString& code)
{
    for (QChar ch : code)
        if (ch == u'*' || ch == u'?' || ch == u'#' || ch == u'[')
            return true;
    return false;
}

// A qualification counts while it expires after today: from tomorrow on, whatever time is stored.
QString currentFrom(const QDate& today) { return today.addDays(1).toString(Qt::ISODate); }

// The unit's persons that the data filter lets through.
eng::SqlFragment unitPersonsWhere(const OrgUnitChoice& unit, const eng::SqlFragment& dataFilter)
{
    eng::SqlFragment sql = gsNeeds_UnitPersonsWhere(unit);
    if (!dataFilter.isEmpty())
        sql += eng::SqlFragment(" AND (") + dataFilter + eng::SqlFragment(")");
    return sql;
}

const QString kPersonUnit[5] = {QStringLiteral("p_state_nwcg"), QStringLiteral("p_org_level1"), QStringLiteral("p_org_level2"),
                                 QStringLiteral("p_org_level3"), QStringLiteral("p_org_level4")};
const QString kNeedUnit[5] = {QStringLiteral("tn_state_nwcg"), QStringLiteral("tn_org_level1"), QStringLiteral("tn_org_level2"),
                              QStringLiteral("tn_org_level3"), QStringLiteral("tn_org_level4")};
const QString kUnit[5] = {QStringLiteral("xState"), QStringLiteral("xLevel1"), QStringLiteral("xLevel2"), QStringLiteral("xLevel3"),
                          QStringLiteral("xLevel4")};

// A stored level that is a pattern rather than a code.
QString patternLevel(const QString& level) { return level + QStringLiteral(" GLOB '*[*?#[]*'"); }
QString wildcardLevel(const QString& level) { return level + QStringLiteral(" = '(Wildcard)' COLLATE BINARY"); }

// The requirement row `n` reaches the unit whose codes are the columns xState ... xLevel4 of `k`.
QString reaches(const QString& n, const QString& k)
{
    QString sql = QStringLiteral("(instr(%1.tn_state_nwcg, '*') > 0 OR %2.xState = %1.tn_state_nwcg)").arg(n, k);
    for (int i = 1; i <= 4; ++i) {
        const QString need = n + u'.' + kNeedUnit[i];
        const QString unit = k + u'.' + kUnit[i];
        sql += QStringLiteral(" AND (%1 OR CASE WHEN %2 THEN jetlike(%3, %4) ELSE %4 = %3 END)")
                   .arg(wildcardLevel(need), patternLevel(need), need, unit);
    }
    return sql;
}

// How many parts of a requirement's unit, from the state on, are codes an index finds: 0 for every
// state, else 1 for the state and one more for each level up to the first wildcard or pattern.
QString plainStart()
{
    QString sql = QStringLiteral("CASE WHEN instr(tn_state_nwcg, '*') > 0 THEN 0");
    for (int i = 1; i <= 4; ++i)
        sql += QStringLiteral(" WHEN %1 OR %2 THEN %3").arg(wildcardLevel(kNeedUnit[i]), patternLevel(kNeedUnit[i])).arg(i);
    return sql + QStringLiteral(" ELSE 5 END");
}

// The unit columns of the persons table joined to the first `parts` of the unit in `k`, by idx_p_unit.
QString sameUnit(const QString& k, int parts)
{
    QStringList on;
    for (int i = 0; i < parts; ++i)
        on << QStringLiteral("tbl_zefra_persons.%1 = %2.%3").arg(kPersonUnit[i], k, kUnit[i]);
    return on.join(QStringLiteral(" AND "));
}

QString personUnitAs()
{
    QStringList out;
    for (int i = 0; i < 5; ++i)
        out << QStringLiteral("tbl_zefra_persons.%1 AS %2").arg(kPersonUnit[i], kUnit[i]);
    return out.join(QStringLiteral(", "));
}

// The rows of a person table (`table` `alias`, its person column `personId`, its position columns
// `code` and `risk`) of the persons of <p>People (`u`) in the positions `spots` (`m`: xUnit, xCode and
// xRisk, the positions asked of each unit) names for their unit: person by person through the
// table's key, or, once the persons are most of the installation's, the table read in stored order.
// <p>Plan tells which: its one row, read first, lets only one of the two run. `key` is a condition on
// the table's key columns; `where` one on the rest of the row, which person by person is tested once
// the position is found among those asked, so that only their rows are read from the table itself.
QString personRows(const QString& p, const QString& select, const QString& table, const QString& alias, const QString& personId,
                   const QString& code, const QString& risk, const QString& spots, const QString& key, const QString& where,
                   const QString& groupBy = QString())
{
    const QString both = QStringLiteral(" WHERE %1.%2 = u.xPersonId AND m.xUnit = u.xUnit AND m.xCode = %1.%3 AND m.xRisk = %1.%4")
                             .arg(alias, personId, code, risk) +
                         (key.isEmpty() ? QString() : QStringLiteral(" AND ") + key);
    const QString found = where.isEmpty() ? QString() : QStringLiteral(" AND CASE WHEN m.xUnit = u.xUnit THEN ") + where + QStringLiteral(" END");
    const QString read = where.isEmpty() ? QString() : QStringLiteral(" AND ") + where;
    return QStringLiteral("SELECT %1 FROM %2Plan w CROSS JOIN %2People u CROSS JOIN %3 %4 CROSS JOIN %5 m%6%7 AND NOT w.xWhole%9 UNION ALL "
                          "SELECT %1 FROM %2Plan w CROSS JOIN %3 %4 NOT INDEXED CROSS JOIN %2People u CROSS JOIN %5 m%6%8 AND w.xWhole%9")
        .arg(select, p, table, alias, spots, both, found, read, groupBy);
}

} // namespace

eng::SqlFragment gsNeeds_CountingWith(const NeedsCounting& c)
{
    const QString& p = c.prefix;
    eng::SqlFragment sql(p + QStringLiteral("Needs AS MATERIALIZED ("));
    sql += c.rows;
    sql.append(QStringLiteral("), "));
    if (c.personsFirst) {
        // The persons named, and the units they stand in.
        sql.append(p + QStringLiteral("Who AS MATERIALIZED (SELECT p_person_id, p_name_last_first_mi, ") + personUnitAs() +
                   QStringLiteral(" FROM tbl_zefra_persons WHERE "));
        sql += c.persons.isEmpty() ? eng::SqlFragment("1") : c.persons;
        sql.append(QStringLiteral("), %1Units AS MATERIALIZED (SELECT row_number() OVER () AS xUnit, * FROM (SELECT DISTINCT "
                                  "xState, xLevel1, xLevel2, xLevel3, xLevel4 FROM %1Who)), ")
                       .arg(p));
    } else {
        // The plain starts of the rows' units, each looked up once; a unit is kept once whatever the
        // letter case of its codes, which every part of the match ignores.
        QStringList starts;
        for (int i = 0; i < 5; ++i)
            starts << QStringLiteral("CASE WHEN xDepth > %1 THEN %2 END AS %3").arg(i).arg(kNeedUnit[i], kUnit[i]);
        sql.append(QStringLiteral("%1Starts AS MATERIALIZED (SELECT DISTINCT xDepth, %2 FROM (SELECT *, %3 AS xDepth FROM %1Needs)), ")
                       .arg(p, starts.join(QStringLiteral(", ")), plainStart()));
        QStringList branches;
        for (int depth = 0; depth <= 5; ++depth)
            branches << QStringLiteral("SELECT %1 FROM %2Starts s CROSS JOIN tbl_zefra_persons%3 WHERE s.xDepth = %4")
                            .arg(personUnitAs(), p, depth == 0 ? QString() : QStringLiteral(" ON ") + sameUnit(QStringLiteral("s"), depth))
                            .arg(depth);
        sql.append(QStringLiteral("%1Units AS MATERIALIZED (SELECT row_number() OVER () AS xUnit, * FROM (%2)), ")
                       .arg(p, branches.join(QStringLiteral(" UNION "))));
    }
    sql.append(QStringLiteral("%1Reach AS MATERIALIZED (SELECT n.xRowId, n.tn_job_code AS xCode, n.tn_risk_type AS xRisk, k.xUnit "
                              "FROM %1Needs n CROSS JOIN %1Units k WHERE %2), ")
                   .arg(p, reaches(QStringLiteral("n"), QStringLiteral("k"))));
    if (c.personsFirst) {
        sql.append(QStringLiteral("%1People AS MATERIALIZED (SELECT k.xUnit, w.p_person_id AS xPersonId, w.p_name_last_first_mi AS xName "
                                  "FROM %1Units k CROSS JOIN %1Who w ON w.xState = k.xState AND w.xLevel1 = k.xLevel1 AND "
                                  "w.xLevel2 = k.xLevel2 AND w.xLevel3 = k.xLevel3 AND w.xLevel4 = k.xLevel4 "
                                  "WHERE k.xUnit IN (SELECT xUnit FROM %1Reach)), ")
                       .arg(p));
    } else {
        sql.append(QStringLiteral("%1People AS MATERIALIZED (SELECT k.xUnit, tbl_zefra_persons.p_person_id AS xPersonId, "
                                  "tbl_zefra_persons.p_name_last_first_mi AS xName FROM %1Units k CROSS JOIN tbl_zefra_persons ON %2 "
                                  "WHERE k.xUnit IN (SELECT xUnit FROM %1Reach)")
                       .arg(p, sameUnit(QStringLiteral("k"), 5)));
        // Tested with the unit at hand, as a condition on the persons alone would have SQLite filter
        // the whole table first.
        if (!c.persons.isEmpty())
            sql += eng::SqlFragment(" AND CASE WHEN k.xUnit IS NOT NULL THEN (") + c.persons + eng::SqlFragment(") END");
        sql.append(QStringLiteral("), "));
    }
    // How the persons' rows are read, the day from which a qualification is current and the types
    // counted. The persons asked are most of them when the installation holds fewer than twice as
    // many: no person stands at that place, which is looked for without counting the whole table.
    // The type and the date are compared with the plan's columns rather than with values: a condition
    // on the qualifications alone would have SQLite build a filter of the whole table (a Bloom filter)
    // before looking up the few persons asked.
    sql += eng::SqlFragment(QStringLiteral("%1Plan AS MATERIALIZED (SELECT NOT EXISTS (SELECT 1 FROM tbl_zefra_persons LIMIT 1 "
                                           "OFFSET (SELECT count(*) * 2 - 1 FROM %1People)) AS xWhole, ? AS xFrom, 'JOB' AS xJob, "
                                           "'TRN' AS xTrn), ")
                                .arg(p),
                            {currentFrom(c.today)});
    const QString types = QStringLiteral("q.pq_qual_type IN (w.xJob, w.xTrn)");
    const QString current = QStringLiteral("q.pq_expiration_date >= w.xFrom");
    if (c.behind) {
        const QString quals = personRows(
            p,
            QStringLiteral("m.xRowId, u.xPersonId, u.xName, CASE q.pq_qual_type WHEN 'JOB' THEN 'Qualified' ELSE 'Trainee' END AS xKind, "
                           "q.pq_preferrred_position AS xPriority, CASE q.pq_qual_type WHEN 'JOB' THEN 1 ELSE 2 END AS xKindOrder"),
            QStringLiteral("tbl_zefra_persons_quals"), QStringLiteral("q"), QStringLiteral("pq_person_id"), QStringLiteral("pq_qual_code"),
            QStringLiteral("pq_qual_risk_type"), p + QStringLiteral("Reach"), types, current);
        const QString targets = personRows(p, QStringLiteral("m.xRowId, u.xPersonId, u.xName, 'Target', t.ptar_priority, 3"),
                                           QStringLiteral("tbl_zefra_persons_targets"), QStringLiteral("t"), QStringLiteral("ptar_person_id"),
                                           QStringLiteral("ptar_job_code"), QStringLiteral("ptar_job_risk_type"), p + QStringLiteral("Reach"),
                                           QString(), QString());
        sql.append(QStringLiteral("%1Behind AS MATERIALIZED (%2 UNION ALL %3), ").arg(p, quals, targets));
        sql.append(QStringLiteral("%1Counts AS (SELECT xRowId, count(*) FILTER (WHERE xKindOrder = 1) AS xQ, "
                                  "count(*) FILTER (WHERE xKindOrder = 1 AND xPriority = '1') AS xQ1, "
                                  "count(*) FILTER (WHERE xKindOrder = 2) AS xT, count(*) FILTER (WHERE xKindOrder = 3) AS xAim, "
                                  "count(*) FILTER (WHERE xKindOrder = 3 AND (xPriority IS NULL OR xPriority <> '1')) AS xAimNot1 "
                                  "FROM %1Behind GROUP BY xRowId)")
                       .arg(p));
        return sql;
    }
    // Counted once per unit and position, then summed over the units each row reaches.
    sql.append(QStringLiteral("%1Spots AS MATERIALIZED (SELECT DISTINCT xUnit, xCode, xRisk FROM %1Reach), ").arg(p));
    const QString spots = p + QStringLiteral("Spots");
    // Each branch groups its own rows: only one of them gives any.
    const QString grouped = QStringLiteral(" GROUP BY m.xUnit, m.xCode, m.xRisk");
    const QString quals = personRows(p,
                                     QStringLiteral("m.xUnit, m.xCode, m.xRisk, count(*) FILTER (WHERE q.pq_qual_type = 'JOB') AS xQ, "
                                                    "count(*) FILTER (WHERE q.pq_qual_type = 'JOB' AND q.pq_preferrred_position = '1') AS xQ1, "
                                                    "count(*) FILTER (WHERE q.pq_qual_type = 'TRN') AS xT"),
                                     QStringLiteral("tbl_zefra_persons_quals"), QStringLiteral("q"), QStringLiteral("pq_person_id"),
                                     QStringLiteral("pq_qual_code"), QStringLiteral("pq_qual_risk_type"), spots, types, current, grouped);
    sql.append(QStringLiteral("%1Quals AS (%2), ").arg(p, quals));
    const QString targets = personRows(p,
                                       QStringLiteral("m.xUnit, m.xCode, m.xRisk, count(*) AS xAim, "
                                                      "count(*) FILTER (WHERE t.ptar_priority IS NULL OR t.ptar_priority <> '1') AS xAimNot1"),
                                       QStringLiteral("tbl_zefra_persons_targets"), QStringLiteral("t"), QStringLiteral("ptar_person_id"),
                                       QStringLiteral("ptar_job_code"), QStringLiteral("ptar_job_risk_type"), spots, QString(), QString(), grouped);
    sql.append(QStringLiteral("%1Targets AS (%2), ").arg(p, targets));
    sql.append(QStringLiteral("%1Counts AS (SELECT m.xRowId, sum(q.xQ) AS xQ, sum(q.xQ1) AS xQ1, sum(q.xT) AS xT, sum(t.xAim) AS xAim, "
                              "sum(t.xAimNot1) AS xAimNot1 FROM %1Reach m "
                              "LEFT JOIN %1Quals q ON q.xUnit = m.xUnit AND q.xCode = m.xCode AND q.xRisk = m.xRisk "
                              "LEFT JOIN %1Targets t ON t.xUnit = m.xUnit AND t.xCode = m.xCode AND t.xRisk = m.xRisk GROUP BY m.xRowId)")
                   .arg(p));
    return sql;
}

QString gsNeeds_CountColumns(const QString& n, const QString& c)
{
    return QStringLiteral("IFNULL(%2.xQ, 0) AS xTotal_Qualified, IFNULL(%2.xAimNot1, 0) AS xTotal_Priority1_Not, "
                          "IFNULL(%2.xQ1, 0) AS xTotal_Priority1, %1.tn_total_needs - IFNULL(%2.xQ1, 0) AS xNeedToTrain, "
                          "IFNULL(%2.xAim, 0) AS xTotal_PositionAsTarget, IFNULL(%2.xT, 0) AS xTotal_QualAsTrainee")
        .arg(n, c);
}

eng::SqlFragment gsNeeds_UnitPersonsWhere(const OrgUnitChoice& unit)
{
    QList<eng::SqlFragment> parts;
    if (!unit.allStates())
        parts << eng::SqlFragment(kPersonUnit[0] + QStringLiteral(" = ?"), {unit.state});
    for (int n = 1; n <= 4; ++n) {
        const QString& level = unit.levels[static_cast<size_t>(n - 1)];
        const QString& column = kPersonUnit[n];
        if (level == gsUnitCode_Wildcard)
            continue;
        // Codes come from the unit lists, so a pattern character in one is the code's own.
        if (hasPatternCharacter(level))
            parts << eng::jetLikeText(column, level);
        else
            parts << eng::SqlFragment(column + QStringLiteral(" = ?"), {level});
    }
    if (parts.isEmpty())
        return eng::SqlFragment("1 = 1");
    return eng::SqlFragment::allOf(parts);
}

eng::SqlFragment gsNeeds_UnitRowsWhere(const OrgUnitChoice& unit, const QString& prefix)
{
    eng::SqlFragment sql(prefix + kNeedUnit[0] + QStringLiteral(" = ?"), {unit.state});
    for (int n = 1; n <= 4; ++n)
        sql += eng::SqlFragment(QStringLiteral(" AND ") + prefix + kNeedUnit[n] + QStringLiteral(" = ?"),
                                {unit.levels[static_cast<size_t>(n - 1)]});
    return sql;
}

eng::SqlFragment gsNeeds_CountsSql(const OrgUnitChoice& unit, const QDate& today, const eng::SqlFragment& dataFilter)
{
    // The rows are the chosen unit's whatever the letter case they were stored in, and their persons
    // are the chosen unit's: each row carries the chosen codes to be matched by, so that a level stored
    // as "(wildcard)" counts every person as the chosen "(Wildcard)" does.
    QString columns = QStringLiteral("SELECT rowid AS xRowId");
    QVariantList chosen{unit.state};
    for (const QString& level : unit.levels)
        chosen << level;
    for (const QString& column : kNeedUnit)
        columns += QStringLiteral(", ? AS ") + column;
    columns += QStringLiteral(", tn_job_code, tn_risk_type, tn_total_needs FROM tbl_zefra_training_needs WHERE ");
    NeedsCounting counting;
    counting.rows = eng::SqlFragment(columns, chosen) + gsNeeds_UnitRowsWhere(unit);
    counting.today = today;
    counting.persons = dataFilter;
    eng::SqlFragment sql("WITH ");
    sql += gsNeeds_CountingWith(counting);
    sql.append(QStringLiteral(" SELECT n.xRowId, ") + gsNeeds_CountColumns(QStringLiteral("n"), QStringLiteral("c")) +
               QStringLiteral(" FROM xNeeds n LEFT JOIN xCounts c ON c.xRowId = n.xRowId ORDER BY n.xRowId"));
    return sql;
}

eng::SqlFragment gsNeeds_CorrelatedCountsSql(const OrgUnitChoice& unit, const QDate& today)
{
    const QString from = currentFrom(today);
    auto persons = [&](const char* idColumn) {
        eng::SqlFragment s(QStringLiteral(" AND EXISTS (SELECT * FROM tbl_zefra_persons WHERE p_person_id = ") +
                           QLatin1String(idColumn) + QStringLiteral(" AND "));
        s += gsNeeds_UnitPersonsWhere(unit);
        s.append(QStringLiteral(")"));
        return s;
    };
    auto quals = [&](const char* type, bool first) {
        eng::SqlFragment s(QStringLiteral("(SELECT COUNT(*) FROM tbl_zefra_persons_quals WHERE pq_qual_type = '") +
                               QLatin1String(type) +
                               QStringLiteral("' AND pq_qual_code = tn_job_code AND pq_qual_risk_type = tn_risk_type"
                                              " AND pq_expiration_date >= ?") +
                               (first ? QStringLiteral(" AND pq_preferrred_position = '1'") : QString()),
                           {from});
        s += persons("pq_person_id");
        s.append(QStringLiteral(")"));
        return s;
    };
    auto targets = [&](bool notFirst) {
        eng::SqlFragment s(QStringLiteral("(SELECT COUNT(*) FROM tbl_zefra_persons_targets WHERE ptar_job_code = tn_job_code"
                                          " AND ptar_job_risk_type = tn_risk_type") +
                           (notFirst ? QStringLiteral(" AND (ptar_priority <> '1' OR ptar_priority IS NULL)") : QString()));
        s += persons("ptar_person_id");
        s.append(QStringLiteral(")"));
        return s;
    };
    eng::SqlFragment sql("SELECT rowid AS xRowId, ");
    sql += quals("JOB", false);
    sql.append(QStringLiteral(" AS xTotal_Qualified, "));
    sql += targets(true);
    sql.append(QStringLiteral(" AS xTotal_Priority1_Not, "));
    sql += quals("JOB", true);
    sql.append(QStringLiteral(" AS xTotal_Priority1, tn_total_needs - "));
    sql += quals("JOB", true);
    sql.append(QStringLiteral(" AS xNeedToTrain, "));
    sql += targets(false);
    sql.append(QStringLiteral(" AS xTotal_PositionAsTarget, "));
    sql += quals("TRN", false);
    sql.append(QStringLiteral(" AS xTotal_QualAsTrainee FROM tbl_zefra_training_needs WHERE "));
    sql += gsNeeds_UnitRowsWhere(unit);
    sql.append(QStringLiteral(" ORDER BY rowid"));
    return sql;
}

eng::SqlFragment gsNeeds_GridSql(const OrgUnitChoice& unit, bool withCounts)
{
    auto job = [](const char* column) {
        return QStringLiteral("(SELECT ") + QLatin1String(column) +
               QStringLiteral(" FROM tbl_zefra_jobs_skills WHERE job_code = n.tn_job_code AND job_risk_type = n.tn_risk_type) AS ") +
               QLatin1String(column);
    };
    // Counts belong to the position, never to a row id that a later requirement may take over; the
    // need to train follows the row's own total as it stands.
    auto stored = [](const char* column) {
        return QStringLiteral("(SELECT c.") + QLatin1String(column) +
               QStringLiteral(" FROM temp.xNeedsCounts AS c WHERE c.xJobCode = n.tn_job_code AND c.xRiskType = n.tn_risk_type)");
    };
    QString list = QStringLiteral("SELECT n.*, ") + job("job_title") + QStringLiteral(", ") + job("job_functional_area");
    for (const char* c : {"xTotal_Qualified", "xTotal_Priority1_Not", "xTotal_Priority1", "xNeedToTrain",
                          "xTotal_PositionAsTarget", "xTotal_QualAsTrainee"}) {
        if (!withCounts)
            break;
        if (qstrcmp(c, "xNeedToTrain") == 0)
            list += QStringLiteral(", n.tn_total_needs - ") + stored("xTotal_Priority1") + QStringLiteral(" AS xNeedToTrain");
        else
            list += QStringLiteral(", ") + stored(c) + QStringLiteral(" AS ") + QLatin1String(c);
    }
    eng::SqlFragment sql(list + QStringLiteral(" FROM tbl_zefra_training_needs AS n WHERE "));
    sql += gsNeeds_UnitRowsWhere(unit, QStringLiteral("n."));
    // The analysis lists only positions that are in the jobs table.
    if (withCounts)
        sql.append(QStringLiteral(" AND EXISTS (SELECT 1 FROM tbl_zefra_jobs_skills WHERE job_code = n.tn_job_code"
                                  " AND job_risk_type = n.tn_risk_type)"));
    return sql;
}

void gNeeds_StoreCounts(eng::Database db, const OrgUnitChoice& unit, const QDate& today, const eng::SqlFragment& dataFilter,
                        const std::function<void(qint64, qint64)>& progress)
{
    db.execute(eng::SqlFragment(
        "CREATE TEMP TABLE IF NOT EXISTS xNeedsCounts (xJobCode TEXT COLLATE NOCASE, xRiskType TEXT COLLATE NOCASE,"
        " xTotal_Qualified INTEGER, xTotal_Priority1_Not INTEGER, xTotal_Priority1 INTEGER,"
        " xTotal_PositionAsTarget INTEGER, xTotal_QualAsTrainee INTEGER, PRIMARY KEY (xJobCode, xRiskType))"));
    db.execute(eng::SqlFragment("DELETE FROM temp.xNeedsCounts"));
    eng::SqlFragment fill("INSERT INTO temp.xNeedsCounts SELECT n.tn_job_code, n.tn_risk_type, c.xTotal_Qualified,"
                          " c.xTotal_Priority1_Not, c.xTotal_Priority1, c.xTotal_PositionAsTarget, c.xTotal_QualAsTrainee"
                          " FROM (");
    fill += gsNeeds_CountsSql(unit, today, dataFilter);
    fill.append(QStringLiteral(") AS c INNER JOIN tbl_zefra_training_needs AS n ON n.rowid = c.xRowId"));
    if (!progress) {
        db.execute(fill);
        return;
    }
    // The unit's requirements, found by their key: each gets its row of counts.
    eng::SqlFragment requirements("SELECT count(*) FROM tbl_zefra_training_needs WHERE ");
    requirements += gsNeeds_UnitRowsWhere(unit);
    const qint64 total = db.lookup(requirements).toLongLong();
    progress(0, total);
    qint64 done = 0;
    {
        const eng::StatementTurns turns(db, [&](qint64 rows) { progress(done = rows, total); }, QStringLiteral("temp"),
                                        QStringLiteral("xNeedsCounts"));
        db.execute(fill);
        done = turns.rows();
    }
    progress(done, total);
}

namespace {

const char* kPersonColumns = ", p_state_nwcg || '; ' || p_org_level1 || '; ' || p_org_level2 || '; ' || p_org_level3 || '; ' ||"
                             " p_org_level4 AS xStateOrgLevels,"
                             " p_last_name || ', ' || p_first_name || ' ' || IFNULL(p_middle_initial, '') AS xName_LFM";
const char* kNameOrder = " ORDER BY p_last_name, p_first_name, p_middle_initial";

} // namespace

eng::SqlFragment gsNeeds_PersonsQualifiedSql(const OrgUnitChoice& unit, const QString& qualType, const QString& jobCode,
                                             const QString& riskType, const QDate& today, const eng::SqlFragment& dataFilter)
{
    eng::SqlFragment sql(QStringLiteral("SELECT pq_person_id, pq_preferrred_position") + QLatin1String(kPersonColumns) +
                             QStringLiteral(" FROM tbl_zefra_persons_quals INNER JOIN tbl_zefra_persons"
                                            " ON pq_person_id = p_person_id WHERE pq_qual_type = ? AND pq_qual_code = ?"
                                            " AND pq_qual_risk_type = ? AND pq_expiration_date >= ? AND "),
                         {qualType, jobCode, riskType, currentFrom(today)});
    sql += unitPersonsWhere(unit, dataFilter);
    sql.append(QLatin1String(kNameOrder));
    return sql;
}

eng::SqlFragment gsNeeds_PersonsTargetSql(const OrgUnitChoice& unit, const QString& jobCode, const QString& riskType,
                                          const eng::SqlFragment& dataFilter)
{
    eng::SqlFragment sql(QStringLiteral("SELECT ptar_person_id, ptar_priority") + QLatin1String(kPersonColumns) +
                             QStringLiteral(" FROM tbl_zefra_persons_targets INNER JOIN tbl_zefra_persons"
                                            " ON ptar_person_id = p_person_id WHERE ptar_job_code = ?"
                                            " AND ptar_job_risk_type = ? AND "),
                         {jobCode, riskType});
    sql += unitPersonsWhere(unit, dataFilter);
    sql.append(QLatin1String(kNameOrder));
    return sql;
}

} // namespace zefra
