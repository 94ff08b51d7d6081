#pragma once

#include "platform/engine/DBEngine.h"
#include "platform/engine/Database.h"

#include <QString>

// The one shared application database of the program and the owner account's workspace.
namespace zefra {

// The open application database: opened at start-up, every screen's SQL runs on it. Compact,
// import and the change of the application database close and open it again.
inline platform::engine::Database gdbApplication;

// Opens the file through the engine's default workspace into gdbApplication (shared unless
// exclusive). gdbApplication is replaced only when the open succeeds; the engine's error goes to
// the caller.
void gOpenApplicationDatabase(const QString& path, bool exclusive = false);

// Closes gdbApplication when it is open.
void gCloseApplicationDatabase();

// A separate workspace of the database owner account (gOwnerAccount_For the engine's workgroup
// file), for one operation: the version tables and the links of the reports database. The owner's
// password is checked once per process (again only when the workgroup file or an account it may come
// from changes); each call gives a workspace of its own, so closing it closes only the databases
// opened in it. When no account logs on it raises 3029 with gsOwnerAccount_Refusal's sentence; any
// other engine error goes to the caller as it is.
platform::engine::Workspace gOwnerWorkspace();
// Closes a workspace of one operation, and every database opened in it, on every way out of a scope.
struct WorkspaceCloser {
    platform::engine::Workspace& ws;
    ~WorkspaceCloser() { ws.close(); }
};

// The database owner account Zefra logs on to a workgroup file with. Tried in this order, the first
// the file accepts: the account the registry.reg beside that file names (the installation's own; a
// value absent there is its default), then the configuration's own. So each installation keeps its
// own owner password, and a workstation whose configuration holds the account still opens a file
// whose registry.reg it cannot read or that is damaged.
struct OwnerAccount {
    QString userId;
    QString password; // a secret: never logged or shown
    QString namedBy;  // where it comes from, as a sentence names it: "the configuration '...'"
    QString problem;  // no account logs on: why, as a clause (what each gave); then no account
};
OwnerAccount gOwnerAccount_For(const QString& workgroup);

// Why no owner account of gOwnerAccount_For logs on to the workgroup file, as a clause without its
// full stop (the file is no workgroup file, or what each account gave: its file cannot be read or is
// damaged, or it is refused); "" when one does. The file is only read, through an engine of its own.
QString gsOwnerAccount_Refusal(const QString& workgroup);

// The clause as a sentence of its own.
QString gsSentence(const QString& clause);

} // namespace zefra
