#include "platform/ui/Timer.h"

#include "platform/runtime/Clock.h"
#include "platform/ui/LongJob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <cmath>

namespace platform::ui {

using platform::runtime::Clock;

namespace {
constexpr qint64 kIdleWindowMSecs = 100;
// Guards against a handler that keeps re-arming a timer at an interval of 0 ms of clock time.
constexpr int kMaxFiringsPerStep = 1000000;

// A timer as the schedule keeps it: its real QTimer, and while the clock stands still the clock
// milliseconds of its next firing and its start order (among timers due at once, the one started
// first fires first).
struct Scheduled {
    Timer* timer = nullptr;
    QTimer* real = nullptr;
    qint64 due = -1;
    quint64 order = 0;
};

// Every timer and its schedule. It reads a timer through its public calls alone: what it keeps of
// each is its own.
struct TimerScheduler {
    QHash<const Timer*, Scheduled> scheduled;
    quint64 nextOrder = 1;
    int listenerId = 0;

    static TimerScheduler& get()
    {
        static TimerScheduler s;
        if (s.listenerId == 0)
            s.listenerId = Clock::addListener([](Clock::Change change, const QDateTime& before, const QDateTime& after) {
                get().clockChanged(change, before, after);
            });
        return s;
    }

    void clockChanged(Clock::Change change, const QDateTime& before, const QDateTime& after)
    {
        const qint64 delta = after.toMSecsSinceEpoch() - before.toMSecsSinceEpoch();
        for (auto it = scheduled.begin(); it != scheduled.end(); ++it) {
            const Timer* t = it.key();
            Scheduled& s = it.value();
            if (!t->running())
                continue;
            switch (change) {
            case Clock::Change::Jump: // a timer keeps the time it had left
                s.due += delta;
                break;
            case Clock::Change::Freeze: {
                const int left = s.real->isActive() ? s.real->remainingTime() : t->interval();
                s.real->stop();
                // A coarse QTimer may report a little more than its interval.
                s.due = after.toMSecsSinceEpoch() + std::clamp(left, 0, t->interval());
                break;
            }
            case Clock::Change::Thaw:
                s.due = -1;
                s.real->start(t->interval());
                break;
            case Clock::Change::Advance: break;
            }
        }
    }

    // The running timer due first (by due time, then start order) at or before the limit.
    Timer* dueBy(qint64 limit, const QSet<Timer*>& skip = {}) const
    {
        Timer* best = nullptr;
        Scheduled first;
        for (auto it = scheduled.cbegin(); it != scheduled.cend(); ++it) {
            Timer* t = it->timer;
            const Scheduled& s = it.value();
            if (!t->running() || s.due < 0 || s.due > limit || skip.contains(t))
                continue;
            if (!best || s.due < first.due || (s.due == first.due && s.order < first.order)) {
                best = t;
                first = s;
            }
        }
        return best;
    }

    static void advanceBy(double seconds);
    static void idle();

    static void fire(Timer* t)
    {
        QPointer<Timer> guard(t);
        // The next firing counts from this one; the handler may change or stop it.
        get().scheduled[t].due += t->interval();
        emit t->timeout();
        if (guard)
            QCoreApplication::processEvents();
    }
};

} // namespace

Timer::Timer(QObject* parent) : QObject(parent), m_real(new QTimer(this))
{
    connect(m_real, &QTimer::timeout, this, [this] {
        // Nothing starts while a long job runs: the firing waits for its end.
        if (LongJob::running())
            LongJob::holdUntilEnd(this, [this] {
                if (running())
                    emit timeout();
            });
        else
            emit timeout();
    });
    TimerScheduler::get().scheduled.insert(this, Scheduled{.timer = this, .real = m_real});
}

Timer::~Timer() { TimerScheduler::get().scheduled.remove(this); }

void Timer::setInterval(int msecs)
{
    m_interval = std::max(msecs, 0);
    restart();
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    restart();
}

void Timer::restart()
{
    m_real->stop();
    TimerScheduler& s = TimerScheduler::get();
    Scheduled& mine = s.scheduled[this];
    mine.due = -1;
    if (!running())
        return;
    mine.order = s.nextOrder++;
    if (Clock::isFrozen())
        mine.due = Clock::nowMSecs() + m_interval;
    else
        m_real->start(m_interval);
}

qint64 Timer::remaining() const
{
    if (!running())
        return -1;
    if (Clock::isFrozen())
        return std::max<qint64>(TimerScheduler::get().scheduled.value(this).due - Clock::nowMSecs(), 0);
    return m_real->remainingTime();
}

void TimerScheduler::advanceBy(double seconds)
{
    const qint64 step = std::llround(seconds * 1000);
    if (step <= 0) {
        waitIdle();
        return;
    }
    if (!Clock::isFrozen()) {
        QEventLoop loop;
        QTimer::singleShot(step, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::processEvents();
        return;
    }
    TimerScheduler& s = TimerScheduler::get();
    const qint64 target = Clock::nowMSecs() + step;
    for (int n = 0; n < kMaxFiringsPerStep; ++n) {
        Timer* t = s.dueBy(target);
        if (!t)
            break;
        const qint64 due = s.scheduled.value(t).due;
        if (due > Clock::nowMSecs())
            Clock::advanceTo(QDateTime::fromMSecsSinceEpoch(due));
        TimerScheduler::fire(t);
    }
    if (Clock::nowMSecs() < target)
        Clock::advanceTo(QDateTime::fromMSecsSinceEpoch(target));
    // Only events: the idle window of waitIdle would fire a timer before its time.
    QCoreApplication::processEvents();
}

void TimerScheduler::idle()
{
    QCoreApplication::processEvents();
    TimerScheduler& s = TimerScheduler::get();
    QSet<Timer*> fired;
    if (Clock::isFrozen()) {
        for (int n = 0; n < kMaxFiringsPerStep; ++n) {
            Timer* t = s.dueBy(Clock::nowMSecs() + kIdleWindowMSecs, fired);
            if (!t)
                break;
            fired.insert(t);
            QPointer<Timer> guard(t);
            TimerScheduler::fire(t);
            if (!guard)
                fired.remove(t);
        }
    } else {
        // Real time: wait for the timers that come due within the window, each once.
        QElapsedTimer elapsed;
        elapsed.start();
        for (;;) {
            qint64 soonest = -1;
            for (auto it = s.scheduled.cbegin(); it != s.scheduled.cend(); ++it) {
                const QTimer* real = it->real;
                if (it.key()->running() && real->isActive() && real->remainingTime() <= kIdleWindowMSecs
                    && !fired.contains(it->timer))
                    soonest = soonest < 0 ? real->remainingTime() : std::min<qint64>(soonest, real->remainingTime());
            }
            if (soonest < 0 || elapsed.elapsed() > 2 * kIdleWindowMSecs)
                break;
            for (auto it = s.scheduled.cbegin(); it != s.scheduled.cend(); ++it) {
                if (it.key()->running() && it->real->isActive() && it->real->remainingTime() <= soonest)
                    fired.insert(it->timer);
            }
            QEventLoop loop;
            QTimer::singleShot(static_cast<int>(soonest) + 1, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    QCoreApplication::processEvents();
}

} // namespace platform::ui

namespace platform::ui {

void advance(double seconds) { TimerScheduler::advanceBy(seconds); }
void waitIdle() { TimerScheduler::idle(); }

} // namespace platform::ui
