#pragma once

#include "foundation/Configuration.h"

#include <QString>
#include <QStringList>

namespace zefra {

// What zefra-setup (and the scenario runner's fresh installations) create.
struct InstallOptions {
    QString dir;                        // the folder; must not hold an installation yet
    bool demo = false;                  // add fictional sample data
    int persons = 300;                  // demo persons
    QString adminName = QStringLiteral("admin");
    QString adminPassword = QStringLiteral("admin");
    // The group that shares the installation with its owner; empty: the owner's own group.
    QString group;
    // The zefra program, which also produces the reports: written as MSAccess_Path and as the
    // server of the report class. Empty: neither is written and start-up asks for it.
    QString programPath;
};

struct InstallResult {
    bool ok = false;
    QString message;                    // why it failed, for the user
    QString registryPath;               // the configuration file written
    QString applicationMdb;
    QString reportsMdb;
    QString workGroupMdw;
};

// Creates the application database, the reports database with its links, the workgroup file
// and the configuration in options.dir. Never overwrites an existing installation. Everything is
// built in a work folder beside the target and renamed into place, so a setup that fails or is
// killed leaves nothing in the target. The files belong to the group: the databases and the
// workgroup file read-write (0660), the configuration, which holds the database owner's password
// (a random one for every installation), readable only (0640); the folder keeps new files in the
// group (2770).
InstallResult createInstallation(const InstallOptions& options);

// The file names of an installation in its folder (its configuration: gsInstall_Registry).
inline const QString gsInstall_ApplicationMdb = QStringLiteral("Zefra.mdb");
inline const QString gsInstall_ReportsMdb = QStringLiteral("Zefra_Rpts.mdb");
inline const QString gsInstall_ReportsFolder = QStringLiteral("Reports"); // PDF output of printed reports
inline const QString gsInstall_WorkGroupMdw = QStringLiteral("Zefra.mdw");
// The automation class of the reports, registered by the installation.
inline const QString gsInstall_ReportsClass = QStringLiteral("Zefra.Reports");
inline const QString gsInstall_ReportsClassId = QStringLiteral("{5B0E6D2A-3C41-4F8E-9A7B-2E61C0D4F915}");

struct InstallCheck {
    bool ok = false;
    QStringList checked; // what was opened and found, one line each
    QString message;     // why it failed
    // The start's sentence for this account's copy of the reports database that could not be made
    // (gsReportsMdb_NotMade): the start says it and goes on without reports, as the check does.
    QString reportsNotMade;
    // A place this account cannot write (gsWriteAccess_Problem), where the installation opens all
    // the same: the start says it after its relinking step and goes on, as the check does.
    QString writeDenied;
};

// Opens the installation the configuration (HKEY_LOCAL_MACHINE store) names: its database paths,
// the workgroup file as the engine's system database, the owner account, the application database,
// the reports database and this account's working copy of it with its links, which it makes or
// relinks as the start does. Changes nothing else but the engine's system database. A reports
// database the start would ask for (gsReportsMdb_Problem's NotFound, or no ReportsMdb value) is
// named in `checked`, and the rest is checked without it, as the start goes on without reports.
InstallCheck checkInstallation();

// Why a database file cannot be used, found without opening it (a FIFO would hold the program until
// something writes to it): "The file '<path>' that <valueName> names is not a regular file." (without
// valueName: "The file '<path>' is ..."), for a path that names no regular file, its links followed:
// nothing, a link to nothing, a folder, a FIFO or a device. "" when it names a regular file. The
// start and --check-start judge a configured database by it alike.
QString gsDatabaseFile_Problem(const QString& path, const QString& valueName = QString());

// What keeps this account from writing the installation (the three databases, their folders and
// the Reports folder), naming the place; empty when it may write all of them. An empty path (no
// reports database for this run) is passed over.
QString gsWriteAccess_Problem(const QString& mdw, const QString& application, const QString& reports);
// The sentence for a folder or file this account cannot write, by the reason (errno) the write was
// refused for: a read-only file system wants other advice than missing group rights.
QString gsWriteAccess_Refusal(bool folder, const QString& place, int error);

// What keeps the configuration file from being used (missing, damaged with its line, not readable),
// naming the file; empty when it can be read.
QString gsConfiguration_Problem();

} // namespace zefra
