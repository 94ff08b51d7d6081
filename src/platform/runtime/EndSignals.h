#pragma once

#include <functional>

// The system asking the program to end: SIGTERM (the desktop's log-out, a shutdown), SIGHUP (its
// terminal or session gone) and SIGINT (Ctrl+C). The signal handler itself only wakes the event loop
// (a byte on a pipe of this process's own, all it may safely do); the program's answer runs there.
namespace platform::runtime {

// From now on each of the three signals wakes the event loop of the thread that calls this, which
// then marks the end requested (gbEnd_Requested) and calls `onSignal` with the signal's number. A
// later call replaces the function; an empty one gives the signals back their default action.
void gEndSignals_Install(std::function<void(int signal)> onSignal);

// An end was asked for: long work stops at its next turn (a statement is interrupted, a copy
// abandoned) and rolls back, and nothing waits for a person any more.
bool gbEnd_Requested();
void gEnd_Request();
// For tests, which go on after an end.
void gEnd_Reset();

} // namespace platform::runtime
