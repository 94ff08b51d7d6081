#include "foundation/AppDatabaseFixture.h"

#include "foundation/DatabaseFiles.h"
#include "foundation/PersonSearchCombos.h"
#include "persons/PersonOrgBoxes.h"
#include "platform/engine/Recordset.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/MaskedEdit.h"
#include "support/ControlAnswers.h"

#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QWidget>

#include <memory>

using namespace zefra;
namespace eng = platform::engine;
namespace ui = platform::ui;

// The person's boxes built on a bare widget over a person list of their own: person 111111111,
// Abel, Cyd, of unit QQABC; a save runs the boxes' own step before the write, as the window's does.
class PersonOrgBoxesTest : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        gsUser_Id = QStringLiteral("admin");
        sql("INSERT INTO tbl_zefra_nwcgs (state_nwcg, state_nwcg_name) VALUES ('QQABC', 'Five Unit')");
        sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_middle_initial, p_name_last_first_mi, p_job_title,"
            " p_state_nwcg, p_org_level1, p_org_level2, p_org_level3, p_org_level4) VALUES ('111111111', 'Abel', 'Cyd', 'Q', 'Abel, Cyd Q',"
            " 'Ranger', 'QQABC', '(Placeholder)', '(Placeholder)', '(Placeholder)', '(Placeholder)')");
        boxes = std::make_unique<PersonOrgBoxes>(QStringLiteral("Zefra  Person/Org"), PersonOrgBoxes::Hooks{
            .setValidationFailed = [this](bool failed) { validationFailed = failed; },
            .updateInProgress = [] { return false; },
            .readOnly = [] { return false; },
        });
        host = std::make_unique<QWidget>();
        datPersons = new ui::DataControl(host.get());
        datPersons->setObjectName(QStringLiteral("datPersons"));
        forms::build(host.get(), boxes->lists() + boxes->controls({}));
        gApplyDatabase(host.get());
        datPersons->setRecordSource(gsPersons_RecordSource({}, false));
        forms::refreshLists(host.get());
        boxes->setUp(datPersons);
        boxes->attach(&stationMenu);
        answers = std::make_unique<testsupport::DataAnswers>(*datPersons);
        answers->validation = [this](int action, bool save) {
            if (save)
                boxes->prepareWrite();
            return ui::Validation{action, save};
        };
        datPersons->refresh();
        boxes->showRecord(false);
    }
    void TearDown() override
    {
        answers.reset();
        host.reset();
        boxes.reset();
        AppDatabaseFixture::TearDown();
    }
    static QString stored(const char* columns)
    {
        return gdbApplication.lookup(eng::SqlFragment(QStringLiteral("SELECT %1 FROM tbl_zefra_persons").arg(QLatin1String(columns)))).toString();
    }

    std::unique_ptr<PersonOrgBoxes> boxes;
    std::unique_ptr<QWidget> host;
    ui::DataControl* datPersons = nullptr;
    QMenu stationMenu;
    std::unique_ptr<testsupport::DataAnswers> answers;
    bool validationFailed = false;
};

// What a save writes besides what was typed: the id without its dashes, the blood type in capitals,
// an emptied box as Null, the composed name and the audit stamps.
TEST_F(PersonOrgBoxesTest, SaveWritesTheBoxesAsStored)
{
    EXPECT_EQ(boxes->txtLast_Name->text(), "Abel");
    boxes->medPerson_Id->setMaskedText(QStringLiteral("333-22-1111"));
    boxes->txtLast_Name->setText(QStringLiteral("Abbot"));
    boxes->txtMiddle_Initial->clear();
    boxes->txtBlood_type->setText(QStringLiteral("o+"));
    ASSERT_TRUE(datPersons->rowEdit()->commit());
    EXPECT_EQ(stored("p_person_id || '|' || p_blood_type || '|' || ifnull(p_middle_initial, 'Null') || '|' || p_name_last_first_mi"
                     " || '|' || p_modified_by"),
              "333221111|O+|Null|Abbot, Cyd |admin");
}

// The person check tells the first fault and says so to the window; a check that passes clears it.
TEST_F(PersonOrgBoxesTest, CheckRefusesWithItsMessageAndFlag)
{
    boxes->txtLast_Name->clear();
    EXPECT_FALSE(boxes->mbIsValid(0));
    EXPECT_TRUE(validationFailed);
    ASSERT_EQ(recorder.records().size(), 1);
    EXPECT_EQ(recorder.records()[0].text, "You must enter a Last '* Name' value.");
    boxes->txtLast_Name->setText(QStringLiteral("Abel"));
    EXPECT_TRUE(boxes->mbIsValid(0));
    EXPECT_FALSE(validationFailed);
    EXPECT_EQ(recorder.records().size(), 1);
}

// Duplicate copies the boxes tagged for it (the job title, the unit), never the name or the id; a
// new person's levels are preset and that preset alone is nothing typed.
TEST_F(PersonOrgBoxesTest, DuplicateCopiesTheTaggedBoxes)
{
    const QList<std::pair<QWidget*, QString>> kept = boxes->copied();
    QStringList names;
    for (const auto& [w, value] : kept)
        names << w->objectName();
    EXPECT_TRUE(names.contains("txtJob_Title"));
    EXPECT_TRUE(names.contains("cbosState_nwcg"));
    EXPECT_FALSE(names.contains("txtLast_Name"));
    EXPECT_FALSE(names.contains("medPerson_Id"));
    ASSERT_TRUE(datPersons->addNew());
    boxes->presetNew();
    EXPECT_FALSE(boxes->mbTyped());
    PersonOrgBoxes::paste(kept);
    EXPECT_EQ(boxes->txtJob_Title->text(), "Ranger");
    EXPECT_EQ(boxes->txtLast_Name->text(), "");
    EXPECT_TRUE(boxes->mbTyped());
}

// The option buttons write their hidden boxes and show what those hold.
TEST_F(PersonOrgBoxesTest, OptionButtonsFollowTheirBoxes)
{
    boxes->optSex_F->click();
    EXPECT_EQ(boxes->txtSex->text(), "F");
    EXPECT_TRUE(boxes->optSex_F->isChecked());
    EXPECT_FALSE(boxes->optSex_M->isChecked());
    boxes->txtAvailable->setText(QStringLiteral("-1"));
    EXPECT_TRUE(boxes->optAvailable_Yes->isChecked());
    EXPECT_FALSE(boxes->optAvailable_No->isChecked());
    boxes->optAvailable_No->click();
    EXPECT_EQ(boxes->txtAvailable->text(), "0");
    EXPECT_FALSE(boxes->optAvailable_Yes->isChecked());
}
