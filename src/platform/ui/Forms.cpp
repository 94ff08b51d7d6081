/*
 * Keeps the windows registered with it in order of registration, without owning them, so they can
 * be counted, found by name and closed together. One event filter serves them all: a Close event
 * marks the window, and a Hide that follows while the mark stands takes it off the list.
 * Destruction and a successful unloadForm also remove it.
 */
#include "platform/ui/Forms.h"

#include "platform/ui/ButtonKeys.h"

#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace platform::ui {

namespace {

// Sees a window's accepted close: the close event comes first, then, when accepted, its hide.
class FormWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

struct Registry {
    QList<QPointer<QWidget>> forms;
    QSet<const QObject*> closing;
    FormWatcher watcher;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// Compares addresses only, as a window being destroyed can no longer be used as a widget; its
// QPointer already reads null by then, so the null test drops the entry.
void removeForm(const QObject* window)
{
    Registry& r = registry();
    r.closing.remove(window);
    r.forms.removeIf([window](const QPointer<QWidget>& p) { return p.isNull() || p.data() == window; });
}

bool FormWatcher::eventFilter(QObject* watched, QEvent* event)
{
    Registry& r = registry();
    switch (event->type()) {
    case QEvent::Close: {
        r.closing.insert(watched);
        // A refused close leaves the window shown; forget the mark once the close is over.
        QPointer<QObject> guard(watched);
        // Runs once control is back in the event loop; the guard keeps a destroyed window's
        // address from clearing the mark of a new one that reuses it.
        QTimer::singleShot(0, &r.watcher, [guard] {
            if (guard)
                registry().closing.remove(guard.data());
        });
        break;
    }
    // A Hide without the mark is a plain hide() and a spontaneous one comes from the window
    // system; both leave the window loaded.
    case QEvent::Hide:
        if (r.closing.contains(watched) && !event->spontaneous())
            removeForm(watched);
        break;
    default: break;
    }
    return false;
}

} // namespace

void registerForm(QWidget* window)
{
    if (!window || isLoaded(window))
        return;
    installEnterPressesButton();
    Registry& r = registry();
    r.forms.append(QPointer<QWidget>(window));
    window->installEventFilter(&r.watcher);
    QObject::connect(window, &QObject::destroyed, &r.watcher, [](QObject* gone) { removeForm(gone); });
}

bool isLoaded(const QWidget* window)
{
    for (const auto& p : registry().forms)
        if (p.data() == window && window)
            return true;
    return false;
}

QList<QWidget*> loadedForms()
{
    QList<QWidget*> out;
    for (const auto& p : registry().forms)
        if (p)
            out << p.data();
    return out;
}

int formCount() { return static_cast<int>(loadedForms().size()); }

// Newest registration first; an object name on any window beats a class name, which is compared
// without its namespace ("a::b::Main" as "Main").
QWidget* findForm(const QString& name)
{
    const QList<QWidget*> forms = loadedForms();
    for (auto it = forms.crbegin(); it != forms.crend(); ++it)
        if ((*it)->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return *it;
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        QString cls = QString::fromLatin1((*it)->metaObject()->className());
        cls = cls.mid(cls.lastIndexOf(u':') + 1);
        if (cls.compare(name, Qt::CaseInsensitive) == 0)
            return *it;
    }
    return nullptr;
}

bool unloadForm(QWidget* window)
{
    if (!window)
        return true;
    QPointer<QWidget> guard(window);
    const bool closed = window->close();
    // A window already hidden gets no Hide event from close(), so it is removed here.
    if (closed)
        removeForm(window);
    return closed;
}

void unloadAllForms()
{
    // Remembering refusals ends the loop: with A, B, C and B refusing, it tries C, B, A and leaves
    // B. The list is read afresh each round because a close may change it.
    QSet<QWidget*> refused;
    for (;;) {
        QWidget* next = nullptr;
        const QList<QWidget*> forms = loadedForms();
        for (auto it = forms.crbegin(); it != forms.crend(); ++it)
            if (!refused.contains(*it)) {
                next = *it;
                break;
            }
        if (!next)
            return;
        if (!unloadForm(next))
            refused.insert(next);
    }
}

} // namespace platform::ui
