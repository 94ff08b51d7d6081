/*
 * Does the date arithmetic of a calendar: builds dates from loose parts, steps by month, year or
 * arrow key, and maps days to cells of a month grid and to day-of-year numbers. The functions
 * share no state beyond two fixed limits. A step that would leave the range, or an arrow key that
 * would leave the month, gives an empty result.
 */
#include "shell/CalendarMath.h"

#include <Qt>

namespace zefra::calendar {

namespace {

const QDate kFirst{100, 1, 1};
const QDate kLast{9999, 12, 31};

// Weekday 1 (Sunday) to 7 (Saturday).
int weekdayOf(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

} // namespace

std::optional<QDate> dateOf(int year, int month, int day)
{
    // Two-digit years pivot at 30: 29 becomes 2029, 30 becomes 1930.
    if (year >= 0 && year <= 99)
        year += year < 30 ? 2000 : 1900;
    // Carry the month into the year first, then let the day run over from the 1st.
    const int monthIndex = year * 12 + (month - 1);
    // Rounds down for negative indexes too, so the month stays within 1 to 12.
    const int y = monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12;
    const int m = monthIndex - y * 12 + 1;
    // One spare year each side, since the day can still bring the date back: month 1, day 0 of
    // 10000 is 31 December 9999.
    if (y < kFirst.year() - 1 || y > kLast.year() + 1)
        return std::nullopt;
    const QDate date = QDate(y, m, 1).addDays(day - 1);
    if (!date.isValid() || date < kFirst || date > kLast)
        return std::nullopt;
    return date;
}

std::optional<QDate> previousMonth(const QDate& date)
{
    if (date < QDate(100, 2, 1))
        return std::nullopt;
    // Qt shortens the day where needed: 31 March gives the last of February.
    return date.addMonths(-1);
}

std::optional<QDate> nextMonth(const QDate& date)
{
    if (date > QDate(9999, 11, 30))
        return std::nullopt;
    return date.addMonths(1);
}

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

std::optional<QDate> arrowKey(const QDate& date, int key)
{
    if (key == Qt::Key_Right && date.day() < date.daysInMonth())
        return date.addDays(1);
    if (key == Qt::Key_Left && date.day() > 1)
        return date.addDays(-1);
    return std::nullopt;
}

MonthCells monthCells(const QDate& date)
{
    MonthCells cells;
    // Cells count from 1 at the first row's Sunday. March 2024 starts on a Friday, so first is 6,
    // last 36, and the 15th is cell 20.
    cells.first = weekdayOf(QDate(date.year(), date.month(), 1));
    cells.last = cells.first + date.daysInMonth() - 1;
    cells.current = date.day() + cells.first - 1;
    return cells;
}

QDate dateOfCell(const QDate& shown, int cell)
{
    // A cell outside the month's first to last gives an invalid QDate.
    return QDate(shown.year(), shown.month(), cell - monthCells(shown).first + 1);
}

int dayOfYear(const QDate& date) { return date.dayOfYear(); }

int daysInYear(int year) { return QDate::isLeapYear(year) ? 366 : 365; }

int daysLeft(const QDate& date) { return static_cast<int>(date.daysTo(QDate(date.year(), 12, 31))); }

QDate julianDayToDate(int j, int year)
{
    int month = 12;
    for (int m = 1; m <= 11; ++m) {
        // Takes the first month whose last day reaches j; day 60 is 1 March in 2023 but 29
        // February in 2024.
        if (QDate(year, m, 1).addMonths(1).addDays(-1).dayOfYear() >= j) {
            month = m;
            break;
        }
    }
    // January needs its own case, as the day before it carries the previous year's 365 or 366.
    const int before = month == 1 ? 0 : QDate(year, month, 1).addDays(-1).dayOfYear();
    return QDate(year, month, 1).addDays(j - before - 1);
}

} // namespace zefra::calendar
