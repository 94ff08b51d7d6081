#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

namespace platform::runtime {

// The one source of "today" and "now" for the whole program. Real time by default; a test sets it,
// after which it stands still until the test moves it or returns to real time.
class Clock {
public:
    enum class Change { Jump, Advance, Freeze, Thaw };
    using Listener = std::function<void(Change change, const QDateTime& before, const QDateTime& after)>;

    static QDateTime now();
    static QDate today();
    static qint64 nowMSecs() { return now().toMSecsSinceEpoch(); }

    // Freezes the clock at the given local time. Running timers keep the time they had left.
    static void set(const QDateTime& when);
    static void set(const QDate& day) { set(QDateTime(day, QTime(0, 0))); }
    // Moves a frozen clock forward without shifting timers (the timer scheduler uses this to make
    // timers fall due). Ignored while the clock runs in real time.
    static void advanceTo(const QDateTime& when);
    static void useRealTime();
    static bool isFrozen();

    // Told of every change; returns an id for removeListener.
    static int addListener(Listener listener);
    static void removeListener(int id);
};

} // namespace platform::runtime
