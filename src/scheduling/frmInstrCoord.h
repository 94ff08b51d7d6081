#pragma once

#include "foundation/RecordScreen.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

namespace platform::ui {
class DataCombo;
class DataControl;
class MaskedEdit;
} // namespace platform::ui

namespace zefra {

class PersonSearchCombos;

// The Instructors and Coordinators screen: the roster of persons who may teach or coordinate courses
// (tbl_zefra_persons_instructors), one row at a time in bound boxes, found by name or by id, and
// filled from a person record by Insert Person.
class frmInstrCoord : public RecordScreen {
    Q_OBJECT
public:
    explicit frmInstrCoord(QWidget* parent = nullptr);

    platform::ui::DataControl* DatIC = nullptr;
    platform::ui::DataControl* DatICSSN = nullptr;
    platform::ui::DataCombo* cbosSearch_Persons = nullptr;
    platform::ui::DataCombo* cbosSearch_PersonsSSN = nullptr;
    QLabel* lblNameSearch = nullptr;
    QLabel* lblIdSearch = nullptr;

    QLabel* lblICID = nullptr;
    QLabel* lblName = nullptr;
    QLabel* lblFN = nullptr;
    QLabel* lblMI = nullptr;
    QLabel* lblAgency = nullptr;
    QLabel* lblPhone = nullptr;
    QLabel* lblPager = nullptr;
    QLabel* lblFax = nullptr;
    QLabel* lblEmail = nullptr;
    platform::ui::MaskedEdit* mIC_Id = nullptr;
    QLineEdit* txtLast_Name = nullptr;
    QLineEdit* txtFirst_Name = nullptr;
    QLineEdit* txtMiddle_Initial = nullptr;
    QGroupBox* fraFlags = nullptr;
    QCheckBox* chkCoord = nullptr;
    QCheckBox* chkInstruct = nullptr;
    QLineEdit* txtAgency = nullptr;
    QLineEdit* txtPhone = nullptr;
    QLineEdit* txtPager = nullptr;
    QLineEdit* txtFax = nullptr;
    QLineEdit* txtEmail = nullptr;
    QLineEdit* txtHiddenSearchName = nullptr;
    QLineEdit* txtCreated_by = nullptr;
    QLineEdit* txtCreated_date = nullptr;
    QLineEdit* txtModified_by = nullptr;
    QLineEdit* txtModified_date = nullptr;
    QPushButton* cmdInsertPersons = nullptr;

    QMenuBar* menuBar = nullptr;
    QMenu* mnu_File = nullptr;
    QAction* mnu_FileExit = nullptr;
    QAction* mnuReports = nullptr;
    QAction* mnuTB_DP = nullptr;
    QAction* mnu_refdata = nullptr;

    // The row check (selector 0: every field in order; 1 id, 3 last name, 4 first name, 5 the flags).
    bool mbPersons_IsValid(int Sel);
    // Insert Person: a person of the person records into the roster.
    void DisplayPeople();

    void mTB_Add() override;
    void mTB_Update() override;
    void mTB_Undo() override;
    void mError_datIC(const ReportedError& error);

protected:
    // The toolbar buttons' own steps around the verbs.
    bool mbBeforeVerb(Verb verb) override;
    void mAfterVerb(Verb verb, bool ran) override;
    void mLoad() override;
    bool mbIsValid(GridPair& pair, int sel) override;
    platform::ui::Validation dat_Validate(GridPair& pair, int action, bool save) override;
    void mError_ByControl(QObject* rocControl, const ReportedError& error) override;
    void unloading() override;

private:
    void connectEvents();
    void DatIC_Reposition();
    void m_cbosSearch_Persons_Fmt();
    void m_datPersons_DealWith_EmptyStringValues();
    bool mb_datIC_NoPendingChanges() const;
    bool mbEditing() const;
    int mRecordCount() const;
    void mShowRow(const QString& personId);
    void mnu_refdata_Click();

    GridPair* mIC = nullptr;
    PersonSearchCombos* mSearch = nullptr;
    bool mbUpdating = false;
    bool mbValidationFailed = false;
};

} // namespace zefra
