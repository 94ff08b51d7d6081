#include "platform/ui/FocusLeave.h"

#include "platform/ui/PromptRecorder.h"
#include "support/TwoBoxWindow.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace platform::ui;

namespace {

// Where the focus goes from the first box of a window, and whether that left the box: another box of
// the window does; a box, a menu, the menu bar or another window taking the focus for a while does
// not, nor does the focus coming back from them.
TEST(FocusLeaveTest, OnlyAnotherControlOfTheWindowLeavesTheBox)
{
    struct Case {
        const char* name;
        std::function<void(testsupport::TwoBoxWindow&)> move;
        int leaves;
    };
    const Case cases[] = {
        {"tab to the other box", [](auto& w) { QTest::keyClick(w.first, Qt::Key_Tab); }, 1},
        {"click on the other box", [](auto& w) { w.second->setFocus(Qt::MouseFocusReason); }, 1},
        {"a message box answered",
         [](auto&) {
             PromptRecorder boxes;
             boxes.setBoxesTakeActivation(true);
             boxes.answer(OK);
             msgBox(QStringLiteral("Shown."), OKOnly);
         },
         0},
        {"another window and back",
         [](auto& w) {
             testsupport::TwoBoxWindow other;
             ASSERT_TRUE(other.waitActive());
             w.window.activateWindow();
             ASSERT_TRUE(w.waitActive());
         },
         0},
        {"a menu opened and closed",
         [](auto& w) {
             QMenu menu(&w.window);
             menu.addAction(QStringLiteral("Item"));
             QTimer::singleShot(0, &menu, [&menu] { menu.close(); });
             menu.exec(w.window.mapToGlobal(QPoint(0, 0)));
         },
         0},
        {"the menu bar taking the keys (Alt) and giving them back",
         [](auto& w) {
             auto* bar = new QMenuBar(&w.window);
             bar->addMenu(QStringLiteral("&File"));
             bar->show();
             bar->setFocus(Qt::MenuBarFocusReason);
             w.first->setFocus(Qt::MenuBarFocusReason);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TwoBoxWindow w;
        ASSERT_TRUE(w.waitActive());
        w.first->setFocus();
        int leaves = 0;
        onFocusLeave(w.first, [&] { ++leaves; });
        c.move(w);
        EXPECT_EQ(leaves, c.leaves);
    }
}

// A loss judged after its event: the focus or the activation now elsewhere is no leaving.
TEST(FocusLeaveTest, ALossSeenAfterItsEventIsJudgedByWhereTheFocusIsNow)
{
    testsupport::TwoBoxWindow w;
    ASSERT_TRUE(w.waitActive());
    w.first->setFocus();
    w.second->setFocus();
    EXPECT_FALSE(focusCrossesWindows(w.first));
    EXPECT_FALSE(focusCrossesWindows(w.first, Qt::TabFocusReason));
    EXPECT_TRUE(focusCrossesWindows(w.first, Qt::ActiveWindowFocusReason));
    EXPECT_TRUE(focusCrossesWindows(w.first, Qt::PopupFocusReason));

    testsupport::TwoBoxWindow other;
    ASSERT_TRUE(other.waitActive());
    EXPECT_TRUE(focusCrossesWindows(w.first));
    // A focus event with an ordinary reason while another window holds the activation.
    EXPECT_TRUE(focusCrossesWindows(w.first, Qt::OtherFocusReason));
}

} // namespace
