#include "foundation/InstalledFixture.h"
#include "support/DemoUser.h"
#include "support/GridDriver.h"
#include "support/ScreenSteps.h"

#include "foundation/AppDatabase.h"
#include "foundation/Globals.h"
#include "foundation/RecordScreen.h"
#include "foundation/ScreenFactories.h"
#include "platform/engine/Recordset.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/Forms.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/PromptRecorder.h"
#include "platform/ui/RecordGrid.h"
#include "platform/ui/Timer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>

// A namespace of its own: the test files of a folder share translation units.
namespace master_move {

namespace eng = platform::engine;
namespace ui = platform::ui;

// The ways a person moves a master record: its data control's arrows, the T&oolbar menu's Record
// Position, a click on another row of its grid, an arrow key there, Add and Duplicate of the master,
// another user chosen in a user list or a notch of the mouse wheel over it (the detail grid left for it).
enum class Move { Arrow, RecordPosition, RowClick, RowKey, Add, Duplicate, UserChoice, UserWheel, UserPress };

std::string moveName(Move m)
{
    switch (m) {
    case Move::Arrow: return "the data control's arrow";
    case Move::RecordPosition: return "Record Position";
    case Move::RowClick: return "a click on another master row";
    case Move::RowKey: return "an arrow key in the master grid";
    case Move::Add: return "Add";
    case Move::Duplicate: return "Duplicate";
    case Move::UserChoice: return "another user chosen";
    case Move::UserWheel: return "the mouse wheel over the user list";
    case Move::UserPress: return "a click on the user list, then another user chosen in it";
    }
    return {};
}

using testsupport::clickCell;
using testsupport::clickRowSelector;
using testsupport::onItsPage;
using testsupport::settle;
using testsupport::walk;

// A change of the user's in the detail grid, typed into its cell through the grid's keys and left in
// edit, as the user leaves it to reach for the master (the detail never gets the focus, so no leaving
// of it writes anything): what it made, counted in the detail's table.
struct Typed {
    eng::SqlFragment count; // the rows holding the change
};
using TypeChange = std::function<Typed(QWidget*, ui::RecordGrid*, int n)>;

// The text typed into the current row's cell of a field.
void typeIntoField(ui::RecordGrid* grid, const QString& field, const QString& text)
{
    const ui::GridColumn* column = grid->columns().byField(field);
    ASSERT_TRUE(column) << field.toStdString();
    ASSERT_TRUE(testsupport::typeIntoCell(*grid, grid->row(), column->caption(), text)) << field.toStdString() << " took no typing";
}

// A stored row's column typed to a value (n: which run, for a value of its own).
TypeChange storedCell(const QString& table, const QString& field, std::function<QString(ui::RecordGrid*, int)> value)
{
    return [table, field, value](QWidget*, ui::RecordGrid* grid, int n) {
        const QString v = value(grid, n);
        typeIntoField(grid, field, v);
        return Typed{eng::SqlFragment("SELECT count(*) FROM " + eng::quoteIdentifier(table) + " WHERE " + eng::quoteIdentifier(field) + " = ?",
                                      {v})};
    };
}

// A text of its own for run n.
std::function<QString(ui::RecordGrid*, int)> marker(int width = 20)
{
    return [width](ui::RecordGrid*, int n) { return QStringLiteral("Moved %1").arg(n).left(width); };
}

// Another standard than the row's.
std::function<QString(ui::RecordGrid*, int)> otherStandard(const QString& field)
{
    return [field](ui::RecordGrid* grid, int) {
        const QString now = grid->columns().byField(field)->text();
        return zefra::gdbApplication
            .lookup(eng::SqlFragment("SELECT standard_name FROM tbl_zefra_standards_picklist WHERE standard_name <> ? ORDER BY 1", {now}))
            .toString();
    };
}

// A required column of a stored row emptied: the row's check refuses the row.
TypeChange emptied(const QString& field)
{
    return [field](QWidget*, ui::RecordGrid* grid, int) {
        typeIntoField(grid, field, QString());
        return Typed{};
    };
}

// Another organisation of level 4 than the row's, one the link column takes.
QString otherLevel4(ui::RecordGrid* grid, int)
{
    const QString now = grid->columns().byField(QStringLiteral("os_org_level4_abbrev"))->text();
    return zefra::gdbApplication
        .lookup(eng::SqlFragment("SELECT org_level4_abbrev FROM tbl_zefra_orgs_level4"
                                 " WHERE org_level4_abbrev <> ? AND org_level4_abbrev <> '(Wildcard)' ORDER BY 1",
                                 {now}))
        .toString();
}

// A new link with its state alone: the row's check wants its levels.
Typed newLinkOfAState(QWidget*, ui::RecordGrid* grid, int)
{
    const QString state = grid->columns().byField(QStringLiteral("os_state_nwcg"))->text();
    EXPECT_TRUE(grid->goToAddNewRow());
    typeIntoField(grid, QStringLiteral("os_state_nwcg"), state);
    return {};
}

// A station's links, the station selected by its row selector: its links are edited only then.
void selectedStation(QWidget* window, ui::RecordGrid* grid)
{
    walk(QStringLiteral("datStation_info"))(window, grid);
    auto* stations = window->findChild<ui::RecordGrid*>(QStringLiteral("grdtStation_info"));
    ASSERT_TRUE(stations);
    clickRowSelector(stations, stations->row());
}

// A phone row typed on the new row: its type, then its number.
Typed newPhoneRow(QWidget*, ui::RecordGrid* grid, int n)
{
    const QString number = QStringLiteral("999-888-77%1").arg(n, 2, 10, QLatin1Char('0'));
    EXPECT_TRUE(grid->goToAddNewRow());
    const QString type =
        zefra::gdbApplication.lookup(eng::SqlFragment("SELECT min(phone_number_type) FROM tbl_zefra_phone_number_types")).toString();
    typeIntoField(grid, QStringLiteral("pph_phone_number_type"), type);
    typeIntoField(grid, QStringLiteral("pph_phone_number"), number);
    return {eng::SqlFragment("SELECT count(*) FROM tbl_zefra_persons_phone_numbers WHERE pph_phone_number = ?", {number})};
}

void demoUser(QWidget* window, ui::RecordGrid*) { testsupport::chooseDemoUser(window); }

// One master and one detail of a record screen.
struct MoveCase;
void PrintTo(const MoveCase& c, std::ostream* os);
struct MoveCase {
    const char* name;
    QString screen;
    QString master;     // its data control, or its list (the user combo)
    QString masterGrid; // "" when it has none
    QString detail;
    std::function<void(QWidget*, ui::RecordGrid*)> showRows;
    TypeChange typeGood;
    QString table;          // the detail's table
    TypeChange typeRefused; // a change the row's check refuses
    QString refusal;        // what it says
    QList<Move> moves;
    QString notice = {}; // what a written row may tell afterwards (the currency of an experience)
    // The verbs follow the grid clicked last: the master's grid is pointed at before its verbs.
    bool pointAtMaster = false;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

const QString kCurrencyNotice = QStringLiteral("does not have a current 'Qualification' for this 'Experience'");

// A rule editor's detail: its rows' standard changed, its code emptied; its master moves in its grid.
MoveCase rule(const char* name, const char* screen, const char* master, const char* masterGrid, const char* detail, const char* table,
              const char* standard, const char* code, const char* refusal)
{
    return {name, screen, master, masterGrid, detail, walk(master), storedCell(table, standard, otherStandard(standard)), table,
            emptied(code), refusal, {Move::RowClick, Move::RowKey}};
}

QList<MoveCase> moveCases()
{
    return {
        {"PersonPhones", "frmPersonOrgInfo", "datPersons", "", "grdtPersons_Phone_Numbers", walk("datPersons"), newPhoneRow,
         "tbl_zefra_persons_phone_numbers", emptied("pph_phone_number"), "You must enter a 'Number' value.",
         {Move::Arrow, Move::RecordPosition, Move::Add, Move::Duplicate}},
        {"StationLinks", "frmStation_info", "datStation_info", "grdtStation_info", "grdtOrg", selectedStation,
         storedCell("tbl_zefra_orgs_stations", "os_org_level4_abbrev", otherLevel4), "tbl_zefra_orgs_stations", newLinkOfAState,
         "You must enter an 'Org Level 1' value.", {Move::RowClick, Move::RowKey, Move::Add, Move::Duplicate}, {}, true},
        rule("CoursePrereqJobs", "frmRefData_courses_prereq", "datCourses_Master", "grdtCourses", "grdtCourses_prereq_jobs",
             "tbl_zefra_courses_prereq_jobs", "cpj_standard", "cpj_p_job_code", "You must enter a 'Job Code' value."),
        rule("CoursePrereqCourses", "frmRefData_courses_prereq", "datCourses_Master", "grdtCourses", "grdtCourses_prereq_courses",
             "tbl_zefra_courses_prereq_courses", "cpc_standard", "cpc_p_course_code", "You must enter a 'Course Code' value."),
        rule("JobPrereqExperiences", "frmRefData_jobs_prereq", "datJobs_skills_Master", "grdtJobs_skills", "grdtJobs_prereq_experiences",
             "tbl_zefra_jobs_prereq_experiences", "jpe_standard", "jpe_p_job_code", "You must enter a '*Job Code' value."),
        rule("JobPrereqTraining", "frmRefData_jobs_prereq", "datJobs_skills_Master", "grdtJobs_skills", "grdtJobs_prereq_training",
             "tbl_zefra_jobs_prereq_training", "jpt_standard", "jpt_p_course_code", "You must enter a '*Course Code' value."),
        rule("JobCurrency", "frmRefData_jobs_currency", "datJobs_skills_Master", "grdtJobs_skills", "grdtJobs_currency",
             "tbl_zefra_jobs_currency", "jc_standard", "jc_c_job_code", "You must enter a '*Job Code' value."),
        {"PostExperience", "frmPostExperience", "datIncidents", "grdtIncidents", "grdtPersons", walk("datIncidents"),
         storedCell("tbl_zefra_persons_experience", "pe_comments", marker()), "tbl_zefra_persons_experience", emptied("pe_exp_type"),
         "You must enter a '*Exp.\rType' value.", {Move::RowClick, Move::RowKey, Move::RecordPosition, Move::Add}, kCurrencyNotice, true},
        {"CertificationsQuals", "frmCertifications", "datPersons", "", "grdtPersons_Quals", onItsPage("datPersons"),
         storedCell("tbl_zefra_persons_quals", "pq_comments", marker()), "tbl_zefra_persons_quals", emptied("pq_qual_type"),
         "You must enter a '*Type' value.", {Move::RecordPosition}},
        {"CertificationsTraining", "frmCertifications", "datPersons", "", "grdtPersons_training", onItsPage("datPersons"),
         storedCell("tbl_zefra_persons_training", "ptra_comments", marker()), "tbl_zefra_persons_training", emptied("ptra_course_code"),
         "You must enter a '*Course' value.", {Move::RecordPosition}},
        {"CertificationsExperience", "frmCertifications", "datPersons", "", "grdtPersons_experience", onItsPage("datPersons"),
         storedCell("tbl_zefra_persons_experience", "pe_comments", marker()), "tbl_zefra_persons_experience", emptied("pe_exp_type"),
         "You must enter a '*Type' value.", {Move::RecordPosition}, kCurrencyNotice},
        {"CertificationsTargets", "frmCertifications", "datPersons", "", "grdtPersons_targets", onItsPage("datPersons"),
         storedCell("tbl_zefra_persons_targets", "ptar_comments", marker()), "tbl_zefra_persons_targets", emptied("ptar_job_code"),
         "You must enter a '*Target' value.", {Move::RecordPosition}},
        {"CertificationsTaskBooks", "frmCertifications", "datPersons", "", "grdtPersons_taskbooks", onItsPage("datPersons"),
         storedCell("tbl_zefra_persons_taskbooks", "ptas_comments", marker()), "tbl_zefra_persons_taskbooks", emptied("ptas_job_code"),
         "You must enter a '*Qual' value.", {Move::RecordPosition}},
        // The person's arrows are off while a row of the instructor's is edited.
        {"InstructorHistory", "frmTraining_InstructorQuals", "datPersons", "", "grdtTeachingHistory", onItsPage("datPersons"),
         storedCell("tbl_zefra_persons_instructor_history", "pih_comments", marker()), "tbl_zefra_persons_instructor_history",
         emptied("pih_course_taught"), "You must enter a '*Course' value.", {Move::RecordPosition}},
        {"InstructorQuals", "frmTraining_InstructorQuals", "datPersons", "", "grdtInstructorQuals", onItsPage("datPersons"),
         storedCell("tbl_zefra_persons_instructor_qualifications", "piq_comments", marker()),
         "tbl_zefra_persons_instructor_qualifications", emptied("piq_course_qualified_to_teach"), "You must enter a '*Course' value.",
         {Move::RecordPosition}},
        {"StudentSelections", "frmTraining_StudentSelections", "datScheduled_training", "grdtScheduled_training", "grdtPersons_training",
         walk("datScheduled_training"), storedCell("tbl_zefra_persons_training", "ptra_comments", marker()), "tbl_zefra_persons_training",
         emptied("ptra_planned_date"), "Please enter the Planned Date.", {Move::Arrow, Move::RecordPosition, Move::RowClick, Move::RowKey}},
        {"PostCourseResults", "frmTraining_PostCourseResults", "datScheduled_training", "grdtScheduled_training", "grdtPersons_training",
         walk("datScheduled_training"), storedCell("tbl_zefra_persons_training", "ptra_comments", marker()), "tbl_zefra_persons_training",
         emptied("ptra_planned_date"), "Please enter a valid date", {Move::Arrow, Move::RecordPosition, Move::RowClick, Move::RowKey}},
        {"UsersOrganizations", "frmOLA_User_Org", "cboUser", "", "grdtOla_User_Org", demoUser,
         storedCell("tbl_zefra_uac_ola_user_org", "olauo_org_comment", marker()), "tbl_zefra_uac_ola_user_org",
         emptied("olauo_state_nwcg"), "You must enter a 'State-NWCG' value.", {Move::UserChoice, Move::UserWheel, Move::UserPress}},
    };
}

class MasterMoveFixture : public testsupport::DemoScreens {
protected:
    // After every date of the demonstration data: no stored row is refused for a date to come.
    MasterMoveFixture() : DemoScreens(QDate(2035, 3, 2)) {}
    // A toolbar button pressed with the mouse (it takes no focus).
    static void clickButton(QWidget* window, const QString& key)
    {
        for (QToolBar* bar : window->findChildren<QToolBar*>()) {
            for (QAction* a : bar->actions()) {
                if (a->objectName() == key || a->property("Key").toString() == key) {
                    QWidget* button = bar->widgetForAction(a);
                    ASSERT_TRUE(button && button->isVisible() && button->isEnabled()) << key.toStdString();
                    QTest::mouseClick(button, Qt::LeftButton);
                    settle();
                    return;
                }
            }
        }
        ADD_FAILURE() << "no toolbar button " << key.toStdString();
    }
    static void menuItem(QWidget* window, const QString& name)
    {
        auto* item = window->findChild<QAction*>(name);
        ASSERT_TRUE(item && item->isEnabled()) << name.toStdString();
        item->trigger();
        settle();
    }

    // Where the master stands: its record and whether it adds one, or the user listed.
    static QString where(QWidget* window, const MoveCase& c)
    {
        if (auto* users = window->findChild<QComboBox*>(c.master))
            return QStringLiteral("%1 (item %2)").arg(users->currentText()).arg(users->currentIndex());
        auto* dat = window->findChild<ui::DataControl*>(c.master);
        auto* grid = c.masterGrid.isEmpty() ? nullptr : window->findChild<ui::RecordGrid*>(c.masterGrid);
        QString at = QString::number(dat->position());
        if (dat->hasRecordset() && dat->recordset().editMode() == eng::dbEditAdd)
            at += QStringLiteral(" adding");
        if (grid && grid->onAddNewRow())
            at += QStringLiteral(" on the new row");
        return at;
    }

    // Moves the master as a person does, to a record other than the current one.
    static void move(QWidget* window, const MoveCase& c, Move how)
    {
        auto* dat = window->findChild<ui::DataControl*>(c.master);
        const bool back = dat && dat->position() >= dat->recordCount() - 1;
        auto* masterGrid = c.masterGrid.isEmpty() ? nullptr : window->findChild<ui::RecordGrid*>(c.masterGrid);
        switch (how) {
        case Move::Arrow: {
            auto* arrow = dat->findChild<QToolButton*>(back ? QStringLiteral("cmdPrevious") : QStringLiteral("cmdNext"));
            ASSERT_TRUE(arrow && arrow->isVisible() && arrow->isEnabled());
            QTest::mouseClick(arrow, Qt::LeftButton);
            settle();
            return;
        }
        case Move::RecordPosition:
            if (c.pointAtMaster)
                clickCell(masterGrid, masterGrid->row());
            menuItem(window, back ? QStringLiteral("mnuTB_DataControl_Previous") : QStringLiteral("mnuTB_DataControl_Next"));
            return;
        case Move::RowClick:
            clickCell(masterGrid, back ? masterGrid->row() - 1 : masterGrid->row() + 1);
            return;
        case Move::RowKey:
            masterGrid->setFocus();
            QTest::keyClick(masterGrid, back ? Qt::Key_Up : Qt::Key_Down);
            settle();
            return;
        case Move::Add:
        case Move::Duplicate: {
            const bool add = how == Move::Add;
            if (c.pointAtMaster) {
                clickCell(masterGrid, masterGrid->row());
                if (!add)
                    clickRowSelector(masterGrid, masterGrid->row());
                clickButton(window, add ? QStringLiteral("Add") : QStringLiteral("Duplicate"));
            } else { // the T&oolbar menu's bare verb (the button saves first, by its own Part)
                menuItem(window, add ? QStringLiteral("mnuTB_Add") : QStringLiteral("mnuTB_Duplicate"));
            }
            return;
        }
        case Move::UserChoice: {
            auto* users = window->findChild<QComboBox*>(c.master);
            const int other = users->currentIndex() == 0 ? 1 : 0;
            users->setCurrentIndex(other);
            emit users->activated(other);
            settle();
            return;
        }
        case Move::UserWheel: {
            auto* users = window->findChild<QComboBox*>(c.master);
            auto* detail = window->findChild<ui::RecordGrid*>(c.detail);
            detail->setFocus(Qt::MouseFocusReason);
            settle();
            testsupport::wheelOver(users, users->currentIndex() == 0 ? -1 : 1);
            return;
        }
        case Move::UserPress: {
            auto* users = window->findChild<QComboBox*>(c.master);
            auto* detail = window->findChild<ui::RecordGrid*>(c.detail);
            detail->setFocus(Qt::MouseFocusReason);
            settle();
            testsupport::pressOver(users, testsupport::comboArrow(users));
            // Only a list the press opened is chosen from.
            if (users->view()->isVisible()) {
                const int other = users->currentIndex() == 0 ? 1 : 0;
                users->hidePopup();
                users->setCurrentIndex(other);
                emit users->activated(other);
                settle();
            }
            return;
        }
        }
    }

    // One move of one master: a change typed into its detail (a valid one, or one the row's check
    // refuses), then the move.
    // The case's screen, its detail grid showing stored rows; closed when it goes.
    struct Opened {
        QPointer<QWidget> window;
        ui::RecordGrid* grid = nullptr;
        ~Opened() { testsupport::closeScreen(window); }
    };
    void openCase(const MoveCase& c, Opened& o, const std::string& where_)
    {
        recorder.reset();
        o.window = testsupport::openScreen(c.screen);
        ASSERT_TRUE(o.window) << where_ << ": did not open";
        o.grid = o.window->findChild<ui::RecordGrid*>(c.detail);
        ASSERT_TRUE(o.grid);
        c.showRows(o.window, o.grid);
        ASSERT_GT(o.grid->dataRowCount(), 0) << where_ << ": no stored detail row";
        ASSERT_TRUE(recorder.records().isEmpty()) << where_ << ": " << recorder.records().first().text.toStdString();
    }

    void checkMove(const MoveCase& c, Move how, bool refused, int n)
    {
        const std::string where_ = std::string(c.name) + ", " + moveName(how) + (refused ? ", a refused row" : "");
        SCOPED_TRACE(where_);
        Opened o;
        ASSERT_NO_FATAL_FAILURE(openCase(c, o, where_));
        QWidget* window = o.window;
        ui::RecordGrid* grid = o.grid;
        // A press or a key in the master grid while the detail had the focus would leave the detail
        // first: the move would not be what writes.
        if (how == Move::RowClick || how == Move::RowKey) {
            ASSERT_FALSE(grid->hasFocus()) << where_;
        }

        const eng::SqlFragment all("SELECT count(*) FROM " + eng::quoteIdentifier(c.table));
        const int rowsBefore = zefra::gdbApplication.lookup(all).toInt();
        Typed typed;
        if (refused)
            c.typeRefused(window, grid, n);
        else
            typed = c.typeGood(window, grid, n);
        settle();
        ASSERT_TRUE(grid->rowEdit()->holdsUserChange()) << where_;
        const int heldBefore = refused ? 0 : zefra::gdbApplication.lookup(typed.count).toInt();
        const QString before = where(window, c);

        if (refused || !c.notice.isEmpty())
            recorder.answer(ui::OK);
        if (refused) {
            recorder.whileNextBoxOpen([&] {
                const QString shown = where(window, c);
                return shown == before ? QString() : QStringLiteral("the master showed ") + shown;
            });
        }
        move(window, c, how);

        if (refused) {
            ASSERT_EQ(recorder.records().size(), 1) << where_ << ": the refusal's message, alone";
            EXPECT_EQ(recorder.records().first().text, c.refusal) << where_;
            EXPECT_EQ(where(window, c), before) << where_ << ": the master moved";
            EXPECT_TRUE(grid->rowEdit()->holdsUserChange()) << where_ << ": the row was dropped";
            EXPECT_EQ(zefra::gdbApplication.lookup(all).toInt(), rowsBefore) << where_;
        } else {
            for (const ui::PromptRecord& r : recorder.records())
                EXPECT_TRUE(!c.notice.isEmpty() && r.text.contains(c.notice)) << where_ << ": " << r.text.toStdString();
            EXPECT_NE(where(window, c), before) << where_ << ": the master did not move";
            EXPECT_EQ(zefra::gdbApplication.lookup(typed.count).toInt(), heldBefore + 1) << where_ << ": the row was not written";
            EXPECT_FALSE(grid->rowEdit()->holdsUserChange()) << where_;
        }
        EXPECT_TRUE(recorder.failures().isEmpty()) << where_ << ": " << recorder.failures().join(u' ').toStdString();
        recorder.reset();
        grid->rowEdit()->dropCells();
        if (auto* dat = window->findChild<ui::DataControl*>(c.master); dat && dat->hasRecordset())
            dat->updateControls();
        settle();
    }

    // The detail's Add, then the move: a new row holding only the program's values is not written
    // and holds nothing back.
    void checkUntouched(const MoveCase& c, Move how)
    {
        const std::string where_ = std::string(c.name) + ", " + moveName(how);
        SCOPED_TRACE(where_);
        Opened o;
        ASSERT_NO_FATAL_FAILURE(openCase(c, o, where_));
        QWidget* window = o.window;
        ui::RecordGrid* grid = o.grid;
        clickButton(window, QStringLiteral("Add"));
        ASSERT_TRUE(grid->onAddNewRow() && grid->rowEdit()->pending() == ui::RowEdit::Pending::Defaults)
            << where_ << ": Add gave the new row no value";
        const eng::SqlFragment all("SELECT count(*) FROM " + eng::quoteIdentifier(c.table));
        const int rowsBefore = zefra::gdbApplication.lookup(all).toInt();
        const QString before = where(window, c);
        move(window, c, how);
        EXPECT_TRUE(recorder.records().isEmpty()) << where_ << ": " << recorder.records().value(0).text.toStdString();
        EXPECT_NE(where(window, c), before) << where_ << ": the master did not move";
        EXPECT_EQ(zefra::gdbApplication.lookup(all).toInt(), rowsBefore) << where_ << ": the program's values were written";
        EXPECT_FALSE(grid->rowEdit()->cellsChanged()) << where_;
    }
};

class MasterMove : public MasterMoveFixture, public ::testing::WithParamInterface<MoveCase> {};

// Every way a master record moves first writes the detail row holding the user's change, as leaving
// the grid does; a row its check refuses keeps the master where it is, with the refusal's message,
// and stays pending.
TEST_P(MasterMove, WritesTheDetailRowFirstOrStays)
{
    const MoveCase& c = GetParam();
    int n = 0;
    for (Move how : c.moves) {
        for (bool refused : {false, true}) {
            try {
                checkMove(c, how, refused, ++n);
            } catch (const eng::RaisedError& e) {
                ADD_FAILURE() << c.name << ", " << moveName(how) << ": " << e.description().toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, MasterMove, ::testing::ValuesIn(moveCases()),
                         [](const ::testing::TestParamInfo<MoveCase>& p) { return std::string(p.param.name); });

// The values Add puts into a new row are none of the user's: a move neither writes them nor waits.
TEST_F(MasterMoveFixture, ANewRowOfTheProgramsValuesIsNotWritten)
{
    const QList<std::pair<const char*, Move>> ways = {
        {"UsersOrganizations", Move::UserChoice},
        {"StudentSelections", Move::Arrow},
        {"StudentSelections", Move::RecordPosition},
    };
    const QList<MoveCase> cases = moveCases();
    for (const auto& [name, how] : ways) {
        const auto c = std::find_if(cases.cbegin(), cases.cend(), [name](const MoveCase& m) { return qstrcmp(m.name, name) == 0; });
        ASSERT_NE(c, cases.cend()) << name;
        checkUntouched(*c, how);
    }
}

// The table holds every master and detail a screen declares, and nothing no screen declares.
TEST_F(MasterMoveFixture, TheTableHoldsEveryMasterAndDetail)
{
    auto key = [](const QString& screen, const QString& master, const QString& detail) {
        return (screen + QLatin1Char('.') + master + QLatin1Char('.') + detail).toLower();
    };
    QSet<QString> listed;
    for (const MoveCase& c : moveCases())
        listed << key(c.screen, c.master, c.detail);
    testsupport::eachRecordScreen(recorder, [&](const QString& name, zefra::RecordScreen* screen) {
        for (const zefra::RecordScreen::MasterDetail& d : screen->masterDetails()) {
            const QString k = key(name, d.master->objectName(), d.detail->grdt ? d.detail->grdt->objectName() : QString());
            EXPECT_TRUE(listed.remove(k)) << k.toStdString() << " is not in the table";
        }
    });
    EXPECT_TRUE(listed.isEmpty()) << "declared by no screen: " << QStringList(listed.cbegin(), listed.cend()).join(u' ').toStdString();
}

} // namespace master_move
