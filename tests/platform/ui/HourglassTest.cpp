/*
 * Checks two kinds of wait pointer: an application-wide one, counted by depth and held by scoped
 * objects, and one set on a single window, which is a plain on or off. The first must leave no
 * override cursor behind once the outermost scope ends.
 */
#include "platform/ui/Hourglass.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

TEST(HourglassTest, NestsAndShowsWhileAnyIsOn)
{
    EXPECT_FALSE(hourglassShown());
    {
        Hourglass outer;
        EXPECT_TRUE(hourglassShown());
        // Asserted rather than expected, because the next line dereferences the pointer.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            Hourglass inner;
            EXPECT_EQ(hourglassDepth(), 2);
        }
        // The inner object's end lowers the depth from 2 to 1, so the pointer stays.
        EXPECT_TRUE(hourglassShown());
    }
    EXPECT_FALSE(hourglassShown());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    popHourglass(); // unmatched: nothing happens
    // The depth stops at 0; were it to fall to -1, the next Hourglass would bring it only to 0.
    EXPECT_EQ(hourglassDepth(), 0);
}

TEST(HourglassTest, AWindowsOwnPointerIsOneSetting)
{
    QWidget w;
    EXPECT_FALSE(windowHourglass(&w));
    setWindowHourglass(&w, true);
    // Set twice on purpose: a count would need two resets, but the single false below is enough.
    setWindowHourglass(&w, true);
    EXPECT_TRUE(windowHourglass(&w));
    setWindowHourglass(&w, false);
    EXPECT_FALSE(windowHourglass(&w));
}

} // namespace
