#pragma once

#include <QObject>
#include <QString>

class QTimer;

namespace platform::ui {

// The program's timer control: Interval in milliseconds, Enabled, and a Tag text. It runs only while
// enabled with an interval above 0; setting the interval or enabling it starts the countdown afresh.
// With the clock in real time a QTimer drives it; while the clock stands still (a test set it) the
// clock drives it: advance() fires the timers that fall due, in order, and waitIdle() fires those due
// within 100 ms.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    ~Timer() override;

    int interval() const { return m_interval; }
    void setInterval(int msecs);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    // Milliseconds until the next firing; -1 when it does not run.
    qint64 remaining() const;
    // Enabled with an interval above 0.
    bool running() const { return m_enabled && m_interval > 0; }

signals:
    void timeout();

private:
    // The schedule (Timer.cpp) keeps when each timer fires while the clock stands still; it reads
    // the timer through the calls above and its real QTimer, which the timer hands it.
    void restart();

    int m_interval = 0;
    bool m_enabled = false;
    QString m_tag;
    QTimer* m_real = nullptr;
};

// Moves a standing clock forward, firing every timer that falls due on the way at its due time,
// with pending events run after each, and nothing after the end (not even waitIdle's window, which
// would fire a timer early). With the clock in real time it waits that long instead.
void advance(double seconds);

// Runs pending events and the timers due within 100 ms (each at most once), until nothing is left.
void waitIdle();

} // namespace platform::ui
