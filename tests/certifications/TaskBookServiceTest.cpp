/*
 * Runs the task book service against a test database and reads the tables back to see what it
 * wrote. The fixture inserts one person and the positions, and its helpers add a qualification row
 * or return the person's qualifications as a single string. The tests follow a task book through
 * its life: creating the trainee row, certifying it, adding and removing the target position, and
 * deleting the book. Questions to the user are replaced by callbacks that count their calls, so a
 * test can also tell when none was asked.
 */
#include "foundation/AppDatabaseFixture.h"

#include "certifications/TaskBookService.h"
#include "platform/engine/Engine.h"

using platform::engine::SqlFragment;
using zefra::TaskBookFacts;

namespace {

// One person (an apostrophe in the id: every value is bound) training for ENGB/WF, a position with
// a 3-year period and a second risk type.
class TaskBookServiceTest : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        sql("INSERT INTO tbl_zefra_risk_types (risk_type) VALUES ('WF'), ('PF')");
        // ENGB has a second risk type and FFT2 has not, which is what the count of other risk
        // types tests below.
        sql("INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type, job_cert_period) VALUES ('ENGB', 'WF', 3), ('ENGB', 'PF', 2), "
            "('FFT2', 'WF', 5)");
        sql("INSERT INTO tbl_zefra_certifiers (certifier_name) VALUES ('Pat Lee')");
        sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, p_org_level2, "
            "p_org_level3, p_org_level4) VALUES (?, 'Hale', 'Ann', 'ID001', 'A', 'B', 'C', 'D')",
            {f.personId});
    }
    // Adds a row for ENGB/WF, the position in f. The stamps are set to 'old' so that a test can
    // see which of them the service rewrites. The certifier is left out and reads back as empty.
    void qual(const QString& type, const QVariant& effective, const QVariant& expiration, const QVariant& comment = {})
    {
        sql("INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type, pq_effective_date, "
            "pq_expiration_date, pq_comments, pq_created_by, pq_modified_by) VALUES (?, ?, 'ENGB', 'WF', ?, ?, ?, 'old', 'old')",
            {f.personId, type, effective, expiration, comment});
    }
    // Gives each row as type, effective, expiration, certifier, created by and modified by, sorted
    // by type so that JOB comes before TRN. The columns that may be null go through ifnull because
    // in SQLite joining text with null gives null, and group_concat would then leave out the whole
    // row. Without rows the result is an empty string.
    QString quals()
    {
        return zefra::gdbApplication
            .lookup(SqlFragment("SELECT group_concat(x, ';') FROM (SELECT pq_qual_type || '|' || date(pq_effective_date) || '|' || "
                                "date(pq_expiration_date) || '|' || ifnull(pq_certifier, '') || '|' || ifnull(pq_created_by, '') || '|' || "
                                "ifnull(pq_modified_by, '') AS x FROM tbl_zefra_persons_quals WHERE pq_person_id = ? ORDER BY pq_qual_type)",
                                {f.personId}))
            .toString();
    }
    int count(const char* table)
    {
        // A table name cannot be bound as a parameter, so it is joined into the statement. Pass
        // only fixed names.
        return zefra::gdbApplication.lookup(SqlFragment(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table))).toInt();
    }

    // Person, position code, risk type, initiated date, certifier, certification date. A trainee
    // row starts on the initiated date, a qualified one on the certification date.
    TaskBookFacts f{"O'1000001", "ENGB", "WF", QDate(2025, 2, 1), "Pat Lee", QDate(2026, 2, 1)};
    // Passed to the service in place of the real time, so the stamps it writes can be compared to
    // the second.
    const QDateTime now{QDate(2026, 3, 15), QTime(10, 0)};
};

} // namespace

TEST_F(TaskBookServiceTest, AlreadyQualifiedOnlyByAJobRowExpiringAfterToday)
{
    const QDate today(2026, 3, 15);
    struct Case {
        const char* type;
        QVariant expiration;
        bool qualified;
    };
    // The expiry must lie after today: 03/16/2026 qualifies and 03/15/2026 does not. The type is
    // matched without regard to letter case, and a trainee row never qualifies, however late it
    // expires.
    const Case cases[] = {
        {"JOB", QDate(2026, 3, 16), true},  {"JOB", QDate(2026, 3, 15), false}, {"JOB", QDate(2020, 1, 1), false},
        {"TRN", QDate(2030, 1, 1), false},  {"job", QDate(2030, 1, 1), true},
    };
    for (const Case& c : cases) {
        sql("DELETE FROM tbl_zefra_persons_quals");
        qual(c.type, QDate(2020, 1, 1), c.expiration);
        EXPECT_EQ(zefra::gbTaskBook_AlreadyQualified(zefra::gdbApplication, f, today), c.qualified) << c.type << c.expiration.toString().toStdString();
    }
    sql("DELETE FROM tbl_zefra_persons_quals");
    EXPECT_FALSE(zefra::gbTaskBook_AlreadyQualified(zefra::gdbApplication, f, today));
}

TEST_F(TaskBookServiceTest, TraineeQualificationCreatedConvertedOrLeft)
{
    int asked = 0;
    // Returns nothing, so unlike the question in the certification test it cannot decline the
    // step.
    auto ask = [&asked] { ++asked; };
    // None: a new trainee row, three years from the initiated date, both stamps now.
    EXPECT_EQ(zefra::gTaskBook_MakeTrainee(zefra::gdbApplication, f, "clerk", now, ask), zefra::TraineeOutcome::Created);
    EXPECT_EQ(quals(), "TRN|2025-02-01|2028-02-01||clerk|clerk");
    EXPECT_EQ(asked, 0);
    // It exists: nothing changes.
    EXPECT_EQ(zefra::gTaskBook_MakeTrainee(zefra::gdbApplication, f, "other", now, ask), zefra::TraineeOutcome::Existed);
    // Still "clerk" although the second call came from "other", so the existing row was not
    // stamped again.
    EXPECT_EQ(quals(), "TRN|2025-02-01|2028-02-01||clerk|clerk");

    // An expired qualified row becomes the trainee row with new creation stamps; its old dates join its comment.
    sql("DELETE FROM tbl_zefra_persons_quals");
    qual("JOB", QDate(2020, 1, 10), QDate(2023, 1, 10), "first");
    EXPECT_EQ(zefra::gTaskBook_MakeTrainee(zefra::gdbApplication, f, "clerk", now, ask), zefra::TraineeOutcome::Converted);
    // The count was not reset since the first call, so it also shows that finding an existing
    // trainee row asked nothing.
    EXPECT_EQ(asked, 1);
    // The row started with 'old' in both stamps. A conversion replaces the creation stamp too,
    // which certification below does not do.
    EXPECT_EQ(quals(), "TRN|2025-02-01|2028-02-01||clerk|clerk");
    // The old dates are written into the comment as month/day/year without leading zeros, while
    // the new creation stamp holds the full time.
    EXPECT_EQ(zefra::gdbApplication.lookup(SqlFragment("SELECT pq_comments || '|' || pq_created_date FROM tbl_zefra_persons_quals")).toString(),
              "first    Effective Date: 1/10/2020 : Expiration Date: 1/10/2023|2026-03-15 10:00:00");

    // A long comment keeps its last 255 characters.
    sql("DELETE FROM tbl_zefra_persons_quals");
    // 300 characters, 4 blanks and 54 characters of dates make 358. The first 103 are dropped and
    // 197 c's remain in front of the separator.
    qual("JOB", QDate(2020, 1, 10), QDate(2023, 1, 10), QString(300, QLatin1Char('c')));
    zefra::gTaskBook_MakeTrainee(zefra::gdbApplication, f, "clerk", now, ask);
    const QString comment = zefra::gdbApplication.lookup(SqlFragment("SELECT pq_comments FROM tbl_zefra_persons_quals")).toString();
    EXPECT_EQ(comment.size(), 255);
    EXPECT_TRUE(comment.endsWith("cccc    Effective Date: 1/10/2020 : Expiration Date: 1/10/2023"));
}

TEST_F(TaskBookServiceTest, CertificationTurnsTheTraineeRowIntoAQualifiedOne)
{
    int asked = 0;
    auto answer = [&asked](bool yes) {
        // The reply is captured by value because the parameter is gone once the outer function
        // returns. The counter is captured by reference so that the calls reach the test's
        // variable.
        return [&asked, yes] {
            ++asked;
            return yes;
        };
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        // In years from the certification date: 3 turns 2026-02-01 into 2029-02-01, and 0 makes
        // the row expire on the day it starts.
        int period;
        bool yes;
        zefra::CertifyOutcome outcome;
        QString after;
        int asks;
    };
    // A qualified row beside the trainee row blocks the conversion and leaves both untouched. The
    // question comes up only when the person has neither row. A converted row keeps its creator
    // and gets a new modifier, whereas an added row has a creator and no modifier.
    const Case cases[] = {
        {"trainee row only", [&] { qual("TRN", QDate(2025, 2, 1), QDate(2028, 2, 1)); }, 3, true, zefra::CertifyOutcome::Converted,
         "JOB|2026-02-01|2029-02-01|Pat Lee|old|clerk", 0},
        {"trainee and qualified rows", [&] {
             qual("TRN", QDate(2025, 2, 1), QDate(2028, 2, 1));
             qual("JOB", QDate(2019, 1, 1), QDate(2022, 1, 1));
         },
         3, true, zefra::CertifyOutcome::AlreadyQualified, "JOB|2019-01-01|2022-01-01||old|old;TRN|2025-02-01|2028-02-01||old|old", 0},
        {"neither, declined", [] {}, 3, false, zefra::CertifyOutcome::Declined, "", 1},
        {"neither, accepted: no modified stamps", [] {}, 3, true, zefra::CertifyOutcome::Added, "JOB|2026-02-01|2029-02-01|Pat Lee|clerk|", 1},
        {"a position without period", [&] { qual("TRN", QDate(2025, 2, 1), QDate(2028, 2, 1)); }, 0, true,
         zefra::CertifyOutcome::Converted, "JOB|2026-02-01|2026-02-01|Pat Lee|old|clerk", 0},
    };
    for (const Case& c : cases) {
        sql("DELETE FROM tbl_zefra_persons_quals");
        // Cleared for each case, since asks counts the questions of one call only.
        asked = 0;
        c.arrange();
        EXPECT_EQ(zefra::gTaskBook_Certify(zefra::gdbApplication, f, c.period, "clerk", now, answer(c.yes)), c.outcome) << c.what;
        EXPECT_EQ(quals(), c.after) << c.what;
        EXPECT_EQ(asked, c.asks) << c.what;
    }
}

TEST_F(TaskBookServiceTest, TargetsAndOtherRiskTypes)
{
    EXPECT_EQ(zefra::giTaskBook_OtherRiskTypes(zefra::gdbApplication, f), 1);
    EXPECT_EQ(zefra::giTaskBook_OtherRiskTypes(zefra::gdbApplication, {f.personId, "FFT2", "WF", {}, {}, {}}), 0);
    EXPECT_FALSE(zefra::gbTaskBook_TargetExists(zefra::gdbApplication, f));
    zefra::gTaskBook_AddTarget(zefra::gdbApplication, f, "clerk", now);
    EXPECT_TRUE(zefra::gbTaskBook_TargetExists(zefra::gdbApplication, f));
    // Both creation dates come from now, and priority and modifier stay null in a new target.
    EXPECT_EQ(zefra::gdbApplication
                  .lookup(SqlFragment("SELECT date(ptar_target_created_date) || '|' || date(ptar_created_date) || '|' || ptar_created_by || "
                                      "'|' || ifnull(ptar_priority, 'null') || '|' || ifnull(ptar_modified_by, 'null') "
                                      "FROM tbl_zefra_persons_targets"))
                  .toString(),
              "2026-03-15|2026-03-15|clerk|null|null");
    zefra::gTaskBook_DeleteTarget(zefra::gdbApplication, f);
    EXPECT_EQ(count("tbl_zefra_persons_targets"), 0);
}

// The task book, its trainee qualification and the target position go together or not at all; a
// qualified row of the position stays.
TEST_F(TaskBookServiceTest, DeleteIsOneTransaction)
{
    // Clears the three tables before filling them, because the test calls it three times and each
    // part counts rows from a known start.
    auto arrange = [&] {
        sql("DELETE FROM tbl_zefra_persons_taskbooks");
        sql("DELETE FROM tbl_zefra_persons_quals");
        sql("DELETE FROM tbl_zefra_persons_targets");
        sql("INSERT INTO tbl_zefra_persons_taskbooks (ptas_person_id, ptas_job_code, ptas_job_risk_type, ptas_initiated_date) "
            "VALUES (?, 'ENGB', 'WF', '2025-02-01')",
            {f.personId});
        qual("TRN", QDate(2025, 2, 1), QDate(2028, 2, 1));
        qual("JOB", QDate(2019, 1, 1), QDate(2022, 1, 1));
        zefra::gTaskBook_AddTarget(zefra::gdbApplication, f, "clerk", now);
    };
    arrange();
    // With false the target position is kept; with true, in the next part, it is deleted along
    // with the book.
    zefra::gTaskBook_Delete(zefra::gdbApplication, f, false);
    EXPECT_EQ(count("tbl_zefra_persons_taskbooks"), 0);
    // The trainee row is gone and the qualified row for the same position remains.
    EXPECT_EQ(quals(), "JOB|2019-01-01|2022-01-01||old|old");
    EXPECT_EQ(count("tbl_zefra_persons_targets"), 1);

    arrange();
    zefra::gTaskBook_Delete(zefra::gdbApplication, f, true);
    EXPECT_EQ(count("tbl_zefra_persons_taskbooks"), 0);
    EXPECT_EQ(count("tbl_zefra_persons_targets"), 0);

    // The last of the three deletes fails: the first two are undone.
    arrange();
    // Created after arrange(), which itself deletes from this table. A SQLite trigger like this
    // fires once per row, so the target row added there is needed for the delete to be refused.
    sql("CREATE TRIGGER refuse_target BEFORE DELETE ON tbl_zefra_persons_targets BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(zefra::gTaskBook_Delete(zefra::gdbApplication, f, true), platform::engine::RaisedError);
    EXPECT_EQ(count("tbl_zefra_persons_taskbooks"), 1);
    // Both rows are back, so the trainee row's delete was rolled back together with that of the
    // book.
    EXPECT_EQ(quals(), "JOB|2019-01-01|2022-01-01||old|old;TRN|2025-02-01|2028-02-01||old|old");
    EXPECT_EQ(count("tbl_zefra_persons_targets"), 1);
}
