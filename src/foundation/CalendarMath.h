#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The calendar date panel's arithmetic, kept apart from the window so it can be checked directly.
namespace zefra::calendar {

// The four step buttons; nullopt where the date lies beyond the button's limit (nothing happens).
std::optional<QDate> previousMonth(const QDate& date);
std::optional<QDate> nextMonth(const QDate& date);
std::optional<QDate> previousYear(const QDate& date);
std::optional<QDate> nextYear(const QDate& date);

// Left and right arrow keys (Qt key codes); nullopt on the first or last day of the month and for
// any other key.
std::optional<QDate> arrowKey(const QDate& date, int key);

// The 7 x 6 grid of day cells, numbered 1 to 42 from Sunday of the first row.
struct MonthCells {
    int first = 0;   // cell of the 1st
    int last = 0;    // cell of the month's last day
    int current = 0; // cell of the date's own day
};
MonthCells monthCells(const QDate& date);

// Day cell n of the shown month (Date(year, month, n - first + 1)).
QDate dateOfCell(const QDate& shown, int cell);

int dayOfYear(const QDate& date);
int daysInYear(int year);
// Days from the date to 31 December of its year (0 on 31 December).
int daysLeft(const QDate& date);

// The date whose day of the year is j in year y (j from 1 to 366).
QDate julianDayToDate(int j, int year);

// The typed entries of the panel, one per double-clicked label.
enum class DateEntry { Date, Year, Month, JulianDay, JulianDaysLeft, Serial };

struct DateEntryPrompt {
    QString title;
    QString prompt;
    int beeps = 0; // beeps before asking again after a refused entry
};

// Title, prompt and beeps of an entry; the Julian prompts name the days of the shown year.
DateEntryPrompt dateEntryPrompt(DateEntry kind, const QDate& shown);

// The date an entry gives from the shown date; nullopt when the entry is refused.
std::optional<QDate> dateFromEntry(DateEntry kind, const QString& entry, const QDate& shown);

// The prompt loop: asks through the input box until an entry passes (the new date), the box is
// cancelled or left empty (nullopt). A refused entry beeps and is offered again. The prompt is
// kept in gsMsg.
std::optional<QDate> askDateEntry(DateEntry kind, const QDate& shown);

} // namespace zefra::calendar
