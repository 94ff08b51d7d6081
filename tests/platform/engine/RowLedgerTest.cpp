// A row's base is what this workstation last showed or wrote of it, whichever came last: what a
// write, delete or check of the row must still find. Only rows kept as shown (a grid's selection)
// and rows written here have one; reading the rows again changes none; the program's own changes
// are carried into them column by column.
#include <gtest/gtest.h>

#include "platform/engine/RowLedger.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <vector>

using platform::engine::detail::RowLedger;

namespace {

// Rows of three fields: a key column that no write compares, a text and a number.
using Row = std::vector<QVariant>;
Row row(const char* text, int number) { return {QVariant(qint64(1)), QVariant(QString::fromLatin1(text)), QVariant(qint64(number))}; }

RowLedger ledger() { return RowLedger({0, 1, 1}, {1, 1, 1}); }

// What the windows or the database give for a row: a row for each key that is stored.
struct Rows {
    std::map<qint64, Row> stored;
    std::function<bool(qint64, Row&)> read() const
    {
        return [this](qint64 key, Row& out) {
            const auto it = stored.find(key);
            if (it == stored.end())
                return false;
            out = it->second;
            return true;
        };
    }
};

} // namespace

// The steps a row goes through here and what its write is then judged by: the row as first read
// while it was never shown since, the row as last shown (painted in sight, shown in bound boxes), as
// last written, whichever came last; a row with no base (never kept nor written, or let go) is
// judged by its window alone, so the ledger agrees with anything. The same whether a write is known
// by the values it left or by their digest alone.
TEST(RowLedger, ARowIsJudgedByWhatWasLastShownOrWritten)
{
    enum class Step { Keep, LetGo, Show, Write, WriteGone, RollBack, Forget, ReadAgain };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* base; // the text of the row it agrees with ("any": it has none)
    };
    // Each step uses the row as it stands then: first read "mine", shown "shown", written
    // "written", as stored after a rollback "stood", read again "theirs".
    const Case cases[] = {
        {"kept, never shown since", {Step::Keep}, "mine"},
        {"kept, then read again out of sight", {Step::Keep, Step::ReadAgain}, "mine"},
        {"kept, read again, then painted in sight", {Step::Keep, Step::ReadAgain, Step::Show}, "shown"},
        {"written", {Step::Write}, "written"},
        {"written, read again out of sight", {Step::Write, Step::ReadAgain}, "written"},
        {"written, then shown (the false conflict after an own add)", {Step::Write, Step::Show}, "shown"},
        {"kept, shown, then written", {Step::Keep, Step::Show, Step::Write}, "written"},
        {"kept then let go", {Step::Keep, Step::LetGo}, "any"},
        {"written, kept, let go: still as written", {Step::Write, Step::Keep, Step::LetGo}, "written"},
        {"written, then kept again: no re-read", {Step::Write, Step::Keep}, "written"},
        {"never kept nor written: a paint keeps nothing", {Step::Show}, "any"},
        {"written, rolled back", {Step::Write, Step::RollBack}, "any"},
        {"kept, written, rolled back: as stored then", {Step::Keep, Step::Write, Step::RollBack}, "stood"},
        {"written, then stored no more", {Step::Write, Step::WriteGone}, "any"},
        {"kept, then deleted here", {Step::Keep, Step::Forget}, "any"},
    };
    const qint64 key = 7;
    // A write known by its values, or by their digest alone (a bulk add's rows past those kept whole).
    for (const bool byDigest : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (byDigest ? ", written by digest" : ""));
        RowLedger rows = ledger();
        Rows windows;
        windows.stored[key] = row("mine", 1);
        for (const Step step : c.steps) {
            switch (step) {
            case Step::Keep:
                rows.keepAsShown({key}, windows.read());
                break;
            case Step::LetGo:
                rows.keepAsShown({}, windows.read());
                break;
            case Step::Show: {
                const Row shown = row("shown", 2);
                rows.shown(key, shown.data());
                break;
            }
            case Step::Write: {
                const Row written = row("written", 3);
                if (byDigest)
                    rows.written(key, rows.digestOf(written.data()));
                else
                    rows.written(key, &written, false);
                break;
            }
            case Step::WriteGone:
                rows.written(key, nullptr, false);
                break;
            case Step::RollBack:
                windows.stored[key] = row("stood", 4);
                rows.writesRolledBack({key}, windows.read());
                break;
            case Step::Forget:
                rows.forget(key);
                break;
            case Step::ReadAgain:
                // Another workstation's change read again: the windows show it, no base moves.
                windows.stored[key] = row("theirs", 5);
                rows.dropWholeRows();
                break;
            }
        }
        const std::map<QString, Row> candidates{{"mine", row("mine", 1)}, {"shown", row("shown", 2)}, {"written", row("written", 3)},
                                                {"stood", row("stood", 4)}, {"theirs", row("theirs", 5)}};
        for (const auto& [name, values] : candidates) {
            const bool expected = QString::fromLatin1(c.base) == u"any" || name == QString::fromLatin1(c.base);
            EXPECT_EQ(rows.agrees(key, values.data()), expected) << "against " << name.toStdString();
        }
        EXPECT_EQ(rows.holds(key), QString::fromLatin1(c.base) != u"any");
    }
}

// The program's own change (a code renamed and carried into the rows, a propagation) follows the
// base it meets: based on the row as a window held it, the row as held with the change taken
// column by column; based on the row as it stood, the row as the change left it. A base that
// holds another workstation's change the program never saw stays, so that row's write is refused;
// a row kept whole for its first fetch takes the change as well.
TEST(RowLedger, TheProgramsOwnChangeIsCarriedIntoTheBase)
{
    struct Case {
        const char* name;
        Row base;        // what the row was shown with
        bool heldWindow; // a window holds the row as shown (else none holds it)
        Row stood;       // the row as the change found it
        Row after;       // and as it left it
        Row agrees;      // what the row is judged by after the change
    };
    const Case cases[] = {
        {"held as shown, renamed", row("WF", 1), true, row("WF", 1), row("WX", 1), row("WX", 1)},
        {"out of sight, as it stood", row("WF", 1), false, row("WF", 1), row("WX", 1), row("WX", 1)},
        // Another workstation changed the number before; the window shows the row without it, the
        // change renames the text: the base takes the rename and keeps the number shown.
        {"held, a column changed elsewhere before", row("WF", 1), true, row("WF", 9), row("WX", 9), row("WX", 1)},
        {"out of sight, changed elsewhere before", row("WF", 1), false, row("WF", 9), row("WX", 9), row("WF", 1)},
    };
    const qint64 key = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowLedger rows = ledger();
        Rows windows;
        windows.stored[key] = c.base;
        rows.keepAsShown({key}, windows.read());
        RowLedger::Change change{key, c.stood, c.after, 1, 1};
        rows.noteChange(change);
        ASSERT_TRUE(rows.changeNoted(key));
        const std::vector<RowLedger::Change> changes = rows.takeChanges();
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_FALSE(rows.changeNoted(key));
        rows.carry(changes.front(), c.heldWindow ? c.base.data() : nullptr);
        EXPECT_TRUE(rows.agrees(key, c.agrees.data()));
        EXPECT_EQ(rows.agrees(key, c.after.data()), c.agrees == c.after);
    }
    // A row written here that no window held takes the change whole, and its base follows it.
    RowLedger rows = ledger();
    const Row written = row("WF", 1);
    rows.written(key, &written, true);
    rows.carry(RowLedger::Change{key, row("WF", 1), row("WX", 1), 1, 1}, nullptr);
    ASSERT_NE(rows.whole(key), nullptr);
    EXPECT_EQ(*rows.whole(key), row("WX", 1));
    EXPECT_TRUE(rows.agrees(key, row("WX", 1).data()));
}

// A row being edited takes the change in what it compares with, and in the columns not typed; what
// was typed stays. A column another workstation changed (not as the change found it) takes nothing.
TEST(RowLedger, ARowTakesAChangeColumnByColumn)
{
    RowLedger rows = ledger();
    const RowLedger::Change change{1, row("WF", 1), row("WX", 2), 1, 1};
    Row original = row("WF", 5); // the number changed elsewhere before the change
    Row pending = row("typed", 5);
    const std::vector<char> typed{0, 1, 0};
    rows.take(change, original.data(), pending.data(), typed.data());
    EXPECT_EQ(original, row("WX", 5));
    EXPECT_EQ(pending, row("typed", 5));
    // A whole number read as another integer type is the same stored value.
    Row asInt{QVariant(1), QVariant(QStringLiteral("WF")), QVariant(1)};
    rows.take(change, asInt.data());
    EXPECT_EQ(asInt[1].toString(), QStringLiteral("WX"));
    EXPECT_EQ(asInt[2].toLongLong(), 2);
}

// The notes of a failed statement go, those made inside a savepoint level that rolled back go, the
// rest stay until their unit ends; a unit rolled back whole drops them all.
TEST(RowLedger, NotesGoWithWhatUndidThem)
{
    struct Case {
        const char* name;
        std::function<void(RowLedger&)> undo;
        std::vector<qint64> left;
    };
    const Case cases[] = {
        {"statement 2 failed", [](RowLedger& r) { r.dropChangesOf(2); }, {1, 3}},
        {"level 2 rolled back", [](RowLedger& r) { r.dropChangesFrom(2); }, {1}},
        {"the unit rolled back", [](RowLedger& r) { r.dropChanges(); }, {}},
        {"nothing undone", [](RowLedger&) {}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowLedger rows = ledger();
        rows.noteChange({1, row("a", 1), row("b", 1), 1, 1});
        rows.noteChange({2, row("a", 1), row("b", 1), 2, 2});
        rows.noteChange({3, row("a", 1), row("b", 1), 3, 3});
        c.undo(rows);
        std::vector<qint64> left;
        for (const RowLedger::Change& change : rows.takeChanges())
            left.push_back(change.key);
        EXPECT_EQ(left, c.left);
        for (qint64 key : {1, 2, 3})
            EXPECT_FALSE(rows.changeNoted(key));
    }
}

// Rows written here are kept whole for a first fetch, a few hundred at most (past them, a row is
// judged by its base alone, known by its values or by their digest); reading the rows again drops
// them without touching a base; after a re-read of the keys only rows still among them keep
// anything.
TEST(RowLedger, RowsKeptWholeAndRowsLeftAfterAReread)
{
    RowLedger rows = ledger();
    for (qint64 key = 1; key <= 300; ++key) {
        const Row written = row("w", static_cast<int>(key));
        if (key % 2 == 0 && !rows.keepsWhole())
            rows.written(key, rows.digestOf(written.data()));
        else
            rows.written(key, &written, true);
    }
    ASSERT_NE(rows.whole(1), nullptr);
    EXPECT_EQ(*rows.whole(1), row("w", 1));
    const auto kept = static_cast<qint64>(RowLedger::kWholeKept);
    EXPECT_NE(rows.whole(kept), nullptr);
    for (const qint64 past : {kept + 1, kept + 2, qint64(300)}) {
        EXPECT_EQ(rows.whole(past), nullptr);
        EXPECT_TRUE(rows.agrees(past, row("w", static_cast<int>(past)).data()));
        EXPECT_FALSE(rows.agrees(past, row("theirs", static_cast<int>(past)).data()));
    }
    rows.dropWholeRows();
    EXPECT_FALSE(rows.hasWhole());
    EXPECT_FALSE(rows.agrees(300, row("theirs", 300).data()));
    rows.keepOnly([](qint64 key) { return key % 2 == 0; });
    EXPECT_TRUE(rows.holds(300));
    EXPECT_FALSE(rows.holds(299));
    // A write that left the row no window held, then one a window held: kept whole only the first time.
    const Row first = row("first", 1);
    rows.written(5, &first, true);
    const Row second = row("second", 1);
    rows.written(5, &second, false);
    EXPECT_EQ(rows.whole(5), nullptr);
    EXPECT_TRUE(rows.agrees(5, second.data()));

    // A bulk add known by digests, most of its rows then deleted here, one shown, one written
    // again: each left keeps its own base.
    RowLedger bulk = ledger();
    for (qint64 key = 1; key <= 200; ++key)
        bulk.written(key, bulk.digestOf(row("w", static_cast<int>(key)).data()));
    for (qint64 key = 1; key <= 150; ++key)
        bulk.forget(key);
    const Row shown = row("shown", 160);
    bulk.shown(160, shown.data());
    const Row again = row("again", 170);
    bulk.written(170, &again, false);
    for (const qint64 key : {qint64(1), qint64(150), qint64(151), qint64(160), qint64(170), qint64(200)}) {
        SCOPED_TRACE(testing::Message() << "row " << key);
        const Row expected = key == 160 ? shown : key == 170 ? again : row("w", static_cast<int>(key));
        EXPECT_EQ(bulk.holds(key), key > 150);
        EXPECT_EQ(bulk.agrees(key, row("theirs", static_cast<int>(key)).data()), key <= 150);
        EXPECT_TRUE(bulk.agrees(key, expected.data()));
    }
    EXPECT_FALSE(bulk.empty());
    bulk.keepOnly([](qint64) { return false; });
    EXPECT_TRUE(bulk.empty());
}
