#pragma once

#include "foundation/RecordScreen.h"
#include "foundation/ScreenFactories.h"
#include "platform/engine/Database.h"
#include "refdata/RefDataMetadata.h"

#include <array>

class QAction;
class QMenu;
class QMenuBar;

namespace platform::ui {
class DataControl;
class DropDownGrid;
class GridColumn;
class RecordGrid;
} // namespace platform::ui

namespace zefra {

// The one editor of every table-driven reference table: its grid columns, their drop-down lists,
// field sizes and record source are built at each opening from the metadata rows of the entry the
// main window chose (Obj_name, Table_name, GridCaption). A build that fails closes the screen with
// the configuration message. Closing writes a pending row as leaving it does, with its checks.
class frmRefData : public RecordScreen {
    Q_OBJECT
public:
    explicit frmRefData(QWidget* parent = nullptr);
    // The screen for the entry the opener chose ("Obj_name", "Table_name", "GridCaption").
    static QWidget* create(const ScreenArgs& args);

    // Set by the opener before the load.
    QString Obj_name;
    QString Table_name;
    QString GridCaption;

    platform::ui::RecordGrid* grdtRefData = nullptr;
    platform::ui::DataControl* datRefData = nullptr;
    std::array<platform::ui::DropDownGrid*, kRefData_DropDownCount> ddtDropDown{};
    std::array<platform::ui::DataControl*, kRefData_DropDownCount> datDropDown{};
    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFileExit = nullptr;
    QAction* mnuReports = nullptr;

    bool mbConfigurationError() const { return mbConfigurationError_; }
    int miDropDowns_Used() const { return miDropDowns_Used_; }
    // The list check of the current row: the first list column whose text its list lacks is
    // refused with its message.
    bool mbRefData_IsValid();

protected:
    bool load() override;
    void firstActivation() override;
    platform::ui::Validation dat_Validate(GridPair& pair, int action, bool save) override;
    int dat_Error(GridPair& pair, int dataErr) override;
    int grdt_Error(GridPair& pair, int dataErr) override;
    void mReportVerbFailure(GridPair& pair, const platform::engine::RaisedError& error) override;
    void mReportGridFailure(GridPair& pair, const platform::engine::RaisedError& error) override;
    // Leaving the grid commits nothing: a changed row waits for Update or a move to another row.
    void grdt_LostFocus(GridPair&) override {}
    // The lists and their data controls: a failure is a configuration error.
    int dataError(platform::ui::DataControl& dat, int dataErr) override;
    int listError(platform::ui::DropDownGrid& list, int dataErr) override;

private:
    void mPrep_grdtRefData();
    void mPrep_grdtRefData_DropDowns(platform::ui::GridColumn* column, const RefDataColumn& row);
    void mOpenDataControls();
    void mError_datRefData(const ReportedError& error, bool fromVerb = false);
    void mConfigurationError(int number, const QString& source);
    void mReports();

    GridPair* mPair = nullptr;
    bool mbConfigurationError_ = false;
    bool mbActivated = false;
    int miDropDowns_Used_ = 0;
    QString msRequiredCaption;
    platform::engine::TableDef mTableDef;
    // What each list in use checks: its limit, grid column and bound field.
    struct ListUse {
        int limitToList = 0;
        int colIndex = -1;
        QString boundField;
    };
    std::array<ListUse, kRefData_DropDownCount> mLists{};
};

} // namespace zefra
