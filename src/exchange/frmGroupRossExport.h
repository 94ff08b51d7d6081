/*
 * Declares the dialog that exports one organisation unit to ROSS, with its controls public and the
 * query, refill, export and close steps private.
 */
#pragma once

#include "exchange/RossScreens.h"
#include "foundation/OrgFilterPanel.h"
#include "foundation/ShellDialog.h"

#include <optional>

class QLabel;
class QTableWidget;

namespace zefra {

// The ROSS XML file of the persons of one organisation unit, less those unticked.
class frmGroupRossExport : public ShellDialog {
    Q_OBJECT
public:
    explicit frmGroupRossExport(QWidget* parent = nullptr);

    OrgFilterControls panel;
    QLabel* lblMsg = nullptr;
    QLabel* lblDeselect = nullptr;
    QTableWidget* grdPeople = nullptr;
    exchange::RossOptionControls options;

protected:
    bool load() override;
    void activated() override;
    void cancelRequested() override { unload(); }

private:
    // Works from the unit it is given and not from the combos, so the refill and the export can
    // each pass their own.
    QList<exchange::RossPerson> mUnitPersons(const OrgUnitChoice& unit) const;
    bool mPeople_Refresh(const OrgUnitChoice& unit);
    void mExport();
    void mClose();
    // Set in the constructor, before load, activated or mExport can use it.
    OrgFilterPanel* mPanel = nullptr;
};

} // namespace zefra
