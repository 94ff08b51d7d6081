/*
 * Checks the calendar's date arithmetic with tables of cases, and then the loop that asks the user
 * for a date. The arithmetic is called directly, and a move or entry that is refused comes back as
 * an empty optional. In the loop tests a PromptRecorder plays the user: answers are queued before
 * askDateEntry runs, and the prompts and beeps it recorded are read afterwards. The sounds switch
 * is a global, turned on for the loop tests and off again after each of them.
 */
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include "foundation/Globals.h"
#include "platform/ui/PromptRecorder.h"
#include "foundation/CalendarMath.h"

#include <Qt>

using namespace zefra::calendar;

namespace {

QDate d(int y, int m, int day) { return QDate(y, m, day); }

enum class Step { PrevMonth, NextMonth, PrevYear, NextYear };

struct StepCase {
    const char* name;
    Step step;
    QDate from;
    std::optional<QDate> to; // nullopt: the button does nothing
};

// Maps a table row's step to the function under test, so that one table can cover all four
// buttons.
std::optional<QDate> apply(Step step, const QDate& from)
{
    switch (step) {
    case Step::PrevMonth: return previousMonth(from);
    case Step::NextMonth: return nextMonth(from);
    case Step::PrevYear: return previousYear(from);
    case Step::NextYear: return nextYear(from);
    }
    // Reached only by a value outside the enumerators; it keeps a return on the last path.
    return std::nullopt;
}

} // namespace

TEST(CalendarMath, StepsClampToTheMonthAndStopAtTheLimits)
{
    // The day is kept where the target month has it and otherwise becomes that month's last day,
    // so 31 March 2004 goes back to 29 February. Years run from 100 to 9999, and a step that would
    // leave them is refused whole: 31 January 100 has nowhere to go, while 1 February 100 still
    // reaches 1 January.
    const StepCase cases[] = {
        {"31 Mar 2004 back to leap February", Step::PrevMonth, d(2004, 3, 31), d(2004, 2, 29)},
        {"31 Jan 2005 on to February", Step::NextMonth, d(2005, 1, 31), d(2005, 2, 28)},
        {"30 Jan 2004 on to leap February", Step::NextMonth, d(2004, 1, 30), d(2004, 2, 29)},
        {"15 Jan 2004 back over the year", Step::PrevMonth, d(2004, 1, 15), d(2003, 12, 15)},
        {"15 Dec 2004 on over the year", Step::NextMonth, d(2004, 12, 15), d(2005, 1, 15)},
        {"29 Feb 2004 next year", Step::NextYear, d(2004, 2, 29), d(2005, 2, 28)},
        {"29 Feb 2004 previous year", Step::PrevYear, d(2004, 2, 29), d(2003, 2, 28)},
        {"28 Feb 2001 back to leap 2000 keeps the 28th", Step::PrevYear, d(2001, 2, 28), d(2000, 2, 28)},
        {"31 Jan 100 has no month before", Step::PrevMonth, d(100, 1, 31), std::nullopt},
        {"1 Feb 100 has one", Step::PrevMonth, d(100, 2, 1), d(100, 1, 1)},
        {"31 Dec 100 has no year before", Step::PrevYear, d(100, 12, 31), std::nullopt},
        {"1 Jan 101 has one", Step::PrevYear, d(101, 1, 1), d(100, 1, 1)},
        {"1 Dec 9999 has no month after", Step::NextMonth, d(9999, 12, 1), std::nullopt},
        {"30 Nov 9999 has one", Step::NextMonth, d(9999, 11, 30), d(9999, 12, 30)},
        {"1 Jan 9999 has no year after", Step::NextYear, d(9999, 1, 1), std::nullopt},
        {"31 Dec 9998 has one", Step::NextYear, d(9998, 12, 31), d(9999, 12, 31)},
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(apply(c.step, c.from), c.to) << c.name;
}

TEST(CalendarMath, ClampedDayIsNotRemembered)
{
    // The first step clamps 31 January to 28 February; the second starts from that 28th and so
    // gives 28 March, not the 31st.
    QDate date = d(2005, 1, 31);
    date = *nextMonth(date);
    date = *nextMonth(date);
    EXPECT_EQ(date, d(2005, 3, 28));
}

TEST(CalendarMath, ArrowKeysStayInTheShownMonth)
{
    // An empty result stands both for a move that would leave the month and for a key that does
    // not move the date, such as Up. The first and last dates of the range are also the edges of
    // their months.
    struct Case {
        QDate from;
        int key;
        std::optional<QDate> to;
    } const cases[] = {
        {d(2004, 5, 30), Qt::Key_Right, d(2004, 5, 31)},
        {d(2004, 5, 31), Qt::Key_Right, std::nullopt},
        {d(2004, 2, 29), Qt::Key_Right, std::nullopt},
        {d(2005, 2, 28), Qt::Key_Right, std::nullopt},
        {d(2004, 5, 2), Qt::Key_Left, d(2004, 5, 1)},
        {d(2004, 5, 1), Qt::Key_Left, std::nullopt},
        {d(100, 1, 1), Qt::Key_Left, std::nullopt},
        {d(9999, 12, 31), Qt::Key_Right, std::nullopt},
        {d(2004, 5, 10), Qt::Key_Up, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(arrowKey(c.from, c.key), c.to) << c.from.toString(Qt::ISODate).toStdString() << " key " << c.key;
}

TEST(CalendarMath, MonthCellsPlaceTheFirstUnderItsWeekday)
{
    // Cells count from 1 with Sunday in the first column. The first of the month sits at its
    // weekday's column, last is first + days - 1, and current is first + day - 1. For May 2004
    // that is 7 and 7 + 31 - 1 = 37; for 14 February 2004 it is 1 + 14 - 1 = 14.
    struct Case {
        QDate date;
        int first, last, current;
    } const cases[] = {
        {d(2004, 5, 1), 7, 37, 7},     // 1 May 2004 is a Saturday
        {d(2004, 5, 31), 7, 37, 37},
        {d(2004, 2, 14), 1, 29, 14},   // 1 February 2004 is a Sunday
        {d(9999, 12, 31), 4, 34, 34},  // 1 December 9999 is a Wednesday
        {d(100, 1, 1), 6, 36, 6},      // 1 January 100 is a Friday
    };
    for (const Case& c : cases) {
        const MonthCells cells = monthCells(c.date);
        EXPECT_EQ(cells.first, c.first) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(cells.last, c.last) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(cells.current, c.current) << c.date.toString(Qt::ISODate).toStdString();
    }
    // The way back from a cell to a date: 37 - 7 + 1 = 31. The 20th only tells which month is
    // shown.
    EXPECT_EQ(dateOfCell(d(2004, 5, 20), 37), d(2004, 5, 31));
}

TEST(CalendarMath, DayOfYearAndDaysLeft)
{
    // January and a leap February have 60 days together, so day 60 is 29 February in 2004 but 1
    // March in 2005. Days left do not count the day itself: 1 January 2004 leaves 366 - 1 = 365.
    EXPECT_EQ(julianDayToDate(60, 2004), d(2004, 2, 29));
    EXPECT_EQ(julianDayToDate(60, 2005), d(2005, 3, 1));
    EXPECT_EQ(julianDayToDate(1, 2005), d(2005, 1, 1));
    EXPECT_EQ(julianDayToDate(366, 2004), d(2004, 12, 31));
    EXPECT_EQ(julianDayToDate(335, 2005), d(2005, 12, 1));
    EXPECT_EQ(daysLeft(d(2004, 12, 31)), 0);
    EXPECT_EQ(daysLeft(d(2004, 1, 1)), 365);
    EXPECT_EQ(daysInYear(2000), 366);
    EXPECT_EQ(daysInYear(1900), 365);
}

TEST(CalendarMath, TypedEntriesAcceptTheirRangesAndRoundAsTheRuntimeDoes)
{
    // The shown date supplies what the entry leaves out: a year entry keeps month and day, a month
    // entry keeps year and day, and the Julian entries keep the year. Unlike the buttons, a day
    // the month lacks runs over, so 31 January with month 4 gives 1 May. Fractions of years and
    // months round halves to even (2.5 is 2), but 0.9 is refused although it would round to 1.
    // Serials count days from 30 December 1899 and drop the fraction, so -1.9 counts as -1.
    struct Case {
        DateEntry kind;
        QDate shown;
        const char* entry;
        std::optional<QDate> to; // nullopt: refused
    } const cases[] = {
        {DateEntry::Date, d(2004, 5, 4), "12/31/9999", d(9999, 12, 31)},
        {DateEntry::Date, d(2004, 5, 4), "1/1/100", d(100, 1, 1)},
        {DateEntry::Date, d(2004, 5, 4), "3/15/04", d(2004, 3, 15)},
        {DateEntry::Date, d(2004, 5, 4), "3/15/2004 2:30 PM", d(2004, 3, 15)},
        {DateEntry::Date, d(2004, 5, 4), "13/1/2004", std::nullopt},
        {DateEntry::Date, d(2004, 5, 4), "tomorrow", std::nullopt},
        {DateEntry::Year, d(2004, 2, 29), "2005", d(2005, 3, 1)}, // not clamped
        {DateEntry::Year, d(2004, 5, 4), "9999", d(9999, 5, 4)},
        {DateEntry::Year, d(2004, 5, 4), "5", d(2005, 5, 4)},     // two-digit year
        {DateEntry::Year, d(2004, 5, 4), "1999.5", d(2000, 5, 4)}, // halves to even
        {DateEntry::Year, d(2004, 5, 4), "0", std::nullopt},
        {DateEntry::Year, d(2004, 5, 4), "10000", std::nullopt},
        {DateEntry::Year, d(2004, 5, 4), "abc", std::nullopt},
        {DateEntry::Month, d(2005, 1, 31), "4", d(2005, 5, 1)},    // not clamped
        {DateEntry::Month, d(2005, 1, 15), "2.5", d(2005, 2, 15)},
        {DateEntry::Month, d(2005, 1, 15), "13", std::nullopt},
        {DateEntry::Month, d(2005, 1, 15), "0.9", std::nullopt},
        {DateEntry::JulianDay, d(2004, 7, 1), "60", d(2004, 2, 29)},
        {DateEntry::JulianDay, d(2005, 7, 1), "60", d(2005, 3, 1)},
        {DateEntry::JulianDay, d(2004, 7, 1), "366", d(2004, 12, 31)},
        {DateEntry::JulianDay, d(2005, 7, 1), "366", std::nullopt},
        {DateEntry::JulianDaysLeft, d(2004, 7, 1), "0", d(2004, 12, 31)},
        {DateEntry::JulianDaysLeft, d(2004, 7, 1), "365", d(2004, 1, 1)},
        {DateEntry::JulianDaysLeft, d(2005, 7, 1), "365", std::nullopt},
        {DateEntry::Serial, d(2004, 7, 1), "0", d(1899, 12, 30)},
        {DateEntry::Serial, d(2004, 7, 1), "-657434", d(100, 1, 1)},
        {DateEntry::Serial, d(2004, 7, 1), "2958465", d(9999, 12, 31)},
        {DateEntry::Serial, d(2004, 7, 1), "38841.9", d(2006, 5, 4)},    // whole part counts
        {DateEntry::Serial, d(2004, 7, 1), "-1.9", d(1899, 12, 29)},     // towards zero
        {DateEntry::Serial, d(2004, 7, 1), "2958466", std::nullopt},
        {DateEntry::Serial, d(2004, 7, 1), "-657435", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dateFromEntry(c.kind, QString::fromUtf8(c.entry), c.shown), c.to)
            << "entry " << int(c.kind) << " \"" << c.entry << "\"";
}

TEST(CalendarMath, EntryPromptsNameTheShownYearsDays)
{
    // The upper limit follows the shown year: 366 days in 2004, and 365 - 1 = 364 days left in
    // 2005. The serial prompt ends in two spaces, which count in the comparison.
    EXPECT_EQ(dateEntryPrompt(DateEntry::JulianDay, d(2004, 1, 1)).prompt,
              QStringLiteral("Enter a Julian day in the range of 1 thru 366."));
    EXPECT_EQ(dateEntryPrompt(DateEntry::JulianDaysLeft, d(2005, 1, 1)).prompt,
              QStringLiteral("Enter the desired Julian 'Days Left' in the range of 0 thru 364."));
    EXPECT_EQ(dateEntryPrompt(DateEntry::Serial, d(2005, 1, 1)).prompt,
              QStringLiteral("Enter a 'SERIAL DATE' in the range of -657,434 (01-01-100) thru 2,958,465 (12-31-9999).  "));
}

namespace {

// Every prompt answered from a queue; beeps counted with the sounds switch on.
class EntryLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        zefra::gbSounds = true;
        // Turns a failure noted by the recorder into a failure of the running test.
        recorder.setFailureCallback([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    }
    void TearDown() override { zefra::gbSounds = false; }
    platform::ui::PromptRecorder recorder;
};

} // namespace

TEST_F(EntryLoop, RefusedEntriesBeepAndAreOfferedAgain)
{
    // A refused Serial, Date or Month entry costs three beeps, a refused Year, JulianDay or
    // JulianDaysLeft entry one. Two wrong dates therefore make 6 beeps, and one wrong year makes
    // 1.
    struct Case {
        DateEntry kind;
        QStringList answers; // "" cancels
        std::optional<QDate> to;
        int beeps;
    } const cases[] = {
        {DateEntry::Serial, {"2958466", "0"}, d(1899, 12, 30), 3},
        {DateEntry::Date, {"31/31/2004", "x", "5/4/2006"}, d(2006, 5, 4), 6},
        {DateEntry::Year, {"0", "2006"}, d(2006, 5, 4), 1},
        {DateEntry::Month, {"13", "14", ""}, std::nullopt, 6},
        {DateEntry::JulianDay, {"367"}, std::nullopt, 1},
        {DateEntry::JulianDaysLeft, {"-1", "1"}, d(2004, 12, 30), 1},
    };
    for (const Case& c : cases) {
        recorder.reset();
        // The callback that fails the test is taken off, because the JulianDay row runs the answer
        // queue empty.
        recorder.setFailureCallback({});
        for (const QString& a : c.answers) {
            if (a.isEmpty())
                recorder.answer(platform::ui::Cancel);
            else
                recorder.answerInput(a);
        }
        // A refused last answer meets an empty queue: the recorder cancels it.
        const std::optional<QDate> got = askDateEntry(c.kind, d(2004, 5, 4));
        EXPECT_EQ(got, c.to) << c.answers.join(u',').toStdString();
        EXPECT_EQ(recorder.beeps(), c.beeps) << c.answers.join(u',').toStdString();
        // A refusal must not change the question, so the records of all turns are held against the
        // one prompt for this kind and date.
        const DateEntryPrompt prompt = dateEntryPrompt(c.kind, d(2004, 5, 4));
        for (const auto& record : recorder.records()) {
            EXPECT_EQ(record.title, prompt.title);
            EXPECT_EQ(record.text, prompt.prompt);
        }
    }
}

TEST_F(EntryLoop, TheWrongEntryIsPrefilledAtTheNextTurn)
{
    // Three turns: a wrong entry, the same entry taken over with OK, and an empty text, which ends
    // the loop as Cancel does. The two refusals at three beeps each make the 6 expected below.
    recorder.answerInput(QStringLiteral("99999999"));
    recorder.answer(platform::ui::OK); // takes the pre-filled text, still wrong
    recorder.answerInput(QStringLiteral(""));
    EXPECT_EQ(askDateEntry(DateEntry::Serial, d(2004, 5, 4)), std::nullopt);
    ASSERT_EQ(recorder.records().size(), 3);
    // Record 1 is the second prompt; its input is the text that stood in the box, carried over
    // from the first turn.
    EXPECT_EQ(recorder.records().at(1).input, QStringLiteral("99999999"));
    EXPECT_EQ(recorder.beeps(), 6);
    EXPECT_EQ(zefra::gsMsg, dateEntryPrompt(DateEntry::Serial, d(2004, 5, 4)).prompt);
}
