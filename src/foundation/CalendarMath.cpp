/*
 * Does the date arithmetic for a month calendar and turns typed entries into dates. Steps by
 * month, year or arrow key yield nullopt instead of leaving their limits, and the cell functions
 * map between days and grid positions. For typed input, askDateEntry takes its wording from
 * dateEntryPrompt and passes each answer to dateFromEntry, repeating until a date results or the
 * entry is missing or empty. Apart from the prompt text left in the global gsMsg, the code keeps
 * no state; the shown date is passed in by the caller.
 */
#include "foundation/CalendarMath.h"

#include "foundation/Globals.h"
#include "foundation/Sound.h"
#include "platform/runtime/DateMath.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Numeric.h"
#include "platform/ui/Prompts.h"

#include <Qt>

#include <cmath>

namespace zefra::calendar {

// Any date in January of year 100 is refused, since the step would fall into year 99. addMonths
// shortens the day where needed, so March 31 becomes the last day of February.
std::optional<QDate> previousMonth(const QDate& date)
{
    if (date < QDate(100, 2, 1))
        return std::nullopt;
    return date.addMonths(-1);
}

std::optional<QDate> nextMonth(const QDate& date)
{
    if (date > QDate(9999, 11, 30))
        return std::nullopt;
    return date.addMonths(1);
}

// February 29 becomes February 28 when the target year is not a leap year.
std::optional<QDate> previousYear(const QDate& date)
{
    if (date < QDate(101, 1, 1))
        return std::nullopt;
    return date.addYears(-1);
}

std::optional<QDate> nextYear(const QDate& date)
{
    if (date.year() >= 9999)
        return std::nullopt;
    return date.addYears(1);
}

// Moves only inside the month: nullopt means either another key or a step past the first or last
// day.
std::optional<QDate> arrowKey(const QDate& date, int key)
{
    if (key == Qt::Key_Right && date.day() < date.daysInMonth())
        return date.addDays(1);
    if (key == Qt::Key_Left && date.day() > 1)
        return date.addDays(-1);
    return std::nullopt;
}

// Cells are numbered so that the 1st sits at its weekday number. With a first weekday of 4 in a
// 30-day month, first is 4, last is 33 and the 10th is in cell 13.
MonthCells monthCells(const QDate& date)
{
    MonthCells cells;
    cells.first = platform::runtime::weekday(QDate(date.year(), date.month(), 1));
    cells.last = cells.first + date.daysInMonth() - 1;
    cells.current = date.day() + cells.first - 1;
    return cells;
}

// Inverse of monthCells: cell 13 with first 4 gives day 10. A cell outside first to last yields an
// invalid QDate.
QDate dateOfCell(const QDate& shown, int cell)
{
    return QDate(shown.year(), shown.month(), cell - monthCells(shown).first + 1);
}

int dayOfYear(const QDate& date) { return date.dayOfYear(); }

int daysInYear(int year) { return QDate::isLeapYear(year) ? 366 : 365; }

int daysLeft(const QDate& date) { return static_cast<int>(date.daysTo(QDate(date.year(), 12, 31))); }

// Here j is the day of the year, from 1 to daysInYear(year); a larger j would run on into the next
// year.
QDate julianDayToDate(int j, int year)
{
    int month = 12;
    for (int m = 1; m <= 11; ++m) {
        // Finds the first month whose last day reaches j. For j = 60 in 2023, February ends at 59
        // and March at 90, so March 1 results; in a leap year it is February 29.
        if (QDate(year, m, 1).addMonths(1).addDays(-1).dayOfYear() >= j) {
            month = m;
            break;
        }
    }
    // January needs its own case because the day before January 1 belongs to the previous year and
    // would give 365 or 366.
    const int before = month == 1 ? 0 : QDate(year, month, 1).addDays(-1).dayOfYear();
    return QDate(year, month, 1).addDays(j - before - 1);
}

namespace {

// The number an entry holds when it lies within low and high; nullopt otherwise.
std::optional<double> numberWithin(const QString& entry, double low, double high)
{
    // The limits apply before any rounding, so 12.4 is refused as a month rather than rounded to
    // 12.
    const std::optional<double> value = platform::runtime::toNumber(entry);
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int whole(double value) { return static_cast<int>(platform::runtime::roundHalfEven(value)); }

} // namespace

DateEntryPrompt dateEntryPrompt(DateEntry kind, const QDate& shown)
{
    // The limits quoted for day entries depend on the shown year and must match those
    // dateFromEntry checks.
    const int days = daysInYear(shown.year());
    switch (kind) {
    case DateEntry::Date:
        return {QStringLiteral("Date Entry"),
                QStringLiteral("Enter a 'DATE' in the range of 01-01-100 thru 12-31-9999.  If you ommit ")
                    + QStringLiteral("the Century portion of the year, the 'Current Century' will be used. ")
                    + QStringLiteral("If you ommit the 'Year' the 'Current Year' will be used."),
                3};
    case DateEntry::Year:
        return {QStringLiteral("Year Entry"),
                QStringLiteral("Enter a 'YEAR' in the range of 1 thru 9999.  If you ommit the ")
                    + QStringLiteral("Century portion of the year, the 'Current Century' will be used."),
                1};
    case DateEntry::Month:
        return {QStringLiteral("Month Entry"), QStringLiteral("Enter a 'Month' in the range of 1 thru 12."), 3};
    case DateEntry::JulianDay:
        return {QStringLiteral("Julian Day Entry"),
                QStringLiteral("Enter a Julian day in the range of 1 thru ") + QString::number(days)
                    + QStringLiteral("."),
                1};
    case DateEntry::JulianDaysLeft:
        return {QStringLiteral("Julian 'Days Left' Entry"),
                QStringLiteral("Enter the desired Julian 'Days Left' in the range of 0 thru ")
                    + QString::number(days - 1) + QStringLiteral("."),
                1};
    case DateEntry::Serial:
        return {QStringLiteral("Serial Date Entry"),
                QStringLiteral("Enter a 'SERIAL DATE' in the range of -657,434 (01-01-100) thru ")
                    + QStringLiteral("2,958,465 (12-31-9999).  "),
                3};
    }
    return {};
}

std::optional<QDate> dateFromEntry(DateEntry kind, const QString& entry, const QDate& shown)
{
    using namespace platform::runtime;
    const int days = daysInYear(shown.year());
    switch (kind) {
    case DateEntry::Date: {
        const std::optional<QDate> date = parseDate(entry);
        if (!date || !inDateRange(*date))
            return std::nullopt;
        return date;
    }
    case DateEntry::Year:
        if (const auto year = numberWithin(entry, 1, 9999))
            return dateSerial(whole(*year), shown.month(), shown.day());
        return std::nullopt;
    case DateEntry::Month:
        if (const auto month = numberWithin(entry, 1, 12))
            return dateSerial(shown.year(), whole(*month), shown.day());
        return std::nullopt;
    case DateEntry::JulianDay:
        if (const auto day = numberWithin(entry, 1, days))
            return julianDayToDate(whole(*day), shown.year());
        return std::nullopt;
    case DateEntry::JulianDaysLeft:
        // Zero days left is December 31. In a 365-day year, 364 left gives day 1, January 1.
        if (const auto left = numberWithin(entry, 0, days - 1))
            return julianDayToDate(days - whole(*left), shown.year());
        return std::nullopt;
    case DateEntry::Serial:
        // Unlike the other numeric kinds, a serial loses its fraction instead of being rounded:
        // 2.9 becomes 2 and -1.5 becomes -1.
        if (const auto serial = numberWithin(entry, kMinSerial, kMaxSerial))
            return dateFromSerial(static_cast<qint64>(std::trunc(*serial)));
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QDate> askDateEntry(DateEntry kind, const QDate& shown)
{
    const DateEntryPrompt prompt = dateEntryPrompt(kind, shown);
    gsMsg = prompt.prompt;
    QString previous;
    for (;;) {
        const std::optional<QString> entry = platform::ui::inputBox(gsMsg, prompt.title, previous);
        if (!entry || entry->isEmpty())
            return std::nullopt;
        if (const std::optional<QDate> date = dateFromEntry(kind, *entry, shown))
            return date;
        gSound_Beep(prompt.beeps);
        // The refused text becomes the default of the next box, so the user can correct it.
        previous = *entry;
    }
}

} // namespace zefra::calendar
