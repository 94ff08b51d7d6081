/*
 * Checks the SQL that counts qualified persons, trainees and targets for training needs against a
 * plain computation in C++. SetUp fills the database with repeatable made-up rows and keeps a copy
 * of them in vectors; addNeed does the same for requirements. reference() loops over the vectors
 * to get the expected counts, and run() reads the same six columns from a query, so the two
 * results compare directly. Vectors and tables must stay in step wherever reference() is used. The
 * grid statement shows stored counts, so gNeeds_StoreCounts has to run before it is read.
 */
#include "foundation/AppDatabaseFixture.h"

#include "needs/NeedsQuery.h"
#include "platform/engine/Engine.h"
#include "reports/NeedsReportRows.h"

#include <QMap>

#include <array>
#include <vector>

using platform::engine::SqlFragment;
namespace eng = platform::engine;
using zefra::OrgUnitChoice;

namespace {

// A fixed day, so that the expiry dates in SetUp stay just before, on and just after it whenever
// the tests run.
const QDate kToday(2025, 6, 1);
// inUnit() skips a level that equals this text exactly, letter case included; a "(wildcard)" is
// compared there as an ordinary value.
const QString W = QStringLiteral("(Wildcard)");
// Gets no special treatment in inUnit(): it matches persons whose own level holds this text, as
// some in SetUp do.
const QString P = QStringLiteral("(Placeholder)");

struct Person {
    QString id, state;
    std::array<QString, 4> levels;
};
// One row of tbl_zefra_persons_quals. The type is "JOB" for a qualified person or "TRN" for a
// trainee, and an empty preferred stands for Null in the table.
struct Qual {
    QString person, type, code, risk, expires, preferred;
};
struct Target {
    QString person, code, risk, priority; // priority "-" for Null
};
// One requirement as addNeed stores it, with the unit in the letter case it was given.
struct Need {
    OrgUnitChoice unit;
    QString code, risk;
    int total;
};

using Counts = std::array<qlonglong, 6>; // the six computed columns in query order

// The rule written out plainly: the unit's persons, each qualification and target looked at once.
bool inUnit(const Person& p, const OrgUnitChoice& u)
{
    // The state is compared without regard to case, so persons of "id001" belong to "ID001".
    if (!u.allStates() && p.state.compare(u.state, Qt::CaseInsensitive) != 0)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        const QString& want = u.levels[i];
        if (want == W)
            continue;
        // A level is a pattern as soon as it holds one of these characters. "A#" is matched as in
        // Jet's LIKE, where # is one digit, and so takes in "A1"; "A%" holds none of them and is
        // compared as plain text.
        const bool pattern = want.contains(u'*') || want.contains(u'?') || want.contains(u'#') || want.contains(u'[');
        if (pattern ? !eng::jetLikeMatch(want, p.levels[i]) : p.levels[i].compare(want, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// The vectors mirror the tables row for row. GoogleTest builds a new fixture object for each test,
// so they start empty and SetUp fills them again.
class NeedsQueryTest : public AppDatabaseFixture {
protected:
    std::vector<Person> persons;
    std::vector<Qual> quals;
    std::vector<Target> targets;
    std::vector<Need> needs;

    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        sql("INSERT OR IGNORE INTO tbl_zefra_risk_types (risk_type) VALUES ('WF')");
        // Just these three positions exist in the jobs table; a requirement for any other code has
        // no title to join.
        for (const char* job : {"FFT1", "FFT2", "ENGB"})
            sql("INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type, job_title) VALUES (?, 'WF', ?)",
                {job, QStringLiteral("Title ") + QLatin1String(job)});
        // The rows differ in small ways that a wrong comparison would mix up: another second
        // level, placeholders, pattern characters, a quote, and a last row equal to the first but
        // for its letter case.
        const QString units[][5] = {{"ID001", "A", "B", "C", "D"},       {"ID001", "A", "X", "C", "D"},
                                    {"ID001", "A", "B", P, P},           {"ID001", "A", "Q", P, P},
                                    {"CA002", "A", "B", "C", "D"},       {"ID001", "A1", "B", "C", "D"},
                                    {"ID001", "A#", "B", "C", "D"},      {"ID001", "A%", "B", "C", "D"},
                                    {"ID001", "O'Brien", "B", "C", "D"}, {"id001", "a", "b", "c", "d"}};
        const QString jobs[] = {"FFT1", "FFT2", "ENGB"};
        // Dates on both sides of kToday, some with a time of day. As only the day counts,
        // "2025-06-02 00:00:00" is still current while "2025-06-01 23:59:00" has expired.
        const QString expiries[] = {"2025-06-02", "2025-06-01", "2025-05-31", "2030-01-01", "2025-06-02 00:00:00",
                                    "2025-06-01 23:59:00"};
        // A fixed seed gives the same persons, qualifications and targets on every run. The tests
        // assert that some counts are above zero and that a unit has at least seven persons, so a
        // changed seed, list or number of draws can break them.
        unsigned seed = 7;
        auto next = [&seed](unsigned n) {
            // Unsigned arithmetic wraps by definition, so the sequence doesn't depend on the
            // platform where unsigned has 32 bits. The upper bits are used because the low ones of
            // such a generator repeat quickly.
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        for (int i = 0; i < 60; ++i) {
            const auto& u = units[next(std::size(units))];
            // The number is padded to eight digits behind a leading 1: i = 7 gives 100000007.
            Person p{QStringLiteral("1%1").arg(i, 8, 10, QLatin1Char('0')), u[0], {u[1], u[2], u[3], u[4]}};
            persons.push_back(p);
            sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, "
                "p_org_level2, p_org_level3, p_org_level4) VALUES (?, 'Last', 'First', ?, ?, ?, ?, ?)",
                {p.id, p.state, p.levels[0], p.levels[1], p.levels[2], p.levels[3]});
            for (const QString& job : jobs) {
                for (const char* type : {"JOB", "TRN"}) {
                    // About a third of the combinations are left out, so persons differ in what
                    // they hold. A person has at most one row for each position and type.
                    if (next(3) == 0)
                        continue;
                    // About a third each get "1", "2" and nothing. The empty text becomes Null
                    // through NULLIF in the insert below.
                    const QString preferred = next(3) == 0 ? QStringLiteral("1") : next(2) ? QStringLiteral("2") : QString();
                    Qual q{p.id, QLatin1String(type), job, QStringLiteral("WF"), expiries[next(std::size(expiries))], preferred};
                    quals.push_back(q);
                    // The effective date lies after kToday, and reference() doesn't look at it. A
                    // statement that filtered on it would lose these rows and disagree.
                    sql("INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type, "
                        "pq_effective_date, pq_expiration_date, pq_preferrred_position) VALUES (?, ?, ?, ?, '2030-01-01', ?, "
                        "NULLIF(?, ''))",
                        {q.person, q.type, q.code, q.risk, q.expires, q.preferred});
                }
                if (next(2) == 0) {
                    // Both an empty priority and Null ("-") occur, and both must count as not
                    // priority 1. In SQL a bare comparison with Null is neither true nor false, so
                    // such rows are easily lost.
                    const char* priorities[] = {"1", "2", "", "-"};
                    Target t{p.id, job, QStringLiteral("WF"), QLatin1String(priorities[next(4)])};
                    targets.push_back(t);
                    sql("INSERT INTO tbl_zefra_persons_targets (ptar_person_id, ptar_job_code, ptar_job_risk_type, "
                        "ptar_target_created_date, ptar_priority) VALUES (?, ?, ?, '2025-01-01', ?)",
                        {t.person, t.code, t.risk, t.priority == u"-" ? QVariant() : QVariant(t.priority)});
                }
            }
        }
    }

    // Writes the requirement to the vector and to the table, in the same order. Changing one alone
    // makes reference() disagree with the queries.
    void addNeed(const OrgUnitChoice& unit, const QString& code, int total, const QString& risk = QStringLiteral("WF"))
    {
        needs.push_back({unit, code, risk, total});
        sql("INSERT INTO tbl_zefra_training_needs (tn_state_nwcg, tn_org_level1, tn_org_level2, tn_org_level3, "
            "tn_org_level4, tn_job_code, tn_risk_type, tn_total_needs) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {unit.state, unit.levels[0], unit.levels[1], unit.levels[2], unit.levels[3], code, risk, total});
    }

    // Requirement rows in insertion order (= rowid order) with their counts, worked out by loops.
    QList<Counts> reference(const OrgUnitChoice& unit, const QDate& today = kToday) const
    {
        QList<Counts> out;
        // Requirements are matched to the chosen unit without regard to case and as plain text: a
        // wildcard level here means a requirement stored with that wildcard, not one for any
        // value.
        auto sameUnit = [](const OrgUnitChoice& a, const OrgUnitChoice& b) {
            if (a.state.compare(b.state, Qt::CaseInsensitive) != 0)
                return false;
            for (size_t i = 0; i < 4; ++i)
                if (a.levels[i].compare(b.levels[i], Qt::CaseInsensitive) != 0)
                    return false;
            return true;
        };
        // Gives a copy, or an empty Person for an unknown id.
        auto personOf = [this](const QString& id) {
            for (const Person& p : persons)
                if (p.id == id)
                    return p;
            return Person{};
        };
        for (const Need& n : needs) {
            if (!sameUnit(n.unit, unit))
                continue;
            Counts c{};
            for (const Qual& q : quals) {
                // The first ten characters are the day, and ISO dates sort as text in date order.
                // With <= a qualification that expires today is already out. Persons are tested
                // against the unit asked for, not the requirement's stored unit, which matters
                // when the two differ in case.
                if (q.code != n.code || q.risk != n.risk || q.expires.left(10) <= today.toString(Qt::ISODate) ||
                    !inUnit(personOf(q.person), unit))
                    continue;
                if (q.type == u"JOB") {
                    ++c[0];
                    // The holders with preference 1 are a part of the qualified, so such a row
                    // adds to both counts.
                    if (q.preferred == u"1")
                        ++c[2];
                } else {
                    ++c[5];
                }
            }
            for (const Target& t : targets) {
                if (t.code != n.code || t.risk != n.risk || !inUnit(personOf(t.person), unit))
                    continue;
                ++c[4];
                // Empty and Null priorities land here too, since anything but "1" counts.
                if (t.priority != u"1")
                    ++c[1];
            }
            // Only first-preference holders reduce the need, and the result may fall below zero: a
            // total of 5 with 7 holders gives -2.
            c[3] = n.total - c[2];
            out << c;
        }
        return out;
    }

    // Rows are kept in the order the query gives them, so the comparison with reference() also
    // checks that order.
    static QList<Counts> run(const SqlFragment& query)
    {
        QList<Counts> out;
        eng::Recordset rs = zefra::gdbApplication.openRecordset(query, eng::dbOpenSnapshot);
        for (; !rs.eof(); rs.moveNext()) {
            Counts c{};
            // The names stand in the index order that reference() fills, and reordering either
            // side breaks the comparisons. A Null reads as 0 here; telling the two apart takes
            // isNull on the recordset itself.
            const char* names[] = {"xTotal_Qualified",        "xTotal_Priority1_Not", "xTotal_Priority1", "xNeedToTrain",
                                   "xTotal_PositionAsTarget", "xTotal_QualAsTrainee"};
            for (size_t i = 0; i < 6; ++i)
                c[i] = rs.value(QLatin1String(names[i])).toLongLong();
            out << c;
        }
        return out;
    }
};

OrgUnitChoice unit(const QString& s, const QString& l1, const QString& l2, const QString& l3, const QString& l4)
{
    return OrgUnitChoice{s, {l1, l2, l3, l4}};
}

// Every kind of unit: codes, wildcards, every state, pattern and quote characters.
QList<OrgUnitChoice> unitCases();

// The grouped statement, the correlated form and the plain loops agree for every kind of unit.
TEST_F(NeedsQueryTest, CountsMatchThePlainComputation)
{
    const QList<OrgUnitChoice> units = unitCases();
    // The requirements of all units go in before the first comparison, so a statement that picks
    // up another unit's rows gives too many and fails.
    for (const OrgUnitChoice& u : units) {
        addNeed(u, QStringLiteral("FFT1"), 5);
        addNeed(u, QStringLiteral("ENGB"), 1);
    }
    // A total of 0 makes Need To Train zero or negative, and gives this unit a third row.
    addNeed(unit("ID001", "A", "B", "C", "D"), QStringLiteral("FFT2"), 0);
    for (const OrgUnitChoice& u : units) {
        SCOPED_TRACE(qPrintable(u.state + u'|' + u.levels[0] + u'|' + u.levels[1] + u'|' + u.levels[2]));
        const QList<Counts> expected = reference(u);
        // Without this, two empty lists would compare as equal and prove nothing.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(run(zefra::gsNeeds_CountsSql(u, kToday, {})), expected);
        EXPECT_EQ(run(zefra::gsNeeds_CorrelatedCountsSql(u, kToday)), expected);
        // The grid reads what this call stores for the unit, so it must come first.
        zefra::gNeeds_StoreCounts(zefra::gdbApplication, u, kToday, {});
        EXPECT_EQ(run(zefra::gsNeeds_GridSql(u)), expected);
    }
}

// The training-needs reports count every unit's requirements at once, each against the persons of its
// own unit: they give the screen's counts for every kind of unit, and the detail lists as many persons
// of each standing as the counts say.
TEST_F(NeedsQueryTest, ReportRowsGiveTheScreensCounts)
{
    const QList<OrgUnitChoice> units = unitCases();
    for (const OrgUnitChoice& u : units) {
        addNeed(u, QStringLiteral("FFT1"), 5);
        addNeed(u, QStringLiteral("ENGB"), 1);
    }
    for (const OrgUnitChoice& u : units) {
        SCOPED_TRACE(qPrintable(u.state + u'|' + u.levels[0] + u'|' + u.levels[1] + u'|' + u.levels[2]));
        const QList<Counts> expected = reference(u);
        // One row for each position added above. No two units are equal apart from case, so none
        // takes another's rows.
        ASSERT_EQ(expected.size(), 2);
        SqlFragment summary("SELECT * FROM (");
        summary += zefra::gsRptNeeds_SummaryRows(zefra::gsNeeds_UnitRowsWhere(u), {}, kToday);
        // Ordering by row id gives insertion order, the order of reference().
        summary.append(QStringLiteral(") ORDER BY xRowId"));
        EXPECT_EQ(run(summary), expected);
        // In SQLite a comparison gives 1 or 0, so each SUM counts the rows of one kind.
        SqlFragment detail("SELECT xRowId, SUM(person_kind = 'Qualified'), SUM(person_kind = 'Trainee'), "
                           "SUM(person_kind = 'Target') FROM (");
        detail += zefra::gsRptNeeds_DetailRows(zefra::gsNeeds_UnitRowsWhere(u), {}, kToday);
        detail.append(QStringLiteral(") GROUP BY xRowId ORDER BY xRowId"));
        eng::Recordset rs = zefra::gdbApplication.openRecordset(detail, eng::dbOpenSnapshot);
        // Each requirement must give a group, even one without persons, or the recordset falls out
        // of step with the expected rows. Columns 1 to 3 hold qualified, trainees and targets,
        // which are counts 0, 5 and 4.
        for (const Counts& c : expected) {
            ASSERT_FALSE(rs.eof());
            EXPECT_EQ(rs.value(1).toLongLong(), c[0]);
            EXPECT_EQ(rs.value(2).toLongLong(), c[5]);
            EXPECT_EQ(rs.value(3).toLongLong(), c[4]);
            rs.moveNext();
        }
        EXPECT_TRUE(rs.eof());
    }
}

// A requirement stored in another letter case than the unit chosen is the chosen unit's, and so are
// the persons counted for it: a level stored as "(wildcard)" counts every value as the chosen
// "(Wildcard)" does, on the grid as in the person lists. The reports, which count each requirement
// against its unit as stored, keep to that.
TEST_F(NeedsQueryTest, RequirementStoredInOtherCaseCountsTheChosenUnitsPersons)
{
    const struct {
        OrgUnitChoice stored, chosen;
    } cases[] = {
        {unit("ID001", "(wildcard)", W, W, W), unit("ID001", W, W, W, W)},
        {unit("id001", "a", "(WILDCARD)", "(placeholder)", P), unit("ID001", "A", W, P, P)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.stored.state + u'|' + c.stored.levels[0] + u'|' + c.stored.levels[1]));
        // Table and vector are emptied together, so each case has a single requirement in both.
        sql("DELETE FROM tbl_zefra_training_needs");
        needs.clear();
        addNeed(c.stored, QStringLiteral("FFT1"), 2);
        const QList<Counts> expected = reference(c.chosen);
        ASSERT_EQ(expected.size(), 1);
        // The chosen unit must really have persons. If its counts were zero, a query that took
        // "(wildcard)" as an ordinary value would pass unnoticed.
        ASSERT_GT(expected[0][0], 0);
        ASSERT_GT(expected[0][4], 0);
        EXPECT_EQ(run(zefra::gsNeeds_CountsSql(c.chosen, kToday, {})), expected);
        zefra::gNeeds_StoreCounts(zefra::gdbApplication, c.chosen, kToday, {});
        EXPECT_EQ(run(zefra::gsNeeds_GridSql(c.chosen)), expected);
        EXPECT_EQ(run(zefra::gsNeeds_CorrelatedCountsSql(c.chosen, kToday)), expected);
        SqlFragment summary("SELECT * FROM (");
        summary += zefra::gsRptNeeds_SummaryRows(zefra::gsNeeds_UnitRowsWhere(c.chosen), {}, kToday);
        summary.append(QStringLiteral(")"));
        // No person has a level called "(wildcard)" in any case, so reference() for the stored
        // unit finds nobody and leaves the full need: 0, 0, 0, 2, 0, 0.
        EXPECT_EQ(run(summary), reference(c.stored)) << "the report counts the unit as stored";
    }
}

QList<OrgUnitChoice> unitCases()
{
    return {
        unit("ID001", "A", "B", "C", "D"),      // codes only
        unit("ID001", "A", W, P, P),            // a wildcard level with placeholders after it
        unit("*", W, W, W, W),                  // every person of every state
        unit("ID001", "A#", "B", "C", "D"),     // a stored code keeps its pattern meaning
        unit("ID001", "A%", "B", "C", "D"),     // "%" is no pattern character
        unit("ID001", "O'Brien", "B", "C", "D"), // a quote is only a value
        unit("CA002", W, W, W, W),
    };
}

// Requirement 5 against three #1 holders and two at preference 2 needs 2 more; against seven #1
// holders it is over by 2. Only qualifications expiring after today count.
TEST_F(NeedsQueryTest, NeedToTrainAndExpiry)
{
    // These deletes reach the tables but not the vectors, so reference() no longer fits and the
    // expected numbers are written out in the cases.
    sql("DELETE FROM tbl_zefra_persons_quals");
    sql("DELETE FROM tbl_zefra_persons_targets");
    const OrgUnitChoice u = unit("ID001", "A", "B", "C", "D");
    addNeed(u, QStringLiteral("FFT1"), 5);
    QStringList inUnitIds;
    for (const Person& p : persons)
        if (inUnit(p, u))
            inUnitIds << p.id;
    // The longest case gives seven persons one qualification each, and inUnitIds is indexed that
    // far below.
    ASSERT_GE(inUnitIds.size(), 7);
    struct Case {
        QStringList preferences; // one current 'JOB' row each
        QString expires;
        qlonglong qualified, first, needToTrain;
    };
    // With a total of 5: three first-preference holders leave 2, seven leave -2, and none leaves
    // all 5. The last two cases hold preference 1 but have expired, so they count neither as
    // qualified nor as first.
    const Case cases[] = {
        {{"1", "1", "1", "2", "2"}, "2025-06-02", 5, 3, 2},
        {{"1", "1", "1", "1", "1", "1", "1"}, "2025-06-02", 7, 7, -2},
        {{"1", "1"}, "2025-06-01", 0, 0, 5}, // expiring today
        {{"1"}, "2025-05-31", 0, 0, 5},
    };
    for (const Case& c : cases) {
        sql("DELETE FROM tbl_zefra_persons_quals");
        for (qsizetype i = 0; i < c.preferences.size(); ++i)
            sql("INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type, "
                "pq_effective_date, pq_expiration_date, pq_preferrred_position) VALUES (?, 'JOB', 'FFT1', 'WF', "
                "'2020-01-01', ?, ?)",
                {inUnitIds[i], c.expires, c.preferences[i]});
        const QList<Counts> got = run(zefra::gsNeeds_CountsSql(u, kToday, {}));
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0][0], c.qualified);
        EXPECT_EQ(got[0][2], c.first);
        EXPECT_EQ(got[0][3], c.needToTrain);
    }
}

// A requirement deleted and another added in the same opening may share a row id: the grid shows
// no counts for a position not counted yet, never the deleted one's, and Need To Train follows a
// changed total at once.
TEST_F(NeedsQueryTest, StoredCountsFollowThePositionNotTheRowId)
{
    // SQLite, in a table without AUTOINCREMENT, gives a new row the highest row id plus one.
    // Adding FFT1 last therefore lets its id be taken again once it is deleted.
    const OrgUnitChoice u = unit("ID001", "A", W, P, P);
    addNeed(u, QStringLiteral("ENGB"), 1);
    addNeed(u, QStringLiteral("FFT1"), 5);
    const QList<Counts> counted = reference(u);
    // The deleted position must have a count above zero, so that a leftover shown for the new one
    // could be told from an empty result.
    ASSERT_GT(counted[1][0], 0);
    zefra::gNeeds_StoreCounts(zefra::gdbApplication, u, kToday, {});
    const qlonglong lastId =
        zefra::gdbApplication.lookup(SqlFragment("SELECT rowid FROM tbl_zefra_training_needs WHERE tn_job_code = 'FFT1'")).toLongLong();
    sql("DELETE FROM tbl_zefra_training_needs WHERE tn_job_code = 'FFT1'");
    addNeed(u, QStringLiteral("FFT2"), 4);
    // Makes sure that the id really was reused; otherwise the checks below would not touch the
    // case at all.
    ASSERT_EQ(zefra::gdbApplication.lookup(SqlFragment("SELECT rowid FROM tbl_zefra_training_needs WHERE tn_job_code = 'FFT2'"))
                  .toLongLong(),
              lastId);
    // The total changes after the counts were stored and they are not stored again. The grid must
    // therefore work out the need from the current total and the stored holders: 3 minus
    // counted[0][2].
    sql("UPDATE tbl_zefra_training_needs SET tn_total_needs = 3 WHERE tn_job_code = 'ENGB'");
    eng::Recordset rs = zefra::gdbApplication.openRecordset(zefra::gsNeeds_GridSql(u) + SqlFragment(" ORDER BY n.rowid"),
                                                            eng::dbOpenSnapshot);
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value(QStringLiteral("xTotal_Qualified")).toLongLong(), counted[0][0]);
    EXPECT_EQ(rs.value(QStringLiteral("xNeedToTrain")).toLongLong(), 3 - counted[0][2]);
    rs.moveNext();
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value(QStringLiteral("tn_job_code")).toString(), QStringLiteral("FFT2"));
    // Null is asked for directly, because a 0 would claim that the position had been counted. Need
    // To Train is empty too, though the total of 4 is known.
    for (const char* c : {"xTotal_Qualified", "xTotal_Priority1_Not", "xTotal_Priority1", "xNeedToTrain",
                          "xTotal_PositionAsTarget", "xTotal_QualAsTrainee"})
        EXPECT_TRUE(rs.value(QLatin1String(c)).isNull()) << c;
}

// A requirement whose position left the jobs table drops out of the analysis; the requirements
// screen still lists it (title and area empty) so that it can be corrected.
TEST_F(NeedsQueryTest, UnknownPositionDropsOutOfTheAnalysis)
{
    const OrgUnitChoice u = unit("ID001", "A", "B", "C", "D");
    addNeed(u, QStringLiteral("FFT1"), 2);
    // SetUp puts no such code in the jobs table, and the insert is still accepted.
    addNeed(u, QStringLiteral("GONE"), 3);
    zefra::gNeeds_StoreCounts(zefra::gdbApplication, u, kToday, {});
    // Turns each row into "code|title", where a Null title reads as empty, and checks that the
    // recordset can be edited. The order by code puts FFT1 before GONE.
    auto rows = [](const SqlFragment& query) {
        eng::Recordset rs = zefra::gdbApplication.openRecordset(query + SqlFragment(" ORDER BY n.tn_job_code"), eng::dbOpenDynaset);
        QStringList out;
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(QStringLiteral("tn_job_code")).toString() + u'|' + rs.value(QStringLiteral("job_title")).toString();
        EXPECT_TRUE(rs.updatable());
        return out;
    };
    EXPECT_EQ(rows(zefra::gsNeeds_GridSql(u)), QStringList{"FFT1|Title FFT1"});
    // Passing false keeps requirements without a matching job, so GONE appears with nothing after
    // the bar.
    EXPECT_EQ(rows(zefra::gsNeeds_GridSql(u, false)), QStringList({"FFT1|Title FFT1", "GONE|"}));
}

// The person lists show exactly the persons behind the counts.
TEST_F(NeedsQueryTest, PersonListsMatchTheCounts)
{
    const OrgUnitChoice u = unit("ID001", "A", W, P, P);
    addNeed(u, QStringLiteral("FFT2"), 4);
    // Only one requirement was added, so its counts are the first and sole row.
    const Counts c = reference(u).at(0);
    auto count = [](const SqlFragment& q) {
        eng::Recordset rs = zefra::gdbApplication.openRecordset(q, eng::dbOpenSnapshot);
        int n = 0;
        for (; !rs.eof(); rs.moveNext())
            ++n;
        return n;
    };
    // The counts are of rows, not of distinct persons. The two agree here because SetUp gives a
    // person at most one row of each type, and one target, for a position.
    EXPECT_EQ(count(zefra::gsNeeds_PersonsQualifiedSql(u, "JOB", "FFT2", "WF", kToday, {})), c[0]);
    EXPECT_EQ(count(zefra::gsNeeds_PersonsQualifiedSql(u, "TRN", "FFT2", "WF", kToday, {})), c[5]);
    EXPECT_EQ(count(zefra::gsNeeds_PersonsTargetSql(u, "FFT2", "WF", {})), c[4]);
}

} // namespace
