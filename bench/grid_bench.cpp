// Opening a record grid on 100,000 rows and scrolling to the end, against the raw query that reads
// every row.
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/RecordGrid.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <unistd.h>

namespace {

namespace eng = platform::engine;
namespace ui = platform::ui;

constexpr int kRows = 100000;

struct BigDatabase {
    QTemporaryDir dir;
    eng::DBEngine engine;
    eng::Database db;
    QString path;
    BigDatabase()
    {
        path = dir.filePath("big.db");
        db = engine.createDatabase(path);
        db.executeScript(QStringLiteral(
            "CREATE TABLE persons (p_person_id TEXT(9) PRIMARY KEY COLLATE NOCASE, p_last_name TEXT(35) COLLATE NOCASE,"
            " p_first_name TEXT(25) COLLATE NOCASE, p_state_nwcg TEXT(6) COLLATE NOCASE, p_quals_updated DATE);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO persons SELECT printf('%09d', i * 7919 % 1000000007), 'Last' || (i % 977), 'First' || (i % 313),"
            " 'ID' || (i % 900), date('2000-01-01', '+' || (i % 5000) || ' days') FROM n;").arg(kRows));
    }
};

BigDatabase& big()
{
    static BigDatabase b;
    return b;
}

const char* const kQuery = "SELECT * FROM persons ORDER BY p_last_name, p_person_id";
const QList<QPair<QString, QString>> kFiveColumns{{"*Person ID", "p_person_id"}, {"Last Name", "p_last_name"}, {"First Name", "p_first_name"},
                                                  {"State-NWCG", "p_state_nwcg"}, {"Quals Updated", "p_quals_updated"}};

// A grid of the given columns (caption, field) on a data control over the query.
void bind(ui::DataControl& dat, ui::RecordGrid& grid, const QList<QPair<QString, QString>>& columns)
{
    dat.setDatabase(big().db);
    dat.setRecordSource(kQuery);
    for (const auto& [caption, field] : columns)
        grid.columns().add(caption, field, 1800);
    grid.setDataControl(&dat);
}

// The 5-column grid over every row, shown and painted once.
void showFiveColumns(ui::DataControl& dat, ui::RecordGrid& grid)
{
    bind(dat, grid, kFiveColumns);
    grid.resize(800, 600);
    dat.refresh();
    grid.show();
    grid.grab();
}

void BM_GridOpenAndScrollToEnd(benchmark::State& state)
{
    for (auto _ : state) {
        ui::DataControl dat;
        ui::RecordGrid grid;
        showFiveColumns(dat, grid);
        grid.scrollToBottom();
        grid.grab();
        benchmark::DoNotOptimize(grid.cellText(kRows - 1, "Last Name"));
    }
}
BENCHMARK(BM_GridOpenAndScrollToEnd)->Unit(benchmark::kMillisecond);

// The grid paging through every screenful from top to bottom.
void BM_GridPageThroughAll(benchmark::State& state)
{
    ui::DataControl dat;
    ui::RecordGrid grid;
    bind(dat, grid, {{"*Person ID", "p_person_id"}, {"Last Name", "p_last_name"}});
    dat.refresh();
    int visible = 0;
    for (auto _ : state) {
        QString last;
        for (int row = 0; row < kRows; ++row)
            last = grid.cellText(row, "Last Name");
        visible = last.size();
    }
    benchmark::DoNotOptimize(visible);
}
BENCHMARK(BM_GridPageThroughAll)->Unit(benchmark::kMillisecond);

// The 5-column grid shown and paged through a screenful at a time to its last row (the scroll
// bar's page step: the grid's keys name no paging key), each screenful painted: every cell painted
// is remembered for what its row's write is judged by. Counted: the pages, and the resident memory
// the paging added (MB), read from the system before the first page and after the last.
qint64 residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void BM_GridPagedThroughPainted(benchmark::State& state)
{
    for (auto _ : state) {
        ui::DataControl dat;
        ui::RecordGrid grid;
        showFiveColumns(dat, grid);
        const qint64 before = residentKb();
        QScrollBar* bar = grid.verticalScrollBar();
        int pages = 0;
        while (bar->value() < bar->maximum()) {
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            grid.grab();
            ++pages;
        }
        state.counters["pages"] = pages;
        state.counters["added_MB"] = static_cast<double>(residentKb() - before) / 1024.0;
        benchmark::DoNotOptimize(grid.cellText(kRows - 1, "Last Name"));
    }
}
BENCHMARK(BM_GridPagedThroughPainted)->Unit(benchmark::kMillisecond)->Iterations(1);

// A drop-down list over every person opened under its box, as a name search combo opens it.
void BM_DropDownOpenOnAllRows(benchmark::State& state)
{
    ui::DataControl dat;
    dat.setDatabase(big().db);
    dat.setRecordSource(kQuery);
    dat.refresh();
    QLineEdit box;
    box.show();
    ui::DropDownGrid list;
    list.addColumn(QStringLiteral("Name"), QStringLiteral("p_last_name"), 1800);
    list.addColumn(QStringLiteral("Person ID"), QStringLiteral("p_person_id"), 1200);
    list.setDataControl(&dat);
    for (auto _ : state) {
        list.openUnder(&box);
        list.grab();
        list.close();
    }
}
BENCHMARK(BM_DropDownOpenOnAllRows)->Unit(benchmark::kMillisecond);

// The raw query read to its end in SQLite.
void BM_RawQueryAllRows(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(big().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM persons ORDER BY p_last_name COLLATE NOCASE, p_person_id COLLATE NOCASE", -1, &stmt, nullptr);
        qint64 bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < 5; ++c)
                bytes += sqlite3_column_bytes(stmt, c);
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawQueryAllRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    big();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
