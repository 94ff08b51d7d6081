/*
 * Exercises the handlers that turn a database failure into a message box, checking its text,
 * title, style and beeps and the state left behind. The fixture puts a data control and a grid
 * over one small table. A test fills the engine's error collection and perhaps the current error,
 * or provokes a real failure, then queues the user's answer, calls a handler and takes the
 * recorded message. The collection and the current error outlive a single test, so TearDown clears
 * them. Some tests change the table through a second connection, which plays another workstation.
 */
#include "foundation/AppDatabaseFixture.h"
#include "foundation/DataControlErrors.h"
#include "platform/engine/DBEngine.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/Modal.h"
#include "platform/ui/RecordGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <memory>
#include <optional>

namespace {

namespace eng = platform::engine;
namespace ui = platform::ui;

// The texts are compared character by character, so the two spaces before the line breaks count.
const QString kMultiUser = QStringLiteral(
    "The data you are attempting to update (or delete) has changed since you initially got it.  \r\n\r\n"
    "The update(s) you are attempting will NOT be applied.  \r\n\r\n"
    "The record you are trying to update will be refreshed with the current data in the database.\r\n\r\n"
    "After reviewing the current data, you may try your update(s) again.");
// The lines of this text are parted by a bare \n, where the other two use \r\n.
const QString kDependents = QStringLiteral(
    "You cannot delete this record. Other records in the database are dependent\n"
    "upon it. You would first have to remove all the connecting relationships\n"
    "before you could delete it.");
// Ends the general error text when the engine's collection holds entries; the box then asks Yes or
// No instead of offering OK alone.
const QString kOffer = QStringLiteral("\r\n\r\nWould you like to see the Data Access Errors Collection?");

// A window "Zefra  Things" holding datThings and grdtThings over a table with a Long column.
class DataControlErrorsTest : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the table is created with its sql() and the data
        // control is given the application database.
        AppDatabaseFixture::SetUp();
        sql("CREATE TABLE tbl_things (t_code TEXT(10) COLLATE NOCASE PRIMARY KEY, t_count INTEGER, t_note TEXT(20) COLLATE NOCASE)");
        sql("INSERT INTO tbl_things VALUES ('A', 1, 'x')");
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("frmThings"));
        window->setWindowTitle(QStringLiteral("Zefra  Things"));
        dat = new ui::DataControl(window.get());
        dat->setObjectName(QStringLiteral("datThings"));
        dat->setDatabase(zefra::gdbApplication);
        dat->setRecordSource(eng::SqlFragment("SELECT * FROM tbl_things"));
        grid = new ui::RecordGrid(window.get());
        grid->setObjectName(QStringLiteral("grdtThings"));
        grid->columns().add(QStringLiteral("Code"), QStringLiteral("t_code"));
        grid->columns().add(QStringLiteral("Count"), QStringLiteral("t_count"));
        grid->columns().add(QStringLiteral("Note"), QStringLiteral("t_note"));
        grid->setDataControl(dat);
        // Reading the rows comes last, when database, record source and grid are all in place.
        dat->refresh();
    }
    void TearDown() override
    {
        // Destroys the data control and the grid along with their window while the base fixture's
        // database is still there, so this has to precede the base TearDown.
        window.reset();
        engineErrors().clear();
        eng::clearCurrentError();
        AppDatabaseFixture::TearDown();
    }
    static eng::Errors& engineErrors() { return eng::DBEngine::instance().errors(); }
    // Gives the engine's collection one entry per number, in the order listed. The made-up
    // description, such as "engine says 3163", would show up in a message if a handler took its
    // text from here; the general messages below expect the standard description instead.
    static void collection(const QList<int>& numbers)
    {
        QList<eng::ErrorEntry> entries;
        for (int n : numbers)
            entries.append({n, QStringLiteral("engine says %1").arg(n), QStringLiteral("Engine")});
        engineErrors().set(entries);
    }

    std::unique_ptr<QWidget> window;
    // Children of window, which owns them; both pointers are valid only until window.reset().
    ui::DataControl* dat = nullptr;
    ui::RecordGrid* grid = nullptr;
};

// One call of a handler and the message it must give. The number is what the handler is told, the
// collection what the engine holds; with currentError set, the same number is also the current
// error. The label reaches only the data control's handler, as the grid's handler takes none.
struct RoutingCase {
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique in the table.
    const char* name;
    bool gridHandler;
    int number;
    QList<int> collection;
    bool currentError;
    QString label;
    QString text;  // expected text; empty: no message
    QString title;
    int style;
    int beeps;
};

// Adds the parameter to the plain fixture, which the TEST_F tests below go on using without one.
class RoutingTable : public DataControlErrorsTest, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(RoutingTable, MessageTitleAndCleanUp)
{
    const RoutingCase& c = GetParam();
    zefra::gbSounds = true;
    collection(c.collection);
    if (c.currentError)
        eng::setCurrentError(c.number, QStringLiteral("x"), QStringLiteral("y"));
    // The answer has to be waiting before the handler shows its box. No turns down the offer, so
    // the window with the errors collection does not open in these cases.
    if (!c.text.isEmpty())
        recorder.answer(ui::buttonsOf(c.style) == ui::YesNo ? ui::No : ui::OK);
    zefra::SkipOnce ignore;
    zefra::SkipOnce skip;
    // A copy, because the handler empties the label it is given; the check at the end relies on
    // that.
    QString label = c.label;
    if (c.gridHandler)
        zefra::gError_ByControl_Grid(c.number, ignore, skip, dat, grid);
    else
        zefra::gError_ByControl(c.number, ignore, dat, grid, label);
    if (c.text.isEmpty()) {
        EXPECT_EQ(recorder.uncheckedCount(), 0);
    } else {
        auto m = recorder.takeNext();
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->text, c.text);
        EXPECT_EQ(m->title, c.title);
        EXPECT_EQ(m->style, c.style);
    }
    EXPECT_EQ(recorder.takeBeeps(), c.beeps);
    // Whatever message was chosen, the handler must leave no current error behind, or a later
    // failure could be mistaken for this one.
    EXPECT_FALSE(eng::currentError().isSet());
    EXPECT_TRUE(label.isEmpty());
    EXPECT_TRUE(recorder.failures().isEmpty()) << recorder.failures().join(u'\n').toStdString();
}

// The data control's handler titles its boxes with window title and object name, while the grid's
// handler uses the grid's object name alone.
const QString kDat = QStringLiteral("Zefra  Things.datThings");

// What the collection holds decides before the number passed in: DuplicateAnywhere reports 6160,
// yet 3022 in second place is enough for the duplicate message. The dependent-rows message is
// chosen by the number itself, with an empty collection. Whatever has no message of its own gets
// the general text with the number passed in, as in LabelWithOtherError, which names 6160 and not
// 3163. Boxes of the Exclamation style beep once; the Information and Critical ones, titled
// "Zefra", stay silent.
INSTANTIATE_TEST_SUITE_P(
    Routing, RoutingTable,
    ::testing::Values(
        RoutingCase{"DuplicateAnywhere", false, 6160, {3061, 3022}, true, {}, QStringLiteral("This record already exists."),
                    kDat + " -- Duplicate Key", ui::Exclamation, 1},
        RoutingCase{"Conflict", false, 3000, {3197}, false, {}, kMultiUser, kDat + " -- Multi-User Data Conflict", ui::Exclamation, 1},
        RoutingCase{"RequiredWithLabel", false, 6160, {3314}, true, QStringLiteral("Name"),
                    QStringLiteral("The field labeled 'Name' requires input."), QStringLiteral("Zefra"), ui::Information, 0},
        RoutingCase{"TypeMismatchNoColumn", false, 6160, {3421}, true, {},
                    QStringLiteral("There is a data mismatch in one of the fields. Please check your inputs."),
                    QStringLiteral("Zefra"), ui::Critical, 0},
        RoutingCase{"DependentRows", false, -2147467259, {}, false, {}, kDependents, QStringLiteral("Zefra"), ui::Information, 0},
        RoutingCase{"GenericOk", false, 3163, {}, false, {},
                    QStringLiteral("The following Error has occurred: \r\n\r\nNumber:      3163\r\nDescription: ") +
                        eng::standardDescription(3163),
                    kDat + " -- Error", ui::Exclamation, 1},
        RoutingCase{"GenericOffer", false, 3163, {3163}, true, {},
                    QStringLiteral("The following Error has occurred: \r\n\r\nNumber:      3163\r\nDescription: ") +
                        eng::standardDescription(3163) + kOffer,
                    kDat + " -- vlErr_Number", ui::YesNo | ui::Exclamation, 1},
        // A label handed in does not silence a failure that has no message of its own.
        RoutingCase{"LabelWithOtherError", false, 6160, {3163}, true, QStringLiteral("Name"),
                    QStringLiteral("The following Error has occurred: \r\n\r\nNumber:      6160\r\nDescription: ") +
                        eng::standardDescription(6160) + kOffer,
                    kDat + " -- vlErr_Number", ui::YesNo | ui::Exclamation, 1},
        RoutingCase{"GridDuplicate", true, 16389, {3022}, true, {}, QStringLiteral("This record already exists."),
                    QStringLiteral("grdtThings -- Duplicate Key"), ui::Exclamation, 1},
        RoutingCase{"GridConflict", true, 16389, {3197}, true, {}, kMultiUser,
                    QStringLiteral("grdtThings -- Multi-User Data Conflict"), ui::Exclamation, 1},
        RoutingCase{"GridTypeMismatchNoColumn", true, 16389, {3421}, false, {},
                    QStringLiteral("There is a data mismatch in one of the fields. Please check your inputs."),
                    QStringLiteral("Zefra"), ui::Critical, 0},
        // Only the data control's handler knows the required-field message.
        RoutingCase{"GridRequiredIsGeneric", true, 16389, {3314}, true, {},
                    QStringLiteral("The following Error has occurred: \r\n\r\nNumber:      16389\r\nDescription: ") + kOffer,
                    QStringLiteral("grdtThings -- DataError"), ui::YesNo | ui::Exclamation, 1},
        RoutingCase{"GridDependentRows", true, -2147467259, {}, false, {}, kDependents, QStringLiteral("Zefra"), ui::Information, 0},
        RoutingCase{"GridGenericOk", true, 3001, {}, false, {},
                    QStringLiteral("The following Error has occurred: \r\n\r\nNumber:      3001\r\nDescription: "),
                    QStringLiteral("grdtThings -- DataError"), ui::Exclamation, 1}),
    [](const ::testing::TestParamInfo<RoutingCase>& test) { return std::string(test.param.name); });

TEST_F(DataControlErrorsTest, SkipOnceIsConsumedByTheFirstErrorOnly)
{
    // The error is real enough to give the duplicate message; only the armed skip keeps it quiet.
    // No answer is queued for the first call, and the unchecked count shows that no box came up.
    collection({3022});
    zefra::SkipOnce ignore;
    ignore.skipNext();
    zefra::SkipOnce skip;
    zefra::gError_ByControl_Grid(16389, ignore, skip, dat, grid);
    EXPECT_FALSE(ignore.armed());
    EXPECT_EQ(recorder.uncheckedCount(), 0);
    // A skipped error is still cleaned up, so the engine's collection does not carry it into the
    // next report.
    EXPECT_TRUE(engineErrors().isEmpty());
    collection({3022});
    recorder.answer(ui::OK);
    // The same object goes to the other handler, now disarmed, and the same kind of error is
    // reported.
    zefra::gError_ByControl(6160, ignore, dat, grid);
    EXPECT_EQ(recorder.takeNext()->text, QStringLiteral("This record already exists."));
}

// A failure trapped in code reaches the handler whole: its own number and description count,
// whatever the current error holds (an earlier failure's, or none at all).
TEST_F(DataControlErrorsTest, ATrappedFailureIsReportedAsItIsWhateverTheCurrentErrorHolds)
{
    zefra::SkipOnce ignore;
    // A decoy: neither 3078 nor its text may appear in the message about the failure passed in.
    eng::setCurrentError(3078, QStringLiteral("Earlier"), QStringLiteral("an earlier failure"));
    recorder.answer(ui::OK);
    // The collection is empty here, so the box offers only OK and its title ends in "Error". The
    // description comes from the failure itself and not from the standard text for 3163.
    zefra::gError_ByRecordControl(eng::EngineError(3163, QStringLiteral("the value is too long"), QStringLiteral("Recordset.Update")),
                                  ignore, dat, QStringLiteral("frmThings.datThings"));
    auto m = recorder.takeNext();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->text, QStringLiteral("The following Error has occurred: \r\n\r\nNumber:      3163\r\nDescription: the value is too long"));
    EXPECT_EQ(m->title, QStringLiteral("frmThings.datThings -- Error"));
    EXPECT_FALSE(eng::currentError().isSet());
    // Under its bound control's number, a trapped write failure is the failure at hand with no
    // current error set: the required field gets its own message.
    collection({3314});
    QString label = QStringLiteral("Name");
    recorder.answer(ui::OK);
    const eng::EngineError required(3314, QStringLiteral("a value is required"), QStringLiteral("Recordset.Update"));
    // The report carries the control's number, while 3314 in the collection picks the message and
    // the label names the field.
    zefra::gError_ByControl(zefra::ReportedError(required).as(ui::kDataErrDataControl), ignore, dat, grid, label);
    m = recorder.takeNext();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->text, QStringLiteral("The field labeled 'Name' requires input."));
    EXPECT_TRUE(recorder.failures().isEmpty()) << recorder.failures().join(u'\n').toStdString();
}

// The 3421 message names the column whose text the field cannot take, and why: the type it
// requires, or the character no text field stores (by its code, with its position); reported by
// the data control's error event or trapped from a verb's write alike.
TEST_F(DataControlErrorsTest, TypeMismatchNamesTheColumnAndWhatItCannotHold)
{
    // Column 1 is t_count, an INTEGER that cannot take "many". Column 2 is t_note, where the
    // character follows "ab" and so stands at position 3, counted from 1.
    const struct {
        int column;
        QString text;
        QString message;
    } cases[] = {
        {1, QStringLiteral("many"),
         QStringLiteral("There is a data mismatch in the field labelled 'Count'. \nThe field requires a 'Integer' type.")},
        {2, QStringLiteral("ab") + QChar(0x202E) + QStringLiteral("cd"),
         QStringLiteral("There is a data mismatch in the field labelled 'Note'. \n"
                        "The field cannot hold the character U+202E at position 3.")},
    };
    const eng::EngineError trapped(3421, QStringLiteral("Data type conversion error."), QStringLiteral("Recordset.Update"));
    for (const bool fromVerb : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text.toStdString() + (fromVerb ? " trapped" : " event"));
            // Starts the case from the stored row, without the text the case before left in the
            // grid.
            dat->refresh();
            grid->setCurrentCell(0, c.column);
            // The text is put into the row being edited and not written. The error says nothing of
            // the column, so the handler has to find it by looking at the grid's texts.
            grid->rowEdit()->setCellText(grid->column(c.column)->index(), c.text);
            collection({3421});
            // Only the event case has a current error; the trapped one brings its failure along as
            // an object, and both must lead to the same message.
            if (!fromVerb)
                eng::setCurrentError(6160, QStringLiteral("x"), QStringLiteral("y"));
            recorder.answer(ui::OK);
            QString label;
            zefra::SkipOnce ignore;
            zefra::gError_ByControl(fromVerb ? zefra::ReportedError(trapped) : zefra::ReportedError(6160), ignore, dat, grid, label);
            auto m = recorder.takeNext();
            ASSERT_TRUE(m.has_value());
            EXPECT_EQ(m->text, c.message);
            EXPECT_EQ(m->title, QStringLiteral("Zefra"));
            EXPECT_TRUE(label.isEmpty());
            EXPECT_FALSE(eng::currentError().isSet());
        }
    }
    EXPECT_TRUE(recorder.failures().isEmpty()) << recorder.failures().join(u'\n').toStdString();
}

// A record's boxes are named as the user reads them, not by their columns: by the label whose
// access key reaches the box, the label before it on its line (before several boxes, each box's own
// tip), or the label above it. Both the data control's handler and a record screen's own say so.
TEST_F(DataControlErrorsTest, ARefusedCharacterInABoxNamesTheBoxByItsLabel)
{
    // The ways a label can belong to a box, each laid out below so that just one of them applies.
    enum class Label { Buddy, Before, BeforeSeveral, Above };
    const struct {
        Label label;
        QString caption;
    } cases[] = {
        {Label::Buddy, QStringLiteral("Memo")},
        {Label::Before, QStringLiteral("Remark")},
        {Label::BeforeSeveral, QStringLiteral("Thing Note")},
        {Label::Above, QStringLiteral("Comment")},
    };
    // A zero-width space after "ab", which puts it at position 3; it cannot be seen in the box,
    // hence the code in the message.
    const QString typed = QStringLiteral("ab") + QChar(0x200B) + QStringLiteral("c");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        QWidget form;
        form.setWindowTitle(QStringLiteral("Zefra  Thing"));
        auto* record = new ui::DataControl(&form);
        record->setObjectName(QStringLiteral("datThing"));
        record->setDatabase(zefra::gdbApplication);
        record->setRecordSource(eng::SqlFragment("SELECT * FROM tbl_things"));
        auto* code = new QLineEdit(&form);
        code->setToolTip(QStringLiteral("Code"));
        auto* note = new QLineEdit(&form);
        note->setToolTip(QStringLiteral("Thing Note"));
        auto* label = new QLabel(&form);
        // The starting layout keeps code on a line of its own, at y 10, so that note is alone on
        // its line at y 50.
        code->setGeometry(300, 10, 100, 20);
        note->setGeometry(100, 50, 180, 20);
        switch (c.label) {
        case Label::Buddy:
            // The caption is expected as "Memo", without the access key mark and the colon. The
            // label stands below and to the right of the box, so only the buddy link can connect
            // them.
            label->setText(QStringLiteral("&Memo:"));
            label->setGeometry(300, 80, 80, 20);
            label->setBuddy(note);
            break;
        case Label::Before:
            // The leading star and the colon are dropped too, leaving "Remark". The label spans y
            // 52 to 68, within the box's line from 50 to 70, and ends to the left of it.
            label->setText(QStringLiteral("* Remark:"));
            label->setGeometry(10, 52, 80, 16);
            break;
        case Label::BeforeSeveral:
            label->setText(QStringLiteral("Thing:"));
            label->setGeometry(10, 52, 80, 16);
            // Moves code onto the line of note. The label now stands before two boxes and cannot
            // name either, so the tip "Thing Note" is expected.
            code->setGeometry(300, 50, 100, 20);
            break;
        case Label::Above:
            label->setText(QStringLiteral("Comment"));
            // Ends at y 46, just over the box that begins at y 50, and shares its left edge at x
            // 100.
            label->setGeometry(100, 30, 80, 16);
            break;
        }
        record->bindField(code, QStringLiteral("t_code"));
        record->bindField(note, QStringLiteral("t_note"));
        record->refresh();
        // Typed after the refresh, which loads the stored note into the bound box and would
        // otherwise overwrite the text.
        note->setText(typed);
        zefra::SkipOnce ignore;
        QString fieldLabel;
        collection({3421});
        eng::setCurrentError(6160, QStringLiteral("x"), QStringLiteral("y"));
        recorder.answer(ui::OK);
        // With no grid passed, the refused text can only be found among the boxes bound to the
        // data control.
        zefra::gError_ByControl(ui::kDataErrDataControl, ignore, record, nullptr, fieldLabel);
        EXPECT_EQ(recorder.takeNext()->text, QStringLiteral("There is a data mismatch in the field labelled '") + c.caption +
                                                 QStringLiteral("'. \nThe field cannot hold the character U+200B at position 3."));
        // The collection is filled again because the first handler cleared it; with an entry
        // there, the second box asks Yes or No, and No is queued for it.
        collection({3421});
        recorder.answer(ui::No);
        // This handler keeps the engine's own sentence and exchanges only the column name:
        // 't_note' in the failure becomes the caption in the message.
        zefra::gError_ByRecordControl(eng::EngineError(3421, QStringLiteral("Data type conversion error: the field 't_note' "
                                                                               "cannot hold the character U+200B at position 3."),
                                                       QStringLiteral("Recordset.Field.Value")),
                                      ignore, record, QStringLiteral("frmThing.datThing"));
        EXPECT_EQ(recorder.takeNext()->text, QStringLiteral("The following Error has occurred: \r\n\r\nNumber:      3421\r\n"
                                                             "Description: Data type conversion error: the field '") +
                                                 c.caption + QStringLiteral("' cannot hold the character U+200B at position 3.") +
                                                 kOffer);
    }
    EXPECT_TRUE(recorder.failures().isEmpty()) << recorder.failures().join(u'\n').toStdString();
}

TEST_F(DataControlErrorsTest, ConflictRereadsTheDataControl)
{
    // Changes the row behind the data control, which still holds the note 'x' it read in SetUp.
    // The new text can reach the grid only if the handler reads the rows again.
    sql("UPDATE tbl_things SET t_note = 'changed'");
    collection({3197});
    recorder.answer(ui::OK);
    zefra::SkipOnce ignore;
    zefra::gError_ByControl(6160, ignore, dat, grid);
    EXPECT_EQ(grid->cellText(0, QStringLiteral("Note")), QStringLiteral("changed"));
    EXPECT_TRUE(engineErrors().isEmpty());
}

// The multi-user conflict's message comes before the re-read: while it is open the grid still shows
// the row as the user saw it; what another workstation saves meanwhile shows after OK, in the bound
// box and the grid, and the corrected retry goes through without a second conflict. The shared
// handler (its data control showing the current record again) and a record screen's own alike.
TEST_F(DataControlErrorsTest, AConflictsMessageComesBeforeItsReread)
{
    auto* note = new QLineEdit(window.get());
    dat->bindField(note, QStringLiteral("t_note"));
    // On the screen: what the box shows after the message is what the retry is judged by (the grid's
    // current row, kept as shown, is judged by nothing else).
    window->show();
    // A second connection to the same file stands for the other workstation.
    eng::Database theirs = eng::DBEngine::instance().openDatabase(path);
    for (const bool recordScreen : {false, true}) {
        SCOPED_TRACE(recordScreen ? "a record screen's own handler" : "the shared handler");
        sql("UPDATE tbl_things SET t_note = 'x'");
        dat->refresh();
        ASSERT_EQ(grid->cellText(0, QStringLiteral("Note")), QStringLiteral("x"));
        note->setText(QStringLiteral("mine"));
        // The grid shows the field too: the value typed in the box, as the user saw the row.
        const QString shown = grid->cellText(0, QStringLiteral("Note"));
        ASSERT_EQ(shown, QStringLiteral("mine"));
        // Must come after the refresh and before update(): the stored row then differs from the
        // one that was read, and that is what makes the write a conflict.
        theirs.execute(eng::SqlFragment("UPDATE tbl_things SET t_note = 'theirs'"));
        std::optional<eng::EngineError> refused;
        try {
            dat->update();
        } catch (const eng::EngineError& e) {
            // Keeps a copy, since the failure is handed to the handler after the catch block has
            // ended. If nothing was thrown, the optional stays empty and the assertion below stops
            // the test.
            refused = e;
        }
        ASSERT_TRUE(refused.has_value());
        ASSERT_EQ(refused->number(), eng::err::WriteConflict);
        // Runs while the message is open. It stores a third value, then returns an empty text if
        // the grid still shows the user's row, or a complaint if it was already read again.
        recorder.whileNextBoxOpen([&] {
            theirs.execute(eng::SqlFragment("UPDATE tbl_things SET t_note = 'again'"));
            const QString behind = grid->cellText(0, QStringLiteral("Note"));
            return behind == shown ? QString() : QStringLiteral("the grid showed \"%1\"").arg(behind);
        });
        recorder.answer(ui::OK);
        zefra::SkipOnce ignore;
        if (recordScreen)
            zefra::gError_ByRecordControl(*refused, ignore, dat, QStringLiteral("frmThings.datThings"));
        else
            zefra::gError_ByControl(*refused, ignore, dat, grid, zefra::ErrorRouting(QString(), true));
        const auto m = recorder.takeNext();
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->text, kMultiUser);
        EXPECT_EQ(m->title, recordScreen ? QStringLiteral("frmThings.datThings -- Multi-User Data Conflict")
                                         : QStringLiteral("Zefra  Things.datThings -- Multi-User Data Conflict"));
        // "again" was saved only while the box was open, so finding it here and not "theirs"
        // proves that the rows were read after OK.
        EXPECT_EQ(note->text(), QStringLiteral("again"));
        EXPECT_EQ(grid->cellText(0, QStringLiteral("Note")), QStringLiteral("again"));
        // The refused edit is gone, so the text typed next begins a new edit based on the row just
        // read.
        EXPECT_EQ(dat->editMode(), eng::dbEditNone);
        note->setText(QStringLiteral("mine again"));
        // Had the handler kept the old row as the basis, this write would be refused as a conflict
        // once more.
        EXPECT_NO_THROW(dat->update());
        EXPECT_EQ(zefra::gdbApplication.lookup(eng::SqlFragment("SELECT t_note FROM tbl_things")).toString(),
                  QStringLiteral("mine again"));
    }
    EXPECT_TRUE(recorder.failures().isEmpty()) << recorder.failures().join(u'\n').toStdString();
}

// A write refused by a conflict, then what the other workstation does while its message is open:
// after OK the rows are read again and the row acted on stays current, found by its key wherever it
// now stands, with its stored values and, where rows were selected, alone selected (the row at its
// place when it went meanwhile), so that the next delete asks about it and nothing else.
TEST_F(DataControlErrorsTest, AConflictKeepsTheRowActedOnCurrent)
{
    struct Case {
        const char* name;
        bool deleting;        // a delete of the selected row; else a save of the current one
        const char* meanwhile; // run by the other workstation while the message is open; "" for nothing
        const char* current;  // the code of the current row after OK
        // Counted from 0. C stands at 2 among A, B, C and D; a new AA sorts after A and moves it
        // to 3; with C deleted, D moves up to 2.
        int position;
    };
    const Case cases[] = {
        {"delete", true, "", "C", 2},
        {"delete, a row added before it", true, "INSERT INTO tbl_things VALUES ('AA', 0, 'n')", "C", 3},
        {"delete, the row deleted", true, "DELETE FROM tbl_things WHERE t_code = 'C'", "D", 2},
        {"save", false, "", "C", 2},
        {"save, a row added before it", false, "INSERT INTO tbl_things VALUES ('AA', 0, 'n')", "C", 3},
        {"save, the row deleted", false, "DELETE FROM tbl_things WHERE t_code = 'C'", "D", 2},
    };
    auto* note = new QLineEdit(window.get());
    dat->bindField(note, QStringLiteral("t_note"));
    // The order by code makes the positions in the table of cases predictable, above all where AA
    // is inserted.
    dat->setRecordSource(eng::SqlFragment("SELECT * FROM tbl_things ORDER BY t_code"));
    eng::Database theirs = eng::DBEngine::instance().openDatabase(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql("DELETE FROM tbl_things");
        sql("INSERT INTO tbl_things VALUES ('A', 1, 'a'), ('B', 2, 'b'), ('C', 3, 'c'), ('D', 4, 'd')");
        dat->refresh();
        ASSERT_TRUE(dat->moveTo(2));
        // The data control has already read C, so its stored row now differs and the delete or
        // save below is refused.
        theirs.execute(eng::SqlFragment("UPDATE tbl_things SET t_note = 'theirs' WHERE t_code = 'C'"));
        std::optional<eng::EngineError> refused;
        try {
            if (c.deleting) {
                // Selects C by its position, so the delete applies to the same row that a save
                // would write.
                ASSERT_TRUE(grid->selection().selectRows({2}));
                grid->deleteSelected();
            } else {
                note->setText(QStringLiteral("mine"));
                dat->update();
            }
        } catch (const eng::EngineError& e) {
            refused = e;
        }
        ASSERT_TRUE(refused.has_value());
        ASSERT_EQ(refused->number(), eng::err::WriteConflict);
        const QString meanwhile = QString::fromUtf8(c.meanwhile);
        recorder.whileNextBoxOpen([&] {
            // Cases without a change in the meantime have an empty text, which must not be run as
            // a statement.
            if (!meanwhile.isEmpty())
                theirs.execute(eng::SqlFragment(meanwhile));
            return QString();
        });
        recorder.answer(ui::OK);
        zefra::SkipOnce ignore;
        zefra::gError_ByControl(*refused, ignore, dat, grid);
        const auto m = recorder.takeNext();
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->text, kMultiUser);
        EXPECT_EQ(dat->position(), c.position);
        EXPECT_EQ(grid->row(), c.position);
        EXPECT_EQ(dat->recordset().value(QStringLiteral("t_code")).toString(), QString::fromUtf8(c.current));
        // The bound box must show the stored note of the row now current, not the refused "mine".
        EXPECT_EQ(note->text(), dat->recordset().value(QStringLiteral("t_note")).toString());
        if (meanwhile.isEmpty()) {
            EXPECT_EQ(grid->cellText(c.position, QStringLiteral("Note")), QStringLiteral("theirs"));
        }
        // After a refused delete the current row is the whole selection, so repeating the delete
        // can touch no other row. After a refused save nothing was selected, and nothing may be
        // selected now.
        const QList<eng::Bookmark> selected = c.deleting ? QList<eng::Bookmark>{grid->bookmark()} : QList<eng::Bookmark>{};
        EXPECT_EQ(grid->selection().bookmarks(), selected);
        // The other workstation's note has survived unless it deleted the row itself, which shows
        // that the refused delete or save left the table alone.
        EXPECT_EQ(zefra::gdbApplication.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_things WHERE t_note = 'theirs'")).toInt(),
                  meanwhile.startsWith(QStringLiteral("DELETE")) ? 0 : 1);
    }
    EXPECT_TRUE(recorder.failures().isEmpty()) << recorder.failures().join(u'\n').toStdString();
}

// A record another workstation deleted, reported by any of the three handlers: one box, the standard
// text with the engine's own description (a grid's routine given a write the screen ran from code
// takes the failure's text, never an empty one), then the rows as stored, the deleted one gone and
// the row after it current; nothing written.
TEST_F(DataControlErrorsTest, ARecordDeletedElsewhereIsReportedOnceThenTheRowsShowAsStored)
{
    enum class Handler { DataControl, Grid, RecordControl };
    for (const Handler handler : {Handler::DataControl, Handler::Grid, Handler::RecordControl}) {
        SCOPED_TRACE(static_cast<int>(handler));
        sql("DELETE FROM tbl_things");
        sql("INSERT INTO tbl_things VALUES ('A', 1, 'x'), ('B', 2, 'y'), ('C', 3, 'z')");
        dat->refresh();
        ASSERT_TRUE(dat->moveTo(1));
        // B is deleted behind the data control, which goes on holding it as its current record;
        // the next check shows that it can tell.
        sql("DELETE FROM tbl_things WHERE t_code = 'B'");
        EXPECT_TRUE(dat->recordDeleted());
        std::optional<eng::EngineError> failure;
        try {
            // Raises the failure a write would meet, without writing. It must also put 3167 into
            // the engine's collection, and that is why the message carries the offer and needs a
            // Yes or No answer.
            dat->requireRecordStored();
        } catch (const eng::EngineError& e) {
            failure = e;
        }
        ASSERT_TRUE(failure.has_value());
        const eng::EngineError& deleted = *failure;
        ASSERT_EQ(deleted.number(), 3167);
        ASSERT_TRUE(engineErrors().contains(3167));
        recorder.answer(ui::No);
        zefra::SkipOnce ignore;
        zefra::SkipOnce skip;
        QString title;
        // The three handlers share text and outcome and differ only in the title, which names the
        // data control, the grid, or the name passed in.
        switch (handler) {
        case Handler::DataControl:
            zefra::gError_ByControl(deleted, ignore, dat, grid);
            title = kDat + " -- vlErr_Number";
            break;
        case Handler::Grid:
            zefra::gError_ByControl_Grid(deleted, ignore, skip, dat, grid);
            title = QStringLiteral("grdtThings -- DataError");
            break;
        case Handler::RecordControl:
            zefra::gError_ByRecordControl(deleted, ignore, dat, QStringLiteral("frmThings.datThings"));
            title = QStringLiteral("frmThings.datThings -- DataError");
            break;
        }
        auto m = recorder.takeNext();
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->text, QStringLiteral("The following Error has occurred: \r\n\r\nNumber:      3167\r\nDescription: Record is deleted.") + kOffer);
        EXPECT_EQ(m->title, title);
        // Nothing is left after the one message was taken, so reading the rows again did not
        // report the missing record a second time.
        EXPECT_EQ(recorder.uncheckedCount(), 0);
        EXPECT_FALSE(dat->recordDeleted());
        // A and C remain. Position 1 was B's place and now holds C, the row that followed it.
        EXPECT_EQ(grid->dataRowCount(), 2);
        EXPECT_EQ(dat->position(), 1);
        EXPECT_EQ(dat->recordset().value(QStringLiteral("t_code")).toString(), QStringLiteral("C"));
        EXPECT_EQ(zefra::gdbApplication.lookup(eng::SqlFragment("SELECT group_concat(t_code) FROM tbl_things")).toString(),
                  QStringLiteral("A,C"));
    }
    EXPECT_TRUE(recorder.failures().isEmpty()) << recorder.failures().join(u'\n').toStdString();
}

TEST_F(DataControlErrorsTest, GridOfferOpensTheErrorsWindowWithTheLostFocusSkipSet)
{
    // An entry in the collection turns the box into an offer, and Yes leads on to the window with
    // the errors.
    collection({3163});
    recorder.answer(ui::Yes);
    zefra::SkipOnce ignore;
    zefra::SkipOnce skip;
    bool skipWhileOpen = false;
    ui::ModalScript modal;
    // Set up before the handler is called, because the call does not return until the window is
    // closed. The step notes whether the skip is armed while the window is open, then closes it.
    modal.then([&](QWidget* w) {
        skipWhileOpen = skip.armed();
        w->close();
    });
    // The text passed by the caller takes the place of the description in the message.
    const QString text = QStringLiteral("row refused");
    zefra::gError_ByControl_Grid(16389, ignore, skip, dat, grid, &text);
    EXPECT_TRUE(skipWhileOpen);
    // The skip covers only the time the window is open; left armed, it would swallow the next
    // genuine error.
    EXPECT_FALSE(skip.armed());
    EXPECT_EQ(modal.shown(), QStringList{QStringLiteral("frmDBEngineErrors")});
    EXPECT_TRUE(recorder.takeNext()->text.contains(QStringLiteral("Description: row refused")));
}

} // namespace
