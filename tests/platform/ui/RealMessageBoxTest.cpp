// The real message box (no recorder installed), shown and answered from inside its loop.
#include <gtest/gtest.h>
#include "support/TwoBoxWindow.h"

#include "platform/ui/Prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace ui = platform::ui;

// A short message under a long title: the box is widened for the title bar's text, icon and
// buttons, where it used to take its width from the message and cut the title.
TEST(RealMessageBox, IsWideEnoughForItsTitle)
{
    const QString title = QStringLiteral("Corvantis Login -- Change Password Confirmation");
    int width = -1;
    QString shownTitle;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        width = box->width();
        shownTitle = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(ui::msgBox(QStringLiteral("No."), ui::OKOnly, title), ui::OK);
    ASSERT_GT(width, 0) << "no message box was shown";
    EXPECT_EQ(shownTitle, title);
    const QFontMetrics fm(QApplication::font());
    const int titleBarButton = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    EXPECT_GE(width, fm.horizontalAdvance(title) + 4 * titleBarButton);
    EXPECT_GE(width, ui::titleBarWidth(title));
}

namespace {

// A box that checks itself when Tab leaves it and refuses, as the screens' date boxes do: the
// focus goes back to it and a warning is shown (answered OK from inside its loop).
class RefusingExit : public QObject {
public:
    explicit RefusingExit(QLineEdit* box) : mBox(box) { box->installEventFilter(this); }
    int checks = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mBox && event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason) {
            ++checks;
            mBox->setFocus();
            QTimer::singleShot(0, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->button(QMessageBox::Ok)->click();
            });
            ui::msgBox(QStringLiteral("Refused."), ui::OKOnly | ui::Exclamation, QStringLiteral("Check"));
        }
        return false;
    }

private:
    QLineEdit* mBox;
};

} // namespace

// After a warning shown while the focus was leaving a box, the box's window is active again and the
// box has the focus: typed keys reach it and the next Tab is a focus change its check sees. (Left
// to the window system, no window was active: keys still reached the box, but Tab moved on silently.)
TEST(RealMessageBox, RefusedExitLeavesTheFocusOnTheBox)
{
    testsupport::TwoBoxWindow boxes;
    QWidget& window = boxes.window;
    QLineEdit* date = boxes.first;
    ASSERT_TRUE(boxes.waitActive());
    date->setFocus();
    RefusingExit check(date);

    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(check.checks, 1);
    EXPECT_EQ(QApplication::activeWindow(), &window);
    EXPECT_EQ(QApplication::focusWidget(), date);

    for (const char c : {'0', '7'})
        QTest::keyClick(window.windowHandle(), c);
    EXPECT_EQ(date->text(), QStringLiteral("07"));
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(check.checks, 2);
    EXPECT_EQ(QApplication::focusWidget(), date);
}
