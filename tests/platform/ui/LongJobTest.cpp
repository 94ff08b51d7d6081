#include "platform/ui/LongJob.h"

#include "platform/ui/Hourglass.h"
#include "platform/ui/Timer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// A window with a button, shown, that counts its clicks and whether it was closed.
struct Window {
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("Cancel"), &window);
    int clicks = 0;
    Window()
    {
        (new QVBoxLayout(&window))->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The close box, as the window system sends it.
    void closeBox()
    {
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QApplication::sendEvent(window.windowHandle(), &close);
    }
};

class LongJobTest : public ::testing::Test {
protected:
    void SetUp() override { LongJob::setTurnInterval(0); }
    void TearDown() override
    {
        LongJob::setAfterTurn({});
        LongJob::setTurnInterval(100);
    }
};

// While a job runs the window is told its progress and repaints, but a click, a key and the close
// box reach nothing; once it has ended they act again.
TEST_F(LongJobTest, TheWindowHearsTheCountButNoInputWhileItRuns)
{
    Window w;
    QList<std::pair<qint64, qint64>> shown;
    bool turned = false;
    LongJob::setAfterTurn([&] {
        turned = true;
        QTest::mouseClick(w.button, Qt::LeftButton);
        QTest::keyClick(w.button, Qt::Key_Space);
        w.closeBox();
    });
    {
        LongJob job([&](qint64 done, qint64 total) { shown.append({done, total}); });
        EXPECT_TRUE(hourglassShown());
        for (int row = 1; row <= 3; ++row)
            job.step(row, 3);
        EXPECT_TRUE(w.window.isVisible());
    }
    LongJob::setAfterTurn({});
    EXPECT_TRUE(turned);
    EXPECT_EQ(shown.last(), std::make_pair(qint64(3), qint64(3)));
    EXPECT_EQ(w.clicks, 0);
    EXPECT_TRUE(w.window.isVisible());
    EXPECT_FALSE(hourglassShown());
    QTest::mouseClick(w.button, Qt::LeftButton);
    EXPECT_EQ(w.clicks, 1);
    w.closeBox();
    EXPECT_FALSE(w.window.isVisible());
}

// A timer of the program that falls due during a job fires once after it, not during it.
TEST_F(LongJobTest, TimersWaitForTheJobsEnd)
{
    Timer timer;
    int fired = 0;
    QObject::connect(&timer, &Timer::timeout, [&] { ++fired; });
    timer.setInterval(1);
    timer.setEnabled(true);
    {
        LongJob job;
        for (int i = 0; i < 20; ++i) {
            QTest::qSleep(2);
            job.step(i, 20);
        }
        EXPECT_EQ(fired, 0);
    }
    // The held firing comes as a posted call, before the timer's next own turn.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(fired, 1);
    timer.setEnabled(false);
}

// A job's count as the windows show it.
TEST_F(LongJobTest, ProgressLineTellsDoneOfAll)
{
    QWidget window;
    ProgressLine line(QStringLiteral("rows"), &window);
    EXPECT_FALSE(line.isVisibleTo(&window));
    line.report(1234567, 2990000);
    EXPECT_TRUE(line.isVisibleTo(&window));
    EXPECT_EQ(line.text(), QStringLiteral("1,234,567 of 2,990,000 rows"));
    EXPECT_EQ(line.value(), 412);
    // Rows read before their number is known: the count alone, over an empty bar.
    line.report(1234, -1);
    EXPECT_EQ(line.text(), QStringLiteral("1,234 rows"));
    EXPECT_EQ(line.value(), 0);
    line.finish();
    EXPECT_FALSE(line.isVisibleTo(&window));
}

} // namespace
