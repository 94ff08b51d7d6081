#pragma once

namespace platform::ui {

// The windows are laid out in twips for "MS Sans Serif"; a wider Linux font would clip their
// captions. Maps that family to the closest metric-compatible font present and makes it the
// application's font (8.25 point).
void installClassicFonts();

} // namespace platform::ui
