#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringView>

#include <optional>

namespace platform::runtime {

// Dates the program handles run from 1 January 100 to 31 December 9999.
inline const QDate kMinDate{100, 1, 1};
inline const QDate kMaxDate{9999, 12, 31};
bool inDateRange(const QDate& date);

// Serial dates: days counted from 30 December 1899 (negative before it).
constexpr qint64 kMinSerial = -657434;
constexpr qint64 kMaxSerial = 2958465;
QDate serialEpoch();
qint64 serialFromDate(const QDate& date);
std::optional<QDate> dateFromSerial(qint64 serial); // nullopt outside the date range

// Serial date with the time of day as the fraction (the automation date).
double oleFromDateTime(const QDateTime& when);
std::optional<QDateTime> dateTimeFromOle(double serial);

// A year written with one or two digits: 0 to 29 are 2000 to 2029, 30 to 99 are 1930 to 1999.
constexpr int kTwoDigitYearPivot = 30;
int completeTwoDigitYear(int year);

// A date from year, month and day that carries over as a calendar does (month 13 is January of the
// next year, day 0 the last day of the month before); years 0 to 99 are completed as above.
std::optional<QDate> dateSerial(int year, int month, int day);

// Adding months or years keeps the day unless the new month is shorter: then its last day.
QDate addMonths(const QDate& date, int months);
QDate addYears(const QDate& date, int years);

// The runtime's interval arithmetic: "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s".
std::optional<QDateTime> dateAdd(QStringView interval, qint64 number, const QDateTime& when);
// Boundaries crossed from a to b: months counts calendar months (31 January to 1 February is 1).
std::optional<qint64> dateDiff(QStringView interval, const QDateTime& a, const QDateTime& b);

// Weekday 1 (Sunday) to 7 (Saturday); week of the year, week 1 holding 1 January, weeks from Sunday.
int weekday(const QDate& date);
int weekOfYear(const QDate& date);

} // namespace platform::runtime
