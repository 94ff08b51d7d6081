// Start-up to the main window shown on a demo installation of 100,000 persons, against opening the
// same three databases with the raw sqlite3 shell and with the SQLite library alone.
#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "LogOnAsAdmin.h"

#include "app/Startup.h"
#include "foundation/Configuration.h"
#include "foundation/Installation.h"
#include "foundation/modAccessSecurity.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Terminator.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kPersons = 100000;

using Demo = bench::DemoInstallation;

Demo& demo()
{
    static Demo* d = [] {
        Demo* made = bench::makeDemoInstallation(kPersons);
        platform::registry::setStorePath(made->install.registryPath);
        return made;
    }();
    return *d;
}

// The log-on answered as a person would, then the main window shown.
void BM_StartupToMainWindow(benchmark::State& state)
{
    demo();
    bench::logOnAsAdminWhenAsked();
    for (auto _ : state) {
        zefra::Main();
        QWidget* main = platform::ui::findForm(QStringLiteral("frmZefra_Main"));
        if (!main || !main->isVisible() || platform::ui::programEnded()) {
            state.SkipWithError("the main window did not come up");
            break;
        }
        QCoreApplication::processEvents();
        state.PauseTiming();
        platform::ui::unloadAllForms();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    platform::ui::setModalHook({});
}
BENCHMARK(BM_StartupToMainWindow)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The part of start-up that is meant to be slow: one Argon2id check of the password.
void BM_PasswordCheck(benchmark::State& state)
{
    demo();
    for (auto _ : state)
        benchmark::DoNotOptimize(zefra::gbUser_Validate(QStringLiteral("admin"), QStringLiteral("admin")));
}
BENCHMARK(BM_PasswordCheck)->Unit(benchmark::kMillisecond);

// The sqlite3 shell opening each of the three files and reading what start-up reads first.
void BM_RawSqliteShell(benchmark::State& state)
{
    const Demo& d = demo();
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    const QList<QStringList> runs = {
        {d.install.workGroupMdw, QStringLiteral("SELECT count(*) FROM wg_members WHERE wm_user = 'admin';")},
        {d.install.applicationMdb, QStringLiteral("SELECT * FROM tbl_zefra_version_info; SELECT count(*) FROM "
                                                  "tbl_zefra_refdata_objects; SELECT count(*) FROM tbl_zefra_uac_ago_groups_objects;")},
        {d.install.reportsMdb, QStringLiteral("SELECT * FROM tbl_zefra_version_rpts;")},
    };
    for (auto _ : state) {
        for (const QStringList& run : runs) {
            QProcess p;
            p.start(shell, run);
            p.waitForFinished();
        }
    }
}
BENCHMARK(BM_RawSqliteShell)->Unit(benchmark::kMillisecond);

// The same reads through the SQLite library, without any process start.
void BM_RawSqliteLibrary(benchmark::State& state)
{
    const Demo& d = demo();
    const QList<std::pair<QString, const char*>> runs = {
        {d.install.workGroupMdw, "SELECT count(*) FROM wg_members WHERE wm_user = 'admin'"},
        {d.install.applicationMdb, "SELECT count(*) FROM tbl_zefra_uac_ago_groups_objects"},
        {d.install.reportsMdb, "SELECT * FROM tbl_zefra_version_rpts"},
    };
    for (auto _ : state) {
        for (const auto& [file, sql] : runs) {
            sqlite3* db = nullptr;
            sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_int(stmt, 0));
            sqlite3_finalize(stmt);
            sqlite3_close(db);
        }
    }
}
BENCHMARK(BM_RawSqliteLibrary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::runWindowBenchmarks(argc, argv); }
