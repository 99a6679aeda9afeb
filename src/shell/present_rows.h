// The software renderer's RGBA8 rows into a window surface of 32-bit
// words, blue in the low byte (SDL's ARGB8888 and RGB888): the bytes
// SDL_ConvertPixels writes, by a swizzle of four pixels at a time instead
// of SDL's generic blitter.
#pragma once

#include <cstdint>

namespace shell {

// Rows of `width` pixels, `height` of them; `keep_alpha` writes the pixel's
// alpha into the top byte (ARGB8888), otherwise that byte is left as it was
// (RGB888), as SDL leaves it.
void rgba_rows_to_bgra_words(const uint8_t* src, int src_pitch, uint8_t* dst, int dst_pitch,
                             int width, int height, bool keep_alpha);

}  // namespace shell
