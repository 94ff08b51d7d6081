/*
 * Checks that gSound_Beep gives the requested number of beeps while gbSounds is on, and none for a
 * zero or negative count or with the switch off.
 */
#include "foundation/Globals.h"
#include "foundation/Sound.h"
#include "platform/ui/PromptRecorder.h"

#include <gtest/gtest.h>

using namespace zefra;

namespace {

TEST(SoundTest, BeepsOnlyWithTheSoundsSwitchOn)
{
    platform::ui::PromptRecorder rec;
    const struct {
        bool sounds;
        int count;
        int beeps;
    } cases[] = {{true, 1, 1}, {true, 3, 3}, {true, 0, 0}, {true, -2, 0}, {false, 1, 0}, {false, 3, 0}};
    for (const auto& c : cases) {
        gbSounds = c.sounds;
        gSound_Beep(c.count);
        // Taking the count also resets it: the second case expects 3, not 4.
        EXPECT_EQ(rec.takeBeeps(), c.beeps) << c.sounds << " x" << c.count;
    }
    gbSounds = false;
}

} // namespace
