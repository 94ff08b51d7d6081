#include "platform/ui/MaskedEdit.h"

#include "platform/runtime/Format.h"
#include "platform/ui/Prompts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

namespace platform::ui {

InputMask::InputMask(const QString& mask, QChar promptChar) : mMask(mask), mPrompt(promptChar)
{
    Case caseConv = Keep;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        Slot slot;
        slot.caseConv = caseConv;
        switch (c.unicode()) {
        case '#': slot.kind = Digit; break;
        case '9': slot.kind = DigitOrBlank; break;
        case '?': slot.kind = Letter; break;
        case 'A': slot.kind = AlphaNum; break;
        case 'a': slot.kind = AlphaNumOrBlank; break;
        case '&': slot.kind = AnyChar; break;
        case 'C': slot.kind = AnyOrBlank; break;
        case '>': caseConv = Upper; continue;
        case '<': caseConv = Lower; continue;
        case '\\':
            if (++i >= mask.size())
                continue;
            slot.literal = mask.at(i);
            break;
        default: slot.literal = c; break;
        }
        mSlots.append(slot);
    }
}

bool InputMask::accepts(int pos, QChar ch, QChar* out) const
{
    if (pos < 0 || pos >= length())
        return false;
    const Slot& s = mSlots.at(pos);
    bool ok = false;
    switch (s.kind) {
    case Literal: return false;
    case Digit: ok = ch.isDigit(); break;
    case DigitOrBlank: ok = ch.isDigit() || ch == QLatin1Char(' '); break;
    case Letter: ok = ch.isLetter(); break;
    case AlphaNum: ok = ch.isLetterOrNumber(); break;
    case AlphaNumOrBlank: ok = ch.isLetterOrNumber() || ch == QLatin1Char(' '); break;
    case AnyChar:
    case AnyOrBlank: ok = ch.isPrint(); break;
    }
    if (ok && out)
        *out = s.caseConv == Upper ? ch.toUpper() : s.caseConv == Lower ? ch.toLower() : ch;
    return ok;
}

bool InputMask::optional(int pos) const
{
    const Kind k = mSlots.at(pos).kind;
    return k == Literal || k == DigitOrBlank || k == AlphaNumOrBlank || k == AnyOrBlank;
}

QString InputMask::emptyText() const
{
    QString t;
    t.reserve(length());
    for (const Slot& s : mSlots)
        t.append(s.kind == Literal ? s.literal : mPrompt);
    return t;
}

QString InputMask::apply(const QString& input, bool* ok) const
{
    bool fits = true;
    QString t = emptyText();
    bool positional = input.size() == length();
    for (int i = 0; positional && i < length(); ++i) {
        if (isLiteral(i) && input.at(i) != mSlots.at(i).literal)
            positional = false;
    }
    if (positional) {
        for (int i = 0; i < length(); ++i) {
            const QChar c = input.at(i);
            QChar conv;
            if (isLiteral(i) || c == mPrompt || (c == QLatin1Char(' ') && mPrompt != QLatin1Char(' ') && !accepts(i, c)))
                continue;
            if (accepts(i, c, &conv))
                t[i] = conv;
            else
                fits = false;
        }
    } else {
        int from = 0; // the first mask position not yet passed
        for (const QChar c : input) {
            const int pos = nextSlot(from);
            QChar conv;
            if (pos >= 0 && accepts(pos, c, &conv)) {
                t[pos] = conv;
                from = pos + 1;
                continue;
            }
            // A literal of the input moves to the same literal of the mask.
            int j = from;
            while (j < length() && !(isLiteral(j) && mSlots.at(j).literal == c))
                ++j;
            if (j < length()) {
                from = j + 1;
            } else if (pos >= 0 && (c == mPrompt || c == QLatin1Char(' '))) {
                from = pos + 1;
            } else {
                fits = false;
            }
        }
    }
    if (ok)
        *ok = fits;
    return t;
}

QString InputMask::clipText(const QString& text) const
{
    QString t;
    for (int i = 0; i < length() && i < text.size(); ++i) {
        if (!isLiteral(i) && text.at(i) != mPrompt)
            t.append(text.at(i));
    }
    return t;
}

bool InputMask::isComplete(const QString& text) const
{
    for (int i = 0; i < length(); ++i) {
        if (!optional(i) && (i >= text.size() || text.at(i) == mPrompt))
            return false;
    }
    return true;
}

bool InputMask::isBlank(const QString& text) const
{
    for (int i = 0; i < length() && i < text.size(); ++i) {
        if (!isLiteral(i) && text.at(i) != mPrompt && text.at(i) != QLatin1Char(' '))
            return false;
    }
    return true;
}

int InputMask::nextSlot(int pos) const
{
    for (int i = std::max(0, pos); i < length(); ++i) {
        if (!isLiteral(i))
            return i;
    }
    return -1;
}

int InputMask::previousSlot(int pos) const
{
    for (int i = std::min(pos, length() - 1); i >= 0; --i) {
        if (!isLiteral(i))
            return i;
    }
    return -1;
}

MaskedEdit::MaskedEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (mMask.isEmpty()) {
            mValue = t;
            changed();
        }
    });
}

void MaskedEdit::setMask(const QString& mask)
{
    const QString old = clipText();
    mMask = InputMask(mask, mMask.promptChar());
    mValue = mMask.isEmpty() ? old : mMask.apply(old);
    show(0);
}

void MaskedEdit::setFormat(const QString& format)
{
    mFormat = format;
    show();
}

void MaskedEdit::setPromptChar(QChar prompt)
{
    const QString old = clipText();
    mMask = InputMask(mMask.mask(), prompt);
    if (!mMask.isEmpty())
        mValue = mMask.apply(old);
    show();
}

void MaskedEdit::setMaskedText(const QString& text)
{
    const QString fitted = mMask.isEmpty() ? text : mMask.apply(text);
    if (fitted == mValue && QLineEdit::text() == (hasFocus() ? mValue : formattedText()))
        return;
    mValue = fitted;
    show(0);
    changed();
}

QString MaskedEdit::clipText() const { return mMask.isEmpty() ? mValue : mMask.clipText(mValue); }

QString MaskedEdit::formattedText() const
{
    if (mFormat.isEmpty() || (!mMask.isEmpty() && (!mMask.isComplete(mValue) || mMask.isBlank(mValue))))
        return mValue;
    if (mMask.isEmpty() && mValue.isEmpty())
        return mValue;
    return runtime::format(mValue, mFormat);
}

void MaskedEdit::show(int cursor)
{
    const QString shown = hasFocus() ? mValue : formattedText();
    if (QLineEdit::text() != shown) {
        const int old = cursorPosition();
        QLineEdit::setText(shown);
        setCursorPosition(cursor >= 0 ? cursor : std::min(old, static_cast<int>(shown.size())));
    } else if (cursor >= 0) {
        setCursorPosition(cursor);
    }
}

void MaskedEdit::changed() { emit maskedTextChanged(mValue); }

bool MaskedEdit::typeChar(QChar ch)
{
    int pos = cursorPosition();
    if (hasSelectedText()) {
        pos = selectionStart();
        clearSlots(pos, pos + static_cast<int>(selectedText().size()));
    }
    int slot = mMask.nextSlot(pos);
    // A typed literal moves past the literal due next.
    if (slot > pos || slot < 0) {
        for (int i = pos; i < (slot < 0 ? mMask.length() : slot); ++i) {
            if (mMask.isLiteral(i) && mValue.at(i) == ch) {
                show(i + 1);
                return true;
            }
        }
    }
    QChar conv;
    if (slot < 0 || !mMask.accepts(slot, ch, &conv)) {
        // The caret has already moved past the literals after a slot: typing one of them is
        // taken as read ("06/16/2024", "555-1234").
        for (int i = std::min(pos, mMask.length()) - 1; i >= 0 && mMask.isLiteral(i); --i) {
            if (mValue.at(i) == ch)
                return true;
        }
        beep();
        return false;
    }
    mValue[slot] = conv;
    const int next = mMask.nextSlot(slot + 1);
    show(next < 0 ? mMask.length() : next);
    changed();
    return true;
}

void MaskedEdit::clearSlots(int from, int to)
{
    for (int i = from; i < to && i < mMask.length(); ++i) {
        if (!mMask.isLiteral(i))
            mValue[i] = mMask.promptChar();
    }
}

int MaskedEdit::typingPosition() const
{
    int after = 0;
    for (int i = 0; i < mMask.length() && i < mValue.size(); ++i) {
        if (!mMask.isLiteral(i) && mValue.at(i) != mMask.promptChar())
            after = i + 1;
    }
    const int next = mMask.nextSlot(after);
    return next < 0 ? mMask.length() : next;
}

void MaskedEdit::moveAfterTyped()
{
    deselect();
    if (mMask.isEmpty()) {
        end(false);
        return;
    }
    setCursorPosition(typingPosition());
}

void MaskedEdit::placeOnEntering()
{
    for (int i = 0; i < mMask.length() && i < mValue.size(); ++i) {
        if (!mMask.isLiteral(i) && mValue.at(i) == mMask.promptChar()) {
            setCursorPosition(i);
            return;
        }
    }
    selectAll();
}

void MaskedEdit::typeText(const QString& chars)
{
    for (QChar c : chars) {
        if (mMask.isEmpty()) {
            insert(QString(c));
            mValue = QLineEdit::text();
            changed();
        } else {
            typeChar(c);
        }
    }
}

void MaskedEdit::keyPressEvent(QKeyEvent* event)
{
    mEnteringByMouse = false;
    if (mMask.isEmpty() || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int pos = cursorPosition();
    switch (event->key()) {
    case Qt::Key_Backspace: {
        if (hasSelectedText()) {
            const int s = selectionStart();
            clearSlots(s, s + static_cast<int>(selectedText().size()));
            show(s);
        } else {
            const int slot = mMask.previousSlot(pos - 1);
            if (slot < 0)
                return;
            mValue[slot] = mMask.promptChar();
            show(slot);
        }
        changed();
        return;
    }
    case Qt::Key_Delete: {
        const int s = hasSelectedText() ? selectionStart() : pos;
        const int e = hasSelectedText() ? s + static_cast<int>(selectedText().size()) : pos + 1;
        clearSlots(s, e);
        show(s);
        changed();
        return;
    }
    default: break;
    }
    const QString t = event->text();
    if (t.size() == 1 && t.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        typeChar(t.at(0));
        return;
    }
    // Navigation, selection, copy: the line edit's own; cut and paste would break the literals.
    if (event->matches(QKeySequence::Paste)) {
        const int s = hasSelectedText() ? selectionStart() : pos;
        setCursorPosition(s);
        typeText(QGuiApplication::clipboard()->text());
        return;
    }
    if (event->matches(QKeySequence::Cut))
        return;
    QLineEdit::keyPressEvent(event);
}

void MaskedEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (mMask.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    typeText(event->commitString());
}

void MaskedEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    show();
    // Entering it: the caret where the next key has room. A window or menu giving the focus back
    // leaves the caret (and a selection) where it was. Given back after a message box covered it, or
    // by the program after it was left, it is a check refusing what was typed: the whole text is
    // selected, so the correction typed next replaces it rather than finding no room after the last
    // slot. A program giving the focus back while the window is not active yet (the window manager
    // activates it after the box) delivers it with the activation.
    const bool refused = std::exchange(mLeft, false) | std::exchange(mCovered, false);
    if (mMask.isEmpty() || isReadOnly())
        return;
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: placeOnEntering(); break;
    case Qt::MouseFocusReason:
        placeOnEntering();
        mEnteringByMouse = true; // the press that follows would put the caret under the mouse
        break;
    case Qt::PopupFocusReason: break;
    default:
        if (refused)
            selectAll();
        break;
    }
}

void MaskedEdit::mousePressEvent(QMouseEvent* event)
{
    const bool entering = std::exchange(mEnteringByMouse, false);
    if (mMask.isEmpty() || isReadOnly() || event->button() != Qt::LeftButton) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    // A press inside a selection would start a drag and lose the selection on release.
    if (entering)
        deselect();
    QLineEdit::mousePressEvent(event);
    if (entering)
        placeOnEntering();
    else if (!hasSelectedText() && cursorPosition() > typingPosition())
        setCursorPosition(typingPosition());
}

void MaskedEdit::focusOutEvent(QFocusEvent* event)
{
    mEnteringByMouse = false;
    const Qt::FocusReason reason = event->reason();
    const bool crossing = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    if (!crossing && window()->focusWidget() == this) {
        // A check run on the leaving (a filter ahead of this handler) gave the focus back, or will
        // as its window comes to the front again: the box was never left. Its text is selected as
        // for a focus given back after the leaving, and the line edit must not drop the selection.
        if (!mMask.isEmpty() && !isReadOnly())
            selectAll();
        return;
    }
    // The reason tells a move to another control of the window; where the focus and the activation
    // are now does not, as a check on the leaving may have shown its box by now.
    if (!crossing)
        mLeft = true;
    else if (reason == Qt::ActiveWindowFocusReason && messageBoxOpen())
        mCovered = true;
    QLineEdit::focusOutEvent(event);
    show();
}

} // namespace platform::ui
