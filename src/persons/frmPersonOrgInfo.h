#pragma once

#include "foundation/Permissions.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordScreen.h"

#include <memory>

class QAction;
class QMenu;

namespace platform::ui {
class DataControl;
class RecordGrid;
} // namespace platform::ui

namespace zefra {

class PersonOrgBoxes;
class PersonOrgPhones;
class PersonOrgSearch;

// The Person/Org screen: one person at a time in bound boxes over datPersons (the persons the
// user's data filter allows), the person's phone numbers in a grid, the station address of the
// person's unit, the record toolbar with its T&oolbar menu, and the two search combos.
class frmPersonOrgInfo : public RecordScreen {
    Q_OBJECT
public:
    explicit frmPersonOrgInfo(QWidget* parent = nullptr);
    ~frmPersonOrgInfo() override;

    // Menus.
    RecordMenuBar menus; // File, Reports, T&oolbar, Reference Data
    QMenu* mnuStation_Info = nullptr;
    QAction* mnuStation_Info_Cancel = nullptr;
    QAction* mnuStation_Info_Maintenance = nullptr;

    // The person list, which the boxes are bound to.
    platform::ui::DataControl* datPersons = nullptr;

    // The parts: the person's boxes, the phone grid, the searches.
    const PersonOrgBoxes& boxes() const { return *mBoxes; }
    const PersonOrgPhones& phones() const { return *mPhones; }
    const PersonOrgSearch& search() const { return *mSearch; }

    // The toolbar's dispatch (the buttons wrap the verbs; the menu items call them bare).
    void mTB_Add() override;
    void mTB_Update() override;
    void mTB_Duplicate() override;
    void mTB_Undo() override;
    void mState_nwcg_RemoveDash();
    void mState_nwcg_ShowFormat();

    void mRefresh_LookupDataControls();

    void mError_datPersons(const ReportedError& error);

    const QString& msAGO_DataFilter() const { return msAGO_DataFilter_; }
    bool mbValidationFailed() const { return mbValidationFailed_; }

protected:
    // The toolbar buttons' own steps around the verbs.
    bool mbBeforeVerb(Verb verb) override;
    void mAfterVerb(Verb verb, bool ran) override;
    void mLoad() override;
    void firstActivation() override;
    void activated() override;
    bool queryUnload() override;
    void unloading() override;
    bool mbIsValid(GridPair& pair, int sel) override;
    platform::ui::Validation dat_Validate(GridPair& pair, int action, bool save) override;
    void mError_ByControl(QObject* rocControl, const ReportedError& error) override;
    void grdt_Left(GridPair& pair) override;
    // The phone grid: no phone edit or add while the person itself is pending; its column checks.
    platform::ui::Answer beforeColEdit(platform::ui::RecordGrid& grid, int col, int keyAscii) override;
    platform::ui::Answer beforeInsert(platform::ui::RecordGrid& grid) override;
    platform::ui::Answer beforeColUpdate(platform::ui::RecordGrid& grid, int col, const QVariant& oldValue) override;

private:
    void connectEvents();
    void mAGO_Apply();
    void mAGO_Apply_DataFilter();
    platform::ui::Validation datPersons_Validate(int action, bool save);
    void datPersons_Reposition();
    void mShowPerson(bool lists);
    void datPersons_TakenBack();
    bool mbPersonPending() const;     // the phone grid refuses edits while this holds
    bool mbSearchPending() const;     // a choice in the search combos is ignored while this holds
    int mRecordCount() const;
    int mEditMode() const;
    void mnuStation_Info_Maintenance_Click();
    void mnu_refdata_Click();
    void mnuReports_Click();
    void mUndoButton();

    std::unique_ptr<PersonOrgSearch> mSearch; // the toolbar's searches
    GridPair* mPersons = nullptr;
    std::unique_ptr<PersonOrgBoxes> mBoxes;   // the person's boxes
    std::unique_ptr<PersonOrgPhones> mPhones; // the phone grid
    QString msAGO_DataFilter_;
    AGO_DataFilter mDataFilter;
    bool mbValidationFailed_ = false;
    bool mbUpdate_InProgress = false;
    bool mbShowingRecord = false;
    bool mbUndoing = false;
    bool mbListsShowNoPerson = false; // the phone numbers and the station shown are a new person's (none)
};

} // namespace zefra
