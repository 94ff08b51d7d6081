#pragma once

#include "certifications/CurrencyService.h"
#include "foundation/Permissions.h"
#include "foundation/RecordMenus.h"
#include "foundation/RecordScreen.h"
#include "platform/engine/SqlFragment.h"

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

// An incident and its experience rows, in one transaction: both go or neither does.
void gIncident_DeleteWithExperience(const QString& incidentNo);

// Post Experience: the incidents in the upper grid, the experience rows of the current incident
// (of the persons the user's data filter allows) in the lower grid. Every saved experience row runs
// the currency update of the person's qualifications.
class frmPostExperience : public RecordScreen {
    Q_OBJECT
public:
    explicit frmPostExperience(QWidget* parent = nullptr);

    RecordMenuBar menus; // File, Reports, T&oolbar, Reference Data
    QMenu* mnuSortColumn = nullptr;
    QAction* mnuSortColumn_Cancel = nullptr;
    QAction* mnuSortColumn_Ascending = nullptr;
    QAction* mnuSortColumn_Descending = nullptr;
    // The grid's propagate popup: its items exist here, but nothing on this screen is propagated.
    QMenu* mnuPropagate = nullptr;
    QAction* mnuPropagate_Cancel = nullptr;
    QAction* mnuPropagate_Certifier = nullptr;
    QAction* mnuPropagate_Effective_Date = nullptr;
    QAction* mnuPropagate_Both = nullptr;

    QLineEdit* Text1 = nullptr;
    platform::ui::DataCombo* SSDBCombo1 = nullptr;
    platform::ui::DataControl* datFindIncident = nullptr;
    platform::ui::RecordGrid* grdtIncidents = nullptr;
    platform::ui::DataControl* datIncidents = nullptr;
    platform::ui::RecordGrid* grdtPersons = nullptr;
    platform::ui::DataControl* datPersons = nullptr;
    platform::ui::DropDownGrid* ddtRiskType = nullptr;
    platform::ui::DropDownGrid* ddtFuel_types = nullptr;
    platform::ui::DropDownGrid* ddtSizeClasses = nullptr;
    platform::ui::DropDownGrid* ddtMgmtLevels = nullptr;
    platform::ui::DropDownGrid* ddtName = nullptr;
    platform::ui::DropDownGrid* ddtExpType = nullptr;
    platform::ui::DropDownGrid* ddtJobCode = nullptr;
    platform::ui::DropDownGrid* ddtEvaluation = nullptr;
    platform::ui::DataControl* datRiskType = nullptr;
    platform::ui::DataControl* datFuelType = nullptr;
    platform::ui::DataControl* datSizeClasses = nullptr;
    platform::ui::DataControl* datMgmtLevels = nullptr;
    platform::ui::DataControl* datName = nullptr;
    platform::ui::DataControl* datExptype = nullptr;
    platform::ui::DataControl* datJobCode = nullptr;
    platform::ui::DataControl* datEvaluation = nullptr;

    // The row checks (incidents: 0 the whole row, 1 to 6 one column; experience: 0 the name,
    // 1 the whole row without the name, 2 to 5 and 7 one column).
    bool mbIncidents_IsValid(int sel);
    bool mbPersons_IsValid(int sel);
    // The experience rows of the current incident again.
    void mObtain_Persons_Exp(bool vbProcessError);
    bool mbCurrencyWarningShown = false;

protected:
    void mLoad() override;
    void firstActivation() override;
    bool mbIsValid(GridPair& pair, int sel) override;
    platform::ui::Validation dat_Validate(GridPair& pair, int action, bool save) override;
    void mNewRowKeys(GridPair& pair, bool adding) override;
    void mTargetClicked(GridPair& pair) override;
    // The saved row keeps the person's qualifications current, in the unit of its write.
    void writeWithRecord(platform::ui::DataControl& dat, platform::ui::WriteUnit& unit) override;
    // The incident's and the experience rows' column checks; no experience cell before an incident.
    platform::ui::Answer beforeColUpdate(platform::ui::RecordGrid& grid, int col, const QVariant& oldValue) override;
    platform::ui::Answer beforeColEdit(platform::ui::RecordGrid& grid, int col, int keyAscii) override;
    bool mbBeforeVerb(Verb verb) override;
    bool mbBeforeMenuVerb(Verb verb) override;

public:
    void mTB_Add() override;
    void mTB_Update() override;
    void mTB_Undo() override;
    // The record moves need a clicked grid with a list.
    void mProcess_mnuTB_DataControl(const QString& vsMove_Action) override;

private:
    void connectEvents();
    void mObtain_Incidents();
    QString msCurrentIncident() const;
    QVariant mvCurrentIncidentStart() const;
    // The experience rows of an incident.
    platform::engine::SqlFragment mPersons_ExpSql(const QString& incident) const;
    bool mbDuplicateKey();
    void mSortColumn(GridPair& pair, int col);
    void mnu_refdata_Click();
    void mRefData_Returned();
    // The current incident and its experience rows, in one transaction; false when it failed (reported).
    bool mbDeleteIncident();
    void mGrid_MouseDown(GridPair& pair, int button, int x, int y);
    // The incident number search.
    void mSearch_Click();
    void mSearch_KeyPress(int keyAscii);
    void mSearch_CloseUp();
    void m_datIncidents_RepositionBySearch();

    GridPair* mIncidents = nullptr;
    GridPair* mExperience = nullptr;
    AGO_DataFilter mDataFilter;
    QString msAGO_DataFilter;
    platform::engine::SqlFragment mPersonFilter; // " AND pe_person_id IN (...)" or empty
    QString msIncidentSort = QStringLiteral(" ORDER BY incident_start_date DESC");
    QString msExperienceSort;
    QString msSortTag;
    // "INCIDENT" or "EXPERIENCE" once a grid has been clicked: Add, Delete and Record Position
    // address that grid and do nothing before.
    QString msActiveGrid;
    bool mbSearchArmed = false;
    bool mbSearchRefused = false; // the pick was refused already: its list's closing says nothing more
    bool mbSkipValidation = false;
    bool mbEmptyList = false;
    ExperienceFacts mSaved;
};

} // namespace zefra
