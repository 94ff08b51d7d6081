#pragma once

#include "foundation/ShellDialog.h"

class QLabel;
class QPushButton;

namespace zefra {

// Whether the persons of an export are chosen one by one or by organisation unit; opens the
// matching selection screen (the ROSS screens on the ROSS road) and closes when it has closed.
class frmAdvancedExport : public ShellDialog {
    Q_OBJECT
public:
    explicit frmAdvancedExport(QWidget* parent = nullptr);

    QLabel* lblpersonsInfo = nullptr;
    QPushButton* cmdPerSel[2] = {};
    QPushButton* cmdExit = nullptr;

protected:
    bool load() override;
    void cancelRequested() override { unload(); }

private:
    void cmdPerSel_Click(int index);
};

} // namespace zefra
