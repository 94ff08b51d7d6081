#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace platform::ui {
class MaskedEdit;
}

namespace zefra {

// "" when the typed date is good, otherwise the message to show: the date must be mm/dd/yy or
// mm/dd/ccyy with one kind of delimiter ("/" or "-") and, with notAfterToday, not after today. The
// date is read as the grids complete and store a typed date (platform::runtime::parseTypedDate: a
// year left out is the current one).
QString gsDate_Validate(const QString& text, bool notAfterToday);

// "" when the trimmed id has 9 characters (or the value is null), else the message.
QString gsPersonId_Validate(const QVariant& personId);

// Sets gsCentury to the first two digits of the current year.
void gCentury_Refresh();

// The text of a masked date box ("##/##/####") with a two-digit year completed: below 10 in the
// 2000s, otherwise in the current century. Any other text comes back as it is.
QString gsMaskDate_CompleteCentury(const QString& maskedText);

// The same on a masked date box: its value is completed (not only the text it shows), so the
// validators and the data control read the four-digit year.
void gMaskDate_CompleteCentury(platform::ui::MaskedEdit& box);

// True when the value is NOT a date (nothing written). Otherwise false, with the date at midnight in
// dateResult and, when given, the text "mm/dd/yyyy 0:00" in textResult.
bool gbDate_Normalize(const QVariant& value, QDateTime& dateResult, QVariant* textResult = nullptr);

} // namespace zefra
