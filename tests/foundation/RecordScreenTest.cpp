/*
 * Drives a small record screen over one table through its toolbar handler, menu, grid and
 * keyboard, then checks what reached the table, what is still pending and which message was shown.
 * The fixture creates two rows, a user, a permission and a stopped clock before each test, so a
 * stored row can be compared as one string. A permission has to be set before the screen is
 * loaded, because the load applies it. Answers are queued in the recorder before the action that
 * raises a message, and the message is taken and compared afterwards.
 */
#include "foundation/AppDatabaseFixture.h"
#include "foundation/FormBuilder.h"
#include "foundation/RecordScreen.h"
#include "foundation/RecordValidation.h"
#include "foundation/ScreenFactories.h"
#include "platform/engine/DBEngine.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/PromptRecorder.h"
#include "platform/ui/RecordGrid.h"
#include "support/GridDriver.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

namespace {

namespace eng = platform::engine;
namespace rt = platform::runtime;
namespace ui = platform::ui;

// A record screen over tbl_items (audit prefix "it"): "*Code" is required. Declared in its
// constructor; the framework's load applies the permission, the database and the first refresh.
class frmThings : public zefra::RecordScreen {
public:
    // Where the read-only state is set, when a test sets it by hand: before or after the pair.
    enum class ReadOnly { ByPermission, BeforePair, AfterPair };
    // The two hand-set states use an unguarded screen, so the read-only state can come only from
    // the mSetReadOnly call and not from the permission table.
    explicit frmThings(ReadOnly readOnly = ReadOnly::ByPermission, Flavour flavour = Flavour::Toolbar1, bool withToolbar = true)
        : RecordScreen(readOnly == ReadOnly::ByPermission ? zefra::ScreenGuard::object(QStringLiteral("frmThings"))
                                                          : zefra::ScreenGuard::unguarded())
    {
        // The window title, with its two spaces, comes back in expected texts such as "Zefra
        // Things.datItems -- Duplicate Key", so a change here has to be made there too.
        setObjectName(QStringLiteral("frmThings"));
        setWindowTitle(QStringLiteral("Zefra  Things"));
        using zefra::forms::control;
        // Fills in dat and grid, so it has to run before addPair uses them. The order of the
        // columns fixes the indexes the tests use: 0 for the code, 1 for the name, 2 for the
        // quantity. Name alone is marked for copying, which is what the Duplicate tests rely on.
        zefra::forms::build(this, {
            control(&frmThings::dat, {.name = "datItems", .table = "tbl_items", .source = "SELECT * FROM tbl_items ORDER BY it_code"}),
            control(&frmThings::grid, {.name = "grdtItems", .caption = "&Items", .data = "datItems",
                                       .columns = {{.caption = "*Code", .field = "it_code"},
                                                   {.caption = "Name", .field = "it_name", .copy = true},
                                                   {.caption = "Qty", .field = "it_qty"}}}),
        });
        // At this point neither the toolbar nor the pair exists, so both have to pick up the state
        // when they are made.
        if (readOnly == ReadOnly::BeforePair)
            mSetReadOnly(true);
        // Without a toolbar the screen has no buttons to take tooltips from, the case
        // ThePersonsRefusalNamesTheButtonsItHas needs.
        if (withToolbar)
            mMakeToolbar(ui::RecordTooltips::A, flavour);
        // The prefix ties the pair to the it_created_ and it_modified_ columns, which the save
        // then stamps.
        addPair(dat, grid).msAuditPrefix = QStringLiteral("it");
        if (readOnly == ReadOnly::AfterPair)
            mSetReadOnly(true);
    }
    // Refuses a row whose first column is empty and points mbRefuse at column 0, the column the
    // grid goes to. The text comes from the same helpers the Duplicate test calls for its expected
    // message.
    bool mbIsValid(zefra::GridPair& pair, int sel) override
    {
        // Counted before the check, so a passing row counts as well; a test compares the count to
        // prove that no check ran at all.
        ++validations;
        if ((sel == 0 || sel == 1) && grid->column(0)->text().isEmpty())
            return mbRefuse(pair, 0, zefra::gsMsg_MustEnter(QStringLiteral("*Code")), zefra::gsEditWarning_Title(grid->caption()));
        return true;
    }
    // The screen's own steps around the buttons' verbs: holdBack stops a verb; every mAfterVerb is
    // logged as "<verb>:<ran>".
    bool mbBeforeVerb(Verb verb) override { return verb != holdBack && RecordScreen::mbBeforeVerb(verb); }
    // Runs for a verb that was held back too, with ran false; that is how a test sees that the
    // screen was told.
    void mAfterVerb(Verb verb, bool ran) override
    {
        // The verb is logged as its enum number: a Delete that was stopped gives "2:held", an Add
        // that went through gives "0:ran".
        afterLog << QStringLiteral("%1:%2").arg(static_cast<int>(verb)).arg(ran ? QStringLiteral("ran") : QStringLiteral("held"));
    }
    // The T&oolbar menu's hooks: each record move is logged (and made); holdBackMenu stops a verb.
    void mProcess_mnuTB_DataControl(const QString& vsMove_Action) override
    {
        // Logged first, then handed to the base, which makes the move; without the base call the
        // grid would stay on its row.
        moves << vsMove_Action;
        RecordScreen::mProcess_mnuTB_DataControl(vsMove_Action);
    }
    // Decides on holdBackMenu alone, so holding a menu verb back does not touch the toolbar's
    // holdBack.
    bool mbBeforeMenuVerb(Verb verb) override { return verb != holdBackMenu; }
    using RecordScreen::mbDelete_RefusedPending_Person;
    using RecordScreen::mbRunOwnVerb;
    // Null until the form is built in the constructor.
    ui::DataControl* dat = nullptr;
    ui::RecordGrid* grid = nullptr;
    int validations = 0;
    // While empty it compares unequal to every verb, so nothing is held back unless a test sets
    // it.
    std::optional<Verb> holdBack;
    std::optional<Verb> holdBackMenu;
    QStringList afterLog;
    QStringList moves;
};

// Owns the screen under test and the table behind it. Rows are read back through the database and
// not through the grid, so a test sees what was really stored.
class RecordScreenTest : public AppDatabaseFixture {
protected:
    // The base goes first because the statements below need its open database.
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        // The primary key is what makes a second 'A' or 'B' fail in the database itself, after the
        // screen's own check has passed. Every column but the code accepts NULL.
        sql("CREATE TABLE tbl_items (it_code TEXT(10) COLLATE NOCASE NOT NULL PRIMARY KEY, it_name TEXT(20) COLLATE NOCASE,"
            " it_qty INTEGER, it_created_by TEXT(20) COLLATE NOCASE, it_created_date DATETIME,"
            " it_modified_by TEXT(20) COLLATE NOCASE, it_modified_date DATETIME)");
        // The modified columns are left NULL, and 'old' with a 2001 date marks the created ones,
        // so a test can tell an untouched stamp from a fresh one.
        sql("INSERT INTO tbl_items (it_code, it_name, it_qty, it_created_by, it_created_date) VALUES"
            " ('A', 'Apple', 1, 'old', '2001-01-01 00:00:00'), ('B', 'Bean', 2, 'old', '2001-01-01 00:00:00')");
        // This name is expected in the stamps and in the text of a refused permission.
        zefra::gsUser_Id = QStringLiteral("clerk");
        permission(QStringLiteral("Full"));
        // With the clock stopped, each stamp is exactly 2026-03-04 05:06:07 and can be compared as
        // text.
        rt::Clock::set(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    }
    void TearDown() override
    {
        // The screen goes before the base fixture is torn down, since its data control works on
        // that fixture's database.
        screen.reset();
        rt::Clock::useRealTime();
        // The engine is one shared instance, so errors a test provoked would otherwise still be
        // listed in the next test.
        eng::DBEngine::instance().errors().clear();
        AppDatabaseFixture::TearDown();
    }
    // Replaces the whole global table with one entry for this screen. It has an effect only on
    // screens loaded afterwards, so it is called before open().
    static void permission(const QString& value)
    {
        zefra::gaAGO = {{QStringLiteral("FRMTHINGS"), value, QStringLiteral("None"), QStringLiteral("G"), 1}};
    }
    // Loads the screen without showing it; tests that need focus or visibility call show()
    // themselves. A second call destroys the earlier screen, so a reference kept from the first
    // call must not be used after it.
    frmThings& open()
    {
        screen = std::make_unique<frmThings>();
        screen->ensureLoaded();
        return *screen;
    }
    // Joins the seven columns with '|' so that one comparison covers the row. A NULL name reads
    // "<null>" and the other NULLs read as nothing: the second row starts as
    // "B|Bean|2|old|2001-01-01 00:00:00||".
    QString row(const char* code)
    {
        return zefra::gdbApplication
            .lookup(eng::SqlFragment("SELECT it_code || '|' || coalesce(it_name, '<null>') || '|' || coalesce(it_qty, '') || '|' ||"
                                     " coalesce(it_created_by, '') || '|' || coalesce(it_created_date, '') || '|' ||"
                                     " coalesce(it_modified_by, '') || '|' || coalesce(it_modified_date, '') FROM tbl_items WHERE it_code = ?",
                                     {QString::fromLatin1(code)}))
            .toString();
    }
    int count() { return zefra::gdbApplication.lookup(eng::SqlFragment("SELECT COUNT(*) FROM tbl_items")).toInt(); }
    // Takes the oldest message not yet taken, so calls have to follow the order of the messages.
    // The ASSERT leaves only this helper; the calling test goes on after a missing message.
    void expectMessage(const QString& text, const QString& title)
    {
        auto m = recorder.takeNext();
        ASSERT_TRUE(m.has_value()) << text.toStdString();
        EXPECT_EQ(m->text, text);
        EXPECT_EQ(m->title, title);
    }
    // Calls the toolbar's handler directly, so no mouse event is sent and the focus is not moved
    // by a press. It therefore also reaches verbs whose button is disabled.
    void click(const char* key) { screen->Toolbar_ButtonClick(QLatin1String(key)); }

    std::unique_ptr<frmThings> screen;
};

// The name is edited to an empty string and has to be stored as NULL, hence "<null>" in the
// result. The quantity is never touched. A new row gets both pairs of stamps with the same time.
TEST_F(RecordScreenTest, AddStampsCreatedAndModifiedAndStoresBlanksAsNull)
{
    frmThings& s = open();
    click("Add");
    ASSERT_TRUE(s.grid->onAddNewRow());
    ASSERT_TRUE(testsupport::editCell(*s.grid, s.grid->row(), QStringLiteral("*Code"), QStringLiteral("C")));
    ASSERT_TRUE(testsupport::editCell(*s.grid, s.grid->row(), QStringLiteral("Name"), QString()));
    click("Update");
    EXPECT_EQ(row("C"), QStringLiteral("C|<null>||clerk|2026-03-04 05:06:07|clerk|2026-03-04 05:06:07"));
    EXPECT_EQ(recorder.uncheckedCount(), 0);
}

// Add clicked while another control has the focus (a search box): the grid takes the focus in its
// new row, so the keys typed next go into the row's first editable cell.
TEST_F(RecordScreenTest, AddLeavesTheFocusInTheNewRow)
{
    frmThings& s = open();
    auto* search = new QLineEdit(&s);
    search->setObjectName(QStringLiteral("cbosFind"));
    s.show();
    // Qt reports a focus widget only for the active window, so the window is activated before the
    // focus is set.
    QApplication::setActiveWindow(&s);
    search->setFocus(Qt::MouseFocusReason);
    QToolButton* add = s.toolbar()->toolButton(QStringLiteral("Add"));
    ASSERT_NE(add, nullptr);
    // A real mouse press is used here instead of click(), because what happens to the focus is the
    // point of the test.
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    ASSERT_TRUE(s.grid->onAddNewRow());
    EXPECT_EQ(QApplication::focusWidget(), s.grid);
    // The key goes to whichever widget has the focus. Had Add left it in the search box, the "C"
    // would show up there and the cell would stay empty.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("C"));
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(s.grid->cellEdit().text(), QStringLiteral("C"));
    EXPECT_EQ(s.grid->col(), 0);
}

// Rows are sorted by code, so grid row 1 is 'B'. Its created stamp must still say 'old' and 2001
// after the save.
TEST_F(RecordScreenTest, UpdateStampsModifiedOnly)
{
    frmThings& s = open();
    ASSERT_TRUE(testsupport::editCell(*s.grid, 1, QStringLiteral("Qty"), QStringLiteral("7")));
    EXPECT_TRUE(s.mbPendingChanges());
    click("Update");
    EXPECT_EQ(row("B"), QStringLiteral("B|Bean|7|old|2001-01-01 00:00:00|clerk|2026-03-04 05:06:07"));
    EXPECT_FALSE(s.mbPendingChanges());
}

// A refusal shows its one message; its skip-once flag ends with it, so the next real failure is
// reported.
TEST_F(RecordScreenTest, RefusedSaveShowsOneMessageAndLeavesNoSkipBehind)
{
    frmThings& s = open();
    // The emptied code is stopped by mbIsValid, so this first refusal never reaches the database.
    ASSERT_TRUE(testsupport::editCell(*s.grid, 0, QStringLiteral("*Code"), QString()));
    recorder.answer(ui::OK);
    click("Update");
    expectMessage(QStringLiteral("You must enter a '*Code' value."), QStringLiteral("Items -- Edit Warning"));
    EXPECT_EQ(recorder.uncheckedCount(), 0);
    // If the flag stayed armed, the duplicate key below would be swallowed and its message would
    // not come.
    EXPECT_FALSE(s.target().mError_IgnoreNext.armed());
    EXPECT_TRUE(s.mbPendingChanges());
    // 'B' passes the screen's check because it is not empty, but it collides with the second row,
    // so this time the database refuses.
    ASSERT_TRUE(testsupport::editCell(*s.grid, 0, QStringLiteral("*Code"), QStringLiteral("B")));
    recorder.answer(ui::OK);
    click("Update");
    expectMessage(QStringLiteral("This record already exists."), QStringLiteral("Zefra  Things.datItems -- Duplicate Key"));
    // Still finding a row under 'A' shows that the rename to 'B' was not stored.
    EXPECT_EQ(row("A").left(2), QStringLiteral("A|"));
}

// A new row the database refuses, or whose write unit fails, is still a row being added to every
// check that asks (the data control alone too), with what was typed pending: the retry writes it
// once, stamped as created.
TEST_F(RecordScreenTest, ARefusedNewRowIsStillBeingAdded)
{
    frmThings& s = open();
    bool failInUnit = false;
    // Throws from the grid's after-update signal, a point inside the write unit, so the failure
    // comes after the row's own write has begun. The flag lets the same connection stay quiet for
    // the other case and for the retry.
    QObject::connect(s.grid, &ui::RecordGrid::afterUpdate, [&] {
        if (failInUnit)
            throw eng::EngineError(3317, QStringLiteral("kept"), QStringLiteral("test"));
    });
    // One way for a new row to fail. arm runs after the typing and just before Update; disarm
    // removes the cause so that the second Update can succeed.
    struct Refusal {
        const char* name;
        QString typed;
        ui::MsgResult answer; // the refusal's message
        std::function<void()> arm;
        std::function<void()> disarm;
    };
    // The first case needs no arming, since typing 'A' already collides; its disarm changes the
    // code to 'C' in the row's edit buffer. Both cases therefore end by storing the same row 'C'.
    const QList<Refusal> refusals = {
        {"a duplicate key", QStringLiteral("A"), ui::OK, [] {}, [&] { s.grid->rowEdit()->setCell(0, QStringLiteral("C")); }},
        {"a failure inside the write unit", QStringLiteral("C"), ui::No,
         [&] {
             // Makes the write a transaction, so the error thrown in it also takes the new row
             // back out; the count of 2 after the refusal checks this.
             s.dat->setWriteInTransaction(true);
             failInUnit = true;
         },
         [&] { failInUnit = false; }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        click("Add");
        ASSERT_TRUE(s.grid->onAddNewRow());
        // With two stored rows at 0 and 1, the new row is at index 2 in each round.
        ASSERT_TRUE(testsupport::editCell(*s.grid, 2, QStringLiteral("*Code"), r.typed));
        ASSERT_TRUE(testsupport::editCell(*s.grid, 2, QStringLiteral("Name"), QStringLiteral("Cherry")));
        r.arm();
        // Forgets the messages of the previous round, so the size checks below count this round
        // only.
        recorder.reset();
        recorder.answer(r.answer);
        click("Update");
        EXPECT_EQ(recorder.records().size(), 1);
        EXPECT_EQ(count(), 2);
        // Asked once without a grid and once with it: the data control has to know by itself that
        // a row is being added.
        EXPECT_TRUE(zefra::gbRecord_IsAdding(s.dat, nullptr));
        EXPECT_TRUE(zefra::gbRecord_IsAdding(s.dat, s.grid));
        // The unsaved row is not counted among the records, although its typed name is still in
        // the grid at index 2.
        EXPECT_EQ(s.dat->recordCount(), 2);
        EXPECT_TRUE(s.mbPendingChanges());
        EXPECT_EQ(s.grid->cellText(2, QStringLiteral("Name")), QStringLiteral("Cherry"));

        r.disarm();
        click("Update");
        // Still 1, so the retry brought no further message.
        EXPECT_EQ(recorder.records().size(), 1);
        EXPECT_EQ(count(), 3);
        EXPECT_EQ(row("C"), QStringLiteral("C|Cherry||clerk|2026-03-04 05:06:07|clerk|2026-03-04 05:06:07"));
        // The attempt to add a second 'A' must not have changed the stored one, so its modified
        // stamp is still empty.
        EXPECT_EQ(row("A"), QStringLiteral("A|Apple|1|old|2001-01-01 00:00:00||"));
        EXPECT_FALSE(s.mbPendingChanges());
        // Puts the table and the data control back to two rows, so the next round finds its new
        // row at index 2 again.
        sql("DELETE FROM tbl_items WHERE it_code = 'C'");
        s.dat->setWriteInTransaction(false);
        s.dat->refresh();
    }
}

TEST_F(RecordScreenTest, ButtonsRunTheScreensStepsAroundEachVerbWithoutReplacingTheDispatch)
{
    using Verb = zefra::RecordScreen::Verb;
    frmThings& s = open();
    // A verb held back by the screen does nothing, and the screen is told so.
    s.holdBack = Verb::Delete;
    s.grid->setRow(0);
    click("Delete");
    // No question was asked either: a held verb stops before the delete confirmation.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(recorder.uncheckedCount(), 0);
    // The base's own check before Update still runs: an untouched new row is refused, once.
    s.holdBack.reset();
    // Add leaves the code empty, so the Update after it is refused by the row check although
    // holdBack is now clear.
    click("Add");
    click("Update");
    expectMessage(QStringLiteral("You must enter a '*Code' value."), QStringLiteral("Items -- Edit Warning"));
    EXPECT_EQ(recorder.uncheckedCount(), 0);
    // The verbs' numbers are 2 for Delete, 0 for Add and 1 for Update. The refused Update is
    // logged as held, just like the one the screen stopped itself.
    EXPECT_EQ(s.afterLog, (QStringList{QStringLiteral("2:held"), QStringLiteral("0:ran"), QStringLiteral("1:held")}));
}

TEST_F(RecordScreenTest, TheMenusMovesAndVerbsReachTheScreensHooksWhateverTheItemsAreNamed)
{
    using Verb = zefra::RecordScreen::Verb;
    screen = std::make_unique<frmThings>(frmThings::ReadOnly::ByPermission, zefra::RecordScreen::Flavour::tbDB);
    // The menu is made before the load, as a screen would do in its constructor.
    const ui::RecordToolbarMenu* menu = screen->mMakeToolbarMenu();
    screen->ensureLoaded();
    frmThings& s = *screen;
    // Every item gets the same name, so a dispatch that looked at object names could no longer
    // tell them apart.
    for (QAction* item : menu->menu->findChildren<QAction*>())
        item->setObjectName(QStringLiteral("renamed"));
    menu->last->trigger();
    // Two rows, so the last one is index 1.
    EXPECT_EQ(s.grid->row(), 1);
    menu->first->trigger();
    EXPECT_EQ(s.grid->row(), 0);
    EXPECT_EQ(s.moves, (QStringList{QStringLiteral("MoveLast"), QStringLiteral("MoveFirst")}));
    // The screen holds the menu's Undo back, then lets it run.
    ASSERT_TRUE(testsupport::editCell(*s.grid, 0, QStringLiteral("Name"), QStringLiteral("Apricot")));
    s.holdBackMenu = Verb::Undo;
    // Held back, so the edit is still pending; the same item does the undo once the hold is
    // cleared.
    menu->undo->trigger();
    EXPECT_TRUE(s.mbPendingChanges());
    s.holdBackMenu.reset();
    menu->undo->trigger();
    EXPECT_FALSE(s.mbPendingChanges());
    EXPECT_EQ(s.grid->cellText(0, QStringLiteral("Name")), QStringLiteral("Apple"));
    EXPECT_EQ(recorder.uncheckedCount(), 0);
}

// Undo has two results: a new row disappears without ever being stored, and an edited row goes
// back to its stored text. The count stays 2 through both.
TEST_F(RecordScreenTest, UndoDropsANewRowAndRestoresAnEditedOne)
{
    frmThings& s = open();
    click("Add");
    ASSERT_TRUE(testsupport::editCell(*s.grid, s.grid->row(), QStringLiteral("*Code"), QStringLiteral("Z")));
    click("Undo");
    EXPECT_FALSE(s.mbPendingChanges());
    ASSERT_TRUE(testsupport::editCell(*s.grid, 0, QStringLiteral("Name"), QStringLiteral("Apricot")));
    click("Undo");
    EXPECT_EQ(s.grid->cellText(0, QStringLiteral("Name")), QStringLiteral("Apple"));
    EXPECT_FALSE(s.mbPendingChanges());
    EXPECT_EQ(count(), 2);
}

TEST_F(RecordScreenTest, DeleteAsksFirstAndRefusesWhilePending)
{
    frmThings& s = open();
    // Nothing is selected yet, so Delete only explains itself and the answer is a plain OK.
    recorder.answer(ui::OK);
    click("Delete");
    expectMessage(QStringLiteral("You must select the Record to be Deleted."), QStringLiteral("Delete -- Warning"));
    ASSERT_TRUE(s.grid->selection().selectRows({1}));
    // Answering No must leave the row in place, which the count of 2 confirms.
    recorder.answer(ui::No);
    click("Delete");
    expectMessage(QStringLiteral("Are you sure you want to delete this record?"), QStringLiteral("Zefra"));
    EXPECT_EQ(count(), 2);
    // An edit begun after the selection is not dropped by a delete.
    ASSERT_TRUE(testsupport::editCell(*s.grid, 0, QStringLiteral("Name"), QStringLiteral("Apricot")));
    recorder.answer(ui::OK);
    click("Delete");
    expectMessage(QStringLiteral("'Items' cannot be Deleted while there are pending changes."), QStringLiteral("Delete -- Warning"));
    // The pending edit has to go first, otherwise the selection below would be refused as well.
    click("Undo");
    ASSERT_TRUE(s.grid->selection().selectRows({1}));
    recorder.answer(ui::Yes);
    click("Delete");
    expectMessage(QStringLiteral("Are you sure you want to delete this record?"), QStringLiteral("Zefra"));
    EXPECT_EQ(count(), 1);
    // The grid's own Del key asks too.
    ASSERT_TRUE(s.grid->selection().selectRows({0}));
    recorder.answer(ui::No);
    // Sends the key to the grid itself, a path that does not pass through the toolbar handler.
    testsupport::typeKeys(*s.grid, QStringLiteral("{Del}"));
    expectMessage(QStringLiteral("Are you sure you want to delete this record?"), QStringLiteral("Zefra"));
    EXPECT_EQ(count(), 1);
}

// A person's delete refused while changes are pending is titled from the Delete button and names
// the Undo and Update buttons by their tooltips; a screen without those buttons names them by their
// keys rather than failing.
TEST_F(RecordScreenTest, ThePersonsRefusalNamesTheButtonsItHas)
{
    for (const bool withToolbar : {true, false}) {
        screen = std::make_unique<frmThings>(frmThings::ReadOnly::ByPermission, zefra::RecordScreen::Flavour::tbDB, withToolbar);
        screen->ensureLoaded();
        const zefra::GridPair* pair = screen->pairs().first();
        // With nothing pending there is no refusal and no message, so no answer is queued for this
        // call.
        EXPECT_FALSE(screen->mbDelete_RefusedPending_Person({pair}));
        ASSERT_TRUE(testsupport::editCell(*screen->grid, 0, QStringLiteral("Name"), QStringLiteral("Apricot")));
        recorder.answer(ui::OK);
        EXPECT_TRUE(screen->mbDelete_RefusedPending_Person({pair}));
        // With a toolbar the names are the tooltips 'Undo Changes' and 'Update Current Record';
        // without one they are the keys 'Undo' and 'Update'. The title follows the same rule.
        expectMessage(withToolbar ? QStringLiteral("This Person cannot be Deleted while there are pending changes.  \r\n\r\n"
                                                   "Either 'Undo Changes' or 'Update Current Record' and try again.")
                                  : QStringLiteral("This Person cannot be Deleted while there are pending changes.  \r\n\r\n"
                                                   "Either 'Undo' or 'Update' and try again."),
                      withToolbar ? QStringLiteral("Delete Selected Record -- Warning") : QStringLiteral("Delete -- Warning"));
        // Drops the typed name, so the screen is replaced with nothing pending.
        screen->grid->rowEdit()->dropCells();
    }
}

TEST_F(RecordScreenTest, DuplicateCopiesOnlyTheDeclaredColumnsIntoANewPendingRow)
{
    frmThings& s = open();
    recorder.answer(ui::OK);
    click("Duplicate");
    expectMessage(QStringLiteral("You must select the Record to be Duplicated."), QStringLiteral("Duplicate -- Warning"));
    ASSERT_TRUE(s.grid->selection().selectRows({0}));
    click("Duplicate");
    ASSERT_TRUE(s.grid->onAddNewRow());
    EXPECT_EQ(s.grid->col(), 0);
    // The code stays blank because it is not marked for copying; only "Apple" comes over from the
    // selected row.
    EXPECT_EQ(s.grid->column(0)->text(), QString());
    EXPECT_EQ(s.grid->column(1)->text(), QStringLiteral("Apple"));
    EXPECT_EQ(s.grid->column(2)->text(), QString());
    EXPECT_TRUE(s.mbPendingChanges());
    recorder.answer(ui::OK);
    click("Update");
    // The expected title is built from the caption with its '&', and has to come out as "Items --
    // Edit Warning", without it.
    expectMessage(zefra::gsMsg_MustEnter(QStringLiteral("*Code")), zefra::gsEditWarning_Title(QStringLiteral("&Items")));
    ASSERT_TRUE(testsupport::editCell(*s.grid, s.grid->row(), QStringLiteral("*Code"), QStringLiteral("A2")));
    click("Update");
    EXPECT_EQ(row("A2").left(9), QStringLiteral("A2|Apple|"));
    // Counting from 0, field 3 of the joined row is it_created_by. It has to be the current user
    // and not the 'old' of the copied row.
    EXPECT_EQ(row("A2").section(QLatin1Char('|'), 3, 3), QStringLiteral("clerk"));
}

// The copy set is what the screen declares: nothing by default, never an audit column nor the row's id.
TEST_F(RecordScreenTest, DuplicateCopySetIsTheDeclaredColumnsLessAuditAndIdentity)
{
    frmThings& s = open();
    zefra::GridPair& pair = s.target();
    // Puts an audit column on the grid, so that a case can declare it copyable and see it left out
    // all the same.
    ui::GridColumn* audit = s.grid->columns().add(QStringLiteral("it_created_by"), QStringLiteral("it_created_by"), 1000);
    // The columns marked copyable, the pair's identity field, and the columns expected to be
    // copied.
    struct Case {
        QList<int> declared;
        QString identity;
        QList<int> copied;
    };
    const int a = audit->index();
    // The fourth case shows the identity rule: columns 0, 1 and 2 are declared, "IT_CODE" matches
    // it_code despite the case, and so 0 drops out and 1 and 2 remain. The last case loses the
    // audit column in the same way.
    for (const Case& c : {Case{{}, {}, {}}, Case{{1}, {}, {1}}, Case{{0, 1, 2}, {}, {0, 1, 2}}, Case{{0, 1, 2}, QStringLiteral("IT_CODE"), {1, 2}},
                          Case{{1, a}, {}, {1}}}) {
        // Sets or clears the mark on each column, so nothing is left over from the previous case
        // or from the form's own declaration.
        for (int i = 0; i < s.grid->columnCount(); ++i)
            s.grid->column(i)->setCopyable(c.declared.contains(i));
        pair.msIdentityField = c.identity;
        EXPECT_EQ(zefra::RecordScreen::maDuplicateCols(pair), c.copied);
    }
    // Wins over the marks: the last case left column 1 copyable, yet the set is now empty.
    pair.mbNoDuplicate = true;
    EXPECT_EQ(zefra::RecordScreen::maDuplicateCols(pair), QList<int>());
    // A pair without Duplicate makes no row.
    ASSERT_TRUE(s.grid->selection().selectRows({0}));
    click("Duplicate");
    EXPECT_FALSE(s.grid->onAddNewRow());
    EXPECT_EQ(recorder.uncheckedCount(), 0);
}

// An audit name is one prefix without underscores, then one of the four endings, in upper or lower
// case. "ptar_target_created_date" fails for its two-part prefix, "created_by" for having none,
// and "pq_created_by_x" for what follows the ending.
TEST(RecordValidation, AuditFieldsAreThePrefixedCreatedAndModifiedColumns)
{
    for (const char* field : {"pq_created_by", "pq_created_date", "ptra_modified_by", "P_MODIFIED_DATE"})
        EXPECT_TRUE(zefra::gbField_IsAudit(QLatin1String(field))) << field;
    for (const char* field : {"ptar_target_created_date", "pq_comments", "created_by", "", "pq_created_by_x"})
        EXPECT_FALSE(zefra::gbField_IsAudit(QLatin1String(field))) << field;
}

TEST_F(RecordScreenTest, CloseIsRefusedWhileChangesArePending)
{
    frmThings& s = open();
    // Shown first, so that isVisible() can prove the refused close left the window open.
    s.show();
    ASSERT_TRUE(testsupport::editCell(*s.grid, 0, QStringLiteral("Name"), QStringLiteral("Apricot")));
    recorder.answer(ui::OK);
    EXPECT_FALSE(s.close());
    expectMessage(QStringLiteral("You cannot Exit this screen until the pending changes are either committed/Updated or Undone."),
                  QStringLiteral("Zefra  Things"));
    EXPECT_TRUE(s.isVisible());
    click("Undo");
    EXPECT_TRUE(s.close());
}

TEST_F(RecordScreenTest, ReadOnlyRefusesEveryWritePath)
{
    // Written in lower case on purpose; the permission has to count as read-only whatever its
    // case.
    permission(QStringLiteral("ro"));
    frmThings& s = open();
    EXPECT_TRUE(s.mbAGO_ReadOnly());
    // Undo is refused like the others, and each verb brings its own message, so an answer is
    // queued in each round.
    for (const char* verb : {"Add", "Update", "Delete", "Duplicate", "Undo"}) {
        recorder.answer(ui::OK);
        click(verb);
        auto m = recorder.takeNext();
        ASSERT_TRUE(m.has_value()) << verb;
        EXPECT_EQ(m->text, QStringLiteral("You only have View privileges for this table.")) << verb;
        EXPECT_EQ(m->title, QStringLiteral("Zefra"));
        EXPECT_EQ(m->icon(), QStringLiteral("Information"));
    }
    // Beyond the buttons, the cell, the new row and the Del key are closed too, and these refuse
    // without a message.
    EXPECT_FALSE(testsupport::editCell(*s.grid, 0, QStringLiteral("Name"), QStringLiteral("x")));
    EXPECT_FALSE(s.grid->goToAddNewRow());
    EXPECT_FALSE(s.grid->property("addNewRow").toBool());
    ASSERT_TRUE(s.grid->selection().selectRows({0}));
    zefra::gbSounds = true;
    testsupport::typeKeys(*s.grid, QStringLiteral("{Del}"));
    EXPECT_EQ(recorder.uncheckedCount(), 0);
    EXPECT_EQ(count(), 2);
    // Even a delete asked of the data control's row directly, past the grid and the toolbar,
    // raises an error and removes nothing.
    EXPECT_THROW(s.dat->rowEdit()->deleteRow({}), eng::RaisedError);
    EXPECT_EQ(count(), 2);
}

// A verb the screen's own code runs (an empty list waiting with a new row) runs as it is while the
// screen may write, outside the buttons' hooks; read-only holds every one back without the buttons'
// message.
TEST_F(RecordScreenTest, OwnCodesVerbsAreHeldBackWithoutAWordWhileReadOnly)
{
    using Verb = zefra::RecordScreen::Verb;
    frmThings& writable = open();
    EXPECT_TRUE(writable.mbRunOwnVerb(Verb::Add));
    EXPECT_TRUE(writable.grid->onAddNewRow());
    // An empty log shows that mAfterVerb was not called for the Add above, as it would be for a
    // button.
    EXPECT_TRUE(writable.afterLog.isEmpty());
    EXPECT_TRUE(writable.mbRunOwnVerb(Verb::Undo));
    permission(QStringLiteral("rO"));
    // Replaces the first screen, so writable must not be used from here on.
    frmThings& viewer = open();
    for (Verb verb : {Verb::Add, Verb::Update, Verb::Delete, Verb::Duplicate, Verb::Undo})
        EXPECT_FALSE(viewer.mbRunOwnVerb(verb)) << static_cast<int>(verb);
    EXPECT_FALSE(viewer.grid->onAddNewRow());
    EXPECT_EQ(recorder.uncheckedCount(), 0);
    EXPECT_EQ(count(), 2);
}

// The read-only state holds for the pairs and toolbars declared after it as for those before: a
// grid left editable would take the user's change and drop it at the save without a word.
TEST_F(RecordScreenTest, ReadOnlyHoldsWhateverTheOrderOfTheDeclarations)
{
    // The permission is Full in this test and the screen is unguarded, so the state comes from the
    // constructor alone.
    for (auto order : {frmThings::ReadOnly::BeforePair, frmThings::ReadOnly::AfterPair}) {
        screen = std::make_unique<frmThings>(order, frmThings::Flavour::tbDB);
        frmThings& s = *screen;
        ASSERT_TRUE(s.ensureLoaded());
        // Printed with each failure to tell which of the two orders went wrong.
        const int at = static_cast<int>(order);
        EXPECT_TRUE(s.dat->readOnly()) << at;
        EXPECT_FALSE(testsupport::editCell(*s.grid, 0, QStringLiteral("Name"), QStringLiteral("changed"))) << at;
        EXPECT_FALSE(s.grid->property("addNewRow").toBool()) << at;
        EXPECT_FALSE(s.toolbar()->button(QStringLiteral("Update"))->isEnabled()) << at;
        // Leaving the grid normally saves a pending row, so it is done here to show that there was
        // nothing to save.
        testsupport::leave(*s.grid);
        EXPECT_EQ(row("A").left(8), QStringLiteral("A|Apple|")) << at;
        EXPECT_FALSE(s.mbPendingChanges()) << at;
    }
}

TEST_F(RecordScreenTest, NoneNeverShowsTheScreen)
{
    permission(QStringLiteral("NONE"));
    screen = std::make_unique<frmThings>();
    frmThings& s = *screen;
    recorder.answer(ui::OK);
    // The screen was not loaded by the test; show() itself has to find the permission and keep the
    // window hidden.
    s.show();
    EXPECT_FALSE(s.isVisible());
    expectMessage(QStringLiteral("This User 'clerk' does NOT have the appropriate Permissions to use 'Zefra  Things'."),
                  QStringLiteral("Zefra  Things"));
}

// Opened by name from another screen, a refused screen is the one the message names: the opener's
// title for it, or its own caption when the opener gives none or gives the opener's own caption.
TEST_F(RecordScreenTest, ARefusalNamesTheScreenRefusedWhateverTheOpenerGives)
{
    // Registers the screen by name for the whole program, so it is removed again at the end of the
    // test.
    zefra::registerScreen(QStringLiteral("frmThings"), [](const zefra::ScreenArgs&) { return new frmThings; });
    QWidget opener;
    opener.setWindowTitle(QStringLiteral("Zefra  Opener"));
    // The title and the owner the opener gives, and the name the message should use. The third
    // case passes the opener's own caption, which says nothing about the refused screen, so that
    // screen's caption is used instead.
    const struct {
        const char* title;
        QWidget* owner;
        const char* named;
    } cases[] = {
        {"Things", &opener, "Things"},
        {"", &opener, "Zefra  Things"},
        {"Zefra  Opener", &opener, "Zefra  Things"},
        {"", nullptr, "Zefra  Things"},
    };
    // Having no entry in the table refuses the screen just as the value "None" does.
    for (const QString& none : {QStringLiteral("None"), QString()}) {
        if (none.isEmpty())
            zefra::gaAGO.clear(); // no entry at all
        else
            permission(none);
        for (const auto& c : cases) {
            recorder.answer(ui::OK);
            zefra::ScreenOpen request;
            request.name = QStringLiteral("frmThings");
            request.title = QLatin1String(c.title);
            request.owner = c.owner;
            EXPECT_FALSE(zefra::openScreen(request)) << c.title;
            // The name is expected twice, inside the text and as the title of the box.
            const QString named = QLatin1String(c.named);
            expectMessage(QStringLiteral("This User 'clerk' does NOT have the appropriate Permissions to use '") + named +
                              QStringLiteral("'."),
                          named);
        }
    }
    zefra::unregisterScreen(QStringLiteral("frmThings"));
}

TEST_F(RecordScreenTest, AnotherWorkstationsChangeIsAConflictAndIsShown)
{
    frmThings& s = open();
    ASSERT_TRUE(testsupport::editCell(*s.grid, 0, QStringLiteral("Name"), QStringLiteral("Apricot")));
    {
        // A second engine on the same file plays the other workstation. It changes the row after
        // this screen has read it and closes before the Update.
        eng::DBEngine other;
        eng::Database db = other.openDatabase(path);
        db.execute(eng::SqlFragment("UPDATE tbl_items SET it_name = 'Avocado' WHERE it_code = 'A'"));
        db.close();
    }
    recorder.answer(ui::OK);
    click("Update");
    auto m = recorder.takeNext();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->title, QStringLiteral("Zefra  Things.datItems -- Multi-User Data Conflict"));
    // The other user's "Avocado" wins: the typed "Apricot" is dropped from the grid, and nothing
    // is left pending to overwrite the row later.
    EXPECT_EQ(s.grid->cellText(0, QStringLiteral("Name")), QStringLiteral("Avocado"));
    EXPECT_FALSE(s.mbPendingChanges());
    EXPECT_EQ(row("A").left(10), QStringLiteral("A|Avocado|"));
}

TEST_F(RecordScreenTest, LeavingTheGridCommitsUnlessAWindowOfItsOwnHasTheFocus)
{
    frmThings& s = open();
    ASSERT_TRUE(testsupport::editCell(*s.grid, 0, QStringLiteral("Qty"), QStringLiteral("5")));
    // Armed once, the flag is used up by the first leave, which saves nothing; the second leave
    // finds it clear and stores the 5.
    s.target().mGrid_LostFocus_Skip.skipNext();
    testsupport::leave(*s.grid);
    EXPECT_FALSE(s.target().mGrid_LostFocus_Skip.armed());
    EXPECT_TRUE(s.mbPendingChanges());
    testsupport::leave(*s.grid);
    EXPECT_FALSE(s.mbPendingChanges());
    EXPECT_EQ(row("A").left(9), QStringLiteral("A|Apple|5"));
}

// On a display: another program taking the activation (no window of ours is active then) leaves
// the grid's pending row alone; clicking another control of the screen afterwards saves it.
TEST_F(RecordScreenTest, AnotherProgramTakingTheActivationIsNoLeaving)
{
    frmThings& s = open();
    auto* search = new QLineEdit(&s);
    s.show();
    QApplication::setActiveWindow(&s);
    s.grid->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), s.grid);
    ASSERT_TRUE(testsupport::editCell(*s.grid, 0, QStringLiteral("Qty"), QStringLiteral("5")));
    // Taken after the edit, so any check of the row caused by losing the activation would show as
    // a higher count.
    const int before = s.validations;

    // No window of the program is active now, which is how the loss to another program looks to
    // Qt.
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(s.validations, before);
    EXPECT_TRUE(s.mbPendingChanges());
    // The table still has the old quantity 1; the typed 5 is only in the grid.
    EXPECT_EQ(row("A").left(9), QStringLiteral("A|Apple|1"));

    QApplication::setActiveWindow(&s);
    ASSERT_EQ(QApplication::focusWidget(), s.grid);
    // The focus moves within the active window this time, which is a real leaving and saves the
    // row.
    search->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(s.mbPendingChanges());
    EXPECT_EQ(row("A").left(9), QStringLiteral("A|Apple|5"));
}

// A move that the row's check refuses shows the refused column while its message is up, though the
// move holds the grid where it stood sideways while the row is checked.
TEST_F(RecordScreenTest, ARefusedColumnShowsWithItsMessage)
{
    frmThings& s = open();
    s.show();
    QApplication::setActiveWindow(&s);
    // Leaves room for one and a half columns beside the row header: with a first column of 100
    // pixels the cells get 150 at most. The grid then has to scroll sideways, which the next line
    // makes sure of.
    s.grid->resize(s.grid->verticalHeader()->width() + s.grid->columnWidth(0) * 3 / 2, s.grid->height());
    ASSERT_GT(s.grid->horizontalScrollBar()->maximum(), 0);
    ASSERT_TRUE(testsupport::editCell(*s.grid, 0, QStringLiteral("*Code"), QString()));
    s.grid->horizontalScrollBar()->setValue(s.grid->horizontalScrollBar()->maximum()); // "*Code" out of view
    const QModelIndex refused = s.grid->model()->index(0, 0);
    ASSERT_FALSE(s.grid->viewport()->rect().intersects(s.grid->visualRect(refused)));
    bool shown = false;
    recorder.answer(ui::OK);
    // Runs while the message is still up, the only moment that matters here. Checking after the
    // click could not tell whether the column was shown in time.
    recorder.whileNextBoxOpen([&] {
        shown = s.grid->viewport()->rect().contains(s.grid->visualRect(refused));
        return QString();
    });
    // The quantity cell of the second row, in view because the grid is scrolled fully to the
    // right. Clicking it asks to leave the first row, which starts the check.
    const QModelIndex clicked = s.grid->model()->index(1, 2);
    QTest::mouseClick(s.grid->viewport(), Qt::LeftButton, {}, s.grid->visualRect(clicked).center());
    expectMessage(QStringLiteral("You must enter a '*Code' value."), QStringLiteral("Items -- Edit Warning"));
    EXPECT_TRUE(shown);
    // The move did not happen: the grid is back on the first row, at the refused column.
    EXPECT_EQ(s.grid->row(), 0);
    EXPECT_EQ(s.grid->col(), 0);
}

TEST_F(RecordScreenTest, SelectionKeepsTheLastRowAndIsRefusedWhilePending)
{
    frmThings& s = open();
    ASSERT_TRUE(s.grid->selection().selectRows({0}));
    // The second argument asks to add to the selection, yet only one bookmark remains and the grid
    // is on the later row.
    ASSERT_TRUE(s.grid->selection().selectRows({1}, true));
    ASSERT_EQ(s.grid->selection().bookmarks().size(), 1);
    EXPECT_EQ(s.grid->row(), 1);
    ASSERT_TRUE(testsupport::editCell(*s.grid, 1, QStringLiteral("Qty"), QStringLiteral("9")));
    // Selecting another row would mean leaving the edited one, so it is refused and the old
    // selection stays.
    EXPECT_FALSE(s.grid->selection().selectRows({0}));
    EXPECT_EQ(s.grid->selection().bookmarks().size(), 1);
}

} // namespace
