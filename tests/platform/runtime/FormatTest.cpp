/*
 * Checks format through tables of value, format text and expected output, which check runs row by
 * row. The format's codes decide how a value is read: a date format takes a number as a day
 * serial, and a number format takes a text of digits as a number. A text that cannot be read that
 * way comes back unchanged.
 */
#include "platform/runtime/Format.h"

#include <gtest/gtest.h>

using namespace platform::runtime;

namespace {

// A default QVariant in value is the null case, which is expected to give an empty text.
struct FormatCase {
    QVariant value;
    const char* fmt;
    const char* expected;
};

// A mismatch is reported with its value and format, and the remaining rows still run.
void check(const std::vector<FormatCase>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(format(c.value, QString::fromUtf8(c.fmt)).toStdString(), std::string(c.expected))
            << c.value.toString().toStdString() << " with \"" << c.fmt << '"';
}

TEST(FormatTest, DateCodes)
{
    // Day 124 of the year, in week 18 and quarter 2. The afternoon hour tells the 24-hour form
    // (14) from the am/pm form (02).
    const QDateTime thursday(QDate(2006, 5, 4), QTime(14, 5, 9));
    // Hour 0 shows as 12 with am/pm and as 00 without.
    const QDateTime morning(QDate(2004, 3, 15), QTime(0, 30));
    // The length of a run of letters selects the form: "d" is 4, "ddd" is Thu, "ddddd" the short
    // date. Quoted text and a character after a backslash are copied as they stand. So is the
    // "0:00" after a date, although the value's time is 14:05. The year 100 is not padded to four
    // digits by "yyyy".
    check({
        {thursday, "mm/dd/yyyy", "05/04/2006"},
        {thursday, "mm/dd/yy", "05/04/06"},
        {thursday, "mm-dd-yyyy", "05-04-2006"},
        {thursday, "yyyy/mm/dd", "2006/05/04"},
        {thursday, "mm / dd / yyyy", "05 / 04 / 2006"},
        {thursday, "mm/dd/yyyy 0:00", "05/04/2006 0:00"},
        {thursday, "d", "4"},
        {thursday, "dd", "04"},
        {thursday, "ddd", "Thu"},
        {thursday, "dddd", "Thursday"},
        {thursday, "ddddd", "5/4/2006"},
        {thursday, "dddddd", "Thursday, May 4, 2006"},
        {thursday, "w", "5"},
        {thursday, "ww", "18"},
        {thursday, "m", "5"},
        {thursday, "mmm", "May"},
        {thursday, "mmmm", "May"},
        {thursday, "q", "2"},
        {thursday, "y", "124"},
        {thursday, "yy", "06"},
        {thursday, "yyyy", "2006"},
        {thursday, "hhnn", "1405"},
        {thursday, "hh:nn am/pm", "02:05 pm"},
        {thursday, "hh:nn:ss AM/PM", "02:05:09 PM"},
        {thursday, "h:mm", "14:05"}, // m right after h is the minute
        {thursday, "hh:mm A/P", "02:05 P"},
        {morning, "hh:nn am/pm", "12:30 am"},
        {morning, "hh", "00"},
        {morning, "nn", "30"},
        {morning, "ss", "00"},
        {thursday, "Short Date", "5/4/2006"},
        {thursday, "Long Date", "Thursday, May 4, 2006"},
        {thursday, "Medium Date", "04-May-06"},
        {thursday, "Long Time", "2:05:09 PM"},
        {thursday, "c", "5/4/2006 2:05:09 PM"},
        {QDate(2004, 3, 15), "General Date", "3/15/2004"},
        {thursday, "\"Day \"d", "Day 4"},
        {thursday, "\\d\\a\\y d", "day 4"},
        {QDate(100, 1, 1), "mm/dd/yyyy", "01/01/100"},
        {QDate(2004, 12, 31), "y", "366"},
        {QDate(2005, 1, 1), "ww", "1"},
    });
}

TEST(FormatTest, DateFormatsTakeNumbersAsSerialsAndTextsAsDates)
{
    check({
        {38841, "mm/dd/yyyy", "05/04/2006"},
        {QStringLiteral("3/15/04"), "yyyy/mm/dd", "2004/03/15"},
        {QStringLiteral("not a date"), "mm/dd/yyyy", "not a date"},
        {QVariant(), "mm/dd/yyyy", ""},
    });
}

TEST(FormatTest, NumberCodes)
{
    // Digits fill the places from the right, across the dashes, and zeros pad the rest. The part
    // after a semicolon serves negative numbers, its brackets replacing the minus sign, while zero
    // uses the first part. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. 1.005
    // rounds up by its decimal digits, though the double nearest to it lies slightly below. A
    // negative number that rounds to zero loses its sign.
    check({
        {42, "0000000000", "0000000042"},
        {2100000000, "0000000000", "2100000000"},
        {123456789, "000-00-0000", "123-45-6789"},
        {QStringLiteral("123456789"), "000-00-0000", "123-45-6789"},
        {QStringLiteral("ABC123456"), "000-00-0000", "ABC123456"},
        {38841, "#,###,##0", "38,841"},
        {-657434, "#,###,##0", "-657,434"},
        {0, "#,###,##0", "0"},
        {2958465, "#,###,##0", "2,958,465"},
        {1234.5, "$#,##0.00;($#,##0.00)", "$1,234.50"},
        {-1234.5, "$#,##0.00;($#,##0.00)", "($1,234.50)"},
        {0, "$#,##0.00;($#,##0.00)", "$0.00"},
        {1234567, "#,##0", "1,234,567"},
        {12.5, "#,##0", "13"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {1.005, "0.00", "1.01"},
        {-0.001, "0.00", "0.00"},
        {0.5, "0%", "50%"},
        {3.14159, "0.0#", "3.14"},
        {3.1, "0.0#", "3.1"},
        {5, "#", "5"},
        {0, "#", ""},
        {12, "General Number", "12"},
        {1234.5, "Currency", "$1,234.50"},
        {1, "Yes/No", "Yes"},
        {0, "True/False", "False"},
        {QStringLiteral(" 12 "), "0000", "0012"},
    });
}

TEST(FormatTest, TextCodes)
{
    // Characters fill the places from the right, so "1234" leaves the first of five places empty:
    // "@" shows a blank there and "&" nothing. A leading "!" fills from the left, which moves the
    // blank to the end.
    check({
        {QStringLiteral("12345"), "@@-@@@", "12-345"},
        {QStringLiteral("123456"), "@@-@@@@", "12-3456"},
        {QStringLiteral("123456"), "@@-@@@", "123-456"}, // surplus characters stand before the first
        {QStringLiteral("1234"), "@@-@@@", " 1-234"},
        {QStringLiteral("1234"), "&&-&&&", "1-234"},
        {QStringLiteral("1234"), "!@@-@@@", "12-34 "},
        {QStringLiteral("abc"), ">@@@", "ABC"},
        {QStringLiteral("ABC"), "<&&&", "abc"},
        {QStringLiteral("(5555551234)"), "@", "(5555551234)"},
    });
}

TEST(FormatTest, EmptyFormatGivesPlainText)
{
    // Without a format the value's type decides: a yes/no value is spelled out, and a date with a
    // time shows its seconds too.
    check({
        {12, "", "12"},
        {1.5, "", "1.5"},
        {true, "", "True"},
        {QStringLiteral("x"), "", "x"},
        {QDateTime(QDate(2004, 3, 15), QTime(14, 30)), "", "3/15/2004 2:30:00 PM"},
        {QVariant(), "", ""},
    });
}

} // namespace
