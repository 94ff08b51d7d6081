#pragma once

#include "access/OlaRules.h"
#include "foundation/RecordScreen.h"

#include <QStringList>

#include <array>

class QComboBox;
class QLabel;

namespace platform::ui {
class DataControl;
class DropDownGrid;
class RecordGrid;
} // namespace platform::ui

namespace zefra {

// The organisation-level access screen: the administrator picks a workgroup user and keeps that
// user's rows of tbl_zefra_uac_ola_user_org in the grid, each row checked by the access rules; after
// a default row is written the user's other rows lose their Default.
class frmOLA_User_Org : public RecordScreen {
    Q_OBJECT
public:
    explicit frmOLA_User_Org(QWidget* parent = nullptr);

    QLabel* lblUser = nullptr;
    QComboBox* cboUser = nullptr;
    platform::ui::RecordGrid* grdtOla_User_Org = nullptr;
    platform::ui::DataControl* datOla_User_Org = nullptr;
    platform::ui::DataControl* datNwcgs = nullptr;
    std::array<platform::ui::DataControl*, 4> datOrgs_Level{};
    platform::ui::DropDownGrid* ddtState_NWCG = nullptr;
    std::array<platform::ui::DropDownGrid*, 4> ddtOrgs_Level{};

    // The rules on the grid's current row (selector 0: the whole row; 1 to 6: that column).
    bool mbOLA_User_Org_IsValid(int Sel);
    // The last column commit of the grid was refused by the row rules (its row edit's state).
    bool mbColUpdate_Cancelled() const;
    const QStringList& maExcluded_Users() const { return maExcluded_Users_; }

protected:
    void mLoad() override;
    bool mbIsValid(GridPair& pair, int sel) override;
    platform::ui::Validation dat_Validate(GridPair& pair, int action, bool save) override;
    void mNewRowKeys(GridPair& pair, bool adding) override;
    // The grid: no edit before a user is chosen; the organization columns checked as they are left.
    platform::ui::Answer beforeColEdit(platform::ui::RecordGrid& grid, int col, int keyAscii) override;
    platform::ui::Answer beforeColUpdate(platform::ui::RecordGrid& grid, int col, const QVariant& oldValue) override;
    // A default row clears the user's other defaults in its own unit.
    void writeWithRecord(platform::ui::DataControl& dat, platform::ui::WriteUnit& unit) override;
    // A button goes straight to the verb (no row check first).
    bool mbBeforeVerb(Verb) override { return true; }

public:
    void mTB_Add() override;
    void mTB_Duplicate() override;

private:
    void connectEvents();
    void mPrep_grdtOla_User_Org();
    void mEmpty_grdtOla_User_Org();
    bool mbPopulate_cboUser(bool vbBypassListindex);
    bool mbObtain_AUG_Excluded_Users();
    bool mbUserIsExcluded(const QString& user) const;
    void cboUser_Click();
    void cboUser_Change(const QString& text);
    void cboUser_Enter(int index);
    bool mbUserChangeRefused();
    void mOLA_ClearOtherDefaults(platform::engine::Database& db, const QString& user);
    void mOLA_ShowClearedDefaults(const QString& user);
    OlaRow mCurrentRow() const;
    bool mbDefaultCell() const;

    GridPair* mPair = nullptr;
    QStringList maExcluded_Users_;
    // The row that last passed the whole-row rules with Default set, whether the write that
    // follows should clear the user's other defaults, and whether the last one did.
    OlaRow mOLA_DefaultRow;
    bool mbDefaultRowPassed = false;
    bool mbOtherDefaultsCleared = false;
    QString msUser; // the user whose rows the grid lists
};

} // namespace zefra
