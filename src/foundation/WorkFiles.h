#pragma once

#include "platform/runtime/LiveMark.h"

#include <QString>
#include <QStringList>

// The files the long jobs keep and work with, and the removal of what a job left when it died
// (platform/runtime/WorkFiles.h).
namespace zefra {

// Beside the application database: Compact's backup and its work file, Import's backup.
inline const QString kCompact_BackupName = QStringLiteral("ZefraCMPBU.mdb");
inline const QString kCompact_WorkName = QStringLiteral("Zefra_temp.mdb");
inline const QString kImport_BackupName = QStringLiteral("Zefra_BU.mdb");

// The work files Compact writes beside the application database in `applicationMdbDir`: its work
// file and its journal, its backup's work file and that file's journal; the backup's lock file.
QStringList gsCompact_WorkFiles(const QString& applicationMdbDir);
QString gsCompact_BackupLock(const QString& applicationMdbDir);

// What a Compact or an Import that died left beside the application database `applicationMdb`:
// Compact's work file and its journal, its backup's work file and journal and the backup's lock
// file, Import's backup's work file and journal. Only while the caller holds the application
// database open (neither job runs anywhere then: each holds it for itself), each by its exact name and
// only as a regular file; the lock file only while its lock is free, taken meanwhile. The databases,
// their journals and lock files and the kept backups are never among them.
void gWorkFiles_RemoveLeftBeside(const QString& applicationMdb);

// The lock file of Compact's backup, which copying the backup takes, removed once the backup is
// made (the lock taken meanwhile; left while anybody has the backup open).
void gCompact_RemoveBackupLock(const QString& applicationMdbDir);

// The record of a work file in a folder the user chose (an export's), made before the file is and
// removed with the object, after the file: a start finds there what the job left if it dies, in
// whatever folder that lies. The record is a live mark (platform/runtime/LiveMark.h) in this account's
// own folder, <account data folder>/work, naming the work file; its lock file is the work file's
// name followed by ".lock". Where the record cannot be made, the job goes on without it.
class WorkFileRecord {
public:
    explicit WorkFileRecord(const QString& workFile);
    WorkFileRecord(const WorkFileRecord&) = delete;
    WorkFileRecord& operator=(const WorkFileRecord&) = delete;
    bool made() const { return !mMark.path().isEmpty(); }

private:
    platform::runtime::LiveMark mMark;
};
QString gsWorkFileRecords_Folder();

// Removes what the jobs of this account that died left wherever their records say (the work file and
// its lock file, as platform::runtime::gbWorkFiles_RemoveLeft does), and their records. A record
// whose job lives is kept (platform::runtime::gbLiveMark_Gone). Returns the work files removed.
QStringList gWorkFiles_RemoveRecordedLeft();

} // namespace zefra
