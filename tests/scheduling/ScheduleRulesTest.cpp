/*
 * Checks the schedule rules and the schedule screen, above all that planned trainees follow a
 * course whose start or facility changes. The fixtures build on each other: ScheduleDb seeds the
 * rows, ScheduleScreen adds the form, and ScheduleRetry lays out two courses that can collide. The
 * rule tests call the functions directly, while the screen tests type into grid cells, save, and
 * compare the stored rows as joined strings. The prompts are answered by a recorder or by
 * TraineeAnswers, and what they collect shows which questions were asked and which failures were
 * reported. Each collection has to be cleared before the step it is meant to measure.
 */
#include "refdata/RefDataFixture.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Recordset.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/PromptRecorder.h"
#include "platform/ui/RecordGrid.h"
#include "scheduling/ScheduleRules.h"
#include "scheduling/frmTraining_scheduled.h"
#include "support/GridDriver.h"

#include <QAction>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

namespace eng = platform::engine;
namespace ui = platform::ui;

TEST(ScheduleFields, ClassSize)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // The size may be blank and otherwise runs from 0 up to, but not including, 256: 255.9 still
    // passes and 256 fails.
    for (const Case& c : {Case{"", true}, Case{"  ", true}, Case{"0", true}, Case{"255", true}, Case{"1.5", true}, Case{"255.9", true},
                          Case{"256", false}, Case{"-1", false}, Case{"12a", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zefra::gbClassSize_IsValid(QString::fromLatin1(c.text)), c.valid);
    }
}

TEST(ScheduleFields, ClassTime)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Hours and minutes are not checked apart: 1275 passes; a numeric text of 4 characters passes.
    for (const Case& c : {Case{"", true}, Case{"   ", true}, Case{"0800", true}, Case{"0000", true}, Case{"2400", true},
                          Case{"1275", true}, Case{"12.5", true}, Case{" 0800 ", true}, Case{"800", false}, Case{"2401", false},
                          Case{"ab12", false}, Case{"08000", false}}) {
        SCOPED_TRACE(c.text);
        // Length and value both count: "800" is in range but has three characters, "08000" has
        // five, and 2401 is one past the last time allowed. Outer blanks are not counted, so "
        // 0800 " passes.
        EXPECT_EQ(zefra::gbClassTime_IsValid(QString::fromLatin1(c.text)), c.valid);
    }
}

TEST(ScheduleFields, NumbersAsTheBoxesShowThem)
{
    // The currency sign and the thousands commas are dropped, and parentheses make the amount
    // negative, so "($5.00)" gives -5.
    EXPECT_EQ(zefra::gdSchedule_Number(QStringLiteral("$1,250.00")), 1250.0);
    EXPECT_EQ(zefra::gdSchedule_Number(QStringLiteral("1,200")), 1200.0);
    EXPECT_EQ(zefra::gdSchedule_Number(QStringLiteral("($5.00)")), -5.0);
    // Text that is no number gives no value at all, which keeps it apart from a real 0.
    EXPECT_FALSE(zefra::gdSchedule_Number(QStringLiteral("12a")).has_value());
    EXPECT_FALSE(zefra::gdSchedule_Number(QStringLiteral("  ")).has_value());
}

TEST(ScheduleFields, DaysFromCellsAndStoredValues)
{
    // Text is read as month/day/year, so 03/08 is 8 March. A stored date or date-time gives the
    // same day.
    EXPECT_EQ(zefra::gdtSchedule_Day(QStringLiteral("03/08/2027")), QDate(2027, 3, 8));
    EXPECT_EQ(zefra::gdtSchedule_Day(QDate(2027, 3, 8)), QDate(2027, 3, 8));
    EXPECT_EQ(zefra::gdtSchedule_Day(QDateTime(QDate(2027, 3, 8), QTime(0, 0))), QDate(2027, 3, 8));
    // What an empty date mask leaves behind, slashes between blanks, counts as no day, and so does
    // a month 13.
    EXPECT_FALSE(zefra::gdtSchedule_Day(QStringLiteral("  /  /    ")).has_value());
    EXPECT_FALSE(zefra::gdtSchedule_Day(QVariant()).has_value());
    EXPECT_FALSE(zefra::gdtSchedule_Day(QStringLiteral("13/45/2027")).has_value());
}

// An installation with two courses, two facilities (one with an apostrophe) and a few persons.
class ScheduleDb : public RefDataFixture {
protected:
    void SetUp() override
    {
        // The base runs first, since the statements below need the database it prepares.
        RefDataFixture::SetUp();
        // The risk type, courses, locations and persons go in before the training rows that name
        // them.
        for (const char* statement : {
                 "INSERT INTO tbl_zefra_risk_types (risk_type) VALUES ('WF')",
                 "INSERT INTO tbl_zefra_courses (course_code, risk_type, course_title) VALUES ('S-130', 'WF', 'A'), ('S-190', 'WF', 'B')",
                 "INSERT INTO tbl_zefra_training_locations (tl_facility_name) VALUES ('North Hall'), ('O''Hare Hall')",
                 "INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, p_org_level2,"
                 " p_org_level3, p_org_level4) VALUES ('111111111', 'A', 'A', '*', '(Placeholder)', '(Placeholder)', '(Placeholder)',"
                 " '(Placeholder)'), ('222222222', 'B', 'B', '*', '(Placeholder)', '(Placeholder)', '(Placeholder)', '(Placeholder)'),"
                 " ('333333333', 'C', 'C', '*', '(Placeholder)', '(Placeholder)', '(Placeholder)', '(Placeholder)'),"
                 " ('444444444', 'D', 'D', '*', '(Placeholder)', '(Placeholder)', '(Placeholder)', '(Placeholder)')",
                 // 111 is the one planned trainee; 222 completed, 333 elsewhere, 444 another course.
                 "INSERT INTO tbl_zefra_persons_training (ptra_person_id, ptra_course_code, ptra_course_risk_type, ptra_planned_date,"
                 " ptra_completed_date, ptra_course_location) VALUES"
                 " ('111111111', 'S-130', 'WF', '2027-03-01', NULL, 'O''Hare Hall'),"
                 " ('222222222', 'S-130', 'WF', '2027-03-01', '2027-03-02', 'O''Hare Hall'),"
                 " ('333333333', 'S-130', 'WF', '2027-03-01', NULL, 'North Hall'),"
                 " ('444444444', 'S-190', 'WF', '2027-03-01', NULL, 'O''Hare Hall')",
             })
            sql(statement);
    }
    // Gives the training rows as one string to compare, for example "111111111 2027-03-01 O'Hare
    // Hall;222222222 ...". The order by person id keeps it stable, and a cleared location is
    // spelled "null" because joining a real NULL would blank the whole row.
    QString trainees()
    {
        QStringList out;
        eng::Recordset rs = zefra::gdbApplication.openRecordset(
            eng::SqlFragment("SELECT ptra_person_id || ' ' || ptra_planned_date || ' ' || ifnull(ptra_course_location, 'null')"
                             " FROM tbl_zefra_persons_training ORDER BY ptra_person_id"));
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        return out.join(QLatin1Char(';'));
    }
    // Of the seeded rows, just 111111111 fits this key and is still open. The apostrophe in the
    // facility also tests how the rules pass text to the database.
    const zefra::ScheduleKey key{QStringLiteral("S-130"), QStringLiteral("WF"), QDate(2027, 3, 1), QStringLiteral("O'Hare Hall")};
    // The tail that trainees() gives after the row of 111111111 in the seeded data; a test adds it
    // to its expected first row to show that the other three did not change.
    const QString untouched = QStringLiteral("222222222 2027-03-01 O'Hare Hall;333333333 2027-03-01 North Hall;444444444 2027-03-01 O'Hare Hall");
};

TEST_F(ScheduleDb, MovesOnlyTheTraineesTiedToTheStoredCourse)
{
    // 555 is planned on the new date at the old facility (another course's trainee): it never follows.
    sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, p_org_level2,"
        " p_org_level3, p_org_level4) VALUES ('555555555', 'E', 'E', '*', '(Placeholder)', '(Placeholder)', '(Placeholder)',"
        " '(Placeholder)')");
    // This row catches a move made in two steps. If the date were changed first and the facility
    // then looked up by 2027-03-08 and O'Hare Hall, the second step would take 555555555 along and
    // count two rows.
    sql("INSERT INTO tbl_zefra_persons_training (ptra_person_id, ptra_course_code, ptra_course_risk_type, ptra_planned_date,"
        " ptra_completed_date, ptra_course_location) VALUES ('555555555', 'S-130', 'WF', '2027-03-08', NULL, 'O''Hare Hall')");
    struct Case {
        const char* name;
        zefra::TraineeMove move;
        int changed;
        // The row of 111111111 as expected after the move.
        const char* first;
    };
    const QDate moved(2027, 3, 8);
    // A part of the move left as nullopt must keep its stored value, and a move with neither part
    // changes no row.
    const QList<Case> cases = {
        {"date", {moved, std::nullopt}, 1, "111111111 2027-03-08 O'Hare Hall"},
        {"facility", {std::nullopt, QStringLiteral("North Hall")}, 1, "111111111 2027-03-01 North Hall"},
        {"both", {moved, QStringLiteral("North Hall")}, 1, "111111111 2027-03-08 North Hall"},
        {"nothing", {}, 0, "111111111 2027-03-01 O'Hare Hall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The transaction is never committed, so it is rolled back at the end of the pass, and the
        // next case finds the seeded rows again.
        eng::Transaction tx(zefra::gdbApplication.workspace());
        EXPECT_EQ(zefra::glSchedule_MoveTrainees(zefra::gdbApplication, key, c.move), c.changed);
        // Dates are stored as ISO days whatever the locale shows.
        EXPECT_EQ(trainees(), QString::fromLatin1(c.first) + QLatin1Char(';') + untouched +
                                  QStringLiteral(";555555555 2027-03-08 O'Hare Hall"));
        // Each case starts from the same rows.
    }
}

TEST_F(ScheduleDb, ReleaseClearsTheLocationOfThePlannedTraineesOnly)
{
    EXPECT_EQ(zefra::glSchedule_CountTrainees(zefra::gdbApplication, key), 1);
    EXPECT_EQ(zefra::glSchedule_ReleaseTrainees(zefra::gdbApplication, key), 1);
    // The release clears the location alone; the planned date stays.
    EXPECT_EQ(trainees(), QStringLiteral("111111111 2027-03-01 null;") + untouched);
    // The same key now finds nobody, because a NULL location no longer equals O'Hare Hall.
    EXPECT_EQ(zefra::glSchedule_CountTrainees(zefra::gdbApplication, key), 0);
}

TEST_F(ScheduleDb, QualifiedListHoldsOnlyCurrentQualificationsOfTheCourse)
{
    // The expiration dates sit around 2026-12-13, the day handed to the list below. One of them
    // carries a time part, which must not keep its row out.
    for (const char* statement : {
             "INSERT INTO tbl_zefra_persons_instructors (pi_person_id, pi_last_name, pi_first_name, pi_name_last_first_mi) VALUES"
             " ('900000001', 'Ames', 'Al', 'Ames, Al '), ('900000002', 'Bell', 'Bo', 'Bell, Bo '), ('900000003', 'Cole', 'Cy', 'Cole, Cy '),"
             " ('900000004', 'Dale', 'Di', 'Dale, Di ')",
             // Today counts; yesterday does not; another risk type or course does not.
             "INSERT INTO tbl_zefra_persons_instructor_qualifications (piq_person_id, piq_course_qualified_to_teach,"
             " piq_course_risk_type, piq_expiration_date) VALUES ('900000001', 'S-130', 'WF', '2026-12-13'),"
             " ('900000002', 'S-130', 'WF', '2026-12-12'), ('900000003', 'S-190', 'WF', '2030-01-01'),"
             " ('900000004', 'S-130', 'WF', '2030-01-01 00:00:00')",
         })
        zefra::gdbApplication.execute(eng::SqlFragment(statement));
    // Returns the ids for either form of the list: true asks for every instructor, false for those
    // qualified on the given day. They are sorted here, so the test does not depend on the order
    // of the list.
    auto ids = [](bool all) {
        QStringList out;
        eng::Recordset rs = zefra::gdbApplication.openRecordset(
            zefra::gsInstructors_ListSql(all, QStringLiteral("S-130"), QStringLiteral("WF"), QDate(2026, 12, 13)));
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(QStringLiteral("ID")).toString();
        out.sort();
        return out;
    };
    // Al's qualification ends on the day itself and still counts, Bo's ended the day before, Cy's
    // is for S-190, and Di's runs until 2030.
    EXPECT_EQ(ids(false), (QStringList{"900000001", "900000004"}));
    EXPECT_EQ(ids(true), (QStringList{"900000001", "900000002", "900000003", "900000004"}));
}

// The trainee statements and the qualified-only list find their rows through an index, whatever
// the number of persons.
TEST_F(ScheduleDb, TraineeUpdatesAndQualifiedListsReadByIndex)
{
    // A separate read-only connection to the same database file, used to ask SQLite for its query
    // plans.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(install.applicationMdb.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Returns the plan as text, one step to a line. A statement that does not prepare gives
    // "error: ..." instead, which lacks the index name, so the check fails and prints the reason.
    auto plan = [db](const char* statement) {
        std::string out;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + statement).c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            return std::string("error: ") + sqlite3_errmsg(db);
        // Column 3 of a plan row holds the readable description of the step.
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)) + std::string("\n");
        // An unfinalized statement would keep sqlite3_close from closing the connection.
        sqlite3_finalize(stmt);
        return out;
    };
    // Both updates are written out here rather than taken from the rules, so this check speaks for
    // the rules only while their conditions match these. The placeholders can stay unbound, since
    // the statements are planned and not run.
    const char* where = " WHERE ptra_course_code = ? AND ptra_course_risk_type = ? AND ptra_planned_date = ?"
                        " AND ptra_course_location = ? AND ptra_completed_date IS NULL";
    for (const std::string& statement : {std::string("UPDATE tbl_zefra_persons_training SET ptra_planned_date = ?") + where,
                                         std::string("UPDATE tbl_zefra_persons_training SET ptra_course_location = NULL") + where}) {
        SCOPED_TRACE(statement);
        // The text asks for equality on all four columns of the index. A plan that used the index
        // for the course code alone would fail here.
        EXPECT_NE(plan(statement.c_str()).find("USING INDEX idx_ptra_course (ptra_course_code=? AND ptra_course_risk_type=? AND "
                                               "ptra_planned_date=? AND ptra_course_location=?)"),
                  std::string::npos)
            << plan(statement.c_str());
    }
    // This statement does come from the rules themselves, so just the name of the index is looked
    // for, not the exact wording of the step.
    const std::string qualified = plan(zefra::gsInstructors_ListSql(false, QStringLiteral("S-130"), QStringLiteral("WF"), QDate(2026, 12, 13))
                                           .text()
                                           .toUtf8()
                                           .constData());
    EXPECT_NE(qualified.find("idx_piq_course"), std::string::npos) << qualified;
    sqlite3_close(db);
}

// The screen itself, for what a scenario cannot reach: failures of the lists it only reads.
class ScheduleScreen : public ScheduleDb {
protected:
    void TearDown() override
    {
        // The form is destroyed before the base teardown, so that it does not outlive the database
        // work of the fixture.
        screen.reset();
        ScheduleDb::TearDown();
    }
    std::unique_ptr<zefra::frmTraining_scheduled> screen;
};

TEST_F(ScheduleScreen, FailuresOfTheGridAndTheCourseListsAreReported)
{
    zefra::gaAGO = {{QStringLiteral("frmTraining_scheduled"), QStringLiteral("Full"), QStringLiteral("None"),
                     QStringLiteral("ZefraManager"), 1}};
    screen = std::make_unique<zefra::frmTraining_scheduled>();
    ASSERT_TRUE(screen->ensureLoaded());
    // Loading must raise no box of its own, or the counts below would start from a failure.
    ASSERT_TRUE(recorder.records().isEmpty());

    // Both course lists, refreshed after the reference data menu, report a source they cannot read.
    for (ui::DataControl* list : {screen->datGridCourse, screen->datGridCourse_Filtered}) {
        SCOPED_TRACE(list->objectName().toStdString());
        // The table does not exist, so the next refresh of this list has to fail.
        list->setRecordSource(eng::SqlFragment("SELECT * FROM tbl_zefra_no_such_courses"));
        // Two answers are queued in case the refresh raises a second box; clearAnswers below drops
        // what is left over.
        recorder.answer(ui::No);
        recorder.answer(ui::No);
        // The recorder keeps its records from one pass to the next, so just those added after this
        // point are searched.
        const int before = static_cast<int>(recorder.records().size());
        screen->mnu_refdata->trigger();
        ASSERT_GT(recorder.records().size(), before);
        // One matching title among the new records is enough, as other boxes may come with it.
        bool reported = false;
        for (const auto& r : recorder.records().mid(before))
            reported = reported || r.title.startsWith(QStringLiteral("Zefra     Training - Schedule Training.") + list->objectName());
        EXPECT_TRUE(reported);
        // The source is made readable again, so that the next pass has one broken list and not
        // two.
        list->setRecordSource(eng::SqlFragment("SELECT * FROM tbl_zefra_courses"));
        recorder.clearAnswers();
    }

    // A failure the grid raises goes to the grid's error report, never unseen.
    const int before = static_cast<int>(recorder.records().size());
    recorder.answer(ui::No);
    // The handler is called directly below and gets only a code, so the engine error has to be set
    // as the current one beforehand.
    eng::setCurrentError(eng::EngineError(3022, QStringLiteral("duplicate")));
    ui::RecordGrid* grid = screen->grdtScheduledTraining;
    ASSERT_NE(grid->events(), nullptr);
    // The handler answers with kDataErrContinue, and the count after it shows that a box was still
    // put up.
    EXPECT_EQ(grid->events()->error(*grid, ui::kDataErrGrid), ui::kDataErrContinue);
    EXPECT_GT(recorder.records().size(), before);
}

// A moved course and its planned trainees are one write, by the Update verb and by a move to another
// row alike. The question comes before the write's unit and the failure's report after it, never
// under its lock; a refused move of the trainees leaves the course unwritten too, reported as the
// write's failure with the row pending as typed; written again, both go.
TEST_F(ScheduleScreen, AMovedCourseAndItsTraineesAreOneWrite)
{
    zefra::gaAGO = {{QStringLiteral("frmTraining_scheduled"), QStringLiteral("Full"), QStringLiteral("None"),
                     QStringLiteral("ZefraManager"), 1}};
    // The S-130 row fits the key of the seeded planned trainee. Its end on 12/31 leaves room for
    // each start typed below, and the S-190 row gives the grid a second row to move to.
    sql("INSERT INTO tbl_zefra_training_scheduled (ts_course_code, ts_risk_type, ts_start_date, ts_end_date, ts_facility_name)"
        " VALUES ('S-130', 'WF', '2027-03-01', '2027-12-31', 'O''Hare Hall'), ('S-190', 'WF', '2027-06-01', '2027-06-01', 'North Hall')");
    screen = std::make_unique<zefra::frmTraining_scheduled>();
    ASSERT_TRUE(screen->ensureLoaded());
    ui::RecordGrid* grid = screen->grdtScheduledTraining;
    ui::RowEdit* edit = screen->datTrainingScheduled->rowEdit();
    // The stored start and end of the S-130 course as "2027-03-01 2027-12-31"; the first ten
    // characters are the start.
    auto course = [] {
        return zefra::gdbApplication
            .lookup(eng::SqlFragment("SELECT ts_start_date || ' ' || ts_end_date FROM tbl_zefra_training_scheduled"
                                     " WHERE ts_course_code = 'S-130'"))
            .toString();
    };
    // Run while a box is open. An empty text means that no transaction is held; anything else ends
    // up in the recorder's failures, which are compared with an empty list below.
    auto noLockHeld = [] {
        const QString on = eng::transactionHeldOn();
        return on.isEmpty() ? QString() : QStringLiteral("a transaction held on ") + on;
    };
    const QString question = QStringLiteral("Do you want to update the Start Date for \neverybody who currently plans to take this course?");
    // The planned trainee follows the course's stored start, so that each write has one to move.
    auto plannedOnTheCourse = [this] {
        // Needed before each write: the first way ends with the course on 03/08 and the trainee
        // left behind on 03/01, so without this the second way would have nobody to move. It
        // returns the rows after the change.
        sql("UPDATE tbl_zefra_persons_training SET ptra_planned_date = (SELECT ts_start_date FROM tbl_zefra_training_scheduled"
            " WHERE ts_course_code = 'S-130') WHERE ptra_person_id = '111111111'");
        return trainees();
    };

    struct Way {
        const char* name;
        std::function<void()> write;
        // The control whose name the title of the failure's report must contain; it differs by the
        // way the write was started.
        const char* reportedBy;
    };
    const QList<Way> ways = {
        {"the Update verb", [&] { screen->mTB_Update(); }, "datTrainingScheduled"},
        {"a move to another row", [&] { testsupport::clickCell(*grid, 1, QStringLiteral("*Course")); }, "grdtScheduledTraining"},
    };
    // Each way writes a start of its own, 03/08 and then 03/09, so that the second one is again a
    // change.
    int day = 8;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Brings the grid back to the S-130 row, which the second way leaves when its write
        // succeeds.
        ASSERT_TRUE(testsupport::clickCell(*grid, 0, QStringLiteral("*Course")));
        const QString before = course();
        const QString planned = plannedOnTheCourse();
        const QString start = QStringLiteral("03/%1/2027").arg(day, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(testsupport::editCell(*grid, 0, QStringLiteral("*Start Date"), start));
        // Created after plannedOnTheCourse, whose own update it would refuse as well. It blocks
        // the trainee rows and leaves the course row writable, so an unchanged course proves that
        // the two are undone together.
        sql("CREATE TRIGGER refuse_trainee_move BEFORE UPDATE ON tbl_zefra_persons_training BEGIN SELECT RAISE(ABORT, 'refused'); END");
        recorder.reset();
        // One check for each of the two boxes expected, the question and the failure's report.
        recorder.whileNextBoxOpen(noLockHeld);
        recorder.whileNextBoxOpen(noLockHeld);
        recorder.answer(ui::Yes); // the question
        recorder.answer(ui::No);  // the failure's report: no errors collection
        way.write();
        // Exactly two boxes: a third would mean that the failure was reported twice or the
        // question repeated.
        ASSERT_EQ(recorder.records().size(), 2);
        EXPECT_EQ(recorder.records().at(0).text, question);
        EXPECT_TRUE(recorder.records().at(1).title.contains(QLatin1String(way.reportedBy))) << recorder.records().at(1).title.toStdString();
        EXPECT_EQ(recorder.failures(), QStringList());
        EXPECT_EQ(course(), before);
        EXPECT_EQ(trainees(), planned);
        // The grid stays on the row that failed, even when the write was started by a click on row
        // 1, and the typed start is still there to be saved again.
        EXPECT_EQ(grid->row(), 0);
        EXPECT_TRUE(edit->holdsPending());
        EXPECT_EQ(grid->cellText(0, QStringLiteral("*Start Date")), start);

        sql("DROP TRIGGER refuse_trainee_move");
        recorder.reset();
        recorder.whileNextBoxOpen(noLockHeld);
        // With No the course is written alone, which shows that the pending row itself was sound
        // and only the trainee update had been refused.
        recorder.answer(ui::No); // the trainees stay: the next way finds them where they were
        way.write();
        ASSERT_EQ(recorder.records().size(), 1);
        EXPECT_EQ(recorder.failures(), QStringList());
        EXPECT_EQ(course().left(10), QStringLiteral("2027-03-%1").arg(day, 2, 10, QLatin1Char('0')));
        EXPECT_FALSE(edit->holdsPending());
        ++day;
    }
    // Yes, with nothing in the way: the trainee planned on the course moves with it, in the same write.
    ASSERT_TRUE(testsupport::clickCell(*grid, 0, QStringLiteral("*Course")));
    // The trainee stayed behind in both passes above, so it is put back on the course's start
    // before this last move.
    plannedOnTheCourse();
    ASSERT_TRUE(testsupport::editCell(*grid, 0, QStringLiteral("*Start Date"), QStringLiteral("03/15/2027")));
    recorder.reset();
    recorder.whileNextBoxOpen(noLockHeld);
    recorder.answer(ui::Yes);
    screen->mTB_Update();
    EXPECT_EQ(recorder.failures(), QStringList());
    EXPECT_EQ(course().left(10), QStringLiteral("2027-03-15"));
    EXPECT_EQ(trainees(), QStringLiteral("111111111 2027-03-15 O'Hare Hall;") + untouched);
}

// Answers every question about the planned trainees Yes and every other box with its safe button,
// keeping both apart.
class TraineeAnswers : public ui::PromptRecorder {
public:
    ui::MsgResult messageBox(const QString& prompt, int style, const QString& title) override
    {
        // Matched by its opening words, because the question goes on after a line break.
        if (prompt.startsWith(QLatin1String("Do you want to update the Start Date"))) {
            asked << QStringLiteral("date");
            return ui::Yes;
        }
        if (prompt.startsWith(QLatin1String("Do you want to update the Facility Name"))) {
            asked << QStringLiteral("facility");
            return ui::Yes;
        }
        // The prompt comes first, so a test can compare the start of the entry with the expected
        // message and still print the title.
        shown << prompt + QStringLiteral(" | ") + title;
        // The low three bits of the style hold the set of buttons; the rest is masked off before
        // the comparison.
        const int buttons = style & 7;
        return buttons == ui::YesNo || buttons == ui::YesNoCancel ? ui::No : ui::OK;
    }
    // Called between the steps of a test, so that the lists hold the boxes of one step alone.
    void clear()
    {
        asked.clear();
        shown.clear();
    }
    QStringList asked;
    QStringList shown;
};

// Two S-130 courses at North Hall, 03/01/2027 and 04/01/2027, one planned trainee each; the lock of
// another workstation refuses a write at once.
class ScheduleRetry : public ScheduleScreen {
protected:
    void SetUp() override
    {
        // With a wait of 300 ms the write against a held lock is refused quickly. It is set before
        // the base prepares its database.
        eng::DBEngine::instance().setBusyTimeoutMs(300);
        ScheduleScreen::SetUp();
        // Drops the training rows seeded by ScheduleDb; the two inserted below are then the whole
        // table.
        sql("DELETE FROM tbl_zefra_persons_training");
        sql("INSERT INTO tbl_zefra_training_locations (tl_facility_name) VALUES ('South Hall')");
        sql("INSERT INTO tbl_zefra_training_scheduled (ts_course_code, ts_risk_type, ts_start_date, ts_end_date, ts_facility_name)"
            " VALUES ('S-130', 'WF', '2027-03-01', '2027-03-20', 'North Hall'), ('S-130', 'WF', '2027-04-01', '2027-04-20', 'North Hall')");
        sql("INSERT INTO tbl_zefra_persons_training (ptra_person_id, ptra_course_code, ptra_course_risk_type, ptra_planned_date,"
            " ptra_completed_date, ptra_course_location) VALUES ('111111111', 'S-130', 'WF', '2027-03-01', NULL, 'North Hall'),"
            " ('222222222', 'S-130', 'WF', '2027-04-01', NULL, 'North Hall')");
        zefra::gaAGO = {{QStringLiteral("frmTraining_scheduled"), QStringLiteral("Full"), QStringLiteral("None"),
                         QStringLiteral("ZefraManager"), 1}};
        screen = std::make_unique<zefra::frmTraining_scheduled>();
        ASSERT_TRUE(screen->ensureLoaded());
        // The grid belongs to the screen, so this pointer has to be fetched again whenever a test
        // builds a new one.
        grid = screen->grdtScheduledTraining;
    }
    // The grid's row of the course stored with this start.
    int rowOf(const QString& start)
    {
        // Compares the text as the cell shows it, such as 03/01/2027 and not the stored
        // 2027-03-01. Without a match the result is -1, which the callers check before they edit.
        for (int r = 0; r < grid->dataRowCount(); ++r) {
            if (grid->cellText(r, QStringLiteral("*Start Date")) == start)
                return r;
        }
        return -1;
    }
    // Ordered by the end date, so that the first course stays first whatever start it gets: its
    // end is 03/20 or 04/02 in these tests, before the other's 04/20.
    QString courses()
    {
        QStringList out;
        eng::Recordset rs = zefra::gdbApplication.openRecordset(
            eng::SqlFragment("SELECT ts_start_date || ' ' || ts_end_date || ' ' || ts_facility_name FROM tbl_zefra_training_scheduled"
                             " ORDER BY ts_end_date"));
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        return out.join(QLatin1Char(';'));
    }
    bool edit(const char* caption, const QString& text)
    {
        // Types into the row the test last looked up, so row has to be set first.
        return testsupport::editCell(*grid, row, QString::fromLatin1(caption), text);
    }
    void update() { screen->toolbar()->click(QStringLiteral("Update")); }

    TraineeAnswers answers;
    ui::RecordGrid* grid = nullptr;
    int row = -1;
    // The second course and its trainee as they must read after every step; no test here may
    // change them.
    const QString storedB = QStringLiteral("2027-04-01 2027-04-20 North Hall");
    const QString traineeB = QStringLiteral("222222222 2027-04-01 North Hall");
};

// The course moved onto the other's key is refused; corrected, it is the first course whose trainee
// follows, not the other's.
TEST_F(ScheduleRetry, ACorrectedRetryAfterADuplicateMovesTheStoredCoursesTrainee)
{
    row = rowOf(QStringLiteral("03/01/2027"));
    ASSERT_GE(row, 0);
    // The end goes first: a start of 04/01 would lie after the stored end of 03/20. With the
    // facility unchanged, that start gives the key of the second course.
    ASSERT_TRUE(edit("*End Date", QStringLiteral("04/02/2027")));
    ASSERT_TRUE(edit("*Start Date", QStringLiteral("04/01/2027")));
    update();
    // The question comes before the write is tried, so it has been asked even though the write is
    // then refused.
    EXPECT_EQ(answers.asked, QStringList{QStringLiteral("date")});
    ASSERT_EQ(answers.shown.size(), 1);
    EXPECT_TRUE(answers.shown.at(0).startsWith(QLatin1String("This record already exists."))) << answers.shown.at(0).toStdString();
    EXPECT_EQ(courses(), QStringLiteral("2027-03-01 2027-03-20 North Hall;") + storedB);
    EXPECT_EQ(trainees(), QStringLiteral("111111111 2027-03-01 North Hall;") + traineeB);

    answers.clear();
    // The end of 04/02 is still pending from the first try, so it is stored along with the
    // corrected start.
    ASSERT_TRUE(edit("*Start Date", QStringLiteral("03/15/2027")));
    update();
    // Asked again, because the stored start is still 03/01 and differs from 03/15.
    EXPECT_EQ(answers.asked, QStringList{QStringLiteral("date")});
    EXPECT_EQ(answers.shown, QStringList());
    EXPECT_EQ(courses(), QStringLiteral("2027-03-15 2027-04-02 North Hall;") + storedB);
    // The second trainee is planned on 04/01, the start that was refused. Looking for trainees by
    // that typed date would have moved this one instead.
    EXPECT_EQ(trainees(), QStringLiteral("111111111 2027-03-15 North Hall;") + traineeB);
}

// After each kind of refusal, whatever comes next acts on the course as stored: exactly its planned
// trainee follows, once, and each question is asked whenever the stored start or facility differs
// from the typed one.
TEST_F(ScheduleRetry, AfterARefusalTheStoredCoursesTraineesFollow)
{
    // Plays the other workstation. BEGIN IMMEDIATE on this connection takes the write lock, so the
    // screen cannot write until the COMMIT lets it go.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(install.applicationMdb.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    struct Kind {
        const char* name;
        std::function<void()> type;   // the change refused
        std::function<void()> arm;    // what refuses it
        std::function<void()> disarm; // the cause gone (a row's own fault stays)
        QStringList asked;            // at the refusal
        // A "*" accepts any message, for refusals whose wording is not checked.
        const char* shown;            // the refusal's message
    };
    // The order matters: the lists in nexts below are read by position in this one.
    const QList<Kind> kinds = {
        {"a row check",
         [&] {
             ASSERT_TRUE(edit("*Start Date", QStringLiteral("03/15/2027")));
             // Letters in the hours fail the row's own check, which comes before the question, so
             // nothing is asked at this refusal.
             screen->medHours->setMaskedText(QStringLiteral("12a"));
         },
         [] {}, [] {}, {}, "Please enter Numbers only for class Hours."},
        {"a duplicate key",
         [&] {
             ASSERT_TRUE(edit("*End Date", QStringLiteral("04/02/2027")));
             ASSERT_TRUE(edit("*Start Date", QStringLiteral("04/01/2027")));
         },
         [] {}, [] {}, {QStringLiteral("date")}, "This record already exists."},
        {"a lock held by another workstation", [&] { ASSERT_TRUE(edit("*Start Date", QStringLiteral("03/15/2027"))); },
         [&] { ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK); },
         [&] { ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK); }, {QStringLiteral("date")}, "*"},
        {"a failure inside the write unit", [&] { ASSERT_TRUE(edit("*Start Date", QStringLiteral("03/15/2027"))); },
         [&] { sql("CREATE TRIGGER refuse_trainee_move BEFORE UPDATE ON tbl_zefra_persons_training BEGIN SELECT RAISE(ABORT, 'kept'); END"); },
         [&] { sql("DROP TRIGGER refuse_trainee_move"); }, {QStringLiteral("date")}, "*"},
    };
    // What follows the refusal; what course A, its trainee and the questions are then, by kind in
    // the order above.
    struct Next {
        // The three lists hold one entry for each kind of refusal, or a single entry when the
        // outcome is the same for all of them.
        const char* name;
        std::function<void(const Kind&)> act;
        QStringList course;  // course A as stored
        QStringList trainee; // its trainee
        QList<QStringList> asked;
    };
    const QStringList date{QStringLiteral("date")};
    const QStringList both{QStringLiteral("date"), QStringLiteral("facility")};
    const QString unmoved = QStringLiteral("111111111 2027-03-01 North Hall");
    const QString courseA = QStringLiteral("2027-03-01 2027-03-20 North Hall");
    const QList<Next> nexts = {
        {"a corrected retry",
         [&](const Kind& k) {
             // Each refusal is corrected where its fault lies. The row check needs valid hours and
             // keeps its typed 03/15, the duplicate needs a free start, and the other two get
             // 03/16 to differ from what was typed first.
             const QString name = QString::fromLatin1(k.name);
             if (name == QLatin1String("a row check")) {
                 screen->medHours->setMaskedText(QStringLiteral("12"));
             } else {
                 ASSERT_TRUE(edit("*Start Date", name == QLatin1String("a duplicate key") ? QStringLiteral("03/15/2027")
                                                                                         : QStringLiteral("03/16/2027")));
             }
             update();
         },
         {"2027-03-15 2027-03-20 North Hall", "2027-03-15 2027-04-02 North Hall", "2027-03-16 2027-03-20 North Hall",
          "2027-03-16 2027-03-20 North Hall"},
         {"111111111 2027-03-15 North Hall", "111111111 2027-03-15 North Hall", "111111111 2027-03-16 North Hall",
          "111111111 2027-03-16 North Hall"},
         {date, date, date, date}},
        {"an unchanged retry", [&](const Kind&) { update(); },
         {courseA, courseA, "2027-03-15 2027-03-20 North Hall", "2027-03-15 2027-03-20 North Hall"},
         {unmoved, unmoved, "111111111 2027-03-15 North Hall", "111111111 2027-03-15 North Hall"},
         {{}, date, date, date}},
        {"an Undo, then a move of the start",
         [&](const Kind&) {
             // Undo also drops the pending end date and hours, so the outcome is the same after
             // each kind: start 03/12 with the stored end of 03/20.
             screen->toolbar()->click(QStringLiteral("Undo"));
             // Looked up again by the stored start, which the grid must show once the typed one is
             // gone.
             row = rowOf(QStringLiteral("03/01/2027"));
             ASSERT_GE(row, 0);
             EXPECT_FALSE(screen->datTrainingScheduled->rowEdit()->holdsPending());
             ASSERT_TRUE(edit("*Start Date", QStringLiteral("03/12/2027")));
             update();
         },
         {"2027-03-12 2027-03-20 North Hall"}, {"111111111 2027-03-12 North Hall"}, {date}},
        {"a facility move",
         [&](const Kind& k) {
             // The invalid hours would refuse this write too, so they are corrected first.
             if (QString::fromLatin1(k.name) == QLatin1String("a row check"))
                 screen->medHours->setMaskedText(QStringLiteral("12"));
             // For the duplicate this is the cure as well: 04/01 at South Hall is a key of its
             // own. Both questions come, since neither the typed start nor the facility is stored
             // yet.
             ASSERT_TRUE(edit("*Facility", QStringLiteral("South Hall")));
             update();
         },
         {"2027-03-15 2027-03-20 South Hall", "2027-04-01 2027-04-02 South Hall", "2027-03-15 2027-03-20 South Hall",
          "2027-03-15 2027-03-20 South Hall"},
         {"111111111 2027-03-15 South Hall", "111111111 2027-04-01 South Hall", "111111111 2027-03-15 South Hall",
          "111111111 2027-03-15 South Hall"},
         {both, both, both, both}},
    };
    for (const Next& next : nexts) {
        // Pairs each of the four next steps with each of the four refusals, sixteen cases in all.
        for (qsizetype k = 0; k < kinds.size(); ++k) {
            const Kind& kind = kinds.at(k);
            SCOPED_TRACE(std::string(kind.name) + ", then " + next.name);
            // Each case from the same rows, on a screen of its own.
            screen.reset();
            sql("DELETE FROM tbl_zefra_training_scheduled");
            sql("INSERT INTO tbl_zefra_training_scheduled (ts_course_code, ts_risk_type, ts_start_date, ts_end_date, ts_facility_name)"
                " VALUES ('S-130', 'WF', '2027-03-01', '2027-03-20', 'North Hall'), ('S-130', 'WF', '2027-04-01', '2027-04-20', 'North Hall')");
            // Puts both trainees back on their own course, whichever of them the last case moved.
            sql("UPDATE tbl_zefra_persons_training SET ptra_planned_date = CASE ptra_person_id WHEN '111111111' THEN '2027-03-01'"
                " ELSE '2027-04-01' END, ptra_course_location = 'North Hall'");
            screen = std::make_unique<zefra::frmTraining_scheduled>();
            ASSERT_TRUE(screen->ensureLoaded());
            grid = screen->grdtScheduledTraining;
            row = rowOf(QStringLiteral("03/01/2027"));
            ASSERT_GE(row, 0);
            answers.clear();

            // The change is typed first and the obstacle put up after it, so that it is the save
            // which meets the refusal and not the typing.
            kind.type();
            kind.arm();
            update();
            EXPECT_EQ(answers.asked, kind.asked);
            ASSERT_FALSE(answers.shown.isEmpty());
            if (QLatin1String(kind.shown) != QLatin1String("*")) {
                EXPECT_TRUE(answers.shown.at(0).startsWith(QLatin1String(kind.shown))) << answers.shown.at(0).toStdString();
            }
            EXPECT_TRUE(screen->datTrainingScheduled->rowEdit()->holdsPending());
            // For the lock these reads run while it is still held: an immediate transaction keeps
            // out other writers, not readers.
            EXPECT_EQ(courses().toStdString(), (courseA + QLatin1Char(';') + storedB).toStdString());
            EXPECT_EQ(trainees().toStdString(), (unmoved + QLatin1Char(';') + traineeB).toStdString());
            // Comes after the checks and before the next step. For the first two kinds it does
            // nothing, as their fault is in the row itself.
            kind.disarm();

            answers.clear();
            next.act(kind);
            // A list with one entry serves each kind: for k = 3 and size 1 the index becomes 0,
            // while a list of four gives 3.
            const qsizetype i = std::min(k, next.course.size() - 1);
            const QString a = next.course.at(i);
            EXPECT_EQ(courses().toStdString(), (a + QLatin1Char(';') + storedB).toStdString());
            EXPECT_EQ(trainees().toStdString(), (next.trainee.at(i) + QLatin1Char(';') + traineeB).toStdString());
            // Exact lists, so a question asked twice or left out fails as well as a wrong one.
            EXPECT_EQ(answers.asked, next.asked.at(std::min(k, next.asked.size() - 1)));
        }
    }
    sqlite3_close(other);
}

} // namespace
