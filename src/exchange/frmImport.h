#pragma once

#include "foundation/ShellDialog.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/PathLabel.h"

class QPushButton;
class QStatusBar;

namespace zefra {

class DirListBox;
class FileListBox;

// Takes an export file of another installation into the application database: checks the file,
// backs the database up beside it, asks the unit of an individual export and merges.
class frmImport : public ShellDialog {
    Q_OBJECT
public:
    explicit frmImport(QWidget* parent = nullptr);

    DirListBox* dirDirectories = nullptr;
    FileListBox* filFiles = nullptr;
    platform::ui::PathLabel* lblFilePath = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblCount = nullptr; // the rows (or bytes) a long step has done of all

protected:
    void cancelRequested() override { unload(); }

private:
    void mSelect();
    void mImport_Perform(const QString& file);
    void mStatus(const QString& text);
    platform::ui::LongJob::Show mCounter(const QString& unit);

    bool mbImport_Failed = false;
    int miImport_Refused = 0; // rows the last merge refused (answered in the file's UpdateMsg)
    // A failed attempt keeps its backup: a later attempt never replaces it.
    bool mbBackupKept = false;
};

} // namespace zefra
