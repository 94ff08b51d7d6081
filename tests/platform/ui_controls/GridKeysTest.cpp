#include "ControlsFixture.h"

#include "platform/ui/GridModel.h"
#include "platform/ui/Prompts.h"
#include "support/ControlAnswers.h"
#include "support/GridAnswers.h"

#include <QApplication>
#include <QBrush>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <set>

using namespace platform;

namespace {

// The fixture's grid shown and active, with the keys going where a display sends them.
void showActive(ui::RecordGrid& grid, QSize size)
{
    grid.resize(size);
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
}

// A key as the window system gives it to the widget with the focus: the grid, or its open cell.
void pressFocused(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

QPoint cellCentre(const ui::RecordGrid& grid, int row, int col) { return grid.visualRect(grid.model()->index(row, col)).center(); }

// The fixture's grid with four columns more, every column an inch wide: wider than the grids shown.
void widenToEightInchColumns(ui::RecordGrid& grid, ui::DataControl& dat)
{
    for (int i = 0; i < 4; ++i)
        grid.columns().add(QStringLiteral("Extra %1").arg(i), QString(), 1440);
    for (int col = 0; col < grid.columnCount(); ++col)
        grid.column(col)->setWidth(1440);
    dat.refresh();
}

} // namespace

// Tab and Shift+Tab go to the next or previous column that takes typing on the row, passing over
// locked and hidden ones, and stay at the last one; a grid where nothing takes typing goes column by
// column, passing over hidden ones. The keys go in as a display gives them (Shift+Tab as Backtab
// and as Tab with Shift), to the grid and to an open cell.
TEST_F(ControlsFixture, TabAndShiftTabStopWhereTypingGoes)
{
    grid->columns().add("Date", "d", 1200);
    dat->refresh();
    showActive(*grid, QSize(900, 300));
    enum Key { Tab, Backtab, ShiftTab };
    struct Case {
        std::set<int> locked;
        std::set<int> hidden;
        bool readOnly;
        int from;
        Key key;
        bool cellOpen; // the key pressed in the open editor of the cell, after typing into it
        int to;
    };
    // Columns: 0 *Code, 1 Name, 2 Kind, 3 Number, 4 Date.
    const Case cases[] = {
        {{2}, {}, false, 1, Tab, false, 3},        // over a locked column
        {{2}, {}, false, 1, Tab, true, 3},         // from an open cell too
        {{2}, {}, false, 3, Backtab, false, 1},    // Shift+Tab back over it
        {{2}, {}, false, 3, ShiftTab, true, 1},    // from an open cell, Shift held on Tab
        {{2}, {}, false, 3, ShiftTab, false, 1},
        {{1, 2}, {3}, false, 0, Tab, false, 4},    // several locked and a hidden one
        {{}, {2}, false, 4, Backtab, false, 3},
        {{}, {2}, false, 3, Backtab, true, 1},     // over a hidden column
        {{4}, {}, false, 3, Tab, false, 3},        // the last column taking typing: stays
        {{4}, {}, false, 3, Tab, true, 3},
        {{}, {}, false, 4, Tab, false, 4},         // the last column
        {{0}, {}, false, 1, Backtab, false, 1},    // the first column taking typing: stays
        {{2}, {}, false, 2, Tab, false, 3},        // standing on a locked cell (a click put it there)
        {{2}, {}, false, 2, Backtab, false, 1},
        {{2}, {}, true, 1, Tab, false, 2},         // nothing takes typing: column by column
        {{2}, {}, true, 3, Backtab, false, 2},
        {{}, {2}, true, 1, Tab, false, 3},         // hidden ones passed over
        {{}, {}, true, 4, Tab, false, 4},
        {{}, {}, true, 0, Backtab, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.from << " key " << c.key << (c.cellOpen ? " in the cell" : "")
                                          << (c.readOnly ? " read-only" : ""));
        for (int col = 0; col < grid->columnCount(); ++col) {
            grid->column(col)->setLocked(c.locked.count(col) > 0);
            grid->column(col)->setVisible(c.hidden.count(col) == 0);
        }
        grid->permissions().setWriteLocked(c.readOnly);
        grid->setFocus();
        ASSERT_TRUE(grid->setCurrentCell(1, c.from));
        if (c.cellOpen) {
            QTest::keyClick(grid.get(), Qt::Key_X);
            ASSERT_TRUE(grid->cellEdit().active());
            ASSERT_NE(QApplication::focusWidget(), grid.get()); // the keys go to the open cell
        }
        if (c.key == Tab)
            pressFocused(Qt::Key_Tab);
        else if (c.key == Backtab)
            pressFocused(Qt::Key_Backtab, Qt::ShiftModifier);
        else
            pressFocused(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(grid->col(), c.to);
        // Tab never leaves the row nor writes it; the cell typed into is ended and kept.
        EXPECT_EQ(grid->row(), 1);
        EXPECT_FALSE(grid->cellEdit().active());
        EXPECT_TRUE(grid->hasFocus());
        EXPECT_EQ(grid->rowEdit()->cellsChanged(), c.cellOpen);
        if (c.cellOpen) {
            EXPECT_EQ(grid->cellText(1, grid->column(c.from)->caption()), "x");
        }
        EXPECT_EQ(stored("name", "AC200").toString(), "Beta");
        grid->rowEdit()->dropCells();
    }
    EXPECT_TRUE(prompts.records().isEmpty());
}

// Values typed cell after cell with Tab between them, a locked column in the way: each goes into
// its own cell, and the row writes both.
TEST_F(ControlsFixture, ValuesTypedWithTabBetweenGoIntoTheirOwnCells)
{
    grid->columns().column("Kind")->setLocked(true);
    showActive(*grid, QSize(900, 300));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(*grid, 1, 0));
    pressFocused(Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "Bravo");
    pressFocused(Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "7");
    pressFocused(Qt::Key_Tab);
    EXPECT_EQ(grid->col(), 3);
    EXPECT_EQ(grid->row(), 1);
    ASSERT_TRUE(grid->setRow(2));
    EXPECT_EQ(stored("name", "AC200").toString(), "Bravo");
    EXPECT_EQ(stored("n", "AC200").toInt(), 7);
    EXPECT_EQ(stored("kind", "AC200").toString(), "ST");
}

// A character typed on a cell that takes no typing (locked, or the grid write-locked) is refused
// with one refusal sound a key, through the sound the program gives; nothing is typed or pending.
TEST_F(ControlsFixture, ACharacterTypedWhereNoTypingGoesIsRefusedWithASound)
{
    grid->columns().column("Kind")->setLocked(true);
    showActive(*grid, QSize(900, 300));
    int sounds = 0;
    struct Case {
        bool readOnly;
        const char* caption;
        bool programSound;
        int sounds;
        int beeps;
    };
    const Case cases[] = {
        {false, "Kind", true, 3, 0},  // locked: the program's sound, once a key
        {false, "Kind", false, 0, 3}, // without one: the platform beep
        {true, "Name", true, 3, 0},   // write-locked: nothing takes typing
        {false, "Name", true, 0, 0},  // a cell that takes typing: typed, no sound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.caption << (c.readOnly ? " read-only" : "") << (c.programSound ? "" : " no sound given"));
        sounds = 0;
        prompts.takeBeeps();
        ui::RecordGrid::setRefusalSound(c.programSound ? std::function<void()>([&sounds] { ++sounds; }) : nullptr);
        grid->permissions().setWriteLocked(c.readOnly);
        grid->setFocus();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(*grid, 2, grid->columns().column(c.caption)->index()));
        ASSERT_EQ(grid->col(), grid->columns().column(c.caption)->index());
        QTest::keyClicks(QApplication::focusWidget(), "abc");
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(prompts.takeBeeps(), c.beeps);
        EXPECT_EQ(grid->rowEdit()->holdsPending(), c.sounds + c.beeps == 0);
        grid->rowEdit()->dropCells();
    }
    ui::RecordGrid::setRefusalSound(nullptr);
    EXPECT_TRUE(prompts.records().isEmpty());
}

// A grid that highlights its current row paints every cell of that row on the highlight colour,
// and the highlight goes with the current row; other grids paint only their selected rows.
TEST_F(ControlsFixture, TheWholeCurrentRowShowsHighlightedWhereTheGridSaysSo)
{
    const QBrush highlight = QApplication::palette().brush(QPalette::Highlight);
    auto highlighted = [&](int row) {
        for (int col = 0; col < grid->columnCount(); ++col) {
            if (grid->model()->data(grid->model()->index(row, col), Qt::BackgroundRole).value<QBrush>() != highlight)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(grid->setRow(1));
    EXPECT_FALSE(highlighted(1));
    grid->setHighlightsCurrentRow(true);
    EXPECT_TRUE(highlighted(1));
    EXPECT_FALSE(highlighted(0));
    ASSERT_TRUE(grid->setRow(3));
    EXPECT_TRUE(highlighted(3));
    EXPECT_FALSE(highlighted(1));
    EXPECT_TRUE(grid->selection().bookmarks().isEmpty()); // a look, not a selection
}

// A grid whose highlight follows the current row keeps it when its rows are read again from the same
// source (a write of the program's own, such as clearing the other default rows): the row the
// program then moves to is highlighted. Rows read from another source start without a highlight.
TEST_F(ControlsFixture, TheSameRowsReadAgainKeepAHighlightThatFollowsTheRow)
{
    grid->selection().setFollowsRow(true);
    ASSERT_TRUE(grid->selection().selectRows({1}));
    dat->refresh();
    ASSERT_TRUE(grid->setRow(2));
    EXPECT_EQ(grid->selection().bookmarks(), QList<engine::Bookmark>{grid->bookmark()});
    EXPECT_TRUE(grid->selection().contains(2));

    dat->setRecordSource("SELECT * FROM tbl_codes WHERE n > 1 ORDER BY code");
    dat->refresh();
    ASSERT_TRUE(grid->setRow(1));
    EXPECT_TRUE(grid->selection().bookmarks().isEmpty());
}

// In a grid whose highlight follows the current row, a save asked for (the row edit's commit:
// Update, leaving the grid) leaves the saved row current and highlighted, whether or not a row was
// highlighted before; a row written by a move starts no highlight, and one kept follows the move.
TEST_F(ControlsFixture, ASaveAskedForHighlightsTheSavedRow)
{
    struct Case {
        const char* name;
        bool follows;
        int highlightedBefore; // -1: none
        std::function<bool(ui::RecordGrid&)> change; // from row 2; false when a step failed
        const char* highlighted;                     // the code of the row highlighted after, or none
    };
    int edits = 0; // each edit a change of the stored name, so that each is written
    auto edit = [&edits](ui::RecordGrid& g) {
        g.rowEdit()->setCell(1, QStringLiteral("Changed %1").arg(++edits));
        return true;
    };
    auto save = [edit](ui::RecordGrid& g) { return edit(g) && g.rowEdit()->commit(); };
    auto moveOn = [edit](ui::RecordGrid& g) { return edit(g) && g.setRow(3); };
    // As Users' Organizations after a default row: the rows read again, the saved row made current.
    auto saveAndReadAgain = [save, this](ui::RecordGrid& g) {
        if (!save(g))
            return false;
        dat->refresh();
        return g.setRow(2);
    };
    auto nothingPending = [](ui::RecordGrid& g) { return g.rowEdit()->commit(); };
    auto addAndSave = [](ui::RecordGrid& g) {
        if (!g.goToAddNewRow())
            return false;
        g.rowEdit()->setCell(0, QStringLiteral("ZZ900"));
        g.rowEdit()->setCell(1, QStringLiteral("Zeta"));
        return g.rowEdit()->commit();
    };
    const Case cases[] = {
        {"a save, a row highlighted before", true, 0, save, "BX001"},
        {"a save, nothing highlighted before", true, -1, save, "BX001"},
        {"a new row saved, nothing highlighted before", true, -1, addAndSave, "ZZ900"},
        {"a save, then the same rows read again", true, -1, saveAndReadAgain, "BX001"},
        {"an Update with nothing pending saves nothing", true, -1, nothingPending, nullptr},
        {"a row written by a move, nothing highlighted before", true, -1, moveOn, nullptr},
        {"a row written by a move, a row highlighted before", true, 0, moveOn, "CA001"},
        {"a save in a grid that keeps the user's selection", false, -1, save, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.execute("DELETE FROM tbl_codes WHERE code = 'ZZ900'");
        grid->selection().clear();
        grid->selection().setFollowsRow(c.follows);
        dat->refresh();
        if (c.highlightedBefore >= 0) {
            ASSERT_TRUE(grid->selection().selectRows({c.highlightedBefore}));
        }
        ASSERT_TRUE(grid->setRow(2));
        ASSERT_TRUE(c.change(*grid));
        EXPECT_FALSE(grid->rowEdit()->holdsPending()); // written
        if (!c.highlighted) {
            EXPECT_TRUE(grid->selection().bookmarks().isEmpty());
            continue;
        }
        EXPECT_EQ(grid->cellText(grid->row(), "*Code"), c.highlighted); // current
        EXPECT_EQ(grid->selection().bookmarks(), QList<engine::Bookmark>{grid->bookmark()});
        EXPECT_TRUE(grid->selection().contains(grid->row()));
    }
    EXPECT_TRUE(prompts.records().isEmpty());
}

// A row written by a move keeps the grid where it stood sideways: the row's check making another
// column current on the way (as a facility check does), or the column left only partly in view,
// does not scroll the grid to that column; the move ends on the cell clicked.
TEST_F(ControlsFixture, ARowWrittenByAMoveKeepsTheGridsHorizontalPosition)
{
    widenToEightInchColumns(*grid, *dat);
    const int last = grid->columnCount() - 1;
    const int width = grid->columnWidth(0);
    testsupport::DataAnswers datAnswers(*dat);
    datAnswers.validation = [&](int action, bool save) {
        if (save)
            grid->setCol(3); // the check makes its column current
        return ui::Validation{action, save};
    };
    // Three columns and a half in view.
    showActive(*grid, QSize(grid->verticalHeader()->width() + 7 * width / 2, 300));
    ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0);
    struct Case {
        const char* name;
        bool pending;
        int standingCol; // the current column before the click, left partly or not at all in view
    };
    const Case cases[] = {{"a changed row", true, 1}, {"nothing pending", false, last}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->setFocus();
        ASSERT_TRUE(grid->setCurrentCell(0, c.standingCol));
        if (c.pending)
            grid->rowEdit()->setCell(1, QStringLiteral("Changed"));
        grid->horizontalScrollBar()->setValue(0); // the user scrolled back to the first columns
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(*grid, 2, 1));
        EXPECT_EQ(grid->row(), 2);
        EXPECT_EQ(grid->col(), 1);
        EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(grid->QTableView::columnAt(1), 0); // the first column still shows at the left
    }
    EXPECT_EQ(stored("name", "AB123").toString(), "Changed");
    EXPECT_TRUE(prompts.records().isEmpty());
}

// Every move off a changed row keeps the grid where the user left it sideways and on the user's
// column: the data control's arrows, its moves from code (the record menu, a search), a click and
// the arrow keys. The row's check makes a column far to the right current on the way and asks a
// question, as a screen's check does: the grid does not move sideways while it is asked either. A
// move the check refuses shows the column it made current.
TEST_F(ControlsFixture, EveryMoveOfAChangedRowKeepsTheGridsHorizontalPositionAndColumn)
{
    widenToEightInchColumns(*grid, *dat);
    const int far = grid->columnCount() - 1;
    bool refuse = false;
    testsupport::DataAnswers datAnswers(*dat);
    datAnswers.validation = [&](int action, bool save) {
        if (!save)
            return ui::Validation{action, save};
        grid->setCol(far); // the check makes its column current
        if (refuse)
            return ui::Validation{ui::DataActionCancel, save};
        ui::msgBox(QStringLiteral("Move everybody?"), ui::YesNo);
        return ui::Validation{action, save};
    };
    showActive(*grid, QSize(grid->verticalHeader()->width() + 7 * grid->columnWidth(0) / 2, 300));
    dat->show();
    ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0);
    const QStringList codes = {"AB123", "AC200", "BX001", "CA001"};
    auto arrow = [&](const char* name) {
        return [&, name] { QTest::mouseClick(dat->findChild<QToolButton*>(QLatin1String(name)), Qt::LeftButton); };
    };
    struct Case {
        const char* name;
        int from;
        std::function<void()> move;
        int to;
    };
    const Case cases[] = {
        {"the next arrow", 1, arrow("cmdNext"), 2},
        {"the previous arrow", 2, arrow("cmdPrevious"), 1},
        {"the first arrow", 2, arrow("cmdFirst"), 0},
        {"the last arrow", 1, arrow("cmdLast"), 3},
        {"the record menu's next", 1, [&] { dat->moveNext(); }, 2},
        {"the record menu's first", 3, [&] { dat->moveFirst(); }, 0},
        {"a search", 0, [&] { dat->moveToBookmark(grid->model()->bookmarkAt(3)); }, 3},
        {"a click on another row", 1, [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(*grid, 2, 1)); }, 2},
        {"the Down key", 1, [&] { pressFocused(Qt::Key_Down); }, 2},
        {"the Up key", 2, [&] { pressFocused(Qt::Key_Up); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->setFocus();
        ASSERT_TRUE(grid->setCurrentCell(c.from, 1));
        const QString changed = QStringLiteral("Changed by %1").arg(QLatin1String(c.name));
        grid->rowEdit()->setCell(1, changed);
        grid->horizontalScrollBar()->setValue(0); // the user scrolled back to the first columns
        int acrossAsked = -1;
        prompts.answer(ui::Yes);
        prompts.whileNextBoxOpen([&] {
            acrossAsked = grid->horizontalScrollBar()->value();
            return QString();
        });
        c.move();
        EXPECT_EQ(stored("name", codes.at(c.from)).toString(), changed);
        EXPECT_EQ(acrossAsked, 0);
        EXPECT_EQ(grid->row(), c.to);
        EXPECT_EQ(grid->col(), 1);
        EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
        EXPECT_FALSE(grid->rowEdit()->holdsPending());
    }
    EXPECT_EQ(prompts.records().size(), std::size(cases));

    refuse = true;
    const Case refused[] = {
        {"the next arrow, refused", 1, arrow("cmdNext"), 1},
        {"a click, refused", 1, [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(*grid, 2, 1)); }, 1},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        grid->setFocus();
        ASSERT_TRUE(grid->setCurrentCell(c.from, 1));
        grid->rowEdit()->setCell(1, QStringLiteral("Refused"));
        grid->horizontalScrollBar()->setValue(0);
        c.move();
        EXPECT_EQ(grid->row(), c.to);
        EXPECT_EQ(grid->col(), far);
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(c.from, far))));
        EXPECT_TRUE(grid->rowEdit()->holdsPending());
        grid->rowEdit()->dropCells();
    }
}

// A cell the user scrolled out of view whose own check refuses it as the user moves off (a click on
// another row, Down, the data control's arrow) shows with the check's message, and stays in view
// with its text for correcting after it; a check that passes leaves the grid where it stood.
TEST_F(ControlsFixture, ARefusedCellScrolledOutOfViewShowsWithItsMessage)
{
    widenToEightInchColumns(*grid, *dat);
    const int far = grid->columnCount() - 1;
    bool refuse = true;
    testsupport::GridAnswers answers(*grid);
    answers.colUpdate = [&](int, const QVariant&) {
        if (!refuse)
            return ui::Answer::GoOn;
        ui::msgBox(QStringLiteral("Start Date CANNOT be greater than End Date."), ui::OKOnly | ui::Exclamation);
        return ui::Answer::Cancel;
    };
    showActive(*grid, QSize(grid->verticalHeader()->width() + 7 * grid->columnWidth(0) / 2, 300));
    dat->show();
    ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0);
    auto inView = [&](int row, int col) {
        return grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(row, col)));
    };
    struct Case {
        const char* name;
        std::function<void()> move;
        bool staysPut; // passed, the move leaves the grid where it stood sideways (Down shows its cell)
    };
    const Case cases[] = {
        {"a click on another row", [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(*grid, 2, 1)); }, true},
        {"the Down key", [&] { pressFocused(Qt::Key_Down); }, false},
        {"the next arrow", [&] { QTest::mouseClick(dat->findChild<QToolButton*>(QStringLiteral("cmdNext")), Qt::LeftButton); }, true},
    };
    for (const bool refused : {true, false}) {
        refuse = refused;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (refused ? ", refused" : ", passed"));
            grid->setFocus();
            ASSERT_TRUE(grid->setCurrentCell(1, far));
            QTest::keyClicks(grid.get(), "typed");
            ASSERT_TRUE(grid->cellEdit().active());
            grid->horizontalScrollBar()->setValue(0); // the user scrolled back to the first columns
            ASSERT_FALSE(inView(1, far));
            bool shown = false;
            if (refused) {
                prompts.answer(ui::OK);
                prompts.whileNextBoxOpen([&] {
                    shown = inView(1, far);
                    return QString();
                });
            }
            c.move();
            if (refused) {
                EXPECT_TRUE(shown);
                EXPECT_EQ(grid->row(), 1);
                EXPECT_EQ(grid->col(), far);
                EXPECT_TRUE(grid->cellEdit().active());
                EXPECT_TRUE(inView(1, far));
                grid->rowEdit()->dropCells();
            } else {
                EXPECT_EQ(grid->row(), 2);
                if (c.staysPut) {
                    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
                }
            }
        }
    }
    EXPECT_EQ(prompts.records().size(), std::size(cases));
}
