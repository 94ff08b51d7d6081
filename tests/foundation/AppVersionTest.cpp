/*
 * Pins the whole version text, label and three numbers included.
 */
#include <gtest/gtest.h>

#include "foundation/AppVersion.h"

TEST(AppVersion, TextIsMajorMinorRevision)
{
    EXPECT_EQ(zefra::appVersionText(), QStringLiteral("Version: 5.0.0"));
}
