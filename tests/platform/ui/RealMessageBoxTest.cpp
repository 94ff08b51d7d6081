// The real message box (no recorder installed), shown and answered from inside its loop.
#include <gtest/gtest.h>

#include "platform/ui/Prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>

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
