#pragma once

// A folder on a disk that is full, in a child process of its own: the child makes itself a mount
// namespace of its own (so nothing of the machine's mounts changes, and the mount goes with the
// child), mounts a small tmpfs over the folder and fills it. Folders and empty files can still be
// made there; writing any data fails with "No space left on device". It needs the right to mount
// (root with CAP_SYS_ADMIN); where it is missing the caller is told so.

#include "support/ForkedChild.h"

#include <QFile>
#include <QString>

#include <functional>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

constexpr int kNoFullDisk = 77;
// `size`: the disk's size as mount(8) writes it; `fill`: false leaves it empty, for a write that
// fills it itself.
inline int inFullDisk(const QString& folder, const std::function<int()>& fn, const char* size = "256k", bool fill = true)
{
    return waitChild(startChild([&] {
        const QByteArray f = QFile::encodeName(folder);
        const QByteArray options = QByteArray("size=") + size + ",mode=0700";
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", f.constData(), "tmpfs", 0, options.constData()) != 0)
            return kNoFullDisk;
        if (!fill)
            return fn();
        const int fd = ::open((f + "/filler").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return kNoFullDisk;
        const QByteArray block(4096, '\0');
        while (::write(fd, block.constData(), static_cast<size_t>(block.size())) > 0) {
        }
        ::close(fd);
        return fn();
    }));
}

} // namespace testsupport
