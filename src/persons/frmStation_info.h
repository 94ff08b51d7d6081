#pragma once

#include "foundation/DataControlErrors.h"
#include "foundation/RecordScreen.h"
#include "foundation/ScreenFactories.h"

#include <array>

class QLabel;
class QPushButton;

namespace platform::ui {
class DataCombo;
class DataControl;
class DropDownGrid;
class RecordGrid;
} // namespace platform::ui

namespace zefra {

// The station addresses and the organisation units linked to each. Opened with a unit (State_nwcg
// not empty) it is in select mode: Select links that unit to the one selected station and hides the
// screen; closing it links nothing.
class frmStation_info : public RecordScreen {
    Q_OBJECT
public:
    // The opener's members: "State_nwcg", "Org_Level1" to "Org_Level4", "Station_id".
    explicit frmStation_info(const ScreenArgs& args = {}, QWidget* parent = nullptr);

    QString State_nwcg;
    QString Org_Level1;
    QString Org_Level2;
    QString Org_Level3;
    QString Org_Level4;
    QString Station_id;

    platform::ui::RecordGrid* grdtStation_info = nullptr;
    platform::ui::DataControl* datStation_info = nullptr;
    platform::ui::RecordGrid* grdtOrg = nullptr;
    platform::ui::DataControl* datOrg = nullptr;
    platform::ui::DataControl* datNWCG = nullptr;
    std::array<platform::ui::DataControl*, 4> datOrgs_Level{};
    platform::ui::DropDownGrid* ddtNWCG = nullptr;
    std::array<platform::ui::DropDownGrid*, 4> ddtOrgLevel{};
    platform::ui::DataControl* datAllOrgs = nullptr;
    platform::ui::DataCombo* cbosAllOrgs = nullptr;
    QLabel* Text1 = nullptr;
    QPushButton* cmdSelect = nullptr;

    QString msActiveGrid = QStringLiteral("STATION");
    bool mbValidationPassed = true;

    bool mbStation_Info_IsValid();
    bool mbOrg_IsValid();
    void m_grdtOrg_Levels_Cascade(int col);
    void cmdSelect_Click();

protected:
    void mLoad() override;
    void firstActivation() override;
    bool mbIsValid(GridPair& pair, int sel) override;
    platform::ui::Validation dat_Validate(GridPair& pair, int action, bool save) override;
    void mNewRowKeys(GridPair& pair, bool adding) override;
    void mTargetClicked(GridPair& pair) override;
    int grdt_Error(GridPair& pair, int dataErr) override;
    // The link grid's organization columns.
    platform::ui::Answer beforeColUpdate(platform::ui::RecordGrid& grid, int col, const QVariant& oldValue) override;
    void mReportVerbFailure(GridPair& pair, const platform::engine::RaisedError& error) override;
    void mReportGridFailure(GridPair& pair, const platform::engine::RaisedError& error) override;

private:
    void connectEvents();
    void mObtain_Links();
    void mFind_Organization();
    bool mbOneStationSelected();
    bool mbDuplicateLinkReported(GridPair& pair);
    platform::ui::Answer grdtOrg_BeforeColUpdate(int col);
    bool mbDelete_Station();

    GridPair* mStation = nullptr;
    GridPair* mOrg = nullptr;
};

} // namespace zefra
