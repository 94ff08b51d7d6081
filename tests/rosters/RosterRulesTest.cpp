/*
 * Tests the roster rules against a real database: the queries that list students and candidates,
 * the in-memory candidate list with its ticks, and the functions that add, select, unselect and
 * complete students. The fixture supplies one course, one unit and five persons; each test adds
 * the targets and training rows it needs and reads the stored rows back. A training row ties the
 * lists together, because having one for the course takes a person off the candidates and puts
 * them on the rosters until it is completed.
 */
#include "foundation/AppDatabaseFixture.h"

#include "foundation/Globals.h"
#include "platform/engine/Engine.h"
#include "rosters/RosterRules.h"

using platform::engine::SqlFragment;
using zefra::gdbApplication;

namespace {

// A fixed time is handed to the writing functions, so the tests do not depend on the clock.
const QDateTime kNow(QDate(2025, 6, 1), QTime(10, 0));

// Holds the course S-130 starting 2025-07-01 at Boise Center and the unit ID001 with level 1 A.
// These two are the reference that the rows in each test match or miss.
class RosterRulesTest : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        // OR IGNORE because these two rows may already be there; the plain inserts below count on
        // theirs being new.
        sql("INSERT OR IGNORE INTO tbl_zefra_risk_types (risk_type) VALUES ('WF')");
        sql("INSERT OR IGNORE INTO tbl_zefra_standards_picklist (standard_name) VALUES ('Std')");
        sql("INSERT INTO tbl_zefra_courses (course_code, risk_type, course_title) VALUES ('S-130', 'WF', 'A'), ('S-190', 'WF', 'B')");
        sql("INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type) VALUES ('FFT1', 'WF'), ('FFT2', 'WF'), ('ENGB', 'WF')");
        // FFT1 and FFT2 both require S-130, with the types RT and ST, while ENGB requires only
        // S-190. A person with both FFT targets therefore gives two candidate rows, and one with
        // only ENGB gives none.
        sql("INSERT INTO tbl_zefra_jobs_prereq_training (jpt_job_code, jpt_risk_type, jpt_p_course_code, "
            "jpt_p_course_risk_type, jpt_p_type, jpt_standard) VALUES ('FFT1', 'WF', 'S-130', 'WF', 'RT', 'Std'), "
            "('FFT2', 'WF', 'S-130', 'WF', 'ST', 'Std'), ('ENGB', 'WF', 'S-190', 'WF', 'RT', 'Std')");
        sql("INSERT INTO tbl_zefra_training_locations (tl_facility_name) VALUES ('Boise Center')");
        // Abel, Baker and O'Hara belong to the fixture's unit. Cole falls out by level 1 and Dunn
        // by state.
        const char* persons[][4] = {{"100000001", "Abel", "ID001", "A"},
                                    {"100000002", "Baker", "ID001", "A"},
                                    {"100000003", "Cole", "ID001", "B"},
                                    {"100000004", "Dunn", "MT002", "A"},
                                    {"100000005", "O'Hara", "ID001", "A"}};
        // The last name is bound twice, once for its own column and once to build the full name,
        // so O'Hara becomes "O'Hara, F".
        for (const auto& p : persons)
            sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_name_last_first_mi, p_state_nwcg, "
                "p_org_level1, p_org_level2, p_org_level3, p_org_level4) VALUES (?, ?, 'F', ? || ', F', ?, ?, 'X', 'Y', 'Z')",
                {p[0], p[1], p[1], p[2], p[3]});
        course = {"S-130", "WF", QDate(2025, 7, 1), QDate(2025, 7, 3), "Boise Center", "Teacher, T", "BLM", 24.0};
        unit.state = "ID001";
        unit.levels = {"A", "(Wildcard)", "(Wildcard)", "(Wildcard)"};
    }
    void target(const char* person, const char* job)
    {
        sql("INSERT INTO tbl_zefra_persons_targets (ptar_person_id, ptar_job_code, ptar_job_risk_type, "
            "ptar_target_created_date) VALUES (?, ?, 'WF', '2020-01-01')",
            {person, job});
    }
    // The completed date defaults to a null value, stored as NULL, which is what marks the
    // training as still open.
    void training(const char* person, const char* code, const char* planned, const QVariant& location,
                  const QVariant& completed = QVariant())
    {
        sql("INSERT INTO tbl_zefra_persons_training (ptra_person_id, ptra_course_code, ptra_course_risk_type, "
            "ptra_planned_date, ptra_course_location, ptra_completed_date) VALUES (?, ?, 'WF', ?, ?, ?)",
            {person, code, planned, location, completed});
    }
    // Collects one column of every row in query order, the first column unless told otherwise.
    QStringList ids(const SqlFragment& query, int column = 0)
    {
        QStringList out;
        auto rs = gdbApplication.openRecordset(query, platform::engine::dbOpenSnapshot);
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(column).toString();
        return out;
    }
    // Returns planned date, location, completed date and modifier joined by bars, for example
    // "2025-07-01|Boise Center||admin" for an open row. IFNULL is needed because joining a NULL
    // would make the whole string NULL; the planned date has no such cover.
    QString row(const char* person, const char* code = "S-130")
    {
        return gdbApplication
            .lookup(SqlFragment("SELECT ptra_planned_date || '|' || IFNULL(ptra_course_location, '') || '|' || "
                                "IFNULL(ptra_completed_date, '') || '|' || IFNULL(ptra_modified_by, '') "
                                "FROM tbl_zefra_persons_training WHERE ptra_person_id = ? AND ptra_course_code = ?",
                                {person, code}))
            .toString();
    }
    // Counts the whole table, so rows a test inserted itself are part of the number.
    int trainingRows() { return gdbApplication.lookup("SELECT COUNT(*) FROM tbl_zefra_persons_training").toInt(); }

    zefra::ScheduledCourse course;
    zefra::OrgUnitChoice unit;
};

TEST_F(RosterRulesTest, SelectionsRosterListsUncompletedRowsOfTheUnit)
{
    training("100000001", "S-130", "2025-07-01", "Boise Center");  // selected
    training("100000002", "S-130", "2024-01-01", "Elsewhere");     // other date and place: listed
    training("100000003", "S-130", "2025-07-01", "Boise Center");  // other unit (level 1 B)
    training("100000004", "S-130", "2025-07-01", "Boise Center");  // other state
    training("100000005", "S-130", "2025-07-01", QVariant(), "2025-07-03"); // completed
    training("100000005", "S-190", "2025-07-01", "Boise Center");  // other course
    // Of six rows two remain: the others drop out by level, state, completion or course. The
    // planned date and place do not matter for this list.
    EXPECT_EQ(ids(zefra::gsRoster_SelectionsSql(course, unit, {})), (QStringList{"100000001", "100000002"}));
    zefra::OrgUnitChoice any;
    // "*" opens the state and the wildcards open all four levels. The four open S-130 rows remain,
    // Abel to Dunn; O'Hara is still out, with one row completed and the other for S-190.
    any.state = "*";
    any.levels = {"(Wildcard)", "(Wildcard)", "(Wildcard)", "(Wildcard)"};
    EXPECT_EQ(ids(zefra::gsRoster_SelectionsSql(course, any, {})).size(), 4);
    // A unit code is a value, never a pattern or SQL.
    zefra::OrgUnitChoice quoted = unit;
    // Taken as SQL this would match every row and give a full list. Taken as a value it is just a
    // level that nobody has, so the list is empty.
    quoted.levels[0] = "A' OR '1'='1";
    EXPECT_TRUE(ids(zefra::gsRoster_SelectionsSql(course, quoted, {})).isEmpty());
    // With LIKE a percent sign would match any level; the empty result shows a plain comparison.
    quoted.levels[0] = "%";
    EXPECT_TRUE(ids(zefra::gsRoster_SelectionsSql(course, quoted, {})).isEmpty());
}

TEST_F(RosterRulesTest, ResultsRosterListsTheSelectedStudents)
{
    training("100000001", "S-130", "2025-07-01", "Boise Center");
    training("100000002", "S-130", "2025-07-01", "BOISE CENTER"); // case differs: still a student here
    training("100000003", "S-130", "2025-07-01", "Elsewhere");
    training("100000004", "S-130", "2025-07-01", "Boise Center", "2025-07-03");
    // Cole is out because of the place and Dunn because of the completed date. No unit is passed,
    // so only course, date and place decide.
    EXPECT_EQ(ids(zefra::gsRoster_ResultsSql(course, {})), (QStringList{"100000001", "100000002"}));
    // The student counts are listed per scheduled course, so the course must be stored before
    // there is a row to count for.
    sql("INSERT INTO tbl_zefra_training_scheduled (ts_course_code, ts_risk_type, ts_start_date, ts_end_date, "
        "ts_facility_name) VALUES ('S-130', 'WF', '2025-07-01', '2025-07-03', 'Boise Center')");
    // Column 4 holds the number of students. It agrees with the roster above, including Baker,
    // whose location differs only in case.
    EXPECT_EQ(ids(zefra::gsRoster_NumStudentsSql(), 4), QStringList{"2"}); // a student who completed it is no longer selected
}

// The course lists of both screens: every scheduled course with its instructor's name (Null when
// the id names nobody), and a code or place renamed by the program itself (the reference editors,
// on the same connection) reaches the course a list holds, as the screens read their rosters by it.
TEST_F(RosterRulesTest, CourseListsTakeTheProgramsOwnRenames)
{
    // The first course has O'Hara as instructor, while the id of the second belongs to no person.
    // Both must be listed, so a missing instructor may not drop the course.
    sql("INSERT INTO tbl_zefra_training_scheduled (ts_course_code, ts_risk_type, ts_start_date, ts_end_date, "
        "ts_facility_name, ts_instructor_id) VALUES ('S-130', 'WF', '2025-07-01', '2025-07-03', 'Boise Center', '100000005'), "
        "('S-190', 'WF', '2025-08-01', '2025-08-01', 'Boise Center', '999999999')");
    struct Rename {
        const char* statement;
        const char* field;
        const char* now;
    };
    // Each entry holds the rename, the list's field that must show it and the new value. The last
    // two have no WHERE and so rename every row of their table.
    const Rename renames[] = {
        {"UPDATE tbl_zefra_courses SET course_code = 'S-130A' WHERE course_code = 'S-130'", "ts_course_code", "S-130A"},
        {"UPDATE tbl_zefra_training_locations SET tl_facility_name = 'Nampa Center'", "ts_facility_name", "Nampa Center"},
        {"UPDATE tbl_zefra_risk_types SET risk_type = 'AH'", "ts_risk_type", "AH"},
    };
    // The flag picks the screen's list, and the instructor's name has a different column name in
    // each.
    for (const bool results : {true, false}) {
        SCOPED_TRACE(results ? "Post Course Results" : "Student Selections");
        const char* name = results ? "ts_instructor" : "p_name_last_first_mi";
        for (const Rename& r : renames) {
            SCOPED_TRACE(r.statement);
            // The list is opened before the rename and read after it while still on the same row,
            // so the new value has to reach a recordset that is already open.
            auto rs = gdbApplication.openRecordset(zefra::gsRoster_CoursesSql(results), platform::engine::dbOpenDynaset,
                                                   platform::engine::dbReadOnly);
            ASSERT_EQ(rs.recordCount(), 2);
            EXPECT_EQ(rs.value(name).toString(), "O'Hara, F");
            gdbApplication.execute(SqlFragment(r.statement));
            EXPECT_EQ(rs.value(r.field).toString(), r.now);
            rs.moveNext();
            // The second row is the course whose instructor id matches nobody.
            EXPECT_TRUE(rs.value(name).isNull());
            rs.close();
            // The old names are put back after every pass, because each pass expects to start from
            // S-130, Boise Center and WF.
            sql("UPDATE tbl_zefra_courses SET course_code = 'S-130' WHERE course_code = 'S-130A'");
            sql("UPDATE tbl_zefra_training_locations SET tl_facility_name = 'Boise Center'");
            sql("UPDATE tbl_zefra_risk_types SET risk_type = 'WF'");
        }
    }
}

// Needs no database, as the function only compares the values it is given.
TEST(RosterSelectedTest, SelectedOnlyWhenAllFourMatchExactly)
{
    const zefra::ScheduledCourse c{"S-130", "WF", QDate(2025, 7, 1), QDate(2025, 7, 3), "Boise Center", {}, {}, {}};
    struct Case {
        QVariant planned;
        QVariant location;
        QString code;
        bool selected;
    };
    // The first case matches fully, and each later one changes a single value, so a wrong result
    // points to that comparison. A null date or place counts as no match.
    const Case cases[] = {
        {QDate(2025, 7, 1), QString("Boise Center"), "S-130", true},
        {QDate(2025, 7, 2), QString("Boise Center"), "S-130", false},
        {QDate(2025, 7, 1), QString("BOISE CENTER"), "S-130", false}, // exact comparison
        {QDate(2025, 7, 1), QVariant(), "S-130", false},
        {QVariant(), QString("Boise Center"), "S-130", false},
        {QDate(2025, 7, 1), QString("Boise Center"), "S-190", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(zefra::gbRoster_IsSelected(k.planned, k.location, k.code, "WF", c), k.selected)
            << k.planned.toString().toStdString() << " " << k.location.toString().toStdString();
    // A course without a start date selects nobody, even when place and course match.
    zefra::ScheduledCourse noStart = c;
    noStart.start = QDate();
    EXPECT_FALSE(zefra::gbRoster_IsSelected(QDate(2025, 7, 1), QString("Boise Center"), "S-130", "WF", noStart));
}

// Follows the candidates from the query through ticking to the stored rows. Rows stand for
// targets, but ticks and additions go by person.
TEST_F(RosterRulesTest, CandidatesOneRowPerTargetTicksAndCountsPersons)
{
    target("100000001", "FFT1");
    target("100000001", "FFT2"); // two targets that require the course: two rows
    target("100000002", "FFT1");
    target("100000003", "FFT1"); // other unit
    target("100000005", "FFT1");
    target("100000005", "ENGB"); // requires another course only
    training("100000005", "S-130", "2010-01-01", "Old", "2010-01-02"); // completed years ago: not a candidate
    zefra::CandidateList list;
    list.load(gdbApplication, zefra::gsRoster_CandidatesSql(course, unit, {}));
    // Abel has two rows and Baker one. Cole is outside the unit, and O'Hara has already completed
    // S-130, however long ago.
    ASSERT_EQ(list.rows().size(), 3);
    EXPECT_EQ(list.rows()[0].personId, "100000001");
    EXPECT_EQ(list.rows()[1].personId, "100000001");
    // Abel's second row comes from the FFT2 target, whose requirement has the type ST.
    EXPECT_EQ(list.rows()[1].type, "ST");
    EXPECT_EQ(list.rows()[2].personId, "100000002");

    // The result tells whether the row exists, not whether it is now ticked: toggle(0) below also
    // returns true although it removes the ticks.
    EXPECT_TRUE(list.toggle(1)); // ticks both of Abel's rows
    EXPECT_TRUE(list.rows()[0].ticked);
    EXPECT_EQ(list.tickedPersons(), 1);
    EXPECT_TRUE(list.toggle(2));
    EXPECT_EQ(list.tickedPersons(), 2);
    // Three rows have the indexes 0 to 2, so 3 is just past the end.
    EXPECT_FALSE(list.toggle(3)); // not a candidate row
    EXPECT_TRUE(list.toggle(0));  // unticks both again
    EXPECT_FALSE(list.rows()[1].ticked);
    EXPECT_EQ(list.tickedPersonIds(), QStringList{"100000002"});

    // Ticks Abel again, so two persons go into the call that adds students.
    list.toggle(0);
    const auto added = zefra::gRoster_AddStudents(gdbApplication, course, list.tickedPersonIds(), "admin", kNow);
    EXPECT_EQ(added.added, 2);
    // O'Hara's old row and the two new ones make three. Abel's two targets would have made it four
    // if rows were written per target.
    EXPECT_EQ(trainingRows(), 3); // one row per person, not per target
    EXPECT_EQ(row("100000001"), "2025-07-01|Boise Center||admin");
    // Added persons are no longer candidates; a failing listing leaves the list as it was.
    list.load(gdbApplication, zefra::gsRoster_CandidatesSql(course, unit, {}));
    EXPECT_TRUE(list.isEmpty());
    // A second target does not bring Baker back, since the S-130 row added above still counts.
    target("100000002", "FFT2");
    zefra::CandidateList kept;
    kept.load(gdbApplication, zefra::gsRoster_CandidatesSql(course, zefra::OrgUnitChoice{"*", {"(Wildcard)", "(Wildcard)", "(Wildcard)", "(Wildcard)"}}, {}));
    ASSERT_EQ(kept.rows().size(), 1); // Cole only
    // The failing query throws, and the rows loaded before must still be there afterwards.
    EXPECT_ANY_THROW(kept.load(gdbApplication, SqlFragment("SELECT * FROM no_such_table")));
    EXPECT_EQ(kept.rows().size(), 1);
}

// Candidates may gain a row between listing and adding, so the write itself has to look again.
TEST_F(RosterRulesTest, AddingIsAllOrNothingAndSkipsPersonsWhoMeanwhileHaveARow)
{
    training("100000002", "S-130", "2024-01-01", "Elsewhere");
    // Baker's row has another date and place and still counts, so he is reported as skipped and
    // his row is not changed into a second one.
    auto result = zefra::gRoster_AddStudents(gdbApplication, course, {"100000001", "100000002"}, "admin", kNow);
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.skipped, QStringList{"100000002"});
    EXPECT_EQ(trainingRows(), 2);
    // A person that does not exist fails the write: nothing of the batch stays.
    EXPECT_ANY_THROW(zefra::gRoster_AddStudents(gdbApplication, course, {"100000003", "999999999"}, "admin", kNow));
    EXPECT_EQ(trainingRows(), 2);
}

// Selecting moves the planned date, and the planned date is part of the key that finds the row.
TEST_F(RosterRulesTest, SelectingAndUnselectingWriteDateAndLocation)
{
    training("100000001", "S-130", "2024-01-01", "Elsewhere");
    const zefra::RosterKey key{"100000001", "S-130", "WF", QDate(2024, 1, 1)};
    // The returned key carries the new date. Later calls must use it, since the old key with
    // 2024-01-01 no longer names a row.
    const auto selected = zefra::gRoster_SetSelected(gdbApplication, key, course, true, "admin", kNow);
    EXPECT_EQ(selected.planned, course.start);
    EXPECT_EQ(row("100000001"), "2025-07-01|Boise Center||admin");
    zefra::gRoster_SetSelected(gdbApplication, selected, course, false, "clerk", kNow);
    // Unselecting clears the location but leaves the planned date at the course start, and records
    // who did it.
    EXPECT_EQ(row("100000001"), "2025-07-01|||clerk");
}

TEST_F(RosterRulesTest, PropagationWritesEveryRowButTheSourceOrNothing)
{
    training("100000001", "S-130", "2025-07-01", "Boise Center", "2025-07-03");
    training("100000002", "S-130", "2025-07-01", "Boise Center");
    training("100000005", "S-130", "2025-07-01", "Boise Center");
    const zefra::RosterKey src{"100000001", "S-130", "WF", QDate(2025, 7, 1)};
    // The source row is in the list as well, as it would be when all rows of a roster are passed;
    // the function has to leave it out itself.
    const QList<zefra::RosterKey> rows{src, {"100000002", "S-130", "WF", QDate(2025, 7, 1)},
                                       {"100000005", "S-130", "WF", QDate(2025, 7, 1)}};
    // Starts at -1 so that the 0 checked below can only have been set by the function.
    int written = -1;
    // A returned text is the reason for refusing, and an empty one means the write was done. After
    // the refusal Baker's row has neither a completed date nor a modifier.
    EXPECT_EQ(zefra::gsRoster_PropagateCompleted(gdbApplication, QDate(), src, rows, "admin", kNow, &written),
              "You cannot propagate an empty date field.");
    EXPECT_EQ(written, 0);
    EXPECT_EQ(row("100000002"), "2025-07-01|Boise Center||");
    EXPECT_TRUE(zefra::gsRoster_PropagateCompleted(gdbApplication, QDate(2025, 7, 3), src, rows, "admin", kNow, &written)
                    .isEmpty());
    // Three rows were passed and two written, because the source is not counted.
    EXPECT_EQ(written, 2);
    EXPECT_EQ(row("100000002"), "2025-07-01|Boise Center|2025-07-03|admin");
    EXPECT_EQ(row("100000005"), "2025-07-01|Boise Center|2025-07-03|admin");
    EXPECT_EQ(row("100000001"), "2025-07-01|Boise Center|2025-07-03|"); // the source is not written
}

} // namespace
