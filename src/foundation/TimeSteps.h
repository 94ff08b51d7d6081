#pragma once

#include <QString>

// The time panel's field arithmetic, kept apart from the window so it can be checked directly.
namespace zefra::timepanel {

enum class Field { None = 0, Hours = 1, Minutes = 2, Seconds = 3 };

// One step of a field, up or down, wrapping at its ends (12-hour hours run 1 to 12).
int step(Field field, int value, bool twentyFourHours, bool up);

// The value a right-button click on an arrow sets: the top (11 for 12-hour hours) or the bottom.
int fixedValue(Field field, bool twentyFourHours, bool up);

// An hour in 12-hour notation with its am/pm selection.
struct Hour12 {
    int hour = 12;
    bool pm = false;
};

// 24-hour hour to 12-hour notation: 12 or more is pm (12 stays 12), 0 is 12 am.
Hour12 to12Hours(int hour24);

// 12-hour hour back to 24 hours: pm adds 12 unless the hour is 12; 12 with am (or neither) is 0.
int to24Hours(int hour12, bool pmSelected);

// Two digits, as the fields show every value.
QString twoDigits(int value);

// The text Done hands back: "hh:nn:ss", in 12-hour notation followed by " AM" or " PM".
QString doneText(const QString& hh, const QString& mm, const QString& ss, bool twelveHours, bool amSelected);

// The auto-repeat of a held arrow: the first repeat after 155 ms, then every 55 ms.
constexpr int kRepeatFirstMs = 155;
constexpr int kRepeatNextMs = 55;

} // namespace zefra::timepanel
