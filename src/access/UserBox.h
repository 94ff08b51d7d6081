#pragma once

#include <functional>

class QComboBox;

namespace zefra {

// The user box of the access screens: Enter chooses the first listed user whose name begins with
// the typed text (no regard to case), handed to choose by its index; nothing when none begins with
// it. The key goes no further. An editable box takes its keys itself and hands them to its text box
// past any filter there, while code may send them to the text box: both are watched.
void gUserBox_ChooseOnEnter(QComboBox* box, std::function<void(int index)> choose);

} // namespace zefra
