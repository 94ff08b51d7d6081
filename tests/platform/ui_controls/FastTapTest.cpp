#include "ControlsFixture.h"

#include "platform/ui/DropDownGrid.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

// A quick tap through an open list as a person makes it, under a real window system: the list's
// popup holds the pointer's grab, so the X server sends the press and the release both to the list's
// window, one right after the other. Events made inside the program (QTest) go where they are sent
// and never show where the server's release goes, so this runs on an X server (ctest starts Xvfb:
// tests/support/under_xvfb.sh) and the server makes the tap itself (xdotool, through XTEST).

namespace {

bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The pointer moved, pressed and released by the X server, as one quick tap.
void tapAt(QPoint global)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                                              QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(xdotool.waitForFinished(30000)) << "xdotool did not finish";
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().constData();
}

// Events handled until the condition holds; the deadline only ends a wait that failed.
bool handledUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

} // namespace

// The tap closes the list and clicks the toolbar's button it was aimed at, each time.
TEST_F(ControlsFixture, XServerTapThroughAnOpenListClicksTheToolbarButton)
{
    if (!onX())
        GTEST_SKIP() << "needs an X server: ctest runs it on Xvfb (test_platform_ui_controls.on_an_x_server)";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs xdotool to make the X server's own tap";
    CodeList list(db);
    auto* kind = grid->columns().column("Kind");
    kind->setDropDown(&list.ddt);
    kind->setAutoDropDown(true);
    auto* toolbar = new QToolBar;
    QAction* undo = toolbar->addAction(QStringLiteral("Undo"));
    GridInWindow shown(grid.get(), {toolbar});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    int clicks = 0;
    QObject::connect(undo, &QAction::triggered, [&] { ++clicks; });
    QWidget* button = toolbar->widgetForAction(undo);

    for (int tap = 1; tap <= 3; ++tap) {
        SCOPED_TRACE(tap);
        clicks = 0;
        grid->rowEdit()->dropCells();
        ASSERT_TRUE(grid->setCurrentCell(1, 2));
        grid->setFocus(Qt::MouseFocusReason);
        sendKeyAsDelivered(Qt::Key_B, 'b');
        ASSERT_TRUE(list.ddt.isOpen());
        tapAt(button->mapToGlobal(button->rect().center()));
        EXPECT_TRUE(handledUntil([&] { return clicks > 0; }));
        EXPECT_FALSE(list.ddt.isOpen());
        EXPECT_EQ(clicks, 1);
        grid->cellEdit().cancel();
    }
}
