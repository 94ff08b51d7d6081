/*
 * Turns a click on a grid heading into a new order for the rows its data control loads, in two
 * steps joined by a shared popup menu. The first step leaves the unfinished clause and a pointer
 * to the asking sorter in the menu object; the chosen item then calls that sorter, which adds the
 * direction and re-queries. The menu holds one such request, so the latest heading click replaces
 * any earlier one.
 */
#include "platform/ui/ColumnSort.h"

#include "platform/engine/EngineError.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/RecordGrid.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace platform::ui {

namespace {

const QString kOrderBy = QStringLiteral(" ORDER BY ") + QStringLiteral("   ");
// Appended straight after the quoted field, so the leading space is needed; prepare() also knows
// an ascending order by this exact ending.
const QString kAsc = QStringLiteral(" ASC ");
const QString kDesc = QStringLiteral(" DESC ");

QAction* sortItem(QMenu* menu, const char* name, const QString& caption)
{
    auto* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}

} // namespace

SortColumnMenu::SortColumnMenu(QWidget* window) : QObject(window)
{
    mMenu = new QMenu(QStringLiteral("Sort Column"), window);
    mMenu->setObjectName(QStringLiteral("mnuSortColumn"));
    mMenu->menuAction()->setObjectName(QStringLiteral("mnuSortColumn"));
    sortItem(mMenu, "mnuSortColumn_Cancel", QStringLiteral("&Cancel"));
    mMenu->addSeparator()->setObjectName(QStringLiteral("mnuSortColumn_Sep01"));
    mAscending = sortItem(mMenu, "mnuSortColumn_Ascending", QStringLiteral("&Ascending"));
    mDescending = sortItem(mMenu, "mnuSortColumn_Descending", QStringLiteral("&Descending"));
    mAscending->setCheckable(true);
    mDescending->setCheckable(true);
    // The pointer is null once the sorter has gone with its grid, or after a choice was applied;
    // the item then does nothing.
    connect(mAscending, &QAction::triggered, this, [this] {
        if (mPrepared)
            mPrepared->apply(kAsc);
    });
    connect(mDescending, &QAction::triggered, this, [this] {
        if (mPrepared)
            mPrepared->apply(kDesc);
    });
}

ColumnSort::ColumnSort(RecordGrid* grid, DataControl* dat, SortColumnMenu* menu)
    : QObject(grid), mGrid(grid), mDat(dat), mMenu(menu)
{
    connect(grid, &RecordGrid::headClick, this, [this](int col) { prepare(col); });
}

engine::SqlFragment ColumnSort::recordSource() const
{
    if (mBase.isEmpty())
        return {};
    engine::SqlFragment source = mBase;
    source.append(mOrder);
    return source;
}

void ColumnSort::prepare(int col)
{
    if (!mGrid || col < 0 || col >= mGrid->columnCount() || (sortable && !sortable(col)))
        return;
    try {
        // The order re-reads the rows: a pending row is written first, or kept with no menu.
        if (mGrid->rowEdit() && mGrid->rowEdit()->cellsChanged() && !mGrid->rowEdit()->commit())
            return;
        const QString field = mGrid->column(col)->dataField();
        if (field.isEmpty())
            return;
        const QString quoted = engine::quoteIdentifier(field);
        // After " ORDER BY    <field> ASC " a click on the same column marks Ascending; before any
        // choice the order is empty and neither item is marked.
        const bool ordered = mOrder.contains(quoted, Qt::CaseInsensitive);
        const bool asc = ordered && mOrder.endsWith(kAsc);
        mMenu->mAscending->setChecked(ordered && asc);
        mMenu->mDescending->setChecked(ordered && !asc);
        // Both are set before the menu shows, because a choice reads them. Cancel leaves them
        // standing until the next prepare().
        mMenu->mTag = kOrderBy + quoted;
        mMenu->mPrepared = this;
        popupMenu(mMenu->mMenu, mGrid->window(), std::nullopt, PopupAlign::Right);
    } catch (const engine::RaisedError& e) {
        if (onError)
            onError(e);
    }
}

void ColumnSort::apply(const QString& direction)
{
    // Needs a prepare() first, since the tag is emptied by each use.
    mOrder = mMenu->mTag + direction;
    mMenu->mTag.clear();
    mMenu->mPrepared = nullptr;
    if (mBase.isEmpty() || !mDat)
        return;
    // The order is already stored, so a failed re-query still leaves it in force for the next
    // load.
    try {
        if (beforeRequery)
            beforeRequery();
        mDat->setRecordSource(recordSource());
        mDat->refresh();
    } catch (const engine::RaisedError& e) {
        if (onError)
            onError(e);
    }
}

} // namespace platform::ui
