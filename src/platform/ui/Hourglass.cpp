#include "platform/ui/Hourglass.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>

namespace platform::ui {

namespace {
int gDepth = 0;

// Eats the input the window system delivers; what the program sends itself goes through.
class InputSink : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!event->spontaneous())
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::ShortcutOverride) {
            // Taken as overridden, so that no shortcut acts on the key either.
            event->accept();
            return true;
        }
        return isPersonsInput(event) || QObject::eventFilter(watched, event);
    }
};

} // namespace

bool isPersonsInput(const QEvent* event)
{
    if (!event->spontaneous())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

void pushHourglass()
{
    ++gDepth;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void popHourglass()
{
    if (gDepth == 0)
        return; // an unmatched pop leaves the pointer as it is
    --gDepth;
    QApplication::restoreOverrideCursor();
}

int hourglassDepth() { return gDepth; }
bool hourglassShown() { return gDepth > 0; }

void discardQueuedInput()
{
    InputSink sink;
    QCoreApplication::instance()->installEventFilter(&sink);
    // Everything the window system has sent up to now is taken from its queue and delivered.
    QGuiApplication::sync();
    QCoreApplication::instance()->removeEventFilter(&sink);
}

InputBlockingHourglass::InputBlockingHourglass()
{
    pushHourglass();
    // The pointer's change reaches the screen only when the program next talks to the window system;
    // input is left queued, for the end to drop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

InputBlockingHourglass::~InputBlockingHourglass()
{
    discardQueuedInput();
    popHourglass();
}

void setWindowHourglass(QWidget* window, bool on)
{
    if (!window)
        return;
    if (on)
        window->setCursor(Qt::WaitCursor);
    else
        window->unsetCursor();
}

bool windowHourglass(const QWidget* window)
{
    return window && window->testAttribute(Qt::WA_SetCursor) && window->cursor().shape() == Qt::WaitCursor;
}

} // namespace platform::ui
