/*
 * Queues callbacks and runs them later in the order added; a caught failure is queued as its
 * exception pointer with a copy of the engine's error list.
 */
#include "foundation/HeldNotices.h"

#include "foundation/ErrorReporting.h"
#include "platform/engine/Engine.h"

#include <exception>
#include <utility>

namespace zefra {

namespace eng = platform::engine;

void HeldNotices::add(std::function<void()> box) { mBoxes.append(std::move(box)); }

void HeldNotices::addErrorHandler(const QString& source)
{
    const std::exception_ptr failure = std::current_exception();
    if (!failure)
        return;
    const eng::Errors& errors = eng::DBEngine::instance().errors();
    QList<eng::ErrorEntry> entries;
    for (int i = 0; i < errors.count(); ++i)
        entries.append(errors.at(i));
    mBoxes.append([failure, entries, source] {
        // Engine calls since the failure may have changed this shared list.
        eng::DBEngine::instance().errors().set(entries);
        try {
            std::rethrow_exception(failure);
        } catch (const eng::RaisedError& e) {
            gError_Handler(e, source);
        }
    });
}

void HeldNotices::show()
{
    // Looping over a local list keeps the iteration valid when a box calls add().
    const QList<std::function<void()>> boxes = std::exchange(mBoxes, {});
    for (const auto& box : boxes)
        box();
}

} // namespace zefra
