/*
 * Asks the engine whether a transaction is held before something waits for a person; a question is
 * then reported as a fault, a notice queued for later.
 */
#include "platform/ui/HeldLock.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"

#include <utility>

namespace platform::ui {

namespace {
HeldLockReport gHeldLockReport;
} // namespace

HeldLockReport setHeldLockReport(HeldLockReport report) { return std::exchange(gHeldLockReport, std::move(report)); }

void checkNoLockHeld(const QString& what)
{
    const QString database = engine::transactionHeldOn();
    if (database.isEmpty())
        return;
    const QString fault = what + QStringLiteral(" opened while a transaction holds the lock of ") + database;
    qWarning("%s", qPrintable(fault));
    // With a report set, the caller goes on and its window still opens.
    if (gHeldLockReport) {
        gHeldLockReport(fault);
        return;
    }
#ifndef QT_NO_DEBUG
    qFatal("%s", qPrintable(fault));
#endif
}

bool deferWhileLockHeld(std::function<void()> show)
{
    // False also when afterTransaction declines; the caller then still has the notice to show.
    return !engine::transactionHeldOn().isEmpty() && engine::afterTransaction(std::move(show));
}

} // namespace platform::ui
