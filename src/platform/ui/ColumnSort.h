#pragma once

#include "platform/engine/SqlFragment.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace platform::engine {
class RaisedError;
}

namespace platform::ui {

class DataControl;
class RecordGrid;

// The "Sort Column" popup of a window: "&Cancel", a separator, "&Ascending", "&Descending". One per
// window, shared by every sorted grid of it; a heading click prepares it for the clicked grid.
class SortColumnMenu : public QObject {
    Q_OBJECT
public:
    explicit SortColumnMenu(QWidget* window);

    QMenu* menu() const { return mMenu; }
    QAction* ascending() const { return mAscending; }
    QAction* descending() const { return mDescending; }
    // The prepared clause (" ORDER BY    <field>") between a heading click and the choice.
    const QString& tag() const { return mTag; }

private:
    friend class ColumnSort;
    QMenu* mMenu = nullptr;
    QAction* mAscending = nullptr;
    QAction* mDescending = nullptr;
    QString mTag;
    QPointer<class ColumnSort> mPrepared;
};

// Sorting one record grid from its headings. The grid's loader keeps the query it builds (without an
// order) as the base query and gives the data control recordSource(): the base query followed by the
// chosen order, so a chosen order survives every reload (another person, a refresh) for the life of
// the window. A heading click first commits a pending row (a refused row shows no menu); an unbound
// column offers nothing; the menu's marks show the clicked column's current direction. Choosing a
// direction stores the order and re-queries at once, unless the grid shows nothing (empty base
// query): then it applies at the next load.
class ColumnSort : public QObject {
    Q_OBJECT
public:
    ColumnSort(RecordGrid* grid, DataControl* dat, SortColumnMenu* menu);

    // The loader's query without an order; empty while the grid shows nothing.
    void setBaseQuery(const engine::SqlFragment& base) { mBase = base; }
    const engine::SqlFragment& baseQuery() const { return mBase; }
    // " ORDER BY    <field> ASC " or " ... DESC ", empty until a direction is chosen.
    const QString& orderClause() const { return mOrder; }
    // Base query and order clause; empty when the base query is.
    engine::SqlFragment recordSource() const;

    // A failure of either step (the commit, the re-query), handed over as it was raised; the
    // window routes it as the data control's error.
    std::function<void(const engine::RaisedError& error)> onError;
    // Whether a heading click on the column offers the menu at all (unset: every column).
    std::function<bool(int col)> sortable;
    // Runs right before a chosen direction re-queries (what the query reads is made fresh there).
    std::function<void()> beforeRequery;

    // The two steps, as the heading click and the menu run them.
    void prepare(int col);
    void apply(const QString& direction);

private:
    QPointer<RecordGrid> mGrid;
    QPointer<DataControl> mDat;
    SortColumnMenu* mMenu;
    engine::SqlFragment mBase;
    QString mOrder;
};

} // namespace platform::ui
