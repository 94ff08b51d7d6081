#pragma once

#include <QDialog>
#include <QLabel>

class QCloseEvent;
class QKeyEvent;
class QShowEvent;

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

// The common ground of the reusable dialogs: layouts in twips, a first activation, keys seen by the
// window before its controls, and a close box or Escape that cancels instead of leaving a choice
// behind. Hiding ends a modal show; the close of a hidden window is its unload.
class ShellDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShellDialog(QWidget* parent = nullptr);

    // Closes the window for good (the original's Unload).
    void unload();

    // Geometry of a control in twips, as the layouts give it.
    static void placeTwips(QWidget* control, int left, int top, int width, int height);
    static int twipsOf(int pixels);

    // The windows' font, "MS Sans Serif" (the platform substitutes its own).
    static QFont formFont(double points = 8.25, bool bold = true);
    // A control's own background and text colours.
    static void setBackColour(QWidget* control, const QColor& colour);
    static void setForeColour(QWidget* control, const QColor& colour);

protected:
    void setClientTwips(int width, int height);
    // A title bar without system menu, close, minimise or maximise button.
    void setNoControlBox(bool sizable);

    // Installs the key preview on every control made so far.
    void setKeyPreview();
    // A key seen before the control that has the focus; true swallows it.
    virtual bool previewKey(QKeyEvent* event);

    // Called on the first show (the window's first activation).
    virtual void firstActivation() {}
    // Escape, the cancel button's role, and the close box while the window is shown.
    virtual void cancelRequested() { hide(); }
    // The window is being unloaded.
    virtual void unloading() {}

    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mbActivated = false;
    bool mbUnloading = false;
};

} // namespace zefra
