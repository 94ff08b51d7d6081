#pragma once

#include "foundation/ShellDialog.h"

class QPlainTextEdit;
class QPushButton;

namespace zefra {

// The program's own read-only text window: shows a text file (in the single-byte code page the
// program writes its listings in) so that the user can read, copy or print it.
class frmNotepad : public ShellDialog {
    Q_OBJECT
public:
    explicit frmNotepad(const QString& path, QWidget* parent = nullptr);

    QPlainTextEdit* txtText = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    bool load() override;
    void cancelRequested() override { unload(); }

private:
    QString msPath;
};

// Shows the file modally in frmNotepad and deletes it once the window is closed.
void gNotepad_ShowThenDelete(const QString& path);

} // namespace zefra
