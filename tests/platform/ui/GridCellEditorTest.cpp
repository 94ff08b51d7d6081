#include "platform/ui/GridCellEditor.h"

#include "platform/ui/GridColumn.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/RowEdit.h"

#include "TableColumns.h"

#include <QLineEdit>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace platform::ui;
using testsupport::TableColumns;

namespace {

// The cells of one stored row, as the row edit asks them; BeforeColEdit logged with its key.
class Cells : public TableColumns {
public:
    Cells() { stored = {{0, QStringLiteral("v0")}, {1, QStringLiteral("v1")}, {2, QStringLiteral("v2")}}; }
    QStringList log;

    bool cellEditBegins(int col, int keyAscii) override
    {
        log << QStringLiteral("BeforeColEdit %1 %2").arg(col).arg(keyAscii);
        return true;
    }
};

class Record : public RowRecord {
public:
    bool recordIsNew() const override { return false; }
    bool recordEditing() const override { return false; }
    void rowEditStarted(bool) override {}
    void rowEditDropped() override {}
    void rowRefused() override {}
    void checkField(const QString&, const QVariant&) const override {}
    void rowTakenBack(bool) override {}
    bool writeRow(int, bool) override
    {
        written();
        return true;
    }
    bool commitRow() override { return writeRow(0, true); }
    bool deleteRecords(const QList<platform::engine::Bookmark>&) override { return true; }
};

// A column's list: open or closed, and what the editor asked of it.
class List : public CellList {
public:
    bool open = false;
    QStringList log;
    int keysTaken = 0;
    QWidget widget;

    void takeCellKey(const CellListKey&) override { ++keysTaken; }
    QWidget* listWidget() override { return &widget; }
    bool isOpen() const override { return open; }
    void openFor(RecordGrid*, int, const QRect&) override {}
    void close() override
    {
        open = false;
        log << QStringLiteral("close");
    }
    RecordGrid* owner() const override { return nullptr; }
    bool search(const QString& text) override
    {
        log << QStringLiteral("search ") + text;
        return true;
    }
    bool moveBy(int) override { return true; }
    bool pickOnEnter() override
    {
        log << QStringLiteral("pick");
        open = false;
        return true;
    }
};

class Owner : public GridColumnOwner {
public:
    void columnChanged(GridColumn*) override {}
    void columnFieldChanged(GridColumn*) override {}
    void columnHeadingChanged(GridColumn*) override {}
    QVariant columnValue(const GridColumn*) const override { return {}; }
    QString columnText(const GridColumn*) const override { return {}; }
    QVariant columnCellValue(const GridColumn*, const platform::engine::Bookmark&) const override { return {}; }
    int columnIndex(const GridColumn* column) const override { return column->index(); }
};

// A grid of three columns without a window: a plain one, one with a list, one with a mask. The
// editor widget is a box of its own, opened when the view is asked to; the list opens when placed.
class View : public GridCellEditor::View {
public:
    Owner owner;
    std::vector<std::unique_ptr<GridColumn>> columns;
    Cells cells;
    Record record;
    RowEdit edit{&record};
    List list;
    int current = 0;
    bool stored = true;
    int storedAsked = 0;
    std::unique_ptr<QLineEdit> editor;
    bool masked = false;
    QStringList log;

    View()
    {
        for (int c = 0; c < 3; ++c)
            columns.push_back(std::make_unique<GridColumn>(&owner, c, QStringLiteral("c%1").arg(c), QStringLiteral("f%1").arg(c), 1440));
        columns[1]->setDropDown(&list);
        edit.setColumns(&cells);
    }

    RowEdit* rowEdit() const override { return const_cast<RowEdit*>(&edit); }
    GridColumn* column(int index) const override { return index >= 0 && index < 3 ? columns[static_cast<size_t>(index)].get() : nullptr; }
    int row() const override { return 0; }
    int col() const override { return current; }
    bool onAddNewRow() const override { return cells.newRow; }
    bool canEditCell(int) const override { return true; }
    bool recordStored() override
    {
        ++storedAsked;
        return stored;
    }
    QWidget* editorWidget() const override { return editor.get(); }
    bool openEditorWidget() override
    {
        if (masked) {
            auto* box = new MaskedEdit;
            box->setPromptChar(QLatin1Char(' '));
            box->setMask(columns[static_cast<size_t>(current)]->editMask());
            editor.reset(box);
        } else {
            editor = std::make_unique<QLineEdit>();
        }
        log << QStringLiteral("editor opened");
        return true;
    }
    void cellChanged() override {}
    CellList* openDropDown() const override { return list.open && current == 1 ? const_cast<List*>(&list) : nullptr; }
    void placeDropDown(CellList& placed, int col) override
    {
        log << QStringLiteral("list placed %1").arg(col);
        static_cast<List&>(placed).open = true;
    }
    bool runForUser(const std::function<bool()>& step) override { return step(); }
    bool takeKey(int key, Qt::KeyboardModifiers, QString text, bool inEditor) override
    {
        log << QStringLiteral("key %1 %2 %3").arg(key).arg(text).arg(inEditor);
        return true;
    }
};

} // namespace

// The first typed key begins the cell's edit with its character (BeforeColEdit), opens the editor
// widget, and goes on as the cell's text; the next keys add to it. A column whose list opens on
// typing opens it and points it at the text typed.
TEST(GridCellEditor, TypedKeysBeginTheEditAndAListFollowsThem)
{
    View view;
    GridCellEditor editor(view);
    editor.type(QLatin1Char('a'));
    editor.type(QLatin1Char('b'));
    EXPECT_TRUE(editor.active());
    EXPECT_EQ(editor.text(), "ab");
    EXPECT_EQ(view.editor->text(), "ab");
    EXPECT_EQ(view.cells.log, QStringList{"BeforeColEdit 0 97"});
    EXPECT_EQ(view.log, QStringList{"editor opened"}); // once, by the first key

    View listed;
    listed.current = 1;
    listed.columns[1]->setAutoDropDown(true);
    GridCellEditor withList(listed);
    withList.type(QLatin1Char('W'));
    withList.type(QLatin1Char('F'));
    EXPECT_EQ(listed.log.first(), "list placed 1");
    EXPECT_EQ(withList.text(), "WF"); // the key that opened the list began the text
    EXPECT_EQ(listed.list.log, (QStringList{"search W", "search WF"}));
}

// A list opened on a cell not in edit (Alt+Down) leaves its text whole: the first key typed replaces
// it, the keys after it add to it (Backspace takes the last one), and the list follows them; Enter
// then picks. A list opened on a cell already in edit (F2, a key typed first) goes on after its text.
TEST(GridCellEditor, AListOpenedOnTheCellLetsTheFirstKeyReplaceItsText)
{
    View view;
    view.current = 1;
    GridCellEditor editor(view);
    editor.openList(1);
    ASSERT_EQ(editor.text(), "v1");
    editor.type(QLatin1Char('S'));
    editor.type(QLatin1Char('t'));
    EXPECT_EQ(editor.text(), "St");
    EXPECT_EQ(view.list.log, (QStringList{"search S", "search St"}));
    editor.erase();
    EXPECT_EQ(editor.text(), "S");
    EXPECT_EQ(view.list.log.last(), "search S");
    editor.pressEnter();
    EXPECT_EQ(view.list.log.last(), "pick");
    // Backspace as the first key takes the whole text the list left.
    View erased;
    erased.current = 1;
    GridCellEditor backspace(erased);
    backspace.openList(1);
    backspace.erase();
    EXPECT_EQ(backspace.text(), "");

    // What came before the key: the list opened on a cell already in edit, or a text set while it
    // is open (a pick, Del), leaves the key to go on after the text.
    struct Case {
        const char* name;
        std::function<void(GridCellEditor&)> before;
        const char* text;
    };
    const Case cases[] = {
        {"F2, then the list",
         [](GridCellEditor& e) {
             e.begin(0);
             e.openList(1);
         },
         "v1x"},
        {"a key, then the list",
         [](GridCellEditor& e) {
             e.type(QLatin1Char('W'));
             e.openList(1);
         },
         "Wx"},
        {"the list, then a text set",
         [](GridCellEditor& e) {
             e.openList(1);
             e.setText(QStringLiteral("WF"));
         },
         "WFx"},
    };
    for (const Case& c : cases) {
        View other;
        other.current = 1;
        GridCellEditor e(other);
        c.before(e);
        e.type(QLatin1Char('x'));
        EXPECT_EQ(e.text(), c.text) << c.name;
    }
}

// A code a drop-down cell refused stays selected whole, and the first key typed replaces it, come it
// to the grid or through the list opened on it; a refused text typed into since has the key go on
// after it. A refused cell without a list keeps its caret.
TEST(GridCellEditor, TheFirstKeyAfterARefusedCodeReplacesIt)
{
    struct Case {
        const char* name;
        std::function<void(GridCellEditor&)> after;
        const char* text;
    };
    const Case cases[] = {
        {"refused, then typed", [](GridCellEditor&) {}, "E"},
        {"refused, then the list", [](GridCellEditor& e) { e.openList(1); }, "E"},
        {"refused, typed into, then the list",
         [](GridCellEditor& e) {
             e.setText(QStringLiteral("JX"));
             e.openList(1);
         },
         "JXE"},
    };
    for (const Case& c : cases) {
        View view;
        view.current = 1;
        GridCellEditor editor(view);
        editor.type(QLatin1Char('J'));
        editor.type(QLatin1Char('Z'));
        editor.refused();
        EXPECT_EQ(view.editor->selectedText(), "JZ") << c.name;
        c.after(editor);
        editor.type(QLatin1Char('E'));
        EXPECT_EQ(editor.text(), c.text) << c.name;
    }

    View plain;
    GridCellEditor editor(plain);
    editor.type(QLatin1Char('J'));
    editor.type(QLatin1Char('Z'));
    editor.refused();
    EXPECT_FALSE(plain.editor->hasSelectedText());
    editor.type(QLatin1Char('K'));
    EXPECT_EQ(editor.text(), "JZK");
}

// Enter picks from the open list and leaves the cell's edit open (the pick's text is checked as the
// cell ends); with no list open, it ends the edit and the row holds the text. Esc with the list
// open only closes the list; the next Esc takes the cell back.
TEST(GridCellEditor, EnterAndEscCloseTheListBeforeTheCell)
{
    View view;
    view.current = 1;
    GridCellEditor editor(view);
    editor.openList(1);
    ASSERT_TRUE(editor.active());
    editor.setText(QStringLiteral("WF"));
    editor.pressEnter();
    EXPECT_EQ(view.list.log, QStringList{"pick"});
    EXPECT_TRUE(editor.active());
    editor.pressEnter();
    EXPECT_FALSE(editor.active());
    EXPECT_EQ(view.edit.cell(1).toString(), "WF");

    editor.openList(1);
    editor.setText(QStringLiteral("XX"));
    editor.pressEscape();
    EXPECT_EQ(view.list.log.last(), "close");
    EXPECT_TRUE(editor.active());
    editor.pressEscape();
    EXPECT_FALSE(editor.active());
    EXPECT_EQ(view.edit.cell(1).toString(), "WF");
}

// A stored row another workstation deleted opens no cell: the editor asks before the edit begins,
// and BeforeColEdit is never asked. The row for adding is stored nowhere, so it is not asked there.
TEST(GridCellEditor, ACellOfARowGoneOpensNoEdit)
{
    View gone;
    gone.stored = false;
    GridCellEditor editor(gone);
    editor.type(QLatin1Char('x'));
    EXPECT_FALSE(editor.active());
    EXPECT_TRUE(gone.cells.log.isEmpty());
    EXPECT_EQ(gone.editor, nullptr);

    View adding;
    adding.cells.newRow = true;
    adding.stored = false;
    GridCellEditor onNew(adding);
    EXPECT_TRUE(onNew.begin(0));
    EXPECT_EQ(adding.storedAsked, 0);
}

// The space bar on a check box turns its value over and ends the cell at once.
TEST(GridCellEditor, ACheckBoxTurnsOverAndEnds)
{
    View view;
    view.columns[0]->setCheckBox(true);
    GridCellEditor editor(view);
    editor.toggleCheck();
    EXPECT_FALSE(editor.active());
    EXPECT_EQ(view.cells.log, QStringList{"BeforeColEdit 0 32"});
    EXPECT_TRUE(gridValueIsTrue(view.edit.cell(0)));
    editor.toggleCheck();
    EXPECT_FALSE(gridValueIsTrue(view.edit.cell(0)));
}

// The row edit's text shows in a plain editor whenever it changes; a masked editor keeps its own
// text (its slots) until the whole text is set, and a refusal selects it for correcting.
TEST(GridCellEditor, TheEditorWidgetFollowsTheRowEdit)
{
    View view;
    GridCellEditor editor(view);
    view.openEditorWidget();
    editor.show(QStringLiteral("North"), false);
    EXPECT_EQ(view.editor->text(), "North");

    View dated;
    dated.columns[2]->setEditMask(QStringLiteral("##/##/####"));
    dated.current = 2;
    dated.masked = true;
    GridCellEditor masked(dated);
    dated.openEditorWidget();
    auto* box = static_cast<MaskedEdit*>(dated.editor.get());
    masked.show(QStringLiteral("01/02/2024"), false);
    EXPECT_NE(box->text(), "01/02/2024");
    masked.show(QStringLiteral("01/02/2024"), true);
    EXPECT_EQ(box->text(), "01/02/2024");
    masked.refused();
    EXPECT_EQ(box->selectedText(), "01/02/2024");
}

// Only the list of the column asked for is handed the key to write into its cell.
TEST(GridCellEditor, OnlyAColumnsOwnListGetsTheCellKey)
{
    View view;
    GridCellEditor editor(view);
    List stranger;
    editor.handCellKey(stranger, 1);
    editor.handCellKey(view.list, 0);
    EXPECT_EQ(stranger.keysTaken + view.list.keysTaken, 0);
    editor.handCellKey(view.list, 1);
    EXPECT_EQ(view.list.keysTaken, 1);
}
