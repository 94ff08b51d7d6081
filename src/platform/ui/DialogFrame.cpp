/*
 * Sets a dialog's window flags and gives it one event filter that undoes minimising: the filter
 * sees the state change and queues a restore on the window.
 */
#include "platform/ui/DialogFrame.h"

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

namespace platform::ui {

namespace {

class NoMinimise : public QObject {
public:
    explicit NoMinimise(QWidget* window) : QObject(window) { setObjectName(QStringLiteral("dialogFrameNoMinimise")); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWidget*>(watched);
        if (window && event->type() == QEvent::WindowStateChange && window->isMinimized()) {
            // Queued, so the restore runs after this state change is handled; with the window as
            // context, the call is dropped if the window is destroyed first.
            QMetaObject::invokeMethod(
                window,
                [window] {
                    if (!window->isMinimized())
                        return;
                    // Clears only the minimised bit: a window both minimised and maximised comes
                    // back maximised.
                    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                    window->show();
                    window->raise();
                    window->activateWindow();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void setDialogFrame(QWidget* window, bool controlBox, bool fixedSize)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (controlBox)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (fixedSize)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    window->setWindowFlags(flags);
    // A repeated call adds no second filter. The name identifies it: without Q_OBJECT, the type
    // alone matches any QObject child.
    if (!window->findChild<NoMinimise*>(QStringLiteral("dialogFrameNoMinimise"), Qt::FindDirectChildrenOnly))
        window->installEventFilter(new NoMinimise(window));
}

} // namespace platform::ui
