// The runner's standard grid steps on a record grid: check boxes, the silent no-op, selection,
// double-click, the row for adding and leaving the grid.
#include "scenario_runner/ScenarioRunner.h"

#include "platform/engine/Engine.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/GridEvents.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace sc = zefra::scenario;
namespace ui = platform::ui;
namespace eng = platform::engine;

namespace {

// A delegate that loses every edit without a word.
class DroppingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
};

// A record grid over tbl_items whose handlers log the events; "Name" refuses "loud" with a message
// and "quiet" without one; the check box "Held" refuses every edit without a message. Leaving the
// grid commits its row.
class RecordWindow : public QWidget, private ui::GridEvents {
public:
    explicit RecordWindow(const eng::Database& db)
    {
        setObjectName(QStringLiteral("frmRec"));
        auto* layout = new QVBoxLayout(this);
        dat = new ui::DataControl(this);
        dat->setObjectName(QStringLiteral("datItems"));
        dat->setVisible(false);
        dat->setDatabase(db);
        dat->setRecordSource(eng::SqlFragment("SELECT * FROM tbl_items ORDER BY code"));
        grid = new ui::RecordGrid(this);
        grid->setObjectName(QStringLiteral("grdtItems"));
        grid->columns().add(QStringLiteral("*Code"), QStringLiteral("code"));
        grid->columns().add(QStringLiteral("Name"), QStringLiteral("name"));
        grid->columns().add(QStringLiteral("Active"), QStringLiteral("active"))->setCheckBox(true);
        grid->columns().add(QStringLiteral("Held"), QStringLiteral("held"))->setCheckBox(true);
        grid->setDataControl(dat);
        txtOther = new QLineEdit(this);
        txtOther->setObjectName(QStringLiteral("txtOther"));
        cmdUndo = new QPushButton(QStringLiteral("Undo"), this);
        cmdUndo->setObjectName(QStringLiteral("cmdUndo"));
        cmdUndo->setFocusPolicy(Qt::NoFocus); // as a toolbar button: the grid keeps the focus
        tblPlain = new QTableWidget(1, 1, this);
        tblPlain->setObjectName(QStringLiteral("tblPlain"));
        tblPlain->setHorizontalHeaderLabels({QStringLiteral("Code")});
        tblPlain->setItem(0, 0, new QTableWidgetItem(QStringLiteral("C1")));
        tblPlain->setItemDelegate(new DroppingDelegate(tblPlain));
        for (QWidget* w : {static_cast<QWidget*>(grid), static_cast<QWidget*>(txtOther), static_cast<QWidget*>(cmdUndo),
                           static_cast<QWidget*>(tblPlain)})
            layout->addWidget(w);

        grid->setEvents(this);
        connect(grid, &ui::RecordGrid::afterColUpdate, this, [this](int col) { log << QStringLiteral("AfterColUpdate %1").arg(col); });
        connect(grid, &ui::RecordGrid::dblClick, this, [this] { log << QStringLiteral("DblClick"); });
        connect(grid, &ui::RecordGrid::click, this, [this] { log << QStringLiteral("Click"); });
        // The grid's own context: it may lose the focus while the window is being destroyed.
        connect(grid, &ui::RecordGrid::lostFocus, grid, [g = grid] { g->rowEdit()->commit(); });
        connect(cmdUndo, &QPushButton::clicked, this, [this] { dat->updateControls(); });
        dat->refresh();
    }

    ~RecordWindow() override { grid->setEvents(nullptr); }

    ui::DataControl* dat;
    ui::RecordGrid* grid;
    QLineEdit* txtOther;
    QPushButton* cmdUndo;
    QTableWidget* tblPlain;
    QStringList log;

private:
    ui::Answer beforeColEdit(ui::RecordGrid&, int col, int) override
    {
        log << QStringLiteral("BeforeColEdit %1").arg(col);
        return col == 3 ? ui::Answer::Cancel : ui::Answer::GoOn;
    }
    ui::Answer beforeColUpdate(ui::RecordGrid&, int col, const QVariant&) override
    {
        log << QStringLiteral("BeforeColUpdate %1").arg(col);
        const QString text = grid->column(col)->text();
        if (text == u"loud")
            ui::msgBox(QStringLiteral("No such name."), ui::OKOnly, QStringLiteral("Items"));
        return text == u"loud" || text == u"quiet" ? ui::Answer::Cancel : ui::Answer::GoOn;
    }
    // Two rows at most stay selected.
    ui::Answer selChange(ui::RecordGrid&) override
    {
        log << QStringLiteral("SelChange");
        while (grid->selection().bookmarks().size() > 2)
            grid->selection().removeAt(0);
        return ui::Answer::GoOn;
    }
};

class RecordGridSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = engine.createDatabase(dir.filePath(QStringLiteral("items.db")));
        db.executeScript(QStringLiteral(
            "CREATE TABLE tbl_items (code TEXT(10) PRIMARY KEY COLLATE NOCASE, name TEXT(20) COLLATE NOCASE,"
            " active YESNO, held YESNO);"
            "INSERT INTO tbl_items VALUES ('A', 'Apple', 0, 0), ('B', 'Bean', -1, 0), ('C', 'Corn', 0, 0);"));
        window = std::make_unique<RecordWindow>(db);
        window->show();
    }
    void TearDown() override { window.reset(); }
    sc::RunResult run(const QString& text) { return sc::runScenario(sc::parseScenario(QStringLiteral("t.scn"), text)); }
    QString stored(const char* query) { return db.lookup(eng::SqlFragment(query)).toString(); }

    QTemporaryDir dir;
    eng::DBEngine engine;
    eng::Database db;
    std::unique_ptr<RecordWindow> window;
};

} // namespace

// A check box is set as a click sets it, with the column events; a box that already reads so is left
// alone; an empty one on the row for adding takes two clicks to read False. Clicking another control
// leaves the grid, which commits the row.
TEST_F(RecordGridSteps, CheckBoxCellsAreSetThroughTheColumnEvents)
{
    sc::RunResult r = run(QStringLiteral(R"(
expect-rows frmRec.grdtItems 3
grid frmRec.grdtItems 1 "Active" "True"
expect-grid frmRec.grdtItems 1 "Active" "True"
grid frmRec.grdtItems 1 "Active" "True"
click frmRec.txtOther
)"));
    EXPECT_TRUE(r.passed) << r.report.toStdString();
    EXPECT_EQ(window->log, (QStringList{"BeforeColEdit 2", "BeforeColUpdate 2", "AfterColUpdate 2"}));
    EXPECT_EQ(stored("SELECT active FROM tbl_items WHERE code = 'A'"), "-1");

    window->log.clear();
    r = run(QStringLiteral(R"(
grid frmRec.grdtItems new "*Code" "D"
grid frmRec.grdtItems new "Active" "False"
expect-grid frmRec.grdtItems new "Active" "False"
click frmRec.txtOther
expect-rows frmRec.grdtItems 4
)"));
    EXPECT_TRUE(r.passed) << r.report.toStdString();
    EXPECT_EQ(window->log.count("AfterColUpdate 2"), 2);
    EXPECT_EQ(stored("SELECT active FROM tbl_items WHERE code = 'D'"), "0");
}

// An edit the grid silently dropped fails the step; one refused with a message passes, and the
// message is there to be checked.
TEST_F(RecordGridSteps, AnEditThatDidNotTakeEffectFailsUnlessRefusedWithAMessage)
{
    struct Case {
        const char* scenario;
        bool passes;
        const char* report;
    };
    const Case cases[] = {
        {"grid frmRec.grdtItems 1 \"Name\" \"quiet\"", false, "the cell stays in edit and no message was shown"},
        {"grid frmRec.grdtItems 1 \"Held\" \"True\"", false, "\"False\": the edit did not take effect and no message was shown"},
        {"grid frmRec.tblPlain 1 \"Code\" \"X\"", false, "\"C1\": the edit did not take effect and no message was shown"},
        {"answer OK\ngrid frmRec.grdtItems 1 \"Name\" \"loud\"\nexpect-message \"No such name.\" \"Items\"", true, ""},
        {"grid frmRec.grdtItems 2 \"Name\" \"Bean\"", true, ""}, // already so
        {"grid frmRec.grdtItems 1 \"Name\" \"Avocado\"\nexpect-grid frmRec.grdtItems 1 \"Name\" \"Avocado\"", true, ""},
    };
    for (const Case& c : cases) {
        const sc::RunResult r = run(QString::fromUtf8(c.scenario));
        EXPECT_EQ(r.passed, c.passes) << c.scenario << "\n" << r.report.toStdString();
        EXPECT_TRUE(r.report.contains(QString::fromUtf8(c.report))) << c.scenario << "\n" << r.report.toStdString();
        window->grid->rowEdit()->dropCells();
    }
}

// After a refused value the cell's editor is still open: the next grid step on that cell types into
// it as a user would, so the refused text is not committed (and refused) a second time. Each grid's
// caption reads as its own.
TEST_F(RecordGridSteps, AStepAfterARefusalTypesIntoTheOpenEditor)
{
    window->grid->setCaption(QStringLiteral("Items"));
    const sc::RunResult r = run(QStringLiteral(R"(
answer OK
grid frmRec.grdtItems 1 "Name" "loud"
expect-message "No such name." "Items"
grid frmRec.grdtItems 1 "Name" "Avocado"
expect-no-message
expect-grid frmRec.grdtItems 1 "Name" "Avocado"
expect frmRec.grdtItems caption "Items"
)"));
    EXPECT_TRUE(r.passed) << r.report.toStdString();
    EXPECT_EQ(window->log.count("BeforeColUpdate 1"), 2);
}

// Selected rows are the grid's own (SelChange may reduce them, and the view shows what stands);
// the clicks are the mouse's: each press raises Click, the double-click DblClick and then opens the
// current cell for typing.
TEST_F(RecordGridSteps, SelectionClicksAndDoubleClicksReachTheRecordGrid)
{
    const sc::RunResult r = run(QStringLiteral(R"(
grid-select frmRec.grdtItems 1 3
grid-click frmRec.grdtItems 2 "Name"
grid-dblclick frmRec.grdtItems 2 "Name"
)"));
    EXPECT_TRUE(r.passed) << r.report.toStdString();
    ui::RecordGrid* grid = window->grid;
    ASSERT_EQ(grid->selection().bookmarks().size(), 2);
    EXPECT_TRUE(grid->selection().contains(0));
    EXPECT_TRUE(grid->selection().contains(2));
    EXPECT_EQ(window->log, (QStringList{"SelChange", "Click", "Click", "Click", "DblClick", "BeforeColEdit 1"}));

    const sc::RunResult all = run(QStringLiteral("grid-select frmRec.grdtItems 1 2 3\n"));
    EXPECT_TRUE(all.passed) << all.report.toStdString();
    ASSERT_EQ(grid->selection().bookmarks().size(), 2);
    EXPECT_FALSE(grid->selection().contains(0)); // the first one selected went
    QList<int> shown;
    for (const QModelIndex& index : grid->selectionModel()->selectedRows())
        shown << index.row();
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (QList<int>{1, 2}));
}

// The row for adding is the grid's own business: it shows while the data control is writable.
TEST_F(RecordGridSteps, TheRowForAddingFollowsTheDataControl)
{
    EXPECT_TRUE(window->grid->property("addNewRow").toBool());
    window->dat->setReadOnly(true);
    EXPECT_FALSE(window->grid->property("addNewRow").toBool());
    const sc::RunResult r = run(QStringLiteral("expect-rows frmRec.grdtItems 3\ngrid frmRec.grdtItems new \"Name\" \"x\"\n"));
    EXPECT_FALSE(r.passed);
    EXPECT_TRUE(r.report.contains(QStringLiteral("a grid with a row for adding"))) << r.report.toStdString();
}

// An edit ended by the step and dropped later leaves no editor behind that the view no longer knows.
TEST_F(RecordGridSteps, ACellEditLeavesNoStrayEditor)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            warnings << text;
    });
    const sc::RunResult r = run(QStringLiteral(R"(
grid frmRec.grdtItems 1 "Name" "Avocado"
click frmRec.cmdUndo
expect-grid frmRec.grdtItems 1 "Name" "Apple"
)"));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(r.passed) << r.report.toStdString();
    EXPECT_TRUE(warnings.filter(QStringLiteral("does not belong")).isEmpty()) << warnings.join(u'\n').toStdString();
}

// Where a grid stands reads as its rows area shows it: the current row (the row for adding as
// "new"), the row at the top of the rows area and the selected rows in row order ("" for none).
TEST_F(RecordGridSteps, WhereAGridStandsReadsAsShown)
{
    for (int i = 0; i < 40; ++i) {
        const QString code = QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'));
        db.execute(eng::SqlFragment("INSERT INTO tbl_items (code, name) VALUES (?, 'More')", {code}));
    }
    window->dat->refresh();
    struct Case {
        const char* scenario;
        bool passes;
        const char* report;
    };
    const Case cases[] = {
        {"expect frmRec.grdtItems selected-rows \"\"\nexpect frmRec.grdtItems current-row \"1\"\nexpect frmRec.grdtItems top-row \"1\"",
         true, ""},
        {"grid-select frmRec.grdtItems 3 1\nexpect frmRec.grdtItems selected-rows \"1 3\"", true, ""},
        {"grid-click frmRec.grdtItems 2 \"Name\"\nexpect frmRec.grdtItems current-row \"2\"", true, ""},
        {"grid-click frmRec.grdtItems new \"Name\"\nexpect frmRec.grdtItems current-row \"new\"", true, ""},
        {"grid-click frmRec.grdtItems 2 \"Name\"\nexpect frmRec.grdtItems current-row \"3\"", false, "seen:     \"2\""},
        {"expect frmRec.txtOther top-row \"1\"", false, "a grid"},
    };
    for (const Case& c : cases) {
        window->grid->scrollToTop();
        const sc::RunResult r = run(QString::fromUtf8(c.scenario));
        EXPECT_EQ(r.passed, c.passes) << c.scenario << "\n" << r.report.toStdString();
        EXPECT_TRUE(r.report.contains(QString::fromUtf8(c.report))) << c.scenario << "\n" << r.report.toStdString();
        window->grid->rowEdit()->dropCells();
        window->grid->setRow(0);
    }
    // Scrolled by the wheel, the current row staying where it was.
    window->grid->scrollTo(window->grid->model()->index(9, 0), QAbstractItemView::PositionAtTop);
    const sc::RunResult r = run(QStringLiteral("expect frmRec.grdtItems top-row \"10\"\nexpect frmRec.grdtItems current-row \"1\"\n"));
    EXPECT_TRUE(r.passed) << r.report.toStdString();
}
