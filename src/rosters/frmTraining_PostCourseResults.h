#pragma once

#include "rosters/RosterScreen.h"

namespace zefra {

// Post Course Results: the selected students of the current scheduled course with their completed
// date, score and comments; a double-click fills or empties the completed date, and the propagate
// menu gives the selected students the completed date of one row.
class frmTraining_PostCourseResults : public RosterScreen {
    Q_OBJECT
public:
    explicit frmTraining_PostCourseResults(QWidget* parent = nullptr);

    QMenu* mnuPropagate = nullptr;
    QAction* mnuPropagateCompDate = nullptr;

    // The double-click in the completed date: the course's end date, or empty.
    void mCompletedDate_Toggle();
    // Propagates the completed date of the source row to the selected rows.
    void mnuPropagateCompDate_Click();
    void mSetPropagateSource(int row) { miPropagateSource = row; }

protected:
    void mLoad() override;
    bool mObtain_Persons_training() override;
    platform::engine::SqlFragment mRosterSql(const ScheduledCourse& course) const override;
    void mCopyFromCourse() override;

private:
    void connectEvents();
    int miPropagateSource = -1;
};

} // namespace zefra
