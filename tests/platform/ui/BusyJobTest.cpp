/*
 * Runs BusyJob against a small window and checks what the user can do and see meanwhile. An
 * observer, called during each step, plays the user: it sends clicks, a key and a close request,
 * or reads the progress text. The fixture's click counter and the window's visibility then show
 * whether any input got through. Turn interval and observer are static on BusyJob, so the fixture
 * sets or clears them around each test.
 */
#include "platform/ui/BusyJob.h"

#include "platform/ui/Hourglass.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// As the window system delivers input: spontaneous, through the application's event filters.
bool deliver(QObject* receiver, QEvent* event)
{
    // QApplication::sendEvent would clear the spontaneous mark again, so the event is marked here
    // and handed to notify directly.
    QSpontaneKeyEvent::setSpontaneous(event);
    return QApplication::instance()->notify(receiver, event);
}

void click(QWidget* w)
{
    const QPointF at = QRectF(w->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    deliver(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    deliver(w, &release);
}

class BusyJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no wait between turns, each step reaches the observer, which the tests count on.
        BusyJob::setTurnInterval(0);
        window.resize(300, 200);
        button = new QPushButton(QStringLiteral("Go"), &window);
        label = new QLabel(&window);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
    }
    void TearDown() override
    {
        // Observers capture locals of the test body by reference, and those are gone by now.
        BusyJob::setTurnObserver({});
        BusyJob::setTurnInterval(40);
    }
    QWidget window;
    QPushButton* button = nullptr;
    QLabel* label = nullptr;
    int clicks = 0;
};

TEST_F(BusyJobTest, WhileItRunsTheProgressShowsAndTheUsersInputStartsNothing)
{
    QStringList shown;
    bool closed = false;
    int painted = 0;
    BusyJob::setTurnObserver([&] {
        shown << label->text();
        click(button);
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        deliver(button, &space);
        QCloseEvent close;
        deliver(&window, &close);
        closed = !window.isVisible();
        // What the program posts itself still runs: the window repaints.
        QTimer::singleShot(0, [&painted] { ++painted; });
    });
    {
        BusyJob job(label, QStringLiteral("persons"));
        EXPECT_TRUE(BusyJob::running());
        EXPECT_TRUE(hourglassShown());
        // Steps at 0 and 1234; the next value, 2468, ends the loop, hence exactly two texts below.
        for (int done = 0; done <= 1234; done += 1234)
            job.step(done, 5000);
    }
    EXPECT_EQ(shown, (QStringList{"0 of 5,000 persons", "1,234 of 5,000 persons"}));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(window.isVisible());
    EXPECT_GE(painted, 1);
    EXPECT_FALSE(BusyJob::running());
    EXPECT_FALSE(hourglassShown());
    // Once it is over the same click acts.
    click(button);
    EXPECT_EQ(clicks, 1);
}

TEST_F(BusyJobTest, AWindowsProgressLineIsThereOnlyWhileTheJobRuns)
{
    QString line;
    BusyJob::setTurnObserver([&] {
        auto* l = window.findChild<QLabel*>(BusyJob::progressLineName());
        line = l && l->isVisible() ? l->text() : QString();
    });
    {
        BusyJob job(&window, QStringLiteral("students"));
        job.step(2, 3);
        EXPECT_EQ(line, QStringLiteral("2 of 3 students"));
    }
    // No event loop runs in between, so a label merely hidden or left to deleteLater would still
    // be found.
    EXPECT_EQ(window.findChild<QLabel*>(BusyJob::progressLineName()), nullptr);
}

TEST_F(BusyJobTest, NestedJobsKeepTheInputBlockedUntilTheOuterEnds)
{
    BusyJob::setTurnObserver([&] { click(button); });
    {
        BusyJob outer;
        {
            BusyJob inner;
            inner.step(1, 2);
        }
        // The inner job has ended here, yet the click during this step must still be swallowed.
        outer.step(2, 2);
    }
    EXPECT_EQ(clicks, 0);
    BusyJob::setTurnObserver({});
    click(button);
    EXPECT_EQ(clicks, 1);
}

} // namespace
