#pragma once

#include "needs/TrainingNeedsScreen.h"

class QAction;

namespace platform::ui {
class Timer;
}

namespace zefra {

// Needs Analysis: the unit's requirements, each with the persons qualified, trainee-qualified and
// aiming at the position, and how many still need to qualify; the persons behind the counts of the
// current requirement below.
class frmTraining_NeedsAnalysis : public TrainingNeedsScreen {
    Q_OBJECT
public:
    explicit frmTraining_NeedsAnalysis(QWidget* parent = nullptr);

    platform::ui::RecordGrid* grdtTraining_Needs = nullptr;
    platform::ui::DataControl* datTraining_needs_ = nullptr;
    platform::ui::RecordGrid* grdtPersons_Qualified = nullptr;
    platform::ui::RecordGrid* grdtPersons_QualifiedAsTrainee = nullptr;
    platform::ui::RecordGrid* grdtPersons_WithPositionAsTarget = nullptr;
    platform::ui::DataControl* datPersons_Qualified = nullptr;
    platform::ui::DataControl* datPersons_QualifiedAsTrainee = nullptr;
    platform::ui::DataControl* datPersons_WithPositionAsTarget = nullptr;
    QAction* mnuCertsTarget = nullptr;
    platform::ui::Timer* tmrPopUpMenu = nullptr;

    // The three person lists for the current requirement (cleared without one).
    void mObtain_PersonLists();

protected:
    void mLoad() override;
    void firstActivation() override;
    void mAfterLoad() override;
    // The person lists' grids report their own failures (their data controls do through the screen).
    int error(platform::ui::RecordGrid& g, int dataErr) override;
    // Its toolbar's Update and Duplicate go straight to the verbs: no row check first.
    bool mbBeforeVerb(Verb) override { return true; }
    // Nor when the row is left: a need is written as the grid holds it, the data layer judging it.
    bool mbIsValid(GridPair&, int) override { return true; }
};

} // namespace zefra
