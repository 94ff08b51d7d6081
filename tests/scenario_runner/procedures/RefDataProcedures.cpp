#include "scenario_runner/Procedures.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

// A menu item that is never shown cannot be clicked; this triggers it as its window's code would.
ZEFRA_SCENARIO_PROCEDURE(test_TriggerMenuItem, "WINDOW ITEM", [](const QVariantList& a) {
    const QString window = zefra::scenario::arg(a, 0).toString();
    const QString item = zefra::scenario::arg(a, 1).toString();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != window)
            continue;
        if (auto* action = w->findChild<QAction*>(item)) {
            action->trigger();
            return QVariant(true);
        }
    }
    return QVariant(false);
}, 2, 2);
