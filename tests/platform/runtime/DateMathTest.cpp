/*
 * Checks date arithmetic against worked dates: day serials and their fractions in both directions,
 * dates built from parts out of range, intervals added and counted, weekdays and weeks, and the
 * twip conversion. Where a result can leave the date range or an interval code is unknown, the
 * functions return an empty optional, while addMonths and addYears give a plain date. Each test
 * works on its own constants.
 */
#include "platform/runtime/DateMath.h"
#include "platform/runtime/Twips.h"

#include <gtest/gtest.h>

using namespace platform::runtime;

namespace {

TEST(DateMathTest, SerialDatesCountDaysFromTheEpoch)
{
    // Day 0 is 30 December 1899 and earlier days count down from it, to kMinSerial in the year
    // 100. Each row is checked in both directions.
    const struct {
        qint64 serial;
        QDate date;
    } cases[] = {
        {0, QDate(1899, 12, 30)},       {1, QDate(1899, 12, 31)},     {-1, QDate(1899, 12, 29)},
        {38841, QDate(2006, 5, 4)},     {kMinSerial, QDate(100, 1, 1)}, {kMaxSerial, QDate(9999, 12, 31)},
        {60, QDate(1900, 2, 28)},       {61, QDate(1900, 3, 1)}, // 1900 is no leap year here
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dateFromSerial(c.serial), c.date) << c.serial;
        EXPECT_EQ(serialFromDate(c.date), c.serial) << c.serial;
    }
    // One day past either end gives no date, not the nearest valid one.
    EXPECT_FALSE(dateFromSerial(kMinSerial - 1).has_value());
    EXPECT_FALSE(dateFromSerial(kMaxSerial + 1).has_value());
}

TEST(DateMathTest, AutomationDatesCarryTheTimeAsFraction)
{
    EXPECT_DOUBLE_EQ(oleFromDateTime(QDateTime(QDate(1899, 12, 30), QTime(12, 0))), 0.5);
    // 06:00 is a quarter of a day, so day 38841 becomes 38841.25.
    EXPECT_DOUBLE_EQ(oleFromDateTime(QDateTime(QDate(2006, 5, 4), QTime(6, 0))), 38841.25);
    // Before the epoch the fraction still counts from midnight: 29 Dec 1899 18:00 is -1.75.
    EXPECT_DOUBLE_EQ(oleFromDateTime(QDateTime(QDate(1899, 12, 29), QTime(18, 0))), -1.75);
    // Read as day -1 plus 0.75 of a day. Plain subtraction of 1.75 days from the epoch would give
    // 28 December 06:00 instead.
    EXPECT_EQ(dateTimeFromOle(-1.75), QDateTime(QDate(1899, 12, 29), QTime(18, 0)));
    EXPECT_EQ(dateTimeFromOle(38841.25), QDateTime(QDate(2006, 5, 4), QTime(6, 0)));
    // Beyond 2958465, the serial of 31 December 9999.
    EXPECT_FALSE(dateTimeFromOle(3e6).has_value());
}

TEST(DateMathTest, DateSerialCarriesOverAsACalendarDoes)
{
    // Month 13 runs into the next January, month 0 is the December before, and day 0 is the last
    // day of the month before. Years 5 and 29 land in the 2000s, 30 and 99 in the 1900s, and 100
    // stands as written. An invalid expected date marks a result outside the range.
    const struct {
        int y, m, d;
        QDate expected;
    } cases[] = {
        {2004, 13, 1, QDate(2005, 1, 1)},  {2004, 0, 1, QDate(2003, 12, 1)},  {2004, 3, 0, QDate(2004, 2, 29)},
        {2005, 3, 0, QDate(2005, 2, 28)},  {2004, 1, 32, QDate(2004, 2, 1)},  {2005, 2, 29, QDate(2005, 3, 1)},
        {2004, -1, 15, QDate(2003, 11, 15)}, {2004, 25, 1, QDate(2006, 1, 1)},
        {5, 1, 1, QDate(2005, 1, 1)},      {29, 1, 1, QDate(2029, 1, 1)},      {30, 1, 1, QDate(1930, 1, 1)},
        {99, 12, 31, QDate(1999, 12, 31)}, {100, 1, 1, QDate(100, 1, 1)},     {9999, 12, 31, QDate(9999, 12, 31)},
        {9999, 12, 32, QDate()},           {100, 1, 0, QDate()},
    };
    for (const auto& c : cases) {
        const auto got = dateSerial(c.y, c.m, c.d);
        if (c.expected.isValid())
            EXPECT_EQ(got, c.expected) << c.y << "-" << c.m << "-" << c.d;
        else
            EXPECT_FALSE(got.has_value()) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(DateMathTest, AddingMonthsAndYearsClampsTheDay)
{
    const struct {
        QDate from;
        int months, years;
        QDate expected;
    } cases[] = {
        {QDate(2005, 1, 31), 1, 0, QDate(2005, 2, 28)},  {QDate(2004, 1, 31), 1, 0, QDate(2004, 2, 29)},
        {QDate(2004, 3, 31), -1, 0, QDate(2004, 2, 29)}, {QDate(2004, 8, 31), 1, 0, QDate(2004, 9, 30)},
        {QDate(2004, 1, 15), 12, 0, QDate(2005, 1, 15)}, {QDate(2004, 10, 31), 4, 0, QDate(2005, 2, 28)},
        {QDate(2004, 2, 29), 0, 1, QDate(2005, 2, 28)},  {QDate(2004, 2, 29), 0, -1, QDate(2003, 2, 28)},
        {QDate(2004, 2, 29), 0, 4, QDate(2008, 2, 29)},  {QDate(2004, 5, 10), 0, 0, QDate(2004, 5, 10)},
    };
    for (const auto& c : cases) {
        // A row may set months or years but not both: with years nonzero the months are ignored.
        const QDate got = c.years ? addYears(c.from, c.years) : addMonths(c.from, c.months);
        EXPECT_EQ(got, c.expected) << c.from.toString(Qt::ISODate).toStdString() << " +" << c.months << "m +" << c.years << "y";
    }
    // The day is clamped but the time of day is kept.
    EXPECT_EQ(dateAdd(u"m", 1, QDateTime(QDate(2005, 1, 31), QTime(8, 30))), QDateTime(QDate(2005, 2, 28), QTime(8, 30)));
    EXPECT_EQ(dateAdd(u"yyyy", 3, QDateTime(QDate(2004, 2, 29), QTime(0, 0))), QDateTime(QDate(2007, 2, 28), QTime(0, 0)));
    // A quarter is three months, so 30 November aims at 30 February and is clamped to the 28th.
    EXPECT_EQ(dateAdd(u"q", 1, QDateTime(QDate(2004, 11, 30), QTime(0, 0))), QDateTime(QDate(2005, 2, 28), QTime(0, 0)));
    EXPECT_EQ(dateAdd(u"d", -1, QDateTime(QDate(2004, 3, 1), QTime(0, 0))), QDateTime(QDate(2004, 2, 29), QTime(0, 0)));
    // The minute is "n", since "m" is the month.
    EXPECT_EQ(dateAdd(u"n", 90, QDateTime(QDate(2004, 3, 1), QTime(23, 0))), QDateTime(QDate(2004, 3, 2), QTime(0, 30)));
    EXPECT_FALSE(dateAdd(u"d", 1, QDateTime(QDate(9999, 12, 31), QTime(0, 0))).has_value());
    EXPECT_FALSE(dateAdd(u"x", 1, QDateTime(QDate(2004, 1, 1), QTime(0, 0))).has_value());
}

TEST(DateMathTest, DateDiffCountsBoundariesCrossed)
{
    // Only two hours apart, yet on either side of a month's end: month and day each count 1 though
    // neither a whole month nor a whole day has passed.
    const QDateTime jan31(QDate(2004, 1, 31), QTime(23, 0));
    const QDateTime feb1(QDate(2004, 2, 1), QTime(1, 0));
    EXPECT_EQ(dateDiff(u"m", jan31, feb1), 1);
    EXPECT_EQ(dateDiff(u"d", jan31, feb1), 1);
    // QDateTime takes an invalid QTime with a valid date as midnight.
    EXPECT_EQ(dateDiff(u"yyyy", QDateTime(QDate(2004, 12, 31), QTime()), QDateTime(QDate(2005, 1, 1), QTime())), 1);
    EXPECT_EQ(dateDiff(u"m", feb1, jan31), -1);
    EXPECT_EQ(dateDiff(u"d", QDateTime(QDate(2004, 1, 1), QTime()), QDateTime(QDate(2005, 1, 1), QTime())), 366);
    EXPECT_EQ(dateDiff(u"h", jan31, feb1), 2);
    EXPECT_FALSE(dateDiff(u"zz", jan31, feb1).has_value());
}

TEST(DateMathTest, WeekdaysAndWeeksStartOnSunday)
{
    EXPECT_EQ(weekday(QDate(2006, 5, 4)), 5);  // a Thursday
    EXPECT_EQ(weekday(QDate(2004, 2, 1)), 1);  // a Sunday
    EXPECT_EQ(weekday(QDate(2004, 5, 1)), 7);  // a Saturday
    EXPECT_EQ(weekOfYear(QDate(2005, 1, 1)), 1); // a Saturday: week 1 all the same
    EXPECT_EQ(weekOfYear(QDate(2005, 1, 2)), 2); // the next Sunday starts week 2
    // 1 January 2006 is itself a Sunday, so 4 May, the 124th day, has 17 full weeks before its
    // own.
    EXPECT_EQ(weekOfYear(QDate(2006, 5, 4)), 18);
}

TEST(DateMathTest, TwipsArePixelsTimesFifteen)
{
    EXPECT_EQ(platform::twipsToPixels(3600), 240);
    // The fraction is cut off: 14 / 15 gives 0, not 1.
    EXPECT_EQ(platform::twipsToPixels(14), 0);
    EXPECT_EQ(platform::pixelsToTwips(240), 3600);
}

} // namespace
