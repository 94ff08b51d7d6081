#pragma once

// Jobs timed as a person waits for them: the program started on a copy of an installation, logged
// on, the job started from its menu or button and its windows driven through the seams (their steps
// run inside each modal window's loop), timed from the click that starts it to its last message (a
// screen: until it is painted). The time a notice stands open on the way is not the job's: nobody
// answers one at once. Beside each job, the raw: the plain SQLite statements and file copies a
// careful engineer would write for the same result, run with the settings the program's own
// connections use for the same work. Each run is collected into one table (job, size, now, raw, ratio, peak MB) that the
// benchmark's main prints at its end with each figure's min and median.
#include "BenchMain.h"
#include "LogOnAsAdmin.h"

#include "app/Startup.h"
#include "platform/engine/Connection.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PromptRecorder.h"
#include "reports/ReportProgram.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench {

// Seconds on one monotonic clock since the process began timing.
inline double clockSeconds()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// ---- memory ----------------------------------------------------------------------------------

// A memory line of /proc/<pid>/status ("VmHWM:"), in MB; 0 when the process is gone.
inline double statusMB(const QString& pid, const char* name)
{
    std::ifstream status(QStringLiteral("/proc/%1/status").arg(pid).toStdString());
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0)
            return std::stod(line.substr(std::char_traits<char>::length(name))) / 1024.0;
    return 0;
}

// The processes this one started that still run (the report process).
inline QStringList childProcesses()
{
    QStringList pids;
    QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile children(tasks.next() + QStringLiteral("/children"));
        if (children.open(QIODevice::ReadOnly))
            pids << QString::fromLatin1(children.readAll()).split(u' ', Qt::SkipEmptyParts);
    }
    return pids;
}

// The peak resident memory of this process and of the report process, from the moment of reset().
struct Peak {
    static void resetOf(const QString& pid) { std::ofstream(QStringLiteral("/proc/%1/clear_refs").arg(pid).toStdString()) << "5"; }
    void reset()
    {
        resetOf(QStringLiteral("self"));
        for (const QString& pid : childProcesses())
            resetOf(pid);
    }
    // The program's own peak, and the largest of the processes it started (0: none runs).
    double programMB() const { return statusMB(QStringLiteral("self"), "VmHWM:"); }
    double childrenMB() const
    {
        double most = 0;
        for (const QString& pid : childProcesses())
            most = std::max(most, statusMB(pid, "VmHWM:"));
        return most;
    }
};

// ---- prompts ---------------------------------------------------------------------------------

// Every prompt answered from the queue (an unexpected one is a failure, answered safely), and the
// moment of each message box kept: a job ends when its last message shows, and the time the boxes
// before it stood open is taken out.
class JobPrompts : public platform::ui::PromptRecorder {
public:
    void startTiming()
    {
        mStart = clockSeconds();
        mLastMessage = -1;
        mOpenBefore = 0;
        mOpenAll = 0;
    }
    // Seconds from startTiming() to the last message box (or to now when none came), less the time
    // the boxes and dialogs before it stood open.
    double jobSeconds() const
    {
        return mLastMessage >= 0 ? mLastMessage - mStart - mOpenBefore : clockSeconds() - mStart - mOpenAll;
    }
    // The same up to now, every box's time taken out (a screen is not done at a message).
    double secondsUntilNow() const { return clockSeconds() - mStart - mOpenAll; }

    platform::ui::MsgResult messageBox(const QString& prompt, int style, const QString& title) override
    {
        const double at = clockSeconds();
        mLastMessage = at;
        mOpenBefore = mOpenAll;
        if (qEnvironmentVariableIsSet("ZEFRA_BENCH_PROMPTS"))
            std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(prompt));
        const platform::ui::MsgResult answer = PromptRecorder::messageBox(prompt, style, title);
        mOpenAll += clockSeconds() - at;
        return answer;
    }
    std::optional<QString> openFile(const platform::ui::FileOpenRequest& request) override
    {
        const double at = clockSeconds();
        const std::optional<QString> answer = PromptRecorder::openFile(request);
        mOpenAll += clockSeconds() - at;
        return answer;
    }

private:
    double mStart = 0;
    double mLastMessage = -1;
    double mOpenBefore = 0;
    double mOpenAll = 0;
};

// ---- controls --------------------------------------------------------------------------------

// What went wrong while a window was driven (inside its modal loop nothing can be thrown).
inline QString& driveFailure()
{
    static QString failure;
    return failure;
}

inline void failDrive(const QString& what)
{
    if (driveFailure().isEmpty())
        driveFailure() = what;
    std::fprintf(stderr, "%s\n", qPrintable(what));
}

// A control by its name; an element of a control array by its name and index ("name(index)").
template <class T>
T* control(QObject* window, const QString& name, int index = -1)
{
    const QString full = index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(index);
    if (T* found = window->findChild<T*>(full))
        return found;
    failDrive(QStringLiteral("no %1%2 in %3").arg(name, index < 0 ? QString() : QStringLiteral("(%1)").arg(index),
                                                    window->objectName()));
    return nullptr;
}

inline void click(QObject* window, const QString& name, int index = -1)
{
    if (auto* button = control<QAbstractButton>(window, name, index))
        button->click();
}

// Events run until the condition holds or the seconds pass; whether it held.
inline bool waitUntil(const std::function<bool()>& condition, double seconds = 60)
{
    const double until = clockSeconds() + seconds;
    while (!condition()) {
        if (clockSeconds() > until)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// ---- the installation and the program --------------------------------------------------------

// A folder of its own holding an installation's files (no lock files), with its registry.reg naming
// them there: the program may write it, and a job may destroy it.
class InstallationCopy {
public:
    explicit InstallationCopy(const QString& from)
    {
        const QDir source(from);
        const QDir here(mDir.path());
        QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            if (file.endsWith(u".lock") || file.endsWith(u"-journal"))
                continue;
            const QString to = here.filePath(source.relativeFilePath(file));
            QDir().mkpath(QFileInfo(to).path());
            QFile::copy(file, to);
        }
        here.mkpath(QStringLiteral("Reports"));
        QFile registry(here.filePath(QStringLiteral("registry.reg")));
        if (registry.open(QIODevice::ReadOnly)) {
            QByteArray text = registry.readAll();
            registry.close();
            text.replace(source.absolutePath().toUtf8(), here.absolutePath().toUtf8());
            registry.open(QIODevice::WriteOnly | QIODevice::Truncate);
            registry.write(text);
        }
    }
    QString path(const QString& name = QString()) const { return name.isEmpty() ? mDir.path() : QDir(mDir.path()).filePath(name); }
    QString applicationMdb() const { return path(QStringLiteral("Zefra.mdb")); }

private:
    QTemporaryDir mDir;
};

// The windows' steps by window name, run inside each modal loop; the log-on answered as the
// administrator. A window without steps is left to the modal seam (hidden, never waited for).
class WindowSteps {
public:
    using Steps = std::function<void(QWidget* window)>;
    WindowSteps() { install(); }
    // The hook set again (after another replaced it).
    void install()
    {
        platform::ui::setModalHook([this](QWidget* w) {
            const auto found = mSteps.find(w->objectName());
            if (found != mSteps.end()) {
                const Steps steps = found->second;
                steps(w);
            } else {
                answerLogOn(w);
            }
        });
    }
    ~WindowSteps() { platform::ui::setModalHook({}); }
    WindowSteps(const WindowSteps&) = delete;
    WindowSteps& operator=(const WindowSteps&) = delete;
    void on(const QString& window, Steps steps) { mSteps[window] = std::move(steps); }

private:
    std::map<QString, Steps> mSteps;
};

// The program started on an installation (its registry.reg), logged on as the administrator, as one
// run of it; unloaded with the object, its report process let go. Its windows are driven by `steps`.
class Program {
public:
    explicit Program(const QString& registry)
    {
        driveFailure().clear();
        platform::registry::setStorePath(registry);
        logOnAsAdminWhenAsked();
        steps.install();
    }
    ~Program() { end(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Started: false when the main window did not come up.
    bool start()
    {
        zefra::Main();
        QCoreApplication::processEvents();
        return mainWindow() != nullptr;
    }
    static QWidget* mainWindow() { return platform::ui::findForm(QStringLiteral("frmZefra_Main")); }
    // A menu item of the main window, chosen.
    static bool choose(const QString& item)
    {
        QWidget* main = mainWindow();
        auto* action = main ? main->findChild<QAction*>(item) : nullptr;
        if (!action) {
            failDrive(QStringLiteral("no menu item %1").arg(item));
            return false;
        }
        action->trigger();
        return true;
    }
    void end()
    {
        zefra::ReportProgram::instance().letGo();
        platform::ui::unloadAllForms();
        QCoreApplication::processEvents();
    }

    WindowSteps steps;
    JobPrompts prompts;
};

// ---- a run --------------------------------------------------------------------------------

struct JobRun {
    double now = 0;
    double raw = 0;
    double peakMB = 0;       // the program's
    double reportPeakMB = 0; // the report process's, when the job used it
};


// The run's outcome: the job's own failure (a window not driven, an unexpected prompt) skips it.
inline bool finished(benchmark::State& state, const Program& program)
{
    QString failure = driveFailure();
    if (failure.isEmpty() && !program.prompts.failures().isEmpty())
        failure = program.prompts.failures().join(u"; ");
    if (failure.isEmpty())
        return true;
    state.SkipWithError(qPrintable(failure));
    return false;
}

// One run of a job on an installation: the program started on it, then `job` given the program and
// the run to fill (it sets the windows' steps and the answers, and starts the job). Nothing when the
// program did not come up or the job was not driven as expected (the benchmark skipped, saying why).
inline std::optional<JobRun> runJob(benchmark::State& state, const QString& registry, const std::function<void(Program&, JobRun&)>& job)
{
    JobRun run;
    Program program(registry);
    if (!program.start()) {
        state.SkipWithError("the main window did not come up");
        return std::nullopt;
    }
    job(program, run);
    if (!finished(state, program))
        return std::nullopt;
    return run;
}

// Where a job ends: at its last message (a notice on the way left out), or when the call that started
// it returns (a job that ends without a message; every box's time left out).
enum class JobEnd { LastMessage, Return };

// The job started by `start` (a click, a menu item) timed to its end, and the program's peak memory
// meanwhile (and the report process's).
inline void timeJob(Program& program, JobRun& run, const std::function<void()>& start, JobEnd end = JobEnd::LastMessage)
{
    Peak peak;
    peak.reset();
    program.prompts.startTiming();
    start();
    run.now = end == JobEnd::LastMessage ? program.prompts.jobSeconds() : program.prompts.secondsUntilNow();
    run.peakMB = peak.programMB();
    run.reportPeakMB = peak.childrenMB();
}

// ---- the raw work ----------------------------------------------------------------------------

// A database opened as the program's connections open theirs (flags, cache, foreign keys, busy
// wait), or with SQLite's own settings as the program's file copies open theirs (the compact's
// VACUUM INTO and checks); every statement stepped through each of its rows. It may make files (an
// attached one).
class RawDatabase {
public:
    enum class Settings { Program, Plain };
    explicit RawDatabase(const QString& path, Settings settings = Settings::Program)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &mDb, platform::engine::detail::openFlags(false) | SQLITE_OPEN_CREATE,
                        nullptr);
        if (settings == Settings::Program)
            platform::engine::detail::applySettings(mDb, 5000);
    }
    ~RawDatabase() { sqlite3_close_v2(mDb); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    // Runs the statements; the rows they gave; -1 (the error printed) when one fails. Each row's
    // columns are handed to `row` when given.
    qint64 run(const QByteArray& sql, const std::function<void(sqlite3_stmt*)>& row = {})
    {
        qint64 rows = 0;
        const char* tail = sql.constData();
        while (tail && *tail) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(mDb, tail, -1, &st, &tail) != SQLITE_OK) {
                std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(mDb));
                return -1;
            }
            if (!st)
                break;
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                ++rows;
                if (row)
                    row(st);
                else
                    for (int c = 0; c < sqlite3_column_count(st); ++c)
                        sqlite3_column_text(st, c);
            }
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE) {
                std::fprintf(stderr, "raw: %s\n", sqlite3_errmsg(mDb));
                return -1;
            }
        }
        return rows;
    }

private:
    sqlite3* mDb = nullptr;
};

// A file copied within the kernel, as cp copies it, and written to the disk, as a backup is.
inline bool copySynced(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (qint64 left = in.size(); left > 0;) {
        const ssize_t moved = ::copy_file_range(in.handle(), nullptr, out.handle(), nullptr, static_cast<size_t>(left), 0);
        if (moved <= 0)
            return false;
        left -= moved;
    }
    return ::fsync(out.handle()) == 0;
}

// Bytes written to a new file and to the disk, as a job's file is.
inline void writeSynced(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(bytes);
    file.flush();
    ::fsync(file.handle());
}

// The seconds the raw work takes.
inline double rawSeconds(const std::function<void()>& work)
{
    const double start = clockSeconds();
    work();
    return clockSeconds() - start;
}

// ---- the table -------------------------------------------------------------------------------


struct JobRow {
    std::string job;
    std::string size;
    std::vector<JobRun> runs;
};

inline std::vector<JobRow>& jobTable()
{
    static std::vector<JobRow> rows;
    return rows;
}

// One run of a job, added to its row (made on its first run), and its counters set.
inline void addRun(benchmark::State& state, const std::string& job, const std::string& size, const JobRun& run)
{
    auto& rows = jobTable();
    auto found = std::find_if(rows.begin(), rows.end(), [&job](const JobRow& r) { return r.job == job; });
    if (found == rows.end()) {
        rows.push_back({job, size, {}});
        found = rows.end() - 1;
    }
    found->runs.push_back(run);
    state.SetIterationTime(std::max(run.now, 1e-9));
    state.counters["raw_s"] = run.raw;
    state.counters["ratio"] = run.raw > 0 ? run.now / run.raw : 0;
    state.counters["peak_MB"] = run.peakMB;
    if (run.reportPeakMB > 0)
        state.counters["report_peak_MB"] = run.reportPeakMB;
}

inline QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString();
}

// "min / median" of a figure over the runs.
inline QString minMedian(std::vector<double> values, int decimals)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return QStringLiteral("%1 / %2").arg(values.front(), 0, 'f', decimals).arg(median, 0, 'f', decimals);
}

// The table's heading and its rows; only the rows when asked (a run of one job a process, whose rows
// a script gathers under one heading).
inline void printJobTable(const QString& loadBefore, bool rowsOnly)
{
    if (!rowsOnly) {
        std::printf("\nload (1, 5, 15 min) before: %s, after: %s\n", qPrintable(loadBefore), qPrintable(loadAverage()));
        std::printf("| Job | Size | Now s (min / median) | Raw s (min / median) | Ratio (min / median) | Peak MB | Runs |\n");
        std::printf("|---|---|---|---|---|---|---|\n");
    }
    for (const JobRow& row : jobTable()) {
        std::vector<double> now, raw, ratio;
        double peak = 0, reportPeak = 0;
        for (const JobRun& r : row.runs) {
            now.push_back(r.now);
            raw.push_back(r.raw);
            ratio.push_back(r.raw > 0 ? r.now / r.raw : 0);
            peak = std::max(peak, r.peakMB);
            reportPeak = std::max(reportPeak, r.reportPeakMB);
        }
        const QString peakText = reportPeak > 0 ? QStringLiteral("%1 (report process %2)").arg(peak, 0, 'f', 0).arg(reportPeak, 0, 'f', 0)
                                                : QString::number(peak, 'f', 0);
        std::printf("| %s | %s | %s | %s | %s | %s | %zu |\n", row.job.c_str(), row.size.c_str(), qPrintable(minMedian(now, 2)),
                    qPrintable(minMedian(raw, 2)), qPrintable(minMedian(ratio, 2)), qPrintable(peakText), row.runs.size());
    }
    std::fflush(stdout);
}

} // namespace bench
