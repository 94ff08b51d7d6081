#include "foundation/InstalledFixture.h"
#include "support/DemoUser.h"
#include "support/ScreenSteps.h"

#include "foundation/AppDatabase.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/RecordScreen.h"
#include "foundation/ScreenFactories.h"
#include "needs/TrainingNeedsScreen.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/Forms.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PromptRecorder.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"
#include "platform/ui/Timer.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include <cctype>
#include <functional>
#include <map>

// A namespace of its own: the test files of a folder share translation units.
namespace add_then_delete {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

// One grid with a Delete: the screen, the grid, the toolbar whose verbs act on it ("": none, its Del
// key deletes), what shows stored rows in it on the demo installation, and whether Add fills values
// of the program's own into the new row. The toolbar's Delete of Schedule Training does nothing at
// all on a new row after its own Add until Update or Undo (its other ways act). The verbs of
// Schedule Training and Student Selections delete at once: the highlighted row, whatever row is
// current.
struct DeleteCase {
    QString screen;
    QString grid;
    QString toolbar;
    std::function<void(QWidget*, ui::RecordGrid*)> showRows;
    bool toolbarWaitsAfterAdd = false;
    bool verbAtOnce = false;
    bool defaults = false;
};

// The case's name in the test's: the screen and the grid.
std::string caseName(const ::testing::TestParamInfo<DeleteCase>& info)
{
    std::string name = (info.param.screen + QLatin1Char('_') + info.param.grid).toStdString();
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name;
}

// Every stored row of the application database, counted by table.
std::map<QString, int> rowCounts()
{
    std::map<QString, int> counts;
    QStringList tables;
    eng::Recordset rs = zefra::gdbApplication.openRecordset(
        eng::SqlFragment("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"), eng::dbOpenSnapshot);
    for (; !rs.eof(); rs.moveNext())
        tables << rs.value(0).toString();
    rs.close();
    for (const QString& table : tables)
        counts[table] = zefra::gdbApplication.lookup(eng::SqlFragment("SELECT count(*) FROM " + eng::quoteIdentifier(table))).toInt();
    return counts;
}

using testsupport::onItsPage;
using testsupport::settle;
using testsupport::walk;

// Organisation Level Access with a demo user chosen.
void demoUser(QWidget* window, ui::RecordGrid*)
{
    testsupport::chooseDemoUser(window);
    settle();
}

// The training needs of the first unit that has some, as Apply Filter loads them.
void needsUnit(QWidget* window, ui::RecordGrid*)
{
    auto* screen = qobject_cast<zefra::TrainingNeedsScreen*>(window);
    ASSERT_TRUE(screen);
    eng::Recordset rs = zefra::gdbApplication.openRecordset(
        eng::SqlFragment("SELECT tn_state_nwcg, tn_org_level1, tn_org_level2, tn_org_level3, tn_org_level4 FROM tbl_zefra_training_needs"
                         " ORDER BY 1, 2, 3, 4, 5"),
        eng::dbOpenSnapshot);
    ASSERT_FALSE(rs.eof());
    zefra::OrgUnitChoice unit;
    unit.state = rs.value(0).toString();
    for (int i = 0; i < 4; ++i)
        unit.levels[static_cast<size_t>(i)] = rs.value(i + 1).toString();
    rs.close();
    ASSERT_TRUE(screen->mObtain_Training_needs(unit));
    screen->panel.cmdApplyFilter->setEnabled(false);
    settle();
}

void asOpened(QWidget*, ui::RecordGrid*) {}

const QList<DeleteCase>& deleteCases()
{
    static const QList<DeleteCase> cases = {
        {"frmOLA_User_Org", "grdtOla_User_Org", "Toolbar1", demoUser, false, false, true},
        {"frmStation_info", "grdtStation_info", "Toolbar1", asOpened},
        {"frmStation_info", "grdtOrg", "Toolbar1", walk("datStation_info")},
        {"frmRefData", "grdtRefData", "Toolbar1", asOpened},
        {"frmRefData_courses_equivalencies", "grdtCourses_equivalencies", "Toolbar1", asOpened},
        {"frmRefData_courses_prereq", "grdtCourses_prereq_jobs", "Toolbar1(0)", walk("datCourses_Master")},
        {"frmRefData_courses_prereq", "grdtCourses_prereq_courses", "Toolbar1(1)", walk("datCourses_Master")},
        {"frmRefData_jobs_prereq", "grdtJobs_prereq_experiences", "Toolbar1(0)", walk("datJobs_skills_Master")},
        {"frmRefData_jobs_prereq", "grdtJobs_prereq_training", "Toolbar1(1)", walk("datJobs_skills_Master"), false, false, true},
        {"frmRefData_jobs_currency", "grdtJobs_currency", "Toolbar1", walk("datJobs_skills_Master")},
        {"frmPersonOrgInfo", "grdtPersons_Phone_Numbers", "", walk("datPersons")},
        {"frmCertifications", "grdtPersons_Quals", "tbDB", onItsPage("datPersons")},
        {"frmCertifications", "grdtPersons_training", "tbDB", onItsPage("datPersons")},
        {"frmCertifications", "grdtPersons_experience", "tbDB", onItsPage("datPersons")},
        {"frmCertifications", "grdtPersons_targets", "tbDB", onItsPage("datPersons")},
        {"frmCertifications", "grdtPersons_taskbooks", "tbDB", onItsPage("datPersons")},
        {"frmTraining_InstructorQuals", "grdtTeachingHistory", "tbDB", onItsPage("datPersons")},
        {"frmTraining_InstructorQuals", "grdtInstructorQuals", "tbDB", onItsPage("datPersons")},
        {"frmTraining_WorkforceRequirements", "grdtTraining_needs", "tbDB", needsUnit},
        {"frmTraining_NeedsAnalysis", "grdtTraining_Needs", "tbDB", needsUnit},
        {"frmPostExperience", "grdtIncidents", "tbDB", asOpened},
        {"frmPostExperience", "grdtPersons", "tbDB", walk("datIncidents"), false, false, true},
        {"frmTraining_scheduled", "grdtScheduledTraining", "tbDB", asOpened, true, true},
        {"frmTraining_StudentSelections", "grdtPersons_training", "tbDB", walk("datScheduled_training", 2), false, true, true},
    };
    return cases;
}

// No window of its own opens on the way; one that did would be left and counted.
class AddThenDelete : public testsupport::DemoScreens {
protected:
    AddThenDelete() : DemoScreens(QDate(2026, 3, 2), 300) {} // rosters of several students
    // The window loaded and shown as the main window opens it.
    static QPointer<QWidget> open(const QString& name) { return testsupport::openScreen(name, testsupport::openerArgs(name)); }
    static void close(QPointer<QWidget>& window) { testsupport::closeScreen(window); }
    static void clickCell(ui::RecordGrid* grid, int row) { testsupport::clickCell(grid, row); }
    static void clickRowSelector(ui::RecordGrid* grid, int row) { testsupport::clickRowSelector(grid, row); }
    static void press(QWidget* target, int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        settle();
    }
    static QAction* menuDelete(QWidget* window)
    {
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->text() == u"D&elete Current Record" && action->isEnabled())
                return action;
        }
        return nullptr;
    }
    // Each way of deleting the grid's row: its toolbar's Delete, the T&oolbar menu's, the Del key.
    struct Way {
        std::string how;
        std::function<void()> remove;
        bool toolbar = false;
    };
    static QList<Way> deletes(QWidget* window, ui::KeyedToolbar* toolbar, ui::RecordGrid* grid)
    {
        QList<Way> out;
        if (toolbar)
            out.append({"the toolbar's Delete",
                        [toolbar] {
                            emit toolbar->buttonClick(QStringLiteral("Delete"));
                            settle();
                        },
                        true});
        if (QAction* item = toolbar ? menuDelete(window) : nullptr)
            out.append({"the menu's Delete", [item] {
                            item->trigger();
                            settle();
                        }});
        if (grid->permissions().allowDelete())
            out.append({"the Del key",
                        [grid] {
                            grid->setFocus();
                            press(grid, Qt::Key_Delete);
                        }});
        return out;
    }

    // One grid: see ANewRowDeletesNothingStored.
    void checkCase(const DeleteCase& c)
    {
        const std::string where = (c.screen + QLatin1Char('.') + c.grid).toStdString();
        SCOPED_TRACE(where);
        recorder.reset();
        QPointer<QWidget> window = open(c.screen);
        const auto closing = qScopeGuard([&window] { close(window); });
        ASSERT_TRUE(window) << where << " did not open";
        auto* screen = qobject_cast<zefra::RecordScreen*>(window.data());
        auto* grid = window->findChild<ui::RecordGrid*>(c.grid);
        ASSERT_TRUE(screen && grid) << where;
        auto* toolbar = c.toolbar.isEmpty() ? nullptr : window->findChild<ui::KeyedToolbar*>(c.toolbar);
        ASSERT_TRUE(c.toolbar.isEmpty() || toolbar) << where;
        c.showRows(window, grid);
        ASSERT_GT(grid->dataRowCount(), 0) << where << " shows no stored row";

        const std::map<QString, int> stored = rowCounts();
        const int rows = grid->dataRowCount();
        const zefra::GridPair* pair = screen->pairOf(grid);
        ASSERT_TRUE(pair) << where;
        ui::RowEdit* edit = grid->rowEdit();
        const auto ways = deletes(window, toolbar, grid);

        // Nothing highlighted, Add: the new row holds only what the program put there, and every way
        // of deleting takes it away without a word, nothing stored with it.
        clickCell(grid, 0);
        grid->selection().clear();
        settle();
        const auto addUntouched = [&] {
            if (toolbar)
                emit toolbar->buttonClick(QStringLiteral("Add"));
            else
                grid->goToAddNewRow();
            settle();
            ASSERT_TRUE(grid->onAddNewRow()) << where << " did not add";
            EXPECT_EQ(edit->pending(), c.defaults ? ui::RowEdit::Pending::Defaults : ui::RowEdit::Pending::Nothing) << where;
        };
        for (const auto& [how, remove, byToolbar] : ways) {
            addUntouched();
            recorder.reset();
            recorder.answer(ui::Yes);
            remove();
            EXPECT_TRUE(recorder.records().isEmpty())
                << where << ", " << how << " on the untouched new row said: " << recorder.records().value(0).text.toStdString();
            EXPECT_EQ(rowCounts(), stored) << where << ", " << how;
            EXPECT_EQ(grid->dataRowCount(), rows) << where << ", " << how;
            const bool waits = byToolbar && c.toolbarWaitsAfterAdd;
            EXPECT_EQ(grid->onAddNewRow(), waits) << where << ", " << how << (waits ? " took the new row" : " left the new row");
            if (!waits) {
                EXPECT_EQ(edit->pending(), ui::RowEdit::Pending::Nothing) << where << ", " << how << " kept the defaults";
            }
            recorder.clearAnswers();
            edit->takeBackRecord(ui::RowEdit::Show::Current);
            settle();
        }

        // A stored row, pointed at and selected by its row selector.
        clickCell(grid, 0);
        clickRowSelector(grid, 0);
        ASSERT_FALSE(grid->selection().bookmarks().isEmpty()) << where;
        const eng::Bookmark selected = grid->selection().bookmarks().first();
        const std::map<QString, int> before = rowCounts();
        const int shown = grid->dataRowCount();
        // A grid keeping one selected row takes its highlight along onto the new row, where nothing
        // stored is highlighted; one keeping several keeps the stored row selected.
        const bool several = pair->mbSeveralSelected;
        auto add = [&] {
            if (toolbar)
                emit toolbar->buttonClick(QStringLiteral("Add"));
            else
                grid->goToAddNewRow(); // a click on the new-row line
            settle();
            EXPECT_EQ(grid->selection().bookmarks(), several ? QList<eng::Bookmark>{selected} : QList<eng::Bookmark>{})
                << where << ": the highlight after Add";
            EXPECT_EQ(grid->selection().highlightOnNewRow(), !several) << where;
        };
        add();
        ASSERT_TRUE(grid->onAddNewRow()) << where << " did not add";
        EXPECT_TRUE(recorder.records().isEmpty()) << where << " asked: " << recorder.records().value(0).text.toStdString();

        for (const auto& [how, remove, byToolbar] : ways) {
            recorder.reset();
            recorder.answer(ui::Yes); // were anything asked, the answer a hasty user gives
            remove();
            EXPECT_TRUE(recorder.records().isEmpty())
                << where << ", " << how << " on the new row asked: " << recorder.records().value(0).text.toStdString();
            EXPECT_EQ(rowCounts(), before) << where << ", " << how << " deleted a stored row";
            EXPECT_EQ(grid->dataRowCount(), shown) << where << ", " << how;
            recorder.clearAnswers();
            if (!grid->onAddNewRow())
                add();
        }

        // Typed into: the pending refusal, from every way.
        grid->rowEdit()->setCell(pair->miFirstEditableCol, QStringLiteral("Z"));
        settle();
        ASSERT_TRUE(grid->onAddNewRow() && grid->rowEdit()->cellsChanged()) << where;
        for (const auto& [how, remove, byToolbar] : ways) {
            recorder.reset();
            const bool quiet = byToolbar && c.toolbarWaitsAfterAdd;
            if (!quiet)
                recorder.answer(ui::OK);
            remove();
            EXPECT_EQ(recorder.records().size(), quiet ? 0 : 1) << where << ", " << how << " on a typed new row";
            if (!quiet && !recorder.records().isEmpty()) {
                const ui::PromptRecord refusal = recorder.records().first();
                EXPECT_TRUE(refusal.text.contains(QStringLiteral("cannot be Deleted while there are pending changes.")))
                    << where << ", " << how << ": " << refusal.text.toStdString();
                EXPECT_EQ(refusal.buttons(), ui::buttonSetName(ui::OKOnly)) << where << ", " << how;
            }
            EXPECT_TRUE(grid->onAddNewRow() && grid->rowEdit()->cellsChanged()) << where << ", " << how << " dropped the typed row";
            EXPECT_EQ(rowCounts(), before) << where << ", " << how;
        }
        EXPECT_TRUE(recorder.failures().isEmpty()) << where << ": " << recorder.failures().join(u' ').toStdString();
        recorder.reset();
        grid->rowEdit()->dropCells();
        if (pair->dat->hasRecordset())
            pair->dat->updateControls();
        settle();
    }
};

// A Delete on a new row never saved deletes nothing stored, on every grid with a Delete, whether the
// toolbar, the T&oolbar menu or the Del key asks: a stored row selected, then Add, and Delete asks
// nothing and every row stays; a value typed into the new row, and Delete refuses it as pending
// changes (a box with OK alone), the row kept as typed. One case per grid.
class AddThenDeleteOn : public AddThenDelete, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(AddThenDeleteOn, ANewRowDeletesNothingStored)
{
    const DeleteCase& c = GetParam();
    const int abandoned = ui::abandonedModals();
    try {
        checkCase(c);
    } catch (const eng::RaisedError& e) {
        ADD_FAILURE() << (c.screen + QLatin1Char('.') + c.grid).toStdString() << ": " << e.description().toStdString();
    }
    EXPECT_EQ(ui::abandonedModals(), abandoned);
}

INSTANTIATE_TEST_SUITE_P(Grids, AddThenDeleteOn, ::testing::ValuesIn(deleteCases()), caseName);

// The toolbar's and the menu's Delete of Schedule Training and Student Selections take the
// highlighted row at once, though another row is current (a highlight the program left), and
// nothing else: no question, no other row.
class HighlightedRowGoes : public AddThenDelete, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(HighlightedRowGoes, ByTheToolbarAndTheMenu)
{
    const DeleteCase& c = GetParam();
    const std::string where = (c.screen + QLatin1Char('.') + c.grid).toStdString();
    for (const bool byMenu : {false, true}) {
        SCOPED_TRACE(byMenu ? "the menu's Delete" : "the toolbar's Delete");
        recorder.reset();
        QPointer<QWidget> window = open(c.screen);
        const auto closing = qScopeGuard([&window] { close(window); });
        ASSERT_TRUE(window) << where;
        auto* grid = window->findChild<ui::RecordGrid*>(c.grid);
        auto* toolbar = window->findChild<ui::KeyedToolbar*>(c.toolbar);
        ASSERT_TRUE(grid && toolbar) << where;
        c.showRows(window, grid);
        ASSERT_GT(grid->dataRowCount(), 1) << where << " shows fewer than two rows";
        clickCell(grid, 1);
        const eng::Bookmark current = grid->bookmark();
        const eng::Bookmark highlighted = grid->model()->bookmarkAt(0);
        grid->selection().clear();
        grid->selection().add(highlighted);
        ASSERT_EQ(grid->row(), 1);
        const int shown = grid->dataRowCount();
        if (byMenu) {
            QAction* item = menuDelete(window);
            ASSERT_TRUE(item) << where;
            item->trigger();
        } else {
            emit toolbar->buttonClick(QStringLiteral("Delete"));
        }
        settle();
        EXPECT_TRUE(recorder.records().isEmpty()) << where << " asked: " << recorder.records().value(0).text.toStdString();
        EXPECT_EQ(grid->dataRowCount(), shown - 1) << where;
        EXPECT_LT(grid->model()->rowOfBookmark(highlighted), 0) << where << ": the highlighted row stayed";
        EXPECT_GE(grid->model()->rowOfBookmark(current), 0) << where << ": the current row went";
        EXPECT_TRUE(grid->selection().bookmarks().isEmpty()) << where << ": the highlight outlived its row";
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, HighlightedRowGoes, ::testing::ValuesIn([] {
                             QList<DeleteCase> atOnce;
                             for (const DeleteCase& c : deleteCases()) {
                                 if (c.verbAtOnce)
                                     atOnce.append(c);
                             }
                             return atOnce;
                         }()),
                         caseName);

// The table holds every grid of a record screen that adds rows and deletes them with its Del key.
TEST_F(AddThenDelete, TheTableHoldsEveryGridThatDeletes)
{
    QSet<QString> listed;
    for (const DeleteCase& c : deleteCases())
        listed << (c.screen + QLatin1Char('.') + c.grid).toLower();
    int grids = 0;
    testsupport::eachRecordScreen(recorder, [&](const QString& name, zefra::RecordScreen* screen) {
        for (const zefra::GridPair* pair : screen->pairs()) {
            if (!pair->grdt || !pair->grdt->permissions().allowAddNew() || !pair->grdt->permissions().allowDelete())
                continue;
            ++grids;
            const QString key = (name + QLatin1Char('.') + pair->grdt->objectName()).toLower();
            EXPECT_TRUE(listed.contains(key)) << key.toStdString() << " is not in the table";
        }
    });
    EXPECT_GE(grids, 20);
}

} // namespace add_then_delete
