/*
 * Pure arithmetic and text for the fields of a time panel, with no state of its own. The two hour
 * conversions are inverses for hours 0 to 23.
 */
#include "foundation/TimeSteps.h"

namespace zefra::timepanel {

// A value beyond an end also lands on the opposite end: up from 23 gives 0, down from 1 in 12-hour
// notation gives 12.
int step(Field field, int value, bool twentyFourHours, bool up)
{
    int low = 0;
    int high = 59;
    if (field == Field::Hours) {
        low = twentyFourHours ? 0 : 1;
        high = twentyFourHours ? 23 : 12;
    }
    if (up)
        return value >= high ? low : value + 1;
    return value <= low ? high : value - 1;
}

int fixedValue(Field field, bool twentyFourHours, bool up)
{
    if (field == Field::Hours && !twentyFourHours)
        return up ? 11 : 1;
    if (field == Field::Hours)
        return up ? 23 : 0;
    return up ? 59 : 0;
}

// 13 becomes 1 pm and 0 becomes 12 am.
Hour12 to12Hours(int hour24)
{
    if (hour24 >= 12)
        return {hour24 == 12 ? 12 : hour24 - 12, true};
    return {hour24 == 0 ? 12 : hour24, false};
}

// 12 is the exception on both sides: 12 pm stays 12 and 12 am becomes 0, while 1 pm becomes 13.
int to24Hours(int hour12, bool pmSelected)
{
    if (pmSelected)
        return hour12 == 12 ? 12 : hour12 + 12;
    return hour12 == 12 ? 0 : hour12;
}

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

QString doneText(const QString& hh, const QString& mm, const QString& ss, bool twelveHours, bool amSelected)
{
    // The parts are joined as given; padding them is left to the caller, for instance with
    // twoDigits.
    QString text = hh + QLatin1Char(':') + mm + QLatin1Char(':') + ss;
    if (twelveHours)
        text += amSelected ? QStringLiteral(" AM") : QStringLiteral(" PM");
    return text;
}

} // namespace zefra::timepanel
