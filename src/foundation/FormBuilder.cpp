#include "foundation/FormBuilder.h"

#include "foundation/ErrorReporting.h"
#include "foundation/Form.h"
#include "platform/engine/EngineError.h"
#include "platform/ui/BoxText.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/RecordGrid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace zefra::forms {

namespace eng = platform::engine;
namespace ui = platform::ui;

QList<Column> copiedWhole(QList<Column> columns)
{
    for (Column& c : columns)
        c.copy = true;
    return columns;
}

namespace {

std::function<void(const QString&)>& layoutFaultReport()
{
    static std::function<void(const QString&)> report;
    return report;
}

// The declarations of a window, kept as a child so they live and die with it. They check the window
// once it first shows, after what its show has set going (the first activation) has run: what a
// person would find wrong is logged, and handed to the report a test sets.
class Declarations : public QObject {
public:
    explicit Declarations(QWidget* window) : QObject(window), mWindow(window)
    {
        setObjectName(QStringLiteral("zefraFormDeclarations"));
        window->installEventFilter(this);
    }
    QList<Built> built;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mWindow && event->type() == QEvent::Show && !mChecked) {
            mChecked = true;
            QMetaObject::invokeMethod(this, [this] { check(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void check() const
    {
        if (!mWindow->isVisible())
            return;
        const QStringList faults = layoutFaults(mWindow);
        if (faults.isEmpty())
            return;
        const QString text = mWindow->objectName() + QStringLiteral(": ") + faults.join(QStringLiteral("; "));
        qWarning("Layout faults in %s", qPrintable(text));
        // A text that depends on the data may not fit: the program goes on, a test fails.
        if (layoutFaultReport())
            layoutFaultReport()(text);
    }
    QWidget* mWindow;
    bool mChecked = false;
};

Declarations* declarationsOf(const QWidget* window)
{
    return window ? window->findChild<Declarations*>(QStringLiteral("zefraFormDeclarations"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

template <class T>
T* named(QWidget* window, const QString& name)
{
    return name.isEmpty() ? nullptr : window->findChild<T*>(name);
}

void addColumns(QWidget* window, const QList<Column>& columns, const std::function<ui::GridColumn*(const Column&)>& add)
{
    for (const Column& c : columns) {
        ui::GridColumn* col = add(c);
        if (!c.mask.isEmpty())
            col->setEditMask(c.mask);
        if (!c.format.isEmpty())
            col->setNumberFormat(c.format);
        col->setLocked(c.locked);
        if (c.checkBox)
            col->setCheckBox(true);
        if (c.button)
            col->setButton(true);
        if (auto* ddt = named<ui::DropDownGrid>(window, c.dropDown))
            col->setDropDown(ddt);
        col->setAutoDropDown(c.autoDropDown);
        col->setCopyable(c.copy);
        if (c.growsToData)
            col->setGrowsToData(true);
        if (!c.valueItems.isEmpty()) {
            QList<ui::ValueItem> items;
            for (const auto& [shown, stored] : c.valueItems)
                items.append(ui::ValueItem{stored, shown});
            col->setValueItems(items);
        }
        if (!c.requiredStyle.isEmpty())
            col->setHeadingStyle(c.requiredStyle);
    }
}

// A multi-line box as high as the whole lines of its font that its declared height holds (one at
// least): its bottom edge never runs through a line, whatever font the window shows in.
void fitToWholeLines(QPlainTextEdit* box)
{
    const int line = QFontMetrics(box->document()->defaultFont()).lineSpacing();
    const int chrome = 2 * box->frameWidth() + static_cast<int>(2 * box->document()->documentMargin());
    const int lines = std::max(1, (box->height() - chrome) / line);
    box->resize(box->width(), chrome + lines * line);
}

void settle(QWidget* window, QWidget* w, const Control& c)
{
    if (c.points > 0)
        w->setFont(FormCore::formFont(c.points, c.bold));
    if (!c.tip.isEmpty())
        w->setToolTip(c.tip);
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(c.caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(c.caption);
    else if (auto* frame = qobject_cast<QGroupBox*>(w)) {
        frame->setTitle(c.caption);
        // A frame shown over other controls hides them.
        frame->setAutoFillBackground(true);
    }
    if (auto* push = qobject_cast<QPushButton*>(w))
        push->setAutoDefault(false);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->setEditable(c.editable);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // A typed name stays as typed: it may be the start of a new one.
        if (c.editable)
            combo->setCompleter(nullptr);
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    if (auto* dat = qobject_cast<ui::DataControl*>(w)) {
        dat->setVisible(false);
        if (!c.source.isEmpty())
            dat->setRecordSource(c.source);
    }
    if (auto* grid = qobject_cast<ui::RecordGrid*>(w)) {
        grid->setCaption(c.caption);
        addColumns(window, c.columns, [grid](const Column& col) { return grid->columns().add(col.caption, col.field, col.width); });
    }
    if (auto* ddt = qobject_cast<ui::DropDownGrid*>(w)) {
        addColumns(window, c.columns, [ddt](const Column& col) { return ddt->addColumn(col.caption, col.field, col.width); });
        if (!c.listField.isEmpty())
            ddt->setListField(c.listField);
    }
    if (auto* combo = qobject_cast<ui::DataCombo*>(w)) {
        addColumns(window, c.columns, [combo](const Column& col) { return combo->addColumn(col.caption, col.field, col.width); });
        if (!c.listField.isEmpty())
            combo->setListField(c.listField);
    }
    if (c.at.width > 0)
        FormCore::placeTwips(w, c.at.left, c.at.top, c.at.width, c.at.height);
    if (auto* box = qobject_cast<QPlainTextEdit*>(w); box && c.at.height > 0)
        fitToWholeLines(box);
}

// Links made once every control exists: buddies and data controls.
void link(QWidget* window, QWidget* w, const Control& c)
{
    if (auto* label = qobject_cast<QLabel*>(w); label && !c.buddy.isEmpty())
        label->setBuddy(named<QWidget>(window, c.buddy));
    auto* dat = named<ui::DataControl>(window, c.data);
    if (!dat)
        return;
    if (auto* grid = qobject_cast<ui::RecordGrid*>(w))
        grid->setDataControl(dat);
    else if (auto* ddt = qobject_cast<ui::DropDownGrid*>(w))
        ddt->setDataControl(dat);
    else if (auto* combo = qobject_cast<ui::DataCombo*>(w))
        combo->setDataControl(dat);
}

// A control may carry its own source (the text after the caption), as a few screens name theirs.
QString errorSource(QWidget* window, const QWidget* control)
{
    const QVariant own = control->property(kErrorSourceProperty);
    return window->windowTitle() + (own.isValid() ? own.toString() : QLatin1Char('.') + sourceName(control) + QStringLiteral("_Error"));
}

} // namespace

std::function<void(const QString&)> setLayoutFaultReport(std::function<void(const QString&)> report)
{
    return std::exchange(layoutFaultReport(), std::move(report));
}

QString objectNameOf(const Control& c) { return c.index >= 0 ? QStringLiteral("%1(%2)").arg(c.name).arg(c.index) : c.name; }

QString sourceName(const QWidget* control)
{
    QString name = control->objectName();
    name.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    return name;
}

void build(QWidget* window, const QList<Control>& controls)
{
    Declarations* kept = declarationsOf(window);
    if (!kept)
        kept = new Declarations(window);
    QList<Built> made;
    for (const Control& c : controls) {
        QWidget* parent = c.parent.isEmpty() ? window : named<QWidget>(window, c.parent);
        QWidget* w = c.make(window, parent ? parent : window);
        w->setObjectName(objectNameOf(c));
        // A text the program puts in a box shows from its start (a long agency in a read-only box).
        if (auto* box = qobject_cast<QLineEdit*>(w))
            ui::showSetTextFromStart(box);
        if (c.index >= 0)
            w->setProperty("Index", c.index);
        made.append({w, c});
    }
    // Columns name drop-down lists, which may be declared after their grid.
    for (const Built& b : made)
        settle(window, b.widget, b.control);
    for (const Built& b : made)
        link(window, b.widget, b.control);
    kept->built += made;
}

QStringList layoutFaults(const QWidget* window)
{
    QHash<QString, QStringList> shares;
    QHash<const QWidget*, QString> buddies;
    for (const Built& b : declared(window)) {
        if (b.widget && !b.control.shares.isEmpty())
            shares.insert(b.widget->objectName(), b.control.shares);
        if (b.widget && !b.control.buddy.isEmpty())
            buddies.insert(b.widget, b.control.buddy);
    }
    QHash<QString, const QWidget*> byName; // lower case
    for (const QWidget* w : window->findChildren<QWidget*>())
        if (!w->objectName().isEmpty())
            byName.insert(w->objectName().toLower(), w);
    // A caption stands for the control its declaration names; a label "lblX" without one for the
    // box, combo or list of the same name after its own prefix ("txtX", "medX", "cbosX" ...).
    const auto captionOf = [&](const QWidget* caption) -> const QWidget* {
        if (const QString buddy = buddies.value(caption); !buddy.isEmpty())
            return byName.value(buddy.toLower());
        const QString name = caption->objectName().toLower();
        if (!qobject_cast<const QLabel*>(caption) || !name.startsWith(QLatin1String("lbl")))
            return nullptr;
        for (const char* prefix : {"txt", "med", "cbos", "cbo", "lst"})
            if (const QWidget* control = byName.value(QLatin1String(prefix) + name.mid(3)))
                return control;
        return nullptr;
    };
    return ui::layoutFaults(window, [&shares](const QString& a, const QString& b) { return shares.value(a).contains(b); }, captionOf);
}

QList<Built> declared(const QWidget* window)
{
    const Declarations* kept = declarationsOf(window);
    return kept ? kept->built : QList<Built>{};
}

int reportListError(QWidget* window, const QWidget* control, int dataErr)
{
    gError_Handler(dataErr, errorSource(window, control));
    return ui::kDataErrContinue;
}

namespace {

// The answerer of a window's lists that the window does not answer itself.
class ListErrors final : public QObject, public ui::DataEvents, public ui::DropDownEvents {
public:
    explicit ListErrors(QWidget* window) : QObject(window), mWindow(window) {}
    int dataError(ui::DataControl& dat, int dataErr) override { return reportListError(mWindow, &dat, dataErr); }
    int listError(ui::DropDownGrid& list, int dataErr) override { return reportListError(mWindow, &list, dataErr); }

private:
    QWidget* mWindow;
};

} // namespace

void routeListErrors(QWidget* window, const QList<const QObject*>& pairs)
{
    // The window's own, made once (no meta-object: found by its type, not by findChild).
    ListErrors* router = nullptr;
    for (QObject* child : window->children()) {
        if ((router = dynamic_cast<ListErrors*>(child)))
            break;
    }
    if (!router)
        router = new ListErrors(window);
    // A list its window answers keeps that answerer: one handler a failure.
    for (ui::DataControl* dat : window->findChildren<ui::DataControl*>()) {
        if (!pairs.contains(dat) && !dat->events())
            dat->setEvents(router);
    }
    for (ui::DropDownGrid* ddt : window->findChildren<ui::DropDownGrid*>()) {
        if (!ddt->events())
            ddt->setEvents(router);
    }
}

void refreshLists(QWidget* window)
{
    for (ui::DataControl* dat : window->findChildren<ui::DataControl*>()) {
        if (dat->recordSource().isEmpty())
            continue;
        try {
            dat->refresh();
        } catch (const eng::RaisedError& e) {
            gError_Handler(e, errorSource(window, dat));
        }
    }
}

void refreshEach(const QList<ui::DataControl*>& lists, const QString& caption)
{
    for (ui::DataControl* dat : lists) {
        if (dat->recordSource().isEmpty())
            continue;
        try {
            dat->refresh();
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), caption + QLatin1Char('.') + sourceName(dat) + QStringLiteral("_Error"));
        }
    }
}

} // namespace zefra::forms
