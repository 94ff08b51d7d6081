/*
 * Builds the SQL statements, with their bound values, that give the two training-needs reports
 * their rows. Each statement starts from the requirement rows that askedRows selects;
 * gsNeeds_CountingWith turns these into named tables of a WITH clause, and heads and headsFrom
 * read the counted requirements from them. gsReport_RowsStatement chooses the builder by report
 * name. It alone runs a query here: for a detail limited to persons it first reads which
 * requirements they stand behind, then builds a statement that counts only those.
 */
#include "reports/NeedsReportRows.h"

#include "needs/NeedsQuery.h"
#include "platform/engine/Engine.h"

namespace zefra {

namespace eng = platform::engine;

namespace {

// The requirement rows a request asks for, with the columns its condition may name.
eng::SqlFragment askedRows(const eng::SqlFragment& where, const eng::SqlFragment& persons, bool withPerson)
{
    // The condition goes on an outer SELECT, where xRowId, pq_qual_code and pq_qual_risk_type are
    // ordinary columns beside the table's own. With `withPerson` each row also carries a NULL
    // p_person_id, so a test such as p_person_id = 'A' is not true for it and drops the row, while
    // p_person_id IS NULL keeps it.
    eng::SqlFragment sql(QStringLiteral("SELECT * FROM (SELECT rowid AS xRowId, tn_state_nwcg, tn_org_level1, tn_org_level2, "
                                        "tn_org_level3, tn_org_level4, tn_job_code, tn_risk_type, tn_total_needs, tn_comment, "
                                        "tn_job_code AS pq_qual_code, tn_risk_type AS pq_qual_risk_type") +
                         (withPerson ? QStringLiteral(", NULL AS p_person_id") : QString()) +
                         QStringLiteral(" FROM tbl_zefra_training_needs)"));
    const eng::SqlFragment condition = eng::SqlFragment::allOf({where, persons});
    if (!condition.isEmpty())
        sql += eng::SqlFragment(" WHERE ") + condition;
    return sql;
}

// Each counted requirement of <x>Needs with its position's title and its counts (<x>Counts).
QString heads()
{
    // The xNeeds table must keep the columns of askedRows, since they are read here by name. For
    // org_unit, a tn_state_nwcg of 'ORABC' with levels 1, 2, 3 and 4 gives 'OR-ABC / 1 / 2 / 3 /
    // 4', the text both reports group by.
    return QStringLiteral("SELECT n.xRowId, n.tn_state_nwcg, n.tn_org_level1, n.tn_org_level2, n.tn_org_level3, n.tn_org_level4, "
                          "n.tn_job_code, n.tn_risk_type, n.tn_total_needs, n.tn_comment, js.job_title, js.job_functional_area, "
                          "substr(n.tn_state_nwcg, 1, 2) || '-' || substr(n.tn_state_nwcg, 3) || ' / ' || n.tn_org_level1 || ' / ' || "
                          "n.tn_org_level2 || ' / ' || n.tn_org_level3 || ' / ' || n.tn_org_level4 AS org_unit, ") +
           gsNeeds_CountColumns(QStringLiteral("n"), QStringLiteral("c")) +
           QStringLiteral(", n.tn_job_code AS pq_qual_code, n.tn_risk_type AS pq_qual_risk_type");
}

QString headsFrom()
{
    // Left joins keep a requirement whose position is not in the jobs list, or that has no row in
    // xCounts; its title or counts are then NULL.
    return QStringLiteral(" FROM xNeeds n LEFT JOIN tbl_zefra_jobs_skills js ON js.job_code = n.tn_job_code AND "
                          "js.job_risk_type = n.tn_risk_type LEFT JOIN xCounts c ON c.xRowId = n.xRowId");
}

// The counting that finds the persons named first, and the rows asked they stand behind (xMineBehind).
NeedsCounting personsBehind(const eng::SqlFragment& rows, const eng::SqlFragment& persons, const QDate& today)
{
    NeedsCounting mine;
    // A prefix of its own lets this counting stand in one WITH clause beside the unprefixed one,
    // as gsRptNeeds_DetailRows needs.
    mine.prefix = QStringLiteral("xMine");
    mine.rows = rows;
    mine.today = today;
    mine.persons = persons;
    mine.personsFirst = true;
    mine.behind = true;
    return mine;
}

} // namespace

// `persons` limits the counting and not the requirement rows, so askedRows gets an empty condition
// for them. DISTINCT is needed because several persons may stand behind one requirement.
eng::SqlFragment gsRptNeeds_ListedRequirements(const eng::SqlFragment& where, const eng::SqlFragment& persons, const QDate& today)
{
    eng::SqlFragment sql("WITH ");
    sql += gsNeeds_CountingWith(personsBehind(askedRows(where, {}, false), persons, today));
    sql.append(QStringLiteral(" SELECT DISTINCT xRowId FROM xMineBehind"));
    return sql;
}

eng::SqlFragment gsRptNeeds_SummaryRows(const eng::SqlFragment& where, const eng::SqlFragment& persons, const QDate& today)
{
    NeedsCounting counting;
    // Here `persons` is tested against the NULL p_person_id of each requirement row, not against
    // the persons counted.
    counting.rows = askedRows(where, persons, true);
    counting.today = today;
    eng::SqlFragment sql("WITH ");
    sql += gsNeeds_CountingWith(counting);
    sql.append(QStringLiteral(" ") + heads() + QStringLiteral(", NULL AS p_person_id") + headsFrom());
    return sql;
}

eng::SqlFragment gsRptNeeds_DetailRows(const eng::SqlFragment& where, const eng::SqlFragment& persons, const QDate& today)
{
    eng::SqlFragment sql("WITH ");
    // Without `persons` one counting gives both the counts and the persons listed. With them there
    // are two: xMineBehind finds the rows to list, and `counting`, which is given no persons,
    // keeps the counts those of everybody.
    NeedsCounting counting;
    counting.today = today;
    QString listed = QStringLiteral("xBehind");
    if (persons.isEmpty()) {
        counting.rows = askedRows(where, {}, false);
        counting.behind = true;
    } else {
        // The rows of the persons named, found from them; the counts of every person of each unit.
        sql += eng::SqlFragment("xAsked AS MATERIALIZED (") + askedRows(where, {}, false) + eng::SqlFragment("), ");
        // Both countings read xAsked, which is materialized so that the request's condition is
        // worked out once.
        sql += gsNeeds_CountingWith(personsBehind(eng::SqlFragment("SELECT * FROM xAsked"), persons, today));
        sql.append(QStringLiteral(", "));
        counting.rows = eng::SqlFragment("SELECT * FROM xAsked");
        listed = QStringLiteral("xMineBehind");
    }
    sql += gsNeeds_CountingWith(counting);
    // With job 'ABCD', risk 'WF', title 'Leader', total 5 and xQ1 2 the heading reads 'ABCD / WF
    // Leader  -  Total Needs: 5, Need To Train: 3'. A missing count row is taken as 0 qualified,
    // and also sets xNobody.
    sql.append(QStringLiteral(", xHeads AS MATERIALIZED (") + heads() +
               QStringLiteral(", n.tn_job_code || ' / ' || n.tn_risk_type || '  ' || IFNULL(js.job_title, '(not in the jobs list)') || "
                              "'  -  Total Needs: ' || n.tn_total_needs || ', Need To Train: ' || (n.tn_total_needs - IFNULL(c.xQ1, 0)) "
                              "AS need_heading, c.xRowId IS NULL AS xNobody") +
               headsFrom() + QStringLiteral(")"));
    // Both halves of the UNION ALL below use this one list, so their columns agree in number and
    // order; a column added here reaches both.
    const QString columns = QStringLiteral(
        "h.xRowId, h.tn_state_nwcg, h.tn_org_level1, h.tn_org_level2, h.tn_org_level3, h.tn_org_level4, h.tn_job_code, h.tn_risk_type, "
        "h.tn_total_needs, h.tn_comment, h.job_title, h.job_functional_area, h.org_unit, h.xTotal_Qualified, h.xTotal_Priority1_Not, "
        "h.xTotal_Priority1, h.xNeedToTrain, h.xTotal_PositionAsTarget, h.xTotal_QualAsTrainee, h.pq_qual_code, h.pq_qual_risk_type, "
        "h.need_heading");
    // The persons' rows first: their name and id columns keep the persons table's order (letter case
    // ignored) for the whole.
    sql.append(QStringLiteral(" SELECT %1, b.xKind AS person_kind, b.xKindOrder AS person_kind_order, b.xPriority AS person_priority, "
                              "b.xPersonId AS p_person_id, substr(b.xPersonId, 1, 3) || '-' || substr(b.xPersonId, 4, 2) || '-' || "
                              "substr(b.xPersonId, 6) AS person_id_display, b.xName AS p_name_last_first_mi "
                              "FROM %2 b JOIN xHeads h ON h.xRowId = b.xRowId")
                   .arg(columns, listed));
    // The six values stand for the six person columns above, in their order, with 0 as
    // person_kind_order. With `persons` this half is left out, so a requirement none of them
    // stands behind gives no row.
    if (persons.isEmpty())
        sql.append(QStringLiteral(" UNION ALL SELECT %1, NULL, 0, NULL, NULL, NULL, NULL FROM xHeads h WHERE h.xNobody").arg(columns));
    return sql;
}

// gsReport_RowsStatement treats a name accepted here that is not the summary as the detail, so a
// further report needs a branch there too.
bool gbReport_HasRowsStatement(const QString& report)
{
    return report == u"rptTrainingNeedsSummary" || report == u"rptTrainingNeedsDetail";
}

eng::SqlFragment gsReport_RowsStatement(eng::Database& db, const QString& report, const eng::SqlFragment& where,
                                        const eng::SqlFragment& persons, const QDate& today)
{
    if (!gbReport_HasRowsStatement(report))
        return {};
    if (report == u"rptTrainingNeedsSummary")
        return gsRptNeeds_SummaryRows(where, persons, today);
    if (persons.isEmpty())
        return gsRptNeeds_DetailRows(where, {}, today);
    // Only the requirements the persons stand behind are counted.
    QStringList marks;
    // `marks` and `ids` grow together, one placeholder for each bound value: rows 4 and 9 give
    // 'xRowId IN (?, ?)' with the values 4 and 9.
    QVariantList ids;
    db.readRows(gsRptNeeds_ListedRequirements(where, persons, today), [&](const eng::StoredRow& row) {
        marks << QStringLiteral("?");
        ids << row.value(0);
        return true;
    });
    // When the persons stand behind nothing, the condition 0 is false for every row and the report
    // comes out empty instead of listing everything `where` allows.
    const eng::SqlFragment listed = ids.isEmpty() ? eng::SqlFragment("0")
                                                  : eng::SqlFragment(QStringLiteral("xRowId IN (%1)").arg(marks.join(QStringLiteral(", "))), ids);
    return gsRptNeeds_DetailRows(eng::SqlFragment::allOf({where, listed}), persons, today);
}

} // namespace zefra
