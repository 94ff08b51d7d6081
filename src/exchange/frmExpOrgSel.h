#pragma once

#include "foundation/ShellDialog.h"
#include "platform/engine/SqlFragment.h"

class QComboBox;
class QPushButton;

namespace zefra {

// One organisation unit (a State-NWCG and Org Levels 1 to 4): the persons of an export chosen by
// unit (recorded for the table-group export, or exported at once in the individual export), or
// the unit an individual import gives the persons it brings in ("(Wildcard)" is no unit there).
class frmExpOrgSel : public ShellDialog {
    Q_OBJECT
public:
    explicit frmExpOrgSel(QWidget* parent = nullptr);

    QComboBox* cbosState_nwcg = nullptr;
    QComboBox* cbosOrg_Level[5] = {}; // 1 to 4
    QPushButton* cmdOrgSel[2] = {};

protected:
    bool load() override;
    void firstActivation() override;
    void cancelRequested() override { unload(); }
    void unloading() override;

private:
    void mAccept();
    // The export modes' part of Accept: false keeps the screen open.
    bool mExport(const platform::engine::SqlFragment& where);
    void mClearSelection();
    bool mbClosedByButton = false;
};

} // namespace zefra
