/*
 * Drives four record screens through one loop, giving each an accepted row and then a refused one,
 * and closes the window on both. The table from cases() supplies the screen, its arguments, the
 * typing functions and a query whose flattened result is compared with an expected string. Both
 * halves of a case use the same database: the accepted row stays stored while the refused one is
 * tried, so the second comparison shows that nothing was added to it. The message recorder is
 * shared by all steps and is reset after each half so that its counts start afresh.
 */
#include "support/GridDriver.h"
#include "support/ScreenSteps.h"

#include "foundation/AppDatabase.h"
#include "foundation/RecordScreen.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/PromptRecorder.h"
#include "platform/ui/RecordGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <functional>

// A namespace of its own: the test files of a folder share translation units.
namespace close_writes_row {

namespace eng = platform::engine;
namespace ui = platform::ui;

using testsupport::settle;

// The record screens that close without a pending-change guard, or without one while their table
// is empty: what is typed is written as leaving the row writes it, or refused with its check's
// message while the window stays open with the row.
struct CloseCase {
    const char* name;
    QString screen;
    // Left empty for the screens that are opened by name alone.
    zefra::ScreenArgs args;
    QStringList prepare;                  // run before each opening (a table emptied)
    std::function<void(QWidget*)> valid;  // types a whole row its checks pass
    std::function<void(QWidget*)> refused; // types a row its checks refuse
    // Run after both halves of a case, so it has to give the same answer once the refused row has
    // been tried.
    const char* stored;                   // what the valid row left in the database
    // Written in the form rows() produces, columns parted by a bar and rows by a semicolon.
    QString expected;
};

class CloseWritesRow : public testsupport::DemoScreens {
protected:
    CloseWritesRow() : DemoScreens(QDate(2026, 6, 15), 20) {}
};

// Searches the window's whole child tree and gives null when no grid has that name, which
// typeRow() checks before using it.
ui::RecordGrid* gridOf(QWidget* window, const char* name) { return window->findChild<ui::RecordGrid*>(QLatin1String(name)); }

// The grid's row for adding.
int newRow(ui::RecordGrid* grid) { return grid->model()->rowCount() - 1; }

// Fills the adding row cell by cell in the order given. It returns void because the ASSERT macros
// need that; a failed one leaves only this function, and the calling test runs on with the failure
// recorded.
void typeRow(QWidget* window, const char* grid, const QList<QPair<QString, QString>>& cells)
{
    ui::RecordGrid* g = gridOf(window, grid);
    ASSERT_TRUE(g) << grid;
    for (const auto& [caption, text] : cells) {
        // The row is worked out anew for each cell as the model's last one, so the cells share a
        // row only while typing leaves the row count unchanged.
        ASSERT_TRUE(testsupport::typeIntoCell(*g, newRow(g), caption, text)) << caption.toStdString();
        settle();
    }
}

// Typed into a box as a person types: the box takes the focus and the keys.
void typeInto(QWidget* box, const QString& text)
{
    box->setFocus();
    QTest::keyClicks(box, text);
    settle();
}

// Called inside the typing functions, so the value is read when the row is typed, after the case's
// prepare statements have run, and not when the table of cases is built.
QString firstValue(const char* query) { return zefra::gdbApplication.lookup(eng::SqlFragment(query)).toString(); }

// Flattens a result into one string for a single comparison: rows (1, a) and (2, b) become
// "1|a;2|b", and no rows give an empty string. An unexpected extra row therefore shows up as a
// mismatch.
QString rows(const char* query)
{
    QStringList out;
    eng::Recordset rs = zefra::gdbApplication.openRecordset(eng::SqlFragment(query), eng::dbOpenSnapshot);
    for (; !rs.eof(); rs.moveNext()) {
        QStringList cols;
        for (int i = 0; i < rs.fieldCount(); ++i)
            cols << rs.value(i).toString();
        out << cols.join(u'|');
    }
    rs.close();
    return out.join(u';');
}

// Starts a record through the toolbar handler and types into boxes instead of grid cells. An empty
// last name stops after the identifier, which is how the refused record of the instructor case is
// made.
void instrNewRecord(QWidget* window, const QString& id, const QString& last)
{
    auto* screen = qobject_cast<zefra::RecordScreen*>(window);
    ASSERT_TRUE(screen);
    screen->Toolbar_ButtonClick(QStringLiteral("Add"));
    settle();
    typeInto(window->findChild<ui::MaskedEdit*>(QStringLiteral("mIC_Id")), id);
    if (!last.isEmpty()) {
        typeInto(window->findChild<QLineEdit*>(QStringLiteral("txtLast_Name")), last);
        typeInto(window->findChild<QLineEdit*>(QStringLiteral("txtFirst_Name")), QStringLiteral("Ann"));
        // The ticked box is what the expected row "987654321|Closer|-1" shows as -1 in its last
        // column.
        window->findChild<QCheckBox*>(QStringLiteral("chkInstruct"))->click();
        settle();
    }
}

QList<CloseCase> cases()
{
    // The same reference screen serves a table chosen by these arguments; Table_name is the table
    // that the case's stored query reads.
    const zefra::ScreenArgs nwcgs{{QStringLiteral("Obj_name"), QStringLiteral("frmRefData_nwcgs")},
                                  {QStringLiteral("Table_name"), QStringLiteral("tbl_zefra_nwcgs")},
                                  {QStringLiteral("GridCaption"), QStringLiteral("&State-NWCG Units")}};
    return {
        {"reference editor", QStringLiteral("frmRefData"), nwcgs, {},
         [](QWidget* w) {
             typeRow(w, "grdtRefData", {{QStringLiteral("State-NWCG"), QStringLiteral("ZQNEW")},
                                        {QStringLiteral("Name"), QStringLiteral("New Demo Unit")},
                                        {QStringLiteral("Geographic Area"), QStringLiteral("Demo Area North")}});
         },
         [](QWidget* w) {
             // A code already stored.
             typeRow(w, "grdtRefData", {{QStringLiteral("State-NWCG"), firstValue("SELECT min(state_nwcg) FROM tbl_zefra_nwcgs "
                                                                                  "WHERE state_nwcg <> '*'")},
                                        {QStringLiteral("Name"), QStringLiteral("Again")}});
         },
         "SELECT state_nwcg, state_nwcg_name, nwcg_geograpnic_area FROM tbl_zefra_nwcgs WHERE state_nwcg = 'ZQNEW'",
         QStringLiteral("ZQNEW|New Demo Unit|Demo Area North")},
        {"course equivalencies, empty", QStringLiteral("frmRefData_courses_equivalencies"), {},
         {QStringLiteral("DELETE FROM tbl_zefra_courses_equivalencies")},
         [](QWidget* w) {
             // The smallest and largest codes of one risk type give two different courses as long
             // as that type has more than one.
             typeRow(w, "grdtCourses_equivalencies",
                     {{QStringLiteral("*Course Code"), firstValue("SELECT min(course_code) FROM tbl_zefra_courses WHERE risk_type = 'WF'")},
                      {QStringLiteral("*Risk Type"), QStringLiteral("WF")},
                      {QStringLiteral("*Equivalent\r Course Code"),
                       firstValue("SELECT max(course_code) FROM tbl_zefra_courses WHERE risk_type = 'WF'")},
                      {QStringLiteral("*Equivalent\r Risk Type"), QStringLiteral("WF")},
                      {QStringLiteral("*Standard"), QStringLiteral("National")}});
         },
         [](QWidget* w) {
             // Stops after the first course, leaving the equivalent course and the standard blank.
             // The count in the stored query must then still be 1.
             typeRow(w, "grdtCourses_equivalencies",
                     {{QStringLiteral("*Course Code"), firstValue("SELECT min(course_code) FROM tbl_zefra_courses WHERE risk_type = 'WF'")},
                      {QStringLiteral("*Risk Type"), QStringLiteral("WF")}});
         },
         "SELECT count(*), min(equiv_course_standard) FROM tbl_zefra_courses_equivalencies", QStringLiteral("1|National")},
        {"schedule, empty", QStringLiteral("frmTraining_scheduled"), {}, {QStringLiteral("DELETE FROM tbl_zefra_training_scheduled")},
         [](QWidget* w) {
             // Dates are typed month first and read back year first: 07/06/2026 is expected as
             // 2026-07-06, the sixth of July. With a single row in the table, min() simply returns
             // that row's dates.
             typeRow(w, "grdtScheduledTraining",
                     {{QStringLiteral("*Course"), firstValue("SELECT min(course_code) FROM tbl_zefra_courses WHERE risk_type = 'WF' "
                                                            "AND course_inactive_date IS NULL")},
                      {QStringLiteral("*Risk"), QStringLiteral("WF")},
                      {QStringLiteral("*Start Date"), QStringLiteral("07/06/2026")},
                      {QStringLiteral("*End Date"), QStringLiteral("07/08/2026")},
                      {QStringLiteral("*Facility"), firstValue("SELECT min(tl_facility_name) FROM tbl_zefra_training_locations")}});
         },
         [](QWidget* w) {
             // Only the start date is filled, so course, risk, end date and facility are all
             // missing when the window closes.
             typeRow(w, "grdtScheduledTraining", {{QStringLiteral("*Start Date"), QStringLiteral("07/06/2026")}});
         },
         "SELECT count(*), min(ts_start_date), min(ts_end_date) FROM tbl_zefra_training_scheduled",
         QStringLiteral("1|2026-07-06|2026-07-08")},
        {"instructors and coordinators, empty", QStringLiteral("frmInstrCoord"), {},
         {QStringLiteral("DELETE FROM tbl_zefra_persons_instructor_qualifications"),
          QStringLiteral("DELETE FROM tbl_zefra_persons_instructor_history"),
          QStringLiteral("DELETE FROM tbl_zefra_persons_instructors")},
         [](QWidget* w) { instrNewRecord(w, QStringLiteral("987654321"), QStringLiteral("Closer")); },
         [](QWidget* w) { instrNewRecord(w, QStringLiteral("987654322"), QString()); },
         "SELECT pi_person_id, pi_last_name, pi_instructor FROM tbl_zefra_persons_instructors WHERE pi_person_id LIKE '98765432%'",
         QStringLiteral("987654321|Closer|-1")},
    };
}

// Each screen: a whole row typed is written by the close box, nothing asked; a row its checks refuse
// keeps the window open with the row after the check's message, and is still there to correct or undo.
TEST_F(CloseWritesRow, ClosingWritesTheTypedRowOrKeepsTheWindowWithIt)
{
    // The cases run one after another on the same database, so what one deletes or stores is there
    // for the next. The courses and facilities that later cases look up are in tables no prepare
    // statement empties.
    for (const CloseCase& c : cases()) {
        SCOPED_TRACE(c.name);
        for (const QString& statement : c.prepare)
            zefra::gdbApplication.execute(eng::SqlFragment(statement));

        // A QPointer turns null if closing deletes the window, so the checks after close() can
        // test it without touching a dead object.
        QPointer<QWidget> window = testsupport::openScreen(c.screen, c.args);
        ASSERT_TRUE(window);
        c.valid(window);
        EXPECT_TRUE(recorder.records().isEmpty()) << recorder.records().value(0).text.toStdString();
        window->close();
        settle();
        // Passes whether the window was deleted or merely hidden.
        EXPECT_FALSE(window && window->isVisible());
        EXPECT_TRUE(recorder.records().isEmpty()) << recorder.records().value(0).text.toStdString();
        EXPECT_EQ(rows(c.stored), c.expected);
        testsupport::closeScreen(window);
        recorder.reset();

        // The prepare statements are not repeated here, so this opening finds the row the first
        // half stored.
        window = testsupport::openScreen(c.screen, c.args);
        ASSERT_TRUE(window);
        auto* screen = qobject_cast<zefra::RecordScreen*>(window.data());
        ASSERT_TRUE(screen);
        c.refused(window);
        // Typing the refused row may already have recorded messages, so the close is measured
        // against this count and must add exactly one.
        const qsizetype before = recorder.records().size();
        // Given before close(), because the check's message comes up while the close is being
        // handled.
        recorder.answer(ui::OK);
        window->close();
        settle();
        // Has to stop the test on failure: the lines below use the window and the plain screen
        // pointer, which is valid only while the window lives.
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(recorder.records().size(), before + 1);
        // Staying open is not enough; the typed row must still be pending in the screen's data
        // control and not have been dropped.
        EXPECT_TRUE(screen->target().dat->rowEdit()->holdsPending());
        // For the instructor case the pattern 98765432% also matches the refused 987654322, so a
        // second row would appear here if it had been written.
        EXPECT_EQ(rows(c.stored), c.expected);
        // Undone, the window goes.
        screen->Toolbar_ButtonClick(QStringLiteral("Undo"));
        settle();
        window->close();
        settle();
        EXPECT_FALSE(window && window->isVisible());
        testsupport::closeScreen(window);
        recorder.reset();
    }
}

} // namespace close_writes_row
