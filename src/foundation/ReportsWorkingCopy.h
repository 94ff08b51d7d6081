#pragma once

#include <QString>

#include <memory>

namespace platform::runtime {
class LiveMark;
}

// The reports database as each account uses it: the configured one (gsReportsMdb), which the
// workstations of an installation may share, is only read. Each account works on a copy of its own
// for each application database, as desktop database front ends are deployed: its links name that
// application database whatever other programs do, and it keeps this account's card settings
// between starts. A card run fills and reads a copy of that copy of its own.
//
// The copies of one reports and application database lie in a folder of their own, one generation a
// numbered subfolder (<folder>/<n>/Zefra_Rpts.mdb); the highest is the one in use. A copy is never
// replaced in place: a new one is made beside it under a work name and renamed into the next number
// whole, so a program of this account that has the older one open keeps reading it, and the next
// start removes it once nobody has it open. Every program holds the copy it uses (DatabaseFileHold)
// and marks it for other machines (a LiveMark in the copy's folder) for as long as it runs; the checks
// and the making are done by one program at a time (a lock in the folder, which another waits for).
namespace zefra {

// Where this account keeps its copies: <XDG data folder>/corvantis/reports (the data folder is
// XDG_DATA_HOME when that is an absolute path, else ~/.local/share).
QString gsReportsCopies_Folder();
// How long a start waits for another program of this account that checks or makes the same copy:
// 60 seconds (tests set a shorter one; below 0 sets it back).
void gReportsCopies_SetMakingWaitMs(int ms);

// This account's working copy of the reports database sReportsMdb for the application database
// sApplicationMdb as it stands: the copy in use in the folder of these two files (named after the
// reports database's folder and a key of both paths), or where the first one will be made.
QString gsReportsMdb_WorkingPath(const QString& sReportsMdb, const QString& sApplicationMdb);

// Makes the working copy from sReportsMdb, through SQLite, and points its links at sApplicationMdb.
// The copy in use is kept when it is a regular file holding the configured version, the configured
// database's links, and links that read sApplicationMdb; otherwise (and always with bRemake) a new
// one is made, which keeps this account's card settings when the old one's version can be read
// (not with bRemake: the chosen database's own). Anything but a regular file in the copy's place is
// never opened nor written through. Card runs and copies nobody uses any more are removed. Its
// folders are this account's alone (0700), the copy 0660 as every database; this process holds it
// until another is established for the same two files. Returns its path, and in rsMadeBecause why a
// new one was made ("" when the copy in use was kept); the engine's error goes to the caller.
QString gsReportsMdb_MakeWorking(const QString& sReportsMdb, const QString& sApplicationMdb, bool bRemake = false,
                                 QString* rsMadeBecause = nullptr);

// Start-up and the changes of either database: the working copy made and linked
// (gsReportsMdb_MakeWorking). "" when it could not be, after a box (and the error output) saying why:
// no reports then.
QString gsReportsMdb_Establish(const QString& sApplicationMdb, const QString& sReportsMdb, bool bRemake = false);
// That box's sentence, for a copy that could not be made for `why` (the failure's description),
// and the telling itself (a beep, the error output, the box), which --check-start shares.
QString gsReportsMdb_NotMade(const QString& sReportsMdb, const QString& why);
void gReportsMdb_TellNotMade(const QString& text);

// A copy of a working copy for one card run, beside it: the run's bar-code rows are written and read
// there, so no other run (of this program or another) can replace them in between. The run holds a
// mark beside its folder for as long as it lives (platform::runtime::LiveMark: its lock, its
// machine, a time stamp it refreshes); a run whose program ended or died (its lock free on this
// machine, its time stamp an hour old on another that shares the home folder) is removed by the
// next gsReportsMdb_MakeWorking, and the run itself is removed with the object. The engine's error
// goes to the caller.
class ReportsRunCopy {
public:
    explicit ReportsRunCopy(const QString& sWorkingMdb);
    ~ReportsRunCopy();
    ReportsRunCopy(const ReportsRunCopy&) = delete;
    ReportsRunCopy& operator=(const ReportsRunCopy&) = delete;

    const QString& path() const { return mPath; }

private:
    std::unique_ptr<platform::runtime::LiveMark> mMark;
    QString mFolder;
    QString mPath;
};

} // namespace zefra
