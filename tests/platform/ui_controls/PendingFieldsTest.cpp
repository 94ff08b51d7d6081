#include "ControlsFixture.h"

#include "platform/engine/EngineError.h"
#include "support/ControlAnswers.h"

#include <QDate>
#include <QLineEdit>
#include <QSignalSpy>

using namespace platform;

// A field no cell shows, set from code as a row is saved (an audit stamp, a composed name), is
// pending in the row edit alone: the record reads as stored until the row is written, a take-back
// drops it, a value the field cannot take is refused at once, a value equal to the stored one writes
// nothing, and a field a column shows goes into its cell.
TEST_F(ControlsFixture, FieldsSetFromCodeArePendingInTheRowEditUntilTheRowIsWritten)
{
    ui::RowEdit* edit = dat->rowEdit();
    QSignalSpy written(dat.get(), &ui::DataControl::writeCommitted);

    edit->setCell(1, "Alpha 2");
    edit->setField("flag", false);
    QVariant pending;
    ASSERT_TRUE(edit->pendingField("FLAG", &pending));
    EXPECT_FALSE(pending.toBool());
    EXPECT_TRUE(dat->recordset().value("flag").toBool()); // no second store: the record as read
    EXPECT_TRUE(dat->holdsChange());
    EXPECT_EQ(stored("flag", "AB123").toInt(), -1);
    ASSERT_TRUE(dat->update());
    EXPECT_EQ(stored("flag", "AB123").toInt(), 0);
    EXPECT_EQ(stored("name", "AB123").toString(), "Alpha 2");
    EXPECT_FALSE(edit->pendingField("flag", nullptr));
    EXPECT_FALSE(edit->holdsPending());
    EXPECT_EQ(written.size(), 1);

    edit->setCell(1, "Alpha 3");
    edit->setField("d", QDate(2005, 1, 2));
    edit->takeBackRecord(ui::RowEdit::Show::Current);
    EXPECT_FALSE(edit->holdsPending());
    EXPECT_FALSE(edit->pendingField("d", nullptr));
    ASSERT_TRUE(dat->moveNext());
    EXPECT_EQ(stored("d", "AB123").toDate(), QDate(2004, 3, 15));

    EXPECT_EQ(failure([&] { edit->setField("d", "not a date"); }), engine::err::DataTypeConversion);
    EXPECT_EQ(failure([&] { edit->setField("no_such_field", 1); }), engine::err::ItemNotFound);
    EXPECT_FALSE(edit->pendingField("d", nullptr));
    EXPECT_FALSE(edit->holdsPending());

    // What is stored already: no change, no write.
    edit->setCell(1, "Beta");
    edit->setField("flag", false);
    EXPECT_FALSE(dat->holdsChange());
    ASSERT_TRUE(dat->update());
    EXPECT_EQ(written.size(), 1);
    EXPECT_FALSE(edit->holdsPending());

    edit->setField("name", "Beta 2");
    EXPECT_FALSE(edit->pendingField("name", nullptr));
    EXPECT_EQ(grid->columns().column("Name")->text(), "Beta 2");
    EXPECT_TRUE(edit->cellsChanged());
    ASSERT_TRUE(dat->update());
    EXPECT_EQ(stored("name", "AC200").toString(), "Beta 2");
}

// A changed box written, as the row is saved, as the value its field stores (a date typed loosely,
// a code without its blank): the box counts as changed no more and keeps what it shows, the value
// goes with the row; into the cell when a column shows the field.
TEST_F(ControlsFixture, ABoxWrittenAsAValueGivesItsFieldThatValue)
{
    QLineEdit day;
    QLineEdit kind;
    dat->bindField(&day, "d");
    dat->bindField(&kind, "kind");
    testsupport::DataAnswers datAnswers(*dat);
    datAnswers.validation = [&](int action, bool save) {
        if (!save)
            return ui::Validation{action, save};
        dat->writeBoundAs(&day, QDate(2004, 3, 16));
        dat->writeBoundAs(&kind, kind.text().trimmed().toUpper());
        EXPECT_FALSE(dat->boundChanged(&day));
        EXPECT_FALSE(day.property("DataChanged").toBool());
        EXPECT_FALSE(dat->boundChanged(&kind));
        EXPECT_EQ(grid->columns().column("Kind")->text(), "ST");
        return ui::Validation{action, save};
    };
    day.setText("3-16-04");
    kind.setText("st ");
    ASSERT_TRUE(dat->boundChanged(&day));
    ASSERT_TRUE(dat->update());
    EXPECT_EQ(day.text(), "3-16-04");
    EXPECT_EQ(stored("d", "AB123").toDate(), QDate(2004, 3, 16));
    EXPECT_EQ(stored("kind", "AB123").toString(), "ST");

    // A value the field cannot take: refused at once, nothing pending for it.
    day.setText("soon");
    EXPECT_EQ(failure([&] { dat->writeBoundAs(&day, "soon"); }), engine::err::DataTypeConversion);
    EXPECT_FALSE(dat->rowEdit()->pendingField("d", nullptr));
}

// What the program shows in a box through showUnchanged (a value it fills, a format it puts on a
// code) marks nothing and begins no edit; a box the user changed before stays changed. A box that
// edits the record without a field of it is marked by its changes as a bound box is, except on a
// read-only data control (a viewer's pick changes nothing).
TEST_F(ControlsFixture, WhatTheProgramShowsInABoxIsNoChangeOfTheRecord)
{
    QLineEdit name;
    QLineEdit picked; // a pick that writes an id cell, bound to no field
    dat->bindField(&name, "name");
    dat->takeBackOnEscIn(&picked);
    ui::RowEdit* edit = dat->rowEdit();

    dat->showUnchanged([&] {
        name.setText("ALPHA");
        picked.setText("Jones, Ann");
    });
    EXPECT_FALSE(dat->boundChanged(&name));
    EXPECT_FALSE(dat->boundChanged(&picked));
    EXPECT_FALSE(edit->holdsPending());
    EXPECT_EQ(dat->editMode(), engine::dbEditNone);

    picked.setText("Smith, Bo");
    EXPECT_TRUE(dat->boundChanged(&picked));
    EXPECT_TRUE(edit->holdsPending());
    name.setText("Alpha 2");
    dat->showUnchanged([&] { name.setText("ALPHA 2"); });
    EXPECT_TRUE(dat->boundChanged(&name));
    ASSERT_TRUE(dat->update());
    EXPECT_EQ(stored("name", "AB123").toString(), "ALPHA 2");
    EXPECT_FALSE(dat->boundChanged(&picked));

    dat->setReadOnly(true);
    picked.setText("Brown, Cy");
    EXPECT_FALSE(dat->boundChanged(&picked));
    EXPECT_FALSE(edit->holdsPending());
}

// A field a cell and a box both show has one pending value, the one changed last: typed in the
// cell (and ended), typed in the box, or set from code into the cell (a pick). Both show it, the
// box counts as changed only when it was last, and it is the value written.
TEST_F(ControlsFixture, AFieldShownInACellAndABoxHoldsWhatWasChangedLast)
{
    enum class By { Cell, Box, Pick };
    struct Step {
        By by;
        const char* text;
    };
    struct Case {
        const char* name;
        QList<Step> steps;
        const char* stored;
    };
    const QList<Case> cases = {
        {"typed in the cell after the box", {{By::Box, "In box"}, {By::Cell, "In cell"}}, "In cell"},
        {"typed in the box after the cell", {{By::Cell, "In cell"}, {By::Box, "In box"}}, "In box"},
        {"picked after both", {{By::Cell, "In cell"}, {By::Box, "In box"}, {By::Pick, "Picked"}}, "Picked"},
        {"typed in the cell after a pick", {{By::Pick, "Picked"}, {By::Cell, "In cell"}}, "In cell"},
        {"typed in the box after a pick", {{By::Pick, "Picked"}, {By::Box, "In box"}}, "In box"},
    };
    QLineEdit name;
    dat->bindField(&name, "name");
    ui::RowEdit* edit = dat->rowEdit();
    const int col = grid->columns().column("Name")->index();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dat->moveFirst());
        for (const Step& step : c.steps) {
            switch (step.by) {
            case By::Cell:
                ASSERT_TRUE(edit->beginCell(col));
                edit->typeInCell(step.text);
                ASSERT_TRUE(edit->endCell());
                break;
            case By::Box:
                name.setText(step.text);
                break;
            case By::Pick:
                edit->setCell(col, step.text);
                break;
            }
            EXPECT_EQ(name.text(), step.text);
            EXPECT_EQ(grid->columns().column("Name")->text(), step.text);
            EXPECT_EQ(dat->boundChanged(&name), step.by == By::Box);
        }
        ASSERT_TRUE(dat->update());
        EXPECT_EQ(stored("name", "AB123").toString(), c.stored);
        EXPECT_EQ(name.text(), c.stored);
    }

    // A take-back shows the stored value in both.
    edit->setCell(col, "Picked again");
    name.setText("Typed again");
    edit->takeBackRecord(ui::RowEdit::Show::Current);
    EXPECT_EQ(name.text(), cases.last().stored);
    EXPECT_EQ(grid->columns().column("Name")->text(), cases.last().stored);

    // A number column holds what was typed until the row's checks judge it: the box shows it too.
    QLineEdit number;
    dat->bindField(&number, "n");
    const int n = grid->columns().column("Number")->index();
    ASSERT_TRUE(edit->beginCell(n));
    edit->typeInCell("12a");
    ASSERT_TRUE(edit->endCell());
    EXPECT_EQ(number.text(), "12a");
    number.setText("7");
    EXPECT_EQ(grid->columns().column("Number")->text(), "7");
    ASSERT_TRUE(dat->update());
    EXPECT_EQ(stored("n", "AB123").toInt(), 7);
}
