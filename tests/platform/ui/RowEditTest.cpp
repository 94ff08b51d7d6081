#include "platform/ui/RowEdit.h"

#include "TableColumns.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace platform::ui;
using testsupport::TableColumns;

namespace {

class TableRecord : public RowRecord {
public:
    int started = 0;
    int dropped = 0;
    int refused = 0;
    int takenBackInPlace = 0;
    int takenBackCurrent = 0;
    int writes = 0;       // Validate let the row be written
    int dropsOnMove = 0;  // Validate did not save: what was pending went
    bool isNew = false;   // a record being added (in boxes, or the grid's new row shown)
    bool editing = false; // the record's edit or add begun
    RowEdit* edit = nullptr;

    bool recordIsNew() const override { return isNew; }
    bool recordEditing() const override { return editing; }
    void rowEditStarted(bool) override { ++started; }
    void rowEditDropped() override { ++dropped; }
    void rowRefused() override { ++refused; }
    void checkField(const QString&, const QVariant&) const override {}
    void rowTakenBack(bool showCurrent) override { ++(showCurrent ? takenBackCurrent : takenBackInPlace); }
    bool writeRow(int, bool save) override
    {
        if (!save) {
            ++dropsOnMove;
            dropAll();
            return true;
        }
        ++writes;
        written();
        return true;
    }
    bool commitRow() override { return writeRow(0, edit->holdsUserChange()); }
    // The record's own writes of its row edit, as the data control makes them.
    void writeWhole()
    {
        boxesWritten();
        written();
    }
    void dropWhole() { dropAll(); }
    // The record's own delete, as the row edit reaches it: the rows it was asked to delete in one
    // delete (-1 for the current record, none listed).
    std::function<bool(const QList<platform::engine::Bookmark>&)> onDelete = [](const QList<platform::engine::Bookmark>&) {
        return true;
    };
    QList<qint64> deletedAt;
    int deletes = 0;
    bool deleteRecords(const QList<platform::engine::Bookmark>& rows) override
    {
        ++deletes;
        if (rows.isEmpty())
            deletedAt.append(-1);
        for (const platform::engine::Bookmark& at : rows)
            deletedAt.append(at.key);
        return onDelete(rows);
    }
};

struct Row {
    TableColumns cells;
    TableRecord record;
    RowEdit edit{&record};
    int refuseCol = -1; // BeforeColUpdate refuses this column
    bool keepOld = false; // and gives the cell its old value back
    bool refuseInsert = false;
    int inserts = 0;
    int editsClosed = 0;
    explicit Row(bool newRow = false)
    {
        cells.newRow = newRow;
        record.edit = &edit;
        edit.setColumns(&cells);
        cells.insert = [this] {
            ++inserts;
            return !refuseInsert;
        };
        cells.colUpdate = [this](int col) {
            if (col == refuseCol && keepOld)
                edit.keepOldValue();
            return col != refuseCol;
        };
        QObject::connect(&edit, &RowEdit::cellEditClosed, [this](bool) { ++editsClosed; });
    }
    // A cell typed into and ended, as Enter ends it.
    void type(int col, const QString& text)
    {
        ASSERT_TRUE(edit.beginCell(col));
        edit.typeInCell(text);
        ASSERT_TRUE(edit.endCell());
    }
    // A cell typed into and left open.
    void typeOpen(int col, const QString& text)
    {
        ASSERT_TRUE(edit.beginCell(col));
        edit.typeInCell(text);
    }
    // What each cell holds, joined.
    QString cells3() const
    {
        return edit.cell(0).toString() + QLatin1Char('|') + edit.cell(1).toString() + QLatin1Char('|') + edit.cell(2).toString();
    }
};

constexpr int kBox = 7; // a bound box beside the row (a contact box, an hours box)

// Esc as database forms take it: an open list closes first; a cell in edit goes back alone; a row
// with no cell in edit goes back whole, cells and boxes, typed or picked alike; nothing pending,
// nothing happens.
TEST(RowEditTest, EscTakesBackTheListTheCellOrTheRecord)
{
    using E = RowEdit::Escape;
    struct Case {
        const char* name;
        bool newRow;
        std::function<void(Row&)> before;
        bool listOpen;
        E did;
        const char* holds; // the cells afterwards
        bool editing;
        bool pending;
        int takenBack; // the record taken back (its boxes shown again, takenBack raised)
    };
    const Case cases[] = {
        {"a list open over a typed cell", false, [](Row& r) { r.typeOpen(0, "S-1"); }, true, E::CloseList, "S-1|WF|North Hall", true,
         true, 0},
        {"a cell in edit", false,
         [](Row& r) {
             r.type(2, "South Hall");
             r.typeOpen(0, "S-190");
         },
         false, E::TakeBackCell, "S-130|WF|South Hall", false, true, 0},
        {"a typed cell ended", false, [](Row& r) { r.type(0, "S-190"); }, false, E::TakeBackRecord, "S-130|WF|North Hall", false, false,
         1},
        {"a pick: cells and a box", false,
         [](Row& r) {
             r.edit.setCell(0, "S-190");
             r.edit.setCell(1, "FF");
             r.edit.changeBox(kBox);
         },
         false, E::TakeBackRecord, "S-130|WF|North Hall", false, false, 1},
        {"a pick beside the row: its id cell alone", false, [](Row& r) { r.edit.setCell(2, "666666666"); }, false, E::TakeBackRecord,
         "S-130|WF|North Hall", false, false, 1},
        {"a box typed into, no cell", false, [](Row& r) { r.edit.changeBox(kBox); }, false, E::TakeBackRecord, "S-130|WF|North Hall",
         false, false, 1},
        {"a new row picked into", true,
         [](Row& r) {
             r.edit.setCell(0, "S-130");
             r.edit.changeBox(kBox);
         },
         false, E::TakeBackRecord, "||", false, false, 1},
        {"a new row begun, its cell taken back", true,
         [](Row& r) {
             r.typeOpen(0, "S");
             r.edit.takeBackCell();
         },
         false, E::TakeBackRecord, "||", false, false, 1},
        {"nothing pending", false, [](Row&) {}, false, E::Nothing, "S-130|WF|North Hall", false, false, 0},
        {"a cell opened, nothing typed", false, [](Row& r) { ASSERT_TRUE(r.edit.beginCell(1)); }, false, E::TakeBackCell,
         "S-130|WF|North Hall", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row r(c.newRow);
        c.before(r);
        QSignalSpy takenBack(&r.edit, &RowEdit::takenBack);
        EXPECT_EQ(r.edit.escape(c.listOpen), c.did);
        EXPECT_EQ(r.cells3(), QString::fromUtf8(c.holds));
        EXPECT_EQ(r.edit.cellEditing(), c.editing);
        EXPECT_EQ(r.edit.holdsPending(), c.pending);
        EXPECT_EQ(takenBack.count(), c.takenBack);
        EXPECT_EQ(r.record.takenBackInPlace, c.takenBack);
        if (c.did == E::TakeBackRecord) {
            EXPECT_FALSE(r.edit.boxesChanged());
            EXPECT_FALSE(r.edit.addStarted());
        }
    }
}

// Esc, Esc, Esc from a cell in edit beside a picked cell: the cell, then the record, then nothing.
TEST(RowEditTest, EscAgainAfterTheCellTakesBackTheRecordThenNothing)
{
    using E = RowEdit::Escape;
    Row r;
    r.edit.setCell(2, "South Hall");
    r.edit.changeBox(kBox);
    r.typeOpen(0, "S-190");
    EXPECT_EQ(r.edit.escape(false), E::TakeBackCell);
    EXPECT_EQ(r.cells3(), "S-130|WF|South Hall");
    EXPECT_TRUE(r.edit.boxChanged(kBox));
    EXPECT_EQ(r.edit.escape(false), E::TakeBackRecord);
    EXPECT_EQ(r.cells3(), "S-130|WF|North Hall");
    EXPECT_FALSE(r.edit.holdsPending());
    EXPECT_EQ(r.edit.escape(false), E::Nothing);
    EXPECT_EQ(r.record.takenBackInPlace, 1);
}

// Esc in a box that edits the record (a bound box, a combo whose pick wrote a cell): the whole
// record goes back, its cells and boxes, on a grid's row in place, without a grid as the record
// current; a record being added is given up, typed into or not; nothing pending, nothing happens.
TEST(RowEditTest, EscInABoxTakesBackTheWholeRecord)
{
    using E = RowEdit::Escape;
    struct Case {
        const char* name;
        bool grid;
        bool newRecord;
        std::function<void(RowEdit&, Row*)> before;
        E did;
        bool inPlace;
    };
    const Case cases[] = {
        {"a box typed into", true, false, [](RowEdit& e, Row*) { e.changeBox(kBox); }, E::TakeBackRecord, true},
        {"a pick's cell beside a typed cell", true, false,
         [](RowEdit& e, Row* r) {
             r->type(0, "S-190");
             e.setCell(2, "666666666");
         },
         E::TakeBackRecord, true},
        {"a cell left open beside a box", true, false,
         [](RowEdit& e, Row* r) {
             e.changeBox(kBox);
             r->typeOpen(1, "FF");
         },
         E::TakeBackRecord, true},
        {"nothing pending on a stored row", true, false, [](RowEdit&, Row*) {}, E::Nothing, true},
        {"the grid's new row, a box typed", true, true, [](RowEdit& e, Row*) { e.changeBox(kBox); }, E::TakeBackRecord, true},
        {"no grid: a box typed", false, false, [](RowEdit& e, Row*) { e.changeBox(kBox); }, E::TakeBackRecord, false},
        {"no grid: a record added, typed into", false, true, [](RowEdit& e, Row*) { e.changeBox(kBox); }, E::TakeBackRecord, false},
        {"no grid: a record added, untouched", false, true, [](RowEdit&, Row*) {}, E::TakeBackRecord, false},
        {"no grid: nothing pending", false, false, [](RowEdit&, Row*) {}, E::Nothing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row r(c.grid && c.newRecord);
        TableRecord record;
        RowEdit boxesOnly{&record};
        record.isNew = c.newRecord;
        r.record.isNew = c.newRecord;
        RowEdit& edit = c.grid ? r.edit : boxesOnly;
        TableRecord& rec = c.grid ? r.record : record;
        c.before(edit, &r);
        QSignalSpy takenBack(&edit, &RowEdit::takenBack);
        EXPECT_EQ(edit.escapeInBox(), c.did);
        const int took = c.did == E::TakeBackRecord ? 1 : 0;
        EXPECT_EQ(takenBack.count(), took);
        EXPECT_EQ(rec.takenBackInPlace, c.inPlace ? took : 0);
        EXPECT_EQ(rec.takenBackCurrent, c.inPlace ? 0 : took);
        EXPECT_FALSE(edit.holdsPending());
        EXPECT_FALSE(edit.cellEditing());
        if (c.grid) {
            EXPECT_EQ(r.cells3(), c.newRecord ? "||" : "S-130|WF|North Hall");
        }
    }
}

// The delete of the current row: a row holding a change of the user's refuses it; a new row never
// saved deletes nothing stored (and asks nothing), the program's defaults in it being no change;
// otherwise the stored row goes.
TEST(RowEditTest, DeleteRefusesAPendingRowAndDeletesNothingForANewRow)
{
    using D = RowEdit::Delete;
    struct Case {
        const char* name;
        bool newRow;
        std::function<void(Row&)> before;
        D verdict;
    };
    const Case cases[] = {
        {"a stored row shown unchanged", false, [](Row&) {}, D::StoredRow},
        {"a stored row with a cell opened, nothing typed", false, [](Row& r) { ASSERT_TRUE(r.edit.beginCell(0)); }, D::StoredRow},
        {"a stored row typed into", false, [](Row& r) { r.type(0, "S-190"); }, D::RefusedPending},
        {"a stored row's cell being typed", false, [](Row& r) { r.typeOpen(0, "S-1"); }, D::RefusedPending},
        {"a stored row picked into", false, [](Row& r) { r.edit.setCell(2, "666666666"); }, D::RefusedPending},
        {"a stored row's box typed into", false, [](Row& r) { r.edit.changeBox(kBox); }, D::RefusedPending},
        {"a stored row given a value by the program", false,
         [](Row& r) {
             r.edit.setCell(1, "FF");
             r.edit.markDefault(1, "FF");
         },
         D::RefusedPending},
        {"a stored row taken back", false,
         [](Row& r) {
             r.type(0, "S-190");
             r.edit.takeBackRecord();
         },
         D::StoredRow},
        {"Add: the new row untouched", true, [](Row&) {}, D::NothingStored},
        {"Add: the new row with its defaults", true,
         [](Row& r) {
             r.edit.setCell(1, "WF");
             r.edit.markDefault(1, "WF");
         },
         D::NothingStored},
        {"Add: a default changed by the user", true,
         [](Row& r) {
             r.edit.setCell(1, "WF");
             r.edit.markDefault(1, "WF");
             r.type(1, "FF");
         },
         D::RefusedPending},
        {"Add, then typed", true, [](Row& r) { r.type(0, "S-130"); }, D::RefusedPending},
        {"Add, then a pick's box", true, [](Row& r) { r.edit.changeBox(kBox); }, D::RefusedPending},
        {"Add, typed, Esc, Esc", true,
         [](Row& r) {
             r.type(0, "S-130");
             r.edit.escape(false);
         },
         D::NothingStored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row r(c.newRow);
        c.before(r);
        EXPECT_EQ(r.edit.deleteVerdict(), c.verdict);
        EXPECT_EQ(r.edit.untouchedNewRow(), c.verdict == D::NothingStored);
    }
}

// The delete of the current row, whatever path asks for it: a stored row goes after the question,
// exactly the row selected; a new row deletes no stored row selected before it, asks nothing when
// nothing of the user's is in it (its defaults are none) and is refused when something is; without a
// refusal step (a grid whose BeforeDelete let it through) a stored row's changes go with it, while a
// new row still deletes nothing stored.
TEST(RowEditTest, DeleteRowDeletesTheStoredRowOnlyAndNothingForANewRow)
{
    struct Case {
        const char* name;
        bool newRow;
        std::function<void(Row&)> before;
        bool withRefusal;
        bool yes;
        bool deleted;
        int refused;
        int asked;
        const char* left; // the stored rows afterwards
    };
    const Case cases[] = {
        {"a stored row selected, Yes", false, [](Row&) {}, true, true, true, 0, 1, "S-130|S-290"},
        {"a stored row selected, No", false, [](Row&) {}, true, false, false, 0, 1, "S-130|S-190|S-290"},
        {"a stored row typed into", false, [](Row& r) { r.type(0, "S-191"); }, true, true, false, 1, 0, "S-130|S-190|S-290"},
        {"a stored row written to by code, not yet saved", false, [](Row& r) { r.record.editing = true; }, true, true, false, 1, 0,
         "S-130|S-190|S-290"},
        {"a stored row typed into, no refusal step", false, [](Row& r) { r.type(0, "S-191"); }, false, true, true, 0, 1,
         "S-130|S-290"},
        {"Add: the new row never saved", true, [](Row&) {}, true, true, false, 0, 0, "S-130|S-190|S-290"},
        {"Add: the new row holding the program's defaults", true,
         [](Row& r) {
             r.edit.setDefault(1, "WF");
             r.edit.setDefault(2, "North Hall");
             r.record.editing = true; // the defaults began the add
         },
         true, true, false, 0, 0, "S-130|S-190|S-290"},
        {"Add, then typed", true, [](Row& r) { r.type(0, "S-130"); }, true, true, false, 1, 0, "S-130|S-190|S-290"},
        {"Add, a default typed over", true,
         [](Row& r) {
             r.edit.setDefault(1, "WF");
             r.type(1, "FF");
         },
         true, true, false, 1, 0, "S-130|S-190|S-290"},
        {"Add, then typed, no refusal step", true, [](Row& r) { r.type(0, "S-130"); }, false, true, false, 0, 0,
         "S-130|S-190|S-290"},
        {"Add, typed, Esc, Esc", true,
         [](Row& r) {
             r.type(0, "S-130");
             r.edit.escape(false);
         },
         true, true, false, 0, 0, "S-130|S-190|S-290"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row r(c.newRow);
        c.before(r);
        QStringList stored{"S-130", "S-190", "S-290"};
        const int selected = 1; // selected before Add, where there was an Add
        int refused = 0;
        int asked = 0;
        RowEdit::DeleteSteps steps;
        if (c.withRefusal)
            steps.refuse = [&] { ++refused; };
        steps.confirm = [&] {
            ++asked;
            return c.yes;
        };
        r.record.onDelete = [&](const QList<platform::engine::Bookmark>&) {
            stored.removeAt(selected);
            return true;
        };
        EXPECT_EQ(r.edit.deleteRow(steps), c.deleted);
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(stored.join(QLatin1Char('|')).toStdString(), c.left);
    }
}

// What goes with a delete besides the stored row: an untouched new row goes whole (its defaults
// dropped, the record current before it shown again, as Undo takes it) and asks nothing; a typed one
// is refused and kept. With boxesGo a stored row whose only change is in its boxes goes after the
// question, those changes taken back in place first; a changed cell still refuses.
TEST(RowEditTest, DeleteTakesAnUntouchedNewRowAndBoxesGoWithTheRowWhenAsked)
{
    struct Case {
        const char* name;
        bool newRow;
        std::function<void(Row&)> before;
        bool boxesGo;
        bool yes;
        bool deleted;
        int refused;
        int asked;
        int takenBackCurrent;
        int takenBackInPlace;
    };
    const Case cases[] = {
        {"Add: the new row untouched", true, [](Row&) {}, false, true, false, 0, 0, 1, 0},
        {"Add: the new row holding the program's defaults", true, [](Row& r) { r.edit.setDefault(1, "WF"); }, false, true, false,
         0, 0, 1, 0},
        {"Add, then typed", true, [](Row& r) { r.type(0, "S-130"); }, false, true, false, 1, 0, 0, 0},
        {"Add, then typed, boxes go", true, [](Row& r) { r.type(0, "S-130"); }, true, true, false, 1, 0, 0, 0},
        {"a stored row, a box changed", false, [](Row& r) { r.edit.changeBox(kBox); }, false, true, false, 1, 0, 0, 0},
        {"a stored row, a box changed, boxes go", false, [](Row& r) { r.edit.changeBox(kBox); }, true, true, true, 0, 1, 0, 1},
        {"a stored row, a box changed, boxes go, No", false, [](Row& r) { r.edit.changeBox(kBox); }, true, false, false, 0, 1, 0,
         0},
        {"a stored row, a box and a cell changed, boxes go", false,
         [](Row& r) {
             r.edit.changeBox(kBox);
             r.type(2, "South Hall");
         },
         true, true, false, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row r(c.newRow);
        c.before(r);
        int refused = 0;
        int asked = 0;
        const bool deleted = r.edit.deleteRow({.refuse = [&] { ++refused; },
                                               .confirm =
                                                   [&] {
                                                       ++asked;
                                                       return c.yes;
                                                   },
                                               .boxesGo = c.boxesGo});
        EXPECT_EQ(deleted, c.deleted);
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(r.record.takenBackCurrent, c.takenBackCurrent);
        EXPECT_EQ(r.record.takenBackInPlace, c.takenBackInPlace);
        if (c.takenBackCurrent + c.takenBackInPlace > 0) {
            EXPECT_EQ(r.edit.pending(), RowEdit::Pending::Nothing);
        }
    }
}

// A record added in boxes alone (no grid) was added by the user: with nothing typed its add is still
// pending, so its delete is refused and deletes nothing stored; once taken back the stored record
// shown again goes as any stored row does.
TEST(RowEditTest, ARecordAddedInBoxesIsPendingForTheDelete)
{
    TableRecord record;
    RowEdit edit{&record};
    record.isNew = true;
    record.editing = true;
    EXPECT_FALSE(edit.untouchedNewRow());
    EXPECT_EQ(edit.deleteVerdict(), RowEdit::Delete::RefusedPending);
    int refused = 0;
    EXPECT_FALSE(edit.deleteRow({.refuse = [&] { ++refused; }}));
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(edit.deleteRow({}));
    EXPECT_TRUE(record.deletedAt.isEmpty());
    record.isNew = false;
    record.editing = false;
    EXPECT_EQ(edit.deleteVerdict(), RowEdit::Delete::StoredRow);
    EXPECT_TRUE(edit.deleteRow({}));
    EXPECT_EQ(record.deletedAt, QList<qint64>{-1});
}

// The stored rows go in one delete of the record (all of them or none), only once the question let
// them, and inside the caller's steps around the delete: a step that refuses keeps every row, a
// delete the record refuses keeps them all, and the answer is whether the rows went.
TEST(RowEditTest, TheRowsGoInsideTheStepsAroundTheirDelete)
{
    using platform::engine::Bookmark;
    const QList<Bookmark> rows{{.key = 3, .valid = true}, {.key = 5, .valid = true}, {.key = 8, .valid = true}};
    struct Case {
        const char* name;
        bool yes;
        bool aroundRuns; // the caller's step lets the delete run
        qint64 failsAt;  // the record refuses to delete this row (-2: none)
        bool gone;
        QList<qint64> deletedAt;
        int arounds;
    };
    const Case cases[] = {
        {"Yes: every row, in order", true, true, -2, true, {3, 5, 8}, 1},
        {"No: none, and nothing around", false, true, -2, false, {}, 0},
        {"the step around refuses: none", true, false, -2, false, {}, 1},
        {"the second row refused: the record's one delete refuses them all", true, true, 5, false, {3, 5, 8}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row r;
        r.record.onDelete = [&](const QList<Bookmark>& asked) {
            return std::none_of(asked.cbegin(), asked.cend(), [&](const Bookmark& at) { return at.key == c.failsAt; });
        };
        int arounds = 0;
        const bool gone = r.edit.deleteRow({.confirm = [&] { return c.yes; },
                                            .rows = rows,
                                            .around = [&](const std::function<bool()>& remove) {
                                                ++arounds;
                                                return c.aroundRuns && remove();
                                            }});
        EXPECT_EQ(gone, c.gone);
        EXPECT_EQ(r.record.deletedAt, c.deletedAt);
        EXPECT_EQ(r.record.deletes, c.deletedAt.isEmpty() ? 0 : 1);
        EXPECT_EQ(arounds, c.arounds);
    }
}

// Every way back to the record as it is stored leaves nothing pending: no cell, no box, no add, so
// a row shown without its edit mark holds nothing a later save could write; and every change, typed
// or picked, into a cell or a box, marks the row.
TEST(RowEditTest, ARecordShownUnchangedHoldsNothingPending)
{
    struct Case {
        const char* name;
        bool newRow;
        std::function<void(Row&)> back;
    };
    auto change = [](Row& r) {
        r.type(0, "S-190");
        r.edit.setCell(2, "South Hall");
        r.edit.changeBox(kBox);
        r.typeOpen(1, "FF");
    };
    const Case cases[] = {
        {"Esc, Esc", false,
         [](Row& r) {
             r.edit.escape(false);
             r.edit.escape(false);
         }},
        {"Undo", false, [](Row& r) { r.edit.takeBackRecord(RowEdit::Show::Current); }},
        {"written", false,
         [](Row& r) {
             ASSERT_TRUE(r.edit.beforeWrite());
             r.record.writeWhole();
         }},
        {"a move that saves nothing", false, [](Row& r) { r.record.dropWhole(); }},
        {"the new row: Esc, Esc", true,
         [](Row& r) {
             r.edit.escape(false);
             r.edit.escape(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row r(c.newRow);
        change(r);
        EXPECT_TRUE(r.edit.holdsPending());
        EXPECT_TRUE(r.edit.holdsUserChange());
        c.back(r);
        EXPECT_FALSE(r.edit.holdsPending());
        EXPECT_FALSE(r.edit.holdsUserChange());
        EXPECT_FALSE(r.edit.cellEditing());
        EXPECT_FALSE(r.edit.isAdding());
        EXPECT_EQ(r.cells3(), c.newRow ? QString("||") : QString("S-130|WF|North Hall"));
    }
    // Each kind of change alone marks the row.
    const std::function<void(RowEdit&)> changes[] = {
        [](RowEdit& e) {
            e.beginCell(0);
            e.typeInCell("S");
        },
        [](RowEdit& e) { e.setCell(2, "x"); },
        [](RowEdit& e) { e.changeBox(kBox); },
    };
    for (const auto& one : changes) {
        Row r;
        one(r.edit);
        EXPECT_TRUE(r.edit.holdsPending());
        EXPECT_EQ(r.edit.deleteVerdict(), RowEdit::Delete::RefusedPending);
    }
}

// A cell's edit: a refused column keeps its text open and pending nothing; BeforeInsert runs once
// for the new row, and its refusal opens nothing.
TEST(RowEditTest, ACellsChecksKeepItsEditOrRefuseTheNewRow)
{
    Row r;
    r.refuseCol = 0;
    r.typeOpen(0, "S-999");
    EXPECT_FALSE(r.edit.endCell());
    EXPECT_TRUE(r.edit.cellEditing());
    EXPECT_EQ(r.edit.editText(), "S-999");
    EXPECT_FALSE(r.edit.pendingCell(0, nullptr));
    EXPECT_EQ(r.record.refused, 1);
    r.edit.takeBackCell();
    EXPECT_FALSE(r.edit.holdsPending());

    Row added(true);
    added.type(0, "S-130");
    added.type(1, "WF");
    EXPECT_EQ(added.inserts, 1);
    EXPECT_TRUE(added.edit.isAdding());

    Row refused(true);
    refused.refuseInsert = true;
    EXPECT_FALSE(refused.edit.beginCell(0));
    EXPECT_FALSE(refused.edit.cellEditing());
    EXPECT_FALSE(refused.edit.addStarted());
}

// A refused column commit is remembered (a screen's close guard refuses once after it) until a
// column commit passes, a write asked for runs with a change of the user's to write, or it is
// forgotten; a take-back of the cell or of the row keeps it, and so does a move with nothing to write.
TEST(RowEditTest, ARefusedColumnIsRememberedUntilACommitPassesOrItIsForgotten)
{
    const struct {
        const char* name;
        std::function<void(Row&)> after;
        bool refused;
    } cases[] = {
        {"nothing after", [](Row&) {}, true},
        {"the cell taken back", [](Row& r) { r.edit.takeBackCell(); }, true},
        {"the row taken back", [](Row& r) { r.edit.takeBackRecord(); }, true},
        {"the cell taken back, a move with nothing to write", [](Row& r) {
             r.edit.takeBackCell();
             EXPECT_TRUE(r.edit.commit(3));
         }, true},
        {"the cell corrected", [](Row& r) {
             r.refuseCol = -1;
             EXPECT_TRUE(r.edit.endCell());
         }, false},
        {"the cell taken back, another column's commit passes", [](Row& r) {
             r.edit.takeBackCell();
             r.type(1, "XX");
         }, false},
        {"the cell taken back, a value set, the row written by a move", [](Row& r) {
             r.edit.takeBackCell();
             r.edit.setCell(1, "XX");
             EXPECT_TRUE(r.edit.commit(3));
             EXPECT_EQ(r.record.writes, 1);
         }, false},
        {"forgotten", [](Row& r) { r.edit.forgetColumnRefused(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Row r;
        EXPECT_FALSE(r.edit.columnRefused());
        r.refuseCol = 0;
        r.typeOpen(0, "S-999");
        EXPECT_FALSE(r.edit.endCell());
        EXPECT_TRUE(r.edit.columnRefused());
        c.after(r);
        EXPECT_EQ(r.edit.columnRefused(), c.refused);
    }
}

// A check that gives the refused cell its old value back: the edit stays open on the old value and
// holds nothing of the user's (no edit mark, the record's edit dropped as Esc on the cell drops
// it), so the next Enter ends it quietly; a change of another cell stays pending. Asked for outside
// the check, it does nothing.
TEST(RowEditTest, ACheckThatKeepsTheOldValueLeavesTheCellAsItWas)
{
    const struct {
        const char* name;
        bool newRow;
        bool otherCellChanged;
        const char* old; // the text the cell shows again
        bool pendingAfter;
        int dropped;
    } cases[] = {
        {"stored row", false, false, "S-130", false, 1},
        {"stored row with another change", false, true, "S-130", true, 0},
        {"new row", true, false, "", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Row r(c.newRow);
        if (c.otherCellChanged)
            r.type(1, "XX");
        r.refuseCol = 0;
        r.keepOld = true;
        r.typeOpen(0, "S-999");
        QSignalSpy shown(&r.edit, &RowEdit::editTextSet);
        EXPECT_FALSE(r.edit.endCell());
        EXPECT_TRUE(r.edit.cellEditing());
        EXPECT_EQ(r.edit.editText(), QString::fromLatin1(c.old));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.first().at(0).toString(), QString::fromLatin1(c.old));
        EXPECT_EQ(r.edit.holdsPending(), c.pendingAfter);
        EXPECT_EQ(r.record.dropped, c.dropped);
        EXPECT_EQ(r.record.refused, 1);
        // Ended again: nothing of it to check.
        EXPECT_TRUE(r.edit.endCell());
        EXPECT_FALSE(r.edit.pendingCell(0, nullptr));
        EXPECT_EQ(r.edit.cell(0).toString(), QString::fromLatin1(c.old));
    }

    Row outside;
    outside.refuseCol = 0;
    outside.typeOpen(0, "S-999");
    outside.edit.keepOldValue();
    EXPECT_FALSE(outside.edit.endCell());
    EXPECT_EQ(outside.edit.editText(), "S-999");
    EXPECT_TRUE(outside.edit.holdsPending());
}

// One state answers what the row holds, and every check asks it: the edit mark and the close guard
// (holdsPending), the delete, the write asked for and the write before a move. Only what the program
// put into the new row is nothing of the user's: no mark, no guard, not written, deleted without a
// question, and dropped by a move; an add begun (a duplicated row, a record added in boxes) holds.
TEST(RowEditTest, OneStateOfWhatTheRowHoldsAnswersEveryCheck)
{
    using P = RowEdit::Pending;
    using D = RowEdit::Delete;
    struct Case {
        const char* name;
        bool newRow;
        std::function<void(Row&)> before;
        P pending;
        D verdict;
        bool written; // by the write asked for (Update, leaving the grid): what the user changed
    };
    const Case cases[] = {
        {"a stored row shown", false, [](Row&) {}, P::Nothing, D::StoredRow, false},
        {"a stored row, a cell opened, nothing typed", false, [](Row& r) { ASSERT_TRUE(r.edit.beginCell(0)); }, P::Nothing,
         D::StoredRow, false},
        {"a stored row typed into", false, [](Row& r) { r.type(0, "S-190"); }, P::Change, D::RefusedPending, true},
        {"a stored row's box typed into", false, [](Row& r) { r.edit.changeBox(kBox); }, P::Change, D::RefusedPending, true},
        {"a stored row written to by code", false, [](Row& r) { r.record.editing = true; }, P::Change, D::RefusedPending, false},
        {"Add: the new row untouched", true, [](Row&) {}, P::Nothing, D::NothingStored, false},
        {"Add: the program's defaults", true,
         [](Row& r) {
             r.edit.setDefault(1, "WF");
             r.edit.setDefault(2, "North Hall");
         },
         P::Defaults, D::NothingStored, false},
        {"Add: a default, a cell opened and left unchanged", true,
         [](Row& r) {
             r.edit.setDefault(1, "WF");
             ASSERT_TRUE(r.edit.beginCell(1));
             ASSERT_TRUE(r.edit.endCell());
         },
         P::Defaults, D::NothingStored, false},
        {"Add: a default, then a cell typed", true,
         [](Row& r) {
             r.edit.setDefault(1, "WF");
             r.type(0, "S-130");
         },
         P::Change, D::RefusedPending, true},
        {"Add: a default typed over", true,
         [](Row& r) {
             r.edit.setDefault(1, "WF");
             r.type(1, "FF");
         },
         P::Change, D::RefusedPending, true},
        {"Duplicate: the add begun, nothing copied yet", true, [](Row& r) { r.edit.beginAdd(); }, P::AddBegun, D::RefusedPending,
         false},
        {"Duplicate: the copied cells", true,
         [](Row& r) {
             r.edit.beginAdd();
             r.edit.setCell(0, "S-130");
         },
         P::Change, D::RefusedPending, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row r(c.newRow);
        c.before(r);
        EXPECT_EQ(r.edit.pending(), c.pending);
        EXPECT_EQ(r.edit.holdsPending(), c.pending >= P::AddBegun);
        EXPECT_EQ(r.edit.deleteVerdict(), c.verdict);
        const QString before = r.cells3();
        EXPECT_TRUE(r.edit.commit());
        EXPECT_EQ(r.record.writes, c.written ? 1 : 0);
        if (!c.written && c.pending != P::AddBegun) {
            // Nothing was written and nothing changed: the defaults still show.
            EXPECT_EQ(r.cells3(), before);
            EXPECT_EQ(r.edit.pending(), c.pending);
        }
    }
}

// A move writes what the user changed; a row holding only the program's defaults goes with the
// move, unwritten, as an untouched row does.
TEST(RowEditTest, AMoveWritesTheUsersChangeAndDropsTheDefaultsAlone)
{
    Row defaults(true);
    defaults.edit.setDefault(1, "WF");
    EXPECT_TRUE(defaults.edit.commit(3));
    EXPECT_EQ(defaults.record.writes, 0);
    EXPECT_EQ(defaults.record.dropsOnMove, 1);
    EXPECT_EQ(defaults.edit.pending(), RowEdit::Pending::Nothing);
    EXPECT_EQ(defaults.cells3(), "||");

    Row typed(true);
    typed.edit.setDefault(1, "WF");
    typed.typeOpen(0, "S-130");
    EXPECT_TRUE(typed.edit.commit(3));
    EXPECT_EQ(typed.record.writes, 1);
    EXPECT_FALSE(typed.edit.cellEditing());

    Row refused;
    refused.refuseCol = 0;
    refused.typeOpen(0, "S-999");
    EXPECT_FALSE(refused.edit.commit(3));
    EXPECT_FALSE(refused.edit.commit());
    EXPECT_EQ(refused.record.writes, 0);
    EXPECT_TRUE(refused.edit.cellEditing());
    EXPECT_TRUE(refused.edit.holdsPending());
}

// Two traps of what counts as the user's change: a default the program gives a column whose cell is
// open, and an editor reporting the text it already holds. Neither is a change: the untouched row
// stays untouched (no mark, deleted without a question), and the cell's edit ends with nothing
// pending. A text really typed is one.
TEST(RowEditTest, TheProgramsValueAndAnEditorsOwnTextAreNoChangeOfTheUsers)
{
    using P = RowEdit::Pending;
    struct Case {
        const char* name;
        bool newRow;
        std::function<void(Row&)> act;
        P pending;       // while the cell is open
        P afterEnd;      // once its edit is ended
        const char* cell; // what the open cell shows
    };
    const Case cases[] = {
        {"a default for the column whose cell is open", true,
         [](Row& r) {
             ASSERT_TRUE(r.edit.beginCell(1));
             r.edit.setDefault(1, "RT");
         },
         P::Defaults, P::Defaults, "RT"},
        {"a default for another column than the open one", true,
         [](Row& r) {
             ASSERT_TRUE(r.edit.beginCell(0));
             r.edit.setDefault(1, "RT");
         },
         P::Defaults, P::Defaults, ""},
        {"an editor reports a stored cell's own text", false,
         [](Row& r) {
             ASSERT_TRUE(r.edit.beginCell(0));
             r.edit.typeInCell("S-130");
         },
         P::Nothing, P::Nothing, "S-130"},
        {"an editor reports the new row's empty text", true,
         [](Row& r) {
             ASSERT_TRUE(r.edit.beginCell(0));
             r.edit.typeInCell(QString());
         },
         P::Nothing, P::Nothing, ""},
        {"an editor reports a default's own text", true,
         [](Row& r) {
             r.edit.setDefault(1, "RT");
             ASSERT_TRUE(r.edit.beginCell(1));
             r.edit.typeInCell("RT");
         },
         P::Defaults, P::Defaults, "RT"},
        {"a text typed", false,
         [](Row& r) {
             ASSERT_TRUE(r.edit.beginCell(0));
             r.edit.typeInCell("S-131");
         },
         P::Change, P::Change, "S-131"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row r(c.newRow);
        c.act(r);
        EXPECT_EQ(r.edit.pending(), c.pending);
        EXPECT_EQ(r.edit.editText(), QString::fromUtf8(c.cell));
        EXPECT_EQ(r.edit.deleteVerdict() == RowEdit::Delete::RefusedPending, c.pending == P::Change);
        EXPECT_EQ(r.record.started, c.pending == P::Change ? 1 : 0);
        ASSERT_TRUE(r.edit.endCell());
        EXPECT_EQ(r.edit.pending(), c.afterEnd);
    }
}

// The write asked for (Update, a save before a menu) is told from a move's or a close's while it
// runs; the Add verb's add of a screen that holds its other verbs meanwhile lasts until such a write
// succeeds or the screen ends it: a row written by a move, or taken back, leaves it open.
TEST(RowEditTest, TheWriteAskedForIsToldApartAndEndsTheAddVerbsAdd)
{
    struct Case {
        const char* name;
        std::function<void(Row&)> act;
        int asked; // the row written by a write asked for (1), by another (0), not written (-1)
        bool open; // the Add verb's add afterwards
    };
    const Case cases[] = {
        {"Update", [](Row& r) { EXPECT_TRUE(r.edit.commit()); }, 1, false},
        {"a move", [](Row& r) { EXPECT_TRUE(r.edit.commit(3)); }, 0, true},
        {"a take-back", [](Row& r) { r.edit.takeBackRecord(RowEdit::Show::Current); }, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row r(true);
        r.edit.openAdd();
        r.type(0, "S-130");
        int asked = -1;
        QObject::connect(&r.edit, &RowEdit::afterUpdate, [&] { asked = r.edit.writeAsked() ? 1 : 0; });
        c.act(r);
        EXPECT_EQ(asked, c.asked);
        EXPECT_FALSE(r.edit.writeAsked());
        EXPECT_EQ(r.edit.addOpen(), c.open);
    }
    // Nothing pending: the write asked for writes nothing and leaves the add open.
    Row untouched(true);
    untouched.edit.openAdd();
    EXPECT_TRUE(untouched.edit.commit());
    EXPECT_EQ(untouched.record.writes, 0);
    EXPECT_TRUE(untouched.edit.addOpen());
}

} // namespace
