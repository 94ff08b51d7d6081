#pragma once

#include <QString>

#include <functional>

namespace platform::ui {

// Nothing waits for a person while this thread holds a database transaction open: its lock would
// keep every other workstation's save waiting until it failed. A notice (a message box with OK
// alone: nothing in the transaction waits for its answer) is shown once the transaction has ended,
// in every build. A question, input box, dialog or modal window opened then is a fault of the
// program: its answer was needed before the transaction began. It is logged and handed to the
// report set here (tests make it a failure); a Debug build without a report stops on it.
using HeldLockReport = std::function<void(const QString& fault)>;
HeldLockReport setHeldLockReport(HeldLockReport report); // returns the report it replaces
// The check, for what is about to open (named in the fault).
void checkNoLockHeld(const QString& what);
// A notice met while this thread holds a transaction's lock: show is kept for the end of the
// transaction (engine::afterTransaction). False, keeping nothing, when no lock is held.
bool deferWhileLockHeld(std::function<void()> show);

} // namespace platform::ui
