#pragma once

#include <QString>
#include <QStringList>

// A folder walked and emptied through open descriptors, never through a symbolic link: each folder
// is opened by its name in the folder above (the name itself no link), so a folder swapped for a
// link after it was looked at is never walked through, and nothing a link names is removed.
namespace platform::runtime {

// An open folder, closed when it goes; -1 (valid() false) when it could not be opened.
class OpenFolder {
public:
    // The folder `name` in the open folder `parent` (or, with AT_FDCWD, the path `name`), opened
    // only when the last name is a folder itself: a symbolic link there is not followed, and it or
    // anything else that is no folder gives error() ENOTDIR.
    OpenFolder(int parent, const QString& name);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool valid() const { return mFd >= 0; }
    int fd() const { return mFd; }
    int error() const { return mError; }

    // The names of its entries, "." and ".." left out.
    QStringList entries() const;
    // What stands at name in it, a link not followed, in gsPath_EntryKind's words ("" for nothing).
    QString entryKind(const QString& name) const;

private:
    int mFd = -1;
    int mError = 0;
};

// Removes what stands at name in the open folder: a folder with everything inside it, a link or any
// other entry itself, never what a link names. True when nothing stands there any more.
bool gbEntry_RemoveAt(int folder, const QString& name);

} // namespace platform::runtime
