#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace platform::ui {
class DataCombo;
}

// The arming rule every search combo follows. Its list only searches (the combo's list is a mirror
// of its own); the screen's record moves only through the move hook the screen declares:
// - the focus arms the combo; a key down arms it for Enter and disarms it for any other key, a key
//   up of any other key disarms it: typing a name therefore searches without moving;
// - a key press opens the list; Enter moves, unless a change is pending (the list then closes);
//   a typed text that begins no row of the list chose nothing, and nothing moves;
// - a choice in the list moves when the combo is armed and nothing is pending; an unarmed choice
//   (a click after typing) only arms it; a choice refused by a pending change is taken back, and
//   where the screen says so, it says why;
// - where the screen says so, typing leaves it armed: every choice moves;
// - where the screen says so, the list closing (on a choice, or however it closes) moves as well,
//   unless something is pending;
// - Esc closes the list and, where the screen says what, shows the current record again.
namespace zefra {

// A search box: what is typed into it searches its list and moves nothing (every SearchCombo's
// combo, and a screen's own search). A grid holding a pending row lets the focus go to it rather
// than take it back, so the keys typed for a search search and never land in a cell.
void gSearchBox_Declare(QWidget* box);
// The widget is a search box or a part of one (its text box).
bool gbSearchBox(const QWidget* widget);

class SearchCombo : public QObject {
    Q_OBJECT
public:
    enum class CloseUp { Stays, MovesOnChoice, Moves };

    struct Hooks {
        // The screen's move to the combo's bookmark (and what follows it: the synchronisation).
        std::function<void()> move;
        // A change pending (an edited or new record, a changed grid row): nothing moves.
        std::function<bool()> pending;
        CloseUp closeUp = CloseUp::Stays;
        // False: the combo is always armed, so a choice after typing moves at once.
        bool typingDisarms = true;
        // Esc: what the combo shows again (the current record) once its list has closed.
        std::function<void()> escape;
        // A choice (a pick, Enter on a row) refused by a pending change: says why. Unset: nothing.
        std::function<void()> refused;
    };

    SearchCombo(platform::ui::DataCombo* combo, Hooks hooks);

    bool armed() const { return mArmed; }
    void setArmed(bool armed) { mArmed = armed; }
    void setCloseUp(CloseUp closeUp) { mHooks.closeUp = closeUp; }
    void setRefused(std::function<void()> refused) { mHooks.refused = std::move(refused); }
    platform::ui::DataCombo* combo() const { return mCombo; }
    // Within the move: whether Enter made it (the focus stays in the combo), not a choice.
    bool movingByEnter() const { return mMovingByEnter; }

private:
    bool mbPending() const { return mHooks.pending && mHooks.pending(); }
    void mMove();
    void mRefuse();

    platform::ui::DataCombo* mCombo;
    Hooks mHooks;
    bool mArmed = false;
    bool mMovedByChoice = false;
    bool mRefusedByChoice = false; // the pick was refused already: its close-up says nothing more
    bool mClosingByEnter = false;
    bool mMovingByEnter = false;
};

} // namespace zefra
