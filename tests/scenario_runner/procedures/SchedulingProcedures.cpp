#include "scenario_runner/Procedures.h"

#include "platform/ui/ArrayGrid.h"
#include "platform/ui/RecordGrid.h"
#include "support/GridDriver.h"

#include <QApplication>
#include <QWidget>

// The button of a grid cell (row 1-based, column by caption), pressed as the mouse would; the
// runner's grid steps reach a cell but not the button drawn in it. False when the cell has none.
ZEFRA_SCENARIO_PROCEDURE(test_ClickCellButton, "WINDOW GRID ROW CAPTION", [](const QVariantList& a) {
    const QString window = zefra::scenario::arg(a, 0).toString();
    const QString grid = zefra::scenario::arg(a, 1).toString();
    const int row = zefra::scenario::arg(a, 2).toInt() - 1;
    const QString caption = zefra::scenario::arg(a, 3).toString();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != window)
            continue;
        if (auto* g = w->findChild<platform::ui::RecordGrid*>(grid))
            return QVariant(testsupport::clickCellButton(*g, row, caption));
        // An array grid's rows are its array's rows.
        if (auto* g = w->findChild<platform::ui::ArrayGrid*>(grid); g && g->array())
            return QVariant(g->clickCellButton(g->array()->lowerBound(1) + row, caption));
    }
    return QVariant(false);
}, 4, 4);
