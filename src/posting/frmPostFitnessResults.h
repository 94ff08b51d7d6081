#pragma once

#include "foundation/OrgFilterPanel.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordScreen.h"
#include "posting/FitnessRules.h"

class QAction;
class QLineEdit;
class QMenu;
class QMenuBar;

namespace platform::ui {
class DataCombo;
class DataControl;
class DropDownGrid;
class RecordGrid;
} // namespace platform::ui

namespace zefra {

class PersonSearchCombos;

// Post Fitness: the persons of the organisation unit chosen in the filter panel, one grid row each,
// with their fitness level, certifier, effective and expiration dates and comment; the propagate
// menu copies a certifier or an effective date to the selected persons.
class frmPostFitnessResults : public RecordScreen {
    Q_OBJECT
public:
    explicit frmPostFitnessResults(QWidget* parent = nullptr);

    RecordMenuBar menus; // File, Reports, T&oolbar, Reference Data
    QMenu* mnuPropagate = nullptr;
    QAction* mnuPropagate_Cancel = nullptr;
    QAction* mnuPropagate_Certifier = nullptr;
    QAction* mnuPropagate_Effective_date = nullptr;
    QAction* mnuPropagate_Both = nullptr;
    QMenu* mnuSortColumn = nullptr;
    QAction* mnuSortColumn_Ascending = nullptr;
    QAction* mnuSortColumn_Descending = nullptr;
    QMenu* mnuEffectiveDate = nullptr;
    QMenu* mnuExpirationDate = nullptr;

    OrgFilterControls panel;
    platform::ui::RecordGrid* grdtPersons = nullptr;
    platform::ui::DataControl* datPersons = nullptr;
    platform::ui::DataControl* datPersonsSSN = nullptr;
    platform::ui::DataControl* datFitness_levels = nullptr;
    platform::ui::DataControl* datCertifiers = nullptr;
    platform::ui::DropDownGrid* ddtFitness_levels = nullptr;
    platform::ui::DropDownGrid* ddtCertifiers = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    platform::ui::DataCombo* cbosSearch_Persons = nullptr;
    platform::ui::DataCombo* SSDBCombo1 = nullptr;

    // The row check (0 every field, 1 level, 2 certifier, 3 effective date, 4 expiration date).
    bool mbPersons_IsValid(int sel);
    // The persons of the unit (false: not loaded, the list kept as it was); clear empties the list.
    bool mObtain_Persons(const OrgUnitChoice& unit);
    void mObtain_Persons_Clear();
    void mRecalc_p_expiration_date();
    OrgFilterPanel* filterPanel() const { return mPanel; }

protected:
    void mLoad() override;
    void firstActivation() override;
    bool mbIsValid(GridPair& pair, int sel) override;
    void mNormalise(GridPair& pair) override;
    // The persons grid: a cell's edit refused before the filter is applied or without a level, its
    // column checks, and Enter on a date recalculating the expiration.
    platform::ui::Answer beforeColEdit(platform::ui::RecordGrid& grid, int col, int keyAscii) override;
    platform::ui::Answer beforeColUpdate(platform::ui::RecordGrid& grid, int col, const QVariant& oldValue) override;
    int keyPress(platform::ui::RecordGrid& grid, int keyAscii) override;
    bool mbBeforeVerb(Verb verb) override;
    // The menu's Undo and record moves need a list.
    bool mbBeforeMenuVerb(Verb verb) override;
    void mProcess_mnuTB_DataControl(const QString& vsMove_Action) override;

public:
    void mTB_Add() override {}
    void mTB_Update() override;
    void mTB_Undo() override;

private:
    void connectEvents();
    bool mbListLoaded() const;
    bool mbNeedsFilter();
    // Copies to the listed persons (those selected when the item was chosen).
    void mPropagate(PropagateWhat what);
    QStringList msSelectedIds() const;
    void mSortColumn(int col);
    void mnu_refdata_Click();
    QString msLevel() const;

    GridPair* mPair = nullptr;
    OrgFilterPanel* mPanel = nullptr;
    PersonSearchCombos* mSearch = nullptr;
    platform::engine::SqlFragment mBase;
    platform::engine::SqlFragment mDataFilter; // the persons' condition of the data filter (empty: none)
    QString msSort;
    QString msSortTag;
    QString msSourceId; // the row the propagate menu was opened on
};

} // namespace zefra
