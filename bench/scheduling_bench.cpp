// The Schedule Training screen on a demo installation of 100,000 persons: opening it to its first
// scheduled course, and a start date changed in the grid and saved with its planned trainees moved
// (one of the courses carries 500 of them), each from the action to the painted window; beside
// the bare statement that moves the trainees. The instructor screens on a roster of all 100,000
// persons (added after the schedule's runs): opening each, and the Instructor Quals header moved
// to a person found by id with both grids reloaded. The person picker of "Insert Person from Zefra"
// on the 100,000 persons: loading it, and each key of a name typed into its open list.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "foundation/AppDatabase.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "platform/engine/Engine.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"
#include "scheduling/ScheduleRules.h"
#include "foundation/PersonSearchCombos.h"
#include "foundation/frmPersonDD.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/DataControl.h"
#include "scheduling/frmInstrCoord.h"
#include "scheduling/frmTraining_InstructorQuals.h"
#include "scheduling/frmTraining_scheduled.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

namespace {

namespace eng = platform::engine;
namespace ui = platform::ui;

constexpr int kPersons = 100000;

bench::DemoInstallation& demo()
{
    static bench::DemoInstallation* d = [] {
        bench::DemoInstallation* made = &bench::openDemoAsAdmin(kPersons);
        // The first scheduled course (in the screen's order) gets 500 more planned trainees.
        zefra::gdbApplication.execute(eng::SqlFragment(
            "INSERT OR IGNORE INTO tbl_zefra_persons_training (ptra_person_id, ptra_course_code, ptra_course_risk_type,"
            " ptra_planned_date, ptra_course_location)"
            " SELECT p.p_person_id, ts.ts_course_code, ts.ts_risk_type, ts.ts_start_date, ts.ts_facility_name"
            " FROM tbl_zefra_persons AS p, (SELECT * FROM tbl_zefra_training_scheduled ORDER BY rowid LIMIT 1) AS ts"
            " WHERE p.rowid % 200 = 0"));
        return made;
    }();
    return *d;
}

// Yes to the questions about the planned trainees, the cautious answer to anything else.
class YesToTrainees : public ui::PromptHandler {
public:
    ui::MsgResult messageBox(const QString& prompt, int style, const QString& title) override
    {
        if (prompt.startsWith(QStringLiteral("Do you want to update")))
            return ui::Yes;
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(prompt));
        return ui::safeAnswer(style);
    }
};

std::unique_ptr<zefra::frmTraining_scheduled> openScreen()
{
    auto screen = std::make_unique<zefra::frmTraining_scheduled>();
    screen->show();
    QApplication::processEvents();
    screen->grab();
    return screen;
}

void BM_OpenSchedule(benchmark::State& state)
{
    demo();
    for (auto _ : state) {
        auto screen = openScreen();
        benchmark::DoNotOptimize(screen->grdtScheduledTraining->column(0)->text());
        state.PauseTiming();
        screen->unload();
        screen.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSchedule)->Unit(benchmark::kMillisecond);

// A start date typed into the first course and saved: the question answered Yes, the course and
// its trainees written in one transaction; the next run moves them back.
void BM_MoveStartDate(benchmark::State& state)
{
    demo();
    auto screen = openScreen();
    ui::PromptHandler* previous = ui::promptHandler();
    YesToTrainees yes;
    ui::setPromptHandler(&yes);
    ui::RecordGrid* grid = screen->grdtScheduledTraining;
    const QDate first = *zefra::gdtSchedule_Day(grid->column(zefra::frmTraining_scheduled::kStartDate)->value());
    const QString facility = grid->column(zefra::frmTraining_scheduled::kFacility)->text();
    int i = 0;
    int moved = 0;
    for (auto _ : state) {
        const QDate to = first.addDays(++i % 2);
        const QDate end = to.addDays(30);
        grid->rowEdit()->setCell(grid->column(zefra::frmTraining_scheduled::kEndDate)->index(), end.toString(QStringLiteral("MM/dd/yyyy")));
        grid->rowEdit()->setCell(grid->column(zefra::frmTraining_scheduled::kStartDate)->index(), to.toString(QStringLiteral("MM/dd/yyyy")));
        screen->toolbar()->click(QStringLiteral("Update"));
        screen->grab();
        state.PauseTiming();
        const zefra::ScheduleKey now{grid->column(0)->text(), grid->column(1)->text(), to, facility};
        moved = zefra::glSchedule_CountTrainees(zefra::gdbApplication, now);
        state.ResumeTiming();
    }
    state.counters["trainees"] = moved;
    ui::setPromptHandler(previous);
    screen->unload();
}
BENCHMARK(BM_MoveStartDate)->Unit(benchmark::kMillisecond);

// The statement alone that moves the 500 trainees and back, through the engine.
void BM_EngineMoveTrainees(benchmark::State& state)
{
    demo();
    eng::Recordset ts = zefra::gdbApplication.openRecordset(
        eng::SqlFragment("SELECT * FROM tbl_zefra_training_scheduled ORDER BY rowid"));
    zefra::ScheduleKey key{ts.value(QStringLiteral("ts_course_code")).toString(), ts.value(QStringLiteral("ts_risk_type")).toString(),
                           *zefra::gdtSchedule_Day(ts.value(QStringLiteral("ts_start_date"))),
                           ts.value(QStringLiteral("ts_facility_name")).toString()};
    for (auto _ : state) {
        zefra::TraineeMove move;
        move.start = key.start.addDays(7);
        benchmark::DoNotOptimize(zefra::glSchedule_MoveTrainees(zefra::gdbApplication, key, move));
        zefra::ScheduleKey back = key;
        back.start = *move.start;
        move.start = key.start;
        benchmark::DoNotOptimize(zefra::glSchedule_MoveTrainees(zefra::gdbApplication, back, move));
    }
}
BENCHMARK(BM_EngineMoveTrainees)->Unit(benchmark::kMillisecond);

// Every person on the roster, each with a teaching history and a qualification row; made once,
// after the schedule's benchmarks (its pick lists read the roster).
void rosterOfAll()
{
    static const bool made = [] {
        demo();
        zefra::gdbApplication.execute(eng::SqlFragment(
            "INSERT OR IGNORE INTO tbl_zefra_persons_instructors (pi_person_id, pi_last_name, pi_first_name, pi_middle_initial,"
            " pi_name_last_first_mi, pi_instructor, pi_coordinator)"
            " SELECT p_person_id, p_last_name, p_first_name, p_middle_initial, p_name_last_first_mi, -1, 0 FROM tbl_zefra_persons"));
        zefra::gdbApplication.execute(eng::SqlFragment(
            "INSERT OR IGNORE INTO tbl_zefra_persons_instructor_history (pih_person_id, pih_course_taught, pih_course_risk_type,"
            " pih_date_course_taught)"
            " SELECT pi.pi_person_id, c.course_code, c.risk_type, '2020-01-01' FROM tbl_zefra_persons_instructors AS pi,"
            " (SELECT * FROM tbl_zefra_courses ORDER BY course_code LIMIT 1) AS c"));
        zefra::gdbApplication.execute(eng::SqlFragment(
            "INSERT OR IGNORE INTO tbl_zefra_persons_instructor_qualifications (piq_person_id, piq_course_qualified_to_teach,"
            " piq_course_risk_type, piq_expiration_date)"
            " SELECT pi.pi_person_id, c.course_code, c.risk_type, '2030-01-01' FROM tbl_zefra_persons_instructors AS pi,"
            " (SELECT * FROM tbl_zefra_courses ORDER BY course_code LIMIT 1) AS c"));
        return true;
    }();
    (void)made;
}

template <class Screen>
std::unique_ptr<Screen> openWindow()
{
    auto screen = std::make_unique<Screen>();
    screen->show();
    QApplication::processEvents();
    screen->grab();
    return screen;
}

void BM_OpenInstructorsAndCoordinators(benchmark::State& state)
{
    rosterOfAll();
    for (auto _ : state) {
        auto screen = openWindow<zefra::frmInstrCoord>();
        benchmark::DoNotOptimize(screen->txtLast_Name->text());
        state.PauseTiming();
        screen->unload();
        screen.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenInstructorsAndCoordinators)->Unit(benchmark::kMillisecond);

void BM_OpenInstructorQuals(benchmark::State& state)
{
    rosterOfAll();
    for (auto _ : state) {
        auto screen = openWindow<zefra::frmTraining_InstructorQuals>();
        benchmark::DoNotOptimize(screen->grdtTeachingHistory->dataRowCount());
        state.PauseTiming();
        screen->unload();
        screen.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenInstructorQuals)->Unit(benchmark::kMillisecond);

// The header moved to a person by id, as the id search does, and both grids loaded for them.
void BM_InstructorQualsById(benchmark::State& state)
{
    rosterOfAll();
    auto screen = openWindow<zefra::frmTraining_InstructorQuals>();
    const QStringList ids = {QStringLiteral("900099999"), QStringLiteral("900000001"), QStringLiteral("900050000")};
    int i = 0;
    for (auto _ : state) {
        zefra::gbDataControl_MoveToValue(screen->datPersons, QStringLiteral("pi_person_id"), ids[i++ % ids.size()]);
        screen->grab();
    }
    state.counters["rows"] = screen->grdtTeachingHistory->dataRowCount() + screen->grdtInstructorQuals->dataRowCount();
    screen->unload();
}
BENCHMARK(BM_InstructorQualsById)->Unit(benchmark::kMillisecond);

// The picker loaded (its snapshot of every person read) and shown.
void BM_PersonPickerLoad(benchmark::State& state)
{
    demo();
    for (auto _ : state) {
        auto picker = std::make_unique<zefra::frmPersonDD>();
        picker->show();
        QApplication::processEvents();
        picker->grab();
        state.PauseTiming();
        picker->hide();
        picker.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PersonPickerLoad)->Unit(benchmark::kMillisecond);

// One key typed into the picker's box, its list (every person) moved to the first name the text
// begins and painted; the names are people's from across the list, typed to their first blank
// after the comma and a letter more.
void BM_PersonPickerTypeKey(benchmark::State& state)
{
    demo();
    QStringList names;
    for (eng::Recordset rs = zefra::gdbApplication.openRecordset(eng::SqlFragment(
             "SELECT p_name_last_first_mi FROM tbl_zefra_persons WHERE rowid IN (17, 40000, 77777, 99990)"));
         !rs.eof(); rs.moveNext())
        names << rs.value(0).toString().left(rs.value(0).toString().indexOf(QLatin1Char(',')) + 3);
    zefra::frmPersonDD picker;
    picker.show();
    QApplication::processEvents();
    int name = 0;
    int key = 0;
    for (auto _ : state) {
        if (key == names[name].size()) {
            state.PauseTiming();
            picker.SSDBCombo1->setDroppedDown(false);
            picker.SSDBCombo1->setText(QString());
            name = (name + 1) % static_cast<int>(names.size());
            key = 0;
            state.ResumeTiming();
        }
        picker.SSDBCombo1->typeText(names[name].mid(key++, 1));
        picker.SSDBCombo1->dropDownList()->grab();
    }
    state.counters["persons"] = picker.SSDBCombo1->dropDownList()->list()->dataRowCount();
}
BENCHMARK(BM_PersonPickerTypeKey)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
