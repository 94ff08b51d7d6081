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

// Creates `path` new and empty (an existing file or link is refused), readable by its owner alone
// until it has the installation's group and the mode of its role: a copy of shared data written
// into it afterwards is never open to other accounts, not even while it is written or when the
// writer is killed. Returns an empty text, or why (the file is then gone).
QString gsShare_CreateFile(const QString& path, ShareRole role);

// The file that a write replacing `path` whole (a work file renamed over it) must put in place: the
// end of the chain of symbolic links `path` starts, so that a link, such as a workstation's
// configuration naming an installation's, stays a link and every name of that file sees the change.
// Resolved once by the writer, and its work file made beside that end, where the rename can replace
// it. `path` itself when it is no link (or its links loop).
QString gsFile_ReplaceTarget(const QString& path);

// Puts `from` in the place of `to` in one rename (`replace` false: only while nothing stands at `to`),
// then syncs the folder `to` lies in, so that the new name outlives a power cut as the file, synced
// before, does; a folder put in place is synced too, with the names it holds. 0, else the errno of
// the rename or of the sync. Every file the program replaces by rename goes through here or through
// gFile_RenameAt.
int gFile_Rename(const QString& from, const QString& to, bool replace = true);

// The same for a file replaced within one folder, given by a descriptor (O_PATH will do): `from` and
// `to` are names in it, so that the rename lands in that folder whatever its path names by now.
int gFile_RenameAt(int folder, const QString& from, const QString& to);

} // namespace platform::runtime
