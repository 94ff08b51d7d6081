/*
 * Checks the instructor rules and the roster screen, from a plain text rule up to a whole save.
 * The hours rule needs no database; the level and phone lookups run on rows the tests insert
 * through the fixture. The last test drives the roster form: it types a new row, makes the save
 * fail, then saves the same row once the cause is gone. Message boxes reach the fixture's
 * recorder, so an answer is queued before the click that raises the box.
 */
#include "refdata/RefDataFixture.h"

#include "foundation/Globals.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/MaskedEdit.h"
#include "scheduling/InstructorRules.h"
#include "scheduling/frmInstrCoord.h"

#include <QCheckBox>
#include <QLineEdit>

#include <memory>

namespace {

namespace eng = platform::engine;
namespace ui = platform::ui;

TEST(InstructorFields, HoursTaught)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Blank text passes, so the hours may be left out; a word fails, and so does a number followed
    // by a letter.
    for (const Case& c : {Case{"", true}, Case{"  ", true}, Case{"2.5", true}, Case{"12", true}, Case{"two", false},
                          Case{"2,5x", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zefra::gbHoursTaught_IsValid(QString::fromLatin1(c.text)), c.valid);
    }
}

class InstructorDb : public RefDataFixture {};

TEST_F(InstructorDb, HistoryLevelMatchesTrimmedTextInItsOwnCase)
{
    // ' Unit ' is stored with blanks on both sides, so finding "Unit" needs the stored text
    // trimmed, just as finding " Lead " needs the given text trimmed.
    sql("INSERT INTO tbl_zefra_instructor_qualification_levels (iql_level) VALUES ('Lead'), (' Unit ')");
    struct Case {
        const char* level;
        bool listed;
    };
    // "Lea" rules out a match on a prefix, and the apostrophe in "O'Neil" must give a plain no
    // rather than a broken statement.
    for (const Case& c : {Case{"Lead", true}, Case{" Lead ", true}, Case{"Unit", true}, Case{"lead", false}, Case{"Lea", false},
                          Case{"O'Neil", false}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(zefra::gbHistoryLevel_IsListed(zefra::gdbApplication, QString::fromLatin1(c.level)), c.listed);
    }
}

TEST_F(InstructorDb, InsertPersonTakesPhonesByTheirExactType)
{
    sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, p_org_level2, p_org_level3,"
        " p_org_level4) VALUES ('900000001', 'Reed', 'Ann', '*', '(Placeholder)', '(Placeholder)', '(Placeholder)', '(Placeholder)'),"
        " ('900000002', 'Roe', 'Bo', '*', '(Placeholder)', '(Placeholder)', '(Placeholder)', '(Placeholder)')");
    sql("INSERT OR IGNORE INTO tbl_zefra_phone_number_types (phone_number_type) VALUES ('FAX'), ('PAGER'), ('HOME'), ('WORK'), ('CELL')");
    // Person 900000002 gets nothing but a lower-case 'fax' row, so neither the fax nor the phone
    // of that person may find a value.
    sql("INSERT INTO tbl_zefra_persons_phone_numbers (pph_person_id, pph_phone_number_type, pph_phone_number) VALUES"
        " ('900000001', 'FAX', ' 555-0100 '), ('900000001', 'PAGER', '555-0102'), ('900000001', 'HOME', ' 555-0103 '),"
        " ('900000001', 'WORK', '555-0104'), ('900000001', 'CELL', '555-0105'), ('900000002', 'fax', '555-0200')");
    const zefra::InstructorPhones ann = zefra::gInstructor_PhonesOf(zefra::gdbApplication, QStringLiteral("900000001"));
    EXPECT_EQ(ann.fax, QStringLiteral(" 555-0100 ")); // as stored
    EXPECT_EQ(ann.pager, QStringLiteral("555-0102"));
    EXPECT_EQ(ann.phone, QStringLiteral("555-0104")); // the work number, read after the home one
    const zefra::InstructorPhones bo = zefra::gInstructor_PhonesOf(zefra::gdbApplication, QStringLiteral("900000002"));
    EXPECT_FALSE(bo.fax.has_value()); // "fax" is not "FAX"
    EXPECT_FALSE(bo.phone.has_value());
}

// The roster screen, for what a scenario cannot reach: a failure while the row is being stamped.
class InstrCoordScreen : public InstructorDb {
protected:
    void TearDown() override
    {
        // The form is destroyed before the base teardown, so that it does not outlive what the
        // fixture set up for it.
        screen.reset();
        InstructorDb::TearDown();
    }
    std::unique_ptr<zefra::frmInstrCoord> screen;
};

TEST_F(InstrCoordScreen, AFailingStampStopsTheSave)
{
    zefra::gaAGO = {{QStringLiteral("frmInstrCoord"), QStringLiteral("Full"), QStringLiteral("None"), QStringLiteral("ZefraManager"), 1}};
    screen = std::make_unique<zefra::frmInstrCoord>();
    ASSERT_TRUE(screen->ensureLoaded());
    ASSERT_EQ(screen->DatIC->editMode(), eng::dbEditAdd); // an empty roster waits with a new row
    screen->mIC_Id->setMaskedText(QStringLiteral("123456789"));
    screen->txtLast_Name->setText(QStringLiteral("Lastname"));
    screen->txtFirst_Name->setText(QStringLiteral("Firstname"));
    screen->chkInstruct->setChecked(true);
    // A user id longer than the audit column: the stamp fails.
    zefra::gsUser_Id = QStringLiteral("a-user-id-longer-than-twenty");
    // Queued before the click, because the error box opens while the click is still running.
    recorder.answer(ui::OK);
    screen->toolbar()->click(QStringLiteral("Update"));
    ASSERT_FALSE(recorder.records().isEmpty());
    EXPECT_TRUE(recorder.records().first().title.endsWith(QStringLiteral(".DatIC_Validate -- Error")));
    // Nothing is written without its stamps and search name; the row stays pending.
    EXPECT_EQ(zefra::gdbApplication.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_zefra_persons_instructors")).toInt(), 0);
    EXPECT_EQ(screen->DatIC->editMode(), eng::dbEditAdd);

    // Nothing is typed again: the pending row is saved as it stood. With no middle initial, the
    // search name keeps the blank after "Firstname".
    zefra::gsUser_Id = QStringLiteral("admin");
    screen->toolbar()->click(QStringLiteral("Update"));
    EXPECT_EQ(zefra::gdbApplication
                  .lookup(eng::SqlFragment("SELECT pi_name_last_first_mi || '|' || pi_created_by FROM tbl_zefra_persons_instructors"))
                  .toString(),
              QStringLiteral("Lastname, Firstname |admin"));
}

} // namespace
