/*
 * Checks GridKeys as plain tables, with no grid or widget built. The first test feeds a key, its
 * modifiers, the typed character and a cell state to one function and compares the action
 * returned. The second checks which character code a key yields, and the third where a sideways
 * step lands. Each call gets its whole input as arguments, so the cases share no state and their
 * order does not matter; a new rule is covered by adding a row.
 */
#include "platform/ui/GridKeys.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

using Action = GridKeys::Action;
using State = GridKeys::State;

// The base state with every flag left at its default. The helpers below name just the flags that
// differ; designated initializers must follow the order in which State declares its members, so a
// new flag has to be put in its place.
State closed() { return {}; }
State open() { return {.cellOpen = true}; }
// Sets cellOpen as well, so the cases show that inEditor outranks it: Backspace with cellOpen
// alone is EraseChar, but with both flags it is EditorKeeps.
State inEditor() { return {.inEditor = true, .cellOpen = true}; }
State listOpen() { return {.cellOpen = true, .listOpen = true}; }
State locked() { return {.locked = true}; }
State checkBox() { return {.checkBox = true}; }
State noColumns() { return {.noCell = true}; }
State pointed() { return {.rowsPointed = true}; }
// Differs from pointed() by readOnly alone, which turns Delete from DeleteRows into RefuseDelete.
State pointedReadOnly() { return {.rowsPointed = true, .readOnly = true}; }

} // namespace

// What each key does, by where it came and the state of the current cell: the one table the grid,
// its open cell's editor and its open list read.
TEST(GridKeysTable, EachKeyInEachStateTakesItsAction)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // Zero stands for a key that types nothing, such as an arrow or Tab.
        char16_t typed;
        State state;
        Action action;
    };
    // Several keys change meaning with the state, so each is listed once per outcome. Down is
    // OpenList with Alt, even in the editor, ListDown while the list is open, and RowDown
    // otherwise. A locked cell refuses a character while closed but takes it as Type once open,
    // and a locked check box refuses the space bar.
    const Case cases[] = {
        {"Alt+Down opens the list, closed cell", Qt::Key_Down, Qt::AltModifier, 0, closed(), Action::OpenList},
        {"Alt+Down opens the list, in the editor", Qt::Key_Down, Qt::AltModifier, 0, inEditor(), Action::OpenList},
        {"Enter", Qt::Key_Return, {}, 0, closed(), Action::Enter},
        {"keypad Enter in the editor", Qt::Key_Enter, Qt::KeypadModifier, 0, inEditor(), Action::Enter},
        {"Enter with the list open", Qt::Key_Return, {}, 0, listOpen(), Action::Enter},
        {"Esc", Qt::Key_Escape, {}, 0, closed(), Action::Escape},
        {"Esc in the editor", Qt::Key_Escape, {}, 0, inEditor(), Action::Escape},
        {"Tab", Qt::Key_Tab, {}, 0, closed(), Action::TabOn},
        {"Tab in the editor", Qt::Key_Tab, {}, 0, inEditor(), Action::TabOn},
        {"Shift held on Tab", Qt::Key_Tab, Qt::ShiftModifier, 0, inEditor(), Action::TabBack},
        {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier, 0, closed(), Action::TabBack},
        {"Up with the list open", Qt::Key_Up, {}, 0, listOpen(), Action::ListUp},
        {"Down with the list open", Qt::Key_Down, {}, 0, listOpen(), Action::ListDown},
        {"Up", Qt::Key_Up, {}, 0, closed(), Action::RowUp},
        {"Down in the editor leaves the row", Qt::Key_Down, {}, 0, inEditor(), Action::RowDown},
        {"Left", Qt::Key_Left, {}, 0, closed(), Action::ColLeft},
        {"Right", Qt::Key_Right, {}, 0, open(), Action::ColRight},
        {"Left in the editor moves its caret", Qt::Key_Left, {}, 0, inEditor(), Action::EditorKeeps},
        {"F2", Qt::Key_F2, {}, 0, closed(), Action::BeginEdit},
        {"Del in the open cell empties it", Qt::Key_Delete, {}, 0, open(), Action::ClearCell},
        {"Del in the editor is the editor's", Qt::Key_Delete, {}, 0, inEditor(), Action::EditorKeeps},
        {"Del on rows pointed at", Qt::Key_Delete, {}, 0, pointed(), Action::DeleteRows},
        {"Del where nothing may be deleted", Qt::Key_Delete, {}, 0, pointedReadOnly(), Action::RefuseDelete},
        {"Del with no row pointed at", Qt::Key_Delete, {}, 0, closed(), Action::Nothing},
        {"Backspace in the open cell", Qt::Key_Backspace, {}, 0, open(), Action::EraseChar},
        {"Backspace on a closed cell", Qt::Key_Backspace, {}, 0, closed(), Action::Nothing},
        {"Backspace in the editor", Qt::Key_Backspace, {}, 0, inEditor(), Action::EditorKeeps},
        {"a character", Qt::Key_A, {}, u'a', closed(), Action::Type},
        {"a character in the open cell", Qt::Key_A, {}, u'a', open(), Action::Type},
        {"a character in the editor", Qt::Key_A, {}, u'a', inEditor(), Action::EditorKeeps},
        {"a character with the list open", Qt::Key_B, {}, u'b', listOpen(), Action::Type},
        {"a character on a locked cell", Qt::Key_A, {}, u'a', locked(), Action::RefuseTyping},
        {"a character on a locked cell already open", Qt::Key_A, {}, u'a', State{.cellOpen = true, .locked = true}, Action::Type},
        {"the space bar on a check box", Qt::Key_Space, {}, u' ', checkBox(), Action::ToggleCheck},
        {"a letter on a check box", Qt::Key_X, {}, u'x', checkBox(), Action::Nothing},
        {"the space bar on a locked check box", Qt::Key_Space, {}, u' ', State{.locked = true, .checkBox = true}, Action::RefuseTyping},
        {"a character where there are no columns", Qt::Key_A, {}, u'a', noColumns(), Action::Nothing},
        {"Home on a closed cell", Qt::Key_Home, {}, 0, closed(), Action::Nothing},
        {"Home in the editor", Qt::Key_Home, {}, 0, inEditor(), Action::EditorKeeps},
        {"Ctrl+C in the editor", Qt::Key_C, Qt::ControlModifier, 0, inEditor(), Action::EditorKeeps},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ lets the loop run on after a failure, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GridKeys::action(c.key, c.modifiers, QChar(c.typed), c.state), c.action);
    }
}

// The character KeyPress is given: Enter, Esc and Backspace by their codes, a printable character
// typed without Ctrl or Alt; no other key has one.
TEST(GridKeysTable, KeyPressIsGivenTheCharacterTyped)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        // The text that comes with the key event, which may hold a control character even where no
        // code is expected.
        const char* text;
        int ascii;
    };
    // Text alone does not decide the result: Tab brings "\t" and Delete "\x7f", yet both give 0,
    // and Alt+X gives 0 although its text is a printable "x". Both Enter keys give 13.
    const Case cases[] = {
        {Qt::Key_Return, {}, "\r", 13}, {Qt::Key_Enter, Qt::KeypadModifier, "\r", 13}, {Qt::Key_Escape, {}, "\x1b", 27},
        {Qt::Key_Backspace, {}, "\b", 8}, {Qt::Key_A, {}, "a", 'a'},                  {Qt::Key_A, Qt::ShiftModifier, "A", 'A'},
        {Qt::Key_Space, {}, " ", ' '},    {Qt::Key_C, Qt::ControlModifier, "\x03", 0}, {Qt::Key_X, Qt::AltModifier, "x", 0},
        {Qt::Key_Tab, {}, "\t", 0},       {Qt::Key_Delete, {}, "\x7f", 0},            {Qt::Key_Up, {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Latin-1 maps each byte to the character of the same number, so "\x1b" arrives as code 27
        // unchanged.
        EXPECT_EQ(GridKeys::keyAscii(c.key, c.modifiers, QString::fromLatin1(c.text)), c.ascii);
    }
}

// Where Tab, Shift+Tab and the side arrows go along a row of five columns: Tab to the next column
// that takes typing (a locked or hidden one passed over), or, on a row where nothing takes typing,
// to the next one shown; an arrow to the next one shown, locked or not; each stays at the last one.
TEST(GridKeysTable, TabAndTheArrowsGoAlongTheRow)
{
    // Column 1 is locked, column 3 hidden.
    const GridKeys::Along row{5, [](int c) { return c != 1 && c != 3; }, [](int c) { return c != 3; }};
    // The first function tells whether a column takes typing, the second whether it is shown. None
    // takes typing here, which brings out Tab's fallback to shown columns.
    const GridKeys::Along readOnly{5, [](int) { return false; }, [](int c) { return c != 3; }};
    struct Case {
        const char* name;
        // A reference, so both rows must be declared before the table and outlive it.
        const GridKeys::Along& row;
        int from;
        int tabOn, tabBack, right, left;
    };
    // From column 2 of the first row, Shift+Tab skips locked column 1 and lands on 0, while Left
    // stops on 1; Tab and Right both pass hidden column 3 and reach 4. On the read-only row
    // Shift+Tab from 2 stops on 1, just as Left does.
    const Case cases[] = {
        {"from the first", row, 0, 2, 0, 1, 0},
        {"from a locked one", row, 1, 2, 0, 2, 0},
        {"over the hidden one", row, 2, 4, 0, 4, 1},
        {"from the last", row, 4, 4, 2, 4, 2},
        {"read-only, from the first", readOnly, 0, 1, 0, 1, 0},
        {"read-only, over the hidden one", readOnly, 2, 4, 1, 4, 1},
        {"read-only, from the last", readOnly, 4, 4, 2, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument is the direction: true goes towards higher columns, false towards
        // lower ones.
        EXPECT_EQ(GridKeys::tabColumn(c.row, c.from, true), c.tabOn);
        EXPECT_EQ(GridKeys::tabColumn(c.row, c.from, false), c.tabBack);
        EXPECT_EQ(GridKeys::arrowColumn(c.row, c.from, true), c.right);
        EXPECT_EQ(GridKeys::arrowColumn(c.row, c.from, false), c.left);
    }
}
