// The loupe bitmap: a rounded panel with the magnified capture, a swatch of
// the centre pixel, its hex code and two hint lines in a small dot font.
// Plain pixel arithmetic, shared by both backends.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "desktop/screen_geometry.h"

namespace desktop {

constexpr int32_t loupe_width = 264;
constexpr int32_t loupe_height = 318;
constexpr int32_t loupe_row_bytes = loupe_width * 4;
// The capture the loupe magnifies: loupe_capture_size squared pixels, the
// cursor's pixel at index loupe_capture_centre in both directions.
constexpr int32_t loupe_capture_size = 31;
constexpr int32_t loupe_capture_centre = 15;
// The magnifier's zoom, changed with + and - while picking. At 8x it shows
// loupe_capture_size pixels across; at 4x and 16x more and fewer.
enum class LoupeZoom : uint8_t { x4, x8, x16 };
inline constexpr LoupeZoom default_loupe_zoom = LoupeZoom::x8;

struct LoupeScale {
    int32_t magnification;   // screen pixel to magnifier pixels
    int32_t capture_size;    // screen pixels across (odd)
    int32_t capture_centre;  // index of the cursor's pixel
};
LoupeScale loupe_scale(LoupeZoom zoom);
LoupeZoom zoom_in(LoupeZoom zoom);   // stays at 16x
LoupeZoom zoom_out(LoupeZoom zoom);  // stays at 4x

// The loupe sits this far right of and below the cursor.
constexpr int32_t loupe_cursor_gap = 24;

// Top-down, loupe_row_bytes per row, bytes B, G, R, A per pixel; starts
// fully transparent. On the heap: 335 KB is much for a thread's stack.
struct LoupeBitmap {
    std::vector<uint8_t> bgra = std::vector<uint8_t>(size_t{loupe_row_bytes} * loupe_height, 0);
};

// The cursor and the monitor that contains it (see picker.h).
struct LoupeAnchor {
    ScreenPoint cursor;
    ScreenRect monitor;
};

// Writes (b, g, r) with alpha 255; points outside the bitmap are ignored.
void loupe_put_pixel(LoupeBitmap& bitmap, int32_t x, int32_t y, uint8_t b, uint8_t g, uint8_t r);
// Draws ASCII text in the dot font: (x, y) is the top-left of the first
// 6 x 7-dot cell, `dot` the dot size in pixels, color 0xRRGGBB.
void loupe_draw_text(LoupeBitmap& bitmap, std::string_view text, int32_t x, int32_t y, int32_t dot,
                     uint32_t color);
// The 5 columns of a character's glyph (bit 0 the top row), or nullptr when
// the character draws nothing.
const std::array<uint8_t, 5>* loupe_glyph(char c);

// Composes the loupe for a capture of the zoom's capture_size squared,
// straight (not premultiplied) alpha. The magnified block is centred in
// the 248-pixel magnifier (244 pixels at 4x, 240 at 16x).
// `copies` says whether a click also copies the hex (the first hint line).
LoupeBitmap compose_loupe(const ScreenCapture& capture, LoupeZoom zoom = default_loupe_zoom,
                          bool copies = true);
// Multiplies B, G and R of every pixel by its alpha (c * a / 255).
void premultiply_loupe(LoupeBitmap& bitmap);

// Top-left corner of the loupe for a cursor on a monitor: `gap` pixels
// beside the cursor, flipped to the left or above where it would leave the
// monitor, then kept within the monitor.
ScreenPoint place_loupe(ScreenPoint cursor, ScreenRect monitor, int32_t gap = loupe_cursor_gap);
// The gap for a zoom: 24, or more where the capture reaches further from the
// cursor (4x), so the loupe never lies in its own capture.
int32_t loupe_gap(LoupeZoom zoom);

}  // namespace desktop
