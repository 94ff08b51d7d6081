/*
 * Locates database files on disk, lets the user pick one, points a form's data-bound controls at
 * the application database, and reads and writes settings below the program's registry key. The
 * lookups try the path as spelled before ignoring case. The settings functions build their key
 * through mKeyPath, and both writers check gbRegistry_Writable first.
 */
#include "foundation/DatabaseFiles.h"

#include "foundation/CRegistry.h"
#include "foundation/Configuration.h"
#include "foundation/Globals.h"
#include "foundation/Sound.h"
#include "platform/ui/Prompts.h"
#include "foundation/frmSelectFileWithNetworkOption.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaProperty>
#include <QWidget>

namespace zefra {

namespace ui = platform::ui;

namespace {

// An empty subkey means the program key itself, so no trailing backslash is left on the path.
QString mKeyPath(const QString& subKey)
{
    return subKey.isEmpty() ? gsRegistry_ProgramKey : gsRegistry_ProgramKey + u'\\' + subKey;
}

} // namespace

// Trimming serves only the blank test; the path is then checked as given. A folder does not count
// as a file.
bool gbFileExists(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

namespace {

// Only the last part of the path is matched without case; its folder must exist as spelled.
// "/data/APP.MDB" finds "/data/App.mdb", but "/DATA/app.mdb" finds nothing when only "/data"
// exists. Where several names differ only in case, the first one listed wins.
QString msFindNoCase(const QString& path, QDir::Filters kinds)
{
    const QFileInfo info(path);
    const QDir dir = info.dir();
    if (!dir.exists())
        return QString();
    const QStringList names = dir.entryList(kinds | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return QString();
}

} // namespace

QString gsFile_FindNoCase(const QString& path)
{
    if (gbFileExists(path))
        return path;
    return msFindNoCase(path, QDir::Files);
}

QString gsEntry_FindNoCase(const QString& path)
{
    // A link whose target is gone fails exists(), so isSymLink() is asked too: the entry itself is
    // what counts here, folders included.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
        return path;
    return msFindNoCase(path, QDir::AllEntries);
}

// "/data/app.mdb" becomes "/data/" with bKeepSlash and "/data" without; "C:app.mdb" becomes "C:".
// With neither a slash nor a drive, the result is false and rsPath keeps its text, untrimmed.
bool gbPath_StripFileName(QString& rsPath, bool bKeepSlash)
{
    const QString path = rsPath.trimmed();
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash >= 0) {
        rsPath = path.left(bKeepSlash ? slash + 1 : slash);
        return true;
    }
    if (path.size() >= 2 && path.at(1) == u':') {
        rsPath = path.left(2);
        return true;
    }
    return false;
}

void gApplyDatabase(QWidget* form)
{
    if (!form)
        return;
    const QList<QObject*> controls = form->findChildren<QObject*>();
    for (QObject* control : controls) {
        // Controls are recognised by a declared property, not by class, at any depth below the
        // form. A refused write is reported and the loop goes on to the next control.
        const int index = control->metaObject()->indexOfProperty("DatabaseName");
        if (index < 0)
            continue;
        if (!control->metaObject()->property(index).write(control, gsApplicationMdb)) {
            gSound_Beep(1);
            ui::msgBox(QStringLiteral("%1 -- %2").arg(424).arg(QStringLiteral("Object required")),
                       ui::OKOnly | ui::Exclamation, QStringLiteral("Apply Database Error!"));
        }
    }
}

QString gsDatabaseFile_Select(const QString& title, const QString& initialDir, const QString& pattern, QString* rsDir)
{
    auto* picker = new frmSelectFileWithNetworkOption;
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->Title = title;
    picker->setInitial_Dir(initialDir);
    picker->Initial_Pattern = pattern;
    picker->Display();
    // Both results are copied out before Done, because the picker deletes itself once closed.
    const QString chosen = picker->SelectedFile_FullPath;
    if (rsDir)
        *rsDir = picker->SelectedFile_Dir;
    picker->Done();
    return chosen;
}

// On failure value is left untouched, so a default the caller put there beforehand survives.
bool gbSetting_Read(const QString& subKey, const QString& valueName, QVariant& value)
{
    QVariant data;
    if (CRegistry().QueryValueEx(HKEY_LOCAL_MACHINE, mKeyPath(subKey), valueName, data, nullptr, false) != 0)
        return false;
    value = data;
    return true;
}

// An absent value and one stored as empty text both give ""; gbSetting_Read tells them apart.
QString gsSetting_Text(const QString& subKey, const QString& valueName)
{
    QVariant value;
    return gbSetting_Read(subKey, valueName, value) ? value.toString() : QString();
}

// With a read-only configuration this does nothing and says nothing; gbSettings_WriteTogether is
// the one that returns a reason.
void gSetting_Write(const QString& subKey, const QString& valueName, const QString& text)
{
    if (gbRegistry_Writable)
        CRegistry().SetValueEX(HKEY_LOCAL_MACHINE, mKeyPath(subKey), valueName, text, REG_SZ, false);
}

// All values go to the store in one call rather than one write each. rsWhy is set only when the
// result is false.
bool gbSettings_WriteTogether(const QList<SettingText>& values, QString& rsWhy)
{
    namespace reg = platform::registry;
    if (!gbRegistry_Writable) {
        rsWhy = QStringLiteral("The configuration '%1' may only be read.").arg(reg::storePath());
        return false;
    }
    QList<reg::ConfigEntry> entries;
    for (const SettingText& v : values)
        entries.append({mKeyPath(v.subKey), v.valueName, v.text});
    if (reg::writeConfiguration(reg::HKEY_LOCAL_MACHINE, entries) == reg::ERROR_SUCCESS)
        return true;
    rsWhy = reg::lastError();
    return false;
}

} // namespace zefra
