#include "platform/ui/GridKeys.h"

#include <iterator>

namespace platform::ui {

namespace {

using Action = GridKeys::Action;

// What a row of the table asks of the key's modifiers.
enum class Mods { Any, Alt, Shift };

// What a row asks of the state: each condition named must hold (Need), none of Unless.
enum Cond : unsigned {
    InEditor = 1u << 0,
    CellOpen = 1u << 1,
    ListOpen = 1u << 2,
    NoCell = 1u << 3,
    Locked = 1u << 4,
    CheckBox = 1u << 5,
    RowsPointed = 1u << 6,
    ReadOnly = 1u << 7,
};

// A key the table names: a Qt::Key, a character typed (any printable one, or the one given), or
// any key at all.
constexpr int kTyped = -1;
constexpr int kAnyKey = -2;

struct Row {
    int key;
    Mods mods;
    unsigned need;
    unsigned unless;
    Action action;
    char16_t typed = 0; // with kTyped: only this character
};

// The keys of the record grid, first row that fits. The open editor keeps every key not named
// before its row (its text and caret keys); a key no row names does nothing.
constexpr Row kKeys[] = {
    {Qt::Key_Down, Mods::Alt, 0, 0, Action::OpenList},
    {Qt::Key_Return, Mods::Any, 0, 0, Action::Enter},
    {Qt::Key_Enter, Mods::Any, 0, 0, Action::Enter},
    {Qt::Key_Escape, Mods::Any, 0, 0, Action::Escape},
    {Qt::Key_Tab, Mods::Shift, 0, 0, Action::TabBack},
    {Qt::Key_Tab, Mods::Any, 0, 0, Action::TabOn},
    {Qt::Key_Backtab, Mods::Any, 0, 0, Action::TabBack},
    {Qt::Key_Up, Mods::Any, ListOpen, 0, Action::ListUp},
    {Qt::Key_Down, Mods::Any, ListOpen, 0, Action::ListDown},
    {Qt::Key_Up, Mods::Any, 0, 0, Action::RowUp},
    {Qt::Key_Down, Mods::Any, 0, 0, Action::RowDown},
    {Qt::Key_F2, Mods::Any, 0, 0, Action::BeginEdit},
    {kAnyKey, Mods::Any, InEditor, 0, Action::EditorKeeps},
    {Qt::Key_Left, Mods::Any, 0, 0, Action::ColLeft},
    {Qt::Key_Right, Mods::Any, 0, 0, Action::ColRight},
    {Qt::Key_Delete, Mods::Any, CellOpen, 0, Action::ClearCell},
    {Qt::Key_Delete, Mods::Any, RowsPointed | ReadOnly, 0, Action::RefuseDelete},
    {Qt::Key_Delete, Mods::Any, RowsPointed, 0, Action::DeleteRows},
    {Qt::Key_Backspace, Mods::Any, CellOpen, 0, Action::EraseChar},
    {kTyped, Mods::Any, NoCell, 0, Action::Nothing},
    {kTyped, Mods::Any, Locked, CellOpen, Action::RefuseTyping},
    {kTyped, Mods::Any, CheckBox, 0, Action::ToggleCheck, u' '},
    {kTyped, Mods::Any, CheckBox, 0, Action::Nothing},
    {kTyped, Mods::Any, 0, 0, Action::Type},
};

unsigned conditionsOf(const GridKeys::State& s)
{
    return (s.inEditor ? InEditor : 0u) | (s.cellOpen ? CellOpen : 0u) | (s.listOpen ? ListOpen : 0u) | (s.noCell ? NoCell : 0u) |
           (s.locked ? Locked : 0u) | (s.checkBox ? CheckBox : 0u) | (s.rowsPointed ? RowsPointed : 0u) |
           (s.readOnly ? ReadOnly : 0u);
}

bool modsFit(Mods mods, Qt::KeyboardModifiers modifiers)
{
    switch (mods) {
    case Mods::Alt: return (modifiers & Qt::AltModifier) != 0;
    case Mods::Shift: return (modifiers & Qt::ShiftModifier) != 0;
    case Mods::Any: break;
    }
    return true;
}

bool keyFits(const Row& row, int key, QChar typed)
{
    if (row.key == kAnyKey)
        return true;
    if (row.key == kTyped)
        return !typed.isNull() && (row.typed == 0 || typed == QChar(row.typed));
    return row.key == key;
}

} // namespace

GridKeys::Action GridKeys::action(int key, Qt::KeyboardModifiers modifiers, QChar typed, const State& state)
{
    const unsigned now = conditionsOf(state);
    for (const Row& row : kKeys) {
        if (keyFits(row, key, typed) && modsFit(row.mods, modifiers) && (now & row.need) == row.need && (now & row.unless) == 0)
            return row.action;
    }
    return Action::Nothing;
}

int GridKeys::keyAscii(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return 13;
    if (key == Qt::Key_Escape)
        return 27;
    if (key == Qt::Key_Backspace)
        return 8;
    if (text.size() == 1 && text.at(0).isPrint() && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        return text.at(0).unicode();
    return 0;
}

int GridKeys::tabColumn(const Along& row, int from, bool forward)
{
    bool typing = false;
    for (int c = 0; c < row.count && !typing; ++c)
        typing = row.typing(c);
    const int step = forward ? 1 : -1;
    for (int c = from + step; c >= 0 && c < row.count; c += step) {
        if (typing ? row.typing(c) : row.shown(c))
            return c;
    }
    return from;
}

int GridKeys::arrowColumn(const Along& row, int from, bool right)
{
    const int step = right ? 1 : -1;
    int to = from + step;
    while (to >= 0 && to < row.count && !row.shown(to))
        to += step;
    return to < 0 || to >= row.count ? from : to;
}

} // namespace platform::ui
