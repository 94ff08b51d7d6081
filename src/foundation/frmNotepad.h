#pragma once

#include "foundation/ShellDialog.h"

class QPlainTextEdit;
class QPushButton;

namespace zefra {

// The program's own read-only text window: shows a text file (in the single-byte code page the
// program writes its listings in) so that the user can read or copy it, keep a copy of it under a
// name and in a folder of their own (Save As...) or print it.
class frmNotepad : public ShellDialog {
    Q_OBJECT
public:
    explicit frmNotepad(const QString& path, QWidget* parent = nullptr);

    QPlainTextEdit* txtText = nullptr;
    QPushButton* cmdSaveAs = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    bool load() override;
    void cancelRequested() override { unload(); }

private:
    void mSaveAs();
    void mPrint();
    QString msPath;
    QByteArray mBytes; // the file as read: a copy keeps its code page and line ends
};

// Shows the file modally in frmNotepad and deletes it once the window is closed.
void gNotepad_ShowThenDelete(const QString& path);

} // namespace zefra
