/*
 * Checks how posted experience extends the expiration dates of a person's qualifications, first as
 * plain date rules without a database, then against seeded rows. The fixture freezes the clock and
 * gives the positions different periods, so an expected date is the experience date plus the
 * position's own period in years. Rows are seeded under the user 'old' and updated as 'poster', so
 * the user read back beside the date shows whether a row was written, even when its date is
 * unchanged. The last tests run the update and the check after it inside a transaction and look at
 * when the recorder receives the messages.
 */
#include "foundation/AppDatabaseFixture.h"

#include "certifications/CurrencyService.h"
#include "foundation/Globals.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"

#include <optional>

using platform::engine::SqlFragment;
using platform::runtime::Clock;
using zefra::ExperienceFacts;

namespace {

// Experience in FFT1 keeps ENGB, CRWB and ICT5 current; each position has its own period.
class CurrencyServiceTest : public AppDatabaseFixture {
protected:
    // The base set-up runs first because the inserts below need the database it prepares. The
    // clock stands at 10:00, so an expiration date of that same day, taken as midnight, already
    // lies in the past.
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        Clock::set(QDateTime(QDate(2025, 6, 1), QTime(10, 0)));
        zefra::gsUser_Id = QStringLiteral("poster");
        sql("INSERT INTO tbl_zefra_risk_types (risk_type) VALUES ('WF')");
        // The periods are years. NOPER is left without one so that an update which needs its
        // period fails, which both failure tests rely on.
        sql("INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type, job_cert_period) VALUES "
            "('FFT1', 'WF', 3), ('ENGB', 'WF', 2), ('CRWB', 'WF', 5), ('ICT5', 'WF', 1), ('NOPER', 'WF', NULL)");
        // Experience in jc_c_job_code keeps jc_job_code current, so the first three rows make
        // ENGB, CRWB and ICT5 follow FFT1. The direction matters: experience in ENGB extends none
        // of the others.
        sql("INSERT INTO tbl_zefra_jobs_currency (jc_job_code, jc_risk_type, jc_c_job_code, jc_c_risk_type, "
            "jc_standard) VALUES ('ENGB', 'WF', 'FFT1', 'WF', 'National'), ('CRWB', 'WF', 'FFT1', 'WF', 'National'), "
            "('ICT5', 'WF', 'FFT1', 'WF', 'National'), ('ENGB', 'WF', 'NOPER', 'WF', 'National')");
        sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, "
            "p_org_level2, p_org_level3, p_org_level4) VALUES (?, 'Hale', 'Ann', 'ID001', 'A', 'B', 'C', 'D')",
            {person});
    }
    // The clock setting is static and outlives the test object, so without this reset later tests
    // in the same process would still run at the frozen moment.
    void TearDown() override
    {
        Clock::useRealTime();
        AppDatabaseFixture::TearDown();
    }
    // Seeds one qualification stamped 'old'. No modified date is set, so one found later must come
    // from the update.
    void qual(const QString& type, const QString& code, const QString& expiration)
    {
        sql("INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type, "
            "pq_effective_date, pq_expiration_date, pq_modified_by) VALUES (?, ?, ?, 'WF', '2020-01-01', ?, 'old')",
            {person, type, code, expiration});
    }
    // Joins the date and the user who last wrote it, as in "2027-03-15|poster", so one comparison
    // covers both. A qualification that does not exist gives "none" rather than an empty text.
    QString expiry(const QString& code, const QString& type = QStringLiteral("JOB"))
    {
        const QVariant v = zefra::gdbApplication.lookup(
            SqlFragment("SELECT pq_expiration_date || '|' || pq_modified_by FROM tbl_zefra_persons_quals "
                        "WHERE pq_person_id = ? AND pq_qual_type = ? AND pq_qual_code = ?",
                        {person, type, code}));
        return v.isValid() ? v.toString() : QStringLiteral("none");
    }
    // The defaults describe satisfactory FFT1 experience on 2024-03-15. With the three-year period
    // that makes 2027-03-15 the new FFT1 date wherever a test changes nothing.
    ExperienceFacts facts(const QString& type = QStringLiteral("JOB"), const QString& eval = QStringLiteral("S"),
                          const QDate& date = QDate(2024, 3, 15), const QString& code = QStringLiteral("FFT1"))
    {
        return {person, type, code, QStringLiteral("WF"), eval, date};
    }

    // An apostrophe in the key is a character like any other.
    QString person = QStringLiteral("O'1000001");
};

// Uses no fixture, since these functions take their dates, and the present moment where they need
// it, as arguments.
TEST(CurrencyRules, NewDatesLapseAndReplacement)
{
    EXPECT_EQ(zefra::gdCurrency_NewExpiration(QDate(2024, 3, 15), 3), QDate(2027, 3, 15));
    // A leap day moved to a year without one falls back to 28 February; four years on, the day
    // exists again and is kept.
    EXPECT_EQ(zefra::gdCurrency_NewExpiration(QDate(2024, 2, 29), 1), QDate(2025, 2, 28));
    EXPECT_EQ(zefra::gdCurrency_NewExpiration(QDate(2024, 2, 29), 4), QDate(2028, 2, 29));
    // A period of zero is valid and leaves the experience date itself as the expiration.
    EXPECT_EQ(zefra::gdCurrency_NewExpiration(QDate(2024, 3, 15), 0), QDate(2024, 3, 15));

    const QDateTime now(QDate(2025, 6, 1), QTime(10, 0));
    EXPECT_TRUE(zefra::gbCurrency_Lapsed(QDate(2025, 6, 1), now)); // today, once the day has begun
    EXPECT_FALSE(zefra::gbCurrency_Lapsed(QDate(2025, 6, 2), now));
    // A qualification without an expiration date does not count as lapsed, yet further down it
    // does not count as current either. The two functions are therefore not opposites, and one
    // cannot stand in for the negation of the other.
    EXPECT_FALSE(zefra::gbCurrency_Lapsed(QVariant(), now));

    // The new date comes first, the stored one second. An equal date still replaces, which renews
    // the stamps, but an empty stored date is never filled in, however late the new one is.
    EXPECT_TRUE(zefra::gbCurrency_Replaces(QDate(2026, 1, 1), QDate(2026, 1, 1)));
    EXPECT_FALSE(zefra::gbCurrency_Replaces(QDate(2025, 12, 31), QDate(2026, 1, 1)));
    EXPECT_FALSE(zefra::gbCurrency_Replaces(QDate(2030, 1, 1), QVariant()));

    // Current means strictly later than the given day, so a qualification is no longer current on
    // its expiration date. This agrees with the lapse rule above.
    EXPECT_TRUE(zefra::gbCurrency_IsCurrentOn(QDate(2025, 6, 2), QDate(2025, 6, 1)));
    EXPECT_FALSE(zefra::gbCurrency_IsCurrentOn(QDate(2025, 6, 1), QDate(2025, 6, 1)));
    EXPECT_FALSE(zefra::gbCurrency_IsCurrentOn(QVariant(), QDate(2025, 6, 1)));

    // Trainee experience and an unsatisfactory evaluation block the extension in either letter
    // case. The evaluation "n" does not block it.
    for (const auto& [type, eval, extends] : {std::tuple{"JOB", "S", true}, {"TRN", "S", false}, {"trn", "S", false},
                                              {"JOB", "U", false}, {"JOB", "u", false}, {"job", "n", true}})
        EXPECT_EQ(zefra::gbCurrency_Extends(type, eval), extends) << type << eval;
}

// One table for both screens: the person's own qualification of the posted type and position
// decides whether anything is extended; the related positions follow only a found, current one.
TEST_F(CurrencyServiceTest, TableOfCases)
{
    // flagBefore is the state of the screen's warning flag on entry. The four texts are in the
    // form that expiry() returns, and written counts the changed rows, the person's own
    // qualification included.
    struct Case {
        const char* name;
        std::optional<QString> own; // the FFT1 expiration, or no qualification
        QString type, eval;
        bool flagBefore;
        QDate date;
        QString ownAfter, engbAfter, crwbAfter, ict5After;
        bool lapsed;
        int written;
    };
    // CRWB starts beyond anything the cases can reach: 2024-03-15 plus 5 years is 2029-03-15,
    // earlier than 2030-01-01, so it stays put throughout. ICT5 starts already lapsed and still
    // moves to 2025-03-15, because only the person's own qualification has to be current.
    const QString engb0 = "2025-12-01|old", crwb0 = "2030-01-01|old", ict50 = "2025-01-01|old";
    const QString now = "2025-06-01 10:00:00";
    const Case cases[] = {
        {"current: own and related extended by their own periods", "2026-01-01", "JOB", "S", false, QDate(2024, 3, 15),
         "2027-03-15|poster", "2026-03-15|poster", crwb0, "2025-03-15|poster", false, 3},
        {"own later than the new date stays; related still follow", "2028-01-01", "JOB", "S", false,
         QDate(2024, 3, 15), "2028-01-01|old", "2026-03-15|poster", crwb0, "2025-03-15|poster", false, 2},
        {"equal date written again with fresh stamps", "2027-03-15", "JOB", "S", false, QDate(2024, 3, 15),
         "2027-03-15|poster", "2026-03-15|poster", crwb0, "2025-03-15|poster", false, 3},
        {"lapsed: nothing at all, the warning", "2025-05-01", "JOB", "S", false, QDate(2024, 3, 15), "2025-05-01|old",
         engb0, crwb0, ict50, true, 0},
        {"expiring today counts as lapsed", "2025-06-01", "JOB", "S", false, QDate(2025, 5, 1), "2025-06-01|old", engb0,
         crwb0, ict50, true, 0},
        {"no own qualification: no related extension", std::nullopt, "JOB", "S", false, QDate(2024, 3, 15), "none",
         engb0, crwb0, ict50, false, 0},
        {"trainee experience extends nothing", "2026-01-01", "trn", "S", false, QDate(2024, 3, 15), "2026-01-01|old",
         engb0, crwb0, ict50, false, 0},
        {"unsatisfactory evaluation extends nothing", "2026-01-01", "JOB", "u", false, QDate(2024, 3, 15),
         "2026-01-01|old", engb0, crwb0, ict50, false, 0},
        {"warning already shown: nothing", "2026-01-01", "JOB", "S", true, QDate(2024, 3, 15), "2026-01-01|old", engb0,
         crwb0, ict50, false, 0},
        {"old experience moves nothing back", "2026-01-01", "JOB", "S", false, QDate(2020, 3, 15), "2026-01-01|old",
         engb0, crwb0, ict50, false, 0},
    };
    // The cases share one person and one database, so the qualifications are cleared and seeded
    // again each time; otherwise dates extended by one case would carry over into the next.
    for (const Case& c : cases) {
        sql("DELETE FROM tbl_zefra_persons_quals");
        if (c.own)
            qual("JOB", "FFT1", *c.own);
        qual("JOB", "ENGB", "2025-12-01");
        qual("JOB", "CRWB", "2030-01-01");
        qual("JOB", "ICT5", "2025-01-01");
        const zefra::CurrencyUpdateResult r =
            zefra::gCurrency_Update(zefra::gdbApplication, facts(c.type, c.eval, c.date), c.flagBefore, "poster",
                                    Clock::now());
        EXPECT_EQ(r.lapsedWarning, c.lapsed) << c.name;
        EXPECT_EQ(r.rowsWritten, c.written) << c.name;
        EXPECT_EQ(expiry("FFT1"), c.ownAfter) << c.name;
        EXPECT_EQ(expiry("ENGB"), c.engbAfter) << c.name;
        EXPECT_EQ(expiry("CRWB"), c.crwbAfter) << c.name;
        EXPECT_EQ(expiry("ICT5"), c.ict5After) << c.name;
    }
    // The stamps are the present moment.
    sql("DELETE FROM tbl_zefra_persons_quals");
    // The present moment passed in must end up in the modified date. The clock is frozen, so the
    // stored value can be compared exactly.
    qual("JOB", "FFT1", "2026-01-01");
    zefra::gCurrency_Update(zefra::gdbApplication, facts(), false, "poster", Clock::now());
    EXPECT_EQ(zefra::gdbApplication
                  .lookup(SqlFragment("SELECT pq_modified_date FROM tbl_zefra_persons_quals WHERE pq_qual_code = 'FFT1'"))
                  .toDateTime(),
              QDateTime::fromString(now, "yyyy-MM-dd HH:mm:ss"));
}

// The person holds FFT1 only as TRN while the experience is posted as JOB. Both the update and the
// check match on type as well as position, so neither finds the qualification until the facts name
// TRN.
TEST_F(CurrencyServiceTest, OnlyTheSameTypeCounts)
{
    qual("TRN", "FFT1", "2026-01-01");
    const auto r = zefra::gCurrency_Update(zefra::gdbApplication, facts(), false, "poster", Clock::now());
    EXPECT_EQ(r.rowsWritten, 0);
    EXPECT_EQ(expiry("FFT1", "TRN"), "2026-01-01|old");
    EXPECT_FALSE(zefra::gbCurrency_HoldsCurrent(zefra::gdbApplication, facts(), Clock::today()));
    EXPECT_TRUE(zefra::gbCurrency_HoldsCurrent(zefra::gdbApplication, facts("TRN"), Clock::today()));
}

// A related position without a period stops the update part-way: what was written before it stays
// (the closing message says "some or all"), nothing after it is written.
TEST_F(CurrencyServiceTest, AFailurePartWayKeepsWhatWasWritten)
{
    // NOPER now follows FFT1, so the update reaches a related position whose period is Null.
    sql("INSERT INTO tbl_zefra_jobs_currency (jc_job_code, jc_risk_type, jc_c_job_code, jc_c_risk_type, jc_standard) "
        "VALUES ('NOPER', 'WF', 'FFT1', 'WF', 'National')");
    qual("JOB", "FFT1", "2026-01-01");
    qual("JOB", "NOPER", "2020-01-01");
    // No transaction surrounds this call, so the FFT1 row written before the error is still there
    // afterwards.
    EXPECT_THROW(zefra::gCurrency_Update(zefra::gdbApplication, facts(), false, "poster", Clock::now()),
                 platform::engine::RaisedError);
    EXPECT_EQ(expiry("FFT1"), "2027-03-15|poster");
    EXPECT_EQ(expiry("NOPER"), "2020-01-01|old");
}

// The screens' pair runs in the saved row's write unit and shows nothing in it: the unit tells its
// notices once it has ended, committed or rolled back, each warning once with its own title and
// sound, setting the screen's flag as the warning is shown. Outside a unit they are told at once.
TEST_F(CurrencyServiceTest, UpdateAndCheckTellTheirNoticesAfterTheUnit)
{
    zefra::gbSounds = true;
    const QString caption = QStringLiteral("Zefra     Post Experience");
    // This date is past at the frozen moment, so the update itself warns. Only one message is
    // expected: the check does not add its own on top.
    qual("JOB", "FFT1", "2025-05-01");
    bool flag = false;
    {
        platform::engine::Transaction unit(zefra::gdbApplication.workspace());
        // The flag and the recorder are looked at before the commit, because the delay itself is
        // what is tested.
        EXPECT_EQ(zefra::gCurrency_UpdateAndCheck(zefra::gdbApplication, caption, facts(), flag), 0);
        EXPECT_FALSE(flag);
        EXPECT_TRUE(recorder.records().isEmpty());
        // The answer must be queued before the commit, since the message box opens during that
        // call.
        recorder.answer(platform::ui::OK);
        unit.commit();
    }
    EXPECT_TRUE(flag);
    ASSERT_EQ(recorder.records().size(), 1);
    EXPECT_EQ(recorder.records()[0].title, "Update Persons' Qualification Currency -- Warning");
    EXPECT_EQ(recorder.records()[0].text, zefra::gsCurrency_WarningText());
    EXPECT_EQ(recorder.takeBeeps(), 0);
    // Saved again without a new edit: neither a write nor a second warning.
    zefra::gCurrency_UpdateAndCheck(zefra::gdbApplication, caption, facts(), flag);
    // The flag set by the first warning is passed in again and silences both the update and the
    // check.
    EXPECT_EQ(recorder.records().size(), 1);

    flag = false;
    {
        // The person holds no ENGB qualification, so the update finds nothing to extend and the
        // warning comes from the check, under its own title.
        platform::engine::Transaction unit(zefra::gdbApplication.workspace());
        zefra::gCurrency_UpdateAndCheck(zefra::gdbApplication, caption, facts("JOB", "S", QDate(2024, 3, 15), "ENGB"), flag);
        EXPECT_EQ(recorder.records().size(), 1);
        // The unit is left without a commit, so the message box opens as the scope closes and
        // needs its answer by then.
        recorder.answer(platform::ui::OK);
    } // rolled back: told all the same
    EXPECT_TRUE(flag);
    ASSERT_EQ(recorder.records().size(), 2);
    EXPECT_EQ(recorder.records()[1].title, "Qualification Status Check -- Warning");
    EXPECT_EQ(recorder.takeBeeps(), 1);

    flag = false;
    recorder.answer(platform::ui::OK);
    // With no unit open, the warning is shown before the call returns.
    zefra::gCurrency_UpdateAndCheck(zefra::gdbApplication, caption, facts("JOB", "S", QDate(2024, 3, 15), "ENGB"), flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(recorder.records().size(), 3);
    EXPECT_TRUE(recorder.failures().isEmpty());
}

// A failure of the update: the error box and the closing message wait for the end of the unit too,
// and come in that order; the flag stays as it was.
TEST_F(CurrencyServiceTest, AFailureIsToldAfterTheUnit)
{
    zefra::gbSounds = true;
    // The qualification is current but its position has no period, so the update gets past the
    // lapse test and then fails.
    qual("JOB", "NOPER", "2026-01-01");
    bool flag = false;
    {
        platform::engine::Transaction unit(zefra::gdbApplication.workspace());
        // The error does not leave this call: it is kept as notices, and the surrounding unit can
        // still commit.
        zefra::gCurrency_UpdateAndCheck(zefra::gdbApplication, QStringLiteral("Zefra     Post Experience"),
                                        facts("JOB", "S", QDate(2024, 3, 15), "NOPER"), flag);
        EXPECT_TRUE(recorder.records().isEmpty());
        // Two answers are queued because two boxes follow, the error first and the closing message
        // second.
        recorder.answer(platform::ui::OK);
        recorder.answer(platform::ui::OK);
        unit.commit();
    }
    EXPECT_FALSE(flag);
    ASSERT_EQ(recorder.records().size(), 2);
    // The title is the caption passed in, followed by the name of the failing step.
    EXPECT_EQ(recorder.records()[0].title, "Zefra     Post Experience.m_grdtPersons_experience_CurrencyUpdate_pq_Error -- Error");
    EXPECT_TRUE(recorder.records()[0].text.contains(QStringLiteral("94"))) << recorder.records()[0].text.toStdString();
    EXPECT_EQ(recorder.records()[1].text, "Unable to Update some or all 'Qualification' status' for this 'Experience'.");
    EXPECT_EQ(recorder.records()[1].title, "Update Persons' Qualification Currency -- Error");
    EXPECT_EQ(recorder.takeBeeps(), 2);
    EXPECT_TRUE(recorder.failures().isEmpty());
}

} // namespace
