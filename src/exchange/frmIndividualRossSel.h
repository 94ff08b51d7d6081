#pragma once

#include "exchange/RossScreens.h"
#include "foundation/ShellDialog.h"

namespace zefra {

// The ROSS XML file of persons picked one by one from those with a qualifying record.
class frmIndividualRossSel : public ShellDialog {
    Q_OBJECT
public:
    explicit frmIndividualRossSel(QWidget* parent = nullptr);

    exchange::RossPicker* picker = nullptr;
    exchange::RossOptionControls options;

protected:
    bool load() override;
    void cancelRequested() override { unload(); }
    void unloading() override;

private:
    void mExport();
    void mClose();
    bool mbClosedByButton = false;
};

} // namespace zefra
