#pragma once

#include <QString>

// A helper process that serves one program lives no longer than it: whatever the helper is doing
// (opening files, drawing, waiting in its event loop), it ends within moments of that program.
namespace platform::runtime {

// Whether the process is gone: ended with every thread of it, so every file it held is closed (also
// one its parent has not reaped yet), or never there.
bool gbProcess_Gone(qint64 pid);

// Whether process pid is process ancestor or runs below it (its child, its child's child ...): a
// program started through a wrapper shell runs below the shell.
bool gbProcess_IsOrDescendsFrom(qint64 pid, qint64 ancestor);

// Ends this process at once with exitCode as soon as process pid is gone, as a whole: a thread of
// it that ends (the one that started this process, say) is no end of it. A thread of its own waits
// for it (a pidfd, else a check twice a second), so that a busy main thread is no obstacle; SIGTERM
// from then on ends this process the same way. False (and nothing watched) when pid is gone
// already: the caller ends before it opens anything.
bool gbEndWithProcess(qint64 pid, int exitCode);

// A file that goes with this process when the watch ends it (the socket it listens on, which an
// orderly end would remove); one at a time.
void gEndWithProcess_Remove(const QString& path);

} // namespace platform::runtime
