#pragma once

// Waits for a file another process makes (a journal, a socket), told by the file system rather
// than found by looking again and again.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace testsupport {

// True once the path exists; false when it did not appear within timeoutMs. Runs the event loop.
inline bool waitForFile(const QString& path, int timeoutMs = 20000)
{
    QFileSystemWatcher watcher({QFileInfo(path).absolutePath()});
    QEventLoop loop;
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QDeadlineTimer deadline(timeoutMs);
    while (!QFileInfo::exists(path)) {
        if (deadline.hasExpired())
            return false;
        guard.start(int(deadline.remainingTime()));
        loop.exec();
    }
    return true;
}

} // namespace testsupport
