#pragma once

#include <QString>

class QWidget;

// The program's start: the splash, the initialisation sequence and the main window.
namespace zefra {

// Shows the splash, runs gInit_Application, shows the main window and unloads the splash. Returns
// with the main window shown, or after the program has ended (platform::ui::programEnded()).
void Main();

// The initialisation steps in their order; returns with the program's state established, or after
// one of them has ended the program.
void gInit_Application();

void gInit_CheckPrevInstance();
void gInit_Establish_App_Path();
void gInit_CheckRegistryEntries();
void gInit_Establish_WorkGroupMdw_Path();
void gInit_Logon();
void gInit_Establish_ApplicationMdb_Path();
void gInit_OpenApplicationDatabase();
// With the application database open (no compact or import runs anywhere then), removes what such a
// job, or an export of this account, left when it died (foundation/WorkFiles.h).
void gInit_RemoveLeftWorkFiles();
void gInit_Establish_WorkStation_Id();
void gInit_Establish_Sounds();
// Makes this account's working copy of the reports database and points its links at the application
// database when both are known (no reports when the copy cannot be made), then names
// a database, folder or the Reports folder this account cannot write; start-up goes on either way.
void gInit_RelinkReportTables();
// How that step names a place this account cannot write (the error output, then a box), which
// --check-start shares.
void gInit_TellWriteDenied(const QString& denied);

// The steps after the log-on, without any window: the installation opens (for --check-start).
void gInit_CheckInstallation();

// A later start's request: the running program brings its main window forward and takes the keys,
// or, while it is still starting (at its log-on), brings forward the window it is showing. False
// when it shows no window at all.
bool gbActivateRunningWindow(const QString& keys);

// From now on SIGTERM, SIGHUP and SIGINT end the program within moments and without a question: a
// running job is stopped at its next turn and rolls back, its work files removed; then the databases
// close (a row being edited is dropped unwritten, a transaction still open goes back) and the program
// ends with 128 + the signal's number.
void gInit_EndOnSignals();

// The socket name of the single-instance check (tests and scenarios keep theirs apart).
void gInit_SetInstanceName(const QString& name);

// The state of a previous run in this process is dropped (the scenario runner starts the program
// again).
void gInit_Reset();

} // namespace zefra
