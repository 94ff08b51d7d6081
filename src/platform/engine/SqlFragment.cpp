#include "platform/engine/SqlFragment.h"

namespace platform::engine {

SqlFragment& SqlFragment::operator+=(const SqlFragment& other)
{
    mText += other.mText;
    mValues += other.mValues;
    return *this;
}

SqlFragment& SqlFragment::append(const QString& text)
{
    mText += text;
    return *this;
}

SqlFragment& SqlFragment::bind(const QVariant& value)
{
    mText += QLatin1Char('?');
    mValues.append(value);
    return *this;
}

SqlFragment SqlFragment::join(const QList<SqlFragment>& parts, const QString& separator)
{
    SqlFragment out;
    bool first = true;
    for (const SqlFragment& part : parts) {
        if (part.isEmpty())
            continue;
        if (!first)
            out.mText += separator;
        out += part;
        first = false;
    }
    return out;
}

namespace {
SqlFragment combine(const QList<SqlFragment>& parts, const QString& op)
{
    QList<SqlFragment> wrapped;
    for (const SqlFragment& part : parts) {
        if (!part.isEmpty())
            wrapped.append(SqlFragment(QStringLiteral("(") + part.text() + QStringLiteral(")"), part.values()));
    }
    return SqlFragment::join(wrapped, op);
}
} // namespace

SqlFragment SqlFragment::allOf(const QList<SqlFragment>& parts) { return combine(parts, QStringLiteral(" AND ")); }
SqlFragment SqlFragment::anyOf(const QList<SqlFragment>& parts) { return combine(parts, QStringLiteral(" OR ")); }

QString quoteIdentifier(const QString& name)
{
    QString out = name;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

namespace {

// An ASCII letter matches only its ASCII other case (as NOCASE orders them): the long s and the
// Kelvin sign, which fold to "s" and "k", do not match those.
bool sameLetter(QChar a, QChar b)
{
    return a == b || ((a.unicode() < 128) == (b.unicode() < 128) && a.toCaseFolded() == b.toCaseFolded());
}

// Matches one bracketed set at pattern[p] (just after '['); sets end to the index after ']'.
// Returns -1 for a malformed set, which then matches only itself.
int matchSet(const QString& pattern, qsizetype p, QChar c, qsizetype& end)
{
    bool negate = false;
    if (p < pattern.size() && pattern[p] == QLatin1Char('!')) {
        negate = true;
        ++p;
    }
    bool found = false;
    bool firstItem = true;
    const QChar fc = c.toCaseFolded();
    while (p < pattern.size() && (pattern[p] != QLatin1Char(']') || firstItem)) {
        QChar lo = pattern[p];
        QChar hi = lo;
        if (p + 2 < pattern.size() && pattern[p + 1] == QLatin1Char('-') && pattern[p + 2] != QLatin1Char(']')) {
            hi = pattern[p + 2];
            p += 3;
        } else {
            ++p;
        }
        const QChar flo = lo.toCaseFolded();
        const QChar fhi = hi.toCaseFolded();
        if ((c >= lo && c <= hi) || (fc >= flo && fc <= fhi))
            found = true;
        firstItem = false;
    }
    if (p >= pattern.size())
        return -1;
    end = p + 1;
    return found != negate ? 1 : 0;
}

// Matches one pattern item at pattern[p] against c; sets next to the index after the item.
bool matchItem(const QString& pattern, qsizetype p, QChar c, qsizetype& next)
{
    const QChar pc = pattern[p];
    next = p + 1;
    if (pc == QLatin1Char('?'))
        return true;
    if (pc == QLatin1Char('#'))
        return c.isDigit();
    if (pc == QLatin1Char('[')) {
        qsizetype end = 0;
        const int r = matchSet(pattern, p + 1, c, end);
        if (r < 0)
            return c == pc;
        next = end;
        return r == 1;
    }
    return sameLetter(pc, c);
}

// Every item but "*" consumes one character, so one remembered star is enough (linear backtracking).
bool matchPattern(const QString& pattern, const QString& value)
{
    qsizetype p = 0;
    qsizetype v = 0;
    qsizetype starP = -1;
    qsizetype starV = 0;
    while (v < value.size()) {
        qsizetype next = 0;
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = ++p;
            starV = v;
        } else if (p < pattern.size() && matchItem(pattern, p, value[v], next)) {
            p = next;
            ++v;
        } else if (starP >= 0) {
            p = starP;
            v = ++starV;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

} // namespace

bool jetLikeMatch(const QString& pattern, const QString& value) { return matchPattern(pattern, value); }

QString jetLikeEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('['))
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

SqlFragment jetLike(const QString& columnSql, const QString& pattern)
{
    return SqlFragment(QStringLiteral("jetlike(?, ") + columnSql + QStringLiteral(")"), {pattern});
}

SqlFragment jetLikeText(const QString& columnSql, const QString& pattern)
{
    // The literal start in ASCII, which NOCASE orders as the pattern compares it.
    QString prefix;
    for (const QChar c : pattern) {
        const char16_t u = c.unicode();
        if (u == u'*' || u == u'?' || u == u'#' || u == u'[' || u >= 127 || u < 32)
            break;
        prefix += QChar(u >= u'A' && u <= u'Z' ? u + 32 : u);
    }
    if (prefix.isEmpty())
        return jetLike(columnSql, pattern);
    // Every text starting with the prefix (ASCII letters folded) sorts from it to just before the
    // prefix with its last character raised.
    QString upper = prefix;
    upper.back() = QChar(upper.back().unicode() + 1);
    return SqlFragment(columnSql + QStringLiteral(" >= ? COLLATE NOCASE AND ") + columnSql +
                           QStringLiteral(" < ? COLLATE NOCASE AND jetlike(?, ") + columnSql + QStringLiteral(")"),
                       {prefix, upper, pattern});
}

} // namespace platform::engine
