#pragma once

namespace platform::ui {

// Enter on a focused push button presses it, in every window, as on the desktop: Qt gives Enter only
// to a dialog's default button, so a window whose buttons are none did nothing. The key's release
// goes with its press (a window the press opened never sees it); a held key presses once. Installed
// once for the application by the windows' bases (registerForm, the program's window base), with
// the rule that a letter held with Alt that no access key took types nothing in a text box.
void installEnterPressesButton();

} // namespace platform::ui
