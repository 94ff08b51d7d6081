/*
 * Takes the one Clock shared by the whole process from real time to a frozen moment, moves it and
 * releases it. Checks both the time it gives and the changes its listeners are told of.
 */
#include "platform/runtime/Clock.h"

#include <gtest/gtest.h>

using namespace platform::runtime;

namespace {

class ClockTest : public ::testing::Test {
protected:
    // The frozen state outlives a test's body, even a failed one, so it is released here.
    void TearDown() override { Clock::useRealTime(); }
};

TEST_F(ClockTest, RealTimeUntilSetThenStandsStill)
{
    EXPECT_FALSE(Clock::isFrozen());
    EXPECT_LE(qAbs(Clock::now().msecsTo(QDateTime::currentDateTime())), 1000);
    const QDateTime when(QDate(2004, 2, 29), QTime(23, 59, 30));
    Clock::set(when);
    EXPECT_TRUE(Clock::isFrozen());
    EXPECT_EQ(Clock::now(), when);
    EXPECT_EQ(Clock::today(), QDate(2004, 2, 29));
    // 23:59:30 plus 60 seconds is 00:00:30 on the next day.
    Clock::advanceTo(when.addSecs(60));
    EXPECT_EQ(Clock::today(), QDate(2004, 3, 1));
    Clock::useRealTime();
    EXPECT_FALSE(Clock::isFrozen());
    Clock::advanceTo(when); // ignored in real time
    EXPECT_GT(Clock::today(), QDate(2004, 3, 1));
}

TEST_F(ClockTest, ListenersHearEachKindOfChange)
{
    QList<Clock::Change> heard;
    const int id = Clock::addListener([&](Clock::Change c, const QDateTime&, const QDateTime&) { heard << c; });
    const QDateTime when(QDate(2004, 1, 1), QTime(0, 0));
    Clock::set(when);
    // Setting a clock that already stands still is heard as Jump, not as a second Freeze.
    Clock::set(when.addDays(1));
    Clock::advanceTo(when.addDays(2));
    Clock::useRealTime();
    Clock::removeListener(id);
    // Set after the listener is removed, so this must add no fifth entry.
    Clock::set(when);
    EXPECT_EQ(heard, (QList<Clock::Change>{Clock::Change::Freeze, Clock::Change::Jump, Clock::Change::Advance,
                                           Clock::Change::Thaw}));
}

} // namespace
