/*
 * Runs the phone grid of the person screen on a bare widget, over the application database. The
 * fixture plays the part of the window: lambdas give the person's id and pending state, take the
 * validation flag and keep the refusals, and the data control's validation is passed on to the
 * phones object. The lambdas read the fixture's members at the time of the call, so a test changes
 * the person's state by plain assignment. A test calls obtain() to bring the rows, edits or
 * commits through the grid, then compares the rows, the flag and the kept messages.
 */
#include "foundation/AppDatabaseFixture.h"

#include "foundation/DatabaseFiles.h"
#include "foundation/RecordScreen.h"
#include "persons/PersonOrgPhones.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/RecordGrid.h"
#include "support/ControlAnswers.h"
#include "support/GridDriver.h"

#include <QWidget>

#include <memory>

using namespace zefra;
namespace ui = platform::ui;

// The phone grid built on a bare widget, its person a pair of flags: person 111111111 with one
// number; the refusals the window would show kept as (column, message).
class PersonOrgPhonesTest : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_name_last_first_mi, p_state_nwcg, p_org_level1,"
            " p_org_level2, p_org_level3, p_org_level4) VALUES ('111111111', 'Abel', 'Cyd', 'Abel, Cyd ', '*', '(Placeholder)',"
            " '(Placeholder)', '(Placeholder)', '(Placeholder)')");
        sql("INSERT INTO tbl_zefra_persons_phone_numbers (pph_person_id, pph_phone_number_type, pph_phone_number)"
            " VALUES ('111111111', 'HOME', '208-555-0100')");
        phones = std::make_unique<PersonOrgPhones>(PersonOrgPhones::Person{
            .id = [this] { return personId; },
            .pending = [this] { return personPending; },
            .setValidationFailed = [this](bool failed) { validationFailed = failed; },
            .caption = QStringLiteral("Zefra  Person/Org"),
        });
        host = std::make_unique<QWidget>();
        // The controls must be built before the lines below use the pointers phones holds to them,
        // and the database is given to them before the first refresh reads from it.
        forms::build(host.get(), phones->lists() + phones->controls(""));
        gApplyDatabase(host.get());
        phones->datPhone_Number_Types->refresh();
        phones->setUp();
        pair.dat = phones->datPersons_Phone_Numbers;
        pair.grdt = phones->grdtPersons_Phone_Numbers;
        // Keeps the column and message so that a test can compare them with no window present. The
        // last argument is dropped, so no test here says anything about it.
        phones->setPair(pair, [this](int col, const QString& message, const QString&) {
            refusals.append({col, message});
            return false;
        });
        // Sends the data control's validation to phones->validate(), which is how a commit() in a
        // test reaches the phone checks and can be refused by them.
        answers = std::make_unique<testsupport::DataAnswers>(*phones->datPersons_Phone_Numbers);
        answers->validation = [this](int action, bool save) { return phones->validate(action, save); };
    }
    void TearDown() override
    {
        // The order matters: answers was made on a data control that lives under host, so it goes
        // first. phones goes after host, so that it is still there while the controls it set up
        // are destroyed.
        answers.reset();
        host.reset();
        phones.reset();
        AppDatabaseFixture::TearDown();
    }
    ui::RecordGrid& grid() { return *phones->grdtPersons_Phone_Numbers; }
    // The blank row for adding is the last row of the model. With the one HOME row stored there
    // are two model rows, so the new row is 1. This holds only while the grid allows adding.
    int newRow() { return grid().model()->rowCount() - 1; }
    // Puts the whole table into one text, sorted by number so that the result does not depend on
    // the order of insertion. In SQLite a NULL makes the joined text NULL and group_concat skips
    // it, so a row with a NULL in one of these columns would be absent from the text.
    static QString stored()
    {
        return gdbApplication
            .lookup(platform::engine::SqlFragment(
                "SELECT group_concat(pph_person_id || '|' || pph_phone_number_type || '|' || pph_phone_number, ';')"
                " FROM (SELECT * FROM tbl_zefra_persons_phone_numbers ORDER BY pph_phone_number)"))
            .toString();
    }

    std::unique_ptr<PersonOrgPhones> phones;
    std::unique_ptr<QWidget> host;
    GridPair pair;
    std::unique_ptr<testsupport::DataAnswers> answers;
    QVariant personId = QStringLiteral("111111111");
    bool personPending = false;
    bool validationFailed = false;
    QList<std::pair<int, QString>> refusals;
};

TEST_F(PersonOrgPhonesTest, ShowsThePersonsRowsOrNoneToAdd)
{
    // obtain() reads the rows of the person whose id the fixture gives; empty() then shows none,
    // closes adding and puts the reason into the tooltip.
    phones->obtain();
    EXPECT_EQ(phones->datPersons_Phone_Numbers->recordCount(), 1);
    EXPECT_TRUE(grid().permissions().allowAddNew());
    EXPECT_EQ(grid().toolTip(), "");
    phones->empty();
    EXPECT_EQ(phones->datPersons_Phone_Numbers->recordCount(), 0);
    EXPECT_FALSE(grid().permissions().allowAddNew());
    EXPECT_EQ(grid().toolTip(), "You Must Update Person Add before you can Add Phone Numbers");
}

// A new row is written under the person shown, its number without the mask's blanks; a row without
// a type, or with one the list does not hold, is refused on that column and stays unwritten.
TEST_F(PersonOrgPhonesTest, NewRowTakesThePersonOrIsRefusedOnItsColumn)
{
    phones->obtain();
    struct Case {
        const char* type;
        int refusedCol; // -1: written
        const char* message;
    };
    // The case that is written comes last and the table is read after the loop, so a refused row
    // that was stored all the same would show up in the final comparison.
    const Case cases[] = {
        {"", 1, "You must enter a 'Type' value."},
        {"TELEX", 1, "You must enter or select an existing 'Type' value."},
        {"WORK", -1, ""},
    };
    for (const Case& c : cases) {
        refusals.clear();
        const int row = newRow();
        // For the case without a type the cell is left untouched, which is not the same as typing
        // an empty text into it.
        if (*c.type) {
            ASSERT_TRUE(testsupport::typeIntoCell(grid(), row, "Type", c.type)) << c.type;
        }
        // Ten bare digits are typed; the dashes in the stored 208-555-0101 come from the grid.
        ASSERT_TRUE(testsupport::typeIntoCell(grid(), row, "Number", "2085550101")) << c.type;
        const bool written = phones->datPersons_Phone_Numbers->rowEdit()->commit();
        EXPECT_EQ(written, c.refusedCol < 0) << c.type;
        // The flag is not reset between cases. TELEX leaves it true, so the WORK case also proves
        // that a passing check sets it back to false.
        EXPECT_EQ(validationFailed, c.refusedCol >= 0) << c.type;
        if (c.refusedCol >= 0) {
            ASSERT_EQ(refusals.size(), 1) << c.type;
            EXPECT_EQ(refusals[0].first, c.refusedCol);
            EXPECT_EQ(refusals[0].second, c.message);
            // Gives up the refused row, so that the next case begins on a fresh blank row instead
            // of one still holding the refused texts.
            phones->takeBack();
        }
    }
    EXPECT_EQ(stored(), "111111111|HOME|208-555-0100;111111111|WORK|208-555-0101");
}

// While the person is pending (new, or its id changed) no phone row is begun or written.
TEST_F(PersonOrgPhonesTest, NothingWhileThePersonIsPending)
{
    phones->obtain();
    personPending = true;
    // refusePending() turns the answer it is given into Cancel while the person is pending, and
    // shows the warning; otherwise it hands the same answer back, as the last line of the test
    // shows.
    EXPECT_EQ(phones->refusePending(ui::Answer::GoOn), ui::Answer::Cancel);
    ASSERT_EQ(recorder.records().size(), 1);
    EXPECT_EQ(recorder.records()[0].text, "A 'Person's Phone Numbers' cannot be added until all other pending changes are commited.");
    EXPECT_EQ(recorder.records()[0].title, "Person's Phone Numbers -- Warning");
    EXPECT_FALSE(phones->mbIsValid(0));
    EXPECT_TRUE(validationFailed);
    personPending = false;
    EXPECT_EQ(phones->refusePending(ui::Answer::GoOn), ui::Answer::GoOn);
}

// The id changed and carried into the rows by the database: the grid reads them under the new id.
TEST_F(PersonOrgPhonesTest, FollowsThePersonsNewId)
{
    phones->obtain();
    sql("UPDATE tbl_zefra_persons SET p_person_id = '999999999' WHERE p_person_id = '111111111'");
    // personId in the fixture still says 111111111, so the row found after the refresh is due to
    // the id handed over here and not to asking for the person again.
    phones->followId(QStringLiteral("999999999"));
    phones->datPersons_Phone_Numbers->refresh();
    EXPECT_EQ(phones->datPersons_Phone_Numbers->recordCount(), 1);
    EXPECT_EQ(phones->datPersons_Phone_Numbers->recordset().value(QStringLiteral("pph_person_id")).toString(), "999999999");
}
