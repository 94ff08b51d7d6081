/*
 * Builds a compact toolbar whose buttons are looked up by key, and the menu that offers the same
 * record commands. Buttons and separators are appended to one list in the order they are added,
 * and the lookups by key or by position read that list. Adding an action makes Qt call
 * actionEvent, which gives the new widget its compact look. A triggered button ends in buttonClick
 * with its key, whether a person or click() set it off. The menu's actions are only created and
 * named here; connecting them is left to the caller.
 */
#include "platform/ui/KeyedToolbar.h"

#include "platform/ui/AppProxyStyle.h"
#include "platform/ui/DataControl.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QToolButton>

namespace platform::ui {

namespace {

// The classic record toolbar packs its 16-pixel images close together, so that the data control
// and the searches it carries keep their room in the window widths the screens were designed for.
class CompactToolbarStyle : public AppProxyStyle {
public:
    // Metrics not listed fall through to the base style, so the rest of the bar looks as it does
    // elsewhere.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_ToolBarIconSize: return kIcon;
        case PM_ToolBarItemSpacing: return 0;
        case PM_ToolBarItemMargin: return 0;
        case PM_ToolBarFrameWidth: return 1;
        case PM_ToolBarSeparatorExtent: return 6;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const override
    {
        // Three pixels a side around the contents: a 16-pixel icon gives a button of 22 by 22.
        if (type == CT_ToolButton)
            return contents + QSize(6, 6);
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    }

    static constexpr int kIcon = 16;
};

QStyle* compactStyle() { return gAppProxyStyle<CompactToolbarStyle>(); }

} // namespace

KeyedToolbar::KeyedToolbar(QWidget* parent) : QToolBar(parent)
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setMovable(false);
    // QWidget::setStyle takes no ownership, so the style must outlive the bar and every button
    // given it.
    setStyle(compactStyle());
    setIconSize(QSize(CompactToolbarStyle::kIcon, CompactToolbarStyle::kIcon));
}

void KeyedToolbar::actionEvent(QActionEvent* event)
{
    // The base class creates the action's widget here; asked for earlier, widgetForAction would
    // find nothing.
    QToolBar::actionEvent(event);
    // The bar's own buttons and separators take its style (a widget's style does not pass to its
    // children); the data control packs its arrows; other widgets it carries keep theirs.
    if (event->type() != QEvent::ActionAdded)
        return;
    QWidget* w = widgetForAction(event->action());
    if (qobject_cast<QToolButton*>(w) || (w && event->action()->isSeparator()))
        w->setStyle(compactStyle());
    else if (auto* dat = qobject_cast<DataControl*>(w))
        dat->makeCompact();
}

// Keys are not checked for duplicates: a second button with the same key is added and counted, but
// the lookups by key return the first.
QAction* KeyedToolbar::addButton(const QString& key, const QString& tooltip, const QString& description,
                                 const QIcon& icon)
{
    // The action event is delivered before addAction returns, so the button already exists,
    // styled, when widgetForAction is asked for it below.
    QAction* a = addAction(icon, key);
    a->setObjectName(key);
    a->setToolTip(tooltip);
    a->setProperty("Key", key);
    // Without a description the key stands in for it.
    a->setProperty("Description", description.isEmpty() ? key : description);
    if (QWidget* w = widgetForAction(a))
        w->setObjectName(key);
    // The key is captured by value, since the caller's string may be gone by the time of a click.
    connect(a, &QAction::triggered, this, [this, key] { emit buttonClick(key); });
    mItems.append(a);
    return a;
}

void KeyedToolbar::addSeparatorButton() { mItems.append(addSeparator()); }

// On an empty bar this makes nine items, five buttons with four separators between them, so by
// index Add is 1, Update 3 and Undo 9.
void KeyedToolbar::addRecordButtons(RecordTooltips set)
{
    struct Button {
        const char* key;
        QStyle::StandardPixmap icon;
        const char* tip[3];
        const char* description[3];
    };
    // Descriptions: set C repeats the tooltip (Undo: "Undo Pending Changes"); A and B use the key,
    // B's Add reading "ADD".
    static const Button buttons[] = {
        {"Add", QStyle::SP_FileIcon, {"Add New Record", "Add New Record", "Add New Record"}, {"Add", "ADD", "Add New Record"}},
        {"Update", QStyle::SP_DialogSaveButton, {"Update Current Record", "Update Changes", "Update Record Now"}, {"Update", "Update", "Update Record Now"}},
        {"Delete", QStyle::SP_TrashIcon, {"Delete Selected Record", "Delete Selected Record", "Delete Current Record"}, {"Delete", "Delete", "Delete Current Record"}},
        {"Duplicate", QStyle::SP_FileDialogNewFolder, {"Duplicate Current Record", "Duplicate Selected Record", "Duplicate Current Record"}, {"Duplicate", "Duplicate", "Duplicate Current Record"}},
        {"Undo", QStyle::SP_ArrowBack, {"Undo Changes", "Undo All Pending Changes", "Undo All Pending Changes"}, {"Undo", "Undo", "Undo Pending Changes"}},
    };
    // The set's value picks the column in tip and description, so the order A, B, C in
    // RecordTooltips must match the order in the table.
    const int s = static_cast<int>(set);
    bool first = true;
    for (const Button& b : buttons) {
        if (!first)
            addSeparatorButton();
        first = false;
        addButton(QLatin1String(b.key), QLatin1String(b.tip[s]), QLatin1String(b.description[s]), style()->standardIcon(b.icon));
    }
}

// Matches on the action's objectName, so renaming an action afterwards makes its button
// unfindable. Separators are skipped.
QAction* KeyedToolbar::button(const QString& key) const
{
    for (QAction* a : mItems) {
        if (!a->isSeparator() && a->objectName() == key)
            return a;
    }
    return nullptr;
}

QAction* KeyedToolbar::button(int index) const
{
    // Index 1 is the first item; 0, negative numbers and those past the end give nullptr.
    return index >= 1 && index <= mItems.size() ? mItems.at(index - 1) : nullptr;
}

QToolButton* KeyedToolbar::toolButton(const QString& key) const
{
    QAction* a = button(key);
    return a ? qobject_cast<QToolButton*>(widgetForAction(a)) : nullptr;
}

QString KeyedToolbar::description(const QString& key) const
{
    QAction* a = button(key);
    return a ? a->property("Description").toString() : QString();
}

// An unknown key is ignored, so screens without a certain button can use the same calls.
void KeyedToolbar::setButtonEnabled(const QString& key, bool enabled)
{
    if (QAction* a = button(key))
        a->setEnabled(enabled);
}

bool KeyedToolbar::buttonEnabled(const QString& key) const
{
    QAction* a = button(key);
    return a && a->isEnabled();
}

bool KeyedToolbar::click(const QString& key)
{
    QAction* a = button(key);
    // The bar's own state counts too: isEnabled() is false when the bar or a parent of it is
    // disabled, even if the action itself is enabled.
    if (!a || !a->isEnabled() || !a->isVisible() || !isEnabled())
        return false;
    // Emits buttonClick through the connection made in addButton, so directly connected handlers
    // have run before true is returned.
    a->trigger();
    return true;
}

// Listed in menu order; four items when there is no Duplicate, so that no nullptr reaches the
// caller.
QList<QAction*> RecordToolbarMenu::verbs() const
{
    QList<QAction*> list{add, update, remove};
    if (duplicate)
        list.append(duplicate);
    list.append(undo);
    return list;
}

// The parent owns the menu, and the menu its items; the returned struct holds plain pointers,
// which are valid no longer than the menu. The caller still has to place the menu in a menu bar.
RecordToolbarMenu makeRecordToolbarMenu(QWidget* parent, bool withDuplicate)
{
    RecordToolbarMenu m;
    m.menu = new QMenu(QStringLiteral("T&oolbar"), parent);
    m.menu->setObjectName(QStringLiteral("mnuTB"));
    // The menu and its action share one name, so a search by objectName must also give the type
    // wanted.
    m.menu->menuAction()->setObjectName(QStringLiteral("mnuTB"));
    m.recordPosition = m.menu->addMenu(QStringLiteral("&Record Position"));
    m.recordPosition->setObjectName(QStringLiteral("mnuTB_DataControl"));
    m.recordPosition->menuAction()->setObjectName(QStringLiteral("mnuTB_DataControl"));
    auto item = [](QMenu* menu, const char* name, const char* caption) {
        QAction* a = menu->addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    m.first = item(m.recordPosition, "mnuTB_DataControl_First", "&First");
    m.previous = item(m.recordPosition, "mnuTB_DataControl_Previous", "&Previous");
    m.next = item(m.recordPosition, "mnuTB_DataControl_Next", "&Next");
    m.last = item(m.recordPosition, "mnuTB_DataControl_Last", "&Last");
    m.add = item(m.menu, "mnuTB_Add", "&Add New Record");
    m.update = item(m.menu, "mnuTB_Update", "&Update Record Now");
    m.remove = item(m.menu, "mnuTB_Delete", "D&elete Current Record");
    // Otherwise the field stays nullptr, which verbs() checks for.
    if (withDuplicate)
        m.duplicate = item(m.menu, "mnuTB_Duplicate", "&Duplicate Current Record");
    m.undo = item(m.menu, "mnuTB_Undo", "U&ndo All Pending Changes");
    return m;
}

void KeyedToolbar::mouseDoubleClickEvent(QMouseEvent* event)
{
    QToolBar::mouseDoubleClickEvent(event);
    // Emitted after the base class has handled the event, whether or not it accepted it.
    emit doubleClicked();
}

} // namespace platform::ui
