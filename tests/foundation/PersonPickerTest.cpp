/*
 * Drives the person picker through its real widgets: choosing, typing, refusing, cancelling and
 * refreshing. The fixture writes a small database and points zefra::gsApplicationMdb at it before
 * a picker is built, since the picker reads its list from there on construction. Steps queued with
 * modal.then run while showModal has the window open, so they are queued first and have to end the
 * window themselves. Answers for message boxes are likewise queued in recorder before the action
 * that raises them. The outcome is read afterwards from gbPersonDD_Canceled and the picker's own
 * getters.
 */
#include "support/DialogFixture.h"

#include "platform/engine/DBEngine.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/RecordGrid.h"
#include "foundation/frmPersonDD.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using zefra::frmPersonDD;
using zefra::gbPersonDD_Canceled;

namespace {

// An application database with a persons table of the picker's columns.
class PersonPicker : public DialogTest {
protected:
    // Builds the database afresh for each test, so rows added by one test do not reach another.
    // The base set-up runs first, and the cancel flag is reset because it is a global that
    // outlives the test.
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        zefra::gsApplicationMdb = dir.filePath(QStringLiteral("Zefra.mdb"));
        platform::engine::Database db = platform::engine::DBEngine::instance().createDatabase(zefra::gsApplicationMdb);
        db.executeScript(QStringLiteral(
            "CREATE TABLE tbl_zefra_persons (p_person_id TEXT(9) COLLATE NOCASE NOT NULL PRIMARY KEY,"
            " p_last_name TEXT(50) COLLATE NOCASE NOT NULL, p_first_name TEXT(50) COLLATE NOCASE NOT NULL,"
            " p_middle_initial TEXT(1) COLLATE NOCASE, p_name_last_first_mi TEXT(104) COLLATE NOCASE,"
            " p_electronic_address TEXT(50) COLLATE NOCASE);"));
        // The virtual call picks the derived answer because it is made from SetUp. In a
        // constructor of this class, the override in EmptyPersonPicker would not be reached.
        if (withPersons())
            db.executeScript(QStringLiteral(
                "INSERT INTO tbl_zefra_persons VALUES ('123456789', 'Doe', 'John', 'Q', 'Doe, John Q', 'jd@example.org');"
                "INSERT INTO tbl_zefra_persons VALUES ('AB1CD2345', 'Able', 'Ann', NULL, 'Able, Ann', NULL);"));
        db.close();
        gbPersonDD_Canceled = false;
    }
    void TearDown() override
    {
        // The path is cleared because it points into dir, whose folder is deleted together with
        // the fixture.
        zefra::gsApplicationMdb.clear();
        DialogTest::TearDown();
    }
    virtual bool withPersons() const { return true; }

    // A failed ASSERT returns from this helper alone, so the calling step still goes on to its
    // next line.
    static void pick(frmPersonDD& w, const QString& name) { ASSERT_TRUE(w.SSDBCombo1->choose(name)); }

    // Typed over what the box holds, key by key.
    static void typeOver(frmPersonDD& w, const QString& text)
    {
        // Emptying the box first makes the result exactly the given text, whatever was picked or
        // typed before.
        w.SSDBCombo1->lineEdit()->selectAll();
        w.SSDBCombo1->lineEdit()->del();
        w.SSDBCombo1->typeText(text);
    }

    // The name is captured by value because the step runs later, inside showModal, when the
    // argument passed here may be gone.
    static platform::ui::ModalScript::Step pickAndOk(const QString& name)
    {
        return [name](QWidget* w) {
            auto& p = as<frmPersonDD>(w);
            pick(p, name);
            p.cmdOK->click();
        };
    }

    QTemporaryDir dir;
};

// Keeps the table but leaves it without rows, so the picker opens normally and finds nobody.
class EmptyPersonPicker : public PersonPicker {
    bool withPersons() const override { return false; }
};

// Returns the list as shown, one string per row with name and ID separated by a tab, so that a
// test can compare order and content in one step.
QStringList rows(const frmPersonDD& w)
{
    const platform::ui::RecordGrid* list = w.SSDBCombo1->dropDownList()->list();
    QStringList out;
    for (int r = 0; r < list->dataRowCount(); ++r)
        out << list->cellText(r, QStringLiteral("Name")) + u'\t' + list->cellText(r, QStringLiteral("ID"));
    return out;
}

} // namespace

TEST_F(PersonPicker, ListsEveryPersonByNameWithTheDashedId)
{
    frmPersonDD picker;
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Zefra  Select Person"));
    // Able comes before Doe although Doe was inserted first, so the list is sorted by name. Dashes
    // go after the third and fifth characters, making 123456789 into 123-45-6789, and letters in
    // an ID are treated the same way.
    EXPECT_EQ(rows(picker), (QStringList{"Able, Ann\tAB1-CD-2345", "Doe, John Q\t123-45-6789"}));
    EXPECT_TRUE(picker.SSDBCombo1->text().isEmpty());
}

// The picker opens in the middle of the screen, title bar and all.
TEST_F(PersonPicker, OpensCentredOnTheScreen)
{
    frmPersonDD picker;
    picker.show();
    const QRect screen = picker.screen()->geometry();
    // Within the frame the window system adds once the window shows.
    EXPECT_LE((picker.frameGeometry().center() - screen.center()).manhattanLength(), 4);
    EXPECT_GE(picker.frameGeometry().top(), screen.top());
    picker.hide();
}

TEST_F(PersonPicker, OkHandsBackThePickedPerson)
{
    frmPersonDD picker;
    modal.then(pickAndOk(QStringLiteral("Doe, John Q")));
    platform::ui::showModal(&picker);
    EXPECT_FALSE(gbPersonDD_Canceled);
    // PID() gives the ID without the dashes that the list shows, in the form in which it is
    // stored.
    EXPECT_EQ(picker.PID(), QStringLiteral("123456789"));
    EXPECT_EQ(picker.LName(), QStringLiteral("Doe"));
    EXPECT_EQ(picker.FName(), QStringLiteral("John"));
    EXPECT_EQ(picker.MI(), QStringLiteral("Q"));
    EXPECT_EQ(picker.EMAIL(), QStringLiteral("jd@example.org"));

    // Shown again: Null middle initial and e-mail come back empty.
    modal.then(pickAndOk(QStringLiteral("Able, Ann")));
    platform::ui::showModal(&picker);
    EXPECT_EQ(picker.PID(), QStringLiteral("AB1CD2345"));
    EXPECT_EQ(picker.MI(), QString());
    EXPECT_EQ(picker.EMAIL(), QString());
}

TEST_F(PersonPicker, InvalidChoicesAreRefusedAndTheWindowStays)
{
    frmPersonDD picker;
    // Two refusals are expected, and each message box needs its answer waiting before OK is
    // clicked.
    recorder.answer(platform::ui::OK);
    recorder.answer(platform::ui::OK);
    modal.then([this](QWidget* w) {
        auto& p = as<frmPersonDD>(w);
        p.cmdOK->click(); // nothing picked
        EXPECT_TRUE(p.isVisible());
        pick(p, QStringLiteral("Doe, John Q"));
        // A valid pick followed by an edit must not count as the earlier person: the box now says
        // Doe, Jane, which is nobody's name.
        typeOver(p, QStringLiteral("Doe, Jane"));
        p.cmdOK->click(); // the picked text edited
        EXPECT_TRUE(p.isVisible());
        for (int i = 0; i < 2; ++i) {
            const auto m = recorder.takeNext();
            ASSERT_TRUE(m.has_value());
            EXPECT_EQ(m->text, QStringLiteral("Please select a valid Zefra person."));
            EXPECT_EQ(m->title, QStringLiteral("Zefra"));
            EXPECT_EQ(m->style, platform::ui::OKOnly | platform::ui::Information);
        }
        // Both refusals left the window open, so the step has to close it for showModal to return.
        p.cmdEXIT->click();
    });
    platform::ui::showModal(&picker);
    EXPECT_TRUE(gbPersonDD_Canceled);
}

// A typed text moves the current row to the first name it begins, as the type-ahead does; OK then
// takes it only when the text is that whole name.
TEST_F(PersonPicker, ATypedNameIsPickedOnlyWhenItIsTheWholeName)
{
    const struct {
        const char* typed;
        const char* pid; // empty: refused
    } cases[] = {
        {"Doe, John Q", "123456789"},
        {"  Able, Ann  ", "AB1CD2345"},
        {"Doe", ""},
        {"doe, john q", ""},
        {"Doe, John Qx", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        frmPersonDD picker;
        // Tests the first character: an empty string starts with its terminating zero, which marks
        // the row as refused.
        const bool accepted = *c.pid != 0;
        if (!accepted)
            recorder.answer(platform::ui::OK);
        modal.then([&](QWidget* w) {
            auto& p = as<frmPersonDD>(w);
            typeOver(p, QString::fromLatin1(c.typed));
            p.cmdOK->click();
            // An accepted name has already closed the window. After a refusal it is still visible
            // and must be left through EXIT, which is also what sets the cancel flag expected
            // below.
            if (p.isVisible())
                p.cmdEXIT->click();
        });
        // Cleared for each row, so that a true read afterwards comes from this opening and not
        // from the row before.
        gbPersonDD_Canceled = false;
        platform::ui::showModal(&picker);
        EXPECT_EQ(gbPersonDD_Canceled, !accepted);
        EXPECT_EQ(picker.PID(), QString::fromLatin1(c.pid));
        if (!accepted) {
            EXPECT_EQ(recorder.takeNext()->text, QStringLiteral("Please select a valid Zefra person."));
        }
    }
}

TEST_F(PersonPicker, ExitAndTheCloseBoxCancelAndKeepTheEarlierPick)
{
    frmPersonDD picker;
    modal.then(pickAndOk(QStringLiteral("Doe, John Q")));
    platform::ui::showModal(&picker);
    modal.then([](QWidget* w) { as<frmPersonDD>(w).cmdEXIT->click(); });
    platform::ui::showModal(&picker);
    EXPECT_TRUE(gbPersonDD_Canceled);
    // Cancelling changes the flag but not the values, so callers have to look at
    // gbPersonDD_Canceled before they use PID().
    EXPECT_EQ(picker.PID(), QStringLiteral("123456789"));

    // Without this reset the flag would still be true from EXIT, and the check after closing the
    // window would prove nothing.
    gbPersonDD_Canceled = false;
    modal.then([](QWidget* w) {
        w->close();
        QCoreApplication::processEvents();
    });
    platform::ui::showModal(&picker);
    EXPECT_TRUE(gbPersonDD_Canceled);
    EXPECT_TRUE(platform::ui::isLoaded(&picker)); // still loaded for the next pick
}

// Each opening starts with the focus in the name box, its text selected: the name typed at once
// replaces the last pick, and no key reaches OK, where the last pick's click left the focus.
TEST_F(PersonPicker, EveryOpeningStartsInTheNameBox)
{
    // Sends each key where a real keyboard would: to the open popup, or the focused widget in it,
    // and otherwise to the widget with the focus. The target is looked up anew per key, after
    // events are processed, because the first letter opens the list and so changes the receiver.
    auto typeAsDelivered = [](const QString& text) {
        for (const QChar c : text) {
            QWidget* to = QApplication::activePopupWidget();
            if (to && to->focusWidget())
                to = to->focusWidget();
            if (!to)
                to = QApplication::focusWidget();
            ASSERT_NE(to, nullptr);
            QTest::keyClick(to, c.toLatin1());
            QCoreApplication::processEvents();
        }
    };
    frmPersonDD picker;
    const struct {
        const char* typed;
        const char* pid;
    } picks[] = {{"Doe, John Q", "123456789"}, {"Able, Ann", "AB1CD2345"}, {"Doe, John Q", "123456789"}};
    for (const auto& pick : picks) {
        SCOPED_TRACE(pick.typed);
        modal.then([&](QWidget* w) {
            auto& p = as<frmPersonDD>(w);
            // If the focus were still on OK, the space in "Doe, John Q" would press that button,
            // because Qt push buttons react to the space bar.
            ASSERT_TRUE(p.SSDBCombo1->hasFocus()) << QApplication::focusWidget();
            typeAsDelivered(QString::fromLatin1(pick.typed));
            ASSERT_TRUE(p.isVisible());
            EXPECT_EQ(p.SSDBCombo1->text(), QString::fromLatin1(pick.typed));
            // The open list is put away first, so that the click meets the button and not a popup
            // still in front.
            if (QWidget* list = QApplication::activePopupWidget())
                list->hide();
            // A simulated mouse click is used instead of click() because it can also move the
            // focus to the button, which is the situation the next opening has to recover from.
            QTest::mouseClick(p.cmdOK, Qt::LeftButton);
        });
        platform::ui::showModal(&picker);
        EXPECT_FALSE(gbPersonDD_Canceled);
        EXPECT_EQ(picker.PID(), QString::fromLatin1(pick.pid));
    }
}

TEST_F(PersonPicker, TypingOpensTheList)
{
    frmPersonDD picker;
    modal.then([](QWidget* w) {
        auto& p = as<frmPersonDD>(w);
        EXPECT_FALSE(p.listShown());
        // The first key goes to the line edit, as the list is still closed. Without Shift it
        // arrives as a small d.
        QTest::keyClick(p.SSDBCombo1->lineEdit(), Qt::Key_D);
        QCoreApplication::processEvents();
        EXPECT_TRUE(p.listShown());
        EXPECT_EQ(p.SSDBCombo1->text(), QStringLiteral("d"));
        p.cmdEXIT->click();
    });
    platform::ui::showModal(&picker);
}

// Typing keeps every person listed: the open list stands on (and shows) the first name the text
// begins, Enter takes that person into the box and closes the list, the window staying open; a
// text that begins no name leaves the list where it stood and Enter takes nobody.
TEST_F(PersonPicker, TypingMovesTheWholeListToTheFirstNameItBegins)
{
    platform::engine::Database db = platform::engine::DBEngine::instance().openDatabase(zefra::gsApplicationMdb);
    // Adds Ty10 to Ty59, 50 persons, which with the two from SetUp makes the 52 rows expected
    // below. That is long enough for the last rows to need scrolling.
    for (int i = 10; i < 60; ++i)
        db.execute(platform::engine::SqlFragment(QStringLiteral("INSERT INTO tbl_zefra_persons VALUES (?, 'Yarrow', ?, NULL, ?, NULL)"),
                                                 {QStringLiteral("5550000%1").arg(i), QStringLiteral("Ty%1").arg(i),
                                                  QStringLiteral("Yarrow, Ty%1").arg(i)}));
    db.close();
    const struct {
        const char* typed;
        int row;           // the row the list stands on, from 0
        const char* taken; // what Enter leaves in the box
    } cases[] = {
        {"d", 1, "Doe, John Q"},
        {"Yarrow, Ty4", 32, "Yarrow, Ty40"},
        {"yarrow, ty59", 51, "Yarrow, Ty59"},
        {"Able, Ann", 0, "Able, Ann"},
        {"Doex", 1, "Doex"}, // begins no name: the list stays where it stood, nobody is taken
    };
    frmPersonDD picker;
    modal.then([&](QWidget* w) {
        auto& p = as<frmPersonDD>(w);
        platform::ui::RecordGrid* list = p.SSDBCombo1->dropDownList()->list();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            // The window stays open for all the cases, so the text Enter left in the box has to go
            // before the next one is typed.
            p.SSDBCombo1->setText(QString());
            for (const QChar key : QString::fromLatin1(c.typed)) {
                QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : p.SSDBCombo1->lineEdit(),
                                key.toLatin1());
                QCoreApplication::processEvents();
            }
            ASSERT_TRUE(p.listShown());
            EXPECT_EQ(list->dataRowCount(), 52);
            EXPECT_EQ(list->row(), c.row);
            // Being the current row is not enough: its whole rectangle must lie inside the visible
            // part of the list, which row 51 reaches only if the list scrolls.
            EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->model()->index(c.row, 0))));
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();
            EXPECT_FALSE(p.listShown());
            EXPECT_TRUE(p.isVisible());
            EXPECT_EQ(p.SSDBCombo1->text(), QString::fromLatin1(c.taken));
        }
        p.cmdEXIT->click();
    });
    platform::ui::showModal(&picker);
}

TEST_F(PersonPicker, RefreshReadsNewPersons)
{
    frmPersonDD picker;
    platform::engine::Database db = platform::engine::DBEngine::instance().openDatabase(zefra::gsApplicationMdb);
    db.executeScript(QStringLiteral(
        "INSERT INTO tbl_zefra_persons VALUES ('555443333', 'Cole', 'Cy', NULL, 'Cole, Cy', NULL);"));
    db.close();
    // The picker was built before Cole was added, so it still shows the two persons it read then,
    // until the refresh reads the table again.
    EXPECT_EQ(rows(picker).size(), 2);
    picker.mnu_Refresh->trigger();
    EXPECT_EQ(rows(picker).size(), 3);
}

TEST_F(EmptyPersonPicker, OkSaysTheDatabaseIsProbablyEmpty)
{
    frmPersonDD picker;
    recorder.answer(platform::ui::OK);
    modal.then([](QWidget* w) { as<frmPersonDD>(w).cmdOK->click(); });
    platform::ui::showModal(&picker);
    // With no rows at all the message differs from the one for an invalid choice, which tells the
    // user that trying another name will not help.
    expectMessage(QStringLiteral("There are no valid selections. Database is probably empty."), QStringLiteral("Zefra"));
}

TEST_F(PersonPicker, AMissingDatabaseShowsTheEnginesMessage)
{
    // The folder "missing" is never created, so the database cannot be opened. The answer is
    // queued before the picker is constructed because the constructor is what raises the message.
    zefra::gsApplicationMdb = dir.filePath(QStringLiteral("missing/Zefra.mdb"));
    recorder.answer(platform::ui::OK);
    frmPersonDD picker;
    const auto m = recorder.takeNext();
    ASSERT_TRUE(m.has_value());
    EXPECT_FALSE(m->text.isEmpty());
    EXPECT_EQ(rows(picker).size(), 0);
    // A second answer is needed because OK on the empty list raises its own message. The failed
    // opening thus ends like an empty database, with a window that can still be used and left.
    recorder.answer(platform::ui::OK);
    modal.then([](QWidget* w) {
        auto& p = as<frmPersonDD>(w);
        p.cmdOK->click();
        p.cmdEXIT->click();
    });
    platform::ui::showModal(&picker);
    expectMessage(QStringLiteral("There are no valid selections. Database is probably empty."), QStringLiteral("Zefra"));
}
