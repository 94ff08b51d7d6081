#include "foundation/ShellDialog.h"

#include "platform/runtime/Twips.h"
#include "platform/ui/Forms.h"

#include <QCloseEvent>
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
    mbPressed = false;
    emit doubleClicked();
    event->accept();
}

ShellDialog::ShellDialog(QWidget* parent) : QDialog(parent)
{
    setSizeGripEnabled(false);
}

void ShellDialog::unload()
{
    mbUnloading = true;
    platform::ui::unloadForm(this);
}

void ShellDialog::placeTwips(QWidget* control, int left, int top, int width, int height)
{
    using platform::twipsToPixels;
    control->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

int ShellDialog::twipsOf(int pixels) { return platform::pixelsToTwips(pixels); }

QFont ShellDialog::formFont(double points, bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void ShellDialog::setBackColour(QWidget* control, const QColor& colour)
{
    QPalette p = control->palette();
    p.setColor(QPalette::Window, colour);
    control->setPalette(p);
    control->setAutoFillBackground(true);
}

void ShellDialog::setForeColour(QWidget* control, const QColor& colour)
{
    QPalette p = control->palette();
    p.setColor(QPalette::WindowText, colour);
    control->setPalette(p);
}

void ShellDialog::setClientTwips(int width, int height)
{
    resize(platform::twipsToPixels(width), platform::twipsToPixels(height));
}

void ShellDialog::setNoControlBox(bool sizable)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (!sizable)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    setWindowFlags(flags);
}

void ShellDialog::setKeyPreview()
{
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool ShellDialog::previewKey(QKeyEvent*) { return false; }

void ShellDialog::reject() { cancelRequested(); }

void ShellDialog::closeEvent(QCloseEvent* event)
{
    if (isVisible() && !mbUnloading) {
        // The close box while shown: a cancel, after the close is over.
        event->ignore();
        QMetaObject::invokeMethod(this, [this] { cancelRequested(); }, Qt::QueuedConnection);
        return;
    }
    unloading();
    event->accept();
}

void ShellDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!mbActivated) {
        mbActivated = true;
        firstActivation();
    }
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
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this)
        return previewKey(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

} // namespace zefra
