/*
 * Runs a window as a modal by spinning a nested event loop in showModal until ModalEnd sees the
 * window hidden or destroyed. Open windows are kept on a shared stack, which modalStack and its
 * callers read. When a hook is set, a timer starts it inside that loop, and a window it leaves
 * open is hidden so the loop can end. ModalScript builds on the hook by feeding it queued steps.
 */
#include "platform/ui/Modal.h"

#include "platform/engine/Database.h"
#include "platform/runtime/EndSignals.h"
#include "platform/ui/Forms.h"
#include "platform/ui/HeldLock.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace platform::ui {

namespace {

ModalHook gHook;
int gAbandoned = 0;
QList<QPointer<QWidget>> gStack;

// Ends the modal loop when its window is hidden (a minimised window is not) or closed.
class ModalEnd : public QObject {
public:
    ModalEnd(QWidget* window, QEventLoop* loop) : m_loop(loop)
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, loop, &QEventLoop::quit);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A spontaneous hide comes from the window system, as on minimising, and must not end the
        // loop; the program's own hide() or close() is not spontaneous.
        if (event->type() == QEvent::Hide && !event->spontaneous())
            m_loop->quit();
        return false;
    }

private:
    QEventLoop* m_loop;
};

void runHook(QPointer<QWidget> window)
{
    if (!window || !window->isVisible() || !gHook)
        return;
    // Let the show, activation and first paint of the window run before anything drives it.
    QCoreApplication::processEvents();
    // Checked again because the events just processed may have closed or deleted the window.
    if (!window || !window->isVisible())
        return;
    const ModalHook hook = gHook; // the hook may replace itself
    hook(window.data());
    if (window && window->isVisible()) {
        ++gAbandoned;
        // This hide reaches ModalEnd as a non-spontaneous event, which is what quits the loop.
        window->hide();
    }
}

} // namespace

ActivationReturn::ActivationReturn() : mWindow(QApplication::activeWindow()) {}

ActivationReturn::~ActivationReturn()
{
    if (mWindow && mWindow->isVisible() && !mWindow->isActiveWindow())
        mWindow->activateWindow();
}

QString windowName(const QWidget* window)
{
    if (!window)
        return QString();
    if (!window->objectName().isEmpty())
        return window->objectName();
    const QString cls = QString::fromLatin1(window->metaObject()->className());
    return cls.mid(cls.lastIndexOf(u':') + 1);
}

void showModal(QWidget* window, QWidget* owner)
{
    // The program is ending: no window opens to wait for a person.
    if (!window || runtime::gbEnd_Requested())
        return;
    checkNoLockHeld(QStringLiteral("The modal window ") + windowName(window));
    const engine::WaitingForPerson waiting;
    QPointer<QWidget> guard(window);
    // Built before the window is shown, to note the window active until then, and destroyed after
    // the modality is lifted below.
    const ActivationReturn back;
    registerForm(window);
    // setParent with the Window flag keeps it a top-level window instead of embedding it in the
    // owner. It also hides the widget, so it has to precede show().
    if (owner && owner != window && !window->parentWidget())
        window->setParent(owner, window->windowFlags() | Qt::Window);
    window->setWindowModality(Qt::ApplicationModal);

    QEventLoop loop;
    ModalEnd end(window, &loop);
    gStack.append(guard);
    window->show();
    window->activateWindow();
    // A window may close itself while it is being shown (in its show or activation handling).
    if (guard && guard->isVisible()) {
        if (gHook)
            QTimer::singleShot(0, &loop, [guard] { runHook(guard); });
        loop.exec(QEventLoop::DialogExec);
    }
    // Removed by value, since the window may be gone by now; the next line drops entries of outer
    // windows deleted meanwhile.
    gStack.removeAll(guard);
    gStack.removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
    if (guard) {
        guard->removeEventFilter(&end);
        guard->setWindowModality(Qt::NonModal);
    }
}

QList<QWidget*> modalStack()
{
    QList<QWidget*> out;
    for (const auto& p : gStack)
        if (p)
            out << p.data();
    return out;
}

int modalDepth() { return static_cast<int>(modalStack().size()); }

QWidget* activeModal()
{
    const QList<QWidget*> stack = modalStack();
    return stack.isEmpty() ? nullptr : stack.last();
}

void setModalHook(ModalHook hook) { gHook = std::move(hook); }
bool hasModalHook() { return static_cast<bool>(gHook); }
int abandonedModals() { return gAbandoned; }
void resetAbandonedModals() { gAbandoned = 0; }

ModalScript::ModalScript()
{
    setModalHook([this](QWidget* window) {
        m_shown << windowName(window);
        if (m_steps.empty()) {
            m_failures << QStringLiteral("modal window ") + windowName(window) + QStringLiteral(" had no step queued");
            return;
        }
        Step step = std::move(m_steps.front());
        // Taken off before it runs: a step that opens another modal window makes the hook take the
        // following step from within this one.
        m_steps.pop_front();
        step(window);
    });
}

ModalScript::~ModalScript() { setModalHook({}); }

ModalScript& ModalScript::then(Step step)
{
    m_steps.push_back(std::move(step));
    return *this;
}

} // namespace platform::ui
