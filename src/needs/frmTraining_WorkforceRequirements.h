#pragma once

#include "needs/TrainingNeedsScreen.h"
#include "platform/engine/Recordset.h"

namespace platform::engine {
struct Bookmark;
}
namespace platform::ui {
class DataCombo;
}
class QAction;
class QLineEdit;
class QMenu;

namespace zefra {

// Workforce Requirements: how many persons the unit chosen in the filter panel needs qualified in
// each position.
class frmTraining_WorkforceRequirements : public TrainingNeedsScreen {
    Q_OBJECT
public:
    explicit frmTraining_WorkforceRequirements(QWidget* parent = nullptr);

    platform::ui::RecordGrid* grdtTraining_needs = nullptr;
    platform::ui::DataControl* datTraining_needs_ = nullptr;
    platform::ui::DataControl* datJobs_skills = nullptr;
    platform::ui::DropDownGrid* ddtJobs_skills = nullptr;

    QMenu* mnuTitleAndFunction = nullptr;
    QAction* mnuTitleAndFunction_Refresh = nullptr;

    // The current row's "Job Title" and "Functional Area" looked up afresh from its position.
    void mTitleFunction_SearchAndFmt();
    // The picked (or listed) position into the current row: its risk type, title and area.
    void mTitleFunctionCode_Fmt(const platform::ui::ListRow& job);
    void mnu_refdata_Click() override;

private:
    void mTitleFunction_Show(const QVariant& title, const QVariant& area);
    void mTitleFunction_Fetch(const platform::engine::Bookmark& bookmark, int col, QVariant& value);

protected:
    void mLoad() override;
    void firstActivation() override;
    // The needs grid: Enter on a position column shows its title; those columns checked as they are
    // left.
    int keyDown(platform::ui::RecordGrid& g, int keyCode, int shift) override;
    // The positions' list: its failures reported under its name.
    int listError(platform::ui::DropDownGrid& list, int dataErr) override;
    platform::ui::Answer beforeColUpdate(platform::ui::RecordGrid& g, int col, const QVariant& oldValue) override;
};

} // namespace zefra
