#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace platform::engine {

// A piece of SQL: text with "?" placeholders plus the values bound to them, in order. Values never
// go into the text; fragments join into conditions and whole statements.
class SqlFragment {
public:
    SqlFragment() = default;
    SqlFragment(const char* text) : mText(QString::fromUtf8(text)) {} // NOLINT: literal SQL reads naturally
    SqlFragment(const char* text, QVariantList values) : mText(QString::fromUtf8(text)), mValues(std::move(values)) {}
    explicit SqlFragment(QString text, QVariantList values = {}) : mText(std::move(text)), mValues(std::move(values)) {}

    const QString& text() const { return mText; }
    const QVariantList& values() const { return mValues; }
    bool isEmpty() const { return mText.trimmed().isEmpty(); }

    SqlFragment& operator+=(const SqlFragment& other);
    SqlFragment& append(const QString& text); // code text only, never data
    SqlFragment& bind(const QVariant& value); // appends "?" and its value

    friend SqlFragment operator+(SqlFragment a, const SqlFragment& b) { return a += b; }

    // The parts joined by the separator; empty parts are left out.
    static SqlFragment join(const QList<SqlFragment>& parts, const QString& separator);
    // "(a) AND (b) ..." of the non-empty parts.
    static SqlFragment allOf(const QList<SqlFragment>& parts);
    static SqlFragment anyOf(const QList<SqlFragment>& parts);

private:
    QString mText;
    QVariantList mValues;
};

// An identifier written between double quotes, quotes inside doubled. Names from data must first be
// checked against the schema (Database::checkTable, Database::checkColumn).
QString quoteIdentifier(const QString& name);

// Jet LIKE patterns: "*" any run, "?" one character, "#" one digit, "[abc]", "[a-z]", "[!abc]" one
// character of (or not of) a set; everything else, "%" and "_" included, matches only itself.
// Letters compare without regard to case. The same matching is the SQL function jetlike(pattern, value).
bool jetLikeMatch(const QString& pattern, const QString& value);
// A pattern that matches exactly the given text (its wildcard characters bracketed).
QString jetLikeEscape(const QString& text);
// "jetlike(?, <column>)" bound to the pattern: a condition on a column (code text or a checked name).
SqlFragment jetLike(const QString& columnSql, const QString& pattern);
// The same for a text column: a literal start of the pattern ("Smi*") also bounds the column as a
// range, so that an index of the column serves. Only for text columns: a number compares as a number.
SqlFragment jetLikeText(const QString& columnSql, const QString& pattern);

} // namespace platform::engine
