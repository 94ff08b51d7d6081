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

// A separate workspace of the database owner account (from the configuration), for one operation:
// the version tables and the links of the reports database. The owner's password is checked once
// per process (again only when the workgroup file or the configured owner account changes); each
// call gives a workspace of its own, so closing it closes only the databases opened in it. The
// engine's error goes to the caller.
platform::engine::Workspace gOwnerWorkspace();

// The owner account a start on another installation's workgroup file would use: the one its own
// configuration (besideConfiguration, the registry.reg beside its database; "" for none) names, when
// the workgroup file accepts it, else this configuration's, when it accepts that. The workgroup
// file is only read; the running engine keeps its own.
struct NextOwnerAccount {
    bool accepted = false;   // the workgroup file accepts one of the two
    bool fromBeside = false; // the one of the installation's own configuration
    QString userId;
    QString password;        // a secret: never logged or shown
};
NextOwnerAccount gOwnerAccount_ForWorkgroup(const QString& workgroup, const QString& besideConfiguration);

} // namespace zefra
