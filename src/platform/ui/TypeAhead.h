#pragma once

class QComboBox;

namespace platform::ui {

// A type-ahead combo whose list, when it opens, stands on the first entry the typed text begins
// (as the system's own combo does), so Enter in the list takes the name typed, not the entry
// chosen before. Text that begins no entry leaves the list as it was.
void openListAtTypedText(QComboBox* combo);

} // namespace platform::ui
