/*
 * Turns the end signals into an ordinary call on the Qt event loop. The handler writes the
 * signal's number as one byte into a pipe; a QSocketNotifier on the read end empties the pipe,
 * sets the requested flag and calls the stored function. Install needs the QCoreApplication to
 * exist, since the notifier is its child.
 */
#include "platform/runtime/EndSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace platform::runtime {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Read end first, write end second. Once made the pipe is not closed, so an installed handler has
// a descriptor to write to.
int gWake[2] = {-1, -1};
std::atomic<bool> gRequested{false};

std::function<void(int)>& onSignalFunction()
{
    static std::function<void(int)> function;
    return function;
}

// All a handler may do: write(2) is async-signal-safe, and errno is kept for the code it interrupted.
void wakeOnSignal(int signal)
{
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(gWake[1], &byte, 1);
    errno = saved;
}

} // namespace

void gEndSignals_Install(std::function<void(int)> onSignal)
{
    onSignalFunction() = std::move(onSignal);
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    if (!onSignalFunction()) {
        action.sa_handler = SIG_DFL;
        for (const int signal : kSignals)
            ::sigaction(signal, &action, nullptr);
        return;
    }
    action.sa_handler = wakeOnSignal;
    action.sa_flags = SA_RESTART;
    // Non-blocking at both ends: a handler never waits on a full pipe, and the reading loop ends
    // once the pipe is empty.
    if (gWake[0] < 0 && ::pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) {
        gWake[0] = gWake[1] = -1;
        return;
    }
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    static bool listening = false;
    if (std::exchange(listening, true))
        return;
    // Never destroyed: the handlers stay for the life of the process.
    auto* notifier = new QSocketNotifier(gWake[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        int signal = 0;
        // Signals that arrive together give one call with the last number: SIGHUP (1) then SIGTERM
        // (15) calls the function once, with 15.
        while (::read(gWake[0], &byte, 1) == 1)
            signal = static_cast<unsigned char>(byte);
        if (signal == 0)
            return;
        // Set before the call, so the function already sees the end as requested.
        gRequested = true;
        if (onSignalFunction())
            onSignalFunction()(signal);
    });
}

bool gbEnd_Requested() { return gRequested; }
void gEnd_Request() { gRequested = true; }
void gEnd_Reset() { gRequested = false; }

} // namespace platform::runtime
