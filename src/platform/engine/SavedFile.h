#pragma once

#include "platform/engine/DBEngine.h"

#include <QFile>
#include <QString>

#include <memory>

namespace platform::engine {

// A file the user chose (a ROSS file, a report saved as PDF, a text saved as) written whole, as
// QSaveFile writes one: into a work file beside the file it replaces, with the installation's group
// and a data file's mode before anything is written, synced, then renamed over that file. The file is
// taken for that as DBEngine::takeReplacedFile takes it: a link to an ordinary file is followed and
// stays a link, a database in use is never replaced by any of its names. A work file not put in place
// goes with the object.
class SavedFile {
public:
    explicit SavedFile(QString chosen, DBEngine& engine = DBEngine::instance());
    ~SavedFile();
    SavedFile(const SavedFile&) = delete;
    SavedFile& operator=(const SavedFile&) = delete;

    // "" when the work file is open for writing, else why not: the refusal of the take ("Permission
    // denied: '<chosen>' is in use."), or the system's words.
    QString open();
    // Where the file is written, once open.
    QFile& device() { return mWork; }
    // The file in place: "" or why not (a write that failed, the rename); the work file is then gone
    // and the chosen file as it was.
    QString commit();
    // The work file goes; the chosen file stays as it was.
    void cancel();

private:
    QString mChosen;
    DBEngine& mEngine;
    std::unique_ptr<ReplacedFile> mReplaced;
    QString mWorkPath;
    QFile mWork;
};

} // namespace platform::engine
