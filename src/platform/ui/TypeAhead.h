#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

namespace platform::ui {

// The one type-ahead rule of every combo with a list (the data combos and the search combos on
// them, a grid column's drop-down list, the person picker): as the user types, the open list stands
// on the first listed row the text begins (no regard to case); Enter in the open list takes the row
// it stands on and closes the list (no OK pressed); a text that begins no listed row leaves the list
// where it stood and Enter takes nothing. A row the user moves to in the list (arrow keys) is taken
// too, and a list opened on a row (the one its combo follows) takes that row until the user types.
class TypeAhead {
public:
    // The list opens standing on the row (-1: on none).
    void opened(int row);
    // The text as typed, with the first listed row it begins (-1: none). An empty text begins every
    // row: the list stays where it stands, and that row is taken.
    void typed(const QString& text, int firstBeginning);
    // The user moved to the row in the list.
    void movedTo(int row);

    // The row the list stands on (-1: none), and whether Enter takes it.
    int row() const { return mRow; }
    bool rowMeant() const { return mMeant; }
    // The row Enter takes: -1 for none (the list only closes).
    int taken() const { return mMeant ? mRow : -1; }

    // The first of the rows that the text begins, no regard to case; -1 when none does, or the
    // text is empty.
    static int firstBeginning(const QStringList& rows, const QString& text);

private:
    int mRow = -1;
    bool mMeant = true;
};

// A type-ahead combo of the system's own kind: its list, when it opens, stands on the first entry the
// typed text begins (the rule above), so Enter in the list takes the name typed, not the entry chosen
// before. Text that begins no entry leaves the list as it was.
void openListAtTypedText(QComboBox* combo);

} // namespace platform::ui
