#include "platform/ui/GridCellFetches.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/StatementTurns.h"

#include <memory>
#include <utility>

namespace platform::ui {

bool GridCellFetches::refusedWhileTurning(const engine::RaisedError& error)
{
    return error.number() == engine::err::Locked && engine::statementTurning();
}

void GridCellFetches::setUnboundColumnFetch(UnboundFetch fetch, FetchFailure failed)
{
    if (!fetch || !failed) {
        mUnbound = std::move(fetch);
        return;
    }
    // Shared by the copies of the function the model keeps: told once until a fetch succeeds.
    auto told = std::make_shared<bool>(false);
    mUnbound = [later = mLater, fetch = std::move(fetch), failed = std::move(failed), told](int row, const engine::Bookmark& bookmark,
                                                                                            int col, QVariant& value) {
        try {
            fetch(row, bookmark, col, value);
            *told = false;
        } catch (const engine::RaisedError& e) {
            // Refused while a long job's statement runs: the model shows the cell once it is over.
            if (refusedWhileTurning(e))
                throw;
            value = QVariant();
            if (std::exchange(*told, true))
                return;
            later([failed, failure = e, col] { failed(failure, col); });
        }
    };
}

} // namespace platform::ui
