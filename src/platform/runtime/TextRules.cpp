/*
 * Works on QString by index of UTF-16 code units, so surrogate halves are paired up here before a
 * character is judged or counted. The functions share no state and leave their input unchanged. An
 * index that glText_FirstRefused returns can go straight to gsText_CharacterAt, which answers its
 * -1 with an empty text.
 */
#include "platform/runtime/TextRules.h"

#include <QTextBoundaryFinder>

namespace platform::runtime {

QString gsText_CutToWidth(const QString& text, qsizetype width)
{
    if (text.size() <= width)
        return text;
    if (width <= 0)
        return QString();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // With "e" followed by a combining acute and a width of 1, position 1 lies inside the
    // grapheme, so the cut moves back to 0 and the result is empty.
    graphemes.setPosition(width);
    qsizetype cut = width;
    if (!graphemes.isAtBoundary()) {
        cut = graphemes.toPreviousBoundary();
        if (cut < 0)
            cut = 0;
    }
    // Surrogates never part, whatever the boundary rules say of them.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

QString gsText_WithoutSplitHalves(const QString& text)
{
    const auto pairedAt = [&](qsizetype i) {
        const QChar c = text.at(i);
        return c.isHighSurrogate() ? i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                                   : i > 0 && text.at(i - 1).isHighSurrogate();
    };
    QString whole;
    whole.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isSurrogate() || pairedAt(i))
            whole += text.at(i);
    }
    return whole.size() == text.size() ? text : whole;
}

qsizetype glText_FirstRefused(const QString& text, TextUse use)
{
    const bool stored = use == TextUse::Stored;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            continue; // printable ASCII, the common case: no look-up
        // A whole pair is judged by its code point; its halves would each be refused as surrogates
        // below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
            const QChar::Category category = QChar::category(code);
            if (category == QChar::Other_Format || QChar::isNonCharacter(code))
                return i;
            // Steps over the low half, which the loop would otherwise meet on its own and refuse.
            ++i;
            continue;
        }
        if (c.isSurrogate() || c.isNonCharacter())
            return i;
        // These five are control or format characters by category, so they must be let through
        // before the category is tested.
        if (stored && (c == u'\r' || c == u'\n' || c == u'\t' || c == QChar(0x200C) || c == QChar(0x200D)))
            continue;
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return i;
    }
    return -1;
}

QString gsText_CharacterAt(const QString& text, qsizetype at)
{
    if (at < 0 || at >= text.size())
        return QString();
    const QChar c = text.at(at);
    const char32_t code = c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()
                              ? QChar::surrogateToUcs4(c, text.at(at + 1))
                              : c.unicode();
    // One more than the characters before it; the low half of a pair is no character of its own.
    qsizetype position = 1;
    // For "A", U+1F600, "B" and an index of 3, the loop counts "A" and the high half but not the
    // low one, which gives "U+0042 at position 3".
    for (qsizetype i = 0; i < at; ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++position;
    }
    return QStringLiteral("U+%1 at position %2").arg(QString::number(code, 16).toUpper().rightJustified(4, u'0')).arg(position);
}

} // namespace platform::runtime
