#include "platform/ui/LongJob.h"

#include "platform/engine/Engine.h"
#include "platform/runtime/EndSignals.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Timer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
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

// The system asks the program to end while a job writes one unit of many short statements: its next
// statement in the transaction, or its commit, fails as interrupted, and the unit rolls back whole.
// Outside a job the end refuses nothing (the program ends once the job is over).
TEST_F(LongJobTest, AnEndAskedForStopsTheJobsUnitAndItRollsBack)
{
    namespace eng = platform::engine;
    QTemporaryDir dir;
    eng::DBEngine engine;
    eng::Database db = engine.createDatabase(dir.filePath(QStringLiteral("job.db")));
    db.executeScript(QStringLiteral("CREATE TABLE r (id INTEGER PRIMARY KEY);"));
    const auto rows = [&db] { return db.lookup(eng::SqlFragment("SELECT count(*) FROM r")).toInt(); };
    const struct {
        const char* what;
        int endAt; // the statement before which the end is asked for (5: before the commit); -1: none
        int rows;
    } cases[] = {
        {"no end", -1, 5},
        {"an end before the first statement", 0, 0},
        {"an end in the middle", 2, 0},
        {"an end after the last statement, before the commit", 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString failure;
        try {
            LongJob job;
            eng::Transaction tx(db.workspace());
            for (int i = 0; i <= 5; ++i) {
                if (i == c.endAt)
                    platform::runtime::gEnd_Request();
                job.step(i, 5);
                if (i < 5)
                    db.execute(eng::SqlFragment("INSERT INTO r VALUES (?)", {i}));
            }
            tx.commit();
        } catch (const eng::RaisedError& e) {
            failure = e.description();
        }
        EXPECT_EQ(failure.contains(QStringLiteral("interrupted")), c.endAt >= 0) << failure.toStdString();
        EXPECT_EQ(rows(), c.rows);
        // The job is over: what runs now is not stopped.
        {
            eng::Transaction tx(db.workspace());
            db.execute(eng::SqlFragment("DELETE FROM r"));
            tx.commit();
        }
        EXPECT_EQ(rows(), 0);
        platform::runtime::gEnd_Reset();
    }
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
