#pragma once

// Drives a record grid as a person would, without a display: moves, edits, clicks and keys go
// through what the grid offers its users (its selection model, its key events, its open list)
// and raise the grid's events as the real gestures do. Each step returns false when the grid or a
// handler refused it.

#include "platform/runtime/Twips.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/RecordGrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QString>

namespace testsupport {

namespace gridsteps {

inline int columnOf(const platform::ui::RecordGrid& grid, const QString& caption)
{
    const platform::ui::GridColumn* c = grid.columns().column(caption);
    return c ? c->index() : -1;
}

// Makes the cell current as a click or an arrow key does: the row it leaves is committed, and a
// failure is reported by the grid (its Error event, then its box).
inline bool moveTo(platform::ui::RecordGrid& grid, int row, int col)
{
    if (row == grid.row() && col == grid.col())
        return true;
    const QModelIndex index = grid.model()->index(row, col);
    if (!index.isValid())
        return false;
    grid.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    return grid.row() == row && grid.col() == col;
}

// A key pressed in the grid, as a key event delivered to it: KeyDown, KeyPress, then what its key
// table says (the grid's, though its open cell's editor is shown).
inline void press(platform::ui::RecordGrid& grid, int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&grid, &event);
}

// The key that types a character.
inline int keyOf(QChar c) { return c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode(); }

// Each character of the text typed as its key, none read as a modifier or a key's name.
inline void typeText(platform::ui::RecordGrid& grid, const QString& text)
{
    for (const QChar c : text)
        press(grid, keyOf(c), {}, QString(c));
}

} // namespace gridsteps

// Moves to the cell and types the text into it with the keys a person uses, leaving the cell in
// edit: F2 opens the cell on its text, Del empties it, the text is typed, and Esc closes a list the
// typing opened (so the cell holds what was typed, not a row the list offers). A cell still open
// after a refusal is typed into again. False when the cell could not be edited.
inline bool typeIntoCell(platform::ui::RecordGrid& grid, int row, const QString& caption, const QString& text)
{
    const int col = gridsteps::columnOf(grid, caption);
    if (col < 0 || !gridsteps::moveTo(grid, row, col))
        return false;
    if (!grid.cellEdit().active())
        gridsteps::press(grid, Qt::Key_F2);
    if (!grid.cellEdit().active())
        return false;
    if (grid.cellEdit().text() != text) {
        gridsteps::press(grid, Qt::Key_Delete);
        gridsteps::typeText(grid, text);
    }
    if (grid.openDropDown())
        gridsteps::press(grid, Qt::Key_Escape);
    return true;
}

// Types the text into the cell (typeIntoCell) and ends the edit (the column checks run); a check box
// is clicked until it reads the text.
inline bool editCell(platform::ui::RecordGrid& grid, int row, const QString& caption, const QString& text)
{
    const int col = gridsteps::columnOf(grid, caption);
    if (const platform::ui::GridColumn* c = grid.column(col); c && c->checkBox())
        return grid.setCellChecked(row, col, platform::ui::gridValueIsTrue(c->valueOfText(text)));
    return typeIntoCell(grid, row, caption, text) && grid.cellEdit().end();
}

// A click on a cell (MouseDown, the move, Click).
inline bool clickCell(platform::ui::RecordGrid& grid, int row, const QString& caption)
{
    const int col = gridsteps::columnOf(grid, caption);
    if (col < 0)
        return false;
    emit grid.mouseDown(1, 0, 0, 0);
    const bool moved = gridsteps::moveTo(grid, row, col);
    emit grid.click();
    return moved;
}

inline bool doubleClickCell(platform::ui::RecordGrid& grid, int row, const QString& caption)
{
    if (!clickCell(grid, row, caption))
        return false;
    emit grid.dblClick();
    return true;
}

// A right click on a cell: MouseDown with the right button at the cell's middle (the screens open
// their popup menus there); the current cell stays.
inline bool rightClickCell(platform::ui::RecordGrid& grid, int row, const QString& caption)
{
    const int col = gridsteps::columnOf(grid, caption);
    if (col < 0)
        return false;
    const QPoint at = grid.visualRect(grid.model()->index(row, col)).center();
    emit grid.mouseDown(2, 0, platform::pixelsToTwips(at.x()), platform::pixelsToTwips(at.y()));
    return true;
}

inline void clickHeading(platform::ui::RecordGrid& grid, const QString& caption)
{
    const int col = gridsteps::columnOf(grid, caption);
    if (col >= 0)
        emit grid.headClick(col);
}

// A press on the button of a button column's cell (the cell becomes current first).
inline bool clickCellButton(platform::ui::RecordGrid& grid, int row, const QString& caption)
{
    const int col = gridsteps::columnOf(grid, caption);
    if (col < 0 || !grid.column(col)->button() || !gridsteps::moveTo(grid, row, col))
        return false;
    emit grid.buttonClick(col);
    return true;
}

// Keys into the current cell: characters, and "{Del}", "{Enter}", "{Esc}", "{Tab}", "{Up}",
// "{Down}", "{Left}", "{Right}", "{BkSp}", "{F2}", "{Space}"; "%", "^" and "+" hold Alt, Ctrl and
// Shift for the next key ("%{Down}" opens the cell's list).
inline void typeKeys(platform::ui::RecordGrid& grid, const QString& keys)
{
    static const QHash<QString, int> named = {
        {QStringLiteral("DEL"), Qt::Key_Delete},   {QStringLiteral("DELETE"), Qt::Key_Delete},
        {QStringLiteral("ENTER"), Qt::Key_Return}, {QStringLiteral("ESC"), Qt::Key_Escape},
        {QStringLiteral("TAB"), Qt::Key_Tab},      {QStringLiteral("UP"), Qt::Key_Up},
        {QStringLiteral("DOWN"), Qt::Key_Down},    {QStringLiteral("LEFT"), Qt::Key_Left},
        {QStringLiteral("RIGHT"), Qt::Key_Right},  {QStringLiteral("BKSP"), Qt::Key_Backspace},
        {QStringLiteral("BS"), Qt::Key_Backspace}, {QStringLiteral("F2"), Qt::Key_F2},
        {QStringLiteral("SPACE"), Qt::Key_Space},
    };
    Qt::KeyboardModifiers mods;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys.at(i);
        if (c == QLatin1Char('%')) {
            mods |= Qt::AltModifier;
            continue;
        }
        if (c == QLatin1Char('^')) {
            mods |= Qt::ControlModifier;
            continue;
        }
        if (c == QLatin1Char('+')) {
            mods |= Qt::ShiftModifier;
            continue;
        }
        if (c == QLatin1Char('{')) {
            const qsizetype end = keys.indexOf(QLatin1Char('}'), i + 1);
            if (end > i) {
                const QString name = keys.mid(i + 1, end - i - 1).toUpper();
                i = end;
                if (name.size() == 1)
                    gridsteps::press(grid, 0, mods, name.toLower());
                else if (named.contains(name))
                    gridsteps::press(grid, named.value(name), mods, name == u"SPACE" ? QStringLiteral(" ") : QString());
                mods = {};
                continue;
            }
        }
        gridsteps::press(grid, gridsteps::keyOf(c), mods, QString(c));
        mods = {};
    }
}

// Opens the current column's list as Alt+Down does; true when it is open.
inline bool dropDownCurrent(platform::ui::RecordGrid& grid)
{
    gridsteps::press(grid, Qt::Key_Down, Qt::AltModifier);
    return grid.openDropDown() != nullptr;
}

// Picks the row of the open list whose first column reads the text.
inline bool chooseInDropDown(platform::ui::RecordGrid& grid, const QString& firstColumnText)
{
    platform::ui::DropDownGrid* list = platform::ui::DropDownGrid::of(grid.openDropDown());
    return list && list->chooseByFirstColumn(firstColumnText);
}

// The focus leaves the grid (LostFocus), as when the user clicks another control; the reason is
// that of the focus event, so the leave check can tell another window taking the activation from
// a move to another control.
inline void leave(platform::ui::RecordGrid& grid, Qt::FocusReason reason = Qt::OtherFocusReason)
{
    // A grid that holds the focus gives it to its window; any other is told its focus went.
    if (QApplication::focusWidget() == &grid && grid.window() != &grid) {
        grid.window()->setFocus(reason);
        return;
    }
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(&grid, &out);
}

} // namespace testsupport
