#pragma once

#include "platform/engine/StatementTurns.h"

#include <QPointer>
#include <QProgressBar>
#include <QString>

#include <functional>

namespace platform::ui {

// A job of seconds or minutes run on the interface thread (an import, an export, a deletion, a
// compact). While it lives the hourglass shows and the windows keep answering the window system:
// they repaint and can be moved. No click, key, wheel or close box reaches any window meanwhile (it
// is dropped, not kept for later), and the program's timers hold their firings until the job ends,
// so nothing else starts while it runs. The job reports how far it has come with step(); the count
// reaches the window, and the event loop turns, every few tenths of a second at most. An end the
// system asks for (a signal, read at a turn) stops the job: its next statement in a transaction, or
// its commit, fails, and its work rolls back (engine::EndStopsUnits); the program ends after it.
class LongJob {
public:
    using Show = std::function<void(qint64 done, qint64 total)>;
    explicit LongJob(Show show = {});
    ~LongJob();
    LongJob(const LongJob&) = delete;
    LongJob& operator=(const LongJob&) = delete;

    // `done` of `total` (rows, persons, pages): shown and the loop turned when a turn is due.
    void step(qint64 done, qint64 total);
    // The loop turned when due, the last count shown again.
    void turn();
    // A new count to show, as step(), when the job's total changes (another table begins).
    void setTotal(qint64 total) { mTotal = total; }
    qint64 total() const { return mTotal; }

    // A job runs now (any window's).
    static bool running();
    // Work held until the last job ends, once per owner however often it is asked (a timer that fell
    // due meanwhile fires once); dropped when the owner is gone by then.
    static void holdUntilEnd(QObject* owner, std::function<void()> work);

    // For tests: the wait between two turns (ms; 0 turns at every step), and what runs after each
    // turn (a click made while the job runs).
    static void setTurnInterval(int ms);
    static void setAfterTurn(std::function<void()> hook);

private:
    void mTurnNow();
    engine::EndStopsUnits mEndStops;
    Show mShow;
    qint64 mDone = 0;
    qint64 mTotal = 0;
    qint64 mLastTurn = -1;
};

// A window's progress line: hidden until a job reports, then "<done> of <total> <unit>" with the
// bar ("<done> <unit>" over an empty bar while the total is not known: a total below 0); finish()
// hides it again.
class ProgressLine : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressLine(const QString& unit, QWidget* parent = nullptr);
    void report(qint64 done, qint64 total);
    void finish();
    // The job's show function for this line.
    LongJob::Show shower();

private:
    QString mUnit;
};

// "<done> of <total> <unit>" with the thousands grouped as the program shows counts; "<done> <unit>"
// for a total below 0 (not known).
QString gsProgress_Text(qint64 done, qint64 total, const QString& unit);

} // namespace platform::ui
