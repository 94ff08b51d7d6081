#pragma once

#include <QString>
#include <Qt>

#include <functional>

class QWidget;

namespace platform::ui {

class CellList;
class GridColumn;
class RowEdit;

// What the grid's cell editor hands the list of one of its columns when the list opens for its cell
// (GridCellEditor::handCellKey): the list writes into that cell with it, as typing does (a pick, a
// key typed while the list holds the keyboard). Only the cell editor makes one.
class CellListKey final {
    friend class GridCellEditor;
    CellListKey() = default;
};

// The current cell's edit as a record grid shows it: opened by a typed key, F2, a pick from the
// column's list or a click on a check box; its text kept by the row edit and shown in the open
// editor widget; closed by Enter, Esc, a move or the row edit's own end. The row edit decides and
// asks the grid's window; this part keeps the editor widget and the column's list in step with it.
class GridCellEditor {
public:
    // What the editor asks of the grid that shows it.
    class View {
    public:
        virtual RowEdit* rowEdit() const = 0;
        virtual GridColumn* column(int index) const = 0;
        virtual int row() const = 0;
        virtual int col() const = 0;
        virtual bool onAddNewRow() const = 0;
        virtual bool canEditCell(int col) const = 0;
        // The current row is still stored (false: another workstation deleted it, and the grid
        // reported it).
        virtual bool recordStored() = 0;
        // The open editor widget of the current cell, if any; opened on the current cell (a shown
        // grid only: false when none opened).
        virtual QWidget* editorWidget() const = 0;
        virtual bool openEditorWidget() = 0;
        // The current row shows its cells anew.
        virtual void cellChanged() = 0;
        // The column's list open for the current cell, if any; opened under a cell.
        virtual CellList* openDropDown() const = 0;
        virtual void placeDropDown(CellList& list, int col) = 0;
        // A step the user started: an engine failure is reported (false).
        virtual bool runForUser(const std::function<bool()>& step) = 0;
        // A key typed while the cell's list holds the keyboard: the grid's key table takes it.
        virtual bool takeKey(int key, Qt::KeyboardModifiers modifiers, QString text, bool inEditor) = 0;

    protected:
        ~View() = default;
    };

    explicit GridCellEditor(View& view) : mView(view) {}

    bool active() const;
    QString text() const;
    // The current cell's edit begun (false when the cell takes no typing or BeforeColEdit refused
    // it); its text as typing and a pick set it; ended (false when a check refused the text, which
    // stays for correcting) or taken back.
    bool begin(int keyAscii = 0);
    void setText(const QString& text);
    bool end();
    void cancel();

    // A character typed into a cell that takes typing: the first begins its edit.
    void type(QChar ch);
    // Backspace in the open cell: its last character goes (all of a text a list left whole for the
    // first key), and the list follows.
    void erase();
    // The space bar or a click on a check box: its value turns over, checked as it ends.
    void toggleCheck();
    // Enter: picks from the open list, or ends the cell's edit (a refused one keeps its editor).
    void pressEnter();
    // Esc: the row edit decides what it takes back; an open list only closes.
    void pressEscape();
    // The column's list opens for the current cell (its edit begun). A list that begins the edit
    // (Alt+Down on a cell not in edit), or opens on a refused text not touched since, leaves the
    // cell's text whole: the first key typed replaces it, the keys after it add to it, and the list
    // follows.
    void openList(int col);
    // An auto drop-down column's list opens on a typed key and follows the cell's text.
    void listFollowsTyping();

    // The row edit's text shown in the open editor (a plain one only, unless all: a masked one
    // follows its own).
    void show(const QString& text, bool all);
    // A refused text stays for correcting, selected whole where the correction typed next replaces
    // it: a masked editor's caret after its last slot would leave it no room, and a code refused in a
    // drop-down cell is typed anew, whether the keys come to the editor, to the grid or through the
    // list opened on it.
    void refused();
    // A text whole for the next key to replace shows selected in the open editor: as it is refused,
    // as a list opens on it, and as the editor takes the focus again (the control clicked to leave
    // the cell, or a box over the window, took the selection away).
    void selectWhole();
    // The window changed the character of a key typed in the open editor: the editor types that one.
    void retype(QChar typed, Qt::KeyboardModifiers modifiers);
    // A key on its way to the open editor as retyped: the key table has had it.
    bool passing() const { return mPassing; }
    // The cell's text is whole for the next key to replace: its value as the list opened on it, or
    // a code refused there, no key typed since.
    bool textWhole() const { return mReplacing && active(); }

    // Hands the list of one of the grid's columns the key to write into the cell it opens for (to no
    // other list), and what that list does in the cell with it: begins the cell's edit (as a typed
    // key begins it: false when refused), sets its text as a pick does, and hands on a key typed
    // while the list holds the keyboard.
    void handCellKey(CellList& list, int col);
    bool listBeginsEdit(const CellListKey&) { return begin(0); }
    void listSetsText(const CellListKey&, const QString& text) { setText(text); }
    void listTypes(const CellListKey&, int key, Qt::KeyboardModifiers modifiers, const QString& text)
    {
        mView.takeKey(key, modifiers, text, false);
    }

private:
    View& mView;
    bool mPassing = false;
    bool mReplacing = false; // the next key typed replaces the cell's text (openList, refused)
};

// The current cell's edit as code outside the grid reaches it (RecordGrid::cellEdit()): its begin
// and its text are the grid's own (code types with the keys, as key events), so it ends the edit
// (false when a column check refused the text; the edit stays open), takes it back or reads it, and
// a column's list writes into the cell with the key handed to it.
class GridCellEdit {
public:
    explicit GridCellEdit(GridCellEditor& editor) : mEditor(editor) {}

    bool end() { return mEditor.end(); }
    void cancel() { mEditor.cancel(); }
    bool active() const { return mEditor.active(); }
    QString text() const { return mEditor.text(); }
    bool textWhole() const { return mEditor.textWhole(); }

    void handCellKey(CellList& list, int col) { mEditor.handCellKey(list, col); }
    bool listBeginsEdit(const CellListKey& key) { return mEditor.listBeginsEdit(key); }
    void listSetsText(const CellListKey& key, const QString& text) { mEditor.listSetsText(key, text); }
    void listTypes(const CellListKey& listKey, int key, Qt::KeyboardModifiers modifiers, const QString& text)
    {
        mEditor.listTypes(listKey, key, modifiers, text);
    }

private:
    GridCellEditor& mEditor;
};

} // namespace platform::ui
