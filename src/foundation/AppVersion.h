#pragma once

#include <QString>

namespace zefra {

// "Version: " and major.minor.revision, as the splash, the about box and the version check show it.
QString appVersionText();
int appVersionMajor();
int appVersionMinor();
int appVersionRevision();

} // namespace zefra
