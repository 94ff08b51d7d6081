// A long job as a person meets it: while it runs, what its window shows of its progress, and what the
// window system's clicks, keys and close boxes do (they must start nothing).
#include "scenario_runner/Procedures.h"

#include "platform/ui/LongJob.h"
#include "scenario_runner/RunnerContext.h"
#include "scenario_runner/ScenarioSyntax.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QtTest/qtestspontaneevent.h>

namespace {

struct Watch {
    QString progress;   // the control that shows the progress
    QStringList clicks; // controls clicked (menu items: their menu-bar title) at each turn
    QStringList seen;   // the progress texts, each once, in order
    int turns = 0;
};
Watch* gWatch = nullptr;

// Delivered as the window system delivers input: spontaneous, through the application's filters.
void spontaneous(QObject* receiver, QEvent* event)
{
    QSpontaneKeyEvent::setSpontaneous(event);
    QApplication::instance()->notify(receiver, event);
}

void clickAt(QWidget* w, const QPoint& at)
{
    const QPointF local(at);
    const QPointF global(w->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    spontaneous(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    spontaneous(w, &release);
}

// A control clicked where it is; a menu item's title clicked on its window's menu bar; its window's
// close box pressed; Return typed to the window.
void pressEverything(const QString& address)
{
    const auto path = zefra::scenario::parseControlPath(address);
    if (!path)
        return;
    QObject* target = zefra::scenario::findControl(*path);
    if (auto* action = qobject_cast<QAction*>(target)) {
        QWidget* window = zefra::scenario::findWindow(path->window);
        for (QMenuBar* bar : window ? window->findChildren<QMenuBar*>() : QList<QMenuBar*>())
            for (QAction* title : bar->actions())
                if (title->menu() && title->menu()->actions().contains(action))
                    clickAt(bar, bar->actionGeometry(title).center());
    } else if (auto* w = qobject_cast<QWidget*>(target)) {
        clickAt(w, w->rect().center());
    }
    if (QWidget* window = zefra::scenario::findWindow(path->window)) {
        QCloseEvent close;
        spontaneous(window, &close);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        spontaneous(window->focusWidget() ? window->focusWidget() : window, &enter);
    }
}

void onTurn()
{
    if (!gWatch)
        return;
    ++gWatch->turns;
    QString text;
    if (const auto path = zefra::scenario::parseControlPath(gWatch->progress)) {
        QObject* shown = zefra::scenario::findControl(*path);
        if (auto* label = qobject_cast<QLabel*>(shown))
            text = label->isVisible() ? label->text() : QStringLiteral("(hidden)");
        else if (auto* bar = qobject_cast<QProgressBar*>(shown))
            text = bar->isVisible() ? bar->text() : QStringLiteral("(hidden)");
    }
    // Before the job tells its first count there is nothing to see.
    if (!text.isEmpty() && text != u"(hidden)" && (gWatch->seen.isEmpty() || gWatch->seen.back() != text))
        gWatch->seen << text;
    for (const QString& c : gWatch->clicks)
        pressEverything(c);
}

} // namespace

// Watches the long jobs from now on: at every turn of their event loop (every step, for the test)
// the text of the label or progress line W.C (the progress) is
// recorded, and each further control is clicked as a person would, its window's close box pressed
// and Return typed to it; a menu item is clicked through its title on the menu bar.
ZEFRA_SCENARIO_PROCEDURE(test_LongJob_Watch, "W.C [W.CLICKED ...]", [](const QVariantList& a) {
    delete gWatch;
    gWatch = new Watch;
    gWatch->progress = zefra::scenario::argText(a, 0);
    for (int i = 1; i < a.size(); ++i)
        gWatch->clicks << zefra::scenario::argText(a, i);
    platform::ui::LongJob::setTurnInterval(0);
    platform::ui::LongJob::setAfterTurn(onTurn);
    return QVariant(QStringLiteral("True"));
}, 1);

// What the watched jobs showed, each text once in order, joined by "|", and the watch ended; "no
// turn" when no job turned the event loop.
ZEFRA_SCENARIO_PROCEDURE(test_LongJob_Seen, "", [](const QVariantList&) {
    platform::ui::LongJob::setAfterTurn({});
    platform::ui::LongJob::setTurnInterval(100);
    if (!gWatch)
        return QVariant(QStringLiteral("not watching"));
    const QString out = gWatch->turns == 0 ? QStringLiteral("no turn") : gWatch->seen.join(u'|');
    delete gWatch;
    gWatch = nullptr;
    return QVariant(out);
}, 0, 0);
