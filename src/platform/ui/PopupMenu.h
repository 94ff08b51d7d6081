#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace platform::ui {

// Shows a menu as a popup at the mouse position (or at a point of a widget, in twips as the screens
// give it) and returns when it closed: the chosen item's handler has run by then (its triggered
// signal), as the original's popup call did. Returns the chosen item, nullptr when dismissed.
// Every popup menu of the program goes through here.
// Right: the menu's right edge at the point rather than its left edge.
enum class PopupAlign { Left, Right };
QAction* popupMenu(QMenu* menu, QWidget* over = nullptr, std::optional<QPoint> twips = std::nullopt,
                   PopupAlign align = PopupAlign::Left);

// Where the menu's top-left corner goes for a popup at `at`.
QPoint popupTopLeft(QMenu* menu, QPoint at, PopupAlign align);

// The item at a caption path ("&Record Position/&First" or "Record Position/First": captions compared
// without "&" and without regard to case) or with that objectName anywhere in the menu.
QAction* findMenuItem(QMenu* menu, const QString& pathOrName);

// Test drive: the hook is asked instead of showing the menu; it returns the item to choose (which is
// then triggered) or nullptr to dismiss. An empty hook restores the real popup.
using PopupHook = std::function<QAction*(QMenu* menu, QWidget* over)>;
void setPopupHook(PopupHook hook);

// A queue of answers for the popups a test expects, in order: an item path or objectName, or a
// dismissal. Installs itself as the hook while it lives. A popup with no answer left, or whose
// answer names no enabled item, is a failure and is dismissed.
class PopupScript {
public:
    PopupScript();
    ~PopupScript();
    PopupScript(const PopupScript&) = delete;
    PopupScript& operator=(const PopupScript&) = delete;

    PopupScript& choose(const QString& pathOrName);
    PopupScript& dismiss();
    int pending() const { return static_cast<int>(mAnswers.size()); }
    // The menus shown (objectName, or the title without "&"), in order.
    const QStringList& shown() const { return mShown; }
    const QStringList& failures() const { return mFailures; }

private:
    std::deque<std::optional<QString>> mAnswers;
    QStringList mShown;
    QStringList mFailures;
};

} // namespace platform::ui
