/*
 * Runs the life of a window: load, activation and close. A show calls ensureLoaded, which asks the
 * guard before load(), and then formShown, which runs the first activation. Later activations come
 * from one application-wide event filter that remembers the last active window and calls back into
 * formActivated. A close event is decided in formCloseAccepted, and unloadWindow marks beforehand
 * that code asked for it. Flags in FormCore keep load, first activation and unloading to one run
 * each.
 */
#include "foundation/Form.h"

#include "foundation/ErrorReporting.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/Sound.h"
#include "platform/engine/EngineError.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/ButtonKeys.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Prompts.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPalette>
#include <QPointer>
#include <QTextEdit>

#include <functional>

namespace zefra {

// The program's window that was active last. Boxes (messages, input, files, fonts) and popups do
// not count: the window under them is still the one the user works in. An activation of one of the
// program's windows goes to the call its maker gave it (FormCore::tracker).
class FormTracker : public QObject {
public:
    explicit FormTracker(std::function<void(FormCore&)> formActivated) : mFormActivated(std::move(formActivated)) {}

    // True when the window was not the active one before: an activation.
    bool becomesActive(QWidget* window)
    {
        if (mLast == window)
            return false;
        mLast = window;
        return true;
    }

protected:
    // Only watches: every path returns false, so the event still reaches its window.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::WindowActivate || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || transient(window))
            return false;
        if (FormCore* form = FormCore::of(window)) {
            // formActivated records the window itself; recording it here first would make its own
            // check fail and skip activated().
            mFormActivated(*form);
        } else {
            becomesActive(window);
        }
        return false;
    }

private:
    static bool transient(const QWidget* window)
    {
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
            return true;
        // Matched by class name, which inherits also finds among base classes, so derived boxes
        // count too.
        for (const char* box : {"QMessageBox", "QInputDialog", "QFileDialog", "QFontDialog", "QColorDialog"})
            if (window->inherits(box))
                return true;
        return false;
    }

    std::function<void(FormCore&)> mFormActivated;
    // Turns null when the window is destroyed, so a new window at the same address still counts as
    // an activation.
    QPointer<QWidget> mLast;
};

FormTracker& FormCore::tracker()
{
    // Made once, at the first formShown, when the application object the filter is installed on
    // exists.
    static FormTracker* tracker = [] {
        auto* t = new FormTracker([](FormCore& form) {
            // A window not shown yet takes its first activation from its show.
            if (form.mbActivated)
                form.formActivated();
        });
        qApp->installEventFilter(t);
        return t;
    }();
    return *tracker;
}

FormCore::FormCore(ScreenGuard guard) : mGuard(std::move(guard))
{
    platform::ui::installEnterPressesButton();
}

bool FormCore::ensureLoaded()
{
    if (!mbLoaded) {
        // Set before the load runs, so a show from inside load() does not start it again; mbLoadOk
        // is still true then.
        mbLoaded = true;
        // A refusal by the guard skips load(), and the stored false keeps later shows from trying
        // again.
        mbLoadOk = mbGuardAllows() && load();
    }
    return mbLoadOk;
}

bool FormCore::mbGuardAllows()
{
    if (!mGuard.guarded())
        return true;
    // An object without an entry, or no object named, reads "None".
    const QString permission = gsAGO_ObtainPermission(mGuard.objectName());
    if (gbAGO_IsNone(permission)) {
        mbRefused = true;
        refuseToShow();
        return false;
    }
    if (gbAGO_IsReadOnly(permission))
        permissionReadOnly();
    return true;
}

void FormCore::refuseToShow()
{
    if (mbRefusalShown)
        return;
    mbRefusalShown = true;
    const QString title = formWidget()->windowTitle();
    gSound_Beep(1);
    platform::ui::msgBox(QStringLiteral("This User '") + gsUser_Id +
                             QStringLiteral("' does NOT have the appropriate Permissions to use '") + title + QStringLiteral("'."),
                         platform::ui::OKOnly | platform::ui::Exclamation, title);
}

bool FormCore::unloadWindow()
{
    // Unloading may destroy the window and this object with it, so members are touched below only
    // while the pointer is still set.
    QPointer<QWidget> window(formWidget());
    mbClosingByCode = true;
    const bool closed = platform::ui::unloadForm(window);
    if (window && !closed)
        mbClosingByCode = false;
    return closed;
}

FormCore* FormCore::of(QWidget* window) { return dynamic_cast<FormCore*>(window); }

void FormCore::formShown()
{
    FormTracker& windows = tracker();
    if (mbActivated)
        return;
    mbActivated = true;
    // Recorded here so that an activation event following the same show finds no change and does
    // not run activated() a second time.
    windows.becomesActive(formWidget());
    try {
        firstActivation();
        activated();
    } catch (const platform::engine::RaisedError& e) {
        gError_Handler(e.number(), formWidget()->windowTitle() + QStringLiteral(".Form_Activate"));
    }
}

void FormCore::formActivated()
{
    if (!tracker().becomesActive(formWidget()))
        return;
    // This runs inside Qt's event delivery, which exceptions must not pass through, so engine
    // failures end here in a box.
    try {
        activated();
    } catch (const platform::engine::RaisedError& e) {
        gError_Handler(e.number(), formWidget()->windowTitle() + QStringLiteral(".Form_Activate"));
    }
}

bool FormCore::formCloseAccepted()
{
    if (!queryUnload()) {
        // A refused unload leaves the window open, and a later click on its close box must not
        // pass for a close by code.
        mbClosingByCode = false;
        return false;
    }
    if (!mbUnloaded) {
        mbUnloaded = true;
        unloading();
    }
    return true;
}

void FormCore::placeTwips(QWidget* control, int left, int top, int width, int height)
{
    using platform::twipsToPixels;
    control->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

int FormCore::twipsOf(int pixels) { return platform::pixelsToTwips(pixels); }

QFont FormCore::formFont(double points, bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

namespace {

// Text boxes, combos and lists paint their base, not the window colour behind them.
bool paintsBase(const QWidget* control)
{
    return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control) ||
           qobject_cast<const QComboBox*>(control) || qobject_cast<const QAbstractItemView*>(control) ||
           qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QTextEdit*>(control) ||
           qobject_cast<const platform::ui::DataCombo*>(control);
}

} // namespace

void FormCore::setBackColour(QWidget* control, const QColor& colour)
{
    QPalette p = control->palette();
    // The Window role is enough for plain controls; one that paints its base needs the Base role
    // too, or its old colour would cover the new one.
    p.setColor(QPalette::Window, colour);
    if (paintsBase(control))
        p.setColor(QPalette::Base, colour);
    control->setPalette(p);
    // A child widget does not fill its background with the Window colour unless asked to.
    control->setAutoFillBackground(true);
}

void FormCore::setForeColour(QWidget* control, const QColor& colour)
{
    QPalette p = control->palette();
    p.setColor(QPalette::WindowText, colour);
    control->setPalette(p);
}

} // namespace zefra
