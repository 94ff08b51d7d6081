#pragma once

#include "foundation/Permissions.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordScreen.h"
#include "persons/PersonRules.h"

#include <array>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QRadioButton;

namespace platform::ui {
class DataCombo;
class DataControl;
class DropDownGrid;
class MaskedEdit;
class RecordGrid;
} // namespace platform::ui

namespace zefra {

class OrgUnitPickLists;
class PersonSearchCombos;

// The Person/Org screen: one person at a time in bound boxes over datPersons (the persons the
// user's data filter allows), the person's phone numbers in a grid, the station address of the
// person's unit, the record toolbar with its T&oolbar menu, and the two search combos.
class frmPersonOrgInfo : public RecordScreen {
    Q_OBJECT
public:
    explicit frmPersonOrgInfo(QWidget* parent = nullptr);

    // Menus.
    RecordMenuBar menus; // File, Reports, T&oolbar, Reference Data
    QMenu* mnuStation_Info = nullptr;
    QAction* mnuStation_Info_Cancel = nullptr;
    QAction* mnuStation_Info_Maintenance = nullptr;

    // Frames and their controls.
    QGroupBox* fraTop = nullptr;
    QGroupBox* fraMiddle1 = nullptr;
    QGroupBox* fraMiddle2 = nullptr;
    QGroupBox* fraBottom = nullptr;

    QLabel* lblPerson_Id = nullptr;
    platform::ui::MaskedEdit* medPerson_Id = nullptr;
    QLabel* lblQuals_Updated = nullptr;
    platform::ui::MaskedEdit* txtQuals_Updated = nullptr;
    QLabel* lblReview_Date = nullptr;
    platform::ui::MaskedEdit* txtReview_Date = nullptr;
    QLabel* lblAnt_Separation_Date = nullptr;
    platform::ui::MaskedEdit* txtAnt_Separation_Date = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* txtLast_Name = nullptr;
    QLineEdit* txtFirst_Name = nullptr;
    QLineEdit* txtMiddle_Initial = nullptr;
    QLabel* lblJob_Title = nullptr;
    QLineEdit* txtJob_Title = nullptr;
    QLabel* lblEmployment_Status = nullptr;
    platform::ui::DataCombo* cbosEmployment_Status = nullptr;

    QLabel* lblState_nwcg = nullptr;
    platform::ui::DataCombo* cbosState_nwcg = nullptr;
    std::array<QLabel*, 4> lblOrg_Level{};
    std::array<platform::ui::DataCombo*, 4> cbosOrg_Level{};
    QLabel* lblStation_address_line1 = nullptr;
    QLineEdit* txtStation_address_line1 = nullptr;
    QLabel* lblStation_address_city = nullptr;
    QLineEdit* txtStation_address_city = nullptr;
    QLineEdit* txtStation_address_state = nullptr;
    QLineEdit* txtStation_address_zip = nullptr;
    QLineEdit* txtStation_id = nullptr;
    QLabel* lblHome_Address_Line1 = nullptr;
    QLineEdit* txtHome_Address_Line1 = nullptr;
    QLabel* lblHome_address_city = nullptr;
    QLineEdit* txtHome_address_city = nullptr;
    QLineEdit* txtHome_address_state = nullptr;
    QLineEdit* txtHome_address_zip = nullptr;
    QLabel* lblElectronic_Address = nullptr;
    QLineEdit* txtElectronic_Address = nullptr;
    QLineEdit* txtHiddenSearchName = nullptr;

    platform::ui::RecordGrid* grdtPersons_Phone_Numbers = nullptr;
    platform::ui::DropDownGrid* ddtPhone_Number_Types = nullptr;
    QLabel* lblAvailable = nullptr;
    QRadioButton* optAvailable_Yes = nullptr;
    QRadioButton* optAvailable_No = nullptr;
    QLineEdit* txtAvailable = nullptr;
    QLabel* lblAvailability_Last_Updated = nullptr;
    platform::ui::MaskedEdit* txtAvailability_Last_Updated = nullptr;
    QLabel* lblAvailability_Comment = nullptr;
    QLineEdit* txtAvailability_Comment = nullptr;
    QLabel* lblPrimary_Jet_Port = nullptr;
    platform::ui::DataCombo* cbosPrimary_Jet_Port = nullptr;
    QLabel* lblSecondary_Jet_Port = nullptr;
    platform::ui::DataCombo* cbosSecondary_jet_port = nullptr;

    QLabel* lblDate_of_birth = nullptr;
    platform::ui::MaskedEdit* txtDate_of_birth = nullptr;
    QLabel* lblSex = nullptr;
    QRadioButton* optSex_M = nullptr;
    QRadioButton* optSex_F = nullptr;
    QLineEdit* txtSex = nullptr;
    QLabel* lblHeight = nullptr;
    QLineEdit* txtHeight = nullptr;
    QLabel* lblWeight = nullptr;
    QLineEdit* txtWeight = nullptr;
    QLabel* lblBlood_type = nullptr;
    QLineEdit* txtBlood_type = nullptr;
    QLabel* lblAllergies = nullptr;
    QLineEdit* txtAllergies = nullptr;
    QLabel* lblMedications = nullptr;
    QLineEdit* txtMedications = nullptr;
    QLabel* lblClothing_size = nullptr;
    QLineEdit* txtClothing_size = nullptr;
    QLabel* lblEmergency_contact = nullptr;
    QPlainTextEdit* txtEmergency_contact = nullptr;
    QLineEdit* txtCreated_by = nullptr;
    QLineEdit* txtCreated_date = nullptr;
    QLineEdit* txtModified_by = nullptr;
    QLineEdit* txtModified_date = nullptr;

    // In the toolbar.
    QLineEdit* txtSearch_Persons = nullptr;
    platform::ui::DataCombo* cbosSearch_Persons = nullptr;
    QLineEdit* txtPersonID = nullptr;
    platform::ui::DataCombo* cbosSearch_PersonsSSN = nullptr;

    // Data controls.
    platform::ui::DataControl* datPersons = nullptr;
    platform::ui::DataControl* datPersonsSSN = nullptr;
    platform::ui::DataControl* datPersons_Phone_Numbers = nullptr;
    platform::ui::DataControl* datPhone_Number_Types = nullptr;
    platform::ui::DataControl* datEmployment_Statuses = nullptr;
    platform::ui::DataControl* datJet_Ports = nullptr;
    platform::ui::DataControl* datNWCGs = nullptr;
    std::array<platform::ui::DataControl*, 4> datOrgs_Level{};
    platform::ui::DataControl* datStation_info = nullptr;

    // The person check (selector 0: every field in order; n: field n).
    bool mbPersons_IsValid(int Sel);
    // The phone grid's current row (0: type then number; 1 type; 2 number).
    bool mbPersons_Phone_Numbers_IsValid(int Sel);

    // The toolbar's dispatch (the buttons wrap the verbs; the menu items call them bare).
    void mTB_Add() override;
    void mTB_Update() override;
    void mTB_Duplicate() override;
    void mTB_Undo() override;
    void mState_nwcg_RemoveDash();
    void mState_nwcg_ShowFormat();

    void mObtain_Persons_Phone_Numbers();
    void mObtain_Station_info();
    void mRefresh_LookupDataControls();

    void mError_datPersons(const ReportedError& error);
    void mError_grdtPersons_Phone_Numbers(const ReportedError& error);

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectEvents();
    platform::ui::Answer mPhones_RefusePending(platform::ui::RecordGrid& grid, platform::ui::Answer answer);
    void bindFields();
    void mAGO_Apply();
    void mAGO_Apply_DataFilter();
    platform::ui::Validation datPersons_Validate(int action, bool save);
    void datPersons_Reposition();
    void mShowPerson(bool lists);
    void datPersons_TakenBack();
    platform::ui::Validation datPhones_Validate(int action, bool save);
    void m_datPersons_Validate_DealWithDates();
    void m_datPersons_DealWith_EmptyStringValues();
    void m_datPersons_Reposition_SyncSearch();
    void mEmpty_Persons_Phone_Numbers();
    void mEmpty_Station_info();
    bool mbPersonPending() const;     // the phone grid refuses edits while this holds
    bool mbPersonTyped() const;       // something was typed into the person beyond the Add presets
    bool mbSearchPending() const;     // a choice in the search combos is ignored while this holds
    int mRecordCount() const;
    int mEditMode() const;
    PersonEntry mEntry() const;
    PersonLists mLists() const;
    QWidget* mFieldControl(int field, int focusLevel) const;
    void mField_Exit(QWidget* control, int sel);
    void mDateBox_Exit(platform::ui::MaskedEdit* box, int sel);
    void mSetAvailable(const QString& value);
    void mShowAvailable();
    void mSetSex(const QString& value);
    void mShowSex();
    void mDateLabel_RightClick(platform::ui::MaskedEdit* box, QLabel* label);
    void mTextEdit_RightClick(QWidget* box, const QString& title);
    void mStationAddress_RightClick(QWidget* box, bool checkState);
    void mnuStation_Info_Maintenance_Click();
    void mnu_refdata_Click();
    void mnuReports_Click();
    void mUndoButton();
    // The question of a person's delete, naming the person shown.
    QString msDelete_Question() const;

    OrgUnitPickLists* mOrgs = nullptr;
    PersonSearchCombos* mSearch = nullptr;
    GridPair* mPersons = nullptr;
    GridPair* mPhones = nullptr;
    QString msAGO_DataFilter_;
    AGO_DataFilter mDataFilter;
    bool mbValidationFailed_ = false;
    bool mbUpdate_InProgress = false;
    bool mbShowingRecord = false;
    bool mbUndoing = false;
    bool mbListsShowNoPerson = false; // the phone numbers and the station shown are a new person's (none)
};

} // namespace zefra
