/*
 * Holds message boxes back until the running transaction has ended; the error variant first
 * captures the live exception and the engine's error list, then queues a box that replays both.
 */
#include "foundation/UnitNotices.h"

#include "foundation/ErrorReporting.h"
#include "platform/engine/Engine.h"

#include <exception>
#include <utility>

namespace zefra {

namespace eng = platform::engine;

void gUnitNotice(std::function<void()> box)
{
    if (!eng::afterTransaction(box))
        box();
}

void gUnitNotice_ErrorHandler(const QString& source)
{
    const std::exception_ptr failure = std::current_exception();
    if (!failure)
        return;
    // Copied now, since engine work before the box could change the shared list.
    const QList<eng::ErrorEntry> entries = eng::DBEngine::instance().errors().entries();
    gUnitNotice([failure, entries, source] {
        eng::DBEngine::instance().errors().set(entries);
        try {
            std::rethrow_exception(failure);
        } catch (const eng::RaisedError& e) {
            gError_Handler(e, source);
        }
    });
}

} // namespace zefra
