/*
 * Names the temporary files that long jobs write and removes those a dead job left behind.
 * Leftovers beside the application database are found by their fixed names. Files in folders the
 * user chose are found through records: WorkFileRecord notes the file's absolute path in a live
 * mark in the account's work folder, and gWorkFiles_RemoveRecordedLeft later reads the marks whose
 * job is gone.
 */
#include "foundation/WorkFiles.h"

#include "foundation/AccountFolders.h"
#include "platform/engine/Connection.h"
#include "platform/runtime/FolderAt.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/WorkFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace zefra {

namespace rt = platform::runtime;

namespace {

const QString kRegularFile = QStringLiteral("a regular file");

QString msLockOf(const QString& file) { return platform::engine::detail::LockFile::pathFor(file); }

} // namespace

QStringList gsCompact_WorkFiles(const QString& applicationMdbDir)
{
    const QString compactWork = applicationMdbDir + u'/' + kCompact_WorkName;
    const QString backupPart = rt::gsWorkFile_Part(applicationMdbDir + u'/' + kCompact_BackupName);
    return {compactWork, rt::gsWorkFile_Journal(compactWork), backupPart, rt::gsWorkFile_Journal(backupPart)};
}

QString gsCompact_BackupLock(const QString& applicationMdbDir) { return msLockOf(applicationMdbDir + u'/' + kCompact_BackupName); }

void gWorkFiles_RemoveLeftBeside(const QString& applicationMdb)
{
    const QFileInfo database(applicationMdb);
    const QString dir = database.absolutePath();
    const QString importPart = rt::gsWorkFile_Part(dir + u'/' + kImport_BackupName);
    QStringList files = gsCompact_WorkFiles(dir) + QStringList{importPart, rt::gsWorkFile_Journal(importPart)};
    // A database that happens to bear one of these names is never taken for a work file.
    const QString own = database.absoluteFilePath();
    // If the application database were itself named Zefra_temp.mdb, the list would hold that
    // database and its journal as Compact's work files; both are struck out here.
    const QStringList kept{own, rt::gsWorkFile_Journal(own), own + QStringLiteral("-wal"), own + QStringLiteral("-shm"), msLockOf(own)};
    files.removeIf([&](const QString& file) { return kept.contains(file); });
    rt::gbWorkFiles_Remove(files);
    gCompact_RemoveBackupLock(dir);
}

void gCompact_RemoveBackupLock(const QString& applicationMdbDir)
{
    const QString lock = gsCompact_BackupLock(applicationMdbDir);
    if (rt::gsPath_EntryKind(lock) == kRegularFile)
        rt::gbWorkFiles_RemoveLeft(lock, {});
}

QString gsWorkFileRecords_Folder() { return gsAccount_DataFolder() + QStringLiteral("/work"); }

WorkFileRecord::WorkFileRecord(const QString& workFile)
{
    const QString folder = gsWorkFileRecords_Folder();
    // An empty result means that the private folder can be used. Otherwise the mark is not made
    // and made() stays false.
    if (gsAccount_PrivateFolder(gsAccount_DataFolder(), folder).isEmpty())
        mMark.make(folder, QFile::encodeName(QFileInfo(workFile).absoluteFilePath()));
}

QStringList gWorkFiles_RemoveRecordedLeft()
{
    QStringList removed;
    const rt::OpenFolder folder(AT_FDCWD, gsWorkFileRecords_Folder());
    if (!folder.valid())
        return removed;
    for (const QString& name : folder.entries()) {
        if (!name.endsWith(QStringLiteral(".lock")) || folder.entryKind(name) != kRegularFile)
            continue;
        int mark = -1;
        // Passes only for a mark whose job is gone, and hands back its open descriptor; the note
        // is read through that, and it is closed once the record's name is removed.
        if (!rt::gbLiveMark_GoneAt(folder.fd(), name, &mark))
            continue;
        // Only what a job names: an absolute path of a work file, written as a job writes it.
        const QString workFile = QFile::decodeName(rt::gsLiveMark_Note(mark));
        // The cleanPath comparison rejects a note with detours: "/a/../b" cleans to "/b", differs,
        // and is not acted on.
        if (QDir::isAbsolutePath(workFile) && workFile.endsWith(rt::kWorkFile_PartSuffix) && QDir::cleanPath(workFile) == workFile) {
            // Looked up before the removal, so that only a file that was really there is reported
            // as removed.
            const bool there = rt::gsPath_EntryKind(workFile) == kRegularFile;
            if (rt::gbWorkFiles_RemoveLeft(msLockOf(workFile), {workFile}) && there)
                removed << workFile;
        }
        ::unlinkat(folder.fd(), QFile::encodeName(name).constData(), 0);
        ::close(mark);
    }
    return removed;
}

} // namespace zefra
