#pragma once

#include <QChar>
#include <QString>
#include <Qt>

#include <functional>

namespace platform::ui {

// What a key does in a record grid, read from one table (GridKeys.cpp): the key with its
// modifiers, where it came (the grid, or the open cell's editor; the keys the open list hands on
// come as the grid's) and the state of the current cell give the action the grid takes. The
// window answers KeyDown and KeyPress first (GridEvents): the table reads the key they leave.
class GridKeys {
public:
    enum class Action {
        EditorKeeps,  // the open cell's editor takes it: its text and its caret
        Nothing,
        OpenList,     // the current column's list opens (Alt+Down), before KeyPress
        Enter,        // the open list picks the row meant, else the cell's edit ends (its checks)
        Escape,       // the row edit's Esc: the list closes, the cell or the record is taken back
        TabOn,        // to the next (previous) column that takes typing on the row
        TabBack,
        ListUp,       // the open list's row
        ListDown,
        RowUp,        // the current cell moves (a row left is written)
        RowDown,
        ColLeft,
        ColRight,
        BeginEdit,    // F2: the cell's edit begins on its text
        ClearCell,    // Del in the open cell: its text goes
        EraseChar,    // Backspace in the open cell: its last character goes
        DeleteRows,   // Del: the rows pointed at are deleted (the delete's own steps and question)
        RefuseDelete, // Del where nothing may be deleted: the beep
        ToggleCheck,  // the space bar on a check box
        Type,         // the character typed goes into the cell (its edit begins with it)
        RefuseTyping, // a character where no typing goes: the refusal sound
    };

    // What the table reads of the grid as the key comes.
    struct State {
        bool inEditor = false;    // the key came to the open cell's editor
        bool cellOpen = false;    // the current cell's edit is open
        bool listOpen = false;    // the current column's list is open
        bool noCell = false;      // there is no current cell (no columns)
        bool locked = false;      // the current cell takes no typing (locked, or the grid read-only)
        bool checkBox = false;    // the current cell is a check box
        bool rowsPointed = false; // rows are selected, or the new row is current (what Del deletes)
        bool readOnly = false;    // no row may be deleted (deleting off, the data read-only)
    };

    // The action of a key; typed is the character it types (a printable one, after KeyPress), or 0.
    static Action action(int key, Qt::KeyboardModifiers modifiers, QChar typed, const State& state);
    // The character KeyPress is given for a key: Enter 13, Esc 27, Backspace 8, a printable
    // character typed without Ctrl or Alt; 0 for none (no KeyPress).
    static int keyAscii(int key, Qt::KeyboardModifiers modifiers, const QString& text);

    // The columns of the row as the keys that move along it read them: how many, which take typing
    // and which show.
    struct Along {
        int count = 0;
        std::function<bool(int col)> typing;
        std::function<bool(int col)> shown;
    };
    // The column Tab (forward) or Shift+Tab goes to from a column: the next or previous one that
    // takes typing (locked and hidden ones passed over), staying at the last one; where no cell of
    // the row takes typing, the next or previous shown column.
    static int tabColumn(const Along& row, int from, bool forward);
    // The column the right (or left) arrow goes to: the next shown one, staying at the last shown.
    static int arrowColumn(const Along& row, int from, bool right);
};

} // namespace platform::ui
