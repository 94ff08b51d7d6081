/*
 * Turns a string in key notation into synchronous Qt key events, read left to right in one pass.
 * Modifier characters add to a held set, which goes out with each following key until a single key
 * or the end of a group releases it. Braced names are looked up in a table, and other characters
 * become a key code plus their text.
 */
#include "platform/ui/SendKeys.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace platform::ui {

namespace {

Qt::Key mKeyOf(const QString& name)
{
    static const QHash<QString, Qt::Key> keys = {
        {QStringLiteral("DOWN"), Qt::Key_Down},   {QStringLiteral("UP"), Qt::Key_Up},
        {QStringLiteral("LEFT"), Qt::Key_Left},   {QStringLiteral("RIGHT"), Qt::Key_Right},
        {QStringLiteral("ENTER"), Qt::Key_Return}, {QStringLiteral("ESC"), Qt::Key_Escape},
        {QStringLiteral("TAB"), Qt::Key_Tab},     {QStringLiteral("HOME"), Qt::Key_Home},
        {QStringLiteral("END"), Qt::Key_End},
    };
    // The lookup ignores case; an unlisted name gives Key_unknown, which the caller still sends.
    return keys.value(name.toUpper(), Qt::Key_unknown);
}

void mSendKey(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

void gSendKeys(QWidget* window, const QString& keys)
{
    Qt::KeyboardModifiers held;
    // Worked out again for each key, since handling one key, such as {TAB}, may move the focus
    // before the next.
    const auto target = [window] {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->window() == window ? focus : window;
    };
    const auto modifierKey = [](QChar c) {
        return c == u'%' ? std::pair{Qt::AltModifier, Qt::Key_Alt}
               : c == u'^' ? std::pair{Qt::ControlModifier, Qt::Key_Control}
                           : std::pair{Qt::ShiftModifier, Qt::Key_Shift};
    };
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys.at(i);
        if (c == u'%' || c == u'^' || c == u'+') {
            const auto [modifier, key] = modifierKey(c);
            // Added before the press is built, so the press already carries its own modifier; the
            // releases clear it first.
            held |= modifier;
            QKeyEvent press(QEvent::KeyPress, key, held);
            QCoreApplication::sendEvent(target(), &press);
            // With a group in parentheses the key is held for the whole group.
            if (i + 1 < keys.size() && keys.at(i + 1) == u'(') {
                const qsizetype close = keys.indexOf(u')', i + 2);
                // For "%(AB)" i is 0 and close is 4, so mid(2, 2) gives "AB". Without a closing
                // parenthesis the group runs to the end of the string.
                const QString group = keys.mid(i + 2, close < 0 ? -1 : close - i - 2);
                for (const QChar g : group)
                    mSendKey(target(), QKeySequence(QString(g)).isEmpty() ? 0 : QKeySequence(QString(g))[0].key(),
                             QString(g), held);
                i = close < 0 ? keys.size() : close;
                held &= ~modifier;
                QKeyEvent release(QEvent::KeyRelease, key, held);
                QCoreApplication::sendEvent(target(), &release);
            }
            // Skips the release loop below, so modifiers add up: "^+{END}" sends End with both
            // Ctrl and Shift.
            continue;
        }
        if (c == u'{') {
            const qsizetype close = keys.indexOf(u'}', i + 1);
            const QString name = keys.mid(i + 1, close < 0 ? -1 : close - i - 1);
            mSendKey(target(), mKeyOf(name), QString(), held);
            // Leaves i on the closing brace for the loop's increment to step past; an unclosed
            // name ends the loop.
            i = close < 0 ? keys.size() : close;
        } else {
            mSendKey(target(), QKeySequence(QString(c).toUpper())[0].key(), QString(c), held);
        }
        // A modifier written before one key holds for that key only.
        for (const QChar m : {u'%', u'^', u'+'}) {
            const auto [modifier, key] = modifierKey(m);
            if (held & modifier) {
                held &= ~modifier;
                QKeyEvent release(QEvent::KeyRelease, key, held);
                QCoreApplication::sendEvent(target(), &release);
            }
        }
    }
}

} // namespace platform::ui
