#pragma once

#include "foundation/Permissions.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordScreen.h"
#include "rosters/RosterRules.h"

#include <QHash>
#include <QStringList>

#include <optional>

class QAction;
class QLineEdit;
class QMenu;

namespace platform::ui {
class DataCombo;
class DataControl;
class DropDownGrid;
class RecordGrid;
} // namespace platform::ui

namespace zefra {

// The common ground of the two roster screens: the scheduled courses above (read-only, moved by
// their grid, the search combo and the Record Position items), the roster of the current course
// below with its person look-up, row checks, audit stamps and error routing.
class RosterScreen : public RecordScreen {
    Q_OBJECT
public:
    enum class Kind { Selections, Results };

    RecordMenuBar menus;
    QMenu* mnuNameAndOrgLevels = nullptr;
    QAction* mnuNameAndOrgLevels_Refresh = nullptr;

    platform::ui::DataControl* datScheduled_training = nullptr;
    platform::ui::RecordGrid* grdtScheduled_training = nullptr;
    platform::ui::DataControl* datPersons = nullptr;
    platform::ui::DataControl* datPersons_training = nullptr;
    platform::ui::RecordGrid* grdtPersons_training = nullptr;
    platform::ui::DropDownGrid* ddtPersons = nullptr; // "ddtPersonLookUp" on Post Course Results
    platform::ui::DataCombo* cbosSearch = nullptr;   // "cbosSearch_Scheduled_Training" there
    QLineEdit* txtSearch = nullptr;

    // The current scheduled course (none when the list is empty or off its rows).
    std::optional<ScheduledCourse> mCurrentCourse() const;
    // The row check (0 the whole row, 1 person id, 2 planned date, 3 completed date).
    bool mbPersons_training_IsValid(int sel);
    // The person of an id as the look-up list holds it (none when the list does not hold it): read
    // once by its id, never by walking the list.
    struct LookupPerson {
        QString name;
        QString orgs;
    };
    // The person's name and units, read once (filtered as the screen's data); a failure is told.
    std::optional<LookupPerson> mLookup(const QString& personId) const;
    // The same, a failure raised (the grid's fetch tells it once).
    std::optional<LookupPerson> mLookup_Read(const QString& personId) const;
    // The persons' condition of the screen's data filter (empty without "OLA" / "Self").
    platform::engine::SqlFragment mDataFilterClause() const;

    // The search combo. Focus and Enter arm it, other keys disarm it: typing only positions its
    // list, and Enter, a pick of an armed combo or the list closing on a choice moves the courses.
    // On Student Selections the combo also follows the courses when they are moved another way
    // (their grid, their arrows, Record Position).
    bool mbSearch_Armed = false;
    bool mbSearch_Syncing = false;
    bool mbSearch_FirstSync = true;
    bool mbScheduled_NavByGrid = false;
    void m_datScheduled_training_RepositionBySearch();
    void m_cbosSearch_SyncWith_datScheduled_training();

protected:
    RosterScreen(ScreenGuard guard, Kind kind, const QString& caption, QWidget* parent);
    // After forms::build: pairs, toolbar, menus, events.
    void mInit(int widthTwips, int toolbarTop);
    Kind kind() const { return meKind; }
    QString caption() const { return msCaption; }

    // The roster of the current course (false: not loaded, the error reported).
    virtual bool mObtain_Persons_training() = 0;
    // The statement that reads the roster of a course.
    virtual platform::engine::SqlFragment mRosterSql(const ScheduledCourse& course) const = 0;
    // Back from the Reference Data menu: the person look-up and the roster's rows read again.
    void mRefData_Returned();
    void mObtain_Persons_training_Clear();
    // Another scheduled course is current (or none): its roster.
    virtual void mCourseChanged();
    void mObtain_Persons(const QString& dataFilter);
    void mRoster_Refresh();

    platform::ui::GridColumn* col(const char* field) const;
    platform::ui::GridColumn* nameColumn() const;
    GridPair& roster() const { return *mRoster; }
    GridPair& courses() const { return *mCourses; }
    QString msDataFilter;
    bool mbReady = false; // the load has run: repositions load the roster

    bool mbIsValid(GridPair& pair, int sel) override;
    // The buttons go straight to the verbs: Update saves what is pending, its row check in the save.
    bool mbBeforeVerb(Verb) override { return true; }
    platform::ui::Validation dat_Validate(GridPair& pair, int action, bool save) override;
    void mNormalise(GridPair& pair) override;
    void mNewRowKeys(GridPair& pair, bool adding) override;
    // The roster: its column checks, and the keys pressed in it; on Student Selections the courses'
    // keys and selection mark a move made by the course grid.
    platform::ui::Answer beforeColUpdate(platform::ui::RecordGrid& grid, int col, const QVariant& oldValue) override;
    int keyDown(platform::ui::RecordGrid& grid, int keyCode, int shift) override;
    platform::ui::Answer selChange(platform::ui::RecordGrid& grid) override;
    void firstActivation() override;
    // Record Position moves the scheduled courses, not the roster.
    void mProcess_mnuTB_DataControl(const QString& vsMove_Action) override;
    // Results: the course's values copied into a row not yet completed.
    virtual void mCopyFromCourse() {}

    // The right button on the roster: the refresh menu over the person cells, the calendar on a date.
    void mRoster_MouseDown(int button, int x, int y, const QList<const char*>& dateFields);
    void m_grdtPersons_training_NameAndOrgs_SearchAndFmt();

private:
    void connectCommon();
    void connectSearch();
    void mSearch_Click();
    void mSearch_CloseUp();
    // A choice refused while a roster row is pending has said why: its list's closing says nothing more.
    bool mbSearch_Refused = false;

    Kind meKind;
    QString msCaption;
    GridPair* mRoster = nullptr;
    GridPair* mCourses = nullptr;
    // The persons looked up so far (bound by id, within the data filter), misses included.
    mutable QHash<QString, std::optional<LookupPerson>> mPersons;
};

} // namespace zefra
