#pragma once

#include "foundation/ShellDialog.h"

#include <QList>

class QPushButton;
class QTableWidget;

namespace platform::ui {
class ProgressLine;
}

namespace zefra {

// Every person the user may export, ticked one by one with a double-click; Accept records the
// selection (and, in the individual export, exports it at once).
class frmIndividualSel : public ShellDialog {
    Q_OBJECT
public:
    explicit frmIndividualSel(QWidget* parent = nullptr);

    QTableWidget* grdPeople = nullptr;
    QPushButton* cmdSelPeople[2] = {};
    platform::ui::ProgressLine* prgJob = nullptr; // rows written, while an individual export runs

protected:
    bool load() override;
    void cancelRequested() override { unload(); }
    void unloading() override;

private:
    void grdPeople_DblClick(int row);
    void mAccept();
    void mCancel();
    void mCleanUp();

    QList<qint64> mRowIds; // tmp_persons rowid of each grid row
    bool mbClosedByButton = false;
};

} // namespace zefra
