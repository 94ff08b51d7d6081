#pragma once

#include <QString>

// This account's own folders of the program's files, which no other account may enter.
namespace zefra {

// <XDG data folder>/corvantis (the data folder is XDG_DATA_HOME when that is an absolute path, else
// ~/.local/share).
QString gsAccount_DataFolder();

// Makes the folder and any missing one above it, each new one for this account alone (0700).
bool gbAccount_MakeFolders(const QString& folder);

// Makes `folder`, then checks that it and `base` (a folder above it) are folders of this account's
// own and closed to every other (a mode left open is closed): "" when they are, else why not.
QString gsAccount_PrivateFolder(const QString& base, const QString& folder);

} // namespace zefra
