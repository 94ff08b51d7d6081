/*
 * Turns numbers, dates and texts into strings under a format string. format() picks the reading,
 * trying text codes first, then date codes, then number codes, and hands over to formatText,
 * formatDate or formatNumber, which can also be called directly. Named formats are replaced by
 * their code string and then take the same path as a format written out. The code strings are
 * scanned character by character, with quoted stretches and the character after a backslash taken
 * as literals.
 */
#include "platform/runtime/Format.h"

#include "platform/runtime/DateMath.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Numeric.h"

#include <cmath>

namespace platform::runtime {

namespace {

const char* const kMonths[] = {"January", "February", "March", "April", "May", "June", "July", "August",
    "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// These are run through formatDate like a caller's own format. Minutes are written "nn" so that
// they do not depend on the place of an hour before them.
const QString kShortDate = QStringLiteral("m/d/yyyy");
const QString kLongDate = QStringLiteral("dddd, mmmm d, yyyy");
const QString kMediumDate = QStringLiteral("dd-mmm-yy");
const QString kLongTime = QStringLiteral("h:nn:ss AM/PM");
const QString kMediumTime = QStringLiteral("hh:nn AM/PM");
const QString kShortTime = QStringLiteral("hh:nn");

// Case and outer blanks are ignored, and an empty result means no named date format. "General
// Date" is not among them because its layout depends on the value; callers test for it themselves.
QString namedDateFormat(const QString& fmt)
{
    const QString f = fmt.trimmed().toLower();
    if (f == u"long date")
        return kLongDate;
    if (f == u"medium date")
        return kMediumDate;
    if (f == u"short date")
        return kShortDate;
    if (f == u"long time")
        return kLongTime;
    if (f == u"medium time")
        return kMediumTime;
    if (f == u"short time")
        return kShortTime;
    return QString();
}

// Covers the names that have a code string. "General Number", "Yes/No", "True/False" and "On/Off"
// give an empty result here, and formatNumber answers them before it asks.
QString namedNumberFormat(const QString& fmt)
{
    const QString f = fmt.trimmed().toLower();
    if (f == u"currency")
        return QStringLiteral("$#,##0.00;($#,##0.00)");
    if (f == u"fixed")
        return QStringLiteral("0.00");
    if (f == u"standard")
        return QStringLiteral("#,##0.00");
    if (f == u"percent")
        return QStringLiteral("0.00%");
    return QString();
}

QString pad2(int n) { return QString::number(n).rightJustified(2, u'0'); }

// The general date: the date alone at midnight, the time alone on day 0, otherwise both.
QString generalDate(const QDateTime& when)
{
    const bool hasTime = when.time() != QTime(0, 0);
    const bool hasDate = when.date() != serialEpoch();
    // The time is tested first, so midnight on day 0 itself shows as a date and not as an empty
    // text.
    if (!hasTime)
        return formatDate(when, kShortDate);
    if (!hasDate)
        return formatDate(when, kLongTime);
    return formatDate(when, kShortDate) + u' ' + formatDate(when, kLongTime);
}

// Matches an AM/PM marker at i; returns its length and whether hours run 12 to a day.
int ampmAt(const QString& fmt, int i, QString* am, QString* pm)
{
    const QStringView rest = QStringView(fmt).mid(i);
    for (const char* marker : {"AM/PM", "A/P"}) {
        const QString m = QString::fromLatin1(marker);
        if (rest.startsWith(m, Qt::CaseInsensitive)) {
            // The shown texts are cut from the format itself, so "am/pm" prints "am" or "pm" and
            // "A/P" prints a single capital.
            const QStringView shown = rest.left(m.size());
            const int slash = static_cast<int>(shown.indexOf(u'/'));
            *am = shown.left(slash).toString();
            *pm = shown.mid(slash + 1).toString();
            return static_cast<int>(m.size());
        }
    }
    if (rest.startsWith(QStringLiteral("AMPM"), Qt::CaseInsensitive)) {
        *am = QStringLiteral("AM");
        *pm = QStringLiteral("PM");
        return 4;
    }
    return 0;
}

bool isNamedNumberFormat(const QString& fmt)
{
    // Keeps isDateFormat from reading the names as codes: "Currency" holds c, n and y, "Standard"
    // holds s, t and d. The names without a code string are listed by hand, and a new one must be
    // added here too.
    const QString f = fmt.trimmed().toLower();
    return !namedNumberFormat(fmt).isEmpty() || f == u"general number" || f == u"yes/no" || f == u"true/false"
        || f == u"on/off";
}

// True when a character outside quotes and escapes passes the test (given the format and its place).
template <class Test>
bool anyCode(const QString& fmt, Test test)
{
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c == u'"') {
            const int close = fmt.indexOf(u'"', i + 1);
            // A quote that is never closed makes the rest of the format literal, which ends the
            // scan.
            i = close < 0 ? fmt.size() : close;
        } else if (c == u'\\') {
            ++i;
        } else if (test(c, i)) {
            return true;
        }
    }
    return false;
}

// One code letter outside quotes is enough: 0 "days" is a number format, while 0 days without the
// quotes is a date format because of its d.
bool isDateFormat(const QString& fmt)
{
    if (isNamedNumberFormat(fmt))
        return false;
    if (!namedDateFormat(fmt).isEmpty() || fmt.trimmed().compare(u"general date", Qt::CaseInsensitive) == 0)
        return true;
    QString am, pm;
    return anyCode(fmt, [&](QChar c, int i) {
        // "A/P" contains none of the code letters, so only ampmAt finds it.
        return QStringLiteral("dmyhnswqct").contains(c.toLower()) || ampmAt(fmt, i, &am, &pm) > 0;
    });
}

bool isTextFormat(const QString& fmt)
{
    return anyCode(fmt, [](QChar c, int) { return c == u'@' || c == u'&' || c == u'<' || c == u'>' || c == u'!'; });
}

// Cuts at semicolons outside quotes and escapes, so 0;"a;b" gives two sections. Quotes and
// backslashes stay in the pieces because formatSection reads them again. The result has at least
// one section, even for an empty format.
QStringList splitSections(const QString& fmt)
{
    QStringList sections;
    QString current;
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c == u'"') {
            const int close = fmt.indexOf(u'"', i + 1);
            const int end = close < 0 ? fmt.size() - 1 : close;
            current += fmt.mid(i, end - i + 1);
            i = end;
        } else if (c == u'\\' && i + 1 < fmt.size()) {
            current += fmt.mid(i, 2);
            ++i;
        } else if (c == u';') {
            sections.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    sections.append(current);
    return sections;
}

// One element of a number section: a digit placeholder, the decimal point or a literal text.
struct NumItem {
    // Only a Literal carries text; for the other kinds the text stays empty.
    enum Kind { Zero, Hash, Point, Literal } kind;
    QString text;
};

// Expects a magnitude of zero or more, the sign being told by minus. The section is read into
// items, the number is rounded to a string of digits, and the digits are laid back over the
// placeholders. 1234.5 under "#,##0.00" becomes the digits "123450", split into "1234" and "50",
// and comes out as "1,234.50".
QString formatSection(double magnitude, const QString& section, bool minus)
{
    QList<NumItem> items;
    bool thousands = false;
    bool percent = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            const int close = section.indexOf(u'"', i + 1);
            const int end = close < 0 ? section.size() : close;
            items.append({NumItem::Literal, section.mid(i + 1, end - i - 1)});
            i = end;
        } else if (c == u'\\' && i + 1 < section.size()) {
            items.append({NumItem::Literal, QString(section[++i])});
        } else if (c == u'0') {
            items.append(NumItem{NumItem::Zero, QString()});
        } else if (c == u'#') {
            items.append(NumItem{NumItem::Hash, QString()});
        } else if (c == u'.') {
            items.append(NumItem{NumItem::Point, QString()});
        } else if (c == u',') {
            thousands = true; // only the grouping counts; the comma itself is not shown where it stands
        } else {
            // The sign stays a literal where it stands and scales the value once, however many
            // there are: 0.125 under "0.0%" gives "12.5%".
            if (c == u'%')
                percent = true;
            items.append({NumItem::Literal, QString(c)});
        }
    }
    // Only the first point divides the section. Later ones are neither counted nor shown.
    int pointAt = -1;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].kind == NumItem::Point) {
            pointAt = i;
            break;
        }
    // decimals is how far to round, optionalDecimals how many trailing zeros may be dropped
    // afterwards. "0.0##" gives 3 and 2.
    int decimals = 0, optionalDecimals = 0;
    if (pointAt >= 0)
        for (int i = pointAt + 1; i < items.size(); ++i) {
            if (items[i].kind == NumItem::Zero)
                ++decimals;
            else if (items[i].kind == NumItem::Hash) {
                ++decimals;
                ++optionalDecimals;
            }
        }
    const int wholeEnd = pointAt >= 0 ? pointAt : static_cast<int>(items.size());
    int firstPlaceholder = -1, zeros = 0, firstZero = -1;
    for (int i = 0; i < wholeEnd; ++i) {
        if (items[i].kind == NumItem::Zero || items[i].kind == NumItem::Hash) {
            if (firstPlaceholder < 0)
                firstPlaceholder = i;
            if (items[i].kind == NumItem::Zero && firstZero < 0)
                firstZero = i;
        }
    }
    // From the first 0 onwards a # counts as a 0 as well, so "#0##" pads to three digits and 5
    // comes out as "005".
    for (int i = firstZero >= 0 ? firstZero : wholeEnd; i < wholeEnd; ++i)
        if (items[i].kind == NumItem::Zero || items[i].kind == NumItem::Hash)
            ++zeros;

    double v = percent ? magnitude * 100 : magnitude;
    // Halves away from zero, with a nudge for binary fractions such as 1.005.
    const double scale = std::pow(10.0, decimals);
    // 1.005 * 100 is held as slightly less than 100.5; the factor lifts it just over, and the
    // floor after adding 0.5 gives 101, shown as "1.01".
    const double scaled = std::floor(v * scale * (1 + 1e-15) + 0.5);
    QString digits = QString::number(scaled, 'f', 0);
    // Leaves at least one whole digit for the split: 0.05 with two decimals gives "5", padded to
    // "005", then "0" and "05".
    if (digits.size() <= decimals)
        digits = digits.rightJustified(decimals + 1, u'0');
    QString whole = digits.left(digits.size() - decimals);
    QString fraction = digits.right(decimals);
    // A lone zero is dropped so that "#.##" shows 0.5 as ".5"; the padding below brings it back
    // when the section asks for a 0.
    if (whole == u"0")
        whole.clear();
    if (whole.size() < zeros)
        whole = whole.rightJustified(zeros, u'0');
    // 1.5 under "0.0##" has the fraction "500" and loses two zeros, one for each #, leaving "1.5".
    for (int k = 0; k < optionalDecimals && fraction.endsWith(u'0'); ++k)
        fraction.chop(1);

    QString out;
    // Judged on the rounded digits, so -0.001 under "0.00" shows "0.00" without a minus.
    const bool nonZero = whole.count(u'0') != whole.size() || fraction.count(u'0') != fraction.size();
    if (minus && nonZero)
        out += u'-';
    // Whole part: placeholders take the digits from the right; surplus digits go before the first.
    if (thousands) {
        QString grouped;
        for (int i = 0; i < whole.size(); ++i) {
            // A comma goes in where a multiple of three digits is still to come: 1234567 gets one
            // before the 2 and one before the 5.
            if (i > 0 && (whole.size() - i) % 3 == 0)
                grouped += u',';
            grouped += whole[i];
        }
        for (int i = 0; i < wholeEnd; ++i) {
            // The grouped digits go in as one block at the first placeholder. The other
            // placeholders add nothing, and literals keep their order around the block.
            if (i == firstPlaceholder)
                out += grouped;
            else if (items[i].kind == NumItem::Literal)
                out += items[i].text;
        }
        if (firstPlaceholder < 0)
            out += grouped;
    } else {
        QString remaining = whole;
        QStringList pieces(wholeEnd);
        // Filling from the right keeps literals between the digits: 5551234 under "000-0000" gives
        // "555-1234".
        for (int i = wholeEnd - 1; i >= 0; --i) {
            if (items[i].kind == NumItem::Literal) {
                pieces[i] = items[i].text;
            } else if (!remaining.isEmpty()) {
                pieces[i] = remaining.right(1);
                remaining.chop(1);
            }
        }
        // Digits beyond the placeholders are kept, not cut: 15551234 under "000-0000" gives
        // "1555-1234". With no whole placeholder, as in ".00", they go straight before the point.
        if (firstPlaceholder >= 0)
            pieces[firstPlaceholder].prepend(remaining);
        else
            out += remaining;
        out += pieces.join(QString());
    }
    if (pointAt >= 0) {
        // The point is written even when no decimals are left: 5 under "0.##" gives "5.".
        out += u'.';
        int taken = 0;
        for (int i = pointAt + 1; i < items.size(); ++i) {
            if (items[i].kind == NumItem::Literal)
                out += items[i].text;
            else if (items[i].kind != NumItem::Point && taken < fraction.size())
                out += fraction[taken++];
        }
    }
    return out;
}

} // namespace

QString formatDate(const QDate& day, const QString& fmt) { return formatDate(QDateTime(day, QTime(0, 0)), fmt); }

QString formatDate(const QDateTime& when, const QString& fmtIn)
{
    if (fmtIn.isEmpty() || fmtIn.trimmed().compare(u"general date", Qt::CaseInsensitive) == 0)
        return generalDate(when);
    const QString named = namedDateFormat(fmtIn);
    const QString fmt = named.isEmpty() ? fmtIn : named;
    const QDate d = when.date();
    const QTime t = when.time();

    QString am, pm;
    bool twelveHours = false;
    // The marker usually follows the hour, so it is looked for before anything is written: 14:30
    // under "h:nn AM/PM" must already show 2 at the h.
    for (int i = 0; i < fmt.size() && !twelveHours; ++i)
        twelveHours = ampmAt(fmt, i, &am, &pm) > 0;

    QString out;
    bool afterHour = false; // "m" right after "h" is the minute
    for (int i = 0; i < fmt.size();) {
        const QChar c = fmt[i];
        const QChar lc = c.toLower();
        int run = 1;
        // Runs ignore case, so "DD" and "Dd" mean the same as "dd". The length of the run then
        // picks the variant.
        while (i + run < fmt.size() && fmt[i + run].toLower() == lc)
            ++run;
        int markerLength = 0;
        // Tested before the codes, and skipped as a whole, because the M of "AM/PM" would
        // otherwise print as a month.
        if ((lc == u'a') && (markerLength = ampmAt(fmt, i, &am, &pm)) > 0) {
            out += t.hour() < 12 ? am : pm;
            i += markerLength;
            continue;
        }
        if (c == u'"') {
            const int close = fmt.indexOf(u'"', i + 1);
            const int end = close < 0 ? fmt.size() : close;
            out += fmt.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < fmt.size())
                out += fmt[i + 1];
            i += 2;
            continue;
        }
        bool hourToken = false;
        if (lc == u'd') {
            switch (run) {
            case 1: out += QString::number(d.day()); break;
            case 2: out += pad2(d.day()); break;
            // The index relies on weekday counting from 1 for Sunday.
            case 3: out += QString::fromLatin1(kDays[weekday(d) - 1]).left(3); break;
            case 4: out += QString::fromLatin1(kDays[weekday(d) - 1]); break;
            // Five or more d's call formatDate again. The short and long formats have at most four
            // in a row, so this goes only one level deep.
            case 5: out += formatDate(d, kShortDate); break;
            default: out += formatDate(d, kLongDate); break;
            }
        } else if (lc == u'm') {
            // Three or more m's are a month name even after an hour. A minute clears the flag, so
            // in "h:m m" the first m is the minute and the second the month.
            if (afterHour && run <= 2)
                out += run == 1 ? QString::number(t.minute()) : pad2(t.minute());
            else if (run == 1)
                out += QString::number(d.month());
            else if (run == 2)
                out += pad2(d.month());
            else if (run == 3)
                out += QString::fromLatin1(kMonths[d.month() - 1]).left(3);
            else
                out += QString::fromLatin1(kMonths[d.month() - 1]);
        } else if (lc == u'y') {
            // One y is the day of the year, and three are the two-digit year followed by that day:
            // 1 February 2004 under "yyy" gives "0432".
            if (run == 1)
                out += QString::number(d.dayOfYear());
            else if (run == 2)
                out += pad2(d.year() % 100);
            else if (run == 3)
                out += pad2(d.year() % 100) + QString::number(d.dayOfYear());
            else
                out += QString::number(d.year());
        } else if (lc == u'w') {
            out += QString::number(run == 1 ? weekday(d) : weekOfYear(d));
        } else if (lc == u'q') {
            // Whole-number division: May gives (5 - 1) / 3 + 1 = 2.
            out += QString::number((d.month() - 1) / 3 + 1);
        } else if (lc == u'h') {
            int h = t.hour();
            if (twelveHours) {
                // Hour 0 and hour 12 both show as 12, and 13 shows as 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += run == 1 ? QString::number(h) : pad2(h);
            hourToken = true;
        } else if (lc == u'n') {
            out += run == 1 ? QString::number(t.minute()) : pad2(t.minute());
        } else if (lc == u's') {
            out += run == 1 ? QString::number(t.second()) : pad2(t.second());
        } else if (lc == u'c' && run == 1) {
            out += generalDate(when);
        } else if (lc == u't' && run == 5) {
            out += formatDate(when, kLongTime);
        } else {
            // Anything else is copied as written, including code letters in a run without a
            // meaning, such as "cc" or "tt".
            out += fmt.mid(i, run);
        }
        // A separator between "h" and "m" (as in "hh:mm") keeps the minute reading.
        if (hourToken)
            afterHour = true;
        else if (!(c == u':' || c == u' ') || lc == u'm')
            afterHour = false;
        i += run;
    }
    return out;
}

QString formatNumber(double value, const QString& fmtIn)
{
    const QString trimmed = fmtIn.trimmed().toLower();
    if (fmtIn.isEmpty() || trimmed == u"general number") {
        // The limit keeps the cast within qint64, and going through an integer shows negative zero
        // as "0". NaN is unequal to itself and so takes the line below.
        if (value == std::trunc(value) && std::fabs(value) < 1e15)
            return QString::number(static_cast<qint64>(value));
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as "0.3".
        return QString::number(value, 'g', 15);
    }
    if (trimmed == u"yes/no")
        return value != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    if (trimmed == u"true/false")
        return value != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (trimmed == u"on/off")
        return value != 0 ? QStringLiteral("On") : QStringLiteral("Off");
    const QString named = namedNumberFormat(fmtIn);
    const QStringList sections = splitSections(named.isEmpty() ? fmtIn : named);
    // The second section shows the sign in its own way, so no minus is added: -1234.5 as
    // "Currency" gives "($1,234.50)". An empty second section falls back to the first, with a
    // minus.
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatSection(-value, sections[1], false);
    // The value is tested before rounding: 0.001 under 0.00;-0.00;"none" uses the first section
    // and shows "0.00", not "none".
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return formatSection(0, sections[2], false);
    return formatSection(std::fabs(value), sections[0], value < 0);
}

// Reads the format into placeholders and literals, then lays the characters of the text over the
// placeholders. Characters without a placeholder are kept, not cut.
QString formatText(const QString& textIn, const QString& fmt)
{
    bool leftToRight = false;
    int caseMode = 0;
    QList<std::pair<QChar, QString>> items; // placeholder ('@', '&') or literal (0, text)
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c == u'!')
            leftToRight = true;
        else if (c == u'<')
            caseMode = -1;
        else if (c == u'>')
            caseMode = 1;
        else if (c == u'@' || c == u'&')
            items.append({c, {}});
        else if (c == u'"') {
            const int close = fmt.indexOf(u'"', i + 1);
            const int end = close < 0 ? fmt.size() : close;
            items.append({QChar(), fmt.mid(i + 1, end - i - 1)});
            i = end;
        } else if (c == u'\\' && i + 1 < fmt.size())
            items.append({QChar(), QString(fmt[++i])});
        else
            items.append({QChar(), QString(c)});
    }
    // The case change touches the value only, not the literals. If both "<" and ">" are given, the
    // later one counts.
    const QString text = caseMode < 0 ? textIn.toLower() : caseMode > 0 ? textIn.toUpper() : textIn;
    int placeholders = 0;
    for (const auto& item : items)
        if (!item.first.isNull())
            ++placeholders;
    // Without placeholders the whole text comes first and the literals after it, so ">" alone
    // turns "abc" into "ABC".
    if (placeholders == 0) {
        QString out;
        for (const auto& item : items)
            out += item.second;
        return text + out;
    }
    QStringList pieces(items.size());
    // From the left, missing characters leave blanks at the end: "!@@@" turns "ab" into "ab" and
    // one blank. Surplus text follows the last item.
    if (leftToRight) {
        int next = 0;
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].first.isNull())
                pieces[i] = items[i].second;
            else if (next < text.size())
                pieces[i] = text[next++];
            else if (items[i].first == u'@')
                pieces[i] = QStringLiteral(" ");
        }
        return pieces.join(QString()) + text.mid(next);
    }
    // From the right, missing characters leave blanks in front: "5551234" under "(@@@) @@@-@@@@"
    // gives "(   ) 555-1234".
    int next = static_cast<int>(text.size());
    int first = -1;
    for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
        if (items[i].first.isNull()) {
            pieces[i] = items[i].second;
            continue;
        }
        first = i;
        if (next > 0)
            pieces[i] = text[--next];
        else if (items[i].first == u'@')
            pieces[i] = QStringLiteral(" ");
    }
    // At least one placeholder exists here, so first is set and is the leftmost. Surplus text goes
    // before it: "12345" under "@@-@@" gives "123-45".
    pieces[first].prepend(text.left(next));
    return pieces.join(QString());
}

QString format(const QVariant& value, const QString& fmt)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const int type = value.typeId();
    const bool isTemporal = type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QTime;
    if (fmt.isEmpty()) {
        if (isTemporal)
            return generalDate(*toDateTime(value));
        if (type == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        if (type == QMetaType::Double || type == QMetaType::Float)
            return formatNumber(value.toDouble(), QString());
        return value.toString();
    }
    // Must come before the date test: the letters in "@ days" would otherwise make it a date
    // format.
    if (isTextFormat(fmt))
        return formatText(isTemporal ? format(value) : value.toString(), fmt);
    if (isDateFormat(fmt)) {
        std::optional<QDateTime> when = toDateTime(value);
        // A number is tried only after the date reading has failed; a value that is neither comes
        // back as its plain text.
        if (!when)
            if (const auto n = toNumber(value))
                when = dateTimeFromOle(*n);
        return when ? formatDate(*when, fmt) : value.toString();
    }
    // Under a number format a date shows its serial number, with the time as the fraction: noon on
    // 2 January 1900 under "0.00" gives "3.50".
    if (isTemporal)
        return formatNumber(oleFromDateTime(*toDateTime(value)), fmt);
    if (const auto n = toNumber(value))
        return formatNumber(*n, fmt);
    return value.toString();
}

} // namespace platform::runtime
