#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

namespace platform::runtime {

// What a file of a shared installation is used for, which decides its mode.
enum class ShareRole {
    Data,     // databases, backups, exports, lock and audit files, report output: 0660
    Settings, // read by the group, written by its owner only: 0640
    Folder,   // 2770: new files inside keep the group
};

// Gives a file or folder that the program created or replaced the installation's group (the group
// of the folder it lies in, or `group`) and the mode of its role, so that every member of the group
// can go on using it. Through `fd` when given, before the file is renamed into place. A group the
// user is not a member of is left as it is; the mode is always set, so nothing is world-readable.
// Returns an empty text, or why the mode could not be set.
QString gsShare_File(const QString& path, ShareRole role, int fd = -1, std::optional<gid_t> group = std::nullopt);

} // namespace platform::runtime
