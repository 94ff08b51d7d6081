#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>

namespace platform::ui {

// Shows a window modally: returns when the window is hidden, closed or destroyed. The window is
// registered as loaded (Forms.h). With an owner, a window without a parent gets the owner as its
// parent, so it stays in front of it. This is the program's one way to show a window modally.
void showModal(QWidget* window, QWidget* owner = nullptr);

// Held while a modal box or window is shown: when it closes, the window that was active when it
// opened is active again, so its focus widget has the focus (and a Tab out of it is a focus change
// the screen sees). A window manager may do this for a transient window, but without one (and on
// the offscreen platform) no window would be active: keys would still reach the old focus widget,
// yet no focus event would be sent.
class ActivationReturn {
public:
    ActivationReturn();
    ~ActivationReturn();
    ActivationReturn(const ActivationReturn&) = delete;
    ActivationReturn& operator=(const ActivationReturn&) = delete;

private:
    QPointer<QWidget> mWindow;
};

// The modal windows now open, the first opened first, and the innermost one.
QList<QWidget*> modalStack();
int modalDepth();
QWidget* activeModal();

// Test drive: the hook is called inside each modal loop once the window is shown and its pending
// events have run, with the window; the loop goes on processing events while the hook runs steps
// (which may open further modal windows, each calling the hook again). When the hook returns and the
// window is still open, it is abandoned: hidden, counted, and the show returns, so a test never waits
// for a person. An empty hook restores the real behaviour (the loop waits for the user).
using ModalHook = std::function<void(QWidget* window)>;
void setModalHook(ModalHook hook);
bool hasModalHook();
int abandonedModals();
void resetAbandonedModals();

// A queue of steps for the modal windows a test expects, one step per modal show, in order.
// Installs itself as the modal hook while it lives. A modal window with no step left is a failure
// (recorded with the window's name) and is abandoned.
class ModalScript {
public:
    using Step = std::function<void(QWidget* window)>;
    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& then(Step step);
    int pending() const { return static_cast<int>(m_steps.size()); }
    const QStringList& failures() const { return m_failures; }
    // The windows met, in the order their modal loops started.
    const QStringList& shown() const { return m_shown; }

private:
    std::deque<Step> m_steps;
    QStringList m_failures;
    QStringList m_shown;
};

// objectName, or the class name without namespace when it has none.
QString windowName(const QWidget* window);

} // namespace platform::ui
