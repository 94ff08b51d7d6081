#pragma once

#include "foundation/ShellDialog.h"

class QComboBox;
class QPushButton;

namespace zefra {

// The organisation unit that an individual import gives the persons it brings in: a State-NWCG
// and Org Levels 1 to 4, chosen from the unit tables ("(Wildcard)" is not a unit).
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
    bool mbClosedByButton = false;
};

} // namespace zefra
