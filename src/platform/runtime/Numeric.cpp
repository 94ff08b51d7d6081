/*
 * Turns text and variants into doubles along two routes: a strict one, where the whole text must
 * form a number, and a lenient one, val, which takes the number at the front. The strict toNumber
 * peels off blanks, parentheses, signs and "$" and hands the rest to plainNumber, or passes what
 * follows &H or &O to radixNumber. Both isNumeric tests just ask whether toNumber gave a value.
 * Nothing is kept between calls.
 */
#include "platform/runtime/Numeric.h"

#include <cmath>

namespace platform::runtime {

namespace {

// val drops these four wherever they stand; toNumber uses trimmed() instead, which strips
// whitespace at the ends only.
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::optional<double> radixNumber(QStringView digits, int base)
{
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The value goes through a signed 64-bit integer, so "&HFFFF" gives 65535, while digits beyond
    // that range clear ok and count as no number.
    const qlonglong n = digits.toString().toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    return static_cast<double>(n);
}

// Reads a plain number (digits, commas in the whole part, one point, exponent) that must fill s.
std::optional<double> plainNumber(QStringView s)
{
    QString clean;
    int i = 0;
    bool digits = false;
    const int n = static_cast<int>(s.size());
    // A comma is skipped once a digit came before it, whatever the grouping: "1,234" and "12,34"
    // both read as 1234, but ",5" fails.
    while (i < n && (s[i].isDigit() || (s[i] == u',' && digits))) {
        if (s[i].isDigit()) {
            digits = true;
            clean += s[i];
        }
        ++i;
    }
    if (i < n && s[i] == u'.') {
        clean += u'.';
        ++i;
        while (i < n && s[i].isDigit()) {
            digits = true;
            clean += s[i++];
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        clean += u'e';
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            clean += s[i++];
        const int start = i;
        while (i < n && s[i].isDigit())
            clean += s[i++];
        // An exponent letter needs digits after it: "1e" is refused here, where val takes it as 1.
        if (i == start)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double v = clean.toDouble(&ok);
    // A number too large for a double, such as "1e999", is refused rather than returned as
    // infinity.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

std::optional<double> toNumber(const QString& text)
{
    QStringView s = QStringView(text).trimmed();
    if (s.isEmpty())
        return std::nullopt;
    if (s.size() > 2 && s[0] == u'&') {
        const QChar kind = s[1].toUpper();
        if (kind == u'H')
            return radixNumber(s.mid(2), 16);
        if (kind == u'O')
            return radixNumber(s.mid(2), 8);
        return std::nullopt;
    }
    bool negative = false;
    // Parentheses count as one minus and a sign inside flips it again: "(5)" is -5 and "(-5)" is
    // 5.
    if (s.startsWith(u'(') && s.endsWith(u')')) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    bool signSeen = false;
    // Accepts one sign in the whole text, before "$", after it or at the end. A second one stays
    // in s, where plainNumber fails on it: "-$5", "$-5" and "5-" are -5, "-5-" is no number.
    const auto takeSign = [&](QChar c) {
        if (signSeen || (c != u'+' && c != u'-'))
            return false;
        signSeen = true;
        if (c == u'-')
            negative = !negative;
        return true;
    };
    if (!s.isEmpty() && takeSign(s.front()))
        s = s.mid(1).trimmed();
    if (!s.isEmpty() && s.front() == u'$')
        s = s.mid(1).trimmed();
    if (!s.isEmpty() && takeSign(s.front()))
        s = s.mid(1).trimmed();
    if (!s.isEmpty() && takeSign(s.back()))
        s = s.left(s.size() - 1).trimmed();
    const auto v = plainNumber(s);
    if (!v)
        return std::nullopt;
    return negative ? -*v : *v;
}

bool isNumeric(const QString& text) { return toNumber(text).has_value(); }

std::optional<double> toNumber(const QVariant& value)
{
    switch (value.typeId()) {
    // True counts as -1, not 1.
    case QMetaType::Bool: return value.toBool() ? -1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return value.toDouble();
    case QMetaType::QString:
    case QMetaType::QByteArray: return toNumber(value.toString());
    default: return std::nullopt;
    }
}

bool isNumeric(const QVariant& value) { return toNumber(value).has_value(); }

double val(const QString& text)
{
    QString s;
    for (QChar c : text)
        if (!isBlank(c))
            s += c;
    // A prefix with another letter gives 0. Otherwise digits are taken while they suit the base,
    // so "&H1G" is 1 and "&O8", with none left, is 0.
    if (s.size() > 2 && s[0] == u'&') {
        const int base = s[1].toUpper() == u'H' ? 16 : s[1].toUpper() == u'O' ? 8 : 0;
        if (base == 0)
            return 0;
        int end = 2;
        while (end < s.size() && QString("0123456789ABCDEF").left(base).contains(s[end].toUpper()))
            ++end;
        return radixNumber(QStringView(s).mid(2, end - 2), base).value_or(0);
    }
    int i = 0;
    QString clean;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        clean += s[i++];
    bool digits = false;
    while (i < s.size() && s[i].isDigit()) {
        clean += s[i++];
        digits = true;
    }
    if (i < s.size() && s[i] == u'.') {
        clean += s[i++];
        while (i < s.size() && s[i].isDigit()) {
            clean += s[i++];
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (i < s.size() && (s[i].toUpper() == u'E' || s[i].toUpper() == u'D')) {
        // The exponent is gathered apart and added only when it has digits, so that "12e" and
        // "12e+" still give 12.
        QString exponent = QStringLiteral("e");
        int j = i + 1;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exponent += s[j++];
        const int start = j;
        while (j < s.size() && s[j].isDigit())
            exponent += s[j++];
        if (j > start)
            clean += exponent;
    }
    const double v = clean.toDouble();
    return std::isfinite(v) ? v : 0;
}

// nearbyint follows the current floating-point rounding mode, which is to nearest even unless
// changed: 2.5 gives 2 and 3.5 gives 4.
qint64 roundHalfEven(double value) { return static_cast<qint64>(std::nearbyint(value)); }

} // namespace platform::runtime
