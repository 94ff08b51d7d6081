#pragma once

#include <utility>

namespace zefra {

// One pass over the next check, for when the screen has already answered what comes next: a
// refused row's consequent error, or the grid's lost focus while a window of the program's own
// (text editor, calendar, database errors) has the focus. Each pair of a record screen owns one of
// each; the shared handlers take it from the pair and consume it.
class SkipOnce {
public:
    // The next check passes over what it would do.
    void skipNext() { mbArmed = true; }
    // True, once, after skipNext: the caller passes over what it was about to do.
    bool consume() { return std::exchange(mbArmed, false); }
    bool armed() const { return mbArmed; }
    void clear() { mbArmed = false; }

    // Armed while it lives (a window of the program's own is open), cleared when it ends.
    class Hold {
    public:
        explicit Hold(SkipOnce& skip) : mSkip(skip) { mSkip.skipNext(); }
        ~Hold() { mSkip.clear(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        SkipOnce& mSkip;
    };

private:
    bool mbArmed = false;
};

} // namespace zefra
