#pragma once

#include "foundation/OrgFilterPanel.h"
#include "foundation/ShellDialog.h"

#include <array>

class QLabel;
class QPushButton;

namespace platform::ui {
class ProgressLine;
}

namespace zefra {

// Deletes every person of one organisation unit (within the user's data filter), each named in the
// deletion audit file first.
class frmGroupRossDelete : public ShellDialog {
    Q_OBJECT
public:
    explicit frmGroupRossDelete(QWidget* parent = nullptr);

    OrgFilterControls panel;
    QLabel* lblMsg = nullptr;
    std::array<QPushButton*, 2> cmdSelPeople{};
    platform::ui::ProgressLine* prgJob = nullptr; // persons deleted, while a deletion runs

protected:
    bool load() override;
    void activated() override;
    void cancelRequested() override { unload(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mDelete();
    OrgFilterPanel* mPanel = nullptr;
    bool mbClosing = false; // the focus went to Cancel
};

} // namespace zefra
