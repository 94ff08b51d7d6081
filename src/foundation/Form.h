#pragma once

#include "foundation/ScreenGuard.h"

#include <QCloseEvent>
#include <QFont>
#include <QShowEvent>
#include <QWidget>

#include <utility>

class QColor;

namespace zefra {

class FormTracker;

// What every window of the program has, whatever its Qt base (a plain window, a dialog): a load
// run once before the first show, a first activation, an activation each time the window becomes
// the program's active window again, a close guard and an unload.
//
// Activation follows the program, not the desktop: coming back to the program from another
// program activates nothing, nor does the end of a message box; the return from another of the
// program's windows does. The tracker behind it watches every window of the program.
//
// Every window declares whose permission guards it (ScreenGuard). Before load() the guard's
// permission is read once: "None" refuses the window (the message, and it never shows), "RO" calls
// permissionReadOnly() so the window is read-only before its own load runs.
class FormCore {
public:
    explicit FormCore(ScreenGuard guard);
    virtual ~FormCore() = default;

    // Runs load() once; false when the window refused to load and must not show.
    bool ensureLoaded();
    bool isLoadedOnce() const { return mbLoaded; }
    const ScreenGuard& guard() const { return mGuard; }
    // The guard's "None" refused the window.
    bool permissionRefused() const { return mbRefused; }
    // Closes the window for good (the original's Unload); the guard may still refuse.
    bool unloadWindow();

    // The window behind a form's QWidget, or nullptr for other widgets.
    static FormCore* of(QWidget* window);

    // Geometry of a control in twips, as the layouts give it.
    static void placeTwips(QWidget* control, int left, int top, int width, int height);
    static int twipsOf(int pixels);
    // The windows' font, "MS Sans Serif" (the platform substitutes its own).
    static QFont formFont(double points = 8.25, bool bold = true);
    static void setBackColour(QWidget* control, const QColor& colour);
    static void setForeColour(QWidget* control, const QColor& colour);

    virtual QWidget* formWidget() = 0;

protected:
    // The window's load, after the constructor has declared its controls. False: not shown.
    virtual bool load() { return true; }
    // The guard's permission is "RO": called once, before load().
    virtual void permissionReadOnly() {}
    // Names the object of a window guarded by its opener (ScreenGuard::namedByOpener), before the load.
    void setPermissionObject(const QString& objName) { mGuard = ScreenGuard::object(objName); }
    // The refusal of "None": one beep and the message, once.
    void refuseToShow();
    // Once, at the first show, before activated().
    virtual void firstActivation() {}
    // At the first show and each time the window becomes the program's active window again.
    virtual void activated() {}
    // The close guard: false keeps the window loaded. closingByCode() tells an unload by code from
    // the close box.
    virtual bool queryUnload() { return true; }
    // The close was accepted: runs once.
    virtual void unloading() {}
    bool closingByCode() const { return mbClosingByCode; }

    // For the template below.
    void formShown();
    bool formCloseAccepted();

private:
    // The tracker (Form.cpp), made here: it hands each activation of a window back to the call
    // made with it, the one way in to formActivated.
    static FormTracker& tracker();
    void formActivated();
    bool mbGuardAllows();
    ScreenGuard mGuard;
    bool mbRefused = false;
    bool mbRefusalShown = false;
    bool mbLoaded = false;
    bool mbLoadOk = true;
    bool mbActivated = false;
    bool mbUnloaded = false;
    bool mbClosingByCode = false;
};

// The base of the program's windows: Form<QWidget> for screens, Form<QDialog> for dialogs. The
// guard comes first: no window is made without deciding it.
template <class Base>
class Form : public Base, public FormCore {
public:
    template <class... Args>
    explicit Form(ScreenGuard guard, Args&&... args) : Base(std::forward<Args>(args)...), FormCore(std::move(guard))
    {
    }

    void setVisible(bool visible) override
    {
        if (visible && !ensureLoaded())
            return;
        Base::setVisible(visible);
    }
    QWidget* formWidget() override { return this; }
    // The original's Unload (a slot for buttons); false when the close guard refused.
    bool unload() { return unloadWindow(); }

protected:
    void showEvent(QShowEvent* event) override
    {
        Base::showEvent(event);
        formShown();
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (formCloseAccepted())
            event->accept();
        else
            event->ignore();
    }
};

} // namespace zefra
