#pragma once

#include <QString>

// The reports database as each account uses it: the configured one (gsReportsMdb), which the
// workstations of an installation may share, is only read. Each account works on a copy of its own
// for each application database, as desktop database front ends are deployed: its links name that
// application database whatever other programs do, and it keeps this account's card settings
// between starts. A card run fills and reads a copy of that copy of its own.
namespace zefra {

// Where this account keeps its copies: <XDG data folder>/corvantis/reports (the data folder is
// XDG_DATA_HOME when that is an absolute path, else ~/.local/share).
QString gsReportsCopies_Folder();

// This account's working copy of the reports database sReportsMdb for the application database
// sApplicationMdb: a file of the reports database's own name in a folder of its own, named after
// the reports database's folder and a key of both files.
QString gsReportsMdb_WorkingPath(const QString& sReportsMdb, const QString& sApplicationMdb);

// Makes the working copy from sReportsMdb, through SQLite, when it is missing, cannot be read or
// holds another version than sReportsMdb (with bRemake: always); remade for its version it keeps
// its card settings. Its folders are this account's alone (0700), the copy 0660 as every database.
// Returns its path; the engine's error goes to the caller.
QString gsReportsMdb_MakeWorking(const QString& sReportsMdb, const QString& sApplicationMdb, bool bRemake = false);

// Start-up and the changes of either database: the working copy made (gsReportsMdb_MakeWorking) and
// its links pointed at the application database (gbRelinkReportTables). "" when it could not be
// made, after a box (and the error output) saying why: no reports then.
QString gsReportsMdb_Establish(const QString& sApplicationMdb, const QString& sReportsMdb, bool bRemake = false);

// A copy of a working copy for one card run, under the working copy's folder: the run's bar-code
// rows are written and read there, so no other run (of this program or another) can replace them
// in between. Removed with the object; a run whose program died is removed by the next
// gsReportsMdb_MakeWorking. The engine's error goes to the caller.
class ReportsRunCopy {
public:
    explicit ReportsRunCopy(const QString& sWorkingMdb);
    ~ReportsRunCopy();
    ReportsRunCopy(const ReportsRunCopy&) = delete;
    ReportsRunCopy& operator=(const ReportsRunCopy&) = delete;

    const QString& path() const { return mPath; }

private:
    QString mFolder;
    QString mPath;
};

} // namespace zefra
