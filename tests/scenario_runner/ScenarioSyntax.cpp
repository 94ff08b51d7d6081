/*
 * Holds the text rules of scenarios: splitting a line into words and quoted texts, reading control
 * addresses, key strings and truth words, and comparing captions. The functions keep no state
 * beyond constants built on first use, and the parsers report bad input through an error text or
 * nullopt instead of throwing. Each works on one text at a time and knows nothing of windows or
 * steps.
 */
#include "scenario_runner/ScenarioSyntax.h"

#include <QHash>
#include <QRegularExpression>

namespace zefra::scenario {

// Walks the line once from left to right: set a.b "x y" # note gives set, a.b and a quoted x y. A
// bad line returns an error and no arguments, which tells it from a blank or comment line, where
// both are empty.
SplitResult splitLine(const QString& line)
{
    SplitResult out;
    int i = 0;
    const int n = static_cast<int>(line.size());
    while (i < n) {
        const QChar c = line.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Tested only where a word could begin, so a#1 stays one word.
        if (c == u'#')
            break;
        Arg arg;
        if (c == u'"') {
            // Kept with the text because a quoted word must not pass for a step name or keyword,
            // and so that "" still counts as an argument.
            arg.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar q = line.at(i);
                if (q == u'"') {
                    closed = true;
                    ++i;
                    break;
                }
                // A known escape becomes one character and an unknown one stays as written: \d
                // remains \d, but \n turns into a line break, so a path such as C:\new needs its
                // backslash doubled.
                if (q == u'\\' && i + 1 < n) {
                    const QChar e = line.at(i + 1);
                    switch (e.unicode()) {
                    case u'"': arg.text += u'"'; break;
                    case u'\\': arg.text += u'\\'; break;
                    case u'n': arg.text += u'\n'; break;
                    case u'r': arg.text += u'\r'; break;
                    case u't': arg.text += u'\t'; break;
                    default: arg.text += q; arg.text += e; break;
                    }
                    i += 2;
                    continue;
                }
                arg.text += q;
                ++i;
            }
            if (!closed) {
                out.error = QStringLiteral("unclosed quote");
                out.args.clear();
                return out;
            }
            // "ab"c is refused at column 5 rather than split into two arguments. A # may follow
            // the quote directly and begins a comment.
            if (i < n && !line.at(i).isSpace() && line.at(i) != u'#') {
                out.error = QStringLiteral("text right after a closing quote (column %1)").arg(i + 1);
                out.args.clear();
                return out;
            }
        } else {
            while (i < n && !line.at(i).isSpace()) {
                // ab"c is refused at column 3. Backslashes are plain characters in a bare word.
                if (line.at(i) == u'"') {
                    out.error = QStringLiteral("quote inside a word (column %1)").arg(i + 1);
                    out.args.clear();
                    return out;
                }
                arg.text += line.at(i);
                ++i;
            }
        }
        out.args << arg;
    }
    return out;
}

QString expandInstall(const QString& text, const QString& installDir)
{
    if (!text.contains(QLatin1String("$INSTALL")))
        return text;
    QString out = text;
    out.replace(QLatin1String("$INSTALL"), installDir);
    return out;
}

// An index of 0 still counts as an index and gives name(0); a control without one gives the bare
// name.
QString ControlPath::controlName() const
{
    return index ? QStringLiteral("%1(%2)").arg(control).arg(*index) : control;
}

// Writes the form that parseControlPath reads, leaving out the parts that are empty.
QString ControlPath::text() const
{
    QString out = window;
    if (!control.isEmpty())
        out += u'.' + controlName();
    if (!key.isEmpty())
        out += u':' + key;
    return out;
}

// Accepts window, window.control and window.control(2), the last two also with a key. In
// frmA.lst(2):x:y the key is x:y, since what follows the first colon belongs to it.
std::optional<ControlPath> parseControlPath(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^([A-Za-z_][A-Za-z0-9_]*)(?:\.([A-Za-z_][A-Za-z0-9_]*)(?:\((\d+)\))?)?(?::(.+))?$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    ControlPath p;
    p.window = m.captured(1);
    p.control = m.captured(2);
    // Without parentheses the group is unset and index stays empty, which is not the same as index
    // 0.
    if (m.hasCaptured(3) && !m.captured(3).isEmpty())
        p.index = m.captured(3).toInt();
    p.key = m.captured(4);
    // The pattern by itself lets a key follow a bare window name, so frmA:x is turned down here.
    if (!p.key.isEmpty() && p.control.isEmpty())
        return std::nullopt;
    return p;
}

QString normalizeBreaks(const QString& text)
{
    QString out = text;
    // Pairs go first: replacing the lone \r first would turn one \r\n into two line breaks.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

QString stripAccessKeys(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&') {
            // A doubled & stands for one real character and a single one only marks the access
            // key: &Save gives Save, and A && B gives A & B. Skipping the second & keeps it from
            // being read as a marker.
            if (i + 1 < caption.size() && caption.at(i + 1) == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += caption.at(i);
    }
    return out;
}

// Only the shown caption loses its markers, so the wanted text is written as it appears on screen:
// Save matches &Save, but &Save does not. Case counts.
bool sameCaption(const QString& shown, const QString& wanted)
{
    return normalizeBreaks(stripAccessKeys(shown)) == normalizeBreaks(wanted);
}

namespace {

const QHash<QString, int>& namedKeys()
{
    static const QHash<QString, int> keys = [] {
        QHash<QString, int> k{
            {QStringLiteral("enter"), Qt::Key_Return},   {QStringLiteral("return"), Qt::Key_Return},
            {QStringLiteral("tab"), Qt::Key_Tab},        {QStringLiteral("esc"), Qt::Key_Escape},
            {QStringLiteral("escape"), Qt::Key_Escape},  {QStringLiteral("del"), Qt::Key_Delete},
            {QStringLiteral("delete"), Qt::Key_Delete},  {QStringLiteral("bs"), Qt::Key_Backspace},
            {QStringLiteral("backspace"), Qt::Key_Backspace}, {QStringLiteral("ins"), Qt::Key_Insert},
            {QStringLiteral("insert"), Qt::Key_Insert},  {QStringLiteral("up"), Qt::Key_Up},
            {QStringLiteral("down"), Qt::Key_Down},      {QStringLiteral("left"), Qt::Key_Left},
            {QStringLiteral("right"), Qt::Key_Right},    {QStringLiteral("pgup"), Qt::Key_PageUp},
            {QStringLiteral("pgdn"), Qt::Key_PageDown},  {QStringLiteral("home"), Qt::Key_Home},
            {QStringLiteral("end"), Qt::Key_End},        {QStringLiteral("space"), Qt::Key_Space},
        };
        // Counts from Key_F1, so f5 gives Key_F1 + 4, which is Key_F5.
        for (int f = 1; f <= 12; ++f)
            k.insert(QStringLiteral("f%1").arg(f), Qt::Key_F1 + f - 1);
        return k;
    }();
    return keys;
}

// Reads the text between the braces: what follows the last + is the key, and the parts before it
// must be shift, ctrl or alt in any case. An unknown modifier or key gives nullopt.
std::optional<KeyStroke> parseNamedKey(const QString& body)
{
    KeyStroke stroke;
    QStringList parts = body.split(u'+');
    // "{Ctrl++}" would split into empties: take a trailing "+" as the key itself.
    QString keyName = parts.takeLast();
    // Ctrl++ splits into Ctrl and two empty parts; one is dropped, the other becomes the + key,
    // and Ctrl remains as the modifier.
    if (keyName.isEmpty() && !parts.isEmpty() && parts.last().isEmpty()) {
        parts.removeLast();
        keyName = QStringLiteral("+");
    }
    for (const QString& mod : parts) {
        const QString m = mod.toLower();
        if (m == u"shift")
            stroke.modifiers |= Qt::ShiftModifier;
        else if (m == u"ctrl")
            stroke.modifiers |= Qt::ControlModifier;
        else if (m == u"alt")
            stroke.modifiers |= Qt::AltModifier;
        else
            return std::nullopt;
    }
    const auto it = namedKeys().constFind(keyName.toLower());
    if (it != namedKeys().constEnd()) {
        stroke.key = it.value();
        return stroke;
    }
    if (keyName.size() == 1) {
        const QChar ch = keyName.at(0);
        // Letters map by their upper-case form, so c and C both give Key_A + 2, which is Key_C.
        stroke.key = ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - u'A') : ch.unicode();
        if (ch.isDigit())
            stroke.key = Qt::Key_0 + (ch.unicode() - u'0');
        // With Ctrl or Alt a letter is a command key, not text.
        if (!(stroke.modifiers & (Qt::ControlModifier | Qt::AltModifier)))
            stroke.text = keyName;
        return stroke;
    }
    return std::nullopt;
}

} // namespace

// Turns a string into strokes in order: ab{Enter} gives a, b and Return. One bad brace group
// discards the strokes read before it, so a caller does not get half a sequence.
KeysResult parseKeys(const QString& keys)
{
    KeysResult out;
    int i = 0;
    while (i < keys.size()) {
        const QChar c = keys.at(i);
        if (c == u'{') {
            // "{}}" is a closing brace typed; otherwise the name runs to the next "}".
            int close = keys.indexOf(u'}', i + 2);
            if (i + 1 < keys.size() && keys.at(i + 1) != u'}')
                close = keys.indexOf(u'}', i + 1);
            if (close < 0) {
                out.error = QStringLiteral("unclosed { in keys");
                out.keys.clear();
                return out;
            }
            const QString body = keys.mid(i + 1, close - i - 1);
            const std::optional<KeyStroke> stroke = parseNamedKey(body);
            if (!stroke) {
                out.error = QStringLiteral("unknown key {%1}").arg(body);
                out.keys.clear();
                return out;
            }
            out.keys << *stroke;
            i = close + 1;
            continue;
        }
        KeyStroke plain;
        // An ordinary character carries only its text; line breaks and tabs are replaced by
        // strokes with a key code and no text.
        plain.text = c;
        if (c == u'\n' || c == u'\r')
            plain = KeyStroke{Qt::Key_Return, {}, {}};
        else if (c == u'\t')
            plain = KeyStroke{Qt::Key_Tab, {}, {}};
        out.keys << plain;
        ++i;
    }
    return out;
}

// Ignores case and surrounding spaces. Other texts, 1 included, give nullopt, so a caller can tell
// a wrong word from false.
std::optional<bool> parseBool(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"-1" || t == u"yes" || t == u"on")
        return true;
    if (t == u"false" || t == u"0" || t == u"no" || t == u"off")
        return false;
    return std::nullopt;
}

} // namespace zefra::scenario
