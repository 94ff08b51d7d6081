/*
 * Converts between calendar dates and day serials, and adds and compares dates by named intervals.
 * The functions keep no state and report a result they cannot give as nullopt. Serial conversions
 * all go through serialEpoch, while dateSerial and dateAdd let values carry over first and check
 * the range of the finished date.
 */
#include "platform/runtime/DateMath.h"

#include <cmath>

namespace platform::runtime {

namespace {
constexpr qint64 kMSecsPerDay = 86400000;

// Rounds down where plain division rounds towards zero: -1 / 12 is 0, but floorDiv(-1, 12) is -1.
// Counts below zero need this to land in the right year, hour or minute.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
} // namespace

bool inDateRange(const QDate& date) { return date.isValid() && date >= kMinDate && date <= kMaxDate; }

QDate serialEpoch() { return QDate(1899, 12, 30); }

qint64 serialFromDate(const QDate& date) { return serialEpoch().daysTo(date); }

std::optional<QDate> dateFromSerial(qint64 serial)
{
    if (serial < kMinSerial || serial > kMaxSerial)
        return std::nullopt;
    return serialEpoch().addDays(serial);
}

double oleFromDateTime(const QDateTime& when)
{
    // The day and the time are kept apart because the sign belongs to the day alone: 29 December
    // 1899 06:00 is day -1 and fraction 0.25, stored as -1.25, not -0.75.
    const double days = static_cast<double>(serialFromDate(when.date()));
    const double fraction = when.time().msecsSinceStartOfDay() / static_cast<double>(kMSecsPerDay);
    // Before the epoch the fraction still counts forward from midnight of the day.
    return days >= 0 ? days + fraction : days - fraction;
}

std::optional<QDateTime> dateTimeFromOle(double serial)
{
    if (!std::isfinite(serial))
        return std::nullopt;
    // Cutting towards zero undoes oleFromDateTime: -1.25 gives day -1 and 0.25 of a day, 06:00.
    // Both 0.25 and -0.25 mean 06:00 on the epoch day.
    const double whole = std::trunc(serial);
    const auto day = dateFromSerial(static_cast<qint64>(whole));
    if (!day)
        return std::nullopt;
    const qint64 ms = std::llround(std::fabs(serial - whole) * kMSecsPerDay);
    // Rounding can fill the whole day, which QTime cannot hold. The result is then midnight of the
    // neighbouring day, away from zero: a hair short of -2 has day -1 and moves to day -2.
    if (ms >= kMSecsPerDay)
        return QDateTime(day->addDays(serial >= 0 ? 1 : -1), QTime(0, 0));
    return QDateTime(*day, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

int completeTwoDigitYear(int year)
{
    if (year < 0 || year > 99)
        return year;
    return year < kTwoDigitYearPivot ? 2000 + year : 1900 + year;
}

std::optional<QDate> dateSerial(int year, int month, int day)
{
    // Counts months from year 0 with January as 0, so any month number carries into the year. For
    // 2004, month 0 gives 24047, which splits into year 2003 and month 12.
    const qint64 months = static_cast<qint64>(completeTwoDigitYear(year)) * 12 + (month - 1);
    const qint64 y = floorDiv(months, 12);
    const int m = static_cast<int>(months - y * 12) + 1;
    // One year of slack on either side, because the day may still bring the date back: year 10000,
    // month 1, day 0 is 31 December 9999.
    if (y < kMinDate.year() - 1 || y > kMaxDate.year() + 1)
        return std::nullopt;
    const QDate first(static_cast<int>(y), m, 1);
    if (!first.isValid())
        return std::nullopt;
    // Counting from the 1st lets the day run over either end of the month: day 0 of March 2004 is
    // 29 February 2004.
    const QDate result = first.addDays(day - 1);
    if (!inDateRange(result))
        return std::nullopt;
    return result;
}

QDate addMonths(const QDate& date, int months) { return date.addMonths(months); }

QDate addYears(const QDate& date, int years) { return date.addYears(years); }

std::optional<QDateTime> dateAdd(QStringView interval, qint64 number, const QDateTime& when)
{
    QDateTime result;
    // Interval names match in any case. Note that "w" adds single days here, like "d" and "y";
    // only "ww" adds weeks.
    const QString key = interval.toString().toLower();
    if (key == u"yyyy")
        result = QDateTime(addYears(when.date(), static_cast<int>(number)), when.time());
    else if (key == u"q")
        result = QDateTime(addMonths(when.date(), static_cast<int>(number * 3)), when.time());
    else if (key == u"m")
        result = QDateTime(addMonths(when.date(), static_cast<int>(number)), when.time());
    else if (key == u"y" || key == u"d" || key == u"w")
        result = when.addDays(number);
    else if (key == u"ww")
        result = when.addDays(number * 7);
    else if (key == u"h")
        result = when.addSecs(number * 3600);
    else if (key == u"n")
        result = when.addSecs(number * 60);
    else if (key == u"s")
        result = when.addSecs(number);
    else
        return std::nullopt;
    // An invalid `when` ends here too, since its date is not in range.
    if (!inDateRange(result.date()))
        return std::nullopt;
    return result;
}

std::optional<qint64> dateDiff(QStringView interval, const QDateTime& a, const QDateTime& b)
{
    const QString key = interval.toString().toLower();
    const QDate da = a.date(), db = b.date();
    if (key == u"yyyy")
        return db.year() - da.year();
    // Numbers the quarters in one row, so a year's end needs no special case: November 2003 is
    // 8015, January 2004 is 8016, difference 1.
    if (key == u"q")
        return (db.year() * 4 + (db.month() - 1) / 3) - (da.year() * 4 + (da.month() - 1) / 3);
    if (key == u"m")
        return (static_cast<qint64>(db.year()) * 12 + db.month()) - (static_cast<qint64>(da.year()) * 12 + da.month());
    if (key == u"y" || key == u"d")
        return da.daysTo(db);
    // Full spans of seven days, not week boundaries: Saturday to the next day is 0 here but 1 for
    // "ww".
    if (key == u"w")
        return da.daysTo(db) / 7;
    if (key == u"ww") {
        // Sundays crossed.
        const auto sundayOnOrBefore = [](const QDate& d) { return d.addDays(-(weekday(d) - 1)); };
        // Moves both dates back to their Sunday, so the distance is a multiple of 7 and the
        // division is exact.
        return sundayOnOrBefore(da).daysTo(sundayOnOrBefore(db)) / 7;
    }
    const qint64 secs = a.secsTo(b);
    // Cuts both times to the hour before counting, so 10:59 to 11:00 is 1 although only a minute
    // passed. Moments before 1970 have negative seconds, hence floorDiv. "n" does the same with
    // minutes.
    if (key == u"h")
        return floorDiv(QDateTime(b.date(), QTime(b.time().hour(), 0)).toSecsSinceEpoch(), 3600)
             - floorDiv(QDateTime(a.date(), QTime(a.time().hour(), 0)).toSecsSinceEpoch(), 3600);
    if (key == u"n")
        return floorDiv(QDateTime(b.date(), QTime(b.time().hour(), b.time().minute())).toSecsSinceEpoch(), 60)
             - floorDiv(QDateTime(a.date(), QTime(a.time().hour(), a.time().minute())).toSecsSinceEpoch(), 60);
    if (key == u"s")
        return secs;
    return std::nullopt;
}

// Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 before 1 is added.
int weekday(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

int weekOfYear(const QDate& date)
{
    const QDate first(date.year(), 1, 1);
    // Adds the days of the first week that fall before 1 January. In 2004 that day is a Thursday,
    // so 4 are added: Saturday 3 January gives 6 / 7, week 1, and Sunday 4 January gives 7 / 7,
    // week 2.
    return (date.dayOfYear() - 1 + weekday(first) - 1) / 7 + 1;
}

} // namespace platform::runtime
