/*
 * Shows a menu as a popup, or, when a hook is set, lets the hook name the chosen item and triggers
 * it here. PopupScript is such a hook: it takes one queued answer per popup and looks the item up
 * with findMenuItem, by objectName first and then by caption path.
 */
#include "platform/ui/PopupMenu.h"

#include "platform/runtime/Twips.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QWidget>

namespace platform::ui {

namespace {

PopupHook& hook()
{
    static PopupHook h;
    return h;
}

QString plain(QString caption) { return caption.remove(QLatin1Char('&')).trimmed(); }

// Searches depth first, matching the name exactly; an item is tested before the submenu it opens.
QAction* findByName(QMenu* menu, const QString& name)
{
    for (QAction* a : menu->actions()) {
        if (a->objectName() == name)
            return a;
        if (a->menu()) {
            if (QAction* inner = findByName(a->menu(), name))
                return inner;
        }
    }
    return nullptr;
}

QString menuName(QMenu* menu)
{
    return menu->objectName().isEmpty() ? plain(menu->title()) : menu->objectName();
}

} // namespace

QAction* findMenuItem(QMenu* menu, const QString& pathOrName)
{
    if (!menu)
        return nullptr;
    if (QAction* a = findByName(menu, pathOrName))
        return a;
    const QStringList parts = pathOrName.split(QLatin1Char('/'));
    QMenu* current = menu;
    QAction* found = nullptr;
    for (const QString& part : parts) {
        // The previous part named an item without a submenu, so the path cannot go deeper.
        if (!current)
            return nullptr;
        found = nullptr;
        for (QAction* a : current->actions()) {
            if (!a->isSeparator() && plain(a->text()).compare(plain(part), Qt::CaseInsensitive) == 0) {
                found = a;
                break;
            }
        }
        if (!found)
            return nullptr;
        // For "Record Position/First" the first part finds the submenu's item, and "First" is then
        // sought in that submenu. A last part may itself name a submenu.
        current = found->menu();
    }
    return found;
}

QPoint popupTopLeft(QMenu* menu, QPoint at, PopupAlign align)
{
    // The menu is not shown yet, so its width comes from the size hint: a point at x 500 and a
    // hint of 120 give a left edge at 380.
    if (align == PopupAlign::Right)
        at.rx() -= menu->sizeHint().width();
    return at;
}

QAction* popupMenu(QMenu* menu, QWidget* over, std::optional<QPoint> twips, PopupAlign align)
{
    if (!menu)
        return nullptr;
    if (hook()) {
        QAction* chosen = hook()(menu, over);
        // No real menu runs here to fire the signal. A disabled item or one that opens a submenu
        // is returned without being triggered.
        if (chosen && chosen->isEnabled() && !chosen->menu())
            chosen->trigger();
        return chosen;
    }
    QPoint at = QCursor::pos();
    // A point counts only together with the widget it is relative to; otherwise the mouse position
    // stands.
    if (over && twips)
        at = over->mapToGlobal(QPoint(twipsToPixels(twips->x()), twipsToPixels(twips->y())));
    return menu->exec(popupTopLeft(menu, at, align)); // the chosen item has triggered before exec returns
}

void setPopupHook(PopupHook h) { hook() = std::move(h); }

PopupScript::PopupScript()
{
    setPopupHook([this](QMenu* menu, QWidget*) -> QAction* {
        mShown.append(menuName(menu));
        if (mAnswers.empty()) {
            mFailures.append(QStringLiteral("unexpected popup menu %1").arg(menuName(menu)));
            return nullptr;
        }
        const std::optional<QString> answer = mAnswers.front();
        mAnswers.pop_front();
        // An empty optional is a queued dismissal, unlike an empty queue, which was recorded as a
        // failure above.
        if (!answer)
            return nullptr;
        QAction* a = findMenuItem(menu, *answer);
        if (!a || !a->isEnabled() || !a->isVisible() || a->menu()) {
            mFailures.append(QStringLiteral("popup menu %1 has no enabled item %2").arg(menuName(menu), *answer));
            return nullptr;
        }
        return a;
    });
}

// The hook captures this script, so it must not outlive it; a hook set earlier is not put back.
PopupScript::~PopupScript() { setPopupHook({}); }

PopupScript& PopupScript::choose(const QString& pathOrName)
{
    mAnswers.emplace_back(pathOrName);
    return *this;
}

PopupScript& PopupScript::dismiss()
{
    mAnswers.emplace_back(std::nullopt);
    return *this;
}

} // namespace platform::ui
