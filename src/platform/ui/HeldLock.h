#pragma once

#include <QString>

#include <functional>

namespace platform::ui {

// Nothing waits for a person while this thread holds a database transaction open: its lock would
// keep every other workstation's save waiting until it failed. A message box, input box, dialog or
// modal window opened then is a fault of the program: it is logged and handed to the report set
// here (tests make it a failure); a Debug build without a report stops on it.
using HeldLockReport = std::function<void(const QString& fault)>;
HeldLockReport setHeldLockReport(HeldLockReport report); // returns the report it replaces
// The check, for what is about to open (named in the fault).
void checkNoLockHeld(const QString& what);

} // namespace platform::ui
