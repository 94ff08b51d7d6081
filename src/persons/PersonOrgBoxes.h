#pragma once

#include "foundation/FormBuilder.h"
#include "persons/PersonRules.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <utility>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;

namespace platform::ui {
class DataCombo;
class DataControl;
class MaskedEdit;
} // namespace platform::ui

namespace zefra {

class OrgUnitPickLists;

// The person's boxes on Person/Org, bound to the person list: the four frames with the person's
// fields, the unit's pick lists, the station address of the unit and the look-up lists they pick
// from; the person check with its message and focus, the field exits, the right-button editors,
// and what a save writes besides what was typed.
class PersonOrgBoxes : public QObject {
public:
    // What the boxes ask of their window.
    struct Hooks {
        std::function<void(bool)> setValidationFailed; // the window's flag of a refused check
        std::function<bool()> updateInProgress;        // an update runs now (its own checks follow)
        std::function<bool()> readOnly;                // the window is read-only (the date panel has no Done)
    };

    PersonOrgBoxes(QString caption, Hooks hooks);
    ~PersonOrgBoxes() override;

    // The look-up lists, and the frames with their boxes (the middle frame holds the phone grid's
    // controls first).
    QList<forms::Control> lists();
    QList<forms::Control> controls(const QList<forms::Control>& phoneGrid);
    // After the build: masks, hidden and required boxes, Duplicate's tags; the person list's and the
    // station list's fields bound.
    void setUp(platform::ui::DataControl* datPersons);
    // The exits, right-button actions and the unit's pick lists; the station popup is the window's.
    void attach(QMenu* stationMenu);

    // The data filter ("OLA" limits the unit's lists); the OLA lists of every level (a person shown).
    void setDataFilter(const QString& filter);
    void mApplyOlaLevels();
    // The look-up lists, read again together.
    QList<platform::ui::DataControl*> lookups() const;

    // The person check (selector 0: every field in order; n: field n): false with its message shown
    // and the box that holds the fault given the focus.
    bool mbIsValid(int sel);
    // A save let through: the boxes' values as stored (id and code without dashes, blanks and empty
    // dates as Null), the audit stamps and the composed name. Lets an engine failure out.
    void prepareWrite();
    // The person made current (noCurrent: none, or a new one): the dates, availability and sex.
    void showRecord(bool noCurrent);
    // The option buttons as their hidden boxes read.
    void showOptions();
    // A new person: the unit's levels preset; what was typed beyond that.
    void presetNew();
    bool mbTyped() const;
    bool mbUnitChanged() const;
    // The State-NWCG code shown with its dash (no change of the person), or without it before a save.
    void showStateFormat();
    void removeStateDash();

    // What Duplicate copies (the boxes tagged so), and puts into the new person.
    QList<std::pair<QWidget*, QString>> copied() const;
    static void paste(const QList<std::pair<QWidget*, QString>>& values);
    // The question of a person's delete, naming the person shown (self: the user's own person).
    QString msDelete_Question(bool self) const;

    // The station address of the person's saved unit, or none (a new person).
    void obtainStation();
    void emptyStation();
    // "&Station Address Maintenance" for the unit shown: whether the station screen opened.
    bool mbStationMaintenance(bool adding);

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

    platform::ui::DataControl* datEmployment_Statuses = nullptr;
    platform::ui::DataControl* datJet_Ports = nullptr;
    platform::ui::DataControl* datNWCGs = nullptr;
    std::array<platform::ui::DataControl*, 4> datOrgs_Level{};
    platform::ui::DataControl* datStation_info = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class W>
    forms::Control control(W* PersonOrgBoxes::*member, forms::Control c);
    template <class W>
    forms::Control item(std::array<W*, 4> PersonOrgBoxes::*member, int index, int base, forms::Control c);
    forms::Control label(QLabel* PersonOrgBoxes::*member, const char* name, forms::Twips at, const char* caption, const char* parent);
    QList<forms::Control> topFrame();
    QList<forms::Control> unitFrame();
    QList<forms::Control> middleFrame(const QList<forms::Control>& phoneGrid);
    QList<forms::Control> bottomFrame();
    void bindFields();

    PersonEntry mEntry() const;
    PersonLists mLists() const;
    QWidget* mFieldControl(int field, int focusLevel) const;
    void mField_Exit(QWidget* control, int sel);
    void mDateBox_Exit(platform::ui::MaskedEdit* box, int sel);
    void mSetAvailable(const QString& value);
    void mShowAvailable();
    void mSetSex(const QString& value);
    void mShowSex();
    void mTextEdit_RightClick(QWidget* box, const QString& title);
    void mStationAddress_RightClick(QWidget* box, bool checkState);

    QString mCaption;
    Hooks mHooks;
    QString msDataFilter;
    platform::ui::DataControl* datPersons = nullptr;
    QMenu* mnuStation_Info = nullptr;
    OrgUnitPickLists* mOrgs = nullptr;
};

} // namespace zefra
