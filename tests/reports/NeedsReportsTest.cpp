/*
 * Prints the two training-needs reports from the demo data and checks the text against the queries
 * of the Needs Analysis screen. SetUp takes the first person's unit, finds the position most held
 * there and plants three requirements with known totals, two for that unit and one for a wider
 * unit of the same state. One test compares the figures ending the summary lines with the counts
 * query; the other checks, person by person, who appears in the detail.
 */
#include "reports/ReportsFixture.h"

#include "needs/NeedsQuery.h"

#include <QRegularExpression>

// The two training-needs reports on the demo: the summary shows the chosen unit's requirements with
// the counts the Needs Analysis screen works out, the detail the persons behind one requirement.
class NeedsReportsTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        // The unit of the first person, and the current 'JOB' position most held in it.
        platform::engine::Recordset rs = app.openRecordset(
            platform::engine::SqlFragment("SELECT p_state_nwcg, p_org_level1, p_org_level2, p_org_level3, p_org_level4 "
                                          "FROM tbl_zefra_persons ORDER BY p_person_id LIMIT 1"),
            platform::engine::dbOpenForwardOnly);
        // Read without an eof check, so the demo must hold at least one person.
        unit.state = rs.value(0).toString();
        for (int i = 0; i < 4; ++i)
            unit.levels[static_cast<size_t>(i)] = rs.value(i + 1).toString();
        rs.close();
        // The text ends in AND, so gsNeeds_UnitPersonsWhere must supply a condition. Ties in the
        // count are broken by code and risk type, which keeps the choice the same on each run over
        // the same data.
        platform::engine::SqlFragment held("SELECT pq_qual_code, pq_qual_risk_type FROM tbl_zefra_persons_quals "
                                           "JOIN tbl_zefra_persons ON p_person_id = pq_person_id WHERE pq_qual_type = 'JOB' "
                                           "AND pq_expiration_date > date('now', 'localtime') AND ");
        held += zefra::gsNeeds_UnitPersonsWhere(unit);
        held.append(QStringLiteral(" GROUP BY 1, 2 ORDER BY COUNT(*) DESC, 1, 2 LIMIT 1"));
        platform::engine::Recordset most = app.openRecordset(held, platform::engine::dbOpenForwardOnly);
        ASSERT_FALSE(most.eof()) << "the demo unit must hold a current qualification";
        held1 = QStringList{most.value(0).toString(), most.value(1).toString()};
        most.close();
        // Requirements: the held position, one nobody in the unit holds, and another unit's; the
        // demo's own requirements of the two units make way for them.
        const QStringList unheld = column(QStringLiteral(
            "SELECT job_code || '|' || min(job_risk_type) FROM tbl_zefra_jobs_skills WHERE job_code <> ? GROUP BY job_code "
            "ORDER BY job_code DESC LIMIT 2"),
                                          {held1[0]});
        ASSERT_EQ(unheld.size(), 2);
        // Code and risk type come joined in one column: 'ENGB|WF' becomes the pair that addNeed
        // reads as position[0] and position[1].
        unheld1 = unheld[0].split(u'|');
        other = unheld[1].split(u'|');
        zefra::OrgUnitChoice elsewhere = unit;
        elsewhere.levels[0] = QStringLiteral("(Wildcard)");
        elsewhere.levels[1] = elsewhere.levels[2] = elsewhere.levels[3] = QStringLiteral("(Wildcard)");
        // Clears exact matches of the two units, so the summary test can demand that the unit has
        // the two planted requirements and no more.
        for (const zefra::OrgUnitChoice& u : {unit, elsewhere})
            exec("DELETE FROM tbl_zefra_training_needs WHERE tn_state_nwcg = ? AND tn_org_level1 = ? AND tn_org_level2 = ? "
                 "AND tn_org_level3 = ? AND tn_org_level4 = ?",
                 {u.state, u.levels[0], u.levels[1], u.levels[2], u.levels[3]});
        addNeed(unit, held1, 4);
        addNeed(unit, unheld1, 2);
        addNeed(elsewhere, other, 7);
    }
    void addNeed(const zefra::OrgUnitChoice& u, const QStringList& position, int total)
    {
        exec("INSERT INTO tbl_zefra_training_needs (tn_state_nwcg, tn_org_level1, tn_org_level2, tn_org_level3, "
             "tn_org_level4, tn_job_code, tn_risk_type, tn_total_needs) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
             {u.state, u.levels[0], u.levels[1], u.levels[2], u.levels[3], position[0], position[1], total});
    }
    // State first, then levels 1 to 4: the values are bound by position, so the clauses of a
    // condition must name the columns in this order.
    QVariantList unitValues() const { return {unit.state, unit.levels[0], unit.levels[1], unit.levels[2], unit.levels[3]}; }
    QStringList ids(const platform::engine::SqlFragment& query)
    {
        QStringList out;
        platform::engine::Recordset rs = app.openRecordset(query, platform::engine::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        return out;
    }

    zefra::OrgUnitChoice unit;
    // Pairs of job code and risk type, filled in SetUp.
    QStringList held1, unheld1, other;
};

// The unit's rows carry the screen's counts, in the column order of the report; another unit's row
// stays out.
TEST_F(NeedsReportsTest, SummaryShowsTheScreensCounts)
{
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(install.reportsMdb), QString());
    const QString text = produce(processor, QStringLiteral("rptTrainingNeedsSummary"),
                                 QStringLiteral("tn_state_nwcg = ? AND tn_org_level1 = ? AND tn_org_level2 = ? AND "
                                                "tn_org_level3 = ? AND tn_org_level4 = ?"),
                                 unitValues());
    // Text starting with '<' is not accepted as a report, and is shown as the failure message.
    ASSERT_FALSE(text.startsWith(u'<')) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Training Needs Summary")));
    // The state is printed with a dash after its second character: ID001 reads ID-001.
    EXPECT_TRUE(text.contains(QStringLiteral("Organization: ") + unit.state.left(2) + u'-' + unit.state.mid(2) + QStringLiteral(" / ") +
                              unit.levels[0]));
    platform::engine::Recordset rs = app.openRecordset(zefra::gsNeeds_CountsSql(unit, QDate::currentDate(), {}),
                                                       platform::engine::dbOpenForwardOnly);
    // The counts are read in step with this list, so the counts query must return held1 before
    // unheld1. The printed line, in contrast, is looked up by its code.
    const QList<QStringList> positions{held1, unheld1};
    const QStringList lines = text.split(u'\n');
    for (const QStringList& position : positions) {
        ASSERT_FALSE(rs.eof());
        // Total Needs, Pos As Target, Qualified, #1 Qualified, Not #1 Target, Trainees, Need To Qualify.
        QStringList expected{column(QStringLiteral("SELECT tn_total_needs FROM tbl_zefra_training_needs WHERE rowid = ?"),
                                    {rs.value(QStringLiteral("xRowId"))})
                                 .value(0)};
        for (const char* c : {"xTotal_PositionAsTarget", "xTotal_Qualified", "xTotal_Priority1", "xTotal_Priority1_Not",
                              "xTotal_QualAsTrainee", "xNeedToTrain"})
            expected << rs.value(QLatin1String(c)).toString();
        rs.moveNext();
        QString line;
        // The space after the code keeps ENG from matching a line for ENGB.
        for (const QString& l : lines)
            if (l.trimmed().startsWith(position[0] + u' '))
                line = l;
        ASSERT_FALSE(line.isEmpty()) << position[0].toStdString();
        const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // Counted from the end because a job title may be several words: of 12 words, those from
        // index 5 on are the figures. A column printed blank would shift them and fail here.
        EXPECT_EQ(words.mid(words.size() - 7), expected) << line.toStdString();
    }
    EXPECT_TRUE(rs.eof());
    EXPECT_GT(text.count(held1[0]), 0);
    for (const QString& l : lines)
        EXPECT_FALSE(l.trimmed().startsWith(other[0] + u' ')) << l.toStdString();
}

// One requirement chosen by its seven key columns lists exactly the unit's persons behind its counts.
TEST_F(NeedsReportsTest, DetailListsThePersonsBehindTheCounts)
{
    zefra::ReportProcessor processor(zefra::gOpenReportsForReading(install.reportsMdb), QString());
    // Job code and risk type come first, then the five unit values, matching the seven clauses
    // below.
    QVariantList values{held1[0], held1[1]};
    values += unitValues();
    const QString text = produce(processor, QStringLiteral("rptTrainingNeedsDetail"),
                                 QStringLiteral("tn_job_code = ? AND tn_risk_type = ? AND tn_state_nwcg = ? AND "
                                                "tn_org_level1 = ? AND tn_org_level2 = ? AND tn_org_level3 = ? AND tn_org_level4 = ?"),
                                 values);
    ASSERT_FALSE(text.startsWith(u'<')) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Training Needs Details")));
    const QDate today = QDate::currentDate();
    const QStringList qualified = ids(zefra::gsNeeds_PersonsQualifiedSql(unit, QStringLiteral("JOB"), held1[0], held1[1], today, {}));
    // A person may be in this list more than once, as trainee and as target for instance; it is
    // used for membership, so repeats do no harm.
    const QStringList behind = qualified + ids(zefra::gsNeeds_PersonsQualifiedSql(unit, QStringLiteral("TRN"), held1[0], held1[1], today, {})) +
                               ids(zefra::gsNeeds_PersonsTargetSql(unit, held1[0], held1[1], {}));
    ASSERT_FALSE(qualified.isEmpty());
    // Counts the word with its trailing space, so a title or heading containing it would upset the
    // number.
    EXPECT_EQ(text.count(QStringLiteral("Qualified ")), qualified.size());
    // Goes through all persons, not just the expected ones, so a person listed wrongly fails as
    // surely as one left out.
    for (const QString& id : column(QStringLiteral("SELECT p_person_id FROM tbl_zefra_persons"))) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(text.contains(idText(id)), behind.contains(id));
    }
    // The heading names the requirement with its need.
    EXPECT_TRUE(text.contains(held1[0] + QStringLiteral(" / ") + held1[1])) << text.toStdString();
    // The code followed by ' / ' is how a heading begins, so this shows that the unit's second
    // requirement stayed out.
    EXPECT_FALSE(text.contains(unheld1[0] + QStringLiteral(" / ")));
}
