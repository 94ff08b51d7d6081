#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace platform::runtime {

// The runtime's Format: the value is formatted by the kind of format given.
// - Date codes: d dd ddd dddd ddddd dddddd w ww m mm mmm mmmm q y yy yyyy h hh n nn s ss c ttttt,
//   AM/PM am/pm A/P a/p AMPM, "/" and ":", and the named "General Date", "Long Date", "Medium Date",
//   "Short Date", "Long Time", "Medium Time", "Short Time". "m" right after "h" is the minute.
//   A number is taken as a serial date; a text that reads as a date (month first) is that date.
// - Number codes: 0 # . , % and literals, up to three sections (positive;negative;zero), and the named
//   "General Number", "Currency", "Fixed", "Standard", "Percent", "Yes/No", "True/False", "On/Off".
//   A text that is not numeric is returned unchanged.
// - Text codes: @ (a character or a blank) & (a character or nothing), filled from the right unless
//   "!" is given; < lower case, > upper case.
// Quoted text and a character after "\" are literals. Names of days and months are English.
// An empty format gives the value's plain text; a null value gives an empty text.
QString format(const QVariant& value, const QString& fmt = QString());

QString formatDate(const QDateTime& when, const QString& fmt);
QString formatDate(const QDate& day, const QString& fmt);
QString formatNumber(double value, const QString& fmt);
QString formatText(const QString& text, const QString& fmt);

} // namespace platform::runtime
