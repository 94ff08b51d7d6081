#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// A FIFO that tells whether anything opened it for reading. Such a reader would wait until something
// writes to it: the probe lets it go at once (it reads an empty file) and remembers, so that a test of
// code that must never open it fails instead of hanging. The FIFO goes with the probe.
class FifoProbe {
public:
    explicit FifoProbe(const QString& path) : mPath(QFile::encodeName(path))
    {
        mMade = ::mkfifo(mPath.constData(), 0660) == 0;
        if (mMade)
            mWatch = std::thread([this] {
                while (!mStop) {
                    // Opens for writing only while a reader holds it open (or waits in its open).
                    const int fd = ::open(mPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0) {
                        mOpened = true;
                        ::close(fd);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            });
    }
    ~FifoProbe()
    {
        mStop = true;
        if (mWatch.joinable())
            mWatch.join();
        if (mMade)
            ::unlink(mPath.constData());
    }
    FifoProbe(const FifoProbe&) = delete;
    FifoProbe& operator=(const FifoProbe&) = delete;

    bool made() const { return mMade; }
    bool opened() const { return mOpened; }

private:
    QByteArray mPath;
    bool mMade = false;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mOpened{false};
    std::thread mWatch;
};

} // namespace testsupport
