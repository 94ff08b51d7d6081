#pragma once

#include "foundation/OrgFilterPanel.h"
#include "platform/ui/ArrayGrid.h"
#include "platform/ui/Hourglass.h"
#include "rosters/RosterScreen.h"

#include <QHash>

#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;

namespace platform::ui {
class Timer;
}

namespace zefra {

// Student Selections: every scheduled course with its number of selected students; below, the
// roster of the current course within the chosen organisation unit, where a double-click selects
// or unselects a student and saves at once; the candidates whose target position requires the
// course can be ticked and added as selected students.
class frmTraining_StudentSelections : public RosterScreen {
    Q_OBJECT
public:
    explicit frmTraining_StudentSelections(QWidget* parent = nullptr);

    OrgFilterControls panel;
    QPushButton* cmdAddPersons = nullptr;
    QGroupBox* fraReqClass = nullptr;
    QPushButton* cmdCancelStudents = nullptr;
    QPushButton* cmdAddStudents = nullptr;
    platform::ui::ArrayGrid* grdReqCourse = nullptr;
    QLabel* lblNumSelMsg = nullptr;
    QLabel* lblNumSel = nullptr;
    QLabel* lblTotSelMsg = nullptr;
    QLabel* lblTotSel = nullptr;
    platform::ui::Timer* TimerStudentSel = nullptr;

    OrgFilterPanel* filterPanel() const { return mPanel; }
    const CandidateList& candidates() const { return mCandidates; }

    // The double-click of the roster: selects or unselects the current student and saves the row.
    void mToggleStudent();
    void cmdAddPersons_Click();
    void grdReqCourse_DblClick();
    void cmdAddStudents_Click();
    void cmdCancelStudents_Click();

    void mTB_Add() override;
    void mTB_Update() override;
    void mTB_Duplicate() override;
    void mTB_Undo() override;

protected:
    bool load() override;
    bool mbBeforeVerb(Verb verb) override;
    bool mbBeforeMenuVerb(Verb verb) override;
    void unloading() override;
    void mLoad() override;
    void firstActivation() override;
    void activated() override;
    bool mObtain_Persons_training() override;
    platform::engine::SqlFragment mRosterSql(const ScheduledCourse& course) const override;
    void mCourseChanged() override;
    // The roster's selection holds while a row is pending.
    platform::ui::Answer selChange(platform::ui::RecordGrid& grid) override;

private:
    void connectEvents();
    bool mbRosterOpen();
    void mCandidates_Lock(bool locked);
    void mCandidates_ShowCounts();
    int miCourseCount(const platform::engine::Bookmark& bm);
    void mCounts_Discard();
    void mnu_refdata_Click();
    void mShowEveryColumn();

    OrgFilterPanel* mPanel = nullptr;
    OrgUnitChoice mUnit;
    CandidateList mCandidates;
    platform::ui::GridArray mxaCandidates;
    int miCourseSelected = 0;
    std::optional<QHash<QString, int>> mNumStudents;
    bool mbCountsFailed = false;
    // The hourglass from the start of the load to the end of the first activation.
    std::optional<platform::ui::Hourglass> mLoading;
    // The course the roster last followed: a refresh on the same course is no move.
    platform::engine::Bookmark mvCourseShown;
};

} // namespace zefra
