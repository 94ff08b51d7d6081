/*
 * Turns mouse events on a label into signals, and gives dialogs one path for keys and one for
 * cancelling. After setKeyPreview, a key press reaches previewKey through the event filter before
 * its control; with no control focused it gets there through keyPressEvent. Escape arrives through
 * reject and the close box through queryUnload, and both end in cancelRequested.
 */
#include "foundation/ShellDialog.h"

#include "platform/runtime/Twips.h"
#include "platform/ui/DialogFrame.h"


#include <QKeyEvent>
#include <QMouseEvent>

namespace zefra {

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    mbPressed = true;
    emit pressed(event->button(), event->modifiers());
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    emit released(event->button(), event->modifiers());
    // A click is a press and a release over the control.
    if (mbPressed && rect().contains(event->position().toPoint()))
        emit clicked(event->button());
    mbPressed = false;
    event->accept();
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends press, release, double-click, release: with the flag cleared here, the last release
    // emits no second clicked.
    mbPressed = false;
    emit doubleClicked();
    event->accept();
}

ShellDialog::ShellDialog(ScreenGuard guard, QWidget* parent) : Form<QDialog>(std::move(guard), parent)
{
    setSizeGripEnabled(false);
}

void ShellDialog::setClientTwips(int width, int height)
{
    setClientSize(platform::twipsToPixels(width), platform::twipsToPixels(height));
}

void ShellDialog::setClientSize(int width, int height)
{
    if (mbFixedSize)
        setFixedSize(width, height);
    else
        resize(width, height);
}

void ShellDialog::setNoControlBox(bool sizable)
{
    // Set before any later setClientSize, which reads it to choose between a fixed size and a
    // plain resize.
    mbFixedSize = !sizable;
    platform::ui::setDialogFrame(this, false, mbFixedSize);
    if (mbFixedSize)
        setFixedSize(size());
}

void ShellDialog::setKeyPreview()
{
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool ShellDialog::previewKey(QKeyEvent*) { return false; }

void ShellDialog::reject() { cancelRequested(); }

bool ShellDialog::queryUnload()
{
    if (isVisible() && !closingByCode()) {
        // The close box while shown: a cancel, after the close is over.
        QMetaObject::invokeMethod(this, [this] { cancelRequested(); }, Qt::QueuedConnection);
        // Refuses this close; the queued cancel is dropped if the dialog is destroyed before it
        // runs.
        return false;
    }
    return true;
}

void ShellDialog::keyPressEvent(QKeyEvent* event)
{
    // A key a control leaves unhandled travels on to the window; it was previewed on the control.
    QWidget* focus = focusWidget();
    if ((!focus || focus == this) && previewKey(event))
        return;
    QDialog::keyPressEvent(event);
}

bool ShellDialog::eventFilter(QObject* watched, QEvent* event)
{
    // findChildren is recursive, so the filter can also sit on controls of a child window; their
    // keys are not previewed here.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this)
        return previewKey(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

} // namespace zefra
