#pragma once

namespace platform::ui {
class KeyedToolbar;
}

namespace zefra {

// A delete refused while changes are pending: one beep and the box naming the toolbar's Undo and
// Update buttons, titled with its Delete button's tooltip.
void gDelete_RefusePending(const platform::ui::KeyedToolbar* toolbar);

} // namespace zefra
