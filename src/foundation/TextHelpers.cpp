/*
 * Small text functions, most of them leaving their argument untouched and returning a new string.
 * The tag functions share one search for an entry's start, and setting a tag is built on removing
 * it: the old entry is cut out and the new one appended at the end.
 */
#include "foundation/TextHelpers.h"

#include "platform/runtime/Format.h"

namespace zefra {

namespace {
const QString kTagOpen = QStringLiteral("|>");
const QString kTagClose = QStringLiteral("<|");

// Where the entry of the key starts, and where its value starts; -1 when missing.
qsizetype entryStart(const QString& tag, const QString& key, qsizetype* valueStart)
{
    // The opening mark and the equals sign are part of the search, so the key "Name" finds neither
    // "LastName=" nor "Names=".
    const QString head = kTagOpen + key + u'=';
    const qsizetype at = tag.indexOf(head, 0, Qt::CaseInsensitive);
    if (valueStart)
        *valueStart = at < 0 ? -1 : at + head.size();
    return at;
}
} // namespace

QString gsCrLf(int count)
{
    return QStringLiteral("\r\n").repeated(count < 1 ? 1 : count);
}

QString gsStrip_AtNull(const QString& text)
{
    const qsizetype at = text.indexOf(QChar(u'\0'));
    return at < 0 ? text : text.left(at);
}

QString gsStr_RemoveEach(QString text, const QStringList& pieces)
{
    for (const QString& piece : pieces) {
        if (piece.isEmpty())
            continue;
        // Searches what the earlier pieces left, so the order of the pieces can change the result.
        const qsizetype at = text.indexOf(piece, 0, Qt::CaseInsensitive);
        if (at >= 0)
            text.remove(at, piece.size());
    }
    return text;
}

QString gsSQL_DoubleApostrophes(const QString& text)
{
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    return out;
}

QString gsTrimBlanks(const QString& text)
{
    // For a text of blanks only, start runs up to end, the second loop does nothing and the result
    // is empty.
    qsizetype start = 0, end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    return text.mid(start, end - start);
}

QString gvTag_Obtain(const QString& tag, const QString& key)
{
    qsizetype valueStart = -1;
    if (entryStart(tag, key, &valueStart) < 0)
        return QString();
    // An entry that is never closed counts as missing, here and in gvTag_Remove.
    const qsizetype close = tag.indexOf(kTagClose, valueStart);
    if (close < 0)
        return QString();
    return tag.mid(valueStart, close - valueStart);
}

QString gvTag_Remove(const QString& tag, const QString& key)
{
    const QString whole = gsTrimBlanks(tag);
    qsizetype valueStart = -1;
    const qsizetype at = entryStart(tag, key, &valueStart);
    if (at < 0)
        return whole;
    const qsizetype close = tag.indexOf(kTagClose, valueStart);
    if (close < 0)
        return whole;
    // Blanks on both sides of the entry go with it: "a |>K=1<| b" without K becomes "ab".
    return gsTrimBlanks(tag.left(at)) + gsTrimBlanks(tag.mid(close + kTagClose.size()));
}

QString gvTag_Set(const QString& tag, const QString& key, const QVariant& value)
{
    return gsTrimBlanks(gvTag_Remove(tag, key)) + kTagOpen + key + u'=' + platform::runtime::format(value) + kTagClose;
}

} // namespace zefra
