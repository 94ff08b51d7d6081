// What a person does on a record grid that the generic grid steps do not reach: the record
// selectors, the cell's button and the open drop-down list.
#include "scenario_runner/Procedures.h"
#include "scenario_runner/RunnerContext.h"

#include "platform/ui/RecordGrid.h"

namespace zefra::scenario {

namespace {

platform::ui::RecordGrid* recordGrid(const QVariantList& a)
{
    auto* grid = qobject_cast<platform::ui::RecordGrid*>(requireControl(argText(a, 0)));
    if (!grid)
        Runner::fail(QStringLiteral("a record grid"), argText(a, 0));
    return grid;
}

} // namespace

// Rows are counted from 1, as the grid steps count them.
ZEFRA_SCENARIO_PROCEDURE(grid_SelectRows, "W.G ROW...", [](const QVariantList& a) {
    QList<int> rows;
    for (int i = 1; i < a.size(); ++i)
        rows << argNumber(a, i) - 1;
    return QVariant(recordGrid(a)->selectRows(rows));
}, 2);

ZEFRA_SCENARIO_PROCEDURE(grid_ChooseInDropDown, "W.G TEXT", [](const QVariantList& a) {
    platform::ui::RecordGrid* grid = recordGrid(a);
    return QVariant(grid->dropDownCurrent() && grid->chooseInDropDown(argText(a, 1)));
}, 2, 2);

ZEFRA_SCENARIO_PROCEDURE(grid_Leave, "W.G", [](const QVariantList& a) {
    recordGrid(a)->leave();
    return QVariant(true);
}, 1, 1);

} // namespace zefra::scenario
