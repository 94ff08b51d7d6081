#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include "platform/runtime/Twips.h"
#include "shell/frmSplash.h"

#include <QGuiApplication>
#include <QScreen>

TEST(Splash, OnePictureOnWhiteCentredWithoutControls)
{
    zefra::frmSplash splash;
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Zefra Start Up Screen"));
    EXPECT_EQ(splash.size(), QSize(639, 468));
    EXPECT_EQ(splash.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(splash.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(zefra::frmSplash::artwork().size(), QSize(640, 470));
    splash.show();
    const QRect screen = splash.screen()->geometry();
    EXPECT_NEAR(splash.frameGeometry().center().x(), screen.center().x(), 1);
    EXPECT_NEAR(splash.frameGeometry().center().y(), screen.center().y(), 1);
    // The picture fills the window from its top left corner.
    const QImage shown = splash.grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), zefra::frmSplash::artwork().toImage().pixelColor(0, 0));
    EXPECT_EQ(shown.pixelColor(320, 200), zefra::frmSplash::artwork().toImage().pixelColor(320, 200));
}

// The log-on box opens centred over the centred splash: the rows it covers (its client area and a
// title bar of up to 40 pixels) hold nothing of the picture's texts, which stay in view.
TEST(Splash, TheMiddleUnderTheLogOnBoxIsBlank)
{
    const QImage picture = zefra::frmSplash::artwork().toImage();
    const int covered = platform::twipsToPixels(1080) + 40;
    const int top = (468 - covered) / 2;
    for (int y = top; y < top + covered; ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(picture.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
    // The texts are there, above and below it.
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); x += 4)
            inked += picture.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(inked, 1000);
}
