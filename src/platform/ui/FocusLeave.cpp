#include "platform/ui/FocusLeave.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QMenuBar>
#include <QWidget>

namespace platform::ui {

namespace {

// Qt moves the focus and the activation before it tells the control it lost them. The menu bar
// holding the keyboard (Alt, or Alt and a menu's letter) is a menu: it gives the focus back as it
// closes.
bool focusOrActivationElsewhere(const QWidget* control)
{
    if (QApplication::activeWindow() && !control->isActiveWindow())
        return true;
    const QWidget* now = QApplication::focusWidget();
    return now && (now->window() != control->window() || qobject_cast<const QMenuBar*>(now));
}

} // namespace

// After the event a menu still open has taken the focus; during it a popup gives its own reason (a
// drop-down list open as the focus moves on is no reason to stay).
bool focusCrossesWindows(const QWidget* control)
{
    return QApplication::activePopupWidget() || focusOrActivationElsewhere(control);
}

bool focusCrossesWindows(const QWidget* control, Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason ||
           focusOrActivationElsewhere(control);
}

namespace {

class LeaveWatch : public QObject {
public:
    LeaveWatch(QWidget* control, std::function<void()> onLeave) : QObject(control), mOnLeave(std::move(onLeave))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut &&
            !focusCrossesWindows(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason()))
            mOnLeave();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> mOnLeave;
};

} // namespace

void onFocusLeave(QWidget* control, std::function<void()> onLeave) { new LeaveWatch(control, std::move(onLeave)); }

} // namespace platform::ui
