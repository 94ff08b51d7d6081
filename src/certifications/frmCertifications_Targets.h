#pragma once

#include "certifications/frmCertifications_Tab.h"

class QLabel;
class QPushButton;

namespace zefra {

// The Target Positions tab: the positions a person works towards, with a priority each; under the
// grid the current position's prerequisites (the training, fitness and experience it asks for,
// ticked where the person has met them) and the Plan Training button.
class TargetPositionsTab : public CertificationsTab {
    Q_OBJECT
public:
    explicit TargetPositionsTab(CertificationsWorkspace& workspace);

    QList<forms::Control> controls();
    void build();
    // The failure of a check-list, reported under its name; false for another grid.
    bool prereqError(const platform::ui::RecordGrid& grid, int dataErr);

    bool isValid(int sel) override;
    platform::ui::Answer beforeColUpdate(int col) override;
    void keyDown(int keyCode) override;
    PositionColumns positionColumns() const override;
    void lookupsRefreshed() override;
    // Choosing the tab shows what the other tabs changed meanwhile.
    void entered() override;
    void afterUndo() override { mPrereq_FollowTargetGrid(); }
    // A read-only user plans no training from the tab.
    void applyReadOnly() override;
    // A list of one target position is read again before the verbs and menus that save.
    void mRefreshSingleTarget();
    // The check-lists, whose failures the workspace reports (prereqError).
    QList<platform::ui::RecordGrid*> prereqGrids() const { return {grdtPrereq_training, grdtPrereq_Fitness, grdtPrereq_Experience}; }

    platform::ui::DataControl* datPersons_Targets = nullptr;
    platform::ui::RecordGrid* grdtPersons_targets = nullptr;
    QPushButton* cmdTargetPositions_PlanTraining = nullptr;
    QLabel* lblPrerequisites = nullptr;
    platform::ui::DataControl* datPrereq_Training = nullptr;
    platform::ui::DataControl* datPrereq_Fitness = nullptr;
    platform::ui::DataControl* datPrereq_Experience = nullptr;
    platform::ui::RecordGrid* grdtPrereq_training = nullptr;
    platform::ui::RecordGrid* grdtPrereq_Fitness = nullptr;
    platform::ui::RecordGrid* grdtPrereq_Experience = nullptr;

private:
    void mouseDown(int button, int x, int y);
    void mObtain_Prereq_Training(bool vbProcessError, bool vbClear);
    void mObtain_Prereq_Fitness(bool vbProcessError, bool vbClear);
    void mObtain_Prereq_Experience(bool vbProcessError, bool vbClear);
    void mObtain_Prereqs(bool vbClear);
    void mPrereq_FollowTargetGrid();
    void mPrereq_Refresh();
    void cmdTargetPositions_PlanTraining_Click();
};

} // namespace zefra
