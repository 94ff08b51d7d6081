#pragma once

// A folder seen through a read-only mount, in a child process of its own: the child makes itself a
// mount namespace of its own (so nothing of the machine's mounts changes, and the mount goes with the
// child) and binds the folder over itself read-only. It needs the right to mount (root with
// CAP_SYS_ADMIN); where it is missing the caller is told so and simulates the mount another way.

#include "support/ForkedChild.h"

#include <QFile>
#include <QString>

#include <functional>

#include <sched.h>
#include <sys/mount.h>

namespace testsupport {

// fn's result in a child process that sees `folder` read-only (its writes fail with "Read-only file
// system", root's too); kNoReadOnlyMount when no such mount could be made.
constexpr int kNoReadOnlyMount = 77;
inline int inReadOnlyMount(const QString& folder, const std::function<int()>& fn)
{
    return waitChild(startChild([&] {
        const QByteArray f = QFile::encodeName(folder);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(f.constData(), f.constData(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, f.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return kNoReadOnlyMount;
        return fn();
    }));
}

} // namespace testsupport
