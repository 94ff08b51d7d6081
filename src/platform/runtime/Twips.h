#pragma once

namespace platform {

// Window measures in the stored layouts are twips; the screen has 15 twips to a pixel.
constexpr int kTwipsPerPixel = 15;

constexpr int twipsToPixels(int twips) { return twips / kTwipsPerPixel; }
constexpr int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

} // namespace platform
