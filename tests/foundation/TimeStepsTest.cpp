/*
 * Pins the arithmetic of a time of day held as separate hour, minute and second fields: stepping a
 * field with wrap-around, its fixed end values, conversion between 24-hour and 12-hour hours, and
 * the joined text. Each test calls free functions with literal values and shares no state, so the
 * tests can run in any order.
 */
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include "foundation/TimeSteps.h"

using namespace zefra::timepanel;

TEST(TimeSteps, StepsWrapAtEachFieldsEnds)
{
    // On the 12-hour clock the hours run 1 to 12 with no zero, so 12 steps up to 1 and 1 steps
    // down to 12; on the 24-hour clock 23 steps up to 0.
    struct Case {
        Field field;
        bool h24;
        bool up;
        int from, to;
    } const cases[] = {
        {Field::Hours, false, true, 12, 1},   {Field::Hours, false, true, 11, 12},
        {Field::Hours, false, false, 1, 12},  {Field::Hours, false, false, 12, 11},
        {Field::Hours, true, true, 23, 0},    {Field::Hours, true, true, 12, 13},
        {Field::Hours, true, false, 0, 23},   {Field::Hours, true, false, 13, 12},
        {Field::Minutes, false, true, 59, 0}, {Field::Minutes, true, false, 0, 59},
        {Field::Seconds, false, true, 58, 59}, {Field::Seconds, false, false, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(step(c.field, c.from, c.h24, c.up), c.to)
            << "field " << int(c.field) << (c.h24 ? " 24h " : " 12h ") << (c.up ? "up " : "down ") << c.from;
}

TEST(TimeSteps, RightClickJumpsToFixedValues)
{
    // The 12-hour pair is 11 and 1, not the field's end 12; the 24-hour pair is the true ends, 23
    // and 0.
    EXPECT_EQ(fixedValue(Field::Hours, false, true), 11);
    EXPECT_EQ(fixedValue(Field::Hours, false, false), 1);
    EXPECT_EQ(fixedValue(Field::Hours, true, true), 23);
    EXPECT_EQ(fixedValue(Field::Hours, true, false), 0);
    EXPECT_EQ(fixedValue(Field::Minutes, false, true), 59);
    EXPECT_EQ(fixedValue(Field::Seconds, true, false), 0);
}

TEST(TimeSteps, TwelveAndTwentyFourHourConversions)
{
    // The two hours shown as 12 are the edge cases: 0 is 12 without pm, 12 is 12 with pm, and 13
    // becomes 1 pm.
    struct Case {
        int h24;
        int h12;
        bool pm;
    } const cases[] = {{0, 12, false}, {1, 1, false}, {11, 11, false}, {12, 12, true}, {13, 1, true}, {23, 11, true}};
    for (const Case& c : cases) {
        const Hour12 h = to12Hours(c.h24);
        EXPECT_EQ(h.hour, c.h12) << c.h24;
        EXPECT_EQ(h.pm, c.pm) << c.h24;
        // Converting back must give the starting hour, so neither direction can change alone.
        EXPECT_EQ(to24Hours(h.hour, h.pm), c.h24) << c.h24;
    }
    // 12 with neither am nor pm selected is midnight.
    EXPECT_EQ(to24Hours(12, false), 0);
}

TEST(TimeSteps, DoneTextJoinsTheFields)
{
    EXPECT_EQ(doneText("02", "30", "00", true, false), QStringLiteral("02:30:00 PM"));
    // The fourth argument asks for the suffix and the fifth picks AM over PM.
    EXPECT_EQ(doneText("12", "10", "05", true, true), QStringLiteral("12:10:05 AM"));
    EXPECT_EQ(doneText("14", "05", "09", false, false), QStringLiteral("14:05:09"));
    EXPECT_EQ(twoDigits(7), QStringLiteral("07"));
}
