/*
 * Checks typed dates and person ids, completes two-digit years in masked boxes and cuts date
 * values to midnight. The validators return the message to show, an empty string meaning accepted,
 * while gbDate_Normalize reports with true that the value is no date. Reading and formatting go
 * through the runtime helpers, with today taken from their Clock. The century completion relies on
 * the shared gsCentury, which it refreshes before each use.
 */
#include "foundation/DateValidation.h"

#include "foundation/Globals.h"
#include "foundation/TextHelpers.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Format.h"
#include "platform/ui/MaskedEdit.h"

namespace zefra {

namespace rt = platform::runtime;

namespace {

QString dateFormatMessage()
{
    return QStringLiteral("The Date entered must be a valid value in either of the following formats: ") + gsCrLf(2)
         + QStringLiteral("\t'mm/dd/ccyy'") + gsCrLf(1) + QStringLiteral("\t'mm/dd/yy'") + gsCrLf(2)
         + QStringLiteral("You may use either a '/' or a '-' to delineate date components, but you cannot mix and "
                          "match these delineators within the same date value.  Regardless what you use as a "
                          "delineator, dates will always be displayed with the '/' delineator.");
}

} // namespace

QString gsDate_Validate(const QString& text, bool notAfterToday)
{
    const QString formatMessage = dateFormatMessage();
    const QString date = gsTrimBlanks(text);
    QChar delimiter = u'/';
    // A slash anywhere makes the slash the delimiter, and the dash is tried only without one. So
    // 1/2-99 has one slash, no second, and gets the format message.
    qsizetype first = date.indexOf(delimiter);
    if (first < 0) {
        delimiter = u'-';
        first = date.indexOf(delimiter);
        if (first < 0)
            return formatMessage;
    }
    if (date.indexOf(delimiter, first + 1) < 0)
        return formatMessage;
    if (date.size() < 5 || date.size() > 10)
        return formatMessage;
    // The reading the grids complete a typed date by and the write stores: a date accepted here is
    // the date shown and stored.
    const auto parsed = rt::parseTypedDate(date);
    if (!parsed)
        return formatMessage;
    if (!notAfterToday)
        return QString();
    const QDate today = rt::Clock::today();
    // Year, month and day in fixed widths make the text order the date order and leave out any
    // time of day, so today itself passes.
    if (rt::formatDate(*parsed, QStringLiteral("yyyy/mm/dd")) > rt::formatDate(today, QStringLiteral("yyyy/mm/dd")))
        return QStringLiteral("The date value entered cannot be greater than the current date (")
             + rt::formatDate(today, QStringLiteral("mm/dd/yyyy")) + QStringLiteral(").");
    return QString();
}

QString gsPersonId_Validate(const QVariant& personId)
{
    if (personId.isNull())
        return QString();
    if (gsTrimBlanks(rt::format(personId)).size() != 9)
        return QStringLiteral("The Person ID must be 9 digits long.");
    return QString();
}

void gCentury_Refresh() { gsCentury = QString::number(rt::Clock::today().year()).left(2); }

QString gsMaskDate_CompleteCentury(const QString& maskedText)
{
    gCentury_Refresh();
    // At least eight characters are needed for mid(6, 2) to give the two characters indexed below.
    if (maskedText.size() < 8 || !maskedText.endsWith(QStringLiteral("__")))
        return maskedText;
    const QString yearDigits = maskedText.mid(6, 2);
    if (!yearDigits[0].isDigit() || !yearDigits[1].isDigit())
        return maskedText;
    const int yy = yearDigits.toInt();
    // 03/15/05__ becomes 03/15/2005; 03/15/47__ takes gsCentury, so in the year 2024 it becomes
    // 03/15/2047.
    const QString century = yy < 10 ? QStringLiteral("20") : gsCentury;
    return maskedText.left(6) + century + yearDigits;
}

void gMaskDate_CompleteCentury(platform::ui::MaskedEdit& box)
{
    const QString text = box.maskedText();
    const QString completed = gsMaskDate_CompleteCentury(text);
    if (completed != text)
        box.setMaskedText(completed);
}

bool gbDate_Normalize(const QVariant& value, QDateTime& dateResult, QVariant* textResult)
{
    const auto when = rt::toDateTime(value);
    if (!when)
        return true;
    const QString text = rt::formatDate(*when, QStringLiteral("mm/dd/yyyy 0:00"));
    // Reading the text back keeps dateResult in step with textResult; should that reading fail,
    // the date part at midnight is used.
    dateResult = rt::parseDateTime(text).value_or(QDateTime(when->date(), QTime(0, 0)));
    if (textResult)
        *textResult = text;
    return false;
}

} // namespace zefra
