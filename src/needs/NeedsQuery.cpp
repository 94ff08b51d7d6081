#include "needs/NeedsQuery.h"

#include "foundation/UnitCodes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/StatementTurns.h"

namespace zefra {

namespace eng = platform::engine;

namespace {


QString levelColumn(const QString& stem, int n) { return stem + QString::number(n); }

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

eng::SqlFragment unitPersonsCte(const OrgUnitChoice& unit, const eng::SqlFragment& dataFilter)
{
    eng::SqlFragment sql(" xUnitPersons AS (SELECT p_person_id FROM tbl_zefra_persons WHERE ");
    sql += unitPersonsWhere(unit, dataFilter);
    sql.append(QStringLiteral(")"));
    return sql;
}

} // namespace

eng::SqlFragment gsNeeds_UnitPersonsWhere(const OrgUnitChoice& unit)
{
    QList<eng::SqlFragment> parts;
    if (!unit.allStates())
        parts << eng::SqlFragment("p_state_nwcg = ?", {unit.state});
    for (int n = 1; n <= 4; ++n) {
        const QString& level = unit.levels[static_cast<size_t>(n - 1)];
        const QString column = levelColumn(QStringLiteral("p_org_level"), n);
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
    eng::SqlFragment sql(prefix + QStringLiteral("tn_state_nwcg = ?"), {unit.state});
    for (int n = 1; n <= 4; ++n)
        sql += eng::SqlFragment(QStringLiteral(" AND ") + prefix + levelColumn(QStringLiteral("tn_org_level"), n) +
                                    QStringLiteral(" = ?"),
                                {unit.levels[static_cast<size_t>(n - 1)]});
    return sql;
}

eng::SqlFragment gsNeeds_CountsSql(const OrgUnitChoice& unit, const QDate& today, const eng::SqlFragment& dataFilter)
{
    eng::SqlFragment sql("WITH xNeeds AS (SELECT rowid AS xRowId, tn_job_code, tn_risk_type, tn_total_needs "
                         "FROM tbl_zefra_training_needs WHERE ");
    sql += gsNeeds_UnitRowsWhere(unit);
    sql.append(QStringLiteral("),"));
    sql += unitPersonsCte(unit, dataFilter);
    sql += eng::SqlFragment(
        ", xQuals AS (SELECT pq_qual_code AS xCode, pq_qual_risk_type AS xRisk,"
        " SUM(pq_qual_type = 'JOB') AS xJob,"
        " SUM(pq_qual_type = 'JOB' AND pq_preferrred_position = '1') AS xJob1,"
        " SUM(pq_qual_type = 'TRN') AS xTrn"
        " FROM tbl_zefra_persons_quals"
        " WHERE pq_qual_type IN ('JOB', 'TRN') AND pq_expiration_date >= ?"
        " AND (pq_qual_code, pq_qual_risk_type) IN (SELECT tn_job_code, tn_risk_type FROM xNeeds)"
        " AND pq_person_id IN (SELECT p_person_id FROM xUnitPersons)"
        " GROUP BY pq_qual_code, pq_qual_risk_type),"
        " xTargets AS (SELECT ptar_job_code AS xCode, ptar_job_risk_type AS xRisk, COUNT(*) AS xAll,"
        " SUM(ptar_priority IS NULL OR ptar_priority <> '1') AS xNot1"
        " FROM tbl_zefra_persons_targets"
        " WHERE (ptar_job_code, ptar_job_risk_type) IN (SELECT tn_job_code, tn_risk_type FROM xNeeds)"
        " AND ptar_person_id IN (SELECT p_person_id FROM xUnitPersons)"
        " GROUP BY ptar_job_code, ptar_job_risk_type),"
        " xNeedToTrain AS (SELECT n.xRowId,"
        " IFNULL(q.xJob, 0) AS xTotal_Qualified,"
        " IFNULL(t.xNot1, 0) AS xTotal_Priority1_Not,"
        " IFNULL(q.xJob1, 0) AS xTotal_Priority1,"
        " n.tn_total_needs - IFNULL(q.xJob1, 0) AS xNeedToTrain,"
        " IFNULL(t.xAll, 0) AS xTotal_PositionAsTarget,"
        " IFNULL(q.xTrn, 0) AS xTotal_QualAsTrainee"
        " FROM xNeeds AS n"
        " LEFT JOIN xQuals AS q ON q.xCode = n.tn_job_code COLLATE NOCASE AND q.xRisk = n.tn_risk_type COLLATE NOCASE"
        " LEFT JOIN xTargets AS t ON t.xCode = n.tn_job_code COLLATE NOCASE AND t.xRisk = n.tn_risk_type COLLATE NOCASE)"
        " SELECT * FROM xNeedToTrain ORDER BY xRowId",
        {currentFrom(today)});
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
