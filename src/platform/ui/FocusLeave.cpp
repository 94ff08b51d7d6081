#include "platform/ui/FocusLeave.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace platform::ui {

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
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                mOnLeave();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> mOnLeave;
};

} // namespace

void onFocusLeave(QWidget* control, std::function<void()> onLeave) { new LeaveWatch(control, std::move(onLeave)); }

} // namespace platform::ui
