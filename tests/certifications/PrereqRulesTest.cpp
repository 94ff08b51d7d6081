/*
 * Checks the queries that compare a person's training, fitness and experience with what a position
 * requires, and the functions that plan the courses still lacking. The fixture seeds the rules;
 * each test adds persons and their records, runs the SQL text built for one person and position,
 * and compares the rows as joined text. In the check lists -1 means met and 0 not met; training
 * adds -2 for met through an equivalent course, and experience gives Null when there is nothing to
 * judge. The planning tests then show which courses are offered and what is written for those
 * chosen.
 */
#include "foundation/AppDatabaseFixture.h"

#include "certifications/PrereqRules.h"
#include "foundation/Globals.h"
#include "platform/engine/Engine.h"

#include <QStringList>

using platform::engine::SqlFragment;
using zefra::PrereqTarget;

namespace {

namespace eng = platform::engine;

// Engine Boss asks for six courses and the Moderate level; Crew Boss for earlier positions in four
// groups (as holder, by task book, and of an unknown kind).
class PrereqRulesTest : public AppDatabaseFixture {
protected:
    // The base set-up comes first because the inserts need its database. Positions and courses go
    // in before the rules that name them.
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        sql("INSERT INTO tbl_zefra_risk_types (risk_type) VALUES ('WF')");
        // XX is a qualification type the experience query has no wording for. It is used below for
        // a prerequisite of an unknown kind.
        sql("INSERT INTO tbl_zefra_qual_types (qual_type) VALUES ('XX')");
        // A level ranked 0, for the case of a person who has a fitness code that counts as no
        // fitness.
        sql("INSERT INTO tbl_zefra_fitness_levels (fitness_code, fitness_description, fitness_ranking) VALUES ('Z', 'Unranked', 0)");
        sql("INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type, job_title, job_fitness_requirement) VALUES "
            "('ENGB', 'WF', 'Engine Boss', 'M'), ('FFT1', 'WF', 'Firefighter Type 1', NULL), "
            "('FFT2', 'WF', 'Firefighter Type 2', NULL), ('CRWB', 'WF', 'Crew Boss', NULL), "
            "('ICT5', 'WF', 'Incident Commander 5', NULL), ('TFLD', 'WF', 'Task Force Leader', 'N')");
        sql("INSERT INTO tbl_zefra_courses (course_code, risk_type, course_title) VALUES "
            "('S-130', 'WF', 'Firefighter Training'), ('S-190', 'WF', 'Fire Behavior'), ('L-180', 'WF', 'Human Factors'), "
            "('L-181', 'WF', 'Human Factors Online'), ('S-230', 'WF', 'Crew Boss'), ('S-231', 'WF', 'Crew Boss Online'), "
            "('S-290', 'WF', 'Intermediate Fire Behavior'), ('X-290', 'WF', 'Fire Behavior Bridge')");
        // One way each: X-290 counts for S-290, S-231 for S-230, L-181 for L-180.
        sql("INSERT INTO tbl_zefra_courses_equivalencies (equiv_course_code, equiv_course_risk_type, equiv_course_eq_code, "
            "equiv_course_eq_risk_type, equiv_course_standard) VALUES ('S-290', 'WF', 'X-290', 'WF', 'National'), "
            "('S-230', 'WF', 'S-231', 'WF', 'National'), ('L-180', 'WF', 'L-181', 'WF', 'National')");
        // The letter case of the types is mixed so that the queries must treat 'st' like 'ST'.
        // X-290 is a prerequisite in its own right as well as an equivalent of S-290, so one
        // completion has to count in two rows.
        sql("INSERT INTO tbl_zefra_jobs_prereq_training (jpt_job_code, jpt_risk_type, jpt_p_course_code, jpt_p_course_risk_type, "
            "jpt_p_type, jpt_standard) VALUES ('ENGB', 'WF', 'S-130', 'WF', 'RT', 'National'), "
            "('ENGB', 'WF', 'S-190', 'WF', 'st', 'National'), ('ENGB', 'WF', 'L-180', 'WF', 'rt', 'National'), "
            "('ENGB', 'WF', 'S-230', 'WF', 'RT', 'National'), ('ENGB', 'WF', 'S-290', 'WF', 'ST', 'National'), "
            "('ENGB', 'WF', 'X-290', 'WF', 'RT', 'National'), ('CRWB', 'WF', 'S-230', 'WF', 'RT', 'National')");
        // Group 4 is inserted first, so the results come out in group order only if the query
        // sorts them.
        sql("INSERT INTO tbl_zefra_jobs_prereq_experiences (jpe_job_code, jpe_risk_type, jpe_p_prereq_type, jpe_p_job_code, "
            "jpe_p_risk_type, jpe_exp_group_no, jpe_standard) VALUES ('CRWB', 'WF', 'XX', 'ICT5', 'WF', 4, 'National'), "
            "('CRWB', 'WF', 'JOB', 'FFT1', 'WF', 1, 'National'), ('CRWB', 'WF', 'TRN', 'ENGB', 'WF', 2, 'National'), "
            "('CRWB', 'WF', 'job', 'FFT2', 'WF', 3, 'National')");
        // Two incidents let one person have two experience records in the same position with
        // different evaluations.
        sql("INSERT INTO tbl_zefra_incidents (incident_no, incident_name, incident_risk_type, incident_start_date) VALUES "
            "('I-1', 'North', 'WF', '2024-06-01'), ('I-2', 'South', 'WF', '2024-07-01')");
    }

    // Leaving out the level and expiration stores Null for both, a person without any fitness
    // record.
    void person(const QString& id, const QVariant& level = {}, const QVariant& expires = {})
    {
        sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, p_org_level2, "
            "p_org_level3, p_org_level4, p_fitness_level, p_fitness_expiration_date) VALUES (?, 'L', 'F', 'ID001', 'A', 'B', 'C', 'D', ?, ?)",
            {id, level, expires});
    }
    // A Null completed date means the course is not finished, and a Null planned date leaves the
    // row undated. The planning tests depend on that difference.
    void training(const QString& id, const QString& course, const QVariant& planned, const QVariant& completed)
    {
        sql("INSERT INTO tbl_zefra_persons_training (ptra_person_id, ptra_course_code, ptra_course_risk_type, ptra_planned_date, "
            "ptra_completed_date) VALUES (?, ?, 'WF', ?, ?)",
            {id, course, planned, completed});
    }
    // The rows of a query, columns joined by "|", Null as "null".
    static QStringList rows(const SqlFragment& query, const QStringList& columns)
    {
        // Null is written out as "null" so that it cannot be mistaken for 0 or an empty text; the
        // experience check gives Null and 0 different meanings.
        QStringList out;
        eng::Recordset rs = zefra::gdbApplication.openRecordset(query, eng::dbOpenSnapshot);
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (const QString& c : columns) {
                const QVariant v = rs.value(c);
                cells << (v.isNull() ? QStringLiteral("null") : v.toString());
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Always asks for ENGB, the position with six courses. The lines are sorted here, so the
    // training tests say nothing about the order in which the query returns them.
    static QStringList trainingList(const QString& id)
    {
        QStringList list = rows(zefra::gsPrereq_TrainingSql({id, QStringLiteral("ENGB"), QStringLiteral("WF")}),
                                {"xCourse_code", "xRisk_type", "xCheckValue", "xEquivalencies", "xDescription", "xPrereq_type"});
        list.sort();
        return list;
    }
};

// The first person covers the ways a course can be met or missed, and the second shows that
// neither another person's records nor the reverse of an equivalency counts.
TEST_F(PrereqRulesTest, TrainingCheckListOwnEquivalentAndOneWay)
{
    const QString p = QStringLiteral("O'1000001");
    person(p);
    training(p, "S-130", "2023-01-01", "2023-02-01");        // completed
    training(p, "S-190", "2026-01-01", QVariant());          // only planned
    training(p, "X-290", "2023-03-01", "2023-03-05");        // counts for S-290, and is X-290 itself
    // Completed both directly and through S-231, S-230 must show -1: a direct completion wins over
    // the -2 of an equivalent.
    training(p, "S-230", "2023-04-01", "2023-04-02");        // completed directly ...
    training(p, "S-231", "2023-04-01", "2023-04-03");        // ... and through its equivalent
    // A plan alone does not count, so L-180 stays at 0. Its "*" still appears, because that column
    // tells whether equivalents exist, not whether one was taken.
    training(p, "L-181", "2026-05-01", QVariant());          // an equivalent only planned
    const QString other = QStringLiteral("200000002");
    person(other);
    training(other, "S-190", "2023-01-01", "2023-01-02");    // someone else's completion
    training(other, "S-290", "2023-01-01", "2023-01-02");    // the reverse of an equivalency

    // S-290 shows -2 because only X-290 was completed, while X-290 itself shows -1 from the same
    // record.
    EXPECT_EQ(trainingList(p), (QStringList{
                                   "L-180|WF|0|*|Human Factors|(R)",
                                   "S-130|WF|-1| |Firefighter Training|(R)",
                                   "S-190|WF|0| |Fire Behavior|(S)",
                                   "S-230|WF|-1|*|Crew Boss|(R)",
                                   "S-290|WF|-2|*|Intermediate Fire Behavior|(S)",
                                   "X-290|WF|-1| |Fire Behavior Bridge|(R)",
                               }));
    // S-290 does not count for X-290: the rule runs one way.
    EXPECT_EQ(trainingList(other), (QStringList{
                                       "L-180|WF|0|*|Human Factors|(R)",
                                       "S-130|WF|0| |Firefighter Training|(R)",
                                       "S-190|WF|-1| |Fire Behavior|(S)",
                                       "S-230|WF|0|*|Crew Boss|(R)",
                                       "S-290|WF|-1|*|Intermediate Fire Behavior|(S)",
                                       "X-290|WF|0| |Fire Behavior Bridge|(R)",
                                   }));
    // A position without training prerequisites lists nothing.
    EXPECT_TRUE(rows(zefra::gsPrereq_TrainingSql({p, QStringLiteral("FFT1"), QStringLiteral("WF")}), {"xCheckValue"}).isEmpty());
}

// The query takes the day as an argument, so the limits can be tested without setting the clock.
TEST_F(PrereqRulesTest, FitnessCheckList)
{
    const QDate today(2026, 3, 15);
    struct Case {
        const char* name;
        const char* job;
        QVariant level;
        QVariant expires;
        QStringList expected;
    };
    // The expiration must lie after the given day: 2026-03-16 passes on 2026-03-15, but 2026-03-15
    // does not. A missing expiration fails as well, except where the requirement is "None", which
    // a person without any level meets. A position without a requirement gives no row at all,
    // which is different from a row with 0.
    const QList<Case> cases = {
        {"higher level, valid", "ENGB", "A", "2026-03-16", {"-1|Moderate"}},
        {"same level, valid with a time", "ENGB", "M", "2026-03-16 00:00:00", {"-1|Moderate"}},
        {"lower level", "ENGB", "L", "2027-01-01", {"0|Moderate"}},
        {"expires today", "ENGB", "A", "2026-03-15", {"0|Moderate"}},
        {"expired", "ENGB", "A", "2026-03-14", {"0|Moderate"}},
        {"no expiration date", "ENGB", "A", QVariant(), {"0|Moderate"}},
        {"ranking 0 is no fitness", "ENGB", "Z", "2027-01-01", {"0|Moderate"}},
        {"no fitness meets the 255 level", "TFLD", QVariant(), QVariant(), {"-1|None"}},
        {"no requirement: no row", "ICT5", "A", "2027-01-01", {}},
    };
    // Each case gets its own person, numbered from 300000001, so nothing has to be cleared between
    // cases.
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("3000000%1").arg(++n, 2, 10, QLatin1Char('0'));
        person(id, c.level, c.expires);
        EXPECT_EQ(rows(zefra::gsPrereq_FitnessSql({id, QLatin1String(c.job), QStringLiteral("WF")}, today), {"xCheckValue", "xDescription"}),
                  c.expected)
            << c.name;
    }
}

// Each case gives the person some experience, a task book or neither, and reads the four Crew Boss
// groups as one line.
TEST_F(PrereqRulesTest, ExperienceCheckList)
{
    struct Exp {
        const char* type;
        const char* job;
        const char* eval;
        const char* incident;
    };
    // In the expected text, Null means no record that could meet the group, 0 that records exist
    // but none is good enough, and -1 that the group is met. The unknown kind in group 4 is 0
    // whatever the person has done.
    struct Case {
        const char* name;
        QList<Exp> experience;
        QVariant taskbookCompleted; // Null: none; "" open; a date: completed
        QString expected;           // groups 1 (JOB FFT1), 2 (TRN ENGB), 3 (job FFT2), 4 (XX)
    };
    const QVariant none;
    // One satisfactory record outweighs an unsatisfactory one, and a missing written evaluation
    // ("N") counts in the person's favour. Group 2 asks for trainee performance and is judged by
    // the ENGB task book: open gives 0, completed gives -1.
    const QList<Case> cases = {
        {"nothing", {}, none, "null|null|null|0"},
        {"satisfactory", {{"JOB", "FFT1", "S", "I-1"}}, none, "-1|null|null|0"},
        {"no written evaluation", {{"JOB", "FFT1", "N", "I-1"}}, none, "-1|null|null|0"},
        {"unsatisfactory only", {{"JOB", "FFT1", "U", "I-1"}, {"JOB", "FFT1", "U", "I-2"}}, none, "0|null|null|0"},
        {"mixed outcomes", {{"JOB", "FFT1", "U", "I-1"}, {"JOB", "FFT1", "S", "I-2"}}, none, "-1|null|null|0"},
        {"trainee experience is not performance", {{"TRN", "FFT1", "S", "I-1"}}, none, "null|null|null|0"},
        {"lower-case type in the rule", {{"JOB", "FFT2", "s", "I-1"}}, none, "null|null|-1|0"},
        {"open task book", {}, QString(), "null|0|null|0"},
        {"completed task book", {}, "2025-05-01", "null|-1|null|0"},
        {"the unknown kind is never met", {{"JOB", "ICT5", "S", "I-1"}}, none, "null|null|null|0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The first case produces 400000001, a person without any records. The sentence check
        // after the loop uses that number, so the "nothing" case has to stay first.
        const QString id = QStringLiteral("4000000%1").arg(++n, 2, 10, QLatin1Char('0'));
        person(id);
        for (const Exp& e : c.experience)
            sql("INSERT INTO tbl_zefra_persons_experience (pe_person_id, pe_exp_type, pe_job_code, pe_job_risk_type, pe_incident_no, "
                "pe_experience_date, pe_evaluation) VALUES (?, ?, ?, 'WF', ?, '2024-06-02', ?)",
                {id, e.type, e.job, e.incident, e.eval});
        // A default-built QVariant means no task book row. The open case holds a QString instead,
        // which must not count as Null here; its empty text is then stored as a Null completion
        // date.
        if (!c.taskbookCompleted.isNull())
            sql("INSERT INTO tbl_zefra_persons_taskbooks (ptas_person_id, ptas_job_code, ptas_job_risk_type, ptas_initiated_date, "
                "ptas_completed_date) VALUES (?, 'ENGB', 'WF', '2024-01-01', ?)",
                {id, c.taskbookCompleted.toString().isEmpty() ? QVariant() : c.taskbookCompleted});
        // Only one column is read, so each row is a single cell, and joining the rows gives the
        // four groups in the order the query returns them.
        const QStringList got = rows(zefra::gsPrereq_ExperienceSql({id, QStringLiteral("CRWB"), QStringLiteral("WF")}), {"xCheckValue"});
        EXPECT_EQ(got.join(QLatin1Char('|')), c.expected) << c.name;
    }
    // The sentences, in the order of the group numbers.
    EXPECT_EQ(rows(zefra::gsPrereq_ExperienceSql({QStringLiteral("400000001"), QStringLiteral("CRWB"), QStringLiteral("WF")}),
                   {"xDescription"}),
              (QStringList{"(1) FFT1 WF Satisfactory Perf. as  Firefighter Type 1",
                           "(2) ENGB WF Satisfactory Pos. Perf. as  Engine Boss",
                           "(3) FFT2 WF Satisfactory Perf. as  Firefighter Type 2",
                           "(4) ICT5 WF Satisfactory ??? as  Incident Commander 5"}));
}

// Needs no database: the tip depends only on the column name and the cell value.
TEST(PrereqTips, TrainingCheckListTips)
{
    struct Case {
        const char* field;
        QVariant value;
        const char* tip;
    };
    // An unknown prerequisite type is repeated in front of the question marks. A Null check value
    // gives question marks too and is not read as 0, which would claim the training was not
    // completed. The description column has no tip.
    const QList<Case> cases = {
        {"xPrereq_type", "(S)", "Suggested Training"},
        {"xPrereq_type", "(R)", "Required Training"},
        {"xPrereq_type", "(XX)", "(XX) = ?????"},
        {"xEquivalencies", "*", "This 'Training' has Equivalent(s)"},
        {"xEquivalencies", " ", "This 'Training' does NOT have Equivalent(s)"},
        {"xCheckValue", 0, "Person has NOT completed this Training"},
        {"xCheckValue", -1, "Person has completed this Training"},
        {"xCheckValue", -2, "Person has completed Equivalent Training"},
        {"xCheckValue", QVariant(), "?????"},
        {"xCheckValue", 5, "?????"},
        {"xDescription", "Crew Boss", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zefra::gsPrereq_TrainingTip(QLatin1String(c.field), c.value), QLatin1String(c.tip)) << c.field << " " << c.tip;
}

// A course leaves the list once it has a planned or a completed date, or once the person has any
// row for an equivalent, even an undated one. An undated row for the course itself does not remove
// it. The rows are compared without sorting, so their order is part of what is expected.
TEST_F(PrereqRulesTest, PlanListLeavesOutWhatIsPlannedCompletedOrCovered)
{
    const QString p = QStringLiteral("O'1000001");
    person(p);
    training(p, "S-130", QVariant(), QVariant());            // undated: still to plan
    training(p, "S-190", "2026-09-01", QVariant());          // planned
    training(p, "S-230", QVariant(), "2022-01-01");          // completed without a plan
    training(p, "L-181", QVariant(), QVariant());            // an undated equivalent covers L-180
    training(p, "S-290", QVariant(), QVariant());            // not an equivalent of X-290 (one way)
    EXPECT_EQ(rows(zefra::gsPlanTraining_ListSql({p, QStringLiteral("ENGB"), QStringLiteral("WF")}),
                   {"jpt_p_course_code", "course_title", "jpt_p_type", "jpt_standard"}),
              (QStringList{"S-130|Firefighter Training|RT|National", "S-290|Intermediate Fire Behavior|ST|National",
                           "X-290|Fire Behavior Bridge|RT|National"}));
}

// Planning dates an existing undated row if there is one, adds a row if there is none, and leaves
// a row already on that date alone.
TEST_F(PrereqRulesTest, PlanningDatesUndatedRowsAndAddsTheRest)
{
    const QString p = QStringLiteral("O'1000001");
    person(p);
    person(QStringLiteral("200000002"));
    training(p, "S-130", QVariant(), QVariant());
    training(p, "S-290", "2026-06-01", QVariant());          // already on the date: nothing added
    // Another person's undated row for a chosen course, which must come through untouched.
    training(QStringLiteral("200000002"), "X-290", QVariant(), QVariant());
    const QDateTime now(QDate(2026, 3, 15), QTime(9, 30));
    // X-290 is chosen twice in different letter case. The second finds the row the first has just
    // added, so no duplicate appears.
    const QList<zefra::CourseKey> chosen{{"S-130", "WF"}, {"X-290", "WF"}, {"x-290", "wf"}, {"S-290", "WF"}};
    // The result counts the rows changed or added: S-130 is dated and X-290 is added, which makes
    // 2 out of four choices. S-130 gets only the modified stamps and keeps its Null creator, the
    // new X-290 gets both pairs, and S-290 gets none.
    EXPECT_EQ(zefra::glPlanTraining_Plan(p, chosen, QDate(2026, 6, 1), QStringLiteral("planner"), now), 2);
    EXPECT_EQ(rows(SqlFragment("SELECT ptra_person_id, ptra_course_code, date(ptra_planned_date) AS d, ptra_created_by, "
                               "strftime('%Y-%m-%d %H:%M', ptra_created_date) AS c, ptra_modified_by, "
                               "strftime('%Y-%m-%d %H:%M', ptra_modified_date) AS m FROM tbl_zefra_persons_training "
                               "ORDER BY ptra_person_id, ptra_course_code"),
                   {"ptra_person_id", "ptra_course_code", "d", "ptra_created_by", "c", "ptra_modified_by", "m"})
                  .join(QLatin1Char(';'))
                  .toStdString(),
              (QStringList{"200000002|X-290|null|null|null|null|null",
                           "O'1000001|S-130|2026-06-01|null|null|planner|2026-03-15 09:30",
                           "O'1000001|S-290|2026-06-01|null|null|null|null",
                           "O'1000001|X-290|2026-06-01|planner|2026-03-15 09:30|planner|2026-03-15 09:30"})
                  .join(QLatin1Char(';'))
                  .toStdString());
    // A second undated row of one course is refused by the schema.
    EXPECT_NO_THROW(training(p, "L-180", QVariant(), QVariant()));
    // The identical call just before succeeded, so it is the repetition that is refused and not
    // the undated row as such.
    EXPECT_THROW(training(p, "L-180", QVariant(), QVariant()), eng::RaisedError);
}

} // namespace
