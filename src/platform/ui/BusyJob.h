#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace platform::ui {

// A long job run on the user-interface thread that does not freeze the windows: the hourglass, and
// every click, key, wheel and close box the window system sends to any of the program's windows
// dropped (nothing can start meanwhile), while step() lets the event loop turn often enough that
// the windows repaint, can be moved, and show how far the job has come. Input queued while the job
// ran is dropped at its end. Nestable: an inner job shares the outer one's blocking.
//
//     BusyJob job(label);                    // progress shown in a label the window already has
//     for (...) { ...; job.step(done, all); }
class BusyJob {
public:
    // What shows the progress: called at each turn of the event loop with the count done and the
    // count of all (0 when not known yet).
    using Show = std::function<void(qint64 done, qint64 total)>;

    // No progress shown, only the windows kept answering.
    BusyJob();
    // The progress written into `label` as "N of M" (`noun` after M when given), through show().
    explicit BusyJob(QLabel* label, const QString& noun = QString());
    explicit BusyJob(Show show);
    // The progress in a line of its own along the bottom of `window`, there while the job runs.
    BusyJob(QWidget* window, const QString& noun);
    ~BusyJob();
    BusyJob(const BusyJob&) = delete;
    BusyJob& operator=(const BusyJob&) = delete;

    // Reports the progress; the windows get their turn when the last one is a while ago.
    void step(qint64 done, qint64 total);
    // As a step() callable by code that knows nothing of windows.
    std::function<void(qint64, qint64)> progress();

    // "1,234 of 5,000 persons": the count done and the count of all, in the program's number format.
    static QString progressText(qint64 done, qint64 total, const QString& noun = QString());

    // The objectName of the progress line.
    static QString progressLineName();

    // True while a job runs (any window's).
    static bool running();

    // How long the job works between two turns of the event loop (40 ms). Tests set 0: every step turns.
    static void setTurnInterval(int msecs);
    // Called at every turn of the event loop, after the progress is shown (tests drive input here).
    static void setTurnObserver(std::function<void()> observer);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace platform::ui
