/*
 * Reads dates and times from text and variants, giving nullopt for what it cannot read. In
 * parseDateTime, takeTime first cuts a time out of the text and parseDatePart then splits what is
 * left into numbers and words; parseDate, isDate and toDateTime build on that result.
 * parseTypedDate is a separate, narrower reader with its own patterns and its own rule for short
 * years. Both take a missing year from Clock, so a frozen clock decides it.
 */
#include "platform/runtime/DateParse.h"

#include "platform/runtime/Clock.h"
#include "platform/runtime/DateMath.h"

#include <QRegularExpression>

namespace platform::runtime {

namespace {

const QStringList& monthNames()
{
    static const QStringList names{QStringLiteral("january"), QStringLiteral("february"), QStringLiteral("march"),
        QStringLiteral("april"), QStringLiteral("may"), QStringLiteral("june"), QStringLiteral("july"),
        QStringLiteral("august"), QStringLiteral("september"), QStringLiteral("october"),
        QStringLiteral("november"), QStringLiteral("december")};
    return names;
}

const QStringList& dayNames()
{
    static const QStringList names{QStringLiteral("sunday"), QStringLiteral("monday"), QStringLiteral("tuesday"),
        QStringLiteral("wednesday"), QStringLiteral("thursday"), QStringLiteral("friday"),
        QStringLiteral("saturday")};
    return names;
}

// 1 to 12 for a month name or its first three letters (or more), 0 otherwise.
int monthOf(const QString& word)
{
    const QString w = word.toLower();
    // Two letters would be ambiguous, as "ma" starts both March and May; three letters tell all
    // twelve months apart.
    if (w.size() < 3)
        return 0;
    for (int i = 0; i < 12; ++i)
        if (monthNames()[i].startsWith(w))
            return i + 1;
    return 0;
}

bool isDayName(const QString& word)
{
    const QString w = word.toLower();
    if (w.size() < 3)
        return false;
    for (const QString& d : dayNames())
        if (d.startsWith(w))
            return true;
    return false;
}

// One piece of the date text, either all digits or all letters. The text is kept rather than a
// value because the number of digits decides what may be a year.
struct Token {
    QString text;
    bool number = false;
};

std::optional<int> yearOf(const Token& t)
{
    if (!t.number || t.text.size() > 4)
        return std::nullopt;
    const int y = t.text.toInt();
    // Only one or two digits are completed: "04" is 2004, while "0004" stays year 4, which
    // makeDate then refuses as out of range.
    return t.text.size() <= 2 ? completeTwoDigitYear(y) : y;
}

// Takes the year as an optional so that a failed yearOf passes straight through. Nothing carries
// over here, unlike in dateSerial: 31 February is refused.
std::optional<QDate> makeDate(std::optional<int> year, int month, int day)
{
    if (!year)
        return std::nullopt;
    const QDate d(*year, month, day);
    if (!d.isValid() || !inDateRange(d))
        return std::nullopt;
    return d;
}

std::optional<QDate> parseDatePart(const QString& text)
{
    // A run of separators counts as one, and different ones may be mixed, as in "March 15, 2004".
    static const QRegularExpression splitter(QStringLiteral("[\\s/\\-.,]+"));
    QList<Token> tokens;
    for (const QString& piece : text.split(splitter, Qt::SkipEmptyParts)) {
        bool allDigits = !piece.isEmpty();
        bool allLetters = !piece.isEmpty();
        for (QChar c : piece) {
            // isDigit() also accepts digits of other scripts; the bound keeps ASCII ones only.
            allDigits = allDigits && c.isDigit() && c.unicode() < 128;
            allLetters = allLetters && c.isLetter();
        }
        // Mixed pieces such as "15th" make the whole text unreadable.
        if (!allDigits && !allLetters)
            return std::nullopt;
        if (allLetters && isDayName(piece) && monthOf(piece) == 0)
            continue; // a weekday name adds nothing
        tokens.append({piece, allDigits});
    }
    const int currentYear = Clock::today().year();
    QList<int> numbers;
    int month = 0;
    int monthAt = -1;
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens[i].number)
            continue;
        // The test also stores the month. An unknown word fails, and so does a second word once a
        // month is set.
        if (month != 0 || (month = monthOf(tokens[i].text)) == 0)
            return std::nullopt;
        // The position among the tokens left after weekday names were dropped, so in "Monday, 15
        // March 2004" the month is at 1.
        monthAt = i;
    }
    QList<Token> numeric;
    for (const Token& t : tokens)
        if (t.number)
            numeric.append(t);

    if (month == 0) {
        if (numeric.size() == 3) {
            if (numeric[0].text.size() >= 3) // year first, as in 2004-03-15
                return makeDate(yearOf(numeric[0]), numeric[1].text.toInt(), numeric[2].text.toInt());
            // Month first, with no attempt to swap: 3/4/2004 is 4 March, and 15/3/2004 is refused.
            return makeDate(yearOf(numeric[2]), numeric[0].text.toInt(), numeric[1].text.toInt());
        }
        if (numeric.size() == 2) {
            const int first = numeric[0].text.toInt();
            const int second = numeric[1].text.toInt();
            // "3/45" is 1 March 1945, but "2/30" still means a day and fails, as February has no
            // 30th.
            if (numeric[1].text.size() >= 3 || second > 31) // month and year: the 1st of that month
                return makeDate(yearOf(numeric[1]), first, 1);
            return makeDate(currentYear, first, second);
        }
        return std::nullopt;
    }
    // A month name with one or two numbers around it.
    if (numeric.size() == 2) {
        // In both forms the day is the first number and the year the second. With the month last,
        // the text is refused.
        if (monthAt == 0 || monthAt == 1) // "March 15, 2004" or "15 March 2004"
            return makeDate(yearOf(numeric[1]), month, numeric[0].text.toInt());
        return std::nullopt;
    }
    if (numeric.size() == 1) {
        const int n = numeric[0].text.toInt();
        // The same limit as for numbers alone: "March 32" is 1 March 1932, while "April 31" is
        // read as a day and refused.
        if (numeric[0].text.size() >= 3 || n > 31) // "March 2004"
            return makeDate(yearOf(numeric[0]), month, 1);
        return makeDate(currentYear, month, n);
    }
    return std::nullopt;
}

// Finds a time in the text; on success removes it from the text.
std::optional<QTime> takeTime(QString& text, bool& found)
{
    // The time must stand between spaces or at an end of the text. The space after it is not part
    // of the match, so "15 March 10:30 2004" closes up to "15 March 2004". A single "a" or "p"
    // will do, but the "A" of "April" does not, because more letters follow.
    static const QRegularExpression clock(QStringLiteral(
        "(?:^|\\s)(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([ap]m?)?(?=\\s|$)"),
        QRegularExpression::CaseInsensitiveOption);
    // Tried only when no time with a colon was found. The a or p is required here, otherwise the
    // day in "15 March" would pass for an hour.
    static const QRegularExpression hourOnly(QStringLiteral("(?:^|\\s)(\\d{1,2})\\s*([ap]m?)(?=\\s|$)"),
        QRegularExpression::CaseInsensitiveOption);
    found = false;
    QRegularExpressionMatch m = clock.match(text);
    int hour = 0, minute = 0, second = 0;
    QString half;
    if (m.hasMatch()) {
        hour = m.captured(1).toInt();
        minute = m.captured(2).toInt();
        second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        half = m.captured(4).toLower();
    } else {
        m = hourOnly.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        hour = m.captured(1).toInt();
        half = m.captured(2).toLower();
    }
    // Set before the values are checked, so a caller can tell a bad time from none: "25:00" gives
    // found with nullopt.
    found = true;
    text.remove(m.capturedStart(0), m.capturedLength(0));
    if (!half.isEmpty()) {
        if (hour > 12)
            return std::nullopt;
        // Must come before the 12 is added: 12 am becomes 0, and 12 pm becomes 0 and then 12.
        if (hour == 12)
            hour = 0;
        if (half.startsWith(u'p'))
            hour += 12;
    }
    const QTime t(hour, minute, second);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace

std::optional<QDateTime> parseDateTime(const QString& input)
{
    QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool hasTime = false;
    // The time has to go first, because parseDatePart does not split at colons and would refuse
    // the text.
    const std::optional<QTime> time = takeTime(text, hasTime);
    if (hasTime && !time)
        return std::nullopt;
    text = text.trimmed();
    if (text.isEmpty()) {
        if (!hasTime)
            return std::nullopt;
        // A time alone is placed on the epoch day, whose serial is 0, so oleFromDateTime turns it
        // into the bare fraction: 06:00 is 0.25.
        return QDateTime(serialEpoch(), *time);
    }
    const std::optional<QDate> date = parseDatePart(text);
    if (!date)
        return std::nullopt;
    return QDateTime(*date, hasTime ? *time : QTime(0, 0));
}

std::optional<QDate> parseDate(const QString& text)
{
    // Text holding only a time therefore gives 30 December 1899, not nullopt.
    const auto dt = parseDateTime(text);
    if (!dt)
        return std::nullopt;
    return dt->date();
}

bool isDate(const QString& text) { return parseDateTime(text).has_value(); }

// Numbers fall to the default and are not taken as serial dates. Values that already are dates get
// the same range check as parsed ones.
std::optional<QDateTime> toDateTime(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() && inDateRange(dt.date()) ? std::optional(dt) : std::nullopt;
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return inDateRange(d) ? std::optional(QDateTime(d, QTime(0, 0))) : std::nullopt;
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        return t.isValid() ? std::optional(QDateTime(serialEpoch(), t)) : std::nullopt;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: return parseDateTime(value.toString());
    default: return std::nullopt;
    }
}

bool isDate(const QVariant& value) { return toDateTime(value).has_value(); }

std::optional<QTime> parseTime(const QString& input)
{
    QString text = input.trimmed();
    bool found = false;
    const auto t = takeTime(text, found);
    // Anything left beside the time, such as a date, makes the text no time.
    if (!found || !text.trimmed().isEmpty())
        return std::nullopt;
    return t;
}

std::optional<QDate> parseTypedDate(const QString& text)
{
    // The \2 asks for the same separator again: 3/15/2004 and 3-15-2004 match, 3/15-2004 does not.
    // The year may be absent, even after a second separator, as in "3/15/".
    static const QRegularExpression typed(QStringLiteral(R"(^\s*([0-9]{1,2})\s*([/-])\s*([0-9]{1,2})\s*(?:\2\s*([0-9]{1,4})?\s*)?$)"));
    // Year first, with four digits and hyphens. It cannot be confused with the pattern above,
    // which allows at most two digits before the first separator.
    static const QRegularExpression stored(QStringLiteral(R"(^\s*([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})\s*$)"));
    int year = 0;
    int month = 0;
    int day = 0;
    if (const QRegularExpressionMatch m = typed.match(text); m.hasMatch()) {
        month = m.captured(1).toInt();
        day = m.captured(3).toInt();
        const QString written = m.captured(4);
        const int today = Clock::today().year();
        // Values below 10 fall in the 2000s and other two-digit years in the clock's century. With
        // the clock in 2024, "9" is 2009 and "45" is 2045, where completeTwoDigitYear would give
        // 1945. Three or four digits stand as written.
        year = written.isEmpty()     ? today
               : written.size() <= 2 ? written.toInt() + (written.toInt() < 10 ? 2000 : today / 100 * 100)
                                     : written.toInt();
    } else if (const QRegularExpressionMatch iso = stored.match(text); iso.hasMatch()) {
        year = iso.captured(1).toInt();
        month = iso.captured(2).toInt();
        day = iso.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid() || !inDateRange(date))
        return std::nullopt;
    return date;
}

QString completeTypedDate(const QString& text)
{
    const std::optional<QDate> date = parseTypedDate(text);
    // Unreadable input comes back unchanged, so the typed text is not lost.
    if (!date)
        return text;
    // Zero-padded and month first, a form parseTypedDate reads back as the same date. With the
    // clock in 2024, "3/5" becomes "03/05/2024".
    return QStringLiteral("%1/%2/%3")
        .arg(date->month(), 2, 10, QLatin1Char('0'))
        .arg(date->day(), 2, 10, QLatin1Char('0'))
        .arg(date->year(), 4, 10, QLatin1Char('0'));
}

} // namespace platform::runtime
