#pragma once

#include "foundation/ShellDialog.h"
#include "platform/ui/PathLabel.h"

#include <QListWidget>

class QComboBox;
class QPushButton;

namespace zefra {

// A folder list: the folders from the root down to the current one, then its subfolders; a
// double-click (or Enter) opens one.
class DirListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirListBox(QWidget* parent = nullptr);
    QString path() const { return msPath; }
    void setPath(const QString& path);

signals:
    void pathChanged(const QString& path);

private:
    QString msPath;
};

// A file list of one folder limited to a pattern ("Zefra.mdb", "*.mdb;*.mdw"), hidden files too,
// names matched without regard to case.
class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);
    QString path() const { return msPath; }
    void setPath(const QString& path);
    QString pattern() const { return msPattern; }
    void setPattern(const QString& pattern);
    QString selectedName() const;

signals:
    void pathChanged();
    void patternChanged();

private:
    void mRefresh();
    QString msPath;
    QString msPattern = QStringLiteral("*");
};

// The dialog that locates one of the three database files, with the machine's mounted volumes as
// drives and a Network... button that browses for any folder.
class frmSelectFileWithNetworkOption : public ShellDialog {
    Q_OBJECT
public:
    explicit frmSelectFileWithNetworkOption(QWidget* parent = nullptr);

    QString Title;
    QString Initial_Pattern;
    QWidget* Parent = nullptr;
    QString SelectedFile_FullPath;
    QString SelectedFile_Dir;
    QString SelectedFile_FileName;

    // Kept only when the folder exists; a path on a mounted volume also gives the start drive.
    void setInitial_Dir(const QString& folder);
    QString Initial_Dir() const { return msInitial_Dir; }

    // Shows the dialog modally; returns when Select or Cancel hid it.
    void Display();
    // Unloads the dialog.
    void Done();

    QComboBox* drvDrives = nullptr;
    DirListBox* dirDirectories = nullptr;
    FileListBox* filFiles = nullptr;
    platform::ui::PathLabel* lblFilePath = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdNetwork = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The drive list's drive: the root of a mounted volume.
    QString drive() const;

protected:
    void firstActivation() override;
    void cancelRequested() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mLoad();
    void mDriveChange();
    void mFileSelected();
    void mSelect();
    void mCancel();
    void mNetwork();
    void mNoFileSelected();

    QString msInitial_Dir;
    QString msStartDrive;
};

// The mounted volume that holds a path (its root), and the volumes of this machine.
QString gsVolumeRoot(const QString& path);
QStringList gaMountedVolumes();

} // namespace zefra
