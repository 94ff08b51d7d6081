#include "refdata/RefDataFixture.h"

#include "foundation/FormHelpers.h"
#include "foundation/TextHelpers.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/RecordGrid.h"
#include "refdata/frmRefData.h"

#include <QHeaderView>

#include <memory>

namespace {

namespace eng = platform::engine;
namespace ui = platform::ui;

// The editor built for an entry of the installed metadata, loaded as the main window opens it.
class RefDataScreen : public RefDataFixture {
protected:
    void TearDown() override
    {
        screen.reset();
        RefDataFixture::TearDown();
    }
    zefra::frmRefData& open(const QString& objName, const QString& table, const QString& caption = QStringLiteral("Things"),
                            const QString& permission = QStringLiteral("Full"))
    {
        zefra::gaAGO = {{objName, permission, QStringLiteral("None"), QStringLiteral("ZefraManager"), 1}};
        screen.reset(static_cast<zefra::frmRefData*>(zefra::frmRefData::create(
            {{QStringLiteral("Obj_name"), objName}, {QStringLiteral("Table_name"), table}, {QStringLiteral("GridCaption"), caption}})));
        loaded = screen->ensureLoaded();
        return *screen;
    }
    ui::RecordGrid& grid() { return *screen->grdtRefData; }
    QStringList headings()
    {
        QStringList out;
        for (ui::GridColumn* c : grid().columns().all())
            out << c->caption();
        return out;
    }

    std::unique_ptr<zefra::frmRefData> screen;
    bool loaded = false;
};

TEST_F(RefDataScreen, BuildsTheJobsGridFromItsRows)
{
    open(QStringLiteral("frmRefData_jobs_skills"), QStringLiteral("tbl_zefra_jobs_skills"), QStringLiteral("Jobs (Positions)"));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(screen->mbConfigurationError());
    EXPECT_TRUE(recorder.failures().isEmpty()) << recorder.failures().join(u'\n').toStdString();
    EXPECT_EQ(grid().caption(), QStringLiteral("Jobs (Positions)"));
    EXPECT_EQ(grid().columns().headLines(), 2);
    EXPECT_EQ(headings(), (QStringList{"Job Code", "Risk Type", "Job Title", "Standard", "Cert Period", "Fit Req", "Functional Area",
                                       "Active Date\r\nmm/dd/yyyy", "Inactive Date\r\nmm/dd/yyyy"}));
    ui::GridColumn* active = grid().column(7);
    EXPECT_EQ(active->dataField(), QStringLiteral("job_active_date"));
    EXPECT_EQ(active->width(), 1330); // 0.75 x 1440 + 250
    EXPECT_EQ(active->numberFormat(), QStringLiteral("mm/dd/yyyy"));
    EXPECT_FALSE(active->editMask().isEmpty());
    EXPECT_EQ(active->dataWidth(), 0);
    // Field sizes come from the schema: text columns take at most their size.
    EXPECT_EQ(grid().column(0)->dataWidth(), 20);
    EXPECT_EQ(grid().column(2)->dataWidth(), 100);
    EXPECT_EQ(grid().column(4)->dataWidth(), 0);
    // Three lists, handed out in column order, each with its limit and column in its Tag.
    EXPECT_EQ(screen->miDropDowns_Used(), 3);
    EXPECT_EQ(grid().column(1)->dropDown(), screen->ddtDropDown[0]);
    EXPECT_EQ(grid().column(3)->dropDown(), screen->ddtDropDown[1]);
    EXPECT_EQ(grid().column(5)->dropDown(), screen->ddtDropDown[2]);
    EXPECT_EQ(zefra::gvTag_Obtain(screen->ddtDropDown[2]->property("Tag").toString(), QStringLiteral("LimitToList")), QStringLiteral("-2"));
    EXPECT_EQ(zefra::gvTag_Obtain(screen->ddtDropDown[2]->property("Tag").toString(), QStringLiteral("grdt_ColIndex")), QStringLiteral("5"));
    EXPECT_EQ(screen->ddtDropDown[2]->listField(), QStringLiteral("fitness_code"));
    // Headings only where the definition asks for them (the standards' list has none).
    EXPECT_FALSE(screen->ddtDropDown[0]->list()->horizontalHeader()->isHidden());
    EXPECT_TRUE(screen->ddtDropDown[1]->list()->horizontalHeader()->isHidden());
    EXPECT_TRUE(screen->datDropDown[2]->hasRecordset());
    EXPECT_EQ(screen->datDropDown[2]->recordCount(), 4);
    EXPECT_TRUE(screen->datRefData->hasRecordset());
    // The columns are wider than the design grid: neither grid nor window changes.
    EXPECT_EQ(platform::pixelsToTwips(grid().width()), platform::pixelsToTwips(platform::twipsToPixels(9705)));
}

// A list's failure is the screen's configuration error, shown once: neither the report every list of
// a window gets nor the list's own message comes with it.
TEST_F(RefDataScreen, AListsFailureIsReportedOnce)
{
    open(QStringLiteral("frmRefData_jobs_skills"), QStringLiteral("tbl_zefra_jobs_skills"), QStringLiteral("Jobs (Positions)"));
    ASSERT_TRUE(loaded);
    ui::DropDownGrid* list = screen->ddtDropDown[0];
    list->setListField(QStringLiteral("no_such_field"));
    const int before = static_cast<int>(recorder.records().size());
    for (int i = 0; i < 3; ++i)
        recorder.answer(ui::No);
    EXPECT_FALSE(list->search(QStringLiteral("A")));
    recorder.clearAnswers();
    QStringList titles;
    for (int i = before; i < static_cast<int>(recorder.records().size()); ++i)
        titles << recorder.records().at(i).title;
    EXPECT_EQ(titles, QStringList{QStringLiteral("frmRefData_jobs_skills.ddtDropDown_Error(0) -- Error")});
}

TEST_F(RefDataScreen, NarrowColumnsShrinkGridAndWindow)
{
    const int windowBefore = zefra::frmRefData().width();
    open(QStringLiteral("frmRefData_phone_number_types"), QStringLiteral("tbl_zefra_phone_number_types"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(grid().columns().headLines(), 1);
    // One column of 1.5 inches: 2160 + one pixel, the margin of the design columns, 500 of room.
    const int margin = platform::pixelsToTwips(platform::twipsToPixels(9705)) - 2 * 4590;
    EXPECT_EQ(grid().width(), platform::twipsToPixels(2160 + 15 + margin + 500));
    // The window fits the grid, yet never cuts its caption.
    EXPECT_EQ(screen->width(), std::max(platform::twipsToPixels(platform::pixelsToTwips(grid().width()) + 2 * 240),
                                        zefra::giWindow_CaptionNeed(screen.get())));
    EXPECT_LT(screen->width(), windowBefore);
}

TEST_F(RefDataScreen, ListsPerColumnAndDefinitionsThatAreMissingOrEmpty)
{
    sql("INSERT INTO tbl_zefra_refdata_objects VALUES ('frmRefData_t', 'tbl_zefra_incidents', '&T', 999)");
    sql("INSERT INTO tbl_zefra_refdata_dropdowns VALUES ('ddNoColumns', 0, 'tbl_zefra_risk_types')");
    sql("INSERT INTO tbl_zefra_refdata_object_cols VALUES "
        "('frmRefData_t', 1, 'incident_no', 'No', 1, -1, 'ddNotDefined', 'risk_type', -1), "
        "('frmRefData_t', 2, 'incident_risk_type', 'Risk', 1, 0, 'ddRisk_types', 'risk_type', -1), "
        "('frmRefData_t', 3, 'incident_name', 'Name', 1, 0, 'ddRisk_types', 'risk_type_description', 0), "
        "('frmRefData_t', 4, 'incident_fuel_type', 'Fuel', 1, 0, 'ddNoColumns', 'risk_type', 0)");
    open(QStringLiteral("frmRefData_t"), QStringLiteral("tbl_zefra_incidents"));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(screen->mbConfigurationError());
    // A name without a definition uses up no list; the same definition twice makes two lists.
    EXPECT_EQ(grid().column(0)->dropDown(), nullptr);
    EXPECT_EQ(grid().column(0)->locked(), true);
    EXPECT_EQ(grid().column(1)->dropDown(), screen->ddtDropDown[0]);
    EXPECT_EQ(grid().column(2)->dropDown(), screen->ddtDropDown[1]);
    EXPECT_EQ(screen->ddtDropDown[1]->listField(), QStringLiteral("risk_type_description"));
    // A definition without columns is attached, without columns or rows.
    EXPECT_EQ(grid().column(3)->dropDown(), screen->ddtDropDown[2]);
    EXPECT_EQ(screen->ddtDropDown[2]->list()->columnCount(), 0);
    EXPECT_FALSE(screen->datDropDown[2]->hasRecordset());
    EXPECT_EQ(screen->miDropDowns_Used(), 3);
}

// A list that shows only the descriptions still checks the codes it binds.
TEST_F(RefDataScreen, ListCheckSearchesABoundFieldTheListDoesNotShow)
{
    sql("INSERT INTO tbl_zefra_risk_types VALUES ('WF', 'Wildland fire')");
    sql("DELETE FROM tbl_zefra_refdata_dropdown_cols WHERE rddc_dropdown_name = 'ddRisk_types' AND rddc_datafield = 'risk_type'");
    open(QStringLiteral("frmRefData_courses"), QStringLiteral("tbl_zefra_courses"));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(screen->mbConfigurationError());
    EXPECT_EQ(screen->ddtDropDown[0]->list()->columnCount(), 1);
    grid().goToAddNewRow();
    grid().rowEdit()->setCellText(grid().column(1)->index(), QStringLiteral("wf"));
    EXPECT_TRUE(screen->mbRefData_IsValid());
    grid().rowEdit()->setCellText(grid().column(1)->index(), QStringLiteral("Wildland fire"));
    recorder.answer(ui::OK);
    EXPECT_FALSE(screen->mbRefData_IsValid());
    grid().rowEdit()->dropCells();
}

struct ConfigCase {
    const char* name;
    const char* setup;
    const char* obj;
    const char* table;
};

class RefDataConfiguration : public RefDataScreen, public ::testing::WithParamInterface<ConfigCase> {};

// A metadata row naming what the schema lacks is reported with the build's source and marks the
// opening a configuration error; nothing of it reaches SQL.
TEST_P(RefDataConfiguration, ReportedAndNeverRun)
{
    const ConfigCase& c = GetParam();
    if (c.setup)
        sql(c.setup);
    const QString obj = QLatin1String(c.obj);
    open(obj, QString::fromUtf8(c.table));
    EXPECT_TRUE(screen->mbConfigurationError());
    ASSERT_FALSE(recorder.records().isEmpty());
    EXPECT_TRUE(recorder.records().first().title.startsWith(QStringLiteral("Zefra  Reference Data/") + obj +
                                                           QStringLiteral(".mPrep_grdtRefData")))
        << recorder.records().first().title.toStdString();
    EXPECT_NO_THROW(zefra::gdbApplication.checkTable(QStringLiteral("tbl_zefra_jet_ports")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefDataConfiguration,
    ::testing::Values(
        ConfigCase{"MissingField",
                   "UPDATE tbl_zefra_refdata_object_cols SET rdoc_datafield = 'x''); DROP TABLE tbl_zefra_jet_ports; --'"
                   " WHERE rdoc_obj_name = 'frmRefData_jet_ports' AND rdoc_seq = 2",
                   "frmRefData_jet_ports", "tbl_zefra_jet_ports"},
        ConfigCase{"MissingTable", nullptr, "frmRefData_jet_ports", "tbl_zefra_jet_ports\"; DROP TABLE tbl_zefra_jet_ports; --"},
        ConfigCase{"MissingListTable",
                   "UPDATE tbl_zefra_refdata_dropdowns SET rdd_table_name = 'tbl_nothing' WHERE rdd_dropdown_name = 'ddRisk_types'",
                   "frmRefData_courses", "tbl_zefra_courses"},
        ConfigCase{"MissingListField",
                   "UPDATE tbl_zefra_refdata_dropdown_cols SET rddc_datafield = 'nothing' WHERE rddc_dropdown_name = 'ddStandards'",
                   "frmRefData_courses", "tbl_zefra_courses"},
        ConfigCase{"MissingBoundField",
                   "UPDATE tbl_zefra_refdata_object_cols SET rdoc_dropdown_bound_column_name = NULL"
                   " WHERE rdoc_obj_name = 'frmRefData_courses' AND rdoc_seq = 2",
                   "frmRefData_courses", "tbl_zefra_courses"},
        ConfigCase{"CheckedListWithoutColumns", "DELETE FROM tbl_zefra_refdata_dropdown_cols WHERE rddc_dropdown_name = 'ddRisk_types'",
                   "frmRefData_courses", "tbl_zefra_courses"}),
    [](const ::testing::TestParamInfo<ConfigCase>& test) { return std::string(test.param.name); });

// The list check finds a typed value without regard to case, binds it (an apostrophe is a value
// like any other) and reports only the leftmost failing column.
TEST_F(RefDataScreen, ListCheckOfTheCurrentRow)
{
    sql("INSERT INTO tbl_zefra_risk_types VALUES ('WF', 'Wildland fire'), ('O''B', 'Quoted')");
    sql("INSERT INTO tbl_zefra_incident_fuel_types VALUES ('T', 'Timber')");
    open(QStringLiteral("frmRefData_incidents"), QStringLiteral("tbl_zefra_incidents"));
    ASSERT_TRUE(loaded);
    struct Case {
        const char* risk;
        const char* fuel;
        const char* size;
        const char* refusedColumn; // nullptr: passes
    };
    const Case cases[] = {
        {"WF", "", "", nullptr},
        {"wf", "t", "", nullptr},
        {"o'b", "", "", nullptr},
        {"", "", "", "Risk Type"},          // -1: empty is not in the list
        {"W'F", "", "", "Risk Type"},
        {"WF", "X'", "", "Fuel Type"},      // -2: a value must be in the list
        {"XX", "X", "Q", "Risk Type"},      // the leftmost failing column only
        {"WF", "T", "Q", "Size Class"},
    };
    grid().goToAddNewRow();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.risk) + "/" + c.fuel + "/" + c.size);
        grid().rowEdit()->setCellText(grid().column(2)->index(), QLatin1String(c.risk));
        grid().rowEdit()->setCellText(grid().column(4)->index(), QLatin1String(c.fuel));
        grid().rowEdit()->setCellText(grid().column(5)->index(), QLatin1String(c.size));
        recorder.answer(ui::OK);
        const bool ok = screen->mbRefData_IsValid();
        EXPECT_EQ(ok, c.refusedColumn == nullptr);
        if (c.refusedColumn) {
            auto m = recorder.takeNext();
            ASSERT_TRUE(m.has_value());
            EXPECT_EQ(m->text, QStringLiteral("You must enter or select a valid '") + QLatin1String(c.refusedColumn) + QStringLiteral("' value."));
            EXPECT_EQ(m->title, QStringLiteral("frmRefData_incidents -- Edit Warning"));
            EXPECT_EQ(grid().column(grid().col())->caption(), QLatin1String(c.refusedColumn));
        }
        recorder.reset();
    }
    grid().rowEdit()->dropCells();
}

} // namespace
