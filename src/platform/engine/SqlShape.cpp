/*
 * Reads SQL text just far enough to tell where its parts stand, without a grammar or the schema.
 * Both analyses first cut the text into tokens, which carry their offsets and parenthesis depth,
 * and then walk them from the left. Depth 0 is the statement itself; anything deeper is a
 * subquery, a list or an argument. Each analysis fills its result as it goes and returns early at
 * the first form it does not handle, so keyable and understood are set only once the walk has got
 * through, and other fields may be filled without them.
 */
#include "platform/engine/SqlShape.h"

#include <QList>

namespace platform::engine::detail {

namespace {

// The offsets point into the original SQL, end exclusive, and still cover quotes or brackets, so
// that callers can cut or replace the very same stretch of text.
struct Token {
    enum Kind { Word, Quoted, String, Number, Punct, Param } kind;
    qsizetype begin;
    qsizetype end;
    QString text; // upper-cased word, unquoted identifier, or the character
    int depth;
};

// White space and comments yield no token, so neighbours in the list may stand apart in the text;
// where touching matters, end and begin must be compared.
QList<Token> tokenize(const QString& s)
{
    QList<Token> out;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const qsizetype e = s.indexOf(QStringLiteral("*/"), i + 2);
            // A comment left open runs to the end of the text.
            i = e < 0 ? n : e + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString text;
            qsizetype j = i + 1;
            while (j < n) {
                if (s[j] == close) {
                    // A doubled quote is one quote character of the content: 'it''s' gives the
                    // text it's. A bracketed name has no such escape and ends at its first "]".
                    if (close != QLatin1Char(']') && j + 1 < n && s[j + 1] == close) {
                        text += close;
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += s[j++];
            }
            // Without a closing quote the token takes the rest of the text, and qMin keeps its end
            // inside it.
            out.append({c == QLatin1Char('\'') ? Token::String : Token::Quoted, i, qMin(j + 1, n), text, depth});
            i = j + 1;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j] == QLatin1Char('$')))
                ++j;
            out.append({Token::Word, i, j, s.mid(i, j - i).toUpper(), depth});
            i = j;
        } else if (c.isDigit()) {
            // Letters and dots belong to the number, so 1.5, 0x1F and 1e5 are one token each.
            qsizetype j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('.')))
                ++j;
            out.append({Token::Number, i, j, s.mid(i, j - i), depth});
            i = j;
        } else if (c == QLatin1Char('?')) {
            // The digits stay in the token's text, by which analyzeWrite tells "?1" from a plain
            // "?".
            qsizetype j = i + 1;
            while (j < n && s[j].isDigit())
                ++j;
            out.append({Token::Param, i, j, s.mid(i, j - i), depth});
            i = j;
        } else {
            // Both parentheses carry the depth outside them, hence lowering before the append and
            // raising after it: in "f(a)" the tokens f, "(" and ")" have depth 0 and a has 1. The
            // searches for a closing parenthesis at depth 0 rely on this.
            if (c == QLatin1Char(')'))
                --depth;
            out.append({Token::Punct, i, i + 1, QString(c), depth});
            if (c == QLatin1Char('('))
                ++depth;
            ++i;
        }
    }
    return out;
}

// Words that may follow a table name without being its alias: "FROM t WHERE" has none, "FROM t x"
// has x. NOT is here for "NOT INDEXED". The word must come upper-cased, as tokens hold it; quoted
// names are not to be tested, since "order" in quotes is a name.
bool isClauseWord(const QString& w)
{
    static const QStringList words{
        QStringLiteral("WHERE"),     QStringLiteral("ORDER"),   QStringLiteral("GROUP"),  QStringLiteral("HAVING"),
        QStringLiteral("LIMIT"),     QStringLiteral("JOIN"),    QStringLiteral("INNER"),  QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),     QStringLiteral("FULL"),    QStringLiteral("CROSS"),  QStringLiteral("NATURAL"),
        QStringLiteral("OUTER"),     QStringLiteral("ON"),      QStringLiteral("USING"),  QStringLiteral("UNION"),
        QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),  QStringLiteral("WINDOW"), QStringLiteral("INDEXED"),
        QStringLiteral("NOT"),
    };
    return words.contains(w);
}

// "BY a, b ASC, [c]": the names; empty when a term is anything else (an expression, DESC, COLLATE).
QStringList plainOrderColumns(const QString& sql, const QList<Token>& t, qsizetype k)
{
    if (k >= t.size() || t[k].kind != Token::Word || t[k].text != u"BY")
        return {};
    QStringList columns;
    ++k;
    while (true) {
        if (k >= t.size() || !(t[k].kind == Token::Quoted || (t[k].kind == Token::Word && !isClauseWord(t[k].text))))
            return {};
        columns << (t[k].kind == Token::Word ? sql.mid(t[k].begin, t[k].end - t[k].begin) : t[k].text);
        ++k;
        if (k < t.size() && t[k].kind == Token::Word && t[k].text == u"ASC")
            ++k;
        if (k < t.size() && t[k].kind == Token::Punct && t[k].text == u",") {
            ++k;
            continue;
        }
        // The terms must reach the end of the text, save for one ";". In "BY t.a" the dot, and in
        // "BY a DESC" the word DESC, leads to the empty result instead.
        if (k == t.size() || (k + 1 == t.size() && t[k].kind == Token::Punct && t[k].text == u";"))
            return columns;
        return {};
    }
}

// Tokens [k, end) of a select list: only columns ("*", "t.*", "c", "t.c"), each perhaps with an
// alias ("AS a" or "a").
bool onlyColumns(const QList<Token>& t, qsizetype k, qsizetype end)
{
    // Both helpers test the index against end, so looking one or two tokens ahead never leaves the
    // select list.
    const auto name = [&](qsizetype i) { return i < end && (t[i].kind == Token::Word || t[i].kind == Token::Quoted); };
    const auto punct = [&](qsizetype i, char16_t c) { return i < end && t[i].kind == Token::Punct && t[i].text == QChar(c); };
    while (true) {
        if (punct(k, u'*')) {
            ++k;
        } else if (name(k) && punct(k + 1, u'.') && punct(k + 2, u'*')) {
            k += 3;
        } else if (name(k)) {
            if (punct(k + 1, u'.')) {
                if (!name(k + 2))
                    return false;
                k += 3;
            } else {
                ++k;
            }
            if (k < end && t[k].kind == Token::Word && t[k].text == u"AS") {
                if (!name(k + 1))
                    return false;
                k += 2;
            } else if (name(k)) {
                ++k;
            }
        } else {
            return false;
        }
        // For "t.c AS a, b" k goes from 0 to 3, over the alias to 5, past the comma to 6 and then
        // to 7, the end. In "a + 1" the "+" is no comma, so the list is refused.
        if (k == end)
            return true;
        if (!punct(k, u','))
            return false;
        ++k;
    }
}

} // namespace

namespace {

// A word is cut from the SQL again because its token text is upper-cased and the name's own
// spelling would be lost.
QString nameOf(const QString& sql, const Token& t)
{
    return t.kind == Token::Word ? sql.mid(t.begin, t.end - t.begin) : t.text;
}

bool isName(const Token& t) { return t.kind == Token::Word || t.kind == Token::Quoted; }
bool isPunct(const Token& t, char16_t c) { return t.kind == Token::Punct && t.text.size() == 1 && t.text.at(0) == c; }
bool isWord(const Token& t, const char* w) { return t.kind == Token::Word && t.text == QLatin1String(w); }

// "SET a = ?, b = ? + 1 ...": the placeholders of each assignment go into its column; returns the
// token after the assignments.
qsizetype readAssignments(const QString& sql, const QList<Token>& t, qsizetype k, const QList<qsizetype>& params,
                          QList<StoredParameter>& out)
{
    // Commas and clause words count only at the depth of the first token: in "a = max(?, 1), b =
    // ?" the comma inside max starts no new assignment.
    const int depth = k < t.size() ? t[k].depth : 0;
    QString column;
    bool atStart = true;
    for (; k < t.size(); ++k) {
        const Token& tok = t[k];
        if (tok.depth == depth && tok.kind == Token::Word &&
            (tok.text == u"FROM" || tok.text == u"WHERE" || tok.text == u"RETURNING" || tok.text == u"ORDER" || tok.text == u"LIMIT"))
            break;
        if (tok.depth == depth && isPunct(tok, u';'))
            break;
        if (tok.depth == depth && isPunct(tok, u',')) {
            atStart = true;
            continue;
        }
        // The first token of an assignment names the column; when it is no name, as the "(" of a
        // column list, the column stays empty.
        if (atStart) {
            column = isName(tok) ? nameOf(sql, tok) : QString();
            atStart = false;
        }
        // Depth does not matter here: the placeholder in "b = coalesce(?, 0)" goes to b too. The
        // caller has put the token index of each placeholder into params, so indexOf finds k and
        // gives its place among the bound values.
        if (tok.kind == Token::Param)
            out[params.indexOf(k)] = {true, column, -1};
    }
    return k;
}

} // namespace

// For "UPDATE t SET a = ?, b = ? + 1 WHERE id = ?" the placeholders are tokens 5, 9 and 15. The
// first two become stored in a and b; the third is never reached by the assignments and keeps its
// default, only read.
WriteShape analyzeWrite(const QString& sql)
{
    WriteShape shape;
    const QList<Token> t = tokenize(sql);
    if (t.isEmpty() || t[0].kind != Token::Word)
        return shape;
    const QString first = t[0].text;
    if (first != u"INSERT" && first != u"REPLACE" && first != u"UPDATE")
        return shape;
    QList<qsizetype> params;
    for (qsizetype k = 0; k < t.size(); ++k) {
        if (t[k].kind == Token::Param) {
            if (t[k].text != u"?")
                return shape; // numbered
            params << k;
        }
        // A named placeholder (":name", "@name", "$name") binds by name.
        if (k + 1 < t.size() && t[k].kind == Token::Punct && (t[k].text == u":" || t[k].text == u"@" || t[k].text == u"$") &&
            t[k + 1].kind == Token::Word && t[k + 1].begin == t[k].end)
            return shape;
    }
    // One entry for each placeholder, all unstored to begin with; the steps below mark only those
    // whose value goes into a column.
    shape.parameters.resize(params.size());
    qsizetype k = 1;
    // Passes over "OR REPLACE", "OR IGNORE" and the like, two tokens each.
    if (k + 1 < t.size() && isWord(t[k], "OR"))
        k += 2;
    if (first != u"UPDATE") {
        if (k >= t.size() || !isWord(t[k], "INTO"))
            return shape;
        ++k;
    }
    // The table, perhaps after its schema.
    if (k >= t.size() || !isName(t[k]))
        return shape;
    shape.table = nameOf(sql, t[k]);
    ++k;
    if (k + 1 < t.size() && isPunct(t[k], u'.') && isName(t[k + 1])) {
        shape.table = nameOf(sql, t[k + 1]);
        k += 2;
    }
    if (first == u"UPDATE") {
        // An alias or other words may stand between the table and SET, so they are skipped rather
        // than read.
        while (k < t.size() && !(t[k].depth == 0 && isWord(t[k], "SET")))
            ++k;
        if (k >= t.size())
            return shape;
        readAssignments(sql, t, k + 1, params, shape.parameters);
        shape.understood = true;
        return shape;
    }
    if (k + 1 < t.size() && isWord(t[k], "AS") && isName(t[k + 1]))
        k += 2;
    QStringList columns;
    if (k < t.size() && isPunct(t[k], u'(')) {
        // The depth test finds the parenthesis that closes this list, and the step after the loop
        // passes it.
        for (++k; k < t.size() && !(t[k].depth == 0 && isPunct(t[k], u')')); ++k)
            if (isName(t[k]))
                columns << nameOf(sql, t[k]);
        ++k;
    }
    // With the columns (a, b) item 1 gives the name b; without a column list it gives place 1.
    // Items count from 0.
    const auto into = [&columns](int item) {
        return item < columns.size() ? StoredParameter{true, columns.at(item), -1} : StoredParameter{true, QString(), item};
    };
    if (k < t.size() && isWord(t[k], "VALUES")) {
        int item = 0;
        for (++k; k < t.size(); ++k) {
            const Token& tok = t[k];
            // An opening parenthesis at depth 0 starts a new row, so the second row of "VALUES (?,
            // ?), (?, ?)" goes to the same columns as the first.
            if (tok.depth == 0) {
                if (isPunct(tok, u'('))
                    item = 0;
                else if (tok.kind == Token::Word && tok.text == u"ON") // ON CONFLICT ... DO UPDATE SET
                    break;
                continue;
            }
            // Only commas directly inside the row part its items: in "(max(?, 1), ?)" the first
            // placeholder belongs to item 0 and the second to item 1.
            if (tok.depth == 1 && isPunct(tok, u','))
                ++item;
            else if (tok.kind == Token::Param)
                shape.parameters[params.indexOf(k)] = into(item);
        }
    } else if (k < t.size() && isWord(t[k], "SELECT")) {
        int item = 0;
        for (++k; k < t.size(); ++k) {
            const Token& tok = t[k];
            // What follows the select list is only read, so its placeholders stay unstored.
            if (tok.depth == 0 && (isWord(tok, "FROM") || isWord(tok, "WHERE") || isWord(tok, "GROUP") || isWord(tok, "ORDER") ||
                                   isWord(tok, "LIMIT") || isWord(tok, "UNION") || isPunct(tok, u';')))
                break;
            if (tok.depth == 0 && isPunct(tok, u','))
                ++item;
            else if (tok.kind == Token::Param)
                shape.parameters[params.indexOf(k)] = into(item);
        }
    } else if (!(k < t.size() && isWord(t[k], "DEFAULT"))) {
        // Any other source of rows is left as not understood; otherwise its placeholders would
        // pass for values that are only read.
        return shape;
    }
    // An upsert's assignments store their values as an UPDATE's do.
    for (; k < t.size(); ++k) {
        if (t[k].depth == 0 && isWord(t[k], "SET")) {
            readAssignments(sql, t, k + 1, params, shape.parameters);
            break;
        }
    }
    shape.understood = true;
    return shape;
}

// For "SELECT a FROM t x WHERE b = 1" the select list is 7 to 9, up to the FROM keyword, the table
// token 14 to 15, and afterTable is 17, behind the alias.
SqlShape analyzeSql(const QString& sql)
{
    SqlShape shape;
    const QList<Token> t = tokenize(sql);
    if (t.isEmpty())
        return shape;
    if (t.size() == 1 && (t[0].kind == Token::Word || t[0].kind == Token::Quoted)) {
        shape.bareName = true;
        shape.table = t[0].kind == Token::Word ? sql.mid(t[0].begin, t[0].end - t[0].begin) : t[0].text;
        return shape;
    }
    if (t[0].kind == Token::Word)
        shape.firstWord = t[0].text;
    if (shape.firstWord != u"SELECT")
        return shape;

    qsizetype i = 1;
    if (i < t.size() && t[i].kind == Token::Word && t[i].text == u"ALL")
        ++i;
    // A DISTINCT row can stand for several rows of the table, so it has no single key.
    if (i < t.size() && t[i].kind == Token::Word && t[i].text == u"DISTINCT")
        return shape;
    shape.selectBegin = i < t.size() ? t[i].begin : sql.size();

    qsizetype from = -1;
    QStringList aliases;
    // Only a FROM at depth 0 is the statement's own: "SELECT (SELECT max(x) FROM u) AS m FROM t"
    // stops at the second one, with M among the aliases.
    for (qsizetype k = i; k < t.size(); ++k) {
        if (t[k].depth != 0)
            continue;
        if (t[k].kind == Token::Word && t[k].text == u"FROM") {
            from = k;
            break;
        }
        if (t[k].kind == Token::Word && t[k].text == u"AS" && k + 1 < t.size())
            aliases << t[k + 1].text.toUpper();
    }
    if (from < 0)
        return shape;
    // Placeholders in subqueries of the select list count too.
    for (qsizetype k = i; k < from; ++k) {
        if (t[k].kind == Token::Param)
            ++shape.selectParams;
    }
    shape.selectEnd = t[from].begin;
    shape.fromBegin = t[from].begin;
    shape.plainSelectList = onlyColumns(t, i, from);

    qsizetype k = from + 1;
    if (k >= t.size() || (t[k].kind != Token::Word && t[k].kind != Token::Quoted))
        return shape;
    if (k + 1 < t.size() && t[k + 1].kind == Token::Punct && t[k + 1].text == u".")
        return shape; // a schema-qualified name is not keyed
    shape.table = t[k].kind == Token::Word ? sql.mid(t[k].begin, t[k].end - t[k].begin) : t[k].text;
    shape.tableBegin = t[k].begin;
    shape.tableEnd = t[k].end;
    ++k;
    if (k < t.size() && t[k].kind == Token::Word && t[k].text == u"AS")
        ++k;
    if (k < t.size() && ((t[k].kind == Token::Word && !isClauseWord(t[k].text)) || t[k].kind == Token::Quoted)) {
        shape.alias = t[k].kind == Token::Word ? sql.mid(t[k].begin, t[k].end - t[k].begin) : t[k].text;
        ++k;
    }
    shape.afterTable = t[k - 1].end;
    bool inOrder = false;
    qsizetype orderToken = -1;
    bool inFrom = true; // a comma or parenthesis there would mean a second table
    for (; k < t.size(); ++k) {
        const Token& tok = t[k];
        if (tok.depth != 0)
            continue;
        if (inFrom && tok.kind == Token::Punct && (tok.text == u"," || tok.text == u"("))
            return shape;
        if (tok.kind == Token::Word) {
            const QString& w = tok.text;
            // From here on a comma at depth 0 separates sort terms or LIMIT values, no longer
            // tables.
            if (w == u"WHERE" || w == u"ORDER" || w == u"LIMIT")
                inFrom = false;
            // Returning leaves keyable false, although the table and its offsets are filled by
            // now.
            if (w == u"JOIN" || w == u"GROUP" || w == u"HAVING" || w == u"UNION" || w == u"INTERSECT" ||
                w == u"EXCEPT" || w == u"WINDOW" || w == u"INDEXED")
                return shape;
            if (w == u"ORDER") {
                inOrder = true;
                shape.hasOrder = true;
                shape.orderBegin = tok.begin;
                orderToken = k;
            } else if (w == u"LIMIT") {
                inOrder = false;
                shape.hasLimit = true;
            }
            else if (inOrder && aliases.contains(w))
                shape.orderNeedsList = true;
        } else if (tok.kind == Token::Quoted && inOrder && aliases.contains(tok.text.toUpper())) {
            shape.orderNeedsList = true;
        } else if (tok.kind == Token::Number && inOrder) {
            // Any number at depth 0 counts as a position, so "ORDER BY a + 1" sets this as "ORDER
            // BY 2" does.
            shape.orderNeedsList = true;
        }
    }
    shape.keyable = true;
    if (orderToken >= 0 && !shape.hasLimit && !shape.orderNeedsList)
        shape.orderColumns = plainOrderColumns(sql, t, orderToken + 1);
    return shape;
}

} // namespace platform::engine::detail
