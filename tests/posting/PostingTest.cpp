/*
 * Runs the posting functions for fitness and incidents directly on the database. SetUp pins the
 * clock and stores five persons who start with the same certifier, dates and modifier, so any
 * change shows against one known text. The tests call the person query, the expiration rule, the
 * propagation or the incident delete, and read the outcome back with ids(), row() or a count.
 * Propagation and the delete are also made to fail, to see that no part of their work stays
 * behind.
 */
#include "foundation/AppDatabaseFixture.h"

#include "foundation/Globals.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"
#include "posting/FitnessRules.h"
#include "posting/frmPostExperience.h"

using platform::engine::SqlFragment;
using platform::runtime::Clock;

namespace {

class PostingTest : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        // Clock::now() gives this moment in the tests, whatever day they run.
        Clock::set(QDateTime(QDate(2025, 6, 1), QTime(10, 0)));
        // Codes that later rows name: jobs and incidents use 'WF', persons 'Old Cert'. They go in
        // first because the database checks references.
        sql("INSERT INTO tbl_zefra_risk_types (risk_type) VALUES ('WF')");
        sql("INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type) VALUES ('FFT1', 'WF')");
        sql("INSERT INTO tbl_zefra_certifiers (certifier_name) VALUES ('Old Cert'), ('New Cert')");
        // A level that exists but has no period; PropagationFailureWritesNothing uses it to make a
        // row fail.
        sql("INSERT INTO tbl_zefra_fitness_levels (fitness_code, fitness_period) VALUES ('X', NULL)");
        // Columns: id, last name, level one, level two, fitness level. An empty level is stored as
        // NULL by the NULLIF below, so 100000004 has none.
        const char* persons[][5] = {{"100000001", "Abel", "A", "B", "A"},
                                    {"100000002", "Baker", "A", "(Placeholder)", "M"},
                                    {"100000003", "Cole", "B", "B", "N"},
                                    {"100000004", "Dunn", "A", "B", ""},
                                    {"100000005", "O'Hara", "A", "B", "L"}};
        for (const auto& p : persons)
            sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, "
                "p_org_level2, p_org_level3, p_org_level4, p_fitness_level, p_fitness_certifier, "
                "p_fitness_effective_date, p_fitness_expiration_date, p_modified_by) "
                "VALUES (?, ?, 'F', 'ID001', ?, ?, 'C', 'D', NULLIF(?, ''), 'Old Cert', '2020-01-01', '2021-01-01', 'old')",
                {p[0], p[1], p[2], p[3], p[4]});
    }
    void TearDown() override
    {
        // The clock was set through a static call, so the pinned time would carry over into later
        // tests.
        Clock::useRealTime();
        AppDatabaseFixture::TearDown();
    }
    // Four columns joined by '|', so one comparison covers them all. In SQL a NULL in any of them
    // makes the whole text NULL, so a row with a cleared certifier cannot be read this way.
    QString row(const QString& id)
    {
        return zefra::gdbApplication
            .lookup(SqlFragment("SELECT p_fitness_certifier || '|' || p_fitness_effective_date || '|' || "
                                "p_fitness_expiration_date || '|' || p_modified_by FROM tbl_zefra_persons WHERE p_person_id = ?",
                                {id}))
            .toString();
    }
    // The loop has no moveFirst(): it counts on the recordset opening on its first row. The ids
    // come in the order of the query.
    QStringList ids(const SqlFragment& query)
    {
        QStringList out;
        platform::engine::Recordset rs = zefra::gdbApplication.openRecordset(query, platform::engine::dbOpenSnapshot);
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(QStringLiteral("p_person_id")).toString();
        return out;
    }
};

// The unit's persons: "*" states and "(Wildcard)" levels match everything, other texts only
// themselves (a quote or a pattern character included).
TEST_F(PostingTest, PersonsOfTheUnit)
{
    using zefra::OrgUnitChoice;
    const QString W = QStringLiteral("(Wildcard)");
    const QString P = QStringLiteral("(Placeholder)");
    struct Case {
        OrgUnitChoice unit;
        QStringList expected;
    };
    // Each unit is a state and four levels. {"A", W, W, W} drops only 100000003, whose level one
    // is B; adding B at level two also drops 100000002, who has "(Placeholder)" there. That text
    // matches as itself, and a "*" given as a level matches nobody.
    const Case cases[] = {
        {{"ID001", {"A", "B", "C", "D"}}, {"100000001", "100000004", "100000005"}},
        {{"ID001", {"A", W, W, W}}, {"100000001", "100000002", "100000004", "100000005"}},
        {{"**", {W, W, W, W}}, {"100000001", "100000002", "100000003", "100000004", "100000005"}},
        {{"ID001", {"A", P, "C", "D"}}, {"100000002"}},
        {{"ID002", {W, W, W, W}}, {}},
        {{"ID001", {"A", "*", "C", "D"}}, {}},
        {{"ID001' OR 'a'='a", {W, W, W, W}}, {}},
    };
    for (const Case& c : cases) {
        SqlFragment sql = zefra::gsFitness_PersonsSql(c.unit, {});
        // The expected lists are compared in order, so the query needs a fixed one.
        sql.append(QStringLiteral(" ORDER BY p_person_id"));
        EXPECT_EQ(ids(sql), c.expected) << c.unit.state.toStdString() << c.unit.levels[1].toStdString();
    }
}

TEST_F(PostingTest, FitnessExpirationByMonths)
{
    // 31 January plus one month has no day 31 to land on and falls back to the last of February,
    // the 29th in the leap year 2004. Twelve months keep the day, and zero months give the date
    // itself.
    EXPECT_EQ(zefra::gdFitness_Expiration(QDate(2004, 1, 31), 1), QDate(2004, 2, 29));
    EXPECT_EQ(zefra::gdFitness_Expiration(QDate(2004, 1, 31), 12), QDate(2005, 1, 31));
    EXPECT_EQ(zefra::gdFitness_Expiration(QDate(2004, 1, 31), 0), QDate(2004, 1, 31));
}

// Propagation, row by row in one transaction: the source is skipped, each row's expiration follows
// its own level (12 months without one), a row whose level is unknown is left whole.
TEST_F(PostingTest, PropagationTableOfCases)
{
    // A level the table no longer holds (written past the engine's reference check).
    zefra::gdbApplication.executeScript(
        "PRAGMA foreign_keys = OFF; UPDATE tbl_zefra_persons SET p_fitness_level = 'Q' WHERE p_person_id = '100000005'; "
        "PRAGMA foreign_keys = ON;");
    // The source, 100000002, is in the selection on purpose: the function has to leave it out
    // itself.
    const QStringList selected{"100000001", "100000002", "100000003", "100000004", "100000005"};
    const QDateTime now = Clock::now();

    auto cert = zefra::gFitness_Propagate(zefra::gdbApplication, zefra::PropagateWhat::Certifier, "New Cert", "100000002",
                                          selected, "poster", now);
    // Five selected less the source. 100000005 counts too, since a certifier needs no period and
    // its unknown level does not matter here.
    EXPECT_EQ(cert.written, 4);
    EXPECT_EQ(row("100000001"), "New Cert|2020-01-01|2021-01-01|poster");
    EXPECT_EQ(row("100000002"), "Old Cert|2020-01-01|2021-01-01|old");

    auto eff = zefra::gFitness_Propagate(zefra::gdbApplication, zefra::PropagateWhat::EffectiveDate, QDate(2024, 1, 31),
                                         "100000002", selected, "poster", now);
    // Five less the source and less 100000005, whose level 'Q' gives no period. Only the latter is
    // listed as skipped; the source is passed over without mention.
    EXPECT_EQ(eff.written, 3);
    EXPECT_EQ(eff.skipped, QStringList{"100000005"});
    // The state after both calls: the certifier comes from the first, the dates from the second.
    // 100000005 therefore has the new certifier beside its old dates.
    const std::pair<const char*, const char*> expected[] = {
        {"100000001", "New Cert|2024-01-31|2025-01-31|poster"}, // A: 12 months
        {"100000002", "Old Cert|2020-01-01|2021-01-01|old"},    // the source
        {"100000003", "New Cert|2024-01-31|2024-01-31|poster"}, // N: 0 months
        {"100000004", "New Cert|2024-01-31|2025-01-31|poster"}, // no level: 12 months
        {"100000005", "New Cert|2020-01-01|2021-01-01|poster"}, // unknown level: dates untouched
    };
    for (const auto& [id, after] : expected)
        EXPECT_EQ(row(id), after) << id;

    // Nothing to write but the source: nothing changes.
    EXPECT_EQ(zefra::gFitness_Propagate(zefra::gdbApplication, zefra::PropagateWhat::Certifier, QVariant(), "100000001",
                                        {"100000001"}, "x", now)
                  .written,
              0);
    // An empty certifier clears every selected row's.
    zefra::gFitness_Propagate(zefra::gdbApplication, zefra::PropagateWhat::Certifier, QVariant(), "", {"100000003"}, "x", now);
    // Read from the column itself, since row() would give no text for a NULL certifier.
    EXPECT_TRUE(zefra::gdbApplication
                    .lookup(SqlFragment("SELECT p_fitness_certifier FROM tbl_zefra_persons WHERE p_person_id = '100000003'"))
                    .isNull());
}

// A failure part-way leaves every selected person as before.
TEST_F(PostingTest, PropagationFailureWritesNothing)
{
    // 'X' is a known level with a NULL period. That raises an error, unlike a level the table
    // lacks, which is skipped, and a person without a level, who gets 12 months.
    sql("UPDATE tbl_zefra_persons SET p_fitness_level = 'X' WHERE p_person_id = '100000004'");
    EXPECT_THROW(zefra::gFitness_Propagate(zefra::gdbApplication, zefra::PropagateWhat::EffectiveDate, QDate(2024, 1, 31),
                                           "", {"100000001", "100000004", "100000005"}, "poster", Clock::now()),
                 platform::engine::RaisedError);
    // 100000001 stands before the failing person in the selection, so its old values show that
    // nothing written ahead of the error remains.
    EXPECT_EQ(row("100000001"), "Old Cert|2020-01-01|2021-01-01|old");
}

// The incident and its experience rows go together: when the incident cannot be deleted its rows
// stay too.
TEST_F(PostingTest, IncidentDeleteIsOneTransaction)
{
    // The number holds quotes and a condition that is true for every row. Pasted into the SQL text
    // it would match 'KEEP' as well; bound as a value it matches only itself.
    const QString number = QStringLiteral("x' OR 'a'='a");
    sql("INSERT INTO tbl_zefra_incidents (incident_no, incident_name, incident_risk_type, incident_start_date) "
        "VALUES (?, 'Quoted', 'WF', '2025-05-01'), ('KEEP', 'Kept', 'WF', '2025-05-01')",
        {number});
    sql("INSERT INTO tbl_zefra_persons_experience (pe_person_id, pe_exp_type, pe_job_code, pe_job_risk_type, "
        "pe_incident_no, pe_experience_date, pe_evaluation) VALUES ('100000001', 'JOB', 'FFT1', 'WF', ?, '2025-05-01', 'S'), "
        "('100000003', 'JOB', 'FFT1', 'WF', ?, '2025-05-01', 'S'), ('100000001', 'JOB', 'FFT1', 'WF', 'KEEP', '2025-05-01', 'S')",
        {number, number});
    // Counts the rows of all incidents: two for the quoted number and one for 'KEEP', so 3 before
    // the delete and 1 after it.
    auto count = [] {
        return zefra::gdbApplication.lookup(SqlFragment("SELECT count(*) FROM tbl_zefra_persons_experience")).toInt();
    };

    // The trigger blocks only the delete of the incident; the experience rows could still go. A
    // count of 3 after the error therefore shows they were kept with it.
    zefra::gdbApplication.executeScript("CREATE TEMP TRIGGER refuse BEFORE DELETE ON tbl_zefra_incidents "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_THROW(zefra::gIncident_DeleteWithExperience(number), platform::engine::RaisedError);
    EXPECT_EQ(count(), 3);
    // The same call has to succeed once the trigger is gone.
    zefra::gdbApplication.executeScript("DROP TRIGGER refuse;");
    zefra::gIncident_DeleteWithExperience(number);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(zefra::gdbApplication.lookup(SqlFragment("SELECT count(*) FROM tbl_zefra_incidents")).toInt(), 1);
}

} // namespace
