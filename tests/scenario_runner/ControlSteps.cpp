// Steps on windows and their controls: lookup, clicks, typing, picking, checks, popup menus.
#include "scenario_runner/ControlActions.h"
#include "scenario_runner/RunnerContext.h"

#include "platform/ui/CaptionBar.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/Modal.h"
#include "platform/ui/RecordGrid.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/Timer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QStyleOptionButton>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <optional>

namespace zefra::scenario {

namespace ui = platform::ui;

// ---- lookup -------------------------------------------------------------------------------

QString describe(const QObject* object)
{
    if (!object)
        return QStringLiteral("nothing");
    const QString cls = QString::fromLatin1(object->metaObject()->className());
    return object->objectName().isEmpty() ? cls : object->objectName() + QStringLiteral(" (") + cls + u')';
}

QWidget* findWindow(const QString& name)
{
    if (QWidget* w = ui::findForm(name))
        return w;
    // Windows the program shows without the forms registry (non-modal top levels).
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu*>(w) || ui::windowName(w).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!found || (w->isVisible() && !found->isVisible()))
            found = w;
    }
    return found;
}

QWidget* requireWindow(const QString& name)
{
    QWidget* w = findWindow(name);
    if (!w)
        Runner::fail(QStringLiteral("window %1 loaded").arg(name), QStringLiteral("no such window"));
    return w;
}

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool keyMatches(const QObject* o, const QString& key)
{
    return sameName(o->objectName(), key) || sameName(o->property("Key").toString(), key);
}

QList<QWidget*> statusPanels(QStatusBar* bar)
{
    QList<QWidget*> panels;
    for (QWidget* w : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QSizeGrip*>(w) && !w->isWindow())
            panels << w;
    return panels;
}

QObject* byKey(QObject* control, const QString& key)
{
    bool isIndex = false;
    const int index = key.toInt(&isIndex);
    QList<QObject*> items;
    if (auto* tb = qobject_cast<QToolBar*>(control)) {
        for (QAction* a : tb->actions())
            if (!a->isSeparator())
                items << a;
    } else if (auto* sb = qobject_cast<QStatusBar*>(control)) {
        for (QWidget* w : statusPanels(sb))
            items << w;
    } else if (auto* dc = qobject_cast<ui::DataControl*>(control)) {
        // Its navigation arrows (cmdFirst, cmdPrevious, cmdNext, cmdLast), each a control's own.
        for (QToolButton* b : dc->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            items << b;
    } else {
        return nullptr;
    }
    if (isIndex)
        return index >= 1 && index <= items.size() ? items.at(index - 1) : nullptr;
    for (QObject* o : items)
        if (keyMatches(o, key))
            return o;
    return nullptr;
}

} // namespace

QObject* findControl(const ControlPath& path)
{
    QWidget* window = findWindow(path.window);
    if (!window)
        return nullptr;
    if (path.control.isEmpty())
        return window;
    const QString name = path.controlName();
    QObject* control = nullptr;
    const QList<QObject*> all = window->findChildren<QObject*>();
    for (QObject* o : all)
        if (o->objectName() == name) {
            control = o;
            break;
        }
    if (!control)
        for (QObject* o : all)
            if (sameName(o->objectName(), name) ||
                (path.index && sameName(o->objectName(), path.control) && o->property("Index").toInt() == *path.index &&
                 o->property("Index").isValid())) {
                control = o;
                break;
            }
    if (!control || path.key.isEmpty())
        return control;
    return byKey(control, path.key);
}

QObject* requireControl(const QString& address)
{
    const std::optional<ControlPath> path = parseControlPath(address);
    if (!path)
        Runner::fail(QStringLiteral("a control address W.C, W.C(i) or W.C:KEY"), address);
    QWidget* window = findWindow(path->window);
    if (!window)
        Runner::fail(QStringLiteral("window %1 loaded").arg(path->window), QStringLiteral("no such window"));
    QObject* control = findControl(*path);
    if (!control) {
        ControlPath withoutKey = *path;
        withoutKey.key.clear();
        if (!path->key.isEmpty() && findControl(withoutKey))
            Runner::fail(QStringLiteral("%1 with the button or panel %2").arg(withoutKey.text(), path->key),
                         QStringLiteral("no such button or panel"));
        Runner::fail(QStringLiteral("control %1 in %2").arg(path->controlName(), path->window),
                     QStringLiteral("no such control"));
    }
    return control;
}

// ---- acting as a person -------------------------------------------------------------------

QWidget* asWidget(QObject* o, const QString& what)
{
    auto* w = qobject_cast<QWidget*>(o);
    if (!w)
        Runner::fail(what, describe(o));
    return w;
}

void requireReachable(QWidget* w)
{
    if (!w->isVisible())
        Runner::fail(describe(w) + QStringLiteral(" visible"), QStringLiteral("it is hidden"));
    if (!w->isEnabled())
        Runner::fail(describe(w) + QStringLiteral(" enabled"), QStringLiteral("it is disabled"));
    // A person cannot reach a window behind the modal window in front.
    QWidget* modal = ui::activeModal();
    if (modal && w->window() != modal) {
        bool inFront = false;
        for (QWidget* p = w->window(); p && !inFront; p = p->parentWidget())
            inFront = p == modal;
        if (!inFront && !qobject_cast<QMenu*>(w->window()))
            Runner::fail(describe(w) + QStringLiteral(" reachable"),
                         QStringLiteral("the modal window %1 is in front").arg(ui::windowName(modal)));
    }
}

namespace {

// The control a person would name: the nearest one with a name of its own (not Qt's inner parts).
const QWidget* namedControl(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            return p;
    return w;
}

} // namespace

void requireSeen(QWidget* w, const QPoint& at)
{
    QWidget* window = w->window();
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (!p->rect().contains(w->mapTo(p, at))) {
            const QString where = p == w ? QStringLiteral("it has no room (%1x%2)").arg(w->width()).arg(w->height())
                                  : namedControl(p) == window ? QStringLiteral("it lies outside its window")
                                                : QStringLiteral("it lies outside %1").arg(describe(namedControl(p)));
            Runner::fail(describe(w) + QStringLiteral(" visible inside its window"), where);
        }
        if (p == window)
            break;
    }
    const QWidget* hit = window->childAt(w->mapTo(window, at));
    if (hit != w && !w->isAncestorOf(hit))
        Runner::fail(describe(w) + QStringLiteral(" visible inside its window"),
                     hit ? QStringLiteral("%1 lies over it").arg(describe(namedControl(hit)))
                         : QStringLiteral("a click on it reaches nothing"));
}

void requireReachable(QAction* a)
{
    if (!a->isEnabled())
        Runner::fail(describe(a) + QStringLiteral(" enabled"), QStringLiteral("it is disabled"));
    if (!a->isVisible())
        Runner::fail(describe(a) + QStringLiteral(" visible"), QStringLiteral("it is hidden"));
}

void focusControl(QWidget* w)
{
    QWidget* window = w->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QCoreApplication::processEvents();
        // A window shown again while the platform still holds it as the focus window gets no
        // activation from it (offscreen): the widgets' active window is set as a display sets it.
        if (QApplication::activeWindow() != window)
            QApplication::setActiveWindow(window);
    }
    QWidget* target = w->focusProxy() ? w->focusProxy() : w;
    target->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
}

void leaveControl(QWidget* w)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == w || w->isAncestorOf(focus)))
        focus->clearFocus();
    QCoreApplication::processEvents();
}

Qt::KeyboardModifiers modifiersFrom(Runner& r, const Step& s, int i)
{
    if (i >= s.args.size())
        return Qt::NoModifier;
    const QString m = r.text(s, i).toLower();
    if (m == u"shift")
        return Qt::ShiftModifier;
    if (m == u"ctrl")
        return Qt::ControlModifier;
    if (m == u"alt")
        return Qt::AltModifier;
    Runner::fail(QStringLiteral("Shift, Ctrl or Alt"), r.text(s, i));
}

void rightClickAt(QWidget* w, const QPoint& pos, Qt::KeyboardModifiers mods)
{
    QPointer<QWidget> guard(w);
    QTest::mousePress(w, Qt::RightButton, mods, pos);
    if (guard)
        QTest::mouseRelease(w, Qt::RightButton, mods, pos);
    if (!guard)
        return;
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, w->mapToGlobal(pos), mods);
    QApplication::sendEvent(w, &event);
}

// As it does for a person (popup menus are the popup step's).
void closePopupsOutside(QWidget* target)
{
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (qobject_cast<QMenu*>(popup) || popup == target->window())
            return;
        popup->close();
        QCoreApplication::processEvents();
    }
}

namespace {

// The window system gives a press to the widget lying under the pointer (an open cell editor over a
// grid's rows, for one) and the release to the widget that took the press.
struct PointerTarget {
    QPointer<QWidget> widget;
    QPoint pos;
};

PointerTarget underPointer(QWidget* w, const QPoint& pos)
{
    QWidget* top = w->childAt(pos);
    return top ? PointerTarget{top, top->mapFrom(w, pos)} : PointerTarget{w, pos};
}

} // namespace

void clickAt(QWidget* w, const QPoint& pos, Qt::KeyboardModifiers mods)
{
    const PointerTarget at = underPointer(w, pos);
    QTest::mousePress(at.widget, Qt::LeftButton, mods, at.pos);
    if (at.widget)
        QTest::mouseRelease(at.widget, Qt::LeftButton, mods, at.pos);
}

void doubleClickAt(QWidget* w, const QPoint& pos, Qt::KeyboardModifiers mods)
{
    QPointer<QWidget> guard(w);
    clickAt(w, pos, mods);
    // The second click follows after a moment: what the first one started and falls due runs first.
    ui::waitIdle();
    if (!guard)
        return;
    const PointerTarget at = underPointer(w, pos);
    QTest::mousePress(at.widget, Qt::LeftButton, mods, at.pos);
    if (at.widget)
        QTest::mouseDClick(at.widget, Qt::LeftButton, mods, at.pos);
    if (at.widget)
        QTest::mouseRelease(at.widget, Qt::LeftButton, mods, at.pos);
}

QString itemText(const QAbstractItemModel* model, int row)
{
    return model->index(row, 0).data(Qt::DisplayRole).toString();
}

void chooseItem(QComboBox* combo, const QString& item)
{
    int found = -1;
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
        if (found < 0 && (sameCaption(combo->itemText(i), item) || sameCaption(itemText(combo->model(), i), item)))
            found = i;
    }
    if (found < 0)
        Runner::fail(QStringLiteral("an item \"%1\" in %2").arg(item, describe(combo)),
                     QStringLiteral("items: ") + items.join(QStringLiteral(", ")));
    focusControl(combo);
    combo->setCurrentIndex(found);
    // What a pick with the mouse raises beyond the change of the current item.
    emit combo->activated(found);
    emit combo->textActivated(combo->itemText(found));
}

void chooseTab(QTabBar* bar, const QString& caption)
{
    QStringList tabs;
    for (int i = 0; i < bar->count(); ++i) {
        tabs << stripAccessKeys(bar->tabText(i));
        if (sameCaption(bar->tabText(i), caption)) {
            if (!bar->isTabEnabled(i))
                Runner::fail(QStringLiteral("the tab \"%1\" enabled").arg(caption), QStringLiteral("it is disabled"));
            // A click where the tab shows, which the strip may refuse (the tab then stays); a bar not
            // laid out yet takes no clicks.
            auto* strip = qobject_cast<ui::TabStrip*>(bar->parentWidget());
            const QRect shown = strip ? strip->shownTabRect(i) : bar->tabRect(i);
            if (!bar->isVisible() || shown.isEmpty()) {
                bar->setCurrentIndex(i);
                return;
            }
            // A list left open elsewhere closes as the press lands outside it.
            closePopupsOutside(bar);
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, shown.center());
            return;
        }
    }
    Runner::fail(QStringLiteral("a tab \"%1\"").arg(caption), QStringLiteral("tabs: ") + tabs.join(QStringLiteral(", ")));
}

void chooseRow(QAbstractItemView* view, const QString& item)
{
    QAbstractItemModel* model = view->model();
    if (!model)
        Runner::fail(QStringLiteral("a list with items"), describe(view));
    QStringList items;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString text = itemText(model, row);
        items << text;
        if (!sameCaption(text, item))
            continue;
        const QModelIndex index = model->index(row, 0);
        view->scrollTo(index);
        const QRect rect = view->visualRect(index);
        if (rect.isValid() && view->viewport()->rect().intersects(rect)) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        } else {
            view->setCurrentIndex(index);
            emit view->clicked(index);
        }
        return;
    }
    Runner::fail(QStringLiteral("an item \"%1\" in %2").arg(item, describe(view)),
                 QStringLiteral("items: ") + items.join(QStringLiteral(", ")));
}

namespace {

// ---- click, dblclick, rightclick ----

std::pair<QWidget*, QPoint> pointOf(QWidget* w);

void clickObject(QObject* o, Qt::KeyboardModifiers mods)
{
    if (auto* a = qobject_cast<QAction*>(o)) {
        requireReachable(a);
        // A toolbar button is pressed as a button; a menu item is chosen.
        for (QObject* w : a->associatedObjects())
            if (auto* tb = qobject_cast<QToolBar*>(w))
                if (QWidget* button = tb->widgetForAction(a); button && button->isVisible()) {
                    requireReachable(button);
                    requireSeen(button, button->rect().center());
                    closePopupsOutside(button);
                    clickAt(button, button->rect().center(), mods);
                    return;
                }
        a->trigger();
        return;
    }
    QWidget* w = asWidget(o, QStringLiteral("a control"));
    requireReachable(w);
    const auto [target, pos] = pointOf(w);
    requireSeen(target, pos);
    closePopupsOutside(w);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // The press takes the focus first (the box left runs its leave checks); a check box or
        // option is pressed on its indicator and caption, which need not lie in its middle.
        // One press moves the focus once: when the box left refused it (its leave check took it
        // back), the press still reaches the button but does not take the focus a second time.
        std::optional<Qt::FocusPolicy> policy;
        if (b->focusPolicy() & Qt::ClickFocus) {
            // A button whose focus closes its window (a Cancel that acts on the focus) is gone then.
            QPointer<QAbstractButton> alive(b);
            focusControl(b);
            if (!alive)
                return;
            if (QApplication::focusWidget() != b) {
                policy = b->focusPolicy();
                b->setFocusPolicy(Qt::NoFocus);
            }
        }
        QPoint at = b->rect().center();
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = b->text();
            const bool check = qobject_cast<QCheckBox*>(b) != nullptr;
            at = b->style()->subElementRect(check ? QStyle::SE_CheckBoxClickRect : QStyle::SE_RadioButtonClickRect, &opt, b).center();
        }
        QPointer<QAbstractButton> alive(b);
        clickAt(b, at, mods);
        if (alive && policy)
            b->setFocusPolicy(*policy);
        return;
    }
    clickAt(target, pos, mods);
}

namespace {

// W.C:CAPTION on a tab control: the tab bar and the tab with that caption (nullopt: no tab named).
std::optional<std::pair<QTabBar*, int>> tabOf(const QString& address)
{
    std::optional<ControlPath> path = parseControlPath(address);
    if (!path || path->key.isEmpty())
        return std::nullopt;
    const QString caption = path->key;
    path->key.clear();
    QObject* control = findControl(*path);
    QTabBar* bar = qobject_cast<QTabBar*>(control);
    if (auto* tabs = qobject_cast<QTabWidget*>(control))
        bar = tabs->tabBar();
    if (!bar)
        return std::nullopt;
    QStringList tabs;
    for (int i = 0; i < bar->count(); ++i) {
        if (sameCaption(bar->tabText(i), caption))
            return std::pair{bar, i};
        tabs << stripAccessKeys(bar->tabText(i));
    }
    Runner::fail(QStringLiteral("a tab \"%1\"").arg(caption), QStringLiteral("tabs: ") + tabs.join(QStringLiteral(", ")));
}

// A press and a release over the tab, as the mouse gives them (the bar's focus policy decides
// whether it takes the focus).
void clickTab(QTabBar* bar, int index, Qt::KeyboardModifiers mods)
{
    requireReachable(bar);
    if (!bar->isTabEnabled(index))
        Runner::fail(QStringLiteral("the tab \"%1\" enabled").arg(stripAccessKeys(bar->tabText(index))), QStringLiteral("it is disabled"));
    auto* strip = qobject_cast<ui::TabStrip*>(bar->parentWidget());
    const QPoint at = (strip ? strip->shownTabRect(index) : bar->tabRect(index)).center();
    requireSeen(bar, at);
    closePopupsOutside(bar);
    clickAt(bar, at, mods);
}

} // namespace

void click(Runner& r, const Step& s)
{
    const QString address = r.text(s, 0);
    if (const auto tab = tabOf(address)) {
        clickTab(tab->first, tab->second, modifiersFrom(r, s, 1));
        return;
    }
    clickObject(requireControl(address), modifiersFrom(r, s, 1));
}

// An item view is clicked on its current item, other controls in their middle.
std::pair<QWidget*, QPoint> pointOf(QWidget* w)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        const QModelIndex current = view->currentIndex();
        if (current.isValid())
            return {view->viewport(), view->visualRect(current).center()};
        return {view->viewport(), view->viewport()->rect().center()};
    }
    return {w, w->rect().center()};
}

void dblclick(Runner& r, const Step& s)
{
    QWidget* w = asWidget(requireControl(r.text(s, 0)), QStringLiteral("a control (not a menu item)"));
    requireReachable(w);
    const auto [target, pos] = pointOf(w);
    requireSeen(target, pos);
    closePopupsOutside(w);
    doubleClickAt(target, pos, modifiersFrom(r, s, 1));
}

void rightclick(Runner& r, const Step& s)
{
    QWidget* w = asWidget(requireControl(r.text(s, 0)), QStringLiteral("a control (not a menu item)"));
    requireReachable(w);
    const auto [target, pos] = pointOf(w);
    requireSeen(target, pos);
    closePopupsOutside(w);
    rightClickAt(target, pos, modifiersFrom(r, s, 1));
}

// The mouse button of a press or release: Left unless Right is given.
Qt::MouseButton buttonFrom(Runner& r, const Step& s, int i)
{
    if (i >= s.args.size() || r.isWord(s, i, "left"))
        return Qt::LeftButton;
    if (r.isWord(s, i, "right"))
        return Qt::RightButton;
    Runner::fail(QStringLiteral("Left or Right"), r.text(s, i));
}

// A button held down over a control (an arrow that repeats while held), and let go.
void press(Runner& r, const Step& s)
{
    QWidget* w = asWidget(requireControl(r.text(s, 0)), QStringLiteral("a control (not a menu item)"));
    requireReachable(w);
    const auto [target, pos] = pointOf(w);
    requireSeen(target, pos);
    closePopupsOutside(w);
    QTest::mousePress(target, buttonFrom(r, s, 1), Qt::NoModifier, pos);
    r.buttonHeld = true;
}

void release(Runner& r, const Step& s)
{
    QWidget* w = asWidget(requireControl(r.text(s, 0)), QStringLiteral("a control (not a menu item)"));
    const auto [target, pos] = pointOf(w);
    r.buttonHeld = false;
    QTest::mouseRelease(target, buttonFrom(r, s, 1), Qt::NoModifier, pos);
}

// The mouse moved over a control (descriptions and tips that follow the mouse).
void hover(Runner& r, const Step& s)
{
    QWidget* w = asWidget(requireControl(r.text(s, 0)), QStringLiteral("a control (not a menu item)"));
    requireReachable(w);
    const auto [target, pos] = pointOf(w);
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(target->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

// ---- set, type ----

void replaceLineText(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    edit->del();
    edit->insert(text);
}

// Where the window system delivers a key: to the keyboard grabber, to an open popup (its focus
// widget, or the popup itself), else to the focus widget of the control's window.
QWidget* keyReceiver(QWidget* control)
{
    if (QWidget* grabber = QWidget::keyboardGrabber())
        return grabber;
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != control->window())
        return control;
    return focus;
}

// A character the test library cannot name as a key (outside ASCII) goes as the window system
// delivers it: a key event carrying the text, whose key is the character's own code.
void sendCharacter(QWidget* target, QChar c, Qt::KeyboardModifiers modifiers)
{
    if (c.unicode() < 0x80) {
        QTest::keyClick(target, c.toLatin1(), modifiers);
        return;
    }
    const int key = c.toUpper().unicode();
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(c));
    QApplication::sendEvent(target, &press);
    if (!guard)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(c));
    QApplication::sendEvent(target, &release);
}

// A mnemonic presses its button as a display shows it: down for a moment, then clicked (the
// button's own animation). The key's step waits for that click.
void awaitMnemonicClicks()
{
    QList<QPointer<QAbstractButton>> down;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isDown())
            down << b;
    const auto clicked = [&down] {
        return std::none_of(down.cbegin(), down.cend(), [](const QPointer<QAbstractButton>& b) { return b && b->isDown(); });
    };
    if (!down.isEmpty() && !QTest::qWaitFor(clicked, 2000))
        Runner::fail(QStringLiteral("the button of the access key clicked"), QStringLiteral("it stays pressed"));
}

void sendKey(QWidget* control, const KeyStroke& k)
{
    QWidget* target = keyReceiver(control);
    if (k.key == 0) {
        for (const QChar c : k.text) {
            sendCharacter(target, c, k.modifiers);
            QCoreApplication::processEvents();
            target = keyReceiver(control);
        }
    } else {
        QTest::keyClick(target, static_cast<Qt::Key>(k.key), k.modifiers);
        if (k.modifiers & Qt::AltModifier)
            awaitMnemonicClicks();
    }
    QCoreApplication::processEvents();
}

// A data combo takes its text as typed, key by key, wherever each key goes (its list opens as
// the first key arrives); the list left open closes as the focus moves on.
void typeIntoDataCombo(ui::DataCombo* combo, const QString& text)
{
    QPointer<ui::DataCombo> guard(combo);
    combo->lineEdit()->selectAll();
    if (text.isEmpty())
        sendKey(combo, KeyStroke{Qt::Key_Delete, Qt::NoModifier, QString()});
    for (const QChar c : text) {
        if (!guard)
            return;
        sendKey(combo, KeyStroke{0, Qt::NoModifier, QString(c)});
    }
    if (guard)
        closePopupsOutside(combo);
}

void setText(Runner& r, const Step& s)
{
    QWidget* w = asWidget(requireControl(r.text(s, 0)), QStringLiteral("a text box or combo box"));
    requireReachable(w);
    const QString text = r.text(s, 1);
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable()) {
        chooseItem(combo, text);
        return;
    }
    // A person clicks the box first, and that click closes a list left open elsewhere.
    closePopupsOutside(w);
    focusControl(w);
    if (auto* dataCombo = qobject_cast<ui::DataCombo*>(w)) {
        typeIntoDataCombo(dataCombo, text);
        leaveControl(w);
        return;
    }
    if (auto* masked = qobject_cast<ui::MaskedEdit*>(w)) {
        // Typed key by key: the mask's slots hold the text.
        if (masked->isReadOnly())
            Runner::fail(describe(w) + QStringLiteral(" editable"), QStringLiteral("it is read-only"));
        masked->setMaskedText(QString());
        masked->setCursorPosition(0);
        masked->typeText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->isReadOnly())
            Runner::fail(describe(w) + QStringLiteral(" editable"), QStringLiteral("it is read-only"));
        replaceLineText(edit, text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        replaceLineText(combo->lineEdit(), text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->selectAll();
        plain->insertPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        rich->selectAll();
        rich->insertPlainText(text);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_Delete);
        QTest::keyClicks(spin, text);
    } else {
        Runner::fail(QStringLiteral("a text box or combo box"), describe(w));
    }
    leaveControl(w);
}

void typeKeys(Runner& r, const Step& s)
{
    QWidget* w = asWidget(requireControl(r.text(s, 0)), QStringLiteral("a control"));
    requireReachable(w);
    const KeysResult keys = parseKeys(r.text(s, 1));
    if (!keys.error.isEmpty())
        Runner::fail(QStringLiteral("keys such as abc{Enter}{Alt+Down}"), keys.error);
    focusControl(w);
    QPointer<QWidget> guard(w);
    for (const KeyStroke& k : keys.keys) {
        sendKey(w, k);
        if (!guard)
            break;
    }
}

// ---- choose ----

void choose(Runner& r, const Step& s)
{
    QWidget* w = asWidget(requireControl(r.text(s, 0)), QStringLiteral("a combo box, list, tab control or drop-down"));
    requireReachable(w);
    const QString item = r.text(s, 1);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        chooseItem(combo, item);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        chooseTab(tabs->tabBar(), item);
    } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
        chooseTab(bar, item);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        chooseRow(view, item);
    } else if (auto* inner = w->findChild<QAbstractItemView*>()) {
        chooseRow(inner, item);
    } else {
        Runner::fail(QStringLiteral("a combo box, list, tab control or drop-down"), describe(w));
    }
}

// ---- expect ----

QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

QString listText(QAbstractItemView* view)
{
    const QModelIndexList selected = view->selectionModel() ? view->selectionModel()->selectedIndexes() : QModelIndexList();
    const QModelIndex index = selected.isEmpty() ? view->currentIndex() : selected.first();
    return index.isValid() ? view->model()->index(index.row(), 0, index.parent()).data().toString() : QString();
}

QString captionOf(QObject* o)
{
    if (auto* a = qobject_cast<QAction*>(o))
        return a->text();
    auto* w = qobject_cast<QWidget*>(o);
    if (!w)
        return o->property("text").toString();
    if (w->isWindow())
        return w->windowTitle();
    if (auto* g = qobject_cast<ui::RecordGrid*>(w))
        return g->caption();
    // What the caption bar shows, as a person reads it.
    if (qobject_cast<ui::CaptionedTable*>(w)) {
        auto* bar = w->findChild<QLabel*>(QStringLiteral("CaptionBar"), Qt::FindDirectChildrenOnly);
        return bar && bar->isVisibleTo(w->window()) ? bar->text() : QString();
    }
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* t = qobject_cast<QTabWidget*>(w))
        return t->tabText(t->currentIndex());
    if (auto* t = qobject_cast<QTabBar*>(w))
        return t->tabText(t->currentIndex());
    return w->property("text").toString();
}

QString textOf(QObject* o)
{
    if (auto* w = qobject_cast<QWidget*>(o)) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->currentText();
        if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            return p->toPlainText();
        if (auto* t = qobject_cast<QTextEdit*>(w))
            return t->toPlainText();
        if (qobject_cast<QTabWidget*>(w) || qobject_cast<QTabBar*>(w))
            return stripAccessKeys(captionOf(w));
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && !qobject_cast<QTableView*>(w))
            return listText(v);
        if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
            return s->text();
    }
    return captionOf(o);
}

// Where a grid stands, as its rows area shows it: the current row (the arrow of its selector), the
// row at the top of the rows area, or the selected rows in row order. Rows count from 1; the row for
// adding reads "new"; none reads "".
QString gridRowsState(QObject* o, const QString& property)
{
    auto* view = qobject_cast<QAbstractItemView*>(o);
    if (!view || !view->model())
        Runner::fail(QStringLiteral("a grid"), describe(o));
    auto rowName = [view](int row) {
        if (row < 0)
            return QString();
        return row >= dataRowCount(view) ? QStringLiteral("new") : QString::number(row + 1);
    };
    if (property == u"current-row")
        return rowName(view->currentIndex().row());
    if (property == u"top-row")
        return rowName(view->indexAt(QPoint(1, 1)).row());
    QList<int> rows;
    for (const QItemSelectionRange& range : view->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (!rows.contains(row))
                rows << row;
        }
    }
    std::sort(rows.begin(), rows.end());
    QStringList names;
    for (int row : rows)
        names << rowName(row);
    return names.join(u' ');
}

// A grid's columns as its rows area shows them: the column of the current cell, or the column at
// the left edge of the rows area (scrolled sideways or not), by heading ("" for none).
QString gridColumnState(QObject* o, const QString& property)
{
    auto* view = qobject_cast<QTableView*>(o);
    if (!view || !view->model())
        Runner::fail(QStringLiteral("a grid"), describe(o));
    const int col = property == u"current-column" ? view->currentIndex().column() : view->columnAt(1);
    return col < 0 ? QString() : normalizeBreaks(view->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString());
}

// The rows a grid paints highlighted, in row order, counted from 1: selected in its view, or with
// every shown cell on the highlight colour.
QString gridHighlightedRows(QObject* o)
{
    auto* view = qobject_cast<QTableView*>(o);
    if (!view || !view->model())
        Runner::fail(QStringLiteral("a grid"), describe(o));
    const QAbstractItemModel* model = view->model();
    const QBrush highlight = QApplication::palette().brush(QPalette::Highlight);
    QStringList rows;
    for (int row = 0; row < dataRowCount(view); ++row) {
        bool painted = true;
        bool shown = false;
        for (int col = 0; col < model->columnCount() && painted; ++col) {
            if (view->isColumnHidden(col))
                continue;
            shown = true;
            painted = model->data(model->index(row, col), Qt::BackgroundRole).value<QBrush>() == highlight;
        }
        if (view->selectionModel()->isRowSelected(row) || (shown && painted))
            rows << QString::number(row + 1);
    }
    return rows.join(u' ');
}

// A data combo's rows are its list's.
QObject* listOfCombo(QObject* o)
{
    if (auto* combo = qobject_cast<ui::DataCombo*>(o))
        return combo->dropDownList()->list();
    return o;
}

int countOf(QObject* o)
{
    if (auto* c = qobject_cast<QComboBox*>(o))
        return c->count();
    if (auto* d = qobject_cast<ui::DataCombo*>(o))
        return d->dropDownList()->list()->dataRowCount();
    if (auto* t = qobject_cast<QTabWidget*>(o))
        return t->count();
    if (auto* t = qobject_cast<QTabBar*>(o))
        return t->count();
    if (auto* v = qobject_cast<QAbstractItemView*>(o))
        return dataRowCount(v);
    if (auto* tb = qobject_cast<QToolBar*>(o)) {
        int n = 0;
        for (QAction* a : tb->actions())
            n += a->isSeparator() ? 0 : 1;
        return n;
    }
    if (auto* sb = qobject_cast<QStatusBar*>(o))
        return static_cast<int>(statusPanels(sb).size());
    if (auto* m = qobject_cast<QMenu*>(o))
        return static_cast<int>(m->actions().size());
    Runner::fail(QStringLiteral("a control with items"), describe(o));
}

void expectProperty(Runner& r, const Step& s)
{
    QObject* o = requireControl(r.text(s, 0));
    const QString property = r.text(s, 1).toLower();
    const QString wanted = r.text(s, 2);
    // A submenu is read as the item that opens it, as a person sees it in its menu.
    if (auto* menu = qobject_cast<QMenu*>(o); menu && property != u"count")
        o = menu->menuAction();
    auto* w = qobject_cast<QWidget*>(o);
    auto* a = qobject_cast<QAction*>(o);
    QString seen;
    bool isBool = false;
    if (property == u"text") {
        seen = textOf(o);
    } else if (property == u"caption") {
        seen = stripAccessKeys(captionOf(o));
    } else if (property == u"tooltip") {
        seen = w ? w->toolTip() : a ? a->toolTip() : QString();
    } else if (property == u"count") {
        seen = QString::number(countOf(o));
    } else if (property == u"current-row" || property == u"top-row" || property == u"selected-rows") {
        seen = gridRowsState(listOfCombo(o), property);
    } else if (property == u"current-column" || property == u"left-column") {
        seen = gridColumnState(o, property);
    } else if (property == u"highlighted-rows") {
        seen = gridHighlightedRows(listOfCombo(o));
    } else if (property == u"window-size") {
        // The size of the control's window, menu and status bars included.
        if (!w)
            Runner::fail(QStringLiteral("a control of a window"), describe(o));
        seen = QStringLiteral("%1x%2").arg(w->window()->width()).arg(w->window()->height());
    } else if (property == u"enabled") {
        isBool = true;
        seen = boolText(w ? w->isEnabled() : a ? a->isEnabled() : false);
    } else if (property == u"visible") {
        isBool = true;
        // A control of a loaded window keeps its own Visible while the window is hidden.
        seen = boolText(w ? (w->isWindow() ? w->isVisible() : w->isVisibleTo(w->window())) : a ? a->isVisible() : false);
    } else if (property == u"focus") {
        isBool = true;
        // Where the next key goes: the control itself or its focus proxy; in a grid, its open cell.
        const auto* view = qobject_cast<QAbstractItemView*>(w);
        const QWidget* focused = QApplication::focusWidget();
        seen = boolText(w && (w->hasFocus() || (view && focused && view->viewport()->isAncestorOf(focused))));
    } else if (property == u"focus-frame") {
        isBool = true;
        // The focus as the style draws it: on the control, in a window whose focus the keyboard (or
        // the program, with a keyboard reason) moved, so the frame shows where the next key goes.
        QStyleOption option;
        if (w)
            option.initFrom(w);
        seen = boolText(w && (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange));
    } else if (property == u"edit-mark") {
        isBool = true;
        // The current row's selector shows the pencil of a row holding a change.
        auto* view = qobject_cast<QAbstractItemView*>(o);
        if (!view || !view->model())
            Runner::fail(QStringLiteral("a grid"), describe(o));
        const int row = view->currentIndex().row();
        seen = boolText(row >= 0 && view->model()->headerData(row, Qt::Vertical, Qt::DisplayRole).toString() == QStringLiteral("\u270E"));
    } else if (property == u"start-shown") {
        isBool = true;
        // The box shows its text's first character: it is not scrolled past the start.
        QLineEdit* box = qobject_cast<QLineEdit*>(o);
        if (auto* combo = qobject_cast<ui::DataCombo*>(o))
            box = combo->lineEdit();
        if (!box)
            Runner::fail(QStringLiteral("a text box or data combo"), describe(o));
        box->repaint(); // where the box scrolls its text is worked out as it paints
        seen = boolText(box->cursorPositionAt(QPoint(0, box->height() / 2)) == 0);
    } else if (property == u"checked") {
        isBool = true;
        if (auto* b = qobject_cast<QAbstractButton*>(o))
            seen = boolText(b->isChecked());
        else if (a)
            seen = boolText(a->isChecked());
        else
            Runner::fail(QStringLiteral("a check box, option or checkable item"), describe(o));
    } else {
        Runner::fail(QStringLiteral("text, enabled, visible, checked, focus, focus-frame, caption, tooltip, count, window-size, "
                                    "start-shown, current-row, top-row, selected-rows, highlighted-rows, current-column, "
                                    "left-column or edit-mark"),
                     property);
    }
    if (isBool) {
        const std::optional<bool> b = parseBool(wanted);
        if (!b)
            Runner::fail(QStringLiteral("True or False"), wanted);
        if (boolText(*b) != seen)
            Runner::fail(QStringLiteral("%1 %2 %3").arg(r.text(s, 0), property, boolText(*b)), seen);
        return;
    }
    if (normalizeBreaks(seen) != normalizeBreaks(wanted))
        Runner::fail(QStringLiteral("%1 %2 \"%3\"").arg(r.text(s, 0), property, wanted), u'"' + seen + u'"');
}

// ---- windows ----

void expectWindow(Runner& r, const Step& s)
{
    QWidget* w = findWindow(r.text(s, 0));
    const bool open = w && w->isVisible();
    if (r.isWord(s, 1, "open")) {
        if (!open)
            Runner::fail(r.text(s, 0) + QStringLiteral(" open"), w ? QStringLiteral("loaded but hidden") : QStringLiteral("closed"));
    } else if (r.isWord(s, 1, "closed")) {
        if (open)
            Runner::fail(r.text(s, 0) + QStringLiteral(" closed"), QStringLiteral("open"));
    } else {
        Runner::fail(QStringLiteral("open or closed"), r.text(s, 1));
    }
}

void expectCaption(Runner& r, const Step& s)
{
    QWidget* w = requireWindow(r.text(s, 0));
    if (normalizeBreaks(w->windowTitle()) != normalizeBreaks(r.text(s, 1)))
        Runner::fail(u'"' + r.text(s, 1) + u'"', u'"' + w->windowTitle() + u'"');
}

void closeWindow(Runner& r, const Step& s)
{
    QWidget* w = requireWindow(r.text(s, 0));
    if (!w->isVisible())
        Runner::fail(r.text(s, 0) + QStringLiteral(" open"), QStringLiteral("it is not shown"));
    w->close();
}

// ---- popup menus ----

QList<QMenu*> openMenus()
{
    QList<QMenu*> menus;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
            menus << m;
    return menus;
}

bool isSubmenuOfOpen(QMenu* menu, const QList<QMenu*>& open)
{
    for (QMenu* m : open)
        if (m != menu && m->actions().contains(menu->menuAction()))
            return true;
    return false;
}

QMenu* rootMenu()
{
    const QList<QMenu*> open = openMenus();
    for (auto it = open.crbegin(); it != open.crend(); ++it)
        if (!isSubmenuOfOpen(*it, open))
            return *it;
    return nullptr;
}

void closeMenus()
{
    for (QMenu* m : openMenus())
        m->hide();
}

// A right click or key that should offer nothing: no popup menu may be open.
void expectNoPopup(Runner&, const Step&)
{
    if (QMenu* menu = rootMenu()) {
        const QString name = menu->objectName().isEmpty() ? stripAccessKeys(menu->title()) : menu->objectName();
        closeMenus();
        Runner::fail(QStringLiteral("no popup menu shown"), QStringLiteral("the popup menu ") + name);
    }
}

void popup(Runner& r, const Step& s)
{
    QMenu* menu = rootMenu();
    if (!menu)
        Runner::fail(QStringLiteral("a popup menu shown"), QStringLiteral("none is shown"));
    const QStringList path = r.text(s, 0).split(u'>');
    QAction* chosen = nullptr;
    for (int i = 0; i < path.size(); ++i) {
        QAction* found = nullptr;
        QStringList captions;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            captions << stripAccessKeys(a->text());
            if (!found && sameCaption(a->text(), path.at(i).trimmed()))
                found = a;
        }
        if (!found)
            Runner::fail(QStringLiteral("the item \"%1\"").arg(path.at(i)),
                         QStringLiteral("items: ") + captions.join(QStringLiteral(", ")));
        if (i + 1 < path.size()) {
            if (!found->menu())
                Runner::fail(QStringLiteral("\"%1\" a submenu").arg(path.at(i)), QStringLiteral("a plain item"));
            menu = found->menu();
        }
        chosen = found;
    }
    requireReachable(chosen);
    closeMenus();
    chosen->trigger();
}

// Runs the following steps while a popup menu is open (it is shown by exec, a loop of its own).
class PopupWatcher : public QObject {
public:
    explicit PopupWatcher(Runner& runner) : m_runner(runner) { qApp->installEventFilter(this); }
    ~PopupWatcher() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* menu = qobject_cast<QMenu*>(watched);
            if (menu && !isSubmenuOfOpen(menu, openMenus())) {
                QPointer<QMenu> guard(menu);
                QTimer::singleShot(0, menu, [this, guard] {
                    if (!guard || !guard->isVisible())
                        return;
                    m_runner.runSteps(guard);
                    if (guard && guard->isVisible())
                        closeMenus(); // no step chose an item: the menu is dismissed
                });
            }
        }
        return false;
    }

private:
    Runner& m_runner;
};

} // namespace

std::unique_ptr<QObject> makePopupWatcher(Runner& runner) { return std::make_unique<PopupWatcher>(runner); }

void addControlSteps(QList<StepDef>& steps)
{
    steps << StepDef{"click", 1, 2, click, "click W.C [Shift|Ctrl|Alt]"}
          << StepDef{"dblclick", 1, 2, dblclick, "dblclick W.C [Shift|Ctrl|Alt]"}
          << StepDef{"rightclick", 1, 2, rightclick, "rightclick W.C [Shift|Ctrl|Alt]"}
          << StepDef{"press", 1, 2, press, "press W.C [Left|Right]"}
          << StepDef{"release", 1, 2, release, "release W.C [Left|Right]"}
          << StepDef{"hover", 1, 1, hover, "hover W.C"}
          << StepDef{"set", 2, 2, setText, "set W.C \"TEXT\""}
          << StepDef{"type", 2, 2, typeKeys, "type W.C \"KEYS\""}
          << StepDef{"choose", 2, 2, choose, "choose W.C \"ITEM\""}
          << StepDef{"expect", 3, 3, expectProperty, "expect W.C PROPERTY \"VALUE\""}
          << StepDef{"expect-window", 2, 2, expectWindow, "expect-window W open|closed"}
          << StepDef{"expect-caption", 2, 2, expectCaption, "expect-caption W \"TEXT\""}
          << StepDef{"close", 1, 1, closeWindow, "close W"}
          << StepDef{"popup", 1, 1, popup, "popup \"ITEM\" (or \"Sub>Item\")"}
          << StepDef{"expect-no-popup", 0, 0, expectNoPopup, "expect-no-popup"};
}

} // namespace zefra::scenario
