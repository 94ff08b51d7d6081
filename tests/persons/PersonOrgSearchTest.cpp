/*
 * Tests finding a person by name or by id, where two search boxes and the person shown have to
 * stay in step. The fixture owns datPersons, whose current record is the person shown, and gives
 * it to the search, which reads its id list through a data control of its own. A choice asks the
 * pending hook first and moves datPersons if nothing is pending; the tests then compare the
 * current record, the texts of the boxes and the count of refusals.
 */
#include "foundation/AppDatabaseFixture.h"

#include "foundation/DatabaseFiles.h"
#include "foundation/PersonSearchCombos.h"
#include "persons/PersonOrgSearch.h"
#include "platform/engine/Recordset.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"

#include <QToolBar>
#include <QWidget>

#include <memory>

using namespace zefra;
namespace eng = platform::engine;
namespace ui = platform::ui;

// The two searches built on a bare widget and toolbar over a person list of their own: Abel
// (111111111) and Baker (222222222).
class PersonOrgSearchTest : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_name_last_first_mi, p_state_nwcg, p_org_level1,"
            " p_org_level2, p_org_level3, p_org_level4) VALUES ('111111111', 'Abel', 'Cyd', 'Abel, Cyd ', '*', '(Placeholder)',"
            " '(Placeholder)', '(Placeholder)', '(Placeholder)'), ('222222222', 'Baker', 'Dee', 'Baker, Dee ', '*', '(Placeholder)',"
            " '(Placeholder)', '(Placeholder)', '(Placeholder)')");
        search = std::make_unique<PersonOrgSearch>(QStringLiteral("Zefra  Person/Org"));
        host = std::make_unique<QWidget>();
        datPersons = new ui::DataControl(host.get());
        datPersons->setObjectName(QStringLiteral("datPersons"));
        auto* tb = new QToolBar(host.get());
        // The name passed to controls() is the object name set on datPersons above; the two have
        // to be changed together.
        forms::build(host.get(), search->lists() + search->controls("datPersons"));
        gApplyDatabase(host.get());
        datPersons->setRecordSource(gsPersons_RecordSource({}, false));
        search->place(tb, datPersons);
        // The hooks for pending and refused work on fixture members. Those for a failed validation
        // do nothing, so that path is not exercised here.
        search->attach({
            .pending = [this] { return pending; },
            .validationFailed = [] { return false; },
            .clearValidationFailed = [] {},
            .refused = [this] { ++refusals; },
        });
        // Both lists are read before showCurrent(), which fills the two boxes from the current
        // record, here the first one, Abel.
        datPersons->refresh();
        search->datPersonsSSN->refresh();
        search->showCurrent();
    }
    void TearDown() override
    {
        // Deletes datPersons too, as a child of host, so the raw pointer must not be used after
        // this.
        host.reset();
        search.reset();
        AppDatabaseFixture::TearDown();
    }
    // Reads the record and not the text of a box, so a box that merely displays the chosen id
    // cannot pass for a move.
    QString shownId() const { return datPersons->recordset().value(QStringLiteral("p_person_id")).toString(); }

    std::unique_ptr<PersonOrgSearch> search;
    std::unique_ptr<QWidget> host;
    ui::DataControl* datPersons = nullptr;
    bool pending = false;
    int refusals = 0;
};

// A choice by id brings that person, unless something is pending: then the choice is refused.
TEST_F(PersonOrgSearchTest, ChoiceByIdBringsThePersonUnlessPending)
{
    EXPECT_EQ(search->cbosSearch_Persons->text(), "Abel, Cyd ");
    EXPECT_EQ(search->cbosSearch_PersonsSSN->text(), "111111111");
    pending = true;
    search->cbosSearch_PersonsSSN->enter();
    // The result of choose() is not looked at here; the refusal is proved by the unchanged record
    // and the count.
    search->cbosSearch_PersonsSSN->choose("222222222");
    EXPECT_EQ(shownId(), "111111111");
    EXPECT_EQ(refusals, 1);
    pending = false;
    search->cbosSearch_PersonsSSN->enter();
    ASSERT_TRUE(search->cbosSearch_PersonsSSN->choose("222222222"));
    EXPECT_EQ(shownId(), "222222222");
    EXPECT_EQ(search->cbosSearch_Persons->text(), "Baker, Dee ");
}

// The person shown saved under a new id: the ID search reads its list again, shows the new id and
// finds the person by it.
TEST_F(PersonOrgSearchTest, SavedIdShowsInTheIdSearch)
{
    sql("UPDATE tbl_zefra_persons SET p_person_id = '333333333' WHERE p_person_id = '111111111'");
    datPersons->refresh();
    ASSERT_EQ(shownId(), "333333333");
    search->showSaved(QStringLiteral("333333333"));
    EXPECT_EQ(search->cbosSearch_PersonsSSN->text(), "333333333");
    EXPECT_EQ(search->datPersonsSSN->recordset().value(QStringLiteral("p_person_id")).toString(), "333333333");
    // Positions count from 0: 222222222 is at 0 and 333333333 at 1, whereas the same person stood
    // first as 111111111.
    EXPECT_EQ(search->datPersonsSSN->position(), 1); // listed in id order, after 222222222
    search->cbosSearch_PersonsSSN->enter();
    // Goes to Baker first. The person with the new id is already shown, so choosing that id
    // straight away would pass without any search.
    ASSERT_TRUE(search->cbosSearch_PersonsSSN->choose("222222222"));
    search->cbosSearch_PersonsSSN->enter();
    ASSERT_TRUE(search->cbosSearch_PersonsSSN->choose("333333333"));
    EXPECT_EQ(shownId(), "333333333");
}
