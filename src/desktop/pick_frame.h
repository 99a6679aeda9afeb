// What every pick does each frame, whichever drives it (the window's pick
// or zedudoz pick): the capture around the cursor at the loupe's zoom, the
// loupe shown beside the cursor, and the pixel under the cursor.
#pragma once

#include <cstdint>

#include "desktop/loupe.h"
#include "desktop/screen_geometry.h"

namespace desktop {

struct PixelColor {
    uint8_t r = 0, g = 0, b = 0;
};

// Captures around the cursor, shows the loupe when `show` (and the loupe
// window exists; `copies`: its hint says a click copies) and returns the
// cursor's pixel.
PixelColor loupe_frame(ScreenPoint cursor, LoupeZoom zoom, bool show, bool copies = true);
// The pixel at a screen point (a click's).
PixelColor pixel_at(ScreenPoint point);

}  // namespace desktop
