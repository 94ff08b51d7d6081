#pragma once

#include "foundation/OrgFilterPanel.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordScreen.h"
#include "foundation/FormBuilder.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/SqlFragment.h"

class QLineEdit;
class QMenu;

namespace platform::ui {
class ColumnSort;
class DataCombo;
class DataControl;
class KeyedToolbar;
class DropDownGrid;
class ListRow;
class RecordGrid;
class SortColumnMenu;
} // namespace platform::ui

namespace zefra {

class SearchCombo;

// What the two training-needs screens share: the filter panel, the requirement rows of the applied
// unit in one grid, and the row rules. A new or duplicated row always takes the applied unit, so
// no row is written that no unit shows again.
class TrainingNeedsScreen : public RecordScreen {
    Q_OBJECT
public:
    RecordMenuBar menus;
    OrgFilterControls panel;
    platform::ui::DataControl* datTraining_needs = nullptr;
    platform::ui::RecordGrid* grid = nullptr;
    // The toolbar's search over the unit's needs: its label and its combo.
    QLineEdit* txtSearch_Persons = nullptr;
    platform::ui::DataCombo* cbosSearch = nullptr;
    // The search's two controls, declared with the screen's own.
    QList<forms::Control> mSearch_Controls();

    // The row check (0 every field, 1 job code, 2 risk type, 3 total needs).
    bool mbTraining_needs_IsValid(int sel);
    // The requirement rows of the unit; false when they could not be read (the list kept).
    bool mObtain_Training_needs(const OrgUnitChoice& unit);
    void mObtain_Training_needs_Clear();
    OrgFilterPanel* filterPanel() const { return mPanel; }
    bool mbListLoaded() const { return mApplied.has_value(); }
    // The "Sort Column" popup and the needs grid's sort (kept across every later load).
    platform::ui::SortColumnMenu* mnuSortColumn = nullptr;
    platform::ui::ColumnSort* mSort = nullptr;
    // The borrowed Reference Data menu.
    virtual void mnu_refdata_Click();

protected:
    enum Col { cJob, cRisk, cArea, cTitle, cTotal, cState, cLevel1, cLevel2, cLevel3, cLevel4 };
    struct Setup {
        QString objectName;
        QString caption;
        StateOrgRuleVariant rule;
        bool withCounts = false;
        bool reportsNeedsOnly = false; // its Reports menu lists only the training-needs reports
        bool dashInText = false;  // the panel's State-NWCG text carries its dash
        QString stateFirstMessage = {}; // Apply Filter without a State-NWCG asks for one
        bool levelFocusToRefusedState = false; // see OrgFilterOptions
        // Every verb, not only Add, answers "Please set filter ..." while no unit is applied.
        bool everyVerbNeedsFilter = false;
        // The panel's lighter checks: no list test or cascade when a combo is left (only Apply tests).
        bool lightPanel = false;
        // The search remembers the need chosen last (its list opens there), drops the grid's
        // selection on a move and gives the grid the focus after a choice; typing disarms it.
        bool searchRemembers = false;
    };
    TrainingNeedsScreen(Setup setup, QWidget* parent);
    // After the screen's controls are built: the pair, panel and events.
    void mAttach(platform::ui::DataControl* dat, platform::ui::RecordGrid* grdt);
    bool mbIsValid(GridPair& pair, int sel) override;
    bool mbBeforeVerb(Verb verb) override;
    bool mbBeforeMenuVerb(Verb verb) override;
    void mNewRowKeys(GridPair& pair, bool adding) override;
    // The needs grid takes no edit while the filter waits to be applied.
    platform::ui::Answer beforeColEdit(platform::ui::RecordGrid& grdt, int col, int keyAscii) override;
    virtual void mAfterLoad() {}
    // The search label and combo onto the toolbar, after the data control, and their events.
    void mSearch_Attach(platform::ui::KeyedToolbar* tb);
    bool mbNeedsFilter();
    // The persons the counts and person lists may read: the data filter's condition (empty: none).
    platform::engine::SqlFragment mPersonsFilter() const;
    // The unit's counts worked out as a long job: the window answers meanwhile, shows the
    // requirements counted along its bottom edge, and no click starts anything.
    void mStoreCounts(const OrgUnitChoice& unit);

    GridPair* mPair = nullptr;
    OrgFilterPanel* mPanel = nullptr;
    Setup mSetup;
    std::optional<OrgUnitChoice> mApplied;
    SearchCombo* mSearch = nullptr;
    platform::engine::Bookmark mSearchBookmark; // the need chosen last in cbosSearch

public:
    void mTB_Add() override;
    void mTB_Update() override;
    void mTB_Duplicate() override;
    void mTB_Undo() override;
};

} // namespace zefra
