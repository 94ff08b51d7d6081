#pragma once

#include "foundation/ShellDialog.h"
#include "platform/engine/SqlFragment.h"

#include <array>

class QLabel;
class QPushButton;

namespace platform::ui {
class DataCombo;
class DataControl;
} // namespace platform::ui

namespace platform::ui {
class ProgressLine;
}

namespace zefra {

class OrgUnitPickLists;

// One organisation unit (a State-NWCG and Org Levels 1 to 4): the persons of an export chosen by
// unit (recorded for the table-group export, or exported at once in the individual export), or
// the unit an individual import gives the persons it brings in ("(Wildcard)" is no unit there).
class frmExpOrgSel : public ShellDialog {
    Q_OBJECT
public:
    explicit frmExpOrgSel(QWidget* parent = nullptr);

    QLabel* lblState_nwcg = nullptr;
    platform::ui::DataCombo* cbosState_nwcg = nullptr;
    platform::ui::DataControl* datNWCGs = nullptr;
    std::array<QLabel*, 4> lblOrg_Level{};                   // Org Levels 1 to 4
    std::array<platform::ui::DataCombo*, 4> cbosOrg_Level{};
    std::array<platform::ui::DataControl*, 4> datOrgs_Level{};
    QPushButton* cmdOrgSel[2] = {};
    platform::ui::ProgressLine* prgJob = nullptr; // rows written, while an individual export runs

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
    OrgUnitPickLists* mLists = nullptr; // the State-NWCG's format by its length
};

} // namespace zefra
