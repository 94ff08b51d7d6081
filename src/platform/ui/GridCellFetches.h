#pragma once

#include "platform/engine/Recordset.h"
#include "platform/ui/GridColumn.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace platform::engine {
class RaisedError;
}

namespace platform::ui {

// A record grid's per-cell look-ups, as its screen gives them: the value of an unbound column, a
// cell's style and a cell's tip, asked for each cell as it shows. A failed look-up of an unbound
// value leaves its cell empty and is told once (later: the grid tells it after the paint that met
// it, as a box opened inside a paint paints nothing behind it), and again only once a look-up has
// succeeded, as every repaint asks again.
class GridCellFetches {
public:
    using UnboundFetch = std::function<void(int row, const engine::Bookmark& bookmark, int col, QVariant& value)>;
    using CellStyleFetch = std::function<void(int row, const engine::Bookmark& bookmark, int col, GridStyle& style)>;
    using CellTipFetch = std::function<void(int row, const engine::Bookmark& bookmark, int col, QString& tip)>;
    using FetchFailure = std::function<void(const engine::RaisedError& error, int col)>;
    // A read the connection refuses while a long statement of it turns the event loop (a repaint
    // during a long job): not a failure to tell, the cell is read again once the job is over.
    static bool refusedWhileTurning(const engine::RaisedError& error);
    // Runs a step once the paint under way is over.
    using Later = std::function<void(std::function<void()> step)>;

    explicit GridCellFetches(Later later) : mLater(std::move(later)) {}

    void setUnboundColumnFetch(UnboundFetch fetch, FetchFailure failed = {});
    void setCellStyleFetch(CellStyleFetch fetch) { mCellStyle = std::move(fetch); }
    void setCellTipFetch(CellTipFetch fetch) { mCellTip = std::move(fetch); }

    const UnboundFetch& unboundFetch() const { return mUnbound; }
    const CellStyleFetch& cellStyleFetch() const { return mCellStyle; }
    const CellTipFetch& cellTipFetch() const { return mCellTip; }

private:
    Later mLater;
    UnboundFetch mUnbound;
    CellStyleFetch mCellStyle;
    CellTipFetch mCellTip;
};

} // namespace platform::ui
