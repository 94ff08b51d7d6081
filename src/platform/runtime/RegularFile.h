#pragma once

#include <QString>

class QFile;

namespace platform::runtime {

// The system's words for an error number (errno), as a clause of a sentence.
QString gsSystemReason(int error);

// What a path names, its links followed, found without opening it.
enum class PathKind {
    Missing,
    Folder,
    Regular,
    Special, // a FIFO, socket or device: reading one may wait until something writes to it
};
PathKind gPath_Kind(const QString& path);

// What stands at `path` itself, a symbolic link not followed, as a phrase for a sentence: "" when
// nothing does, else "a regular file", "a folder", "a symbolic link", "a FIFO", "a socket" or "a
// device".
QString gsPath_EntryKind(const QString& path);
// The same for the entry `name` of the open folder `folder` (AT_FDCWD: a path).
QString gsPath_EntryKindAt(int folder, const QString& name);
// The same for an entry of that type (st_mode's file type bits).
QString gsPath_KindOfMode(unsigned int mode);

// The system's reason why this process may not read `path` ("Permission denied"); "" when it may.
QString gsPath_ReadDenied(const QString& path);

// Why `path` names no regular file (its links followed), found without opening it, as a clause that
// follows the file's name: "does not exist", "is a symbolic link to '<target>', which does not
// exist", "is a loop of symbolic links", "cannot be reached (reason)" (a folder on the way this
// process may not pass, ...), "is a folder, not a file", "is not a regular file"; "" when it names
// one.
QString gsRegularFile_KindProblem(const QString& path);

// Why `path` cannot be read as a regular file, found without opening it: the clause above, or
// "cannot be read (reason)"; "" when it can be read.
QString gsRegularFile_ReadProblem(const QString& path);

// Opens the regular file that `file` names for reading; "" when it is open, else why ("it is not a
// regular file", or the system's reason, `denied` telling a refusal of access). Anything but a
// regular file is refused unopened, and the open itself never waits for a writer.
QString gsRegularFile_Open(QFile& file, bool* denied = nullptr);

} // namespace platform::runtime
