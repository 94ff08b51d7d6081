#pragma once

class QLineEdit;

namespace platform::ui {

// A text set by code shows from its start, as the system's edit boxes show it: Qt leaves the caret
// after the last character, so a box (a read-only one above all) holding a text longer than itself
// showed only its end. What the user types, and a text set while the box has the focus, keep the
// caret where it is; focus that comes other than by a click puts the caret after the text, so what
// is typed next goes after it. Once per box; a masked box keeps its own caret rules.
void showSetTextFromStart(QLineEdit* box);

// The most characters the user may type into the box (the system's text limit). A longer text set by
// code is shown whole and stays as it is while left alone (Qt's maxLength would cut it); an edit that
// leaves more than the limit is refused, so typing another character into it is, while deleting is not.
void limitTypedLength(QLineEdit* box, int maxChars);

} // namespace platform::ui
