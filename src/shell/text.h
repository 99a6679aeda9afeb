// TrueType text on the drawing layer: FreeType faces loaded from bytes, glyphs
// rasterised per (character, raster size) into an atlas and cached, advances
// and kerning pairs; plus a built-in bitmap face used when no font loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/gfx.h"

namespace shell {

struct Font {
    int id = -1;  // -1: the built-in face
};

bool load_font(const uint8_t* data, size_t size, Font* out, std::string* error);
Font default_font();

struct TextDimensions {
    float width = 0;
    float height = 0;
    float offset_y = 0;  // baseline offset from the top of the text
};

// Glyphs are rasterised at ceil(pixel_size * display scale factor) pixels and
// scaled by `scale / display scale factor`, so the result is in the units the
// text is drawn in. Measuring uses exactly the advances that drawing uses.
TextDimensions measure_text(Font font, std::string_view utf8, uint16_t pixel_size, float scale);

// Draws a line of UTF-8 text with its baseline starting at (x, baseline_y).
void draw_text(Font font, std::string_view utf8, float x, float baseline_y, uint16_t pixel_size,
               float scale_x, float scale_y, Color8 color);

// Ends a frame of text lookups: the next frame's are compared with this
// frame's, in order (called by the drawing layer at the end of each frame).
void end_text_frame();

// Display scale factor used for rasterising (set by the window shell).
void set_text_display_scale(float scale);

// The raster size for a pixel size on a display: ceil(pixel_size * scale),
// at least 1; a scale that is not a positive number counts as 1.
uint16_t text_raster_size(uint16_t pixel_size, float display_scale);

// Number of distinct (font, character, raster size) glyphs cached so far.
size_t glyph_cache_size();

}  // namespace shell
