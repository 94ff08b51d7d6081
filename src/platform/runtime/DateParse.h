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

// A date as a person types it into a date cell or box: month first, then the day, with "/" or "-"
// (one kind), blanks allowed around the numbers (a mask's empty slots), and a year that may be left
// out ("7/4", "07/04/": the current year), written with one or two digits (below 10 in the 2000s,
// otherwise in the current century, as the program's date boxes complete it: "80" is 2080) or with
// three or four; or the stored form yyyy-mm-dd. Nothing else: no month names, no month and year
// alone ("01/2026", "01/45/" are refused, never read as the 1st of a month), no time. A day the
// month does not have (02/29 in a year without it) is refused, never moved. The one reading of a
// typed date: what a check accepts, the text shown and the value stored come from it.
std::optional<QDate> parseTypedDate(const QString& text);

// The typed date (parseTypedDate) written as mm/dd/yyyy; any other text comes back as it is.
QString completeTypedDate(const QString& text);

// A time of day alone: "14:30", "2:30 pm", "02:30:00 PM", "2 pm".
std::optional<QTime> parseTime(const QString& text);

} // namespace platform::runtime
