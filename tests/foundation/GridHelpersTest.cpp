/*
 * Exercises the grid, data control, tag and message helpers on live controls over a small real
 * table. The fixture builds table, data control and grid in that order, and a test then edits
 * cells or boxes, calls a helper and reads the result from the grid, the control or the database.
 * Cell edits stay pending in the grid's rowEdit() until commit(), so a test can look at them
 * before anything is written. Helpers that open a dialog do not return until it closes, so the
 * scripted step that operates it must be queued before the call. The message-form test needs no
 * database and uses no fixture.
 */
#include "foundation/AppDatabaseFixture.h"
#include "foundation/RecordValidation.h"
#include "foundation/frmDatePanel.h"
#include "foundation/frmGEWA.h"
#include "foundation/modGridHelpers.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Modal.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/RecordGrid.h"
#include "support/ControlAnswers.h"
#include "support/GridDriver.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

namespace eng = platform::engine;
namespace rt = platform::runtime;
namespace ui = platform::ui;

// Three rows of tbl_parts in a grid with a text, a Long, a date column and an unbound one.
class GridHelpersTest : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        sql("CREATE TABLE tbl_parts (pa_code TEXT(10) COLLATE NOCASE PRIMARY KEY, pa_name TEXT(30) COLLATE NOCASE,"
            " pa_count INTEGER, pa_due DATE)");
        // Row B is stored with a Null name and a Null date for the test that Nulls are left alone;
        // only A has a due date.
        sql("INSERT INTO tbl_parts VALUES ('A', 'Axle', 1, '2020-01-02'), ('B', NULL, 2, NULL), ('C', 'Cog', 3, NULL)");
        window = std::make_unique<QWidget>();
        dat = new ui::DataControl(window.get());
        // The DataSource=datParts entries in the Tag strings further down find the control by this
        // object name.
        dat->setObjectName(QStringLiteral("datParts"));
        dat->setDatabase(zefra::gdbApplication);
        // The fixed order gives A, B and C the positions 0, 1 and 2 that the tests rely on.
        dat->setRecordSource(eng::SqlFragment("SELECT * FROM tbl_parts ORDER BY pa_code"));
        grid = new ui::RecordGrid(window.get());
        grid->columns().add(QStringLiteral("Code"), QStringLiteral("pa_code"));
        grid->columns().add(QStringLiteral("Name"), QStringLiteral("pa_name"));
        grid->columns().add(QStringLiteral("Count"), QStringLiteral("pa_count"));
        grid->columns().add(QStringLiteral("Due"), QStringLiteral("pa_due"))->setEditMask(QStringLiteral("##/##/####"));
        // No field name is given, which makes column 4 the unbound one.
        grid->columns().add(QStringLiteral("Spare"));
        grid->setDataControl(dat);
        dat->refresh();
    }
    void TearDown() override
    {
        // Deleting the window also deletes the data control and grid, its children, while the
        // database they use is still there; only then may the base fixture tear down.
        window.reset();
        AppDatabaseFixture::TearDown();
    }
    std::unique_ptr<QWidget> window;
    // Owned by the window through their Qt parent, as is the grid: never delete these two
    // directly.
    ui::DataControl* dat = nullptr;
    ui::RecordGrid* grid = nullptr;
};

TEST_F(GridHelpersTest, BlankCellsAndBlankDatesBecomeNullOthersStay)
{
    ASSERT_TRUE(testsupport::editCell(*grid, 0, QStringLiteral("Name"), QString()));
    grid->rowEdit()->setCell(grid->column(3)->index(), QLatin1String(zefra::kGrid_EmptyDate));
    // The unbound cell gets the same empty string as the Name cell, so only the missing binding
    // can explain why it is not turned into Null.
    grid->rowEdit()->setCell(grid->column(4)->index(), QString());
    zefra::gGrid_BlankCellsToNull(grid);
    zefra::gGrid_BlankDatesToNull(grid);
    EXPECT_TRUE(grid->column(1)->value().isNull());
    EXPECT_TRUE(grid->column(3)->value().isNull());
    EXPECT_FALSE(grid->column(4)->value().isNull()); // unbound: never touched
    EXPECT_EQ(grid->column(0)->value().toString(), QStringLiteral("A"));
    // Committing and reading back shows that a real Null reaches the table, not an empty string.
    ASSERT_TRUE(grid->rowEdit()->commit());
    EXPECT_TRUE(zefra::gdbApplication.lookup(eng::SqlFragment("SELECT pa_name FROM tbl_parts WHERE pa_code = 'A'")).isNull());
    // A Null is left alone: the row stays clean.
    ASSERT_TRUE(grid->setRow(1));
    // This is row B, whose name is already Null; writing Null over it again would mark the row as
    // changed.
    zefra::gGrid_BlankCellsToNull(grid);
    EXPECT_FALSE(grid->rowEdit()->cellsChanged());
}

TEST_F(GridHelpersTest, TypeMismatchFindsTheFirstBoundColumnThatDoesNotFit)
{
    struct Case {
        const char* caption;
        const char* text;
        // Caption of the offending column, empty when everything fits; word is the type name
        // handed back through the out parameter.
        const char* expected;
        const char* word;
    };
    const Case cases[] = {
        {"Name", "12", "", ""},                 // text columns have no test
        {"Count", "lots", "Count", "Integer"},
        {"Count", "12", "", ""},
        {"Due", "13/45/2020", "Due", "Date"},
    };
    for (const Case& c : cases) {
        // Drops the previous case's pending text so that one cell at a time is under test. The
        // helper reports the first misfit, so a bad text left in an earlier column would hide a
        // later one.
        grid->rowEdit()->dropCells();
        ASSERT_TRUE(grid->setRow(0));
        grid->rowEdit()->setCellText(grid->columns().column(QLatin1String(c.caption))->index(), QLatin1String(c.text));
        QString word;
        EXPECT_EQ(zefra::gsGrid_FindTypeMismatch(grid, dat, word), QLatin1String(c.expected)) << c.caption << " " << c.text;
        EXPECT_EQ(word, QLatin1String(c.word)) << c.caption;
    }
}

TEST_F(GridHelpersTest, NavigateNeverLeavesTheRows)
{
    // The control starts on row 0, so this step would otherwise go before the first row.
    zefra::gDataControl_Navigate(dat, QStringLiteral("MovePrevious"));
    EXPECT_EQ(dat->position(), 0);
    zefra::gDataControl_Navigate(dat, QStringLiteral("MoveLast"));
    // From row 2, the last, a plain move would end past the rows at 3.
    zefra::gDataControl_Navigate(dat, QStringLiteral("MoveNext"));
    EXPECT_EQ(dat->position(), 2);
    // An unknown move name is ignored and the position stays.
    zefra::gDataControl_Navigate(dat, QStringLiteral("Sideways"));
    EXPECT_EQ(dat->position(), 2);
    zefra::gDataControl_Navigate(dat, QStringLiteral("MoveFirst"));
    EXPECT_EQ(dat->position(), 0);
}

TEST_F(GridHelpersTest, SelectionClearAndTheEditorOfAnotherColumn)
{
    ASSERT_TRUE(grid->selection().selectRows({0, 2}));
    zefra::gGrid_SelBookmarks_Clear(grid);
    EXPECT_TRUE(grid->selection().bookmarks().isEmpty());
    zefra::SkipOnce skip;
    skip.skipNext();
    // The pressed button belongs to column 2 but the column to edit is 1, so no editor opens; no
    // dialog step is scripted to close one. The skip armed above must still be used up, or it
    // would swallow a later lost-focus event.
    zefra::gGrid_EditCell_InGEWA(grid->rowEdit(), 2, grid->column(1), skip); // the button of another column
    EXPECT_FALSE(skip.armed());
    EXPECT_EQ(recorder.uncheckedCount(), 0);
}

TEST_F(GridHelpersTest, FormDataChangedSeesBoundBoxesAndGrids)
{
    auto* box = new QLineEdit(window.get());
    auto* loose = new QLineEdit(window.get());
    loose->setProperty("DataChanged", true); // changed but bound to nothing
    // With true only bound controls count, so the loose box is overlooked; with false its
    // DataChanged property is enough.
    EXPECT_FALSE(zefra::gbForm_DataChanged(window.get(), true));
    EXPECT_TRUE(zefra::gbForm_DataChanged(window.get(), false));
    loose->setProperty("DataChanged", false);
    dat->bindField(box, QStringLiteral("pa_name"));
    box->setText(QStringLiteral("Axel"));
    EXPECT_TRUE(zefra::gbForm_DataChanged(window.get(), true));
    // Reloads the bound box from the current row, which discards "Axel" and with it the change.
    dat->updateControls();
    EXPECT_FALSE(zefra::gbForm_DataChanged(window.get(), true));
    // No box is changed now, so the pending grid cell alone must make the form count as changed.
    ASSERT_TRUE(testsupport::editCell(*grid, 0, QStringLiteral("Count"), QStringLiteral("4")));
    EXPECT_TRUE(zefra::gbForm_DataChanged(window.get(), true));
}

TEST_F(GridHelpersTest, MaxLengthComesFromTheTaggedField)
{
    // Tags hold entries of the form |>name=value<|. This one names the table whose declared sizes
    // become the limits: TEXT(30) gives pa_name 30, TEXT(10) gives pa_code 10.
    dat->setProperty("Tag", QStringLiteral("|>RecordSourceTable=tbl_parts<|"));
    auto* name = new QLineEdit(window.get());
    name->setObjectName(QStringLiteral("txtName"));
    // LengthField=DataField stands for the field the box is bound to, here pa_name. The unrelated
    // Duplicate entry in front must not disturb the lookup.
    name->setProperty("Tag", QStringLiteral("|>Duplicate=Yes<||>LengthField=DataField<||>DataSource=datParts<|"));
    dat->bindField(name, QStringLiteral("pa_name"));
    auto* code = new QLineEdit(window.get());
    // This box is not bound at all: its tag names the field directly.
    code->setProperty("Tag", QStringLiteral("|>LengthField=pa_code<||>DataSource=datParts<|"));
    auto* other = new QLineEdit(window.get());
    // No data control is called datOther, which is what raises the warning checked at the end.
    other->setProperty("Tag", QStringLiteral("|>LengthField=pa_code<||>DataSource=datOther<|"));
    // Queued first, because the warning appears during the call and needs its answer ready.
    recorder.answer(ui::OK);
    zefra::gSetMaxLengthForDataboundControls(window.get(), dat);
    EXPECT_EQ(name->maxLength(), 30);
    EXPECT_EQ(code->maxLength(), 10);
    auto m = recorder.takeNext();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->title, QStringLiteral("gSetMaxLengthForDataboundControls (.Tag.DataSource) Warning  -- Error"));
}

TEST_F(GridHelpersTest, QualsUpdatedDoubleClickWritesToday)
{
    // Pins today to 3 February 2026, which the box must show month first, as 02/03/2026.
    rt::Clock::set(QDate(2026, 2, 3));
    ui::MaskedEdit box;
    box.setMask(QStringLiteral("##/##/####"));
    box.setMaskedText(QStringLiteral("01/01/2020"));
    zefra::gSubclass_QualsUpdated_Hook(&box);
    QTest::mouseDClick(&box, Qt::LeftButton);
    EXPECT_EQ(box.maskedText(), QStringLiteral("02/03/2026"));
    zefra::gSubclass_QualsUpdated_Unhook(&box);
    box.setMaskedText(QStringLiteral("01/01/2020"));
    QTest::mouseDClick(&box, Qt::LeftButton);
    EXPECT_EQ(box.maskedText(), QStringLiteral("01/01/2020"));
    // The clock is shared by the whole test program, so a date left set would leak into later
    // tests.
    rt::Clock::useRealTime();
}

TEST(RecordValidationTest, MessageForms)
{
    EXPECT_EQ(zefra::gsField_Name(QStringLiteral("* &Name:")), QStringLiteral("* Name"));
    // Only the first colon goes: the one after 2 is dropped while the final one stays, as does the
    // leading space. The ampersand is removed wherever it stands in the label.
    EXPECT_EQ(zefra::gsField_Name(QStringLiteral(" Org Level &2: x:")), QStringLiteral(" Org Level 2 x:"));
    EXPECT_EQ(zefra::gsEditWarning_Title(QStringLiteral("&Qualifications")), QStringLiteral("Qualifications -- Edit Warning"));
    EXPECT_EQ(zefra::gsMsg_MustEnter(QStringLiteral("* Name")), QStringLiteral("You must enter a '* Name' value."));
    EXPECT_EQ(zefra::gsMsg_MustSelectValid(QStringLiteral("Job")), QStringLiteral("You must enter or select a valid 'Job' value."));
    EXPECT_EQ(zefra::gsMsg_MustSelectExisting(QStringLiteral("*Job")), QStringLiteral("You must enter or select an existing '*Job' value."));
    EXPECT_EQ(zefra::gsMsg_MustSelectCombination(QStringLiteral("*Job Code"), QStringLiteral("*Risk")),
              QStringLiteral("You must enter or select an existing combination of '*Job Code / *Risk' values."));
}

TEST_F(GridHelpersTest, PickListsAndRecordScreenBlanks)
{
    EXPECT_TRUE(zefra::gbPickList_Contains(dat, QStringLiteral("pa_code"), QStringLiteral("b")));
    // The apostrophe must be treated as part of the value, so the search finds nothing instead of
    // failing or matching B.
    EXPECT_FALSE(zefra::gbPickList_Contains(dat, QStringLiteral("pa_code"), QStringLiteral("B'")));
    EXPECT_TRUE(zefra::gbPickList_ContainsPair(dat, QStringLiteral("pa_code"), QStringLiteral("C"), QStringLiteral("pa_name"), QStringLiteral("cog")));
    // Both values exist, but Axle belongs to row A: a pair counts only when one row holds both.
    EXPECT_FALSE(zefra::gbPickList_ContainsPair(dat, QStringLiteral("pa_code"), QStringLiteral("C"), QStringLiteral("pa_name"), QStringLiteral("Axle")));
    EXPECT_EQ(dat->position(), 0); // the list keeps its row
    // Record screen: an emptied optional box and a partly typed date are written as Null.
    auto* name = new QLineEdit(window.get());
    auto* due = new ui::MaskedEdit(window.get());
    due->setMask(QStringLiteral("##/##/####"));
    dat->bindField(name, QStringLiteral("pa_name"));
    dat->bindField(due, QStringLiteral("pa_due"));
    name->setText(QString());
    due->setMaskedText(QStringLiteral("03/__/____"));
    // As a screen's Validate makes them ready for the write.
    testsupport::DataAnswers datAnswers(*dat);
    // Runs inside update(), before the row is written, so the Nulls set here are what gets stored.
    datAnswers.validation = [this, name, due](int action, bool save) {
        zefra::gRecord_EmptyTextsToNull(dat, {name});
        zefra::gRecord_DatesToNull(dat, {due});
        // Once the Null is set, the emptied box must no longer count as an edit of its own.
        EXPECT_FALSE(dat->boundChanged(name));
        return ui::Validation{action, save};
    };
    ASSERT_TRUE(dat->update());
    // coalesce yields N only for Null, so NN proves that both fields are Null; an empty string
    // would leave its N out.
    EXPECT_EQ(zefra::gdbApplication.lookup(eng::SqlFragment("SELECT coalesce(pa_name, 'N') || coalesce(pa_due, 'N') FROM tbl_parts WHERE pa_code = 'A'")).toString(),
              QStringLiteral("NN"));
}

} // namespace

// The text editor and the date panel opened from a cell and cancelled leave the cell and the row as
// they were, even after typing in them; the lost-focus skip holds only while they are up.
TEST_F(GridHelpersTest, CancellingTheTextEditorOrDatePanelFromACellChangesNothing)
{
    // The editor keeps its placement in the configuration.
    const QString store = dir.filePath(QStringLiteral("registry.reg"));
    {
        // The inner block closes the file, and so flushes it, before the store path points to it.
        QFile f(store);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Veltmar\\Corvantis\\GEWA Options]\n");
    }
    platform::registry::setStorePath(store);
    // A failed ASSERT leaves the test early; the guard resets the shared store path even then.
    const auto resetStore = qScopeGuard([] { platform::registry::setStorePath(QString()); });
    ASSERT_TRUE(grid->setCurrentCell(0, 1));
    zefra::SkipOnce skip;
    bool skipWhileShown = false;
    ui::ModalScript modal;
    modal.then([&](QWidget* w) {
        skipWhileShown = skip.armed();
        // The cast is unchecked, so the steps must be queued in the order in which the dialogs
        // open.
        auto* editor = static_cast<zefra::frmGEWA*>(w);
        QTest::keyClicks(editor->txtGEWA, QStringLiteral(" and more"));
        editor->cmdCancel->click();
    });
    zefra::gGrid_EditCell_InGEWA(grid->rowEdit(), 1, grid->column(1), skip, true);
    EXPECT_TRUE(skipWhileShown);
    EXPECT_FALSE(skip.armed());
    EXPECT_EQ(grid->column(1)->text(), QStringLiteral("Axle"));
    EXPECT_FALSE(grid->rowEdit()->cellsChanged());

    ASSERT_TRUE(grid->setCurrentCell(0, 3));
    // Taken from the grid instead of written out, so the comparison does not depend on how the
    // date is displayed.
    const QString due = grid->column(3)->text();
    modal.then([&](QWidget* w) {
        skipWhileShown = skip.armed();
        auto* panel = static_cast<zefra::frmDatePanel*>(w);
        panel->cmdDateYearInc->click();
        panel->cmdCancel->click();
    });
    zefra::gGrid_EditCell_InDatePanel(grid->rowEdit(), grid->column(3), skip, true);
    EXPECT_TRUE(skipWhileShown);
    EXPECT_FALSE(skip.armed());
    EXPECT_EQ(grid->column(3)->text(), due);
    EXPECT_FALSE(grid->rowEdit()->cellsChanged());
    EXPECT_TRUE(modal.failures().isEmpty());
    // skipWhileShown is still true from the text editor, so it is the empty queue that shows the
    // date panel's step ran as well.
    EXPECT_EQ(modal.pending(), 0);

    // Done, by contrast, puts the edited text into the cell.
    modal.then([](QWidget* w) {
        auto* editor = static_cast<zefra::frmGEWA*>(w);
        QTest::keyClicks(editor->txtGEWA, QStringLiteral("!"));
        editor->cmdDone->click();
    });
    ASSERT_TRUE(grid->setCurrentCell(0, 1));
    zefra::gGrid_EditCell_InGEWA(grid->rowEdit(), 1, grid->column(1), skip, true);
    // The typed mark lands behind the existing text, so the editor must open with its cursor at
    // the end. The new text is only pending in the row; nothing is committed here.
    EXPECT_EQ(grid->column(1)->text(), QStringLiteral("Axle!"));
    EXPECT_TRUE(grid->rowEdit()->cellsChanged());
}
