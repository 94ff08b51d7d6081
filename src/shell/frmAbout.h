#pragma once

#include "foundation/ShellDialog.h"

class QPushButton;

namespace zefra {

// The program's title and version, the versions the two databases record, the number of persons,
// the paths of the database files, and the system information program.
class frmAbout : public ShellDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* label(const QString& name) const;
    QPushButton* cmdSysInfo = nullptr;
    QPushButton* cmdOK = nullptr;

    // Starts the system information program the configuration names, or says it is unavailable.
    void StartSysInfo();

protected:
    // Escape presses OK.
    void cancelRequested() override { unload(); }

private:
    void mLoad();
    void mShowPath(QLabel* line, const QString& text);
    void mFitPaths();
};

} // namespace zefra
