/*
 * Drives platform::ui::Timer from a Clock frozen at a fixed start, so the moment of each firing is
 * an exact number instead of a measurement. A test starts timers and moves time with advance or
 * waitIdle, and each watched timeout adds its name and the clock's offset to one shared list.
 * Comparing that list checks which timers fired, when and in what order. The last test does
 * without the fixture: it begins on real time and freezes the clock midway.
 */
#include "platform/runtime/Clock.h"
#include "platform/ui/Timer.h"

#include <gtest/gtest.h>

using namespace platform::ui;
using platform::runtime::Clock;

namespace {

const QDateTime kStart(QDate(2004, 3, 15), QTime(9, 0));

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::set(kStart); }
    // The clock is shared by the whole process. Left frozen, it would fail the real-time test's
    // first assertion.
    void TearDown() override { Clock::useRealTime(); }

    // "<name>@<ms since start>" for every firing.
    void watch(Timer& t, const QString& name)
    {
        // The connection lasts as long as the timer. Timers are locals of the test body, so they
        // are gone before the fixture's list is.
        QObject::connect(&t, &Timer::timeout, [this, name] {
            fired << QStringLiteral("%1@%2").arg(name).arg(kStart.msecsTo(Clock::now()));
        });
    }
    void start(Timer& t, const QString& name, int msecs)
    {
        watch(t, name);
        t.setInterval(msecs);
        t.setEnabled(true);
    }
    QStringList fired;
};

TEST_F(TimerTest, AdvanceFiresTimersAsTheyFallDueInOrder)
{
    Timer clock, popup;
    start(clock, QStringLiteral("clock"), 60000);
    start(popup, QStringLiteral("popup"), 25000);
    // advance takes seconds: in 130000 ms the 25000 ms timer falls due five times and the 60000 ms
    // timer twice.
    advance(130);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("popup@25000"), QStringLiteral("popup@50000"),
                                  QStringLiteral("clock@60000"), QStringLiteral("popup@75000"),
                                  QStringLiteral("popup@100000"), QStringLiteral("clock@120000"),
                                  QStringLiteral("popup@125000")}));
    EXPECT_EQ(Clock::now(), kStart.addSecs(130));
    // The clock timer last fired at 120000 and is next due at 180000, which is 50000 after 130000.
    EXPECT_EQ(clock.remaining(), 50000);
}

TEST_F(TimerTest, TimersDueAtOnceFireInTheOrderTheyStarted)
{
    Timer a, b;
    watch(a, QStringLiteral("a"));
    watch(b, QStringLiteral("b"));
    b.setInterval(1000);
    a.setInterval(1000);
    // b starts first although a was declared and watched first, so only the starting order can put
    // b ahead.
    b.setEnabled(true);
    a.setEnabled(true);
    advance(1);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("b@1000"), QStringLiteral("a@1000")}));
}

TEST_F(TimerTest, AHandlerCanStopOrRetimeItsTimer)
{
    // The time panel's auto-repeat: first step after 155 ms, then every 55 ms.
    Timer repeat;
    watch(repeat, QStringLiteral("step"));
    QObject::connect(&repeat, &Timer::timeout, [&] {
        if (repeat.interval() != 55)
            repeat.setInterval(55);
    });
    repeat.setInterval(155);
    repeat.setEnabled(true);
    // In 300 ms the steps come at 155, 155 + 55 = 210 and 265; the next, at 320, lies beyond the
    // end.
    advance(0.3);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("step@155"), QStringLiteral("step@210"), QStringLiteral("step@265")}));

    fired.clear();
    Timer once;
    watch(once, QStringLiteral("once"));
    QObject::connect(&once, &Timer::timeout, [&] { once.setEnabled(false); });
    once.setInterval(1);
    once.setEnabled(true);
    // Stopped so that its steps from 320 on do not mix into the list.
    repeat.setEnabled(false);
    advance(10);
    // The clock already stood at 300, so a 1 ms timer fires at 301, and its handler stops it
    // there.
    EXPECT_EQ(fired, (QStringList{QStringLiteral("once@301")}));
}

TEST_F(TimerTest, WaitIdleFiresOnlyShortTimersEachOnce)
{
    Timer dispatch, shortRepeat, minute;
    watch(dispatch, QStringLiteral("dispatch"));
    watch(shortRepeat, QStringLiteral("short"));
    watch(minute, QStringLiteral("minute"));
    dispatch.setInterval(1);
    shortRepeat.setInterval(50);
    minute.setInterval(60000);
    QObject::connect(&dispatch, &Timer::timeout, [&] { dispatch.setEnabled(false); });
    dispatch.setEnabled(true);
    shortRepeat.setEnabled(true);
    minute.setEnabled(true);
    waitIdle();
    // The clock stands still: every firing happens at the same moment.
    EXPECT_EQ(fired, (QStringList{QStringLiteral("dispatch@0"), QStringLiteral("short@0")}));
    EXPECT_EQ(Clock::now(), kStart);
    EXPECT_TRUE(minute.isEnabled());
    EXPECT_FALSE(dispatch.isEnabled());
}

TEST_F(TimerTest, SettingTheClockKeepsWhatTimersHaveLeft)
{
    Timer t;
    start(t, QStringLiteral("t"), 60000);
    advance(20);
    Clock::set(QDateTime(QDate(2010, 1, 1), QTime(0, 0)));
    // 60000 less the 20000 already run; the jump of years neither uses up the rest nor fires the
    // timer.
    EXPECT_EQ(t.remaining(), 40000);
    EXPECT_TRUE(fired.isEmpty());
}

TEST_F(TimerTest, DisabledOrZeroIntervalTimersNeverFire)
{
    Timer off, zero;
    watch(off, QStringLiteral("off"));
    watch(zero, QStringLiteral("zero"));
    off.setInterval(10);
    zero.setEnabled(true);
    advance(5);
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_EQ(off.remaining(), -1);
    off.setTag(QStringLiteral("frmCertifications/Qualifications"));
    EXPECT_EQ(off.tag(), QStringLiteral("frmCertifications/Qualifications"));
}

TEST(TimerRealTimeTest, RunsOnRealTimeAndMovesToTheStandingClock)
{
    ASSERT_FALSE(Clock::isFrozen());
    Timer t;
    int count = 0;
    QObject::connect(&t, &Timer::timeout, [&] { ++count; });
    t.setInterval(5);
    t.setEnabled(true);
    waitIdle();
    EXPECT_GE(count, 1);

    // Freezing the clock hands a running timer to it; advance then drives it.
    t.setInterval(60000);
    Clock::set(kStart);
    // Drops the firings counted on real time, so that the two expected come from advance alone: at
    // 60 s and at 120 s, the end itself included.
    count = 0;
    advance(120);
    EXPECT_EQ(count, 2);
    Clock::useRealTime();
    EXPECT_GT(t.remaining(), 0);
}

} // namespace
