#include "support/DialogFixture.h"

#include "platform/engine/DBEngine.h"
#include "platform/ui/Forms.h"
#include "foundation/frmPersonDD.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTemporaryDir>

using zefra::frmPersonDD;
using zefra::gbPersonDD_Canceled;

namespace {

// An application database with a persons table of the picker's columns.
class PersonPicker : public DialogTest {
protected:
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
        if (withPersons())
            db.executeScript(QStringLiteral(
                "INSERT INTO tbl_zefra_persons VALUES ('123456789', 'Doe', 'John', 'Q', 'Doe, John Q', 'jd@example.org');"
                "INSERT INTO tbl_zefra_persons VALUES ('AB1CD2345', 'Able', 'Ann', NULL, 'Able, Ann', NULL);"));
        db.close();
        gbPersonDD_Canceled = false;
    }
    void TearDown() override
    {
        zefra::gsApplicationMdb.clear();
        DialogTest::TearDown();
    }
    virtual bool withPersons() const { return true; }

    static void pick(frmPersonDD& w, const QString& name)
    {
        w.SSDBCombo1->setCurrentIndex(w.SSDBCombo1->findText(name));
    }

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

class EmptyPersonPicker : public PersonPicker {
    bool withPersons() const override { return false; }
};

QStringList rows(const frmPersonDD& w)
{
    auto* model = qobject_cast<QStandardItemModel*>(w.SSDBCombo1->model());
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->item(r, 0)->text() + u'\t' + model->item(r, 1)->text();
    return out;
}

} // namespace

TEST_F(PersonPicker, ListsEveryPersonByNameWithTheDashedId)
{
    frmPersonDD picker;
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Zefra  Select Person"));
    EXPECT_EQ(rows(picker), (QStringList{"Able, Ann\tAB1-CD-2345", "Doe, John Q\t123-45-6789"}));
    EXPECT_TRUE(picker.SSDBCombo1->currentText().isEmpty());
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
    recorder.answer(platform::ui::OK);
    recorder.answer(platform::ui::OK);
    modal.then([this](QWidget* w) {
        auto& p = as<frmPersonDD>(w);
        p.cmdOK->click(); // nothing picked
        EXPECT_TRUE(p.isVisible());
        pick(p, QStringLiteral("Doe, John Q"));
        p.SSDBCombo1->setEditText(QStringLiteral("Doe, Jane"));
        p.cmdOK->click(); // the picked text edited
        EXPECT_TRUE(p.isVisible());
        for (int i = 0; i < 2; ++i) {
            const auto m = recorder.takeNext();
            ASSERT_TRUE(m.has_value());
            EXPECT_EQ(m->text, QStringLiteral("Please select a valid Zefra person."));
            EXPECT_EQ(m->title, QStringLiteral("Zefra"));
            EXPECT_EQ(m->style, platform::ui::OKOnly | platform::ui::Information);
        }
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
        const bool accepted = *c.pid != 0;
        if (!accepted)
            recorder.answer(platform::ui::OK);
        modal.then([&](QWidget* w) {
            auto& p = as<frmPersonDD>(w);
            p.SSDBCombo1->setEditText(QString::fromLatin1(c.typed));
            p.cmdOK->click();
            if (p.isVisible())
                p.cmdEXIT->click();
        });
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
    EXPECT_EQ(picker.PID(), QStringLiteral("123456789"));

    gbPersonDD_Canceled = false;
    modal.then([](QWidget* w) {
        w->close();
        QCoreApplication::processEvents();
    });
    platform::ui::showModal(&picker);
    EXPECT_TRUE(gbPersonDD_Canceled);
    EXPECT_TRUE(platform::ui::isLoaded(&picker)); // still loaded for the next pick
}

TEST_F(PersonPicker, TypingOpensTheList)
{
    frmPersonDD picker;
    modal.then([](QWidget* w) {
        auto& p = as<frmPersonDD>(w);
        EXPECT_FALSE(p.listShown());
        QTest::keyClick(p.SSDBCombo1->lineEdit(), Qt::Key_D);
        QCoreApplication::processEvents();
        EXPECT_TRUE(p.listShown());
        EXPECT_EQ(p.SSDBCombo1->currentText(), QStringLiteral("d"));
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
    expectMessage(QStringLiteral("There are no valid selections. Database is probably empty."), QStringLiteral("Zefra"));
}

TEST_F(PersonPicker, AMissingDatabaseShowsTheEnginesMessage)
{
    zefra::gsApplicationMdb = dir.filePath(QStringLiteral("missing/Zefra.mdb"));
    recorder.answer(platform::ui::OK);
    frmPersonDD picker;
    const auto m = recorder.takeNext();
    ASSERT_TRUE(m.has_value());
    EXPECT_FALSE(m->text.isEmpty());
    EXPECT_EQ(rows(picker).size(), 0);
    recorder.answer(platform::ui::OK);
    modal.then([](QWidget* w) {
        auto& p = as<frmPersonDD>(w);
        p.cmdOK->click();
        p.cmdEXIT->click();
    });
    platform::ui::showModal(&picker);
    expectMessage(QStringLiteral("There are no valid selections. Database is probably empty."), QStringLiteral("Zefra"));
}
