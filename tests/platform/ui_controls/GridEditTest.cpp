#include "ControlsFixture.h"

#include "platform/ui/FocusLeave.h"
#include "platform/ui/GridModel.h"
#include "support/ControlAnswers.h"
#include "support/GridAnswers.h"
#include "support/GridDriver.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QScopeGuard>
#include <QScrollBar>

#include <sqlite3.h>

#include <functional>
#include <optional>

using namespace platform;

namespace {

// The fixture's grid shown in a window with a text box below it (another control of the window to
// go to), given back to the fixture, which owns it, when done.
struct GridBesideABox {
    GridBesideABox(ui::RecordGrid* shownGrid, QSize size) : grid(shownGrid)
    {
        auto* layout = new QVBoxLayout(&window);
        grid->setParent(&window);
        layout->addWidget(grid);
        layout->addWidget(box);
        window.resize(size);
        window.show();
        window.activateWindow();
    }
    ~GridBesideABox() { grid->setParent(nullptr); }
    bool active() { return QTest::qWaitForWindowActive(&window); }

    QWidget window;
    QLineEdit* box = new QLineEdit;
    ui::RecordGrid* grid;
};

} // namespace

TEST_F(ControlsFixture, EditCycleWritesOnlyWhenTheRowIsCommitted)
{
    QStringList log;
    testsupport::GridAnswers answers(*grid);
    answers.colUpdate = [&](int col, const QVariant& old) {
        log << QStringLiteral("BeforeColUpdate %1 %2 -> %3").arg(col).arg(old.toString(), grid->column(col)->text());
        return ui::Answer::GoOn;
    };
    QObject::connect(grid.get(), &ui::RecordGrid::afterColUpdate, [&](int col) { log << QStringLiteral("AfterColUpdate %1").arg(col); });
    answers.update = [&] {
        log << "BeforeUpdate";
        return ui::Answer::GoOn;
    };
    testsupport::DataAnswers datAnswers(*dat);
    datAnswers.validation = [&](int action, bool save) {
        log << QStringLiteral("Validate %1 %2").arg(action).arg(save);
        return ui::Validation{action, save};
    };
    QObject::connect(grid.get(), &ui::RecordGrid::afterUpdate, [&] { log << "AfterUpdate"; });

    ASSERT_TRUE(testsupport::editCell(*grid, 1, "Name", "Bravo"));
    EXPECT_TRUE(grid->rowEdit()->cellsChanged());
    EXPECT_EQ(dat->editMode(), engine::dbEditInProgress);
    EXPECT_EQ(stored("name", "AC200").toString(), "Beta"); // nothing written yet
    EXPECT_EQ(grid->cellText(1, "Name"), "Bravo");

    ASSERT_TRUE(grid->setRow(2)); // leaving the row commits it
    EXPECT_EQ(stored("name", "AC200").toString(), "Bravo");
    EXPECT_FALSE(grid->rowEdit()->cellsChanged());
    EXPECT_EQ(dat->editMode(), engine::dbEditNone);
    EXPECT_EQ(dat->position(), 2);
    // Every move validates; Save says whether anything is to be written.
    EXPECT_EQ(log, (QStringList{QStringLiteral("Validate %1 0").arg(ui::DataActionBookmark), "BeforeColUpdate 1 Beta -> Bravo", "AfterColUpdate 1", "BeforeUpdate",
                                QStringLiteral("Validate %1 1").arg(ui::DataActionBookmark), "AfterUpdate"}));
    EXPECT_TRUE(prompts.records().isEmpty());
}

// A date typed into a date cell with a two-digit year or dashes is taken whole: the cell's checks
// read the completed date and the row is written without a conversion error.
TEST_F(ControlsFixture, TypedDatesInDateCellsAreTakenWhole)
{
    grid->columns().add("Date", "d", 1200);
    grid->columns().add("Masked Date", "d", 1200)->setEditMask("##/##/####");
    dat->refresh();
    QStringList checked;
    testsupport::GridAnswers answers(*grid);
    answers.colUpdate = [&](int col, const QVariant&) {
        checked << grid->column(col)->text();
        return ui::Answer::GoOn;
    };
    ASSERT_TRUE(testsupport::editCell(*grid, 1, "Date", "01/05/23"));
    ASSERT_TRUE(grid->setRow(2));
    EXPECT_EQ(stored("d", "AC200").toString(), "2023-01-05");
    ASSERT_TRUE(testsupport::editCell(*grid, 2, "Masked Date", "07/04/80"));
    ASSERT_TRUE(grid->setRow(3));
    EXPECT_EQ(stored("d", "BX001").toString(), "2080-07-04");
    ASSERT_TRUE(testsupport::editCell(*grid, 3, "Date", "3-15-2004"));
    ASSERT_TRUE(grid->setRow(0));
    EXPECT_EQ(stored("d", "CA001").toString(), "2004-03-15");
    // A text column takes the text as typed.
    ASSERT_TRUE(testsupport::editCell(*grid, 0, "Name", "1/5/23"));
    ASSERT_TRUE(grid->setRow(1));
    EXPECT_EQ(stored("name", "AB123").toString(), "1/5/23");
    EXPECT_EQ(checked, (QStringList{"01/05/2023", "07/04/2080", "03/15/2004", "1/5/23"}));
    EXPECT_TRUE(prompts.records().isEmpty());
}

TEST_F(ControlsFixture, CancelledChecksKeepTheRowPendingWithoutAnError)
{
    int errors = 0;
    int cancels = 0;
    testsupport::GridAnswers answers(*grid);
    answers.failure = [&](int) {
        ++errors;
        return ui::kDataErrContinue;
    };
    testsupport::DataAnswers datAnswers(*dat);
    datAnswers.failure = [&](int, int) {
        ++errors;
        return ui::kDataErrContinue;
    };
    QObject::connect(dat.get(), &ui::DataControl::actionCancelled, [&] { ++cancels; });

    // A refused column keeps the cell in edit with the typed text.
    answers.colUpdate = [](int, const QVariant&) { return ui::Answer::Cancel; };
    EXPECT_FALSE(testsupport::editCell(*grid, 0, "Name", "Nope"));
    EXPECT_TRUE(grid->cellEdit().active());
    EXPECT_EQ(grid->cellEdit().text(), "Nope");
    EXPECT_FALSE(grid->setRow(1));
    EXPECT_EQ(grid->row(), 0);
    answers.colUpdate = nullptr;
    ASSERT_TRUE(grid->cellEdit().end());

    // Validate cancels the save: the move is cancelled and the row stays pending with its edit.
    datAnswers.validation = [](int, bool save) { return ui::Validation{ui::DataActionCancel, save}; };
    EXPECT_FALSE(grid->setRow(1));
    EXPECT_FALSE(grid->rowEdit()->commit());
    EXPECT_EQ(grid->row(), 0);
    EXPECT_TRUE(grid->rowEdit()->cellsChanged());
    datAnswers.validation = nullptr;

    // Save = False drops the changes and lets the move go on.
    datAnswers.validation = [](int action, bool) { return ui::Validation{action, false}; };
    EXPECT_TRUE(grid->setRow(1));
    datAnswers.validation = nullptr;
    EXPECT_EQ(stored("name", "AB123").toString(), "Alpha");
    EXPECT_FALSE(grid->rowEdit()->cellsChanged());
    EXPECT_EQ(dat->editMode(), engine::dbEditNone);

    EXPECT_EQ(errors, 0);
    EXPECT_EQ(cancels, 4); // the column twice, the move, the update
    EXPECT_TRUE(prompts.records().isEmpty());
}

// A screen's skip-once flag, set where it refuses a save, is consumed by the cancel itself; a later
// real failure is reported.
TEST_F(ControlsFixture, SkipOnceFlagNeverSwallowsALaterRealError)
{
    bool ignoreNext = false;
    QList<int> reported;
    QObject::connect(dat.get(), &ui::DataControl::actionCancelled, [&] { ignoreNext = false; });
    testsupport::GridAnswers answers(*grid);
    answers.failure = [&](int number) {
        if (ignoreNext)
            ignoreNext = false;
        else
            reported << number;
        return ui::kDataErrContinue;
    };
    bool refuse = false;
    testsupport::DataAnswers datAnswers(*dat);
    datAnswers.validation = [&](int action, bool save) {
        if (refuse && save) {
            ignoreNext = true;
            return ui::Validation{ui::DataActionCancel, false};
        }
        return ui::Validation{action, save};
    };
    ASSERT_TRUE(testsupport::editCell(*grid, 1, "*Code", "AB123"));
    refuse = true;
    EXPECT_FALSE(testsupport::clickCell(*grid, 2, "Name"));
    EXPECT_FALSE(ignoreNext);
    refuse = false;
    EXPECT_FALSE(testsupport::clickCell(*grid, 2, "Name")); // duplicate key
    EXPECT_EQ(reported, QList<int>{ui::kDataErrGrid});
    EXPECT_TRUE(engine.errors().contains(engine::err::DuplicateKey));
    EXPECT_EQ(engine::currentError().number, engine::err::DuplicateKey);
    EXPECT_FALSE(grid->errorText().isEmpty());
    EXPECT_TRUE(grid->rowEdit()->cellsChanged()); // the row stays pending for the user to mend
    EXPECT_EQ(grid->row(), 1);
}

TEST_F(ControlsFixture, CodePathThrowsTheEngineNumberAndRaisesNoEvent)
{
    int events = 0;
    testsupport::GridAnswers answers(*grid);
    answers.failure = [&](int) {
        ++events;
        return ui::kDataErrDisplay;
    };
    testsupport::DataAnswers datAnswers(*dat);
    datAnswers.failure = [&](int, int response) {
        ++events;
        return response;
    };
    ASSERT_TRUE(testsupport::editCell(*grid, 1, "*Code", "AB123"));
    try {
        grid->rowEdit()->commit();
        FAIL() << "no error";
    } catch (const engine::RaisedError& e) {
        EXPECT_EQ(e.number(), engine::err::DuplicateKey);
    }
    EXPECT_EQ(events, 0);
    EXPECT_EQ(engine::currentError().number, engine::err::DuplicateKey);
}

TEST_F(ControlsFixture, AddNewRowAddsUndoesAndCounts)
{
    EXPECT_EQ(grid->dataRowCount(), 4);
    EXPECT_EQ(grid->model()->rowCount(), 5);
    int inserts = 0;
    testsupport::GridAnswers answers(*grid);
    answers.insert = [&] {
        ++inserts;
        return ui::Answer::GoOn;
    };

    ASSERT_TRUE(grid->goToAddNewRow());
    EXPECT_TRUE(grid->onAddNewRow());
    EXPECT_FALSE(grid->rowEdit()->isAdding());
    ASSERT_TRUE(testsupport::editCell(*grid, 4, "*Code", "ZZ999"));
    EXPECT_TRUE(grid->rowEdit()->isAdding());
    EXPECT_EQ(dat->editMode(), engine::dbEditAdd);
    grid->rowEdit()->dropCells(); // undo: the new row disappears
    EXPECT_EQ(dat->editMode(), engine::dbEditNone);
    EXPECT_EQ(grid->cellText(4, "*Code"), "");

    ASSERT_TRUE(testsupport::editCell(*grid, 4, "*Code", "ZZ999"));
    grid->rowEdit()->setCell(grid->columns().column("Name")->index(), "Omega");
    ASSERT_TRUE(grid->rowEdit()->commit());
    EXPECT_EQ(stored("name", "ZZ999").toString(), "Omega");
    EXPECT_EQ(grid->dataRowCount(), 5);
    EXPECT_EQ(grid->row(), 4); // the new record is current
    EXPECT_EQ(grid->cellText(4, "*Code"), "ZZ999");
    EXPECT_EQ(inserts, 2);
    EXPECT_EQ(count(), 5);
}

TEST_F(ControlsFixture, DeleteKeyDeletesSelectedRowsAfterBeforeDelete)
{
    bool refuse = true;
    int after = 0;
    testsupport::GridAnswers answers(*grid);
    answers.remove = [&] { return testsupport::cancelIf(refuse); };
    QObject::connect(grid.get(), &ui::RecordGrid::afterDelete, [&] { ++after; });
    testsupport::typeKeys(*grid, "{Del}"); // nothing selected: nothing happens
    EXPECT_EQ(count(), 4);
    ASSERT_TRUE(grid->selection().selectRows({2}));
    testsupport::typeKeys(*grid, "{Del}");
    EXPECT_EQ(count(), 4);
    refuse = false;
    testsupport::typeKeys(*grid, "{Del}");
    EXPECT_EQ(count(), 3);
    EXPECT_TRUE(stored("code", "BX001").isNull());
    EXPECT_EQ(grid->dataRowCount(), 3);
    EXPECT_TRUE(grid->selection().bookmarks().isEmpty());
    EXPECT_EQ(grid->cellText(2, "*Code"), "CA001");
    EXPECT_EQ(after, 1);
}

// On the new row the user points at the new row: the stored row selected before the move is not
// deleted for it, by the Del key or by code, though nothing before the delete refused it; the
// untouched new row goes instead.
TEST_F(ControlsFixture, TheNewRowDeletesNoStoredRowSelectedBeforeIt)
{
    int before = 0;
    testsupport::GridAnswers answers(*grid);
    answers.remove = [&] {
        ++before;
        return ui::Answer::GoOn;
    };
    ASSERT_TRUE(grid->selection().selectRows({1}));
    ASSERT_TRUE(grid->goToAddNewRow());
    testsupport::typeKeys(*grid, "{Del}");
    EXPECT_FALSE(grid->onAddNewRow());
    ASSERT_TRUE(grid->goToAddNewRow());
    EXPECT_FALSE(grid->deleteSelected());
    EXPECT_FALSE(grid->onAddNewRow());
    EXPECT_EQ(before, 2);
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(stored("code", "AC200").toString(), "AC200");
}

TEST_F(ControlsFixture, SelectionChangeCanBeReducedOrRefused)
{
    // The screens keep one selected row: the last one selected, which becomes current.
    testsupport::GridAnswers answers(*grid);
    answers.selection = [&] {
        if (grid->rowEdit()->cellsChanged())
            return ui::Answer::Cancel;
        while (grid->selection().bookmarks().size() > 1)
            grid->selection().removeAt(0);
        grid->setBookmark(grid->selection().bookmarks().value(0));
        return ui::Answer::GoOn;
    };
    ASSERT_TRUE(grid->selection().selectRows({0}));
    ASSERT_TRUE(grid->selection().selectRows({3}, true));
    EXPECT_EQ(grid->selection().bookmarks().size(), 1);
    EXPECT_EQ(grid->row(), 3);
    ASSERT_TRUE(testsupport::editCell(*grid, 3, "Name", "Changed"));
    EXPECT_FALSE(grid->selection().selectRows({1}));
    EXPECT_EQ(grid->selection().bookmarks().size(), 1);
    EXPECT_TRUE(grid->selection().contains(3));
    // The refusal holds for a selection made in the view's selection model as well, which then
    // shows the rows that stand.
    grid->selectionModel()->select(grid->model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(grid->selection().contains(3));
    EXPECT_FALSE(grid->selection().contains(1));
    ASSERT_EQ(grid->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(grid->selectionModel()->selectedRows().value(0).row(), 3);
}

// Clicks on the row selectors: alone one row, which becomes the anchor; Shift the block from the
// anchor to the row clicked, beside the rows selected before the anchor (a second Shift+click
// replaces the block); Ctrl adds or removes one row and becomes the anchor.
TEST_F(ControlsFixture, RowSelectorsSelectABlockWithShiftAndOneRowWithCtrl)
{
    grid->resize(700, 300);
    grid->show();
    QApplication::setActiveWindow(grid.get());
    ASSERT_EQ(grid->dataRowCount(), 4);
    int changes = 0;
    testsupport::GridAnswers answers(*grid);
    answers.selection = [&] {
        ++changes;
        return ui::Answer::GoOn;
    };
    const struct {
        int row;
        Qt::KeyboardModifiers keys;
        QList<int> selected; // in the order selected
    } clicks[] = {
        {1, Qt::NoModifier, {1}},
        {3, Qt::ShiftModifier, {1, 2, 3}},
        {0, Qt::ShiftModifier, {1, 0}},
        {3, Qt::ControlModifier, {1, 0, 3}},
        {2, Qt::ShiftModifier, {1, 0, 3, 2}},
        {0, Qt::ControlModifier, {1, 3, 2}},
        {1, Qt::ShiftModifier, {1, 3, 2, 0}},
        {3, Qt::ControlModifier, {1, 2, 0}},
        {2, Qt::NoModifier, {2}},
        {0, Qt::ShiftModifier | Qt::ControlModifier, {2, 1, 0}},
    };
    QHeaderView* selectors = grid->verticalHeader();
    for (const auto& c : clicks) {
        SCOPED_TRACE(QStringLiteral("%1%2row %3")
                         .arg(c.keys & Qt::ShiftModifier ? "Shift+" : "", c.keys & Qt::ControlModifier ? "Ctrl+" : "")
                         .arg(c.row)
                         .toStdString());
        const QPoint at(selectors->width() / 2, selectors->sectionViewportPosition(c.row) + selectors->sectionSize(c.row) / 2);
        const int before = changes;
        QTest::mouseClick(selectors->viewport(), Qt::LeftButton, c.keys, at);
        EXPECT_EQ(changes, before + 1);
        QList<int> rows;
        for (const engine::Bookmark& b : grid->selection().bookmarks())
            rows << grid->model()->rowOfBookmark(b);
        EXPECT_EQ(rows, c.selected);
        EXPECT_EQ(grid->selectionModel()->selectedRows().size(), c.selected.size());
    }
}

// A user scrolls away from the current row and clicks, Ctrl+clicks or Shift+clicks a selector in sight: the
// rows stay where the user sees them, so the next click lands on the row aimed at.
TEST_F(ControlsFixture, ASelectorClickedAwayFromTheCurrentRowLeavesTheRowsWhereTheyStand)
{
    for (int i = 0; i < 60; ++i)
        db.execute(platform::engine::SqlFragment("INSERT INTO tbl_codes (code, name) VALUES (?, ?)",
                                                 {QStringLiteral("Z%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Row %1").arg(i)}));
    dat->refresh();
    grid->resize(700, 300);
    grid->show();
    QApplication::setActiveWindow(grid.get());
    QHeaderView* selectors = grid->verticalHeader();
    auto clickSelector = [&](int row, Qt::KeyboardModifiers keys) {
        const QPoint at(selectors->width() / 2, selectors->sectionViewportPosition(row) + selectors->sectionSize(row) / 2);
        ASSERT_TRUE(selectors->viewport()->rect().contains(at)) << "row " << row << " in sight";
        QTest::mouseClick(selectors->viewport(), Qt::LeftButton, keys, at);
    };
    const struct {
        const char* name;
        int first;      // clicked plain, then scrolled out of sight
        int scrolledTo; // the top row after the wheel
        Qt::KeyboardModifiers keys;
    } cases[] = {
        {"plain, current above", 1, 35, Qt::NoModifier},
        {"Ctrl, current above", 1, 35, Qt::ControlModifier},
        {"Shift, current above", 1, 35, Qt::ShiftModifier},
        {"Ctrl, current below", 55, 20, Qt::ControlModifier},
        {"Shift, current below", 55, 20, Qt::ShiftModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid->verticalScrollBar()->setValue(c.first > 30 ? c.first - 2 : 0);
        clickSelector(c.first, Qt::NoModifier);
        grid->verticalScrollBar()->setValue(c.scrolledTo);
        QCoreApplication::processEvents();
        const int target = c.scrolledTo + 3;
        const int y = selectors->sectionViewportPosition(target);
        clickSelector(target, c.keys);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->verticalScrollBar()->value(), c.scrolledTo);
        EXPECT_EQ(selectors->sectionViewportPosition(target), y);
        QList<int> rows;
        for (const engine::Bookmark& b : grid->selection().bookmarks())
            rows << grid->model()->rowOfBookmark(b);
        EXPECT_TRUE(rows.contains(target));
    }
}

// The same with the focus in a box beside the grid: a click on a cell in sight after the wheel moved
// the rows leaves them where they stand, so a double-click writes into the row aimed at.
TEST_F(ControlsFixture, ACellClickedFromAnotherControlLeavesTheRowsWhereTheyStand)
{
    for (int i = 0; i < 60; ++i)
        db.execute(platform::engine::SqlFragment("INSERT INTO tbl_codes (code, name) VALUES (?, ?)",
                                                 {QStringLiteral("Z%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Row %1").arg(i)}));
    dat->refresh();
    auto* box = new QLineEdit;
    GridInWindow shown(grid.get(), {box});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    shown.window.resize(260, 400); // the Kind column cut off at the right
    QCoreApplication::processEvents();
    const struct {
        const char* name;
        int first;
        int scrolledTo;
    } cases[] = {{"current above", 1, 35}, {"current below", 55, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(grid->setCurrentCell(c.first, 1));
        box->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        grid->verticalScrollBar()->setValue(c.scrolledTo);
        QCoreApplication::processEvents();
        const int target = c.scrolledTo + 3;
        const QRect cell = grid->visualRect(grid->model()->index(target, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->verticalScrollBar()->value(), c.scrolledTo);
        EXPECT_EQ(grid->row(), target);
        // A column cut off at the grid's side: the rows scroll sideways only.
        ASSERT_TRUE(grid->setCurrentCell(c.first, 1));
        box->setFocus(Qt::MouseFocusReason);
        grid->horizontalScrollBar()->setValue(0);
        grid->verticalScrollBar()->setValue(c.scrolledTo);
        QCoreApplication::processEvents();
        const QModelIndex cutOff = grid->model()->index(target, 2);
        const QRect part = grid->visualRect(cutOff).intersected(grid->viewport()->rect());
        ASSERT_FALSE(part.isEmpty());
        ASSERT_LT(part.width(), grid->visualRect(cutOff).width()) << "the column is cut off";
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, part.center());
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->verticalScrollBar()->value(), c.scrolledTo);
        EXPECT_EQ(grid->row(), target);
    }
}

// Rows selected side by side reach the view as one range each run: the view asks every range at
// each paint, and thousands of one-row ranges made a crew's grid take seconds to paint.
TEST_F(ControlsFixture, NeighbouringSelectedRowsShowAsOneRange)
{
    grid->resize(700, 300);
    grid->show();
    ASSERT_EQ(grid->dataRowCount(), 4);
    const struct {
        QList<int> rows;
        qsizetype ranges;
    } cases[] = {{{0, 1, 2, 3}, 1}, {{3, 0, 1}, 2}, {{2}, 1}, {{0, 2}, 2}};
    for (const auto& c : cases) {
        grid->selection().selectRows(c.rows);
        EXPECT_EQ(grid->selectionModel()->selection().size(), c.ranges);
        EXPECT_EQ(grid->selectionModel()->selectedRows().size(), c.rows.size());
    }
}

// The selection cleared or replaced by the program (a search clearing it, rows selected by code or
// through the view) or by anything but a row selector: the anchor and the rows kept beside it are
// forgotten, so Shift+click selects its own row alone and brings back no row the program took out.
TEST_F(ControlsFixture, RowSelectorsForgetTheAnchorOnceTheProgramChangedTheSelection)
{
    grid->resize(700, 300);
    grid->show();
    QApplication::setActiveWindow(grid.get());
    ASSERT_EQ(grid->dataRowCount(), 4);
    QHeaderView* selectors = grid->verticalHeader();
    auto clickSelector = [&](int row, Qt::KeyboardModifiers keys) {
        const QPoint at(selectors->width() / 2, selectors->sectionViewportPosition(row) + selectors->sectionSize(row) / 2);
        QTest::mouseClick(selectors->viewport(), Qt::LeftButton, keys, at);
    };
    auto selectedRows = [&] {
        QList<int> rows;
        for (const engine::Bookmark& b : grid->selection().bookmarks())
            rows << grid->model()->rowOfBookmark(b);
        return rows;
    };
    const struct {
        const char* name;
        std::function<void()> change;
        QList<int> afterShiftClickOn3;
    } cases[] = {
        {"cleared by the program", [&] { grid->selection().clear(); }, {3}},
        {"emptied one by one",
         [&] {
             while (!grid->selection().bookmarks().isEmpty())
                 grid->selection().removeAt(0);
         },
         {3}},
        {"replaced by rows selected in code", [&] { grid->selection().selectRows({1}); }, {3}},
        {"a row added by code", [&] { grid->selection().add(grid->model()->bookmarkAt(1)); }, {3}},
        {"replaced through the view's selection model",
         [&] { grid->selectionModel()->select(grid->model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows); },
         {3}},
        {"left as the selectors made it", [] {}, {0, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid->selection().clear();
        clickSelector(0, Qt::NoModifier);
        clickSelector(2, Qt::ControlModifier);
        ASSERT_EQ(selectedRows(), QList<int>({0, 2}));
        c.change();
        clickSelector(3, Qt::ShiftModifier);
        EXPECT_EQ(selectedRows(), c.afterShiftClickOn3);
        // The row clicked is the new anchor.
        clickSelector(1, Qt::ShiftModifier);
        EXPECT_EQ(selectedRows(), c.afterShiftClickOn3 == QList<int>({3}) ? QList<int>({3, 2, 1}) : QList<int>({0, 2, 1}));
    }
}

TEST_F(ControlsFixture, WriteConflictWithAnotherConnection)
{
    ASSERT_TRUE(testsupport::editCell(*grid, 1, "Name", "Mine"));
    engine::Database theirs = engine.openDatabase(file);
    theirs.execute(engine::SqlFragment("UPDATE tbl_codes SET name = ? WHERE code = ?", {"Theirs", "AC200"}));

    int reported = 0;
    testsupport::GridAnswers answers(*grid);
    answers.failure = [&](int number) {
        reported = number;
        return ui::kDataErrContinue;
    };
    EXPECT_FALSE(testsupport::clickCell(*grid, 2, "Name"));
    EXPECT_EQ(reported, ui::kDataErrGrid);
    EXPECT_TRUE(engine.errors().contains(engine::err::WriteConflict));
    EXPECT_EQ(stored("name", "AC200").toString(), "Theirs");
    // The screens' handler refreshes the data control: the other user's value shows.
    dat->refresh();
    EXPECT_EQ(grid->cellText(1, "Name"), "Theirs");
    EXPECT_FALSE(grid->rowEdit()->cellsChanged());
}

// What the grid showed of a row is what its delete compares with: another connection's change made
// after the grid painted the row (before the Del key, or while its question is open) is refused with
// the engine's conflict through the grid's error event, nothing deleted; several selected rows go
// all together or, one of them changed, none. Unchanged rows go as before.
TEST_F(ControlsFixture, ARowChangedElsewhereSinceTheGridShowedItIsNotDeleted)
{
    struct Case {
        const char* name;
        QList<int> selected;
        const char* elsewhere; // after the grid painted the rows
        bool whileAsked;       // in BeforeDelete, else before the rows are selected
        bool refused;
        const char* left;
    };
    const Case cases[] = {
        {"one row, changed before it was selected", {1}, "UPDATE tbl_codes SET n = 20 WHERE code = 'AC200'", false, true,
         "AB123 AC200 BX001 CA001"},
        {"one row, changed while asked", {1}, "UPDATE tbl_codes SET name = 'BETA' WHERE code = 'AC200'", true, true,
         "AB123 AC200 BX001 CA001"},
        {"several, the last one changed", {0, 1, 3}, "UPDATE tbl_codes SET kind = NULL WHERE code = 'CA001'", true, true,
         "AB123 AC200 BX001 CA001"},
        {"several, the first one changed before", {0, 1, 3}, "UPDATE tbl_codes SET d = '2004-03-16' WHERE code = 'AB123'", false,
         true, "AB123 AC200 BX001 CA001"},
        {"several, another row changed", {0, 1, 3}, "UPDATE tbl_codes SET kind = 'XX' WHERE code = 'BX001'", true, false, "BX001"},
        {"one row, unchanged", {1}, "", false, false, "AB123 BX001 CA001"},
    };
    engine::Database theirs = engine.openDatabase(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.execute("DELETE FROM tbl_codes");
        db.executeScript(QString::fromUtf8(kSchema).section(QLatin1Char(';'), 1));
        dat->refresh();
        GridInWindow shown(grid.get(), {});
        QCoreApplication::processEvents();
        grid->grab(); // every row painted whole
        if (!c.whileAsked && *c.elsewhere)
            theirs.execute(engine::SqlFragment(c.elsewhere));
        grid->selection().clear();
        ASSERT_TRUE(grid->selection().selectRows(c.selected));
        int reported = 0;
        testsupport::GridAnswers answers(*grid);
        answers.remove = [&] {
            if (c.whileAsked && *c.elsewhere)
                theirs.execute(engine::SqlFragment(c.elsewhere));
            return ui::Answer::GoOn;
        };
        answers.failure = [&](int number) {
            reported = number;
            return ui::kDataErrContinue;
        };
        testsupport::typeKeys(*grid, "{Del}");
        EXPECT_EQ(reported, c.refused ? ui::kDataErrGrid : 0);
        EXPECT_EQ(engine.errors().contains(engine::err::WriteConflict), c.refused);
        EXPECT_EQ(db.lookup("SELECT group_concat(code, ' ') FROM (SELECT code FROM tbl_codes ORDER BY code)").toString(),
                  QString::fromLatin1(c.left));
        // The rows read again (as the screens' handler re-reads them) show the other change.
        dat->refresh();
        EXPECT_EQ(grid->dataRowCount(), static_cast<int>(QString::fromLatin1(c.left).split(QLatin1Char(' ')).size()));
        engine.errors().clear();
    }
}

// Selected rows are judged by the values the grid last painted of them: a row changed elsewhere
// and painted again with the change (scrolled back into sight, read again by the grid alone) while
// it stays selected goes with the others; not painted again, the delete is refused, nothing goes.
TEST_F(ControlsFixture, SelectedRowsAreJudgedByWhatTheGridLastPainted)
{
    engine::Database theirs = engine.openDatabase(file);
    for (const bool paintedAgain : {true, false}) {
        SCOPED_TRACE(paintedAgain ? "painted again" : "not painted again");
        db.execute("DELETE FROM tbl_codes");
        db.execute("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 300) "
                   "INSERT INTO tbl_codes (code, name, n) SELECT printf('C%03d', i), 'Name ' || i, i FROM s");
        dat->refresh();
        grid->resize(700, 300);
        grid->show();
        grid->grab();
        grid->selection().clear();
        ASSERT_TRUE(grid->selection().selectRows({1, 2, 3}));
        grid->grab();
        // The current record far below: neither the data control nor the grid holds rows 1-3 now.
        ASSERT_TRUE(dat->moveLast());
        grid->scrollToBottom();
        grid->grab();
        ASSERT_EQ(grid->selection().bookmarks().size(), 3);
        theirs.execute("UPDATE tbl_codes SET name = 'Theirs' WHERE code = 'C003'");
        if (paintedAgain) {
            grid->scrollToTop();
            grid->grab();
        }
        int reported = 0;
        testsupport::GridAnswers answers(*grid);
        answers.remove = [] { return ui::Answer::GoOn; };
        answers.failure = [&](int number) {
            reported = number;
            return ui::kDataErrContinue;
        };
        testsupport::typeKeys(*grid, "{Del}");
        EXPECT_EQ(reported, paintedAgain ? 0 : ui::kDataErrGrid);
        EXPECT_EQ(db.lookup("SELECT count(*) FROM tbl_codes WHERE code IN ('C002', 'C003', 'C004')").toInt(), paintedAgain ? 0 : 3);
        engine.errors().clear();
    }
}

TEST_F(ControlsFixture, ReadOnlyDataControlRefusesEveryWrite)
{
    dat->setReadOnly(true);
    dat->refresh();
    EXPECT_FALSE(grid->model()->hasAddNewRow());
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_FALSE(testsupport::editCell(*grid, 0, "Name", "X"));
    EXPECT_FALSE(grid->goToAddNewRow());
    testsupport::typeKeys(*grid, "Q");
    EXPECT_FALSE(grid->rowEdit()->cellsChanged());
    EXPECT_EQ(prompts.takeBeeps(), 1); // the key refused with a sound, not lost unseen

    // The grid's own delete key.
    ASSERT_TRUE(grid->selection().selectRows({0}));
    testsupport::typeKeys(*grid, "{Del}");
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(prompts.takeBeeps(), 1);

    // Code paths: 3027 from the data control, nothing written.
    auto refused = [&](auto&& f) {
        try {
            f();
        } catch (const engine::RaisedError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(refused([&] { grid->deleteSelected(); }), engine::err::ReadOnly);
    EXPECT_EQ(refused([&] { dat->rowEdit()->deleteRow({}); }), engine::err::ReadOnly);
    EXPECT_EQ(refused([&] { dat->addNew(); }), engine::err::ReadOnly);
    grid->rowEdit()->setCell(grid->columns().column("Name")->index(), "Forced");
    EXPECT_EQ(refused([&] { grid->rowEdit()->commit(); }), engine::err::ReadOnly);
    EXPECT_EQ(stored("name", "AB123").toString(), "Alpha");
    EXPECT_EQ(count(), 4);
}

TEST_F(ControlsFixture, BoundControlsCarryChangedFlagsAndWriteOnMove)
{
    QLineEdit name;
    dat->bindField(&name, "name");
    EXPECT_EQ(name.text(), "Alpha");
    EXPECT_FALSE(dat->boundChanged(&name));
    name.setText("Alpha 2"); // a change made by code counts, as a typed one does
    EXPECT_TRUE(dat->boundChanged(&name));
    EXPECT_TRUE(name.property("DataChanged").toBool());
    EXPECT_EQ(name.property("DataField").toString(), "name");
    EXPECT_EQ(dat->editMode(), engine::dbEditInProgress);
    ASSERT_TRUE(dat->moveNext());
    EXPECT_EQ(stored("name", "AB123").toString(), "Alpha 2");
    EXPECT_EQ(name.text(), "Beta");
    EXPECT_FALSE(dat->boundChanged(&name));

    name.setText("Lost");
    dat->updateControls();
    EXPECT_EQ(name.text(), "Beta");
    EXPECT_EQ(dat->editMode(), engine::dbEditNone);
    EXPECT_EQ(stored("name", "AC200").toString(), "Beta");
}

// A change started on the grid's new row shows the new record in the bound boxes, empty; a value
// then put into a box goes into the new record, and the row shown before keeps its own.
TEST_F(ControlsFixture, BoundBoxesShowTheNewRecordOnceTheGridStartsIt)
{
    QLineEdit kind;
    QLineEdit number;
    dat->bindField(&kind, "kind");
    dat->bindField(&number, "n");
    EXPECT_EQ(kind.text(), "RT");
    ASSERT_TRUE(grid->goToAddNewRow());
    ASSERT_TRUE(testsupport::editCell(*grid, 4, "*Code", "ZZ999"));
    EXPECT_EQ(dat->editMode(), engine::dbEditAdd);
    EXPECT_EQ(kind.text(), "");
    EXPECT_EQ(number.text(), "");
    number.setText("9");
    ASSERT_TRUE(grid->rowEdit()->commit());
    EXPECT_EQ(stored("kind", "ZZ999"), QVariant());
    EXPECT_EQ(stored("n", "ZZ999").toInt(), 9);
    EXPECT_EQ(stored("kind", "AB123").toString(), "RT");
    EXPECT_EQ(stored("n", "AB123").toInt(), 1);
}

// On the grid's new row the bound boxes show the new record before anything is typed, and a value
// put into a box first starts that record: the record current before keeps its own. Undone, nothing
// is written and the boxes show the current record again.
TEST_F(ControlsFixture, BoundBoxesOnTheNewRowStartTheNewRecord)
{
    QLineEdit kind;
    QLineEdit number;
    dat->bindField(&kind, "kind");
    dat->bindField(&number, "n");
    ASSERT_TRUE(grid->goToAddNewRow());
    EXPECT_EQ(kind.text(), "");
    EXPECT_EQ(number.text(), "");
    number.setText("7");
    EXPECT_EQ(dat->editMode(), engine::dbEditAdd);
    dat->updateControls();
    EXPECT_EQ(dat->editMode(), engine::dbEditNone);
    EXPECT_EQ(number.text(), "1");
    EXPECT_EQ(count(), 4);

    ASSERT_TRUE(grid->goToAddNewRow());
    EXPECT_EQ(number.text(), "");
    number.setText("9");
    ASSERT_TRUE(testsupport::editCell(*grid, 4, "*Code", "ZZ999"));
    EXPECT_EQ(number.text(), "9");
    ASSERT_TRUE(grid->rowEdit()->commit());
    EXPECT_EQ(stored("n", "ZZ999").toInt(), 9);
    EXPECT_EQ(stored("n", "AB123").toInt(), 1);
    EXPECT_EQ(stored("kind", "AB123").toString(), "RT");
    EXPECT_EQ(count(), 5);
    ASSERT_TRUE(grid->setRow(0));
    EXPECT_EQ(number.text(), "1");
}

TEST_F(ControlsFixture, DataControlReportsUserFailuresAs6160)
{
    QLineEdit code;
    dat->bindField(&code, "code");
    code.setText("AC200"); // the key of the next row
    QList<int> numbers;
    auto datAnswers = std::make_unique<testsupport::DataAnswers>(*dat);
    datAnswers->failure = [&](int number, int) {
        numbers << number;
        return ui::kDataErrContinue;
    };
    auto* next = dat->findChild<QToolButton*>("cmdNext");
    ASSERT_NE(next, nullptr);
    next->click();
    EXPECT_EQ(numbers, QList<int>{ui::kDataErrDataControl});
    EXPECT_EQ(engine::currentError().number, engine::err::DuplicateKey);
    EXPECT_EQ(dat->position(), 0);
    EXPECT_TRUE(prompts.records().isEmpty());

    // Left at the default response, the control shows its own message.
    datAnswers.reset();
    next->click();
    auto m = prompts.takeNext();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->title, "datCodes");
}

TEST_F(ControlsFixture, NavigationStaysOnTheRecords)
{
    ASSERT_TRUE(dat->moveLast());
    ASSERT_TRUE(dat->moveNext());
    EXPECT_EQ(dat->position(), 3);
    EXPECT_EQ(grid->row(), 3);
    ASSERT_TRUE(dat->moveFirst());
    ASSERT_TRUE(dat->movePrevious());
    EXPECT_EQ(dat->position(), 0);
    EXPECT_EQ(grid->row(), 0);
}

// A press anywhere on the navigation bar raises MouseDown once, before an arrow moves: on an arrow,
// on the caption, on an arrow disabled for want of rows, with the button and the keys held.
TEST_F(ControlsFixture, APressOnTheNavigationBarRaisesMouseDownBeforeTheMove)
{
    dat->setCaption("Codes");
    dat->resize(400, 30);
    dat->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dat.get()));
    struct Press {
        int button;
        int shift;
        int position; // of the data control as the press is told
    };
    QList<Press> presses;
    QObject::connect(dat.get(), &ui::DataControl::mouseDown, [&](int button, int shift, int, int) {
        presses.append({button, shift, dat->position()});
    });
    auto* next = dat->findChild<QToolButton*>("cmdNext");
    auto* caption = dat->findChild<QLabel*>();
    ASSERT_TRUE(next && caption);

    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_EQ(presses.size(), 1);
    EXPECT_EQ(presses[0].button, 1);
    EXPECT_EQ(presses[0].position, 0); // told before the move
    EXPECT_EQ(dat->position(), 1);

    QTest::mouseClick(caption, Qt::RightButton, Qt::ShiftModifier);
    ASSERT_EQ(presses.size(), 2);
    EXPECT_EQ(presses[1].button, 2);
    EXPECT_EQ(presses[1].shift, 1);
    EXPECT_EQ(dat->position(), 1);

    dat->setRecordSource("SELECT * FROM tbl_codes WHERE code = 'none'");
    dat->refresh();
    ASSERT_FALSE(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(presses.size(), 3);
    EXPECT_EQ(presses[2].button, 1);
    EXPECT_EQ(presses[2].shift, 2);
}

TEST_F(ControlsFixture, EmptyRecordSourceLeavesNoRecordset)
{
    dat->setRecordSource({});
    dat->refresh();
    EXPECT_FALSE(dat->hasRecordset());
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_FALSE(testsupport::editCell(*grid, 0, "Name", "X"));
    dat->setRecordSource(engine::SqlFragment("SELECT * FROM tbl_codes WHERE kind = ? ORDER BY code", {"RT"}));
    dat->refresh();
    EXPECT_EQ(grid->dataRowCount(), 2);
    EXPECT_EQ(grid->cellText(1, "*Code"), "CA001");
}

// The same cycle through real key and mouse events on a shown grid, with its editor widget.
TEST_F(ControlsFixture, ShownGridEditsThroughItsEditorWidget)
{
    grid->resize(600, 300);
    grid->show();
    QApplication::setActiveWindow(grid.get());
    grid->setFocus();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(grid->col(), 1);
    EXPECT_FALSE(grid->cellEdit().active()); // moving to a cell opens no edit
    QTest::keyClick(grid.get(), Qt::Key_Z);
    ASSERT_TRUE(grid->cellEdit().active());
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "ed");
    EXPECT_EQ(grid->cellEdit().text(), "zed");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(grid->cellEdit().active());
    EXPECT_TRUE(grid->rowEdit()->cellsChanged());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(3, 0)).center());
    EXPECT_EQ(grid->row(), 3);
    EXPECT_EQ(stored("name", "AC200").toString(), "zed");
}

// Keys typed one by one after a single click on a cell, as a user types: the first key opens the
// editor and every key after it goes on where the last one left off, masked cells included.
TEST_F(ControlsFixture, KeysTypedAfterOneClickAllReachTheCell)
{
    grid->columns().add("Masked Date", "d", 1200)->setEditMask("##/##/####");
    grid->columns().add("Phone", "kind", 1200)->setEditMask("(###) ###-####");
    dat->refresh();
    grid->resize(900, 300);
    grid->show();
    QApplication::setActiveWindow(grid.get());
    struct Case {
        const char* caption;
        int col;
        const char* keys;
        const char* expected;
    };
    const Case cases[] = {
        {"Name", 1, "zed", "zed"},
        {"Masked Date", 4, "01052027", "01/05/2027"},
        {"Masked Date", 4, "01/05/2027", "01/05/2027"},
        {"Phone", 5, "5551234567", "(555) 123-4567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + std::string(" ") + c.keys);
        grid->setFocus();
        ASSERT_TRUE(grid->setRow(0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, c.col)).center());
        ASSERT_EQ(grid->col(), c.col);
        ASSERT_FALSE(grid->cellEdit().active());
        for (const char* k = c.keys; *k; ++k) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClicks(target, QString(QLatin1Char(*k)));
        }
        ASSERT_TRUE(grid->cellEdit().active());
        EXPECT_EQ(grid->cellEdit().text(), c.expected);
        if (auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            EXPECT_EQ(line->text(), c.expected);
        }
        // Selecting all and typing again replaces the whole text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        for (const char* k = c.keys; *k; ++k)
            QTest::keyClicks(QApplication::focusWidget(), QString(QLatin1Char(*k)));
        EXPECT_EQ(grid->cellEdit().text(), c.expected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(grid->cellEdit().active());
        QTest::keyClick(grid.get(), Qt::Key_Escape);
        EXPECT_FALSE(grid->rowEdit()->cellsChanged());
    }
}

// On a display: keys typed after the one that opened a masked cell go on after it, and a refused
// cell is checked once: a box or another window coming to the front takes the focus from its
// still-open editor without checking the cell again; Undo then drops it without a check.
TEST_F(ControlsFixture, ShownGridKeepsTypingAndChecksARefusedCellOnce)
{
    grid->columns().add("Date", "d", 1200)->setEditMask("##/##/####");
    dat->refresh();
    int checks = 0;
    testsupport::GridAnswers answers(*grid);
    answers.colUpdate = [&](int, const QVariant&) {
        ++checks;
        return testsupport::cancelIf(grid->cellEdit().text() == "99/99/2099");
    };
    grid->resize(700, 300);
    grid->show();
    QApplication::setActiveWindow(grid.get());
    grid->setFocus();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 4)).center());
    ASSERT_EQ(grid->col(), 4);
    QTest::keyClick(grid.get(), Qt::Key_9);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(grid->cellEdit().active());
    ASSERT_NE(editor, grid.get());
    QTest::keyClicks(editor, "9/99/2099");
    EXPECT_EQ(grid->cellEdit().text(), "99/99/2099");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(checks, 1);
    ASSERT_TRUE(grid->cellEdit().active()); // refused: the editor stays open

    // A box of the program's own comes to the front, then goes.
    QWidget box;
    box.show();
    QApplication::setActiveWindow(&box);
    QApplication::setActiveWindow(grid.get());
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(grid->cellEdit().active());
    EXPECT_EQ(grid->cellEdit().text(), "99/99/2099");

    grid->rowEdit()->dropCells();
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(grid->cellEdit().active());
    EXPECT_FALSE(grid->rowEdit()->cellsChanged());
    EXPECT_EQ(grid->cellText(0, "Date"), "03/15/2004");
    EXPECT_EQ(stored("d", "AB123").toString(), "2004-03-15");
}

// On a display: typing in a cell and then clicking another control of the window leaves the grid
// from its open editor: the cell is ended, then the grid's LostFocus runs once; a refused cell keeps
// the editor and the focus, and the grid is not left.
TEST_F(ControlsFixture, LeavingFromAnOpenEditorEndsTheCellAndLeavesTheGrid)
{
    GridBesideABox shown(grid.get(), QSize(600, 400));
    ASSERT_TRUE(shown.active());
    QLineEdit* box = shown.box;
    int leaves = 0;
    QObject::connect(grid.get(), &ui::RecordGrid::lostFocus, [&] { ++leaves; });
    testsupport::GridAnswers answers(*grid);
    answers.colUpdate = [&](int, const QVariant&) { return testsupport::cancelIf(grid->cellEdit().text() == "refused"); };
    struct Case {
        const char* typed;
        int leaves;
        bool editorKept;
    };
    const Case cases[] = {{"zed", 1, false}, {"refused", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        leaves = 0;
        grid->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
        QTest::keyClicks(grid.get(), c.typed);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(grid->cellEdit().active());
        ASSERT_NE(editor, grid.get());
        box->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(leaves, c.leaves);
        EXPECT_EQ(grid->cellEdit().active(), c.editorKept);
        EXPECT_EQ(QApplication::focusWidget() == box, !c.editorKept);
        grid->rowEdit()->dropCells();
    }
}

// A grid holding the focus (a workspace's tab with its row pending) takes it back from another control
// of its window before anything of the cell ends: the open cell keeps its edit and the keys typed
// next go on in it; nothing is left. A control the hold lets go to (a search box) leaves the grid.
TEST_F(ControlsFixture, AGridHoldingTheFocusKeepsItsOpenCell)
{
    GridBesideABox shown(grid.get(), QSize(600, 400));
    ASSERT_TRUE(shown.active());
    QLineEdit* box = shown.box;
    bool holds = true;
    grid->setHoldsFocus([&](const QWidget* to) { return holds && to == box; });
    int leaves = 0;
    QObject::connect(grid.get(), &ui::RecordGrid::lostFocus, [&] { ++leaves; });
    grid->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
    QTest::keyClicks(grid.get(), "new");
    ASSERT_TRUE(grid->cellEdit().active());
    box->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(grid->cellEdit().active());
    EXPECT_TRUE(grid->isAncestorOf(QApplication::focusWidget())); // the open cell's editor
    QTest::keyClicks(QApplication::focusWidget(), "er");
    EXPECT_EQ(grid->cellEdit().text(), "newer");
    // The cell ended, the grid keeps the focus itself.
    ASSERT_TRUE(grid->cellEdit().end());
    box->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), grid.get());
    EXPECT_EQ(leaves, 0);
    holds = false;
    box->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(leaves, 1);
    grid->rowEdit()->dropCells();
}

// On a display: a move of the data control from an open cell leaves the keyboard in the grid, on its
// current cell, also when chosen from the window's menu opened by keys (Alt and its letter hand the
// focus to the menu bar while the menu is open): the cell is ended and the row written by the move,
// not by the menu taking the keyboard.
TEST_F(ControlsFixture, AMoveFromAnOpenCellLeavesTheKeyboardInTheGrid)
{
    GridBesideABox shown(grid.get(), QSize(600, 400));
    auto* bar = new QMenuBar(&shown.window);
    shown.window.layout()->setMenuBar(bar);
    QMenu* record = bar->addMenu(QStringLiteral("Rec&ord"));
    QMenu* position = record->addMenu(QStringLiteral("Record &Position"));
    QObject::connect(position->addAction(QStringLiteral("&Next")), &QAction::triggered, [&] { dat->moveNext(); });
    ASSERT_TRUE(shown.active());
    int leaves = 0;
    // Counted as a screen counts the grid's leaving: a menu or another window taking the focus is none.
    QObject::connect(grid.get(), &ui::RecordGrid::lostFocus, [&] {
        if (!ui::focusCrossesWindows(grid.get(), grid->lostFocusReason()))
            ++leaves;
    });
    auto byKeys = [&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
        ASSERT_TRUE(QApplication::activePopupWidget());
        sendKeyAsDelivered(Qt::Key_Right);
        sendKeyAsDelivered(Qt::Key_N);
    };
    struct Case {
        const char* name;
        std::function<void()> move;
    };
    const Case cases[] = {
        {"the data control's next", [&] { dat->moveNext(); }},
        {"the menu by keys", byKeys},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leaves = 0;
        grid->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(grid->setCurrentCell(1, 1));
        const QString typed = QStringLiteral("Moved by %1").arg(QLatin1String(c.name));
        QTest::keyClicks(grid.get(), typed);
        ASSERT_TRUE(grid->cellEdit().active());
        ASSERT_TRUE(grid->isAncestorOf(QApplication::focusWidget())); // the open cell's editor
        c.move();
        QCoreApplication::processEvents();
        EXPECT_EQ(stored("name", "AC200").toString(), typed);
        EXPECT_EQ(grid->row(), 2);
        EXPECT_FALSE(grid->cellEdit().active());
        EXPECT_EQ(QApplication::focusWidget(), grid.get());
        EXPECT_EQ(leaves, 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right); // the keys go on in the grid
        EXPECT_EQ(grid->col(), 2);
    }
}

// On a display: a date cell refused with a warning, by Enter, by a click on another control or by
// a click on another cell of the grid, keeps its editor and the focus, also when the window manager
// gives the activation back only after the box; the corrected date typed next replaces the refused
// one.
TEST_F(ControlsFixture, ARefusedMaskedCellTakesTheCorrectionTypedNext)
{
    grid->columns().add("Date", "d", 1200)->setEditMask("##/##/####");
    dat->refresh();
    GridBesideABox shown(grid.get(), QSize(700, 400));
    ASSERT_TRUE(shown.active());
    QLineEdit* box = shown.box;
    prompts.setBoxesTakeActivation(true);
    testsupport::GridAnswers answers(*grid);
    answers.colUpdate = [&](int, const QVariant&) {
        if (!grid->cellEdit().text().startsWith("13"))
            return ui::Answer::GoOn;
        ui::msgBox("The Date entered must be a valid value.", ui::OKOnly);
        return ui::Answer::Cancel;
    };
    enum class RefusedBy { Enter, ClickOnAnotherControl, ClickOnAnotherCell };
    const struct {
        const char* name;
        RefusedBy refusedBy;
    } cases[] = {{"refused by Enter", RefusedBy::Enter},
                 {"refused by a click on another control", RefusedBy::ClickOnAnotherControl},
                 {"refused by a click on another cell of the grid", RefusedBy::ClickOnAnotherCell}};
    for (const bool late : {false, true}) {
        prompts.setActivationReturnsLate(late);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (late ? ", the activation back late" : ""));
            grid->setFocus(Qt::MouseFocusReason);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 4)).center());
            ASSERT_EQ(grid->col(), 4);
            QTest::keyClicks(grid.get(), "1");
            QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(editor, grid.get());
            QTest::keyClicks(editor, "3452030");
            prompts.answer(ui::OK);
            switch (c.refusedBy) {
            case RefusedBy::Enter: QTest::keyClick(editor, Qt::Key_Return); break;
            case RefusedBy::ClickOnAnotherControl: QTest::mouseClick(box, Qt::LeftButton); break;
            case RefusedBy::ClickOnAnotherCell:
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(grid->model()->index(2, 4)).center());
                break;
            }
            QCoreApplication::processEvents();
            ASSERT_TRUE(prompts.takeNext().has_value());
            ASSERT_TRUE(grid->cellEdit().active());
            EXPECT_EQ(grid->row(), 1);
            ASSERT_EQ(QApplication::focusWidget(), editor);
            typeAsDelivered("12312030");
            EXPECT_EQ(grid->cellEdit().text(), "12/31/2030");
            EXPECT_EQ(prompts.takeBeeps(), 0);
            sendKeyAsDelivered(Qt::Key_Return);
            EXPECT_FALSE(grid->cellEdit().active());
            EXPECT_EQ(grid->cellText(1, "Date"), "12/31/2030");
            grid->rowEdit()->dropCells();
        }
    }
}

// A data control given its database by file name (as a window's load does) opens it at the next
// refresh through the engine's default workspace, sharing a connection already open on that file.
TEST(DataControlDatabaseName, OpensByNameAtRefreshSharingAnOpenConnection)
{
    QTemporaryDir dir;
    engine::DBEngine& dbe = engine::DBEngine::instance();
    const QString shared = dir.filePath("shared.db");
    const QString other = dir.filePath("other.db");
    engine::Database open = dbe.createDatabase(shared);
    open.executeScript("CREATE TABLE t (k TEXT PRIMARY KEY); INSERT INTO t VALUES ('s');");
    engine::Database second = dbe.createDatabase(other);
    second.executeScript("CREATE TABLE t (k TEXT PRIMARY KEY); INSERT INTO t VALUES ('o1'), ('o2');");
    second.close();

    ui::DataControl dat;
    dat.setRecordSource("SELECT * FROM t");
    ASSERT_TRUE(dat.setProperty("DatabaseName", shared));
    EXPECT_FALSE(dat.database().isOpen()); // opened by the refresh, not before
    {
        // The one connection: the control sees what the workspace's transaction has not committed.
        engine::Transaction tx(dbe.defaultWorkspace());
        open.execute(engine::SqlFragment("INSERT INTO t VALUES ('tx')"));
        dat.refresh();
        EXPECT_TRUE(dat.database() == open);
        EXPECT_EQ(dat.recordCount(), 2);
    }

    dat.setDatabaseName(other);
    EXPECT_EQ(dat.recordCount(), 2); // nothing else changes until the refresh
    dat.refresh();
    EXPECT_EQ(dat.recordCount(), 2);
    EXPECT_EQ(dat.recordset().value(0).toString(), "o1");
    EXPECT_EQ(dat.database().name(), QFileInfo(other).absoluteFilePath());

    dat.setDatabaseName(dir.filePath("missing.db"));
    try {
        dat.refresh();
        ADD_FAILURE() << "a missing file opened";
    } catch (const engine::RaisedError& e) {
        EXPECT_EQ(e.number(), engine::err::FileNotFoundDb);
    }
    EXPECT_FALSE(dat.hasRecordset());

    dat.setDatabase(open);
    EXPECT_EQ(dat.property("DatabaseName").toString(), open.name());
}

// No change, no write: a row whose edits equal what is stored (as the field stores them) is not
// written and raises no AfterUpdate; holdsChange says so beforehand, which is what the audit stamps ask.
TEST_F(ControlsFixture, OnlyARowThatHoldsAChangeIsWritten)
{
    QList<bool> holds;
    int afterUpdates = 0;
    testsupport::DataAnswers datAnswers(*dat);
    datAnswers.validation = [&](int action, bool save) {
        if (save)
            holds << dat->holdsChange();
        return ui::Validation{action, save};
    };
    QObject::connect(grid.get(), &ui::RecordGrid::afterUpdate, [&] { ++afterUpdates; });

    ASSERT_TRUE(testsupport::editCell(*grid, 1, "Name", "Beta"));
    grid->rowEdit()->setCell(grid->columns().column("Number")->index(), QStringLiteral("2")); // the number as text: the same number
    ASSERT_TRUE(grid->rowEdit()->commit());
    EXPECT_FALSE(grid->rowEdit()->cellsChanged());
    EXPECT_EQ(dat->editMode(), engine::dbEditNone);
    EXPECT_EQ(afterUpdates, 0);

    ASSERT_TRUE(testsupport::editCell(*grid, 1, "Name", "beta")); // another case is another value
    ASSERT_TRUE(grid->rowEdit()->commit());
    EXPECT_EQ(stored("name", "AC200").toString(), "beta");
    EXPECT_EQ(afterUpdates, 1);

    ASSERT_TRUE(grid->goToAddNewRow()); // a new row always counts
    ASSERT_TRUE(testsupport::editCell(*grid, 4, "*Code", "ZZ999"));
    ASSERT_TRUE(grid->rowEdit()->commit());
    EXPECT_EQ(afterUpdates, 2);

    // Bound controls likewise: a text set back as it was is no change.
    QLineEdit kind;
    dat->bindField(&kind, "kind");
    ASSERT_TRUE(dat->moveFirst());
    kind.setText("XX");
    kind.setText("RT"); // typed away and back
    EXPECT_TRUE(dat->boundChanged(&kind));
    ASSERT_TRUE(dat->update());
    EXPECT_FALSE(dat->dataChanged());
    kind.setText("ST");
    ASSERT_TRUE(dat->update());
    EXPECT_EQ(stored("kind", "AB123").toString(), "ST");
    EXPECT_EQ(holds, (QList<bool>{false, true, true, false, true}));
}

// A write in a transaction takes what the after-update writes with it: a failure there leaves none,
// and the stored row's edit pending as it was (cells and boxes), the row showing what is stored
// beside it. What is shown after the write waits for writeCommitted: it comes once the unit is
// committed and its lock let go, once for each record written, never for a failed write or one with
// nothing to write.
TEST_F(ControlsFixture, WriteInTransactionIsOneUnitWithTheAfterUpdate)
{
    dat->setWriteInTransaction(true);
    QLineEdit kind;
    dat->bindField(&kind, "kind");
    bool fail = true;
    QString readInUnit;
    QObject::connect(grid.get(), &ui::RecordGrid::afterUpdate, [&] {
        readInUnit = dat->recordset().value("kind").toString();
        db.execute("UPDATE tbl_codes SET name = 'Touched' WHERE code = 'CA001'");
        if (fail)
            throw engine::EngineError(3022, QStringLiteral("refused"), QStringLiteral("test"));
    });
    QStringList committed; // per signal: the lock held then, and what is stored
    QObject::connect(dat.get(), &ui::DataControl::writeCommitted, [&] {
        committed << engine::transactionHeldOn() + u'|' + stored("name", "AC200").toString() + u'|' +
                         stored("name", "CA001").toString();
    });
    ASSERT_TRUE(testsupport::editCell(*grid, 1, "Name", "Bravo"));
    kind.setText("XY");
    EXPECT_THROW(grid->rowEdit()->commit(), engine::RaisedError);
    EXPECT_EQ(readInUnit, "XY");
    EXPECT_EQ(stored("name", "AC200").toString(), "Beta");
    EXPECT_EQ(stored("kind", "AC200").toString(), "ST");
    EXPECT_EQ(stored("name", "CA001").toString(), "Delta");
    ui::RowEdit* edit = grid->rowEdit();
    EXPECT_EQ(edit->pending(), ui::RowEdit::Pending::Change);
    EXPECT_EQ(grid->cellText(1, "Name"), "Bravo");
    EXPECT_TRUE(dat->boundChanged(&kind));
    EXPECT_TRUE(kind.property("DataChanged").toBool());
    EXPECT_EQ(kind.text(), "XY");
    EXPECT_EQ(dat->editMode(), engine::dbEditInProgress);
    EXPECT_EQ(dat->recordset().value("kind").toString(), "ST");
    EXPECT_EQ(dat->recordset().value("name").toString(), "Beta");
    EXPECT_TRUE(committed.isEmpty());

    // The same row, written as it stands.
    fail = false;
    ASSERT_TRUE(grid->rowEdit()->commit());
    EXPECT_EQ(stored("kind", "AC200").toString(), "XY");
    EXPECT_EQ(edit->pending(), ui::RowEdit::Pending::Nothing);
    EXPECT_EQ(stored("name", "AC200").toString(), "Bravo");
    EXPECT_EQ(stored("name", "CA001").toString(), "Touched");
    ASSERT_TRUE(testsupport::editCell(*grid, 1, "Name", "Bravo")); // the same again: nothing to write
    ASSERT_TRUE(grid->rowEdit()->commit());
    EXPECT_EQ(committed, (QStringList{QStringLiteral("|Bravo|Touched")}));
}

// A write refused or failed, whatever the cause, leaves the record as the database holds it: the
// recordset read through the data control shows the stored row (nothing, for a new one, which is
// still being added), while what was typed stays pending in the row edit alone, so the retry writes
// it. A stored row and a new one, by each kind of refusal.
class RefusedWrites : public ControlsFixture {
protected:
    void SetUp() override
    {
        engine.setBusyTimeoutMs(200); // a lock held elsewhere refuses at once
        ControlsFixture::SetUp();
    }
};

TEST_F(RefusedWrites, LeaveTheRecordAsStoredAndTheTypedValuesPending)
{
    QLineEdit kind;
    dat->bindField(&kind, "kind");
    bool refuseCheck = false;
    bool failInUnit = false;
    bool failWithRecord = false;
    testsupport::DataAnswers datAnswers(*dat);
    datAnswers.validation = [&](int action, bool save) { return ui::Validation{save && refuseCheck ? ui::DataActionCancel : action, save}; };
    // A row written with the record, then a failure: both go with the unit.
    datAnswers.withRecord = [&](ui::WriteUnit& unit) {
        if (!failWithRecord)
            return;
        unit.database().execute(engine::SqlFragment("INSERT INTO tbl_codes (code, name) VALUES ('DEP01', 'With')"));
        throw engine::EngineError(3022, QStringLiteral("refused"), QStringLiteral("test"));
    };
    QObject::connect(grid.get(), &ui::RecordGrid::afterUpdate, [&] {
        if (failInUnit)
            throw engine::EngineError(3022, QStringLiteral("refused"), QStringLiteral("test"));
    });
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    auto release = qScopeGuard([&] { sqlite3_close(other); });

    struct Refusal {
        const char* name;
        QString code; // typed into the row's code; AB123 is another row's
        QString kind; // typed into the bound box; three letters are one too many
        std::function<void()> arm;
        std::function<void()> disarm;
        bool throws;
    };
    const QList<Refusal> refusals = {
        {"a row check", "ZZ001", "XY", [&] { refuseCheck = true; }, [&] { refuseCheck = false; }, false},
        {"a duplicate key", "AB123", "XY", [] {}, [&] { grid->rowEdit()->setCell(0, QStringLiteral("ZZ001")); }, true},
        {"a value the field cannot take", "ZZ001", "XYZ", [] {}, [&] { kind.setText(QStringLiteral("XY")); }, true},
        {"a lock held by another connection", "ZZ001", "XY",
         [&] { ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK); },
         [&] { ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK); }, true},
        {"a failure inside the write unit",
         "ZZ001",
         "XY",
         [&] {
             dat->setWriteInTransaction(true);
             failInUnit = true;
         },
         [&] { failInUnit = false; },
         true},
        {"a failure of a row written with it",
         "ZZ001",
         "XY",
         [&] {
             dat->setWriteInTransaction(true);
             failWithRecord = true;
         },
         [&] { failWithRecord = false; },
         true},
    };
    for (const bool newRow : {false, true}) {
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(std::string(r.name) + (newRow ? ", a new row" : ", a stored row"));
            dat->setWriteInTransaction(false);
            db.execute("DELETE FROM tbl_codes WHERE code = 'ZZ001'");
            db.execute("INSERT OR REPLACE INTO tbl_codes VALUES ('AC200', 'Beta', 'ST', 2, NULL, 0)");
            dat->refresh();
            const int rows = dat->recordCount();
            const int row = newRow ? rows : 1;
            if (newRow) {
                ASSERT_TRUE(grid->goToAddNewRow());
            }
            ASSERT_TRUE(testsupport::editCell(*grid, row, "*Code", r.code));
            ASSERT_TRUE(testsupport::editCell(*grid, row, "Name", "Bravo"));
            kind.setText(r.kind);
            // A field no cell shows, set from code as a stamp is: written before the box and the cells.
            grid->rowEdit()->setField("d", QDate(2030, 1, 2));
            r.arm();
            bool written = true;
            if (r.throws) {
                EXPECT_THROW(written = grid->rowEdit()->commit(), engine::RaisedError);
            } else {
                EXPECT_FALSE(written = grid->rowEdit()->commit());
            }
            (void)written;

            // The database and the record as the data control reads it: unchanged.
            EXPECT_EQ(count(), 4);
            EXPECT_EQ(stored("name", "AC200").toString(), "Beta");
            EXPECT_EQ(dat->recordCount(), rows);
            const engine::ReadRecordset& rs = dat->recordset();
            EXPECT_EQ(rs.value("code").toString(), newRow ? QString() : QStringLiteral("AC200"));
            EXPECT_EQ(rs.value("name").toString(), newRow ? QString() : QStringLiteral("Beta"));
            EXPECT_EQ(rs.value("kind").toString(), newRow ? QString() : QStringLiteral("ST"));
            EXPECT_TRUE(rs.value("d").isNull());
            // What was typed, pending; a new row is still being added.
            ui::RowEdit* edit = grid->rowEdit();
            EXPECT_EQ(edit->pending(), ui::RowEdit::Pending::Change);
            EXPECT_EQ(dat->editMode(), newRow ? engine::dbEditAdd : engine::dbEditInProgress);
            EXPECT_EQ(grid->onAddNewRow(), newRow);
            EXPECT_EQ(grid->cellText(row, "*Code"), r.code);
            EXPECT_EQ(grid->cellText(row, "Name"), "Bravo");
            EXPECT_EQ(kind.text(), r.kind);
            EXPECT_TRUE(dat->boundChanged(&kind));
            EXPECT_TRUE(dat->holdsChange());

            // The retry writes what is typed (corrected where it was wrong), once.
            r.disarm();
            EXPECT_TRUE(edit->commit());
            EXPECT_EQ(edit->pending(), ui::RowEdit::Pending::Nothing);
            EXPECT_EQ(count(), newRow ? 5 : 4);
            EXPECT_EQ(stored("name", "ZZ001").toString(), "Bravo");
            EXPECT_EQ(stored("kind", "ZZ001").toString(), "XY");
            EXPECT_EQ(stored("d", "ZZ001").toString().left(10), "2030-01-02");
            EXPECT_EQ(stored("name", "AB123").toString(), "Alpha");
            EXPECT_EQ(dat->recordCount(), newRow ? rows + 1 : rows);
        }
    }
}

// The rows that go with a record are written in its unit, whether the record is written or
// deleted: the step runs with the unit's transaction open and what it writes is committed with the
// record, while a write kept for later through the unit (a queued call, a notice after the commit)
// is refused instead of landing outside it. A failure of the step leaves the record as stored and
// nothing of the step's, and is the operation's failure.
TEST_F(ControlsFixture, RowsWrittenWithARecordGoInItsUnitOnly)
{
    const auto numberOf = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const engine::RaisedError& e) {
            return e.number();
        }
        return 0;
    };
    struct Case {
        const char* name;
        std::function<void(ui::WriteUnit&)> testsupport::DataAnswers::*step;
        std::function<bool()> operation;
        QVariant storedAfter; // AC200's name once the operation has gone through
    };
    const QList<Case> cases = {
        {"a write", &testsupport::DataAnswers::withRecord,
         [&] { return testsupport::editCell(*grid, 1, "Name", "Bravo") && grid->rowEdit()->commit(); }, QStringLiteral("Bravo")},
        {"a delete", &testsupport::DataAnswers::withDelete, [&] { return grid->selection().selectRows({1}) && grid->deleteSelected(); }, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.execute("DELETE FROM tbl_codes WHERE code = 'DEP01'");
        db.execute("INSERT OR REPLACE INTO tbl_codes VALUES ('AC200', 'Beta', 'ST', 2, NULL, 0)");
        dat->setWriteInTransaction(true);
        dat->refresh();
        testsupport::DataAnswers datAnswers(*dat);
        QList<bool> unitOpen;
        std::optional<ui::WriteUnit> kept;
        bool fail = true;
        datAnswers.*c.step = [&](ui::WriteUnit& unit) {
            unit.database().execute(engine::SqlFragment("INSERT INTO tbl_codes (code, name) VALUES ('DEP01', 'With')"));
            unitOpen << (unit.isOpen() && !engine::transactionHeldOn().isEmpty());
            kept.emplace(unit);
            if (fail)
                throw engine::EngineError(3022, QStringLiteral("refused"), QStringLiteral("test"));
        };
        // The step fails: neither the record's change nor the step's row is stored.
        EXPECT_THROW(c.operation(), engine::RaisedError);
        EXPECT_EQ(stored("name", "AC200").toString(), "Beta");
        EXPECT_TRUE(stored("name", "DEP01").isNull());
        EXPECT_EQ(count(), 4);
        EXPECT_EQ(dat->recordCount(), 4);

        fail = false;
        grid->rowEdit()->takeBackRecord(ui::RowEdit::Show::Current);
        ASSERT_TRUE(c.operation());
        EXPECT_EQ(unitOpen, (QList<bool>{true, true}));
        EXPECT_EQ(stored("name", "AC200"), c.storedAfter);
        EXPECT_EQ(stored("name", "DEP01").toString(), "With");

        ASSERT_TRUE(kept);
        EXPECT_FALSE(kept->isOpen());
        EXPECT_EQ(numberOf([&] { kept->database().execute(engine::SqlFragment("DELETE FROM tbl_codes WHERE code = 'DEP01'")); }),
                  engine::err::NoTransaction);
        EXPECT_EQ(stored("name", "DEP01").toString(), "With");
    }
    // A unit whose database holds no transaction refuses as well.
    const ui::WriteUnit outside(db);
    EXPECT_FALSE(outside.isOpen());
    EXPECT_EQ(numberOf([&] { outside.database(); }), engine::err::NoTransaction);
}

// Moving onto the row for adding repositions the data control as a move to a stored row does, so
// what follows the current record can show the new row's (nothing).
TEST_F(ControlsFixture, TheNewRowIsARepositionToo)
{
    QList<bool> onNewRow;
    QObject::connect(dat.get(), &ui::DataControl::reposition, [&] { onNewRow << grid->onAddNewRow(); });
    ASSERT_TRUE(grid->setRow(2));
    ASSERT_TRUE(grid->goToAddNewRow());
    ASSERT_TRUE(grid->setCol(1)); // another column of the same row is no reposition
    ASSERT_TRUE(grid->setRow(0));
    EXPECT_EQ(onNewRow, (QList<bool>{false, true, false}));
}

// A default the program gives the new row is written with it but is no change of the user's; an
// edit of that cell, a typed cell or a default given to a stored row is one.
TEST_F(ControlsFixture, ANewRowsDefaultIsWrittenButIsNoChangeOfTheUsers)
{
    ASSERT_TRUE(grid->setRow(1));
    grid->rowEdit()->setDefault(2, "RT"); // on a stored row: an edit
    EXPECT_TRUE(grid->rowEdit()->holdsUserChange());
    grid->rowEdit()->dropCells();

    ASSERT_TRUE(grid->goToAddNewRow());
    grid->rowEdit()->setDefault(2, "RT");
    EXPECT_EQ(grid->rowEdit()->pending(), ui::RowEdit::Pending::Defaults);
    EXPECT_FALSE(grid->rowEdit()->holdsUserChange());
    ASSERT_TRUE(testsupport::editCell(*grid, 4, "Kind", "ST"));
    EXPECT_TRUE(grid->rowEdit()->holdsUserChange());
    grid->rowEdit()->dropCells(); // the defaults go with the row
    ASSERT_TRUE(grid->goToAddNewRow());
    grid->rowEdit()->setCell(grid->columns().column("Kind")->index(), "RT");
    EXPECT_TRUE(grid->rowEdit()->holdsUserChange());
    grid->rowEdit()->dropCells();

    grid->rowEdit()->setDefault(2, "RT");
    ASSERT_TRUE(testsupport::editCell(*grid, 4, "*Code", "ZZ999"));
    EXPECT_TRUE(grid->rowEdit()->holdsUserChange());
    ASSERT_TRUE(grid->rowEdit()->commit());
    EXPECT_EQ(stored("kind", "ZZ999").toString(), "RT");
    EXPECT_FALSE(grid->rowEdit()->holdsUserChange());
}

// A row another workstation deleted, met each way a user meets it: a cell opened on it, a change
// typed before the delete and then written (Update), the grid moved to another row, the row taken
// back (Undo). Each way reports the record deleted once (the grid's Error with its text, or the
// write's own failure before any check of the row) and then shows the rows as stored, the row at
// the same place current: no blank row stays, and nothing is written or added.
TEST_F(ControlsFixture, ARowDeletedElsewhereIsReportedOnceAndLeavesNoBlankRow)
{
    enum class Met { CellOpened, Written, MovedAway, TakenBack };
    for (const Met met : {Met::CellOpened, Met::Written, Met::MovedAway, Met::TakenBack}) {
        SCOPED_TRACE(static_cast<int>(met));
        db.execute("DELETE FROM tbl_codes WHERE code <> 'AB123'");
        db.execute("INSERT INTO tbl_codes (code, name) VALUES ('AC200', 'Beta'), ('BX001', 'Gamma'), ('CA001', 'Delta')");
        dat->refresh();
        int reported = 0;
        testsupport::GridAnswers answers(*grid);
        answers.failure = [&](int number) {
            reported = number;
            EXPECT_EQ(grid->errorText(), "Record is deleted.");
            EXPECT_EQ(grid->dataRowCount(), 4); // reported first, then shown as stored
            return ui::kDataErrContinue;
        };
        int validations = 0;
        testsupport::DataAnswers counting(*dat);
        counting.validation = [&](int action, bool save) {
            ++validations;
            return ui::Validation{action, save};
        };
        engine::Database theirs = engine.openDatabase(file);
        ASSERT_TRUE(grid->setRow(1));
        if (met != Met::CellOpened) {
            ASSERT_TRUE(testsupport::editCell(*grid, 1, "Name", "Mine"));
        }
        validations = 0;
        theirs.execute("DELETE FROM tbl_codes WHERE code = 'AC200'");
        EXPECT_TRUE(dat->recordDeleted());
        switch (met) {
        case Met::CellOpened:
            EXPECT_FALSE(testsupport::typeIntoCell(*grid, 1, "Name", "Mine"));
            EXPECT_EQ(reported, ui::kDataErrGrid);
            break;
        case Met::Written:
            try {
                grid->rowEdit()->commit();
                ADD_FAILURE() << "written";
            } catch (const engine::RaisedError& e) {
                EXPECT_EQ(e.number(), engine::err::RecordDeleted);
            }
            EXPECT_EQ(validations, 0); // no check read the row's blank cells
            dat->refreshIfDeleted();   // as the screens' handler does once it has reported
            break;
        case Met::MovedAway:
            EXPECT_FALSE(testsupport::clickCell(*grid, 2, "Name"));
            EXPECT_EQ(reported, ui::kDataErrGrid);
            EXPECT_EQ(validations, 0);
            break;
        case Met::TakenBack:
            grid->rowEdit()->takeBackRecord(ui::RowEdit::Show::Current);
            EXPECT_EQ(reported, 0);
            break;
        }
        EXPECT_FALSE(dat->recordDeleted());
        EXPECT_EQ(grid->dataRowCount(), 3);
        EXPECT_EQ(grid->row(), 1);
        EXPECT_EQ(grid->cellText(1, "*Code"), "BX001");
        EXPECT_FALSE(grid->rowEdit()->holdsPending());
        EXPECT_EQ(count(), 3);
        EXPECT_EQ(db.lookup("SELECT count(*) FROM tbl_codes WHERE name = 'Mine' OR code = 'AC200'").toInt(), 0);
    }
}

// A row another connection deleted shows as it was shown when a click makes it current (before any
// edit reads it and the grid reports it): not a blank row. The edit then reports it once and the
// rows show as stored.
TEST_F(ControlsFixture, ARowDeletedElsewhereShowsAsShownUntilReported)
{
    int reported = 0;
    testsupport::GridAnswers answers(*grid);
    answers.failure = [&](int number) {
        reported = number;
        return ui::kDataErrContinue;
    };
    auto shown = [&](int row, int col) { return grid->model()->data(grid->model()->index(row, col)).toString(); };
    ASSERT_EQ(shown(1, 0), "AC200");
    ASSERT_EQ(shown(1, 1), "Beta");
    engine::Database theirs = engine.openDatabase(file);
    theirs.execute("DELETE FROM tbl_codes WHERE code = 'AC200'");
    testsupport::clickCell(*grid, 1, "Name");
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(shown(1, 0), "AC200");
    EXPECT_EQ(shown(1, 1), "Beta");
    EXPECT_EQ(shown(0, 1), "Alpha");
    EXPECT_EQ(reported, 0);
    EXPECT_FALSE(testsupport::typeIntoCell(*grid, 1, "Name", "Mine"));
    EXPECT_EQ(reported, ui::kDataErrGrid);
    EXPECT_EQ(grid->dataRowCount(), 3);
    EXPECT_EQ(shown(1, 0), "BX001");
    EXPECT_EQ(count(), 3);
}
