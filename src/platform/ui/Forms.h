#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace platform::ui {

// The loaded windows of the program, in load order (the original's forms collection). A window is
// loaded from registerForm (showModal registers the windows it shows) until it is unloaded: closed
// with its close accepted (unloadForm, or the close box) or destroyed. Hiding does not unload.
// Unloading does not delete a window; a window that should die on unload sets Qt::WA_DeleteOnClose.
void registerForm(QWidget* window);
bool isLoaded(const QWidget* window);
QList<QWidget*> loadedForms();
int formCount();

// The window whose objectName, or else whose class name (without namespace), is the name, case
// ignored; of several, the one loaded last. nullptr when none.
QWidget* findForm(const QString& name);

template <class T>
T* findForm()
{
    const QList<QWidget*> forms = loadedForms();
    for (auto it = forms.crbegin(); it != forms.crend(); ++it)
        if (T* w = qobject_cast<T*>(*it))
            return w;
    return nullptr;
}

// Closes the window; false when its close was refused (it then stays loaded).
bool unloadForm(QWidget* window);

// Unloads every loaded window, the one loaded last first. Windows loaded while this runs are
// unloaded too; a window that refuses is passed over.
void unloadAllForms();

} // namespace platform::ui
