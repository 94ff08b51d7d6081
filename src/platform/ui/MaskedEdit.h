#pragma once

#include <QLineEdit>
#include <QString>
#include <QVector>

namespace platform::ui {

// An input mask as the program writes it: "#" digit, "9" digit or blank, "?" letter, "A" letter or
// digit, "a" letter, digit or blank, "&" any character, "C" any character or blank, ">" and "<"
// upper and lower case for the slots that follow, "\" makes the next character a literal; every
// other character ("/", "-", ":", ".", ",", "(", ...) is a literal shown in place.
class InputMask {
public:
    InputMask() = default;
    explicit InputMask(const QString& mask, QChar promptChar = QLatin1Char('_'));

    const QString& mask() const { return mMask; }
    bool isEmpty() const { return mSlots.isEmpty(); }
    QChar promptChar() const { return mPrompt; }
    int length() const { return static_cast<int>(mSlots.size()); }
    bool isLiteral(int pos) const { return mSlots.at(pos).kind == Literal; }
    // Whether ch may stand at pos; the character it becomes (case conversion) goes to out.
    bool accepts(int pos, QChar ch, QChar* out = nullptr) const;
    // Whether the slot may stay empty.
    bool optional(int pos) const;

    // The text with every slot empty: literals in place, the prompt character elsewhere.
    QString emptyText() const;
    // The text the mask makes of an input: a text of the mask's length whose literals stand in place
    // is taken position by position; any other text fills the slots in order with the characters
    // that fit, passing over characters equal to the literal due next. Characters that fit nowhere
    // are dropped; ok is false then.
    QString apply(const QString& input, bool* ok = nullptr) const;
    // The characters typed into the slots, without literals and empty slots.
    QString clipText(const QString& text) const;
    // True when every slot that needs a character has one.
    bool isComplete(const QString& text) const;
    // True when no slot holds a character.
    bool isBlank(const QString& text) const;
    // The next slot at or after pos, or -1.
    int nextSlot(int pos) const;
    int previousSlot(int pos) const;

private:
    enum Kind { Literal, Digit, DigitOrBlank, Letter, AlphaNum, AlphaNumOrBlank, AnyChar, AnyOrBlank };
    enum Case { Keep, Upper, Lower };
    struct Slot {
        Kind kind = Literal;
        Case caseConv = Keep;
        QChar literal;
    };
    QString mMask;
    QChar mPrompt = QLatin1Char('_');
    QVector<Slot> mSlots;
};

// The masked edit box: a text box that takes input only where its mask has a slot, shows the prompt
// character in empty slots and the literals in place, and shows its display format while it does
// not have the focus. Without a mask it is a plain text box. Text() reads with prompts and
// literals ("__/__/____" when empty with the date mask), ClipText() without them. Entered by Tab,
// an access key or a click, it puts the caret on its first empty slot, or selects its whole text
// when no slot is empty; a click past what was typed puts the caret where typing goes on. Given
// the focus back after a message box covered it or by the program after it was left (a check
// refusing it), it selects its whole text.
class MaskedEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString maskedText READ maskedText WRITE setMaskedText NOTIFY maskedTextChanged USER true)
public:
    explicit MaskedEdit(QWidget* parent = nullptr);

    QString mask() const { return mMask.mask(); }
    void setMask(const QString& mask);
    QString format() const { return mFormat; }
    void setFormat(const QString& format);
    QChar promptChar() const { return mMask.promptChar(); }
    void setPromptChar(QChar prompt);

    // The text with prompts and literals; assigning fits the text to the mask (see InputMask::apply).
    QString maskedText() const { return mValue; }
    void setMaskedText(const QString& text);
    QString clipText() const;
    // The text formatted by Format while the box has no focus (the text itself when it is incomplete).
    QString formattedText() const;

    // Puts the caret on the slot after the last one filled, where typing goes on.
    void moveAfterTyped();

    // Types the characters as keystrokes at the cursor (for tests and the scenario runner).
    void typeText(const QString& chars);

signals:
    // After every change of the text, typed or assigned.
    void maskedTextChanged(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool typeChar(QChar ch);
    void clearSlots(int from, int to);
    void show(int cursor = -1);
    void changed();
    // The slot after the last one filled (the mask's end when there is none).
    int typingPosition() const;
    void placeOnEntering();

    InputMask mMask;
    QString mFormat;
    QString mValue;
    bool mEnteringByMouse = false; // the focus came with a press that has not reached the box yet
    bool mLeft = false;            // left for another control of its window, not entered again since
    bool mCovered = false;         // a message box took the focus from it, not given back since
};

} // namespace platform::ui
