#include "platform/ui/Timer.h"

#include "platform/runtime/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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
} // namespace

struct TimerScheduler {
    QList<Timer*> timers;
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
        for (Timer* t : timers) {
            if (!t->running())
                continue;
            switch (change) {
            case Clock::Change::Jump: // a timer keeps the time it had left
                t->m_due += delta;
                break;
            case Clock::Change::Freeze: {
                const int left = t->m_real->isActive() ? t->m_real->remainingTime() : t->m_interval;
                t->m_real->stop();
                // A coarse QTimer may report a little more than its interval.
                t->m_due = after.toMSecsSinceEpoch() + std::clamp(left, 0, t->m_interval);
                break;
            }
            case Clock::Change::Thaw:
                t->m_due = -1;
                t->m_real->start(t->m_interval);
                break;
            case Clock::Change::Advance: break;
            }
        }
    }

    // The running timer due first (by due time, then start order) at or before the limit.
    Timer* dueBy(qint64 limit, const QSet<Timer*>& skip = {}) const
    {
        Timer* best = nullptr;
        for (Timer* t : timers) {
            if (!t->running() || t->m_due < 0 || t->m_due > limit || skip.contains(t))
                continue;
            if (!best || t->m_due < best->m_due || (t->m_due == best->m_due && t->m_order < best->m_order))
                best = t;
        }
        return best;
    }

    static void advanceBy(double seconds);
    static void idle();

    static void fire(Timer* t)
    {
        QPointer<Timer> guard(t);
        // The next firing counts from this one; the handler may change or stop it.
        t->m_due += t->m_interval;
        emit t->timeout();
        if (guard)
            QCoreApplication::processEvents();
    }
};

Timer::Timer(QObject* parent) : QObject(parent), m_real(new QTimer(this))
{
    connect(m_real, &QTimer::timeout, this, &Timer::timeout);
    TimerScheduler::get().timers.append(this);
}

Timer::~Timer() { TimerScheduler::get().timers.removeAll(this); }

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
    m_due = -1;
    if (!running())
        return;
    m_order = TimerScheduler::get().nextOrder++;
    if (Clock::isFrozen())
        m_due = Clock::nowMSecs() + m_interval;
    else
        m_real->start(m_interval);
}

qint64 Timer::remaining() const
{
    if (!running())
        return -1;
    if (Clock::isFrozen())
        return std::max<qint64>(m_due - Clock::nowMSecs(), 0);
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
        if (t->m_due > Clock::nowMSecs())
            Clock::advanceTo(QDateTime::fromMSecsSinceEpoch(t->m_due));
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
            for (Timer* t : s.timers)
                if (t->running() && t->m_real->isActive() && t->m_real->remainingTime() <= kIdleWindowMSecs
                    && !fired.contains(t))
                    soonest = soonest < 0 ? t->m_real->remainingTime() : std::min<qint64>(soonest, t->m_real->remainingTime());
            if (soonest < 0 || elapsed.elapsed() > 2 * kIdleWindowMSecs)
                break;
            for (Timer* t : s.timers)
                if (t->running() && t->m_real->isActive() && t->m_real->remainingTime() <= soonest)
                    fired.insert(t);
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
