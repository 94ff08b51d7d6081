#pragma once

#include "foundation/ShellDialog.h"
#include "platform/engine/SqlFragment.h"

#include <array>

class QPushButton;

namespace platform::ui {
class ProgressLine;
}

namespace zefra {

namespace exchange {
class RossPicker;
}

// Deletes persons picked one by one, each named in the deletion audit file first.
class frmIndividualRossDelete : public ShellDialog {
    Q_OBJECT
public:
    explicit frmIndividualRossDelete(QWidget* parent = nullptr);

    exchange::RossPicker* picker = nullptr;
    std::array<QPushButton*, 2> cmdSelPeople{};
    platform::ui::ProgressLine* prgJob = nullptr; // persons deleted, while a deletion runs

protected:
    bool load() override;
    void cancelRequested() override { unload(); }
    void unloading() override;

private:
    void mDelete();
    platform::engine::SqlFragment mFilter;
    bool mbClosedByButton = false;
};

} // namespace zefra
