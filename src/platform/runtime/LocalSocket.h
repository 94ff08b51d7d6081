#pragma once

#include <QString>

namespace platform::runtime {

// The name to listen on and connect to for a local socket called `name`: the name itself, which
// puts the socket in the temporary folder, while that path fits a socket address; else the same
// name in the system's own short temporary folder, so a long TMPDIR does not stop it.
QString localSocketName(const QString& name);

} // namespace platform::runtime
