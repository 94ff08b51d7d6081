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

// A typed date as the date boxes and grid cells take it, checked, shown and stored: month first,
// one kind of delimiter, a year left out being this year's and one or two digits completed (below
// 10 in the 2000s, otherwise in today's century), written mm/dd/yyyy. A text it does not read as a
// day comes back as it is (the check refuses it): never another day than the one typed, as the
// runtime's wider reading would give ("01/45" as January 2045).
TEST_F(DateParseTest, ReadsAndCompletesTypedDates)
{
    const struct {
        const char* typed;
        const char* taken; // "": not a typed date, left as it is
    } cases[] = {
        {"01/05/23", "01/05/2023"},
        {"1/5/23", "01/05/2023"},
        {"01-05-23", "01/05/2023"},
        {"7/4/80", "07/04/2080"},
        {"12/31/09", "12/31/2009"},
        {"12/31/10", "12/31/2010"},
        {"3-15-2004", "03/15/2004"},
        {"03/15/2004", "03/15/2004"},
        {"01/05/23  ", "01/05/2023"},
        {"1/5/3", "01/05/2003"},
        {"1/5/202", "01/05/0202"},
        // The year left out, as a date mask leaves it ("0115" typed) or typed without it.
        {"01/15/    ", "01/15/2004"},
        {"01/15/", "01/15/2004"},
        {"1/5", "01/05/2004"},
        {"1-5-", "01/05/2004"},
        {"02/29/    ", "02/29/2004"},
        // Blanks a mask leaves between the digits.
        {"1 /5 /04  ", "01/05/2004"},
        // The stored form.
        {"2004-03-15", "03/15/2004"},
        // Not typed dates.
        {"01/05-23", ""},
        {"01-05/2023", ""},
        {"02/30/23", ""},
        {"13/01/2004", ""},
        {"00/01/2004", ""},
        {"01/45/    ", ""},
        {"01/  /2004", ""},
        {"  /01/2004", ""},
        {"01/2004", ""},
        {"  /  /    ", ""},
        {"", ""},
        {"0115", ""},
        {"1/1/026", ""},
        {"1/1/10000", ""},
        {"3.15.2004", ""},
        {"2004/03/15", ""},
        {"March 5, 23", ""},
        {"03/15/2004 2:30 PM", ""},
        {"01/15/____", ""},
        {"\u0661/\u0665/2004", ""},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        const std::optional<QDate> day = parseTypedDate(typed);
        if (*c.taken == 0) {
            EXPECT_FALSE(day.has_value()) << c.typed << " read as " << day->toString(Qt::ISODate).toStdString();
            EXPECT_EQ(completeTypedDate(typed), typed) << c.typed;
        } else {
            EXPECT_EQ(completeTypedDate(typed), QString::fromUtf8(c.taken)) << c.typed;
            EXPECT_EQ(day, QDate::fromString(QString::fromUtf8(c.taken), QStringLiteral("MM/dd/yyyy"))) << c.typed;
        }
    }
    // A leap day in a year without one is refused, never moved to another day.
    Clock::set(QDateTime(QDate(2026, 1, 10), QTime(0, 0)));
    EXPECT_EQ(completeTypedDate(QStringLiteral("01/15/    ")), QStringLiteral("01/15/2026"));
    EXPECT_FALSE(parseTypedDate(QStringLiteral("02/29/    ")).has_value());
    EXPECT_EQ(completeTypedDate(QStringLiteral("02/29/    ")), QStringLiteral("02/29/    "));
    Clock::set(QDateTime(QDate(2150, 1, 1), QTime(0, 0)));
    EXPECT_EQ(completeTypedDate(QStringLiteral("1/1/50")), QStringLiteral("01/01/2150"));
    EXPECT_EQ(completeTypedDate(QStringLiteral("1/1/05")), QStringLiteral("01/01/2005"));
}

} // namespace
