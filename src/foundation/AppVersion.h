#pragma once

#include <QString>

namespace zefra {

// "Version: " and major.minor.revision, as the splash, the about box and the version check show it.
QString appVersionText();
// major.minor.revision alone, as `zefra --version` prints it.
QString appVersionNumber();
// The program's description, as the about box and `zefra --version` show it.
QString appDescription();
int appVersionMajor();
int appVersionMinor();
int appVersionRevision();

} // namespace zefra
