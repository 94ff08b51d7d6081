#include "platform/ui/ButtonKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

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

} // namespace

void installEnterPressesButton()
{
    static EnterPressesButton* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new EnterPressesButton;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

} // namespace platform::ui
