#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform::runtime {

// The runtime's reading of a date text, month first: "3/15/04", "03/15/2004", "3-15-2004",
// "3.15.2004", "2004-03-15" (a four-digit first number is the year), "March 15, 2004",
// "15-Mar-04", "Thursday, May 04, 2006", a date followed by a time ("03/15/2004 0:00",
// "3/15/2004 2:30 PM") and a time alone (on 30 December 1899). Years written with one or two
// digits are completed by completeTwoDigitYear; a missing year ("3/15") is the current year.
// A month above 12 is refused rather than read day first.
std::optional<QDateTime> parseDateTime(const QString& text);

// The date part of parseDateTime.
std::optional<QDate> parseDate(const QString& text);

// True when parseDateTime reads the text.
bool isDate(const QString& text);

// Dates and date-times pass; texts are read by parseDateTime; anything else (numbers included) fails.
std::optional<QDateTime> toDateTime(const QVariant& value);
bool isDate(const QVariant& value);

// A date typed month first with "/" or "-" ("7/4/25", "07-04-2025") written as mm/dd/yyyy, a year
// of one or two digits completed as the program's date boxes do: below 10 in the 2000s, otherwise
// in the current century ("80" is 2080). Any other text, mixed delimiters included, comes back as
// it is.
QString completeTypedDate(const QString& text);

// A time of day alone: "14:30", "2:30 pm", "02:30:00 PM", "2 pm".
std::optional<QTime> parseTime(const QString& text);

} // namespace platform::runtime
