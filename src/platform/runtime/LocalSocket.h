#pragma once

#include <QString>

namespace platform::runtime {

// The name to listen on and connect to for a local socket called `name`: the name itself, which
// puts the socket in the temporary folder, while that path fits a socket address; else the same
// name in the system's own short temporary folder, so a long TMPDIR does not stop it.
QString localSocketName(const QString& name);

// Where sockets of up to nameRoom characters go that no other account may reach: folderName in
// the user's runtime folder when that is this account's alone, else in the temporary folder, else
// in /tmp: the first of them where such a socket's path fits its address. Not made here.
QString gsPrivateSocketFolder_Path(const QString& folderName, int nameRoom);

// Makes the folder at path with mode 0700 when it is missing, and takes it only when it is a
// folder (not a link to one) of this account that no other account may enter. Empty when it is;
// else why not, as a clause that names the folder and what to do.
QString gsPrivateFolder_Refusal(const QString& path);

} // namespace platform::runtime
