#pragma once

#include "foundation/ShellDialog.h"

class QPlainTextEdit;
class QPushButton;
class QToolBar;

namespace zefra {

// The registry key of the text editor's font and placement, below HKEY_LOCAL_MACHINE.
QString gsGEWA_OptionsKey();

// The reusable window for reading and editing a longer text. Shown through gsGEWA_Edit; keeps its
// font and placement in the registry key GEWA Options. No spell check.
class frmGEWA : public ShellDialog {
    Q_OBJECT
public:
    explicit frmGEWA(QWidget* parent = nullptr);

    bool mbGEWA_Canceled = false;

    QToolBar* tlbEdit = nullptr; // actions named by their keys: Cut, Copy, Paste, Delete, Font
    QPlainTextEdit* txtGEWA = nullptr;
    QPushButton* cmdDone = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Runs a toolbar button by its key.
    void mToolbarClick(const QString& key);

protected:
    // Each activation puts the caret at the end (a return from another program keeps it).
    void activated() override { mCaretToEnd(); }
    void cancelRequested() override;
    void unloading() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void mReadSettings();
    void mWriteSettings();
    void mSelectFont();
    void mCaretToEnd();
};

} // namespace zefra
