#include "platform/ui/ButtonKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace platform::ui {

namespace {

bool isEnter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class EnterPressesButton : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (mReleaseOwed == 0 || key->key() != mReleaseOwed || key->isAutoRepeat())
                return false;
            mReleaseOwed = 0;
            return true;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isEnter(key))
            return false;
        // A key reaches the focus widget first, and only a button's own press is taken: the same
        // key passed on to the button's parents is theirs.
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->isEnabled()) {
            if (!key->isAutoRepeat())
                mReleaseOwed = 0;
            return false;
        }
        if (key->isAutoRepeat())
            return true;
        mReleaseOwed = key->key();
        button->click();
        return true;
    }

private:
    int mReleaseOwed = 0;
};

// A letter held with Alt that no access key took (a menu open, say, or no control with that key)
// types nothing: Qt's text boxes would type it, and a masked box would take it past its mask.
class AltTypesNothing : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) != Qt::AltModifier)
            return false;
        const QString text = key->text();
        if (text.size() != 1 || !text.at(0).isPrint())
            return false;
        return qobject_cast<QLineEdit*>(watched) || qobject_cast<QAbstractSpinBox*>(watched) ||
               qobject_cast<QPlainTextEdit*>(watched) || qobject_cast<QTextEdit*>(watched);
    }
};

} // namespace

void installEnterPressesButton()
{
    static EnterPressesButton* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new EnterPressesButton;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
    auto* alt = new AltTypesNothing;
    alt->setParent(qApp);
    qApp->installEventFilter(alt);
}

} // namespace platform::ui
