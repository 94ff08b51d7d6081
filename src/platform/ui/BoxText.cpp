#include "platform/ui/BoxText.h"

#include "platform/ui/MaskedEdit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QValidator>

#include <utility>

namespace platform::ui {

namespace {

// Focus that comes other than by a click (code, the window shown or coming back, a list closing)
// puts the caret after the program's text, as Qt has it, so what is typed next goes after it; a
// click places the caret itself, and Tab selects all.
class CaretAtEndOnFocus : public QObject {
public:
    explicit CaretAtEndOnFocus(QLineEdit* box) : QObject(box), mBox(box) { box->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != mBox || (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut))
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (event->type() == QEvent::FocusOut) {
            // The focus comes back here when the window is active again (a message closed): the
            // caret stays where it was.
            mComesBack = reason == Qt::ActiveWindowFocusReason;
            return false;
        }
        const bool comesBack = std::exchange(mComesBack, false) && reason == Qt::ActiveWindowFocusReason;
        if (!comesBack && reason != Qt::MouseFocusReason && !mBox->isModified() && !mBox->hasSelectedText()
            && mBox->cursorPosition() == 0)
            mBox->end(false);
        return false;
    }

private:
    QLineEdit* mBox;
    bool mComesBack = false;
};

// A text set by code clears the box's undo history and every edit adds to it: only an edit is held
// to the limit.
class TypedLength : public QValidator {
public:
    TypedLength(QLineEdit* box, int maxChars) : QValidator(box), mBox(box), mMax(maxChars) {}

    State validate(QString& input, int&) const override
    {
        return input.size() > mMax && mBox->isUndoAvailable() ? Invalid : Acceptable;
    }

private:
    QLineEdit* mBox;
    int mMax;
};

} // namespace

void limitTypedLength(QLineEdit* box, int maxChars)
{
    box->setMaxLength(32767);
    box->setValidator(new TypedLength(box, maxChars));
}

void showSetTextFromStart(QLineEdit* box)
{
    static const char* const kFollowed = "platformSetTextFromStart";
    if (!box || qobject_cast<MaskedEdit*>(box) || box->property(kFollowed).toBool())
        return;
    box->setProperty(kFollowed, true);
    // setText clears the modified flag and typing sets it: only a text set by code moves the caret.
    // The same text set again changes nothing but still puts the caret after it.
    const auto toStart = [box] {
        if (!box->isModified() && !box->hasFocus() && box->cursorPosition() != 0)
            box->setCursorPosition(0);
    };
    QObject::connect(box, &QLineEdit::textChanged, box, toStart);
    QObject::connect(box, &QLineEdit::cursorPositionChanged, box, toStart);
    new CaretAtEndOnFocus(box);
}

} // namespace platform::ui
