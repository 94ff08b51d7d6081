#include "platform/runtime/Clock.h"
#include "platform/runtime/DateParse.h"

#include <gtest/gtest.h>

using namespace platform::runtime;

namespace {

class DateParseTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::set(QDateTime(QDate(2004, 6, 15), QTime(10, 0))); }
    void TearDown() override { Clock::useRealTime(); }
};

struct DateCase {
    const char* text;
    QDateTime expected; // invalid: not a date
};

TEST_F(DateParseTest, ReadsDatesMonthFirstAsTheRuntimeDid)
{
    const QTime midnight(0, 0);
    const DateCase cases[] = {
        {"3/15/04", QDateTime(QDate(2004, 3, 15), midnight)},
        {"03/15/2004", QDateTime(QDate(2004, 3, 15), midnight)},
        {"3-15-2004", QDateTime(QDate(2004, 3, 15), midnight)},
        {"3.15.2004", QDateTime(QDate(2004, 3, 15), midnight)},
        {"  1/2/03  ", QDateTime(QDate(2003, 1, 2), midnight)},
        {"01-02-2003", QDateTime(QDate(2003, 1, 2), midnight)},
        {"01/02-2003", QDateTime(QDate(2003, 1, 2), midnight)}, // the runtime itself does not mind mixing
        {"2004-03-15", QDateTime(QDate(2004, 3, 15), midnight)},
        // Two-digit years: 0 to 29 are this century, 30 to 99 the last.
        {"1/1/00", QDateTime(QDate(2000, 1, 1), midnight)},
        {"12/31/29", QDateTime(QDate(2029, 12, 31), midnight)},
        {"1/1/30", QDateTime(QDate(1930, 1, 1), midnight)},
        {"5/6/99", QDateTime(QDate(1999, 5, 6), midnight)},
        {"2/29/00", QDateTime(QDate(2000, 2, 29), midnight)},
        // Three or four digits are the year as written.
        {"1/1/100", QDateTime(QDate(100, 1, 1), midnight)},
        {"12/31/9999", QDateTime(QDate(9999, 12, 31), midnight)},
        // A missing year is the current year; a month with a long year is its first day.
        {"3/15", QDateTime(QDate(2004, 3, 15), midnight)},
        {"3/2004", QDateTime(QDate(2004, 3, 1), midnight)},
        // Names.
        {"March 15, 2004", QDateTime(QDate(2004, 3, 15), midnight)},
        {"15-Mar-04", QDateTime(QDate(2004, 3, 15), midnight)},
        {"Thursday, May 04, 2006", QDateTime(QDate(2006, 5, 4), midnight)},
        {"dec 25", QDateTime(QDate(2004, 12, 25), midnight)},
        // With a time, and a time alone on day 0.
        {"03/15/2004 0:00", QDateTime(QDate(2004, 3, 15), midnight)},
        {"3/15/2004 2:30 PM", QDateTime(QDate(2004, 3, 15), QTime(14, 30))},
        {"3/15/2004 12:10 am", QDateTime(QDate(2004, 3, 15), QTime(0, 10))},
        {"14:05:09", QDateTime(QDate(1899, 12, 30), QTime(14, 5, 9))},
        {"2 pm", QDateTime(QDate(1899, 12, 30), QTime(14, 0))},
        // Not dates.
        {"", QDateTime()},
        {"   ", QDateTime()},
        {"02/30/2003", QDateTime()},
        {"13/12/2004", QDateTime()}, // never read day first
        {"2/29/2003", QDateTime()},
        {"0/1/2004", QDateTime()},
        {"1/1/99999", QDateTime()},
        {"1/1/10000", QDateTime()},
        {"abc", QDateTime()},
        {"12", QDateTime()},
        {"1/2/3/4", QDateTime()},
        {"3/15/2004 25:00", QDateTime()},
        {"3/15/2004 13:00 pm", QDateTime()},
        {"1a/2/2004", QDateTime()},
    };
    for (const auto& c : cases) {
        const auto got = parseDateTime(QString::fromUtf8(c.text));
        if (!c.expected.isValid()) {
            EXPECT_FALSE(got.has_value()) << c.text << " read as " << got->toString(Qt::ISODate).toStdString();
            EXPECT_FALSE(isDate(QString::fromUtf8(c.text))) << c.text;
        } else {
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_EQ(*got, c.expected) << c.text;
        }
    }
}

TEST_F(DateParseTest, VariantsPassDatesAndRefuseNumbers)
{
    EXPECT_TRUE(isDate(QVariant(QDate(2004, 1, 1))));
    EXPECT_TRUE(isDate(QVariant(QDateTime(QDate(2004, 1, 1), QTime(3, 0)))));
    EXPECT_TRUE(isDate(QVariant(QStringLiteral("1/1/04"))));
    EXPECT_FALSE(isDate(QVariant(38841)));
    EXPECT_FALSE(isDate(QVariant()));
    EXPECT_FALSE(isDate(QVariant(QDate(99, 1, 1)))); // before the date range
}

TEST_F(DateParseTest, ReadsTimesAlone)
{
    EXPECT_EQ(parseTime(QStringLiteral("02:30 pm")), QTime(14, 30));
    EXPECT_EQ(parseTime(QStringLiteral("14:30:00")), QTime(14, 30));
    EXPECT_EQ(parseTime(QStringLiteral("02:30:00 PM")), QTime(14, 30));
    EXPECT_EQ(parseTime(QStringLiteral("12:15 am")), QTime(0, 15));
    EXPECT_FALSE(parseTime(QStringLiteral("3/15/2004 2:30")).has_value());
    EXPECT_FALSE(parseTime(QStringLiteral("24:00")).has_value());
}

// A typed date as the date boxes and grid cells take it: the year completed (below 10 in the 2000s,
// otherwise in today's century), written mm/dd/yyyy; anything else as it is.
TEST_F(DateParseTest, CompletesTypedDates)
{
    const struct {
        const char* typed;
        const char* taken;
    } cases[] = {
        {"01/05/23", "01/05/2023"}, {"1/5/23", "01/05/2023"},    {"01-05-23", "01/05/2023"},
        {"7/4/80", "07/04/2080"},   {"12/31/09", "12/31/2009"},  {"12/31/10", "12/31/2010"},
        {"3-15-2004", "03/15/2004"}, {"03/15/2004", "03/15/2004"}, {"01/05/23  ", "01/05/2023"},
        {"01/05-23", "01/05-23"},   {"1/5/3", "01/05/2003"},    {"1/5/202", "01/05/0202"},   {"02/30/23", "02/30/2023"},  {"1/5", "1/5"},
        {"  /  /    ", "  /  /    "}, {"", ""},                  {"March 5, 23", "March 5, 23"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(completeTypedDate(QString::fromUtf8(c.typed)), QString::fromUtf8(c.taken)) << c.typed;
    Clock::set(QDateTime(QDate(2150, 1, 1), QTime(0, 0)));
    EXPECT_EQ(completeTypedDate(QStringLiteral("1/1/50")), QStringLiteral("01/01/2150"));
    EXPECT_EQ(completeTypedDate(QStringLiteral("1/1/05")), QStringLiteral("01/01/2005"));
}

} // namespace
