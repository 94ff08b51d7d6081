#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class QWidget;

// The database files of an installation and the program key's values, as start-up and the main
// window use them.
namespace zefra {

// True when a file (not a folder) of that name exists, hidden files included; errors give false.
bool gbFileExists(const QString& path);

// The existing file whose name equals the path's file name without regard to case, in the path's
// folder: the exact path when it exists; "" when there is none.
QString gsFile_FindNoCase(const QString& path);
// The same for whatever stands there under that name, a folder or a link included.
QString gsEntry_FindNoCase(const QString& path);

// Cuts the trimmed path at its last "/" (before it, or up to and including it with bKeepSlash);
// true. A path without "/" whose second character is ":" becomes its first two characters; true.
// Any other path is left unchanged; false.
bool gbPath_StripFileName(QString& rsPath, bool bKeepSlash = false);

// Points every data control of the window (an object with a DatabaseName property) at the
// application database; a control that refuses gets one beep and a box, the walk goes on.
void gApplyDatabase(QWidget* form);

// Shows the database file picker; the chosen file's full path ("" when cancelled) and, through
// rsDir, its folder.
QString gsDatabaseFile_Select(const QString& title, const QString& initialDir, const QString& pattern,
                              QString* rsDir = nullptr);

// A value of the program key or one of its subkeys ("" for the key itself, else "Databases",
// "Reports"), without a message box. False when the key or value is missing or of a type not read.
bool gbSetting_Read(const QString& subKey, const QString& valueName, QVariant& value);
// The value as text, "" when it cannot be read.
QString gsSetting_Text(const QString& subKey, const QString& valueName);
// Writes the value as text, only while gbRegistry_Writable; a failure is silent.
void gSetting_Write(const QString& subKey, const QString& valueName, const QString& text);
// Writes the values as text in one change of the configuration: every one of them, or none. False,
// with the reason in rsWhy, when they could not be written (or the key may only be read).
struct SettingText {
    QString subKey;
    QString valueName;
    QString text;
};
bool gbSettings_WriteTogether(const QList<SettingText>& values, QString& rsWhy);

} // namespace zefra
