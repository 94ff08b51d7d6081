#pragma once

#include "foundation/Form.h"

#include <QDialog>
#include <QLabel>

class QKeyEvent;

namespace zefra {

// A label that reports clicks, double-clicks and button releases, as the original's labels and
// images do.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) {}

signals:
    void pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void released(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void clicked(Qt::MouseButton button);
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool mbPressed = false;
};

// The common ground of the reusable dialogs: layouts in twips, keys seen by the window before its
// controls, and a close box or Escape that cancels instead of leaving a choice behind. Hiding ends a
// modal show; the close of a hidden window is its unload. Load, activation, unload and the guard:
// Form.
class ShellDialog : public Form<QDialog> {
    Q_OBJECT
public:
    explicit ShellDialog(ScreenGuard guard, QWidget* parent = nullptr);

    // The guard's permission is "RO" (known from the load on): the dialog changes nothing.
    bool mbAGO_ReadOnly() const { return mbGuardReadOnly; }

protected:
    void setClientTwips(int width, int height);
    // The window's size in pixels; a fixed dialog's stays so (the user cannot change it).
    void setClientSize(int width, int height);
    // A title bar without system menu, close, minimise or maximise button; not sizable: a fixed dialog.
    void setNoControlBox(bool sizable);

    // Installs the key preview on every control made so far.
    void setKeyPreview();
    // A key seen before the control that has the focus; true swallows it.
    virtual bool previewKey(QKeyEvent* event);

    // Escape, the cancel button's role, and the close box while the window is shown.
    virtual void cancelRequested() { hide(); }
    // The close box while shown cancels; an unload by code or of a hidden window goes through.
    bool queryUnload() override;

    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void permissionReadOnly() override { mbGuardReadOnly = true; }

private:
    bool mbGuardReadOnly = false;
    bool mbFixedSize = false;
};

} // namespace zefra
