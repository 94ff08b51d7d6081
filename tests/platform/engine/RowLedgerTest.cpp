// A row's base is, cell by cell, what this workstation last showed or wrote of it, whichever came
// last: what a write, delete or check of the row must still find. Reading the rows again changes
// none; the program's own changes are carried into them cell by cell; only the fields a viewer shows
// are judged.
#include <gtest/gtest.h>

#include "platform/engine/OwnChanges.h"
#include "platform/engine/RowLedger.h"
#include "platform/engine/WrittenWhole.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <vector>

using platform::engine::detail::OwnChanges;
using platform::engine::detail::RowLedger;
using platform::engine::detail::WrittenWhole;

namespace {

// Rows of four fields: a key column that no write compares, a text, a number and a stamp that every
// save writes and no viewer shows.
using Row = std::vector<QVariant>;
Row row(const char* text, int number, int stamp = 0)
{
    return {QVariant(qint64(1)), QVariant(QString::fromLatin1(text)), QVariant(qint64(number)), QVariant(qint64(stamp))};
}
const std::vector<char> kTextAndNumber{0, 1, 1, 0};
const std::vector<char> kText{0, 1, 0, 0};
const std::vector<char> kNumber{0, 0, 1, 0};

RowLedger ledger() { return RowLedger({0, 1, 1, 1}); }

std::function<bool(qint64, Row&)> storedAs(const Row& stored)
{
    return [stored](qint64, Row& out) {
        out = stored;
        return true;
    };
}

} // namespace

// The steps a row goes through here and what its write is then judged by, cell by cell: the row as
// stored when it joined a selection unseen, as last shown (painted readably, shown in bound boxes),
// as last written, whichever came last for each cell; a row with no base is judged by its window
// alone, so the ledger agrees with anything. The same whether a write is known by the values it
// left or by their digests alone.
TEST(RowLedger, ARowIsJudgedCellByCellByWhatWasLastShownOrWritten)
{
    enum class Step { Join, ShowText, ShowNumber, ShowWhole, Write, WriteGone, RollBack, RollBackWrittenBefore, Forget, ReadAgain };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* text; // the text and number it agrees with ("any": no base for that cell)
        const char* number;
    };
    // Each step uses the row as it stands then: as stored when joined "stored"|1, shown "shown"|2,
    // written "written"|3, as stored after a rollback "stood"|4, read again "theirs"|5.
    const Case cases[] = {
        {"joined, never shown since", {Step::Join}, "stored", "stored"},
        {"joined, then read again out of sight", {Step::Join, Step::ReadAgain}, "stored", "stored"},
        {"joined, read again, then painted whole", {Step::Join, Step::ReadAgain, Step::ShowWhole}, "shown", "shown"},
        {"painted whole, then joined: the paint stands", {Step::ShowWhole, Step::Join}, "shown", "shown"},
        {"never joined nor written: a paint is remembered", {Step::ShowWhole}, "shown", "shown"},
        {"one cell painted, the other never", {Step::ShowText}, "shown", "any"},
        {"one cell painted, then joined: the other as stored then", {Step::ShowText, Step::Join}, "shown", "stored"},
        {"joined, the cells painted in two paints add up", {Step::Join, Step::ShowText, Step::ShowNumber}, "shown", "shown"},
        {"joined, one cell painted again", {Step::Join, Step::ShowNumber}, "stored", "shown"},
        {"written", {Step::Write}, "written", "written"},
        {"written, read again out of sight", {Step::Write, Step::ReadAgain}, "written", "written"},
        {"written, then one cell shown", {Step::Write, Step::ShowText}, "shown", "written"},
        {"joined, shown, then written", {Step::Join, Step::ShowWhole, Step::Write}, "written", "written"},
        {"written, then joined: no read", {Step::Write, Step::Join}, "written", "written"},
        {"written, rolled back", {Step::Write, Step::RollBack}, "any", "any"},
        {"joined, written, rolled back: as stored then", {Step::Join, Step::Write, Step::RollBack}, "stood", "stood"},
        {"painted, written, rolled back: as stored then", {Step::ShowText, Step::Write, Step::RollBack}, "stood", "stood"},
        {"written before the savepoint, again inside it, rolled back: as stored then", {Step::Write, Step::Write, Step::RollBackWrittenBefore}, "stood", "stood"},
        {"written, then stored no more", {Step::Write, Step::WriteGone}, "any", "any"},
        {"joined, then deleted here", {Step::Join, Step::Forget}, "any", "any"},
    };
    const qint64 key = 7;
    const std::map<QString, Row> candidates{{"stored", row("stored", 1)}, {"shown", row("shown", 2)}, {"written", row("written", 3)},
                                            {"stood", row("stood", 4)}, {"theirs", row("theirs", 5)}};
    // A write known by its values, or by their digests alone (a bulk add's rows past those kept whole).
    for (const bool byDigests : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (byDigests ? ", written by digests" : ""));
        RowLedger rows = ledger();
        for (const Step step : c.steps) {
            const Row shown = row("shown", 2);
            switch (step) {
            case Step::Join: {
                if (!rows.complete(key)) {
                    const Row stored = row("stored", 1);
                    std::vector<char> taken;
                    rows.joined(key, stored.data(), taken);
                }
                break;
            }
            case Step::ShowText: rows.shown(key, shown.data(), &kText); break;
            case Step::ShowNumber: rows.shown(key, shown.data(), &kNumber); break;
            case Step::ShowWhole: rows.shown(key, shown.data()); break;
            case Step::Write: {
                const Row written = row("written", 3);
                if (byDigests)
                    rows.written(key, rows.digestsOf(written.data()).data());
                else
                    rows.written(key, written.data());
                break;
            }
            case Step::WriteGone: rows.written(key, static_cast<const QVariant*>(nullptr)); break;
            case Step::RollBack:
            case Step::RollBackWrittenBefore:
                rows.writesRolledBack({key}, [&](qint64) { return step == Step::RollBackWrittenBefore; }, storedAs(row("stood", 4)));
                break;
            case Step::Forget: rows.forget(key); break;
            case Step::ReadAgain: break; // the windows show another workstation's change; no base moves
            }
        }
        // Each cell alone: the row as one candidate in that cell, as another in the other cell.
        for (const auto& [name, values] : candidates) {
            for (const auto& [otherName, other] : candidates) {
                Row mixed = values;
                mixed[2] = other[2];
                const bool textAgrees = QString::fromLatin1(c.text) == u"any" || name == QString::fromLatin1(c.text);
                const bool numberAgrees = QString::fromLatin1(c.number) == u"any" || otherName == QString::fromLatin1(c.number);
                EXPECT_EQ(rows.agrees(key, mixed.data()), textAgrees && numberAgrees)
                    << "text " << name.toStdString() << ", number " << otherName.toStdString();
            }
        }
        EXPECT_EQ(rows.holds(key), QString::fromLatin1(c.text) != u"any" || QString::fromLatin1(c.number) != u"any");
    }
}

// Only the fields a viewer shows are judged against a base: the stamp every save writes is judged by
// the write's own comparison with the row as read. Until a viewer says, every field is; a viewer
// that shows nothing any more leaves it to the others.
TEST(RowLedger, OnlyTheFieldsAViewerShowsAreJudged)
{
    RowLedger rows = ledger();
    const int grid = 0;
    const int boxes = 0;
    const Row written = row("w", 1, 10);
    rows.written(3, written.data());
    const Row stampedElsewhere = row("w", 1, 11);
    EXPECT_FALSE(rows.agrees(3, stampedElsewhere.data()));
    rows.view(&grid, kTextAndNumber);
    EXPECT_TRUE(rows.agrees(3, stampedElsewhere.data()));
    EXPECT_FALSE(rows.agrees(3, row("theirs", 1, 10).data()));
    // Bound boxes show the stamp: judged again; gone, not.
    rows.view(&boxes, {0, 0, 0, 1});
    EXPECT_FALSE(rows.agrees(3, stampedElsewhere.data()));
    rows.view(&boxes, {});
    EXPECT_TRUE(rows.agrees(3, stampedElsewhere.data()));
    // The grid hides its number column.
    rows.view(&grid, kText);
    EXPECT_TRUE(rows.agrees(3, row("w", 9, 10).data()));
    rows.view(&grid, {});
    EXPECT_FALSE(rows.agrees(3, row("w", 9, 10).data()));

    // Joining a selection, a row shown in part takes the judged cells it lacks, as stored (the
    // cells the windows then hold so); a row never shown takes every cell.
    rows.view(&grid, kTextAndNumber);
    const Row stored = row("stored", 2, 20);
    std::vector<char> taken;
    rows.shown(4, row("seen", 1, 10).data(), &kText);
    EXPECT_FALSE(rows.complete(4));
    EXPECT_TRUE(rows.joined(4, stored.data(), taken));
    EXPECT_EQ(taken, kNumber);
    EXPECT_TRUE(rows.complete(4));
    EXPECT_TRUE(rows.agrees(4, row("seen", 2, 99).data()));
    EXPECT_FALSE(rows.joined(5, stored.data(), taken));
    EXPECT_EQ(taken, (std::vector<char>{0, 1, 1, 1}));
}

// The program's own change (a code renamed and carried into the rows, a propagation) follows each
// cell whose base is what the change found; a cell based on another workstation's value the program
// never saw keeps it, so that row's write is refused.
TEST(RowLedger, TheProgramsOwnChangeIsCarriedCellByCell)
{
    struct Case {
        const char* name;
        Row base;   // what the row was shown with
        Row stood;  // the row as the change found it
        Row after;  // and as it left it
        Row agrees; // what the row is judged by after the change
    };
    const Case cases[] = {
        {"as shown, renamed", row("WF", 1), row("WF", 1), row("WX", 1), row("WX", 1)},
        // Another workstation changed the number before; the rename is taken, the number shown stays.
        {"a cell changed elsewhere before", row("WF", 1), row("WF", 9), row("WX", 9), row("WX", 1)},
        {"both cells changed by the program", row("WF", 1), row("WF", 1), row("WX", 2), row("WX", 2)},
    };
    const qint64 key = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowLedger rows = ledger();
        rows.shown(key, c.base.data());
        rows.carry(key, c.stood, c.after, {1, 1, 1, 1});
        EXPECT_TRUE(rows.agrees(key, c.agrees.data()));
        EXPECT_EQ(rows.agrees(key, c.after.data()), c.agrees == c.after);
    }
    // A field the change does not map keeps its base.
    RowLedger rows = ledger();
    rows.shown(key, row("WF", 1).data());
    rows.carry(key, row("WF", 1), row("WX", 2), {1, 1, 0, 1});
    EXPECT_TRUE(rows.agrees(key, row("WX", 1).data()));
}

// After the multi-user message a refused row takes every cell as stored then: the next try goes.
TEST(RowLedger, ARefusedRowIsRebasedOnWhatIsStored)
{
    RowLedger rows = ledger();
    rows.shown(4, row("mine", 1).data());
    ASSERT_FALSE(rows.agrees(4, row("theirs", 1).data()));
    rows.refused(4);
    rows.refused(5);
    rows.keepOnly([](qint64 key) { return key == 4; });
    const std::vector<qint64> refused = rows.takeRefused();
    EXPECT_EQ(refused, std::vector<qint64>{4});
    EXPECT_FALSE(rows.hasRefused());
    rows.rebase(4, row("theirs", 1).data());
    EXPECT_TRUE(rows.agrees(4, row("theirs", 1).data()));
    EXPECT_FALSE(rows.agrees(4, row("mine", 1).data()));
}

// Rows known by digests alone (a bulk add), most of them then deleted here, one shown in part, one
// written again: each left keeps its own base; after a re-read of the keys only rows still among
// them keep anything.
TEST(RowLedger, RowsAddedByDigestsKeepTheirOwnBases)
{
    RowLedger bulk = ledger();
    for (qint64 key = 1; key <= 200; ++key)
        bulk.written(key, bulk.digestsOf(row("w", static_cast<int>(key)).data()).data());
    for (qint64 key = 1; key <= 150; ++key)
        bulk.forget(key);
    const Row shown = row("shown", 160);
    bulk.shown(160, shown.data(), &kText);
    const Row again = row("again", 170);
    bulk.written(170, again.data());
    for (const qint64 key : {qint64(1), qint64(150), qint64(151), qint64(160), qint64(170), qint64(200)}) {
        SCOPED_TRACE(testing::Message() << "row " << key);
        const Row expected = key == 160 ? row("shown", 160) : key == 170 ? again : row("w", static_cast<int>(key));
        EXPECT_EQ(bulk.holds(key), key > 150);
        EXPECT_EQ(bulk.complete(key), key > 150);
        EXPECT_EQ(bulk.agrees(key, row("theirs", static_cast<int>(key)).data()), key <= 150);
        EXPECT_TRUE(bulk.agrees(key, expected.data()));
    }
    bulk.keepOnly([](qint64 key) { return key % 2 == 0; });
    EXPECT_TRUE(bulk.holds(200));
    EXPECT_TRUE(bulk.holds(160));
    EXPECT_FALSE(bulk.holds(199));
    EXPECT_FALSE(bulk.agrees(200, row("theirs", 200).data()));
    EXPECT_FALSE(bulk.empty());
    bulk.keepOnly([](qint64) { return false; });
    EXPECT_TRUE(bulk.empty());
    // Slots freed are used again: a row forgotten and based anew has only its new cells.
    bulk.shown(9, row("new", 9).data(), &kText);
    EXPECT_FALSE(bulk.complete(9));
    EXPECT_TRUE(bulk.agrees(9, row("new", 12345).data()));
}

// A row being edited takes the change in what it compares with, and in the columns not typed; what
// was typed stays. A column another workstation changed (not as the change found it) takes nothing.
TEST(OwnChangeNotes, ARowTakesAChangeColumnByColumn)
{
    const OwnChanges notes({1, 1, 1, 1});
    const OwnChanges::Change change{1, row("WF", 1), row("WX", 2), 1, 1};
    Row original = row("WF", 5); // the number changed elsewhere before the change
    Row pending = row("typed", 5);
    const std::vector<char> typed{0, 1, 0, 0};
    notes.apply(change, original.data(), pending.data(), typed.data());
    EXPECT_EQ(original, row("WX", 5));
    EXPECT_EQ(pending, row("typed", 5));
    // A whole number read as another integer type is the same stored value.
    Row asInt{QVariant(1), QVariant(QStringLiteral("WF")), QVariant(1), QVariant(0)};
    notes.apply(change, asInt.data());
    EXPECT_EQ(asInt[1].toString(), QStringLiteral("WX"));
    EXPECT_EQ(asInt[2].toLongLong(), 2);
}

// The notes of a failed statement go, those made inside a savepoint level that rolled back go, the
// rest stay until their unit ends; a unit rolled back whole drops them all.
TEST(OwnChangeNotes, NotesGoWithWhatUndidThem)
{
    struct Case {
        const char* name;
        std::function<void(OwnChanges&)> undo;
        std::vector<qint64> left;
    };
    const Case cases[] = {
        {"statement 2 failed", [](OwnChanges& n) { n.dropOf(2); }, {1, 3}},
        {"level 2 rolled back", [](OwnChanges& n) { n.dropFrom(2); }, {1}},
        {"the unit rolled back", [](OwnChanges& n) { n.dropAll(); }, {}},
        {"nothing undone", [](OwnChanges&) {}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnChanges notes({1, 1, 1, 1});
        notes.note({1, row("a", 1), row("b", 1), 1, 1});
        notes.note({2, row("a", 1), row("b", 1), 2, 2});
        notes.note({3, row("a", 1), row("b", 1), 3, 3});
        c.undo(notes);
        std::vector<qint64> left;
        for (const OwnChanges::Change& change : notes.take())
            left.push_back(change.key);
        EXPECT_EQ(left, c.left);
        for (qint64 key : {1, 2, 3})
            EXPECT_FALSE(notes.noted(key));
        EXPECT_FALSE(notes.any());
    }
}

// Rows written here that no window held are kept whole for a first fetch, a few hundred at most; a
// row kept already takes a later write; clearing them (a re-read) leaves the bases to the ledger.
TEST(WrittenWhole, AFewHundredRowsAreKeptWhole)
{
    WrittenWhole whole;
    for (qint64 key = 1; key <= 300; ++key)
        whole.keep(key, row("w", static_cast<int>(key)));
    const auto kept = static_cast<qint64>(WrittenWhole::kKept);
    ASSERT_NE(whole.find(kept), nullptr);
    EXPECT_EQ(*whole.find(1), row("w", 1));
    EXPECT_EQ(whole.find(kept + 1), nullptr);
    EXPECT_FALSE(whole.hasRoom());
    whole.keep(1, row("again", 1));
    EXPECT_EQ(*whole.find(1), row("again", 1));
    whole.drop(1);
    EXPECT_TRUE(whole.hasRoom());
    whole.clear();
    EXPECT_TRUE(whole.empty());
}
