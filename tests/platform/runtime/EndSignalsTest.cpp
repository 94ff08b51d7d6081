#include <gtest/gtest.h>

#include "platform/runtime/EndSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>

namespace rt = platform::runtime;

// Each signal by which the system asks a program to end only wakes the event loop: its answer runs
// there, once, with the signal's number, and from then on the end is requested.
TEST(EndSignals, EachSignalWakesTheEventLoopWhichAnswersIt)
{
    QList<int> heard;
    rt::gEndSignals_Install([&heard](int signal) { heard << signal; });
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        heard.clear();
        rt::gEnd_Reset();
        ASSERT_EQ(::raise(signal), 0);
        // The handler has run; the answer waits for the loop.
        EXPECT_TRUE(heard.isEmpty());
        EXPECT_FALSE(rt::gbEnd_Requested());
        QElapsedTimer waited;
        waited.start();
        while (heard.isEmpty() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(heard, QList<int>{signal});
        EXPECT_TRUE(rt::gbEnd_Requested());
    }
    rt::gEndSignals_Install({});
    rt::gEnd_Reset();
}
