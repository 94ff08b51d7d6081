#pragma once

#include <QString>

// The rules of the file and person pickers that need no window.
namespace zefra {

// The three database files the file picker accepts, by name alone and without regard to case:
// Zefra.mdb, Zefra_Rpts.mdb and Zefra.mdw.
bool gbZefraDatabaseFile_Name(const QString& fileName);

// The refusal of any other name; the security-file text when the wanted pattern is the workgroup
// file. Line breaks are single line feeds.
QString gsZefraDatabaseFile_Refusal(const QString& initialPattern);

// Folder and file name joined by one separator (none added when the folder ends in one).
QString gsPath_Join(const QString& folder, const QString& fileName);

} // namespace zefra
