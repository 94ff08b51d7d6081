/*
 * Checks the error-reporting functions against the process-wide engine state, which is the current
 * error and the errors collection of DBEngine::instance(). A PromptRecorder answers the message
 * boxes, and a ModalScript step acts on the modal errors window, where look() copies the texts for
 * checking after the call has returned. Answers and script steps have to be queued before the call
 * under test, because that call blocks on its box or window. The fixture clears the shared state
 * before and after a test, or one test's errors would reach the next.
 */
#include "foundation/ErrorReporting.h"
#include "foundation/Globals.h"
#include "foundation/frmDBEngineErrors.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PromptRecorder.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

using namespace zefra;
namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

// Taken from the catalogue by number, so that a check against it tells the catalogue text from the
// wording threeErrors() carries for the same number.
const QString kDuplicate = eng::standardDescription(3022);

// The order matters: the tests pick entries by index and expect 3022 to be the one preselected.
QList<eng::ErrorEntry> threeErrors()
{
    // The first and third entries share a source, so only number and description tell them apart.
    return {{3022, QStringLiteral("Duplicate key."), QStringLiteral("DAO.Recordset")},
            {3058, QStringLiteral("Null in key."), QStringLiteral("DAO.Field")},
            {3314, QStringLiteral("Field required."), QStringLiteral("DAO.Recordset")}};
}

// What the errors window showed when it opened.
struct WindowSeen {
    // The engine fields belong to the entry picked in the list, the plain ones to the reported
    // error.
    QString caption, number, source, description, label, engineSource, engineDescription;
    QStringList numbers;
};

// Copies texts rather than keeping the pointer, because the window is gone by the time the checks
// run. A widget of another type gives a WindowSeen with empty fields, so the test fails on its
// expectations instead of dereferencing null.
WindowSeen look(QWidget* w)
{
    auto* f = qobject_cast<frmDBEngineErrors*>(w);
    WindowSeen s;
    if (!f)
        return s;
    s.caption = f->windowTitle();
    s.number = f->txtAppError_Number->text();
    s.source = f->txtAppError_Source->text();
    s.description = f->txtAppError_Description->toPlainText();
    s.label = f->lblDBError_Number->text();
    s.engineSource = f->txtDBError_Source->text();
    s.engineDescription = f->txtDBError_Description->toPlainText();
    // Read in list order, so one comparison covers count and sequence.
    for (int i = 0; i < f->cboDBError_Number->count(); ++i)
        s.numbers << f->cboDBError_Number->itemText(i);
    return s;
}

class ErrorReportingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Beeps are counted only with this switch on; NoBeepsWithTheSoundsSwitchOff turns it off
        // again for itself.
        gbSounds = true;
        errors().clear();
        eng::clearCurrentError();
    }
    void TearDown() override
    {
        gbSounds = false;
        errors().clear();
        eng::clearCurrentError();
    }
    // Returns a reference to the shared collection, so what a test sets here is what the functions
    // under test read.
    static eng::Errors& errors() { return eng::DBEngine::instance().errors(); }
    // Built anew with the fixture for every test, so queued answers and records do not carry over.
    ui::PromptRecorder rec;
};

TEST_F(ErrorReportingTest, TheStandardBoxTextsAndTitles)
{
    const struct {
        int number;
        const char* source;
        // How many of threeErrors() go into the collection. Zero expects a plain OK box, three
        // expects the added question with Yes and No.
        int engineErrors;
        QString text;
        QString title;
        int style;
    } cases[] = {
        {3022, "Users and Groups.cmdUser_New_Click_Error", 0,
         QStringLiteral("The following Error has occurred: \r\n\r\nNumber:      3022\r\nDescription: ") + kDuplicate,
         QStringLiteral("Users and Groups.cmdUser_New_Click_Error -- Error"), ui::OKOnly | ui::Exclamation},
        {5, "", 0,
         QStringLiteral("The following Error has occurred: \r\n\r\nNumber:      5\r\nDescription: Invalid procedure call or argument"),
         QStringLiteral("Corvantis Error Handler  -- Error"), ui::OKOnly | ui::Exclamation},
        {32768, "Counter", 0,
         QStringLiteral("The following Error has occurred: \r\n\r\nNumber:      32768\r\nDescription: ") +
             eng::standardDescription(32768),
         QStringLiteral("Counter -- Error"), ui::OKOnly | ui::Exclamation},
        {3022, "Screen.Proc_Error", 3,
         QStringLiteral("The following Error has occurred: \r\n\r\nNumber:      3022\r\nDescription: ") + kDuplicate +
             QStringLiteral("\r\n\r\nWould you like to see the Data Access Errors Collection?"),
         QStringLiteral("Screen.Proc_Error -- Error"), ui::YesNo | ui::Exclamation},
    };
    for (const auto& c : cases) {
        // mid(0, 0) yields an empty list and mid(0, 3) the whole one, so this line also resets the
        // collection for the next row.
        errors().set(threeErrors().mid(0, c.engineErrors));
        // Source and description differ from the expected ones on purpose: the box must take its
        // text from the number and its title from the argument, not from the current error.
        eng::setCurrentError(c.number, QStringLiteral("x"), QStringLiteral("what happened"));
        // No keeps the errors window shut, as this test has no script to close it.
        rec.answer(c.engineErrors ? ui::No : ui::OK);
        gError_Handler(c.number, QString::fromUtf8(c.source));
        const auto m = rec.takeNext();
        // Fatal, because the lines below dereference m.
        ASSERT_TRUE(m) << c.number;
        EXPECT_EQ(m->text, c.text);
        EXPECT_EQ(m->title, c.title);
        EXPECT_EQ(m->style, c.style);
        // Taking the beeps has to reset the count, or the second row would see 2.
        EXPECT_EQ(rec.takeBeeps(), 1);
        EXPECT_FALSE(eng::currentError().isSet());
        EXPECT_TRUE(errors().isEmpty()) << "refreshed after the offer, empty before";
    }
    EXPECT_TRUE(rec.failures().isEmpty());
}

// A trap reports what it caught by its number: the box and the window show the catalogue text of
// the number under the trap's source, not the engine's own wording.
TEST_F(ErrorReportingTest, ACaughtEngineErrorIsReportedByItsNumberFromTheSource)
{
    // No current error is set in this test, so the number reported can only come from the caught
    // EngineError.
    errors().set(threeErrors());
    rec.answer(ui::Yes);
    ui::ModalScript script;
    WindowSeen seen;
    // The step runs inside gError_Handler while the window is open and writes to seen by
    // reference, so seen must be declared outside the call.
    script.then([&](QWidget* w) { seen = look(w); });
    gError_Handler(eng::EngineError(3022, QStringLiteral("Duplicate key."), QStringLiteral("DAO.Recordset")),
                   QStringLiteral("Screen.mSave_Error"));
    const auto m = rec.takeNext();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->title, QStringLiteral("Screen.mSave_Error -- Error"));
    EXPECT_TRUE(m->text.contains(QStringLiteral("Number:      3022\r\nDescription: ") + kDuplicate)) << m->text.toStdString();
    EXPECT_EQ(seen.source, QStringLiteral("Screen.mSave_Error"));
    EXPECT_EQ(seen.description, kDuplicate);
    EXPECT_FALSE(eng::currentError().isSet());
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_TRUE(rec.failures().isEmpty());
}

TEST_F(ErrorReportingTest, YesOpensTheWindowWithTheEngineErrorsAndNoDoesNot)
{
    for (const ui::MsgResult answer : {ui::Yes, ui::No}) {
        errors().set(threeErrors());
        eng::setCurrentError(3022, QStringLiteral("s"), QStringLiteral("d"));
        rec.answer(answer);
        // A new script for each answer, so shown() lists only the windows of this round.
        ui::ModalScript script;
        WindowSeen seen;
        script.then([&](QWidget* w) { seen = look(w); });
        // With an empty source the handler falls back to its own name, whose trailing space is
        // part of the expected text.
        gError_Handler(3022, QString());
        if (answer == ui::Yes) {
            EXPECT_EQ(script.shown(), QStringList{QStringLiteral("frmDBEngineErrors")});
            EXPECT_EQ(seen.caption, QStringLiteral("Data Access Errors Collection"));
            EXPECT_EQ(seen.number, QStringLiteral("3022"));
            EXPECT_EQ(seen.source, QStringLiteral("Corvantis Error Handler "));
            EXPECT_EQ(seen.description, kDuplicate);
            EXPECT_EQ(seen.numbers, (QStringList{"3022", "3058", "3314"}));
            // The first entry is preselected: index 0 of three shows as 1/3.
            EXPECT_EQ(seen.label, QStringLiteral("Number (1/3)"));
            EXPECT_EQ(seen.engineSource, QStringLiteral("DAO.Recordset"));
            EXPECT_EQ(seen.engineDescription, QStringLiteral("Duplicate key."));
        } else {
            EXPECT_TRUE(script.shown().isEmpty());
        }
        // Whichever answer was given, the handler ends with the current error and the collection
        // cleared; the window must have read its entries before that.
        EXPECT_FALSE(eng::currentError().isSet());
        EXPECT_TRUE(errors().isEmpty());
        EXPECT_EQ(ui::findForm(QStringLiteral("frmDBEngineErrors")), nullptr);
        // Takes this round's box off the recorder before the next answer is tried.
        rec.takeNext();
    }
}

// Unlike gError_Handler, gError_DataAccess shows the current error's own description, uses its
// argument alone as the title, offers the window even when the collection is empty, and leaves the
// current error set.
TEST_F(ErrorReportingTest, DataAccessShowsTheCurrentErrorAndKeepsIt)
{
    eng::setCurrentError(3078, QStringLiteral("DAO.Database"), QStringLiteral("Table 'x' not found."));
    rec.answer(ui::Yes);
    ui::ModalScript script;
    WindowSeen seen;
    script.then([&](QWidget* w) { seen = look(w); });
    gError_DataAccess(QStringLiteral("gsSQL_Obtain_xGenVal"));

    const auto m = rec.takeNext();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text, QStringLiteral("The following Error has occurred: \r\n\r\nNumber:      3078\r\nDescription: "
                                      "Table 'x' not found.\r\n\r\nWould you like to see the Data Access Errors Collection?"));
    EXPECT_EQ(m->title, QStringLiteral("gsSQL_Obtain_xGenVal"));
    EXPECT_EQ(m->style, ui::YesNo | ui::Exclamation);
    EXPECT_EQ(rec.takeBeeps(), 1);
    // An empty collection: the list stays empty and the label keeps its design text.
    EXPECT_EQ(seen.caption, QStringLiteral("Data Access Errors Collection / gsSQL_Obtain_xGenVal"));
    EXPECT_EQ(seen.number, QStringLiteral("3078"));
    // The source comes from the current error; the argument shows only in the caption, after the
    // slash.
    EXPECT_EQ(seen.source, QStringLiteral("DAO.Database"));
    EXPECT_EQ(seen.description, QStringLiteral("Table 'x' not found."));
    EXPECT_TRUE(seen.numbers.isEmpty());
    EXPECT_EQ(seen.label, QStringLiteral("Number"));
    EXPECT_EQ(eng::currentError().number, 3078);
}

TEST_F(ErrorReportingTest, DataAccessLeavesTheEngineErrorsAsTheyAre)
{
    // gError_Handler would empty this collection; here the three entries must survive the call.
    errors().set(threeErrors());
    eng::setCurrentError(3022, QStringLiteral("s"), QStringLiteral("d"));
    rec.answer(ui::No);
    gError_DataAccess(QStringLiteral("T"));
    EXPECT_EQ(errors().count(), 3);
    EXPECT_TRUE(eng::currentError().isSet());
}

TEST_F(ErrorReportingTest, ContainsLooksAtEveryEntry)
{
    EXPECT_FALSE(gbDBEngineErrors_Contains(3022));
    errors().set(threeErrors());
    EXPECT_TRUE(gbDBEngineErrors_Contains(3022));
    // 3314 is the last entry, so a search that stopped at the first would fail here.
    EXPECT_TRUE(gbDBEngineErrors_Contains(3314));
    EXPECT_FALSE(gbDBEngineErrors_Contains(3021));
}

TEST_F(ErrorReportingTest, FeatureNotAvailable)
{
    rec.answer(ui::OK);
    gFeatureNotAvailable(QStringLiteral("Incident Qualification Cards"));
    const auto m = rec.takeNext();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text, QStringLiteral("Sorry, this feature is not available yet -- it is still under development."));
    EXPECT_EQ(m->title, QStringLiteral("Incident Qualification Cards"));
    EXPECT_EQ(m->style, ui::OKOnly | ui::Information);
    // The text shown also stays in the global gsMsg.
    EXPECT_EQ(gsMsg, m->text);
    EXPECT_EQ(rec.takeBeeps(), 1);
}

TEST_F(ErrorReportingTest, NoBeepsWithTheSoundsSwitchOff)
{
    gbSounds = false;
    // Two answers, one for each of the two boxes below, used in the order of the calls.
    rec.answer(ui::OK);
    rec.answer(ui::OK);
    gError_Handler(3022, QStringLiteral("s"));
    gFeatureNotAvailable(QStringLiteral("t"));
    EXPECT_EQ(rec.takeBeeps(), 0);
    // Both boxes still appear; the switch silences only the beep.
    EXPECT_EQ(rec.records().size(), 2);
}

TEST_F(ErrorReportingTest, TheWindowReadsTheCollectionAtEachPick)
{
    errors().set(threeErrors());
    frmDBEngineErrors f;
    // Fills the list from the collection, so the collection must be set first. The window is never
    // shown here.
    f.fill(3022, QStringLiteral("src"), QStringLiteral("desc"), QString());
    const struct {
        int index;
        const char* label;
        const char* source;
        const char* description;
    } picks[] = {{1, "Number (2/3)", "DAO.Field", "Null in key."},
                 {2, "Number (3/3)", "DAO.Recordset", "Field required."},
                 {0, "Number (1/3)", "DAO.Recordset", "Duplicate key."}};
    // QComboBox signals a change only when the index differs. Starting from the preselected 0, the
    // order 1, 2, 0 makes every pick a real change, and ending on 0 lets the later pick of 1 count
    // too.
    for (const auto& p : picks) {
        f.cboDBError_Number->setCurrentIndex(p.index);
        EXPECT_EQ(f.lblDBError_Number->text(), QString::fromUtf8(p.label));
        EXPECT_EQ(f.txtDBError_Source->text(), QString::fromUtf8(p.source));
        EXPECT_EQ(f.txtDBError_Description->toPlainText(), QString::fromUtf8(p.description));
    }
    // Not a copy: a collection changed while the window is open shows at the next pick.
    errors().set({threeErrors().at(2), threeErrors().at(1)});
    // Entry 1 is again the one from DAO.Field, so it is the total, now 2 instead of 3, that shows
    // the collection was read afresh.
    f.cboDBError_Number->setCurrentIndex(1);
    EXPECT_EQ(f.lblDBError_Number->text(), QStringLiteral("Number (2/2)"));
    EXPECT_EQ(f.txtDBError_Source->text(), QStringLiteral("DAO.Field"));
    // The list still has the three entries from fill() while the collection has two. Index 2 lies
    // past its end: the label counts 3/2 and the source is empty, with no read out of range.
    f.cboDBError_Number->setCurrentIndex(2);
    EXPECT_EQ(f.lblDBError_Number->text(), QStringLiteral("Number (3/2)"));
    EXPECT_EQ(f.txtDBError_Source->text(), QString());
}

TEST_F(ErrorReportingTest, EscClosesTheWindowFromAnyOfItsControls)
{
    errors().set(threeErrors());
    // The count is shared between tests, so it starts from zero here.
    ui::resetAbandonedModals();
    ui::ModalScript script;
    // A QPointer turns null when its widget is deleted, which is how the test sees the unloading.
    QPointer<QWidget> opened;
    script.then([&](QWidget* w) {
        opened = w;
        // The key goes to the combo box, not to the window, so Esc must work while a control has
        // the focus.
        QTest::keyClick(w->findChild<QComboBox*>(QStringLiteral("cboDBError_Number")), Qt::Key_Escape);
    });
    gDBEngineErrors_Show(1, QStringLiteral("s"), QStringLiteral("d"), QStringLiteral("T"));
    EXPECT_EQ(script.shown(), QStringList{QStringLiteral("frmDBEngineErrors")});
    EXPECT_EQ(ui::abandonedModals(), 0);
    // deleteLater() only posts an event. It is delivered here by hand, since no event loop runs
    // after the call to carry it out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(opened.isNull()) << "closed and unloaded";
}

} // namespace
