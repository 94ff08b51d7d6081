#include "foundation/AppDatabaseFixture.h"

#include "foundation/PersonSearchCombos.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "support/ControlAnswers.h"
#include "support/StatementWork.h"

#include <QWidget>

#include <memory>

using namespace zefra;
namespace eng = platform::engine;
namespace ui = platform::ui;

// 100,000 persons (ids 100000000 up), among them two named "O'Neil, Ann " (ids 300000001 and
// 100000002) and a "Baker, Al " listed first; the two lists and their combos.
class PersonSearchCombosTest : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        sql("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
            "INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_name_last_first_mi,"
            " p_state_nwcg, p_org_level1, p_org_level2, p_org_level3, p_org_level4, p_date_of_birth)"
            " SELECT 100000000 + i, 'Last' || (i % 977), 'First' || i, 'Last' || (i % 977) || ', First' || i || ' ',"
            " 'AB123', 'R1', 'D1', 'C1', 'S1', '1980-02-29' FROM n");
        sql("UPDATE tbl_zefra_persons SET p_last_name = 'O''Neil', p_first_name = 'Ann',"
            " p_name_last_first_mi = 'O''Neil, Ann ' WHERE p_person_id IN ('100000002', '300000001')");
        sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_name_last_first_mi,"
            " p_state_nwcg, p_org_level1, p_org_level2, p_org_level3, p_org_level4)"
            " VALUES ('300000001', 'O''Neil', 'Ann', 'O''Neil, Ann ', 'AB123', 'R1', 'D1', 'C1', 'S1'),"
            " ('A00000000', 'Baker', 'Al', 'Baker, Al ', 'AB123', 'R1', 'D1', 'C1', 'S1')");

        form = std::make_unique<QWidget>();
        c.caption = QStringLiteral("Zefra  Person/Org");
        c.datPersons = new ui::DataControl(form.get());
        c.datPersonsSSN = new ui::DataControl(form.get());
        c.cbosSearch_Persons = new ui::DataCombo(form.get());
        c.cbosSearch_PersonsSSN = new ui::DataCombo(form.get());
        for (const bool byId : {false, true}) {
            ui::DataControl* dat = byId ? c.datPersonsSSN : c.datPersons;
            ui::DataCombo* combo = byId ? c.cbosSearch_PersonsSSN : c.cbosSearch_Persons;
            dat->setDatabase(gdbApplication);
            dat->setRecordSource(gsPersons_RecordSource({}, byId));
            combo->setDataControl(dat);
            combo->addColumn(byId ? "Person ID" : "Name (Last, First Middle Initial)", byId ? "p_person_id" : "xName_LastFirstMid");
        }
        work.take();
        c.datPersons->refresh();
        c.datPersonsSSN->refresh();
        openWork = work.take();
        search = new PersonSearchCombos(form.get(), c);
        search->pendingChanges = [this] { return pending; };
        search->validationFailed = [this] { return validationFailed; };
        search->clearValidationFailed = [this] { validationFailed = false; };
        search->attach();
        // The person's own Validate: a refusal cancels the move and sets the screen's flag.
        personAnswers = std::make_unique<testsupport::DataAnswers>(*c.datPersons);
        personAnswers->validation = [this](int action, bool save) {
            if (!refuseMoves)
                return ui::Validation{action, save};
            validationFailed = true;
            return ui::Validation{ui::DataActionCancel, save};
        };
    }
    void TearDown() override
    {
        personAnswers.reset();
        form.reset();
        AppDatabaseFixture::TearDown();
    }
    QString current(ui::DataControl* dat, const char* column) { return dat->recordset().value(QLatin1String(column)).toString(); }

    testsupport::StatementWork work; // counts from the database's opening in SetUp
    std::unique_ptr<QWidget> form;
    PersonSearchControls c;
    PersonSearchCombos* search = nullptr;
    bool pending = false;
    bool validationFailed = false;
    bool refuseMoves = false;
    std::unique_ptr<testsupport::DataAnswers> personAnswers;
    testsupport::StatementWork::Count openWork;
};

TEST_F(PersonSearchCombosTest, ListsCarryTheDisplayColumns)
{
    EXPECT_EQ(c.datPersons->recordCount(), 100002);
    EXPECT_EQ(current(c.datPersons, "p_person_id"), "A00000000"); // "Baker, Al " first by name
    EXPECT_EQ(current(c.datPersonsSSN, "p_person_id"), "100000000");
    EXPECT_EQ(current(c.datPersonsSSN, "xp_person_id"), "100-00-0000");
    EXPECT_EQ(current(c.datPersonsSSN, "xp_date_of_birth"), "02/29/1980");
    EXPECT_EQ(current(c.datPersonsSSN, "xName_LastFirstMid"), "Last0, First0 ");
    // By name, persons of one name by id.
    ASSERT_TRUE(gbDataControl_MoveToValue(c.datPersons, "p_name_last_first_mi", "O'Neil, Ann "));
    EXPECT_EQ(current(c.datPersons, "p_person_id"), "100000002");
    c.datPersons->moveNext();
    EXPECT_EQ(current(c.datPersons, "p_person_id"), "300000001");
}

TEST_F(PersonSearchCombosTest, ChoosingByIdShowsThatPersonEvenWhenAnotherHasTheName)
{
    work.take();
    c.cbosSearch_PersonsSSN->enter(); // the focus arms the combo
    ASSERT_TRUE(c.cbosSearch_PersonsSSN->choose("300000001"));
    const testsupport::StatementWork::Count choose = work.take();
    EXPECT_EQ(current(c.datPersonsSSN, "p_person_id"), "300000001");
    EXPECT_EQ(current(c.datPersons, "p_person_id"), "300000001");
    EXPECT_EQ(c.cbosSearch_Persons->text(), "O'Neil, Ann ");
    EXPECT_EQ(c.cbosSearch_PersonsSSN->text(), "300000001");
    EXPECT_EQ(c.cbosSearch_Persons->bookmark(), c.datPersons->recordset().bookmark());

    // And by name: the id list follows to that person.
    c.cbosSearch_Persons->enter();
    ASSERT_TRUE(c.cbosSearch_Persons->choose("Last5, First5 "));
    EXPECT_EQ(current(c.datPersons, "p_person_id"), "100000005");
    EXPECT_EQ(current(c.datPersonsSSN, "p_person_id"), "100000005");
    EXPECT_EQ(c.cbosSearch_PersonsSSN->text(), "100000005");
    EXPECT_EQ(c.cbosSearch_PersonsSSN->bookmark(), c.datPersonsSSN->recordset().bookmark());

    // Indexed all the way, as SQLite counts its own work (which a busy machine does not slow, as it
    // does the clock): each list reads its keys once, in its index's order, and a choice reads a few
    // rows, where a scan of the 100,000 persons per step would read them all.
    const qint64 persons = c.datPersons->recordCount();
    EXPECT_EQ(openWork.sorts, 0);
    EXPECT_LT(openWork.steps, 20 * persons);
    EXPECT_EQ(choose.scanSteps, 0);
    EXPECT_LT(choose.steps, persons / 10);
}

TEST_F(PersonSearchCombosTest, PendingChangesAndRefusedSavesStopTheChoice)
{
    // A new person or a changed detail row: nothing moves, and where the screen says so the choice
    // says why, once.
    int refusals = 0;
    search->setRefused([&] { ++refusals; });
    pending = true;
    c.cbosSearch_PersonsSSN->enter();
    c.cbosSearch_PersonsSSN->choose("100000007");
    EXPECT_EQ(current(c.datPersons, "p_person_id"), "A00000000");
    EXPECT_EQ(refusals, 1);
    pending = false;

    // The person's check refuses the save: the screen stays, the flag is spent by the next try.
    refuseMoves = true;
    c.cbosSearch_PersonsSSN->choose("100000008");
    EXPECT_EQ(current(c.datPersons, "p_person_id"), "A00000000");
    EXPECT_FALSE(validationFailed);
    refuseMoves = false;
    c.cbosSearch_PersonsSSN->choose("100000008");
    EXPECT_EQ(current(c.datPersons, "p_person_id"), "100000008");

    // Typing disarms: the first choice after it only arms the combo.
    c.cbosSearch_Persons->typeText("L");
    c.cbosSearch_Persons->choose("Last9, First9 ");
    EXPECT_EQ(current(c.datPersonsSSN, "p_person_id"), "100000008");
    c.cbosSearch_Persons->choose("Last9, First9 ");
    EXPECT_EQ(current(c.datPersonsSSN, "p_person_id"), "100000009");

    // Enter on a row found with a change pending moves nothing either; the list closes.
    pending = true;
    c.cbosSearch_Persons->setText(QString());
    c.cbosSearch_Persons->typeText("Last3\r");
    EXPECT_FALSE(c.cbosSearch_Persons->droppedDown());
    EXPECT_EQ(current(c.datPersons, "p_person_id"), "100000009");
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(recorder.uncheckedCount(), 0);
}

// Typing searches the list and leaves the person and the typed text alone; Enter moves to the row
// the list stands on, as does arrowing in the open list and Enter.
TEST_F(PersonSearchCombosTest, TypingSearchesWithoutMovingAndEnterMoves)
{
    int validates = 0;
    testsupport::DataAnswers counting(*c.datPersons);
    counting.validation = [&](int action, bool save) {
        ++validates;
        return ui::Validation{action, save};
    };
    ui::DataCombo* byName = c.cbosSearch_Persons;
    byName->enter();
    byName->setText(QString());
    byName->typeText("O'N");
    EXPECT_TRUE(byName->droppedDown());
    EXPECT_EQ(byName->text(), "O'N");
    EXPECT_EQ(current(c.datPersons, "p_person_id"), "A00000000");
    EXPECT_EQ(validates, 0);
    byName->typeText("\r");
    EXPECT_EQ(current(c.datPersons, "p_person_id"), "100000002");
    EXPECT_EQ(current(c.datPersonsSSN, "p_person_id"), "100000002");
    EXPECT_EQ(byName->text(), "O'Neil, Ann ");
    EXPECT_FALSE(byName->droppedDown());
}

// Where a screen says so the list closing moves: a click after typing then takes the person at
// once; elsewhere it only arms the combo.
TEST_F(PersonSearchCombosTest, ListClosingMovesOnlyWhereTheScreenSaysSo)
{
    struct Case {
        SearchCombo::CloseUp closeUp;
        bool pending;
        const char* expected;
        int refusals; // the list closing on a refused choice says why once
    };
    int refusals = 0;
    search->setRefused([&] { ++refusals; });
    for (const Case& k : {Case{SearchCombo::CloseUp::Stays, false, "A00000000", 0},
                          Case{SearchCombo::CloseUp::MovesOnChoice, false, "100000007", 0},
                          Case{SearchCombo::CloseUp::Moves, false, "100000007", 0},
                          Case{SearchCombo::CloseUp::Moves, true, "A00000000", 1},
                          Case{SearchCombo::CloseUp::MovesOnChoice, true, "A00000000", 1}}) {
        ASSERT_TRUE(c.datPersons->moveFirst());
        search->nameSearch()->setCloseUp(k.closeUp);
        pending = k.pending;
        refusals = 0;
        ui::DataCombo* byName = c.cbosSearch_Persons;
        byName->enter();
        byName->typeText("Last7, First7");
        byName->choose("Last7, First7 ");
        EXPECT_EQ(current(c.datPersons, "p_person_id"), k.expected) << int(k.closeUp);
        EXPECT_EQ(refusals, k.refusals) << int(k.closeUp);
        byName->leave();
    }
}

// The variants of other screens hook in: an id combo with procedures of its own, the end of a
// synchronisation, a name synchronisation passed over once.
TEST_F(PersonSearchCombosTest, VariantsReplaceOrFollowTheSynchronisation)
{
    int idChoices = 0;
    int syncs = 0;
    search->idChosen = [&] { ++idChoices; };
    search->afterSync = [&] { ++syncs; };
    c.cbosSearch_PersonsSSN->enter();
    ASSERT_TRUE(c.cbosSearch_PersonsSSN->choose("100000003"));
    EXPECT_EQ(idChoices, 1);
    EXPECT_EQ(syncs, 0);
    EXPECT_EQ(current(c.datPersons, "p_person_id"), "A00000000");

    search->mbSkipNextSync = true;
    c.cbosSearch_Persons->enter();
    c.cbosSearch_Persons->choose("Last4, First4 ");
    EXPECT_EQ(syncs, 0);
    EXPECT_EQ(current(c.datPersonsSSN, "p_person_id"), "100000000"); // the id list was not brought along
    c.cbosSearch_Persons->choose("Last4, First4 ");
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(current(c.datPersonsSSN, "p_person_id"), "100000004");
}
