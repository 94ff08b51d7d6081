#pragma once

#include "exchange/ExchangeFiles.h"
#include "foundation/ShellDialog.h"

class QPushButton;
class QTableWidget;

namespace platform::ui {
class ProgressLine;
}

namespace zefra {

// A regular export: the tables of the catalogue, ticked in three lists by type, into a new export
// file. The ticks belong to this window alone (another workstation's export never sees them).
class frmExport : public ShellDialog {
    Q_OBJECT
public:
    explicit frmExport(QWidget* parent = nullptr);

    QTableWidget* grdPersonsInfo = nullptr;
    QTableWidget* grdTrainingInfo = nullptr;
    QTableWidget* grdRefInfo = nullptr;
    QPushButton* cmdSelAll = nullptr;
    QPushButton* cmdDeSelAll = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* cmdExportSel = nullptr;
    platform::ui::ProgressLine* prgJob = nullptr; // rows written, while an export runs

protected:
    bool load() override;
    void cancelRequested() override { unload(); }

private:
    void mFill();
    void mToggle(QTableWidget* grid, int row);
    void mSetAll(bool selected);
    void mExport();
    QStringList mChosen() const;

    QList<exchange::CatalogueRow> mRows;
    QSet<QString> mSelected; // table names, lower case
    bool mbPersonsWide = false;
};

} // namespace zefra
